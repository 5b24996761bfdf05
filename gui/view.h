// A rectangle of the frame that draws itself and may take mouse, wheel and key input. Views are
// reference-counted; the frame holds one reference to each view added to it.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/geometry.h"
#include "gui/referenceCounted.h"
#include "vst/aeffect.h"

class CBitmap;
class CDrawContext;
class CFrame;

// What onMouseDown answers (onMouseMoved and onMouseUp answer the same codes).
enum CMouseEventResult : std::int32_t {
  kMouseEventHandled = 1,     // handled; the moves and the release of this press follow
  kMouseEventNotHandled = 2,  // not handled; nothing follows
  kMouseEventHandledDone = 3  // handled; no moves and no release follow
};

class CView : public CReferenceCounted {
 public:
  // Any thread, before the view is added to a frame.
  explicit CView(const CRect& size);

  // GUI thread, like everything else unless its comment says otherwise.
  virtual void draw(CDrawContext* context);
  // where is in frame pixels; buttons are the MouseFlags of gui/platformWindow.h.
  virtual CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons);
  virtual CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons);
  virtual CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons);
  // One notch is 1.0, positive away from the user. True if handled.
  virtual bool onWheel(const CPoint& where, float distance, std::int32_t buttons);
  // True if handled.
  virtual bool onKeyDown(const VstKeyCode& key);
  virtual bool onKeyUp(const VstKeyCode& key);

  // Any thread: isDirty tells the frame's idle to repaint this view; setDirty(true) asks for it.
  virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
  virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }
  // Repaints the view (and what overlaps it) at once, if it is in a frame.
  virtual void invalid();

  // The class names this view answers to: its own and those of its bases.
  virtual bool isTypeOf(const char* type) const;

  const CRect& getViewSize() const { return size; }
  void getViewSize(CRect& rect) const { rect = size; }
  virtual void setViewSize(const CRect& rect);
  // The area that mouse presses hit; the view's rectangle.
  virtual bool hitTest(const CPoint& where) const { return size.pointInside(where); }

  void setMouseEnabled(bool state) { mouseEnabled = state; }
  bool getMouseEnabled() const { return mouseEnabled; }
  void setVisible(bool state);
  bool isVisible() const { return visible; }

  // Drawn under the view's own content; the view takes a reference (null removes it).
  void setBackground(CBitmap* bitmap);
  CBitmap* getBackground() const { return background; }
  // Where in the background bitmap the view's top-left corner is taken from.
  void setBackOffset(const CPoint& offset) { backOffset = offset; }
  const CPoint& getBackOffset() const { return backOffset; }

  CFrame* getFrame() const { return frame; }
  // Called by the frame when the view starts and stops being one of its views (or its modal view).
  virtual void attached(CFrame* owner) { frame = owner; }
  virtual void removed() { frame = nullptr; }

 protected:
  ~CView() override;

  CRect size;
  CFrame* frame = nullptr;
  CBitmap* background = nullptr;
  CPoint backOffset;
  bool mouseEnabled = true;
  bool visible = true;

 private:
  std::atomic<bool> dirty{true};
};
