// The editor's window content: a background bitmap with views on top, a software renderer into a
// pixel buffer of its own, and the dispatch of the window's mouse, wheel and key input.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gui/drawContext.h"
#include "gui/platformWindow.h"
#include "gui/updateRegion.h"
#include "gui/view.h"

class CControl;
class VSTGUIEditorInterface;

class CFrame : public CView {
 public:
  // GUI thread. Makes the window: a child of parentWindow (HWND or X11 Window id), or an offscreen
  // surface when it is null. editor hears the begin and end of gestures and may be null.
  // Reference counted like its views: the owner gives its reference back with forget(). Idle and
  // every input call hold a reference of their own while they run, so an owner that lets go from
  // inside them (a host that closes the editor from its callback in mid-gesture) frees the frame
  // only once they have returned.
  CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor);
  // GUI thread. Closes the window and gives back the reference to every view and the background.
  ~CFrame() override;

  // GUI thread from here on.
  // Takes the caller's reference to view; later views are drawn over earlier ones. False, taking
  // nothing, for null or a view that is already in a frame.
  bool addView(CView* view);
  // Takes view out; gives back the frame's reference when release is true.
  bool removeView(CView* view, bool release = true);
  bool isChild(const CView* view) const;
  int getNbViews() const { return static_cast<int>(views.size()); }
  CView* getView(int index) const;

  // Repaints the dirty views (and any area invalidRect asked for) and hands the window only
  // those rectangles. With nothing dirty it draws nothing. Pumps the window's events first.
  void idle();
  // Paints updateRect (the context is clipped to it): drawViews, then drawModalView. Override to
  // draw between or over them.
  virtual void drawRect(CDrawContext* context, const CRect& updateRect);
  void draw(CDrawContext* context) override;

  // The view that gets all mouse input until it is replaced (null ends it). The frame holds a
  // reference while it is modal. Repaints the areas at once.
  void setModalView(CView* view);
  CView* getModalView() const { return modalView; }

  // Repaints rect at the next idle.
  void invalidRect(const CRect& rect);
  // Repaints rect now and presents it.
  void repaintNow(const CRect& rect);

  // From CControl::beginEdit/endEdit: tell the editor; the control keeps the keys from now on.
  void beginEdit(CControl* control);
  void endEdit(CControl* control);
  CView* getFocusView() const { return focusView; }
  VSTGUIEditorInterface* getEditor() const { return editor; }
  // The owner closes: every edit begun and not yet ended is ended at the editor now (the host
  // must not be left with a gesture that never ends), and the editor hears nothing more from
  // this frame, even from input still running when the close came from inside it.
  void forgetEditor();

  // Mouse in frame pixels. A press goes to the modal view if there is one, else to the topmost
  // visible view under the pointer. For a control with a listener and a bit of kModifierClickMask
  // set, controlModifierClicked is asked first; non-zero consumes the press. When the view answers
  // kMouseEventHandled its moves and release follow, else nothing does. One press is followed at a
  // time: presses while it is held are ignored, its moves carry no other button, and only the
  // release of its own button (or one that names no button) ends it (see PlatformEvents).
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;
  CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons) override;
  bool onWheel(const CPoint& where, float distance, std::int32_t buttons) override;
  // The wheel at the last known pointer position (for the host's wheel requests).
  bool onWheel(float distance, std::int32_t buttons) { return onWheel(lastMouse, distance, buttons); }
  // To the control that last began an edit.
  bool onKeyDown(const VstKeyCode& key) override;
  bool onKeyUp(const VstKeyCode& key) override;
  // The window lost these pixels: present them again (painting first if never painted).
  void expose(const CRect& rect);

  // Null if the window could not be made; an OffscreenWindow for a null parent.
  PlatformWindow* getPlatformWindow() const { return window.get(); }
  const std::uint32_t* getPixels() const { return pixels.data(); }
  int getStride() const { return size.width(); }
  // 0xAARRGGBB at (x, y); 0 outside the frame.
  std::uint32_t getPixel(CCoord x, CCoord y) const;

  bool isTypeOf(const char* type) const override;

 protected:
  // The background, then every view that overlaps updateRect in the order added.
  void drawViews(CDrawContext* context, const CRect& updateRect);
  // The modal view, over everything else, where it overlaps updateRect.
  void drawModalView(CDrawContext* context, const CRect& updateRect);

 private:
  class WindowEvents;

  CView* viewAt(const CPoint& where) const;
  void paint(const std::vector<CRect>& rects);
  void releaseMouseTarget();

  VSTGUIEditorInterface* editor;
  std::vector<std::int32_t> openEdits;  // tags of edits begun at the editor and not yet ended
  std::vector<std::uint32_t> pixels;
  CDrawContext context;
  std::vector<CView*> views;
  CView* modalView = nullptr;
  CView* mouseTarget = nullptr;  // holds a reference while a press is followed
  std::int32_t gestureButtons = 0;  // the button of the press that mouseTarget follows
  CView* focusView = nullptr;
  CPoint lastMouse;
  bool painting = false;  // a repaint asked for while painting waits for the next idle
  UpdateRegion region;
  std::vector<CRect> pending;
  std::vector<PixelRect> presented;
  std::unique_ptr<WindowEvents> events;
  std::unique_ptr<PlatformWindow> window;
};
