/*
 * Draws a stack of views into one pixel buffer, hands the changed rectangles to the platform
 * window, and routes that window's input to a view. On idle, dirty areas are gathered in region,
 * drawn by paint and presented in one call; repaintNow takes the same path at once. A press
 * selects a view, and mouseTarget then carries its moves and release. Callbacks may close the
 * frame or remove a view, so input handlers hold references while they run, and shared pointers
 * are cleared before the calls that could come back to them.
 */
#include "gui/frame.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "gui/bitmap.h"
#include "gui/control.h"
#include "gui/controlListener.h"
#include "gui/editorInterface.h"

// Hands the window's mouse input and exposures to the frame.
class CFrame::WindowEvents : public PlatformEvents {
 public:
  // A plain reference, not a counted one: the frame owns this object and closes the window before
  // it goes.
  explicit WindowEvents(CFrame& frame) : frame(frame) {}
  void onMouseDown(int x, int y, std::int32_t buttons) override { frame.onMouseDown(CPoint(x, y), buttons); }
  void onMouseMoved(int x, int y, std::int32_t buttons) override {
    frame.onMouseMoved(CPoint(x, y), buttons);
  }
  void onMouseUp(int x, int y, std::int32_t buttons) override { frame.onMouseUp(CPoint(x, y), buttons); }
  void onWheel(int x, int y, float distance, std::int32_t buttons) override {
    frame.onWheel(CPoint(x, y), distance, buttons);
  }
  void onExpose(const PixelRect& rect) override {
    frame.expose(CRect(rect.left, rect.top, rect.right, rect.bottom));
  }

 private:
  CFrame& frame;
};

namespace {

// Shown where the frame has no background bitmap.
constexpr CColor kEmptyFrameColor = kBlackCColor;

// Keeps a view alive across a call that may take it out of the frame.
class HeldView {
 public:
  explicit HeldView(CView* view) : view(view) { view->remember(); }
  // This may free the view, so functions that hold the frame as well declare that holder first: it
  // is then destroyed last.
  ~HeldView() { view->forget(); }
  HeldView(const HeldView&) = delete;
  HeldView& operator=(const HeldView&) = delete;

 private:
  CView* view;
};

}  // namespace

// Only the extent of size is kept: (10, 20, 410, 320) becomes (0, 0, 400, 300) with 120000 pixels,
// and a negative extent becomes 0. The buffer must be initialised before context, which keeps a
// raw pointer into it, so it must not be resized later.
CFrame::CFrame(const CRect& size, void* parentWindow, VSTGUIEditorInterface* editor)
    : CView(CRect(0, 0, std::max(size.width(), 0), std::max(size.height(), 0))),
      editor(editor),
      pixels(static_cast<std::size_t>(this->size.width()) * static_cast<std::size_t>(this->size.height()),
             kEmptyFrameColor.toArgb()),
      context(pixels.data(), this->size.width(), this->size.height(), this->size.width()),
      region(this->size),
      events(std::make_unique<WindowEvents>(*this)) {
  pending.reserve(16);
  presented.reserve(16);
  openEdits.reserve(8);
  // The first idle (or the first expose) paints everything.
  setDirty(true);
  // Comes last because callbacks may enter the frame through events from here on; until create
  // returns, window is still null.
  window = PlatformWindow::create(parentWindow, this->size.width(), this->size.height(), *events);
}

CFrame::~CFrame() {
  // No window-system callback may reach a half-destroyed frame.
  window.reset();
  releaseMouseTarget();
  if (modalView) {
    CView* modal = modalView;
    // Cleared before removed(), so that a view looking at the frame on its way out finds no modal
    // view.
    modalView = nullptr;
    modal->removed();
    modal->forget();
  }
  focusView = nullptr;
  // Views may look at their siblings while they go, so take them out one by one from the top.
  while (!views.empty()) {
    CView* view = views.back();
    views.pop_back();
    view->removed();
    view->forget();
  }
}

bool CFrame::addView(CView* view) {
  if (!view || view->getFrame()) return false;
  // No remember() here: the caller's reference becomes the frame's own.
  views.push_back(view);
  view->attached(this);
  invalidRect(view->getViewSize());
  return true;
}

bool CFrame::removeView(CView* view, bool release) {
  auto found = std::find(views.begin(), views.end(), view);
  if (found == views.end()) return false;
  views.erase(found);
  // focusView holds no reference, so it has to be cleared before forget() can free the view.
  if (focusView == view) focusView = nullptr;
  // Ends a gesture without sending the view a release; mouseTarget's own reference is given back
  // here, apart from the one views held.
  if (mouseTarget == view) releaseMouseTarget();
  invalidRect(view->getViewSize());
  view->removed();
  if (release) view->forget();
  return true;
}

bool CFrame::isChild(const CView* view) const {
  return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int index) const {
  if (index < 0 || index >= getNbViews()) return nullptr;
  return views[static_cast<std::size_t>(index)];
}

void CFrame::invalidRect(const CRect& rect) {
  if (!rect.isEmpty()) pending.push_back(rect);
}

void CFrame::idle() {
  // The window's events may reach a host that closes the editor from its callback.
  HeldView self(this);
  // Pumped before the dirty check, so that changes made by this input are painted in the same
  // pass.
  if (window) window->pumpEvents();
  region.clear();
  if (CView::isDirty()) region.add(size);
  for (const CRect& rect : pending) region.add(rect);
  pending.clear();
  for (CView* view : views) {
    if (view->isVisible() && view->isDirty()) region.add(view->getViewSize());
  }
  if (modalView && modalView->isDirty()) region.add(modalView->getViewSize());
  if (region.isEmpty()) return;
  paint(region.getRects());
}

void CFrame::repaintNow(const CRect& rect) {
  // A nested paint would clear presented and move the clip while the outer one is still looping
  // over its rectangles, so the request is queued instead.
  if (painting) {
    invalidRect(rect);
    return;
  }
  region.clear();
  region.add(rect);
  if (!region.isEmpty()) paint(region.getRects());
}

void CFrame::paint(const std::vector<CRect>& rects) {
  // Only a single rectangle equal to size counts. Two halves that together cover the frame do not,
  // and the frame's own dirty flag then stays as it was.
  const bool whole = rects.size() == 1 && rects.front() == size;
  // Whatever was asked for so far is inside this paint; what drawing asks for waits.
  if (whole) pending.clear();
  painting = true;
  presented.clear();
  for (const CRect& rect : rects) {
    context.setClipRect(rect);
    drawRect(&context, rect);
    presented.push_back(PixelRect{rect.left, rect.top, rect.right, rect.bottom});
  }
  context.setClipRect(size);
  painting = false;
  // The qualified call clears the frame's own flag only; the views keep track of theirs.
  if (whole) CView::setDirty(false);
  if (window) window->present(pixels.data(), getStride(), presented.data(), static_cast<int>(presented.size()));
}

void CFrame::drawRect(CDrawContext* drawContext, const CRect& updateRect) {
  drawViews(drawContext, updateRect);
  drawModalView(drawContext, updateRect);
}

void CFrame::drawViews(CDrawContext* drawContext, const CRect& updateRect) {
  if (!drawContext) return;
  if (background) {
    drawContext->drawBitmap(background, size, backOffset);
  } else {
    const CColor fill = drawContext->getFillColor();
    drawContext->setFillColor(kEmptyFrameColor);
    drawContext->fillRect(updateRect);
    drawContext->setFillColor(fill);
  }
  for (CView* view : views) {
    // Views that are not dirty are drawn too, since the background has just overwritten their
    // pixels inside the clip.
    if (view->isVisible() && view->getViewSize().rectOverlap(updateRect)) view->draw(drawContext);
  }
}

void CFrame::drawModalView(CDrawContext* drawContext, const CRect& updateRect) {
  if (drawContext && modalView && modalView->getViewSize().rectOverlap(updateRect)) modalView->draw(drawContext);
}

void CFrame::draw(CDrawContext* drawContext) { drawRect(drawContext, size); }

void CFrame::setModalView(CView* view) {
  if (view == modalView) return;
  CView* old = modalView;
  if (view) {
    view->remember();
    view->attached(this);
  }
  // Switched before the repaints, so that the old view's area shows what lies beneath it. The old
  // view is let go only after its rectangle has been read.
  modalView = view;
  if (mouseTarget && mouseTarget == old) releaseMouseTarget();
  if (old) repaintNow(old->getViewSize());
  if (view) repaintNow(view->getViewSize());
  if (old) {
    old->removed();
    old->forget();
  }
}

void CFrame::beginEdit(CControl* control) {
  if (!control) return;
  // Set even without an editor, so keys reach the control either way.
  focusView = control;
  if (!editor) return;
  // Owed before the editor hears it: the host may close from inside its begin-of-edit callback.
  openEdits.push_back(control->getTag());
  editor->beginEdit(control->getTag());
}

void CFrame::endEdit(CControl* control) {
  if (!control || !editor) return;
  auto owed = std::find(openEdits.rbegin(), openEdits.rend(), control->getTag());
  // The search runs from the newest entry, and next().base() turns the reverse iterator into a
  // forward one at the same element. With {5, 7, 5}, ending 5 erases index 2 and leaves {5, 7}.
  // The entry goes before the editor is called, so a close from inside that call does not end it
  // twice.
  if (owed != openEdits.rend()) openEdits.erase(std::next(owed).base());
  editor->endEdit(control->getTag());
}

void CFrame::forgetEditor() {
  VSTGUIEditorInterface* closing = editor;
  // Cleared first, so an endEdit that arrives from inside these callbacks returns early. The tags
  // are then ended newest first: {5, 7} gives 7, then 5.
  editor = nullptr;
  while (closing && !openEdits.empty()) {
    const std::int32_t tag = openEdits.back();
    openEdits.pop_back();
    closing->endEdit(tag);
  }
  openEdits.clear();
}

CView* CFrame::viewAt(const CPoint& where) const {
  // The reverse of the drawing order, so the topmost view wins. Hidden or mouse-disabled views let
  // the pointer through to those below.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    CView* view = *it;
    if (view->isVisible() && view->getMouseEnabled() && view->hitTest(where)) return view;
  }
  return nullptr;
}

void CFrame::releaseMouseTarget() {
  if (!mouseTarget) return;
  CView* target = mouseTarget;
  // Cleared before forget(), which may destroy the view and lead back here. gestureButtons keeps
  // its old value, which is read only while a target is set.
  mouseTarget = nullptr;
  target->forget();
}

CMouseEventResult CFrame::onMouseDown(const CPoint& where, std::int32_t buttons) {
  HeldView self(this);
  lastMouse = where;
  // One gesture at a time: a second button pressed while a press is followed is ignored, so that
  // every begin of an edit meets its end and a switch toggles once per gesture.
  if (mouseTarget) return kMouseEventNotHandled;
  CView* target = modalView ? modalView : viewAt(where);
  if (!target) return kMouseEventNotHandled;
  HeldView hold(target);
  if ((buttons & kModifierClickMask) && target->isTypeOf("CControl")) {
    auto* control = static_cast<CControl*>(target);
    CControlListener* listener = control->getListener();
    if (listener && listener->controlModifierClicked(control, buttons) != 0) return kMouseEventHandledDone;
  }
  const CMouseEventResult result = target->onMouseDown(where, buttons);
  // The view may have been taken out by its own press handler; following it then would send moves
  // to a view no longer in the frame.
  if (result == kMouseEventHandled && (target == modalView || isChild(target))) {
    target->remember();
    mouseTarget = target;
    gestureButtons = buttons & kMouseButtons;
  }
  return result;
}

CMouseEventResult CFrame::onMouseMoved(const CPoint& where, std::int32_t buttons) {
  HeldView self(this);
  lastMouse = where;
  if (!mouseTarget) return kMouseEventNotHandled;
  HeldView hold(mouseTarget);
  // The gesture sees only its own button: another one held meanwhile changes nothing.
  const std::int32_t own = gestureButtons ? (buttons & ~kMouseButtons) | (buttons & gestureButtons) : buttons;
  return mouseTarget->onMouseMoved(where, own);
}

CMouseEventResult CFrame::onMouseUp(const CPoint& where, std::int32_t buttons) {
  HeldView self(this);
  lastMouse = where;
  if (!mouseTarget) return kMouseEventNotHandled;
  // The release of a button that did not start the gesture: it goes on.
  const std::int32_t released = buttons & kMouseButtons;
  if (released && gestureButtons && !(released & gestureButtons)) return kMouseEventNotHandled;
  CView* target = mouseTarget;
  // The reference moves to the local target, so a removeView from inside the handler finds no
  // mouseTarget and cannot release it a second time.
  mouseTarget = nullptr;
  const CMouseEventResult result = target->onMouseUp(where, buttons);
  target->forget();
  return result;
}

bool CFrame::onWheel(const CPoint& where, float distance, std::int32_t buttons) {
  HeldView self(this);
  lastMouse = where;
  // Goes by pointer position, not by mouseTarget, so the wheel may reach another view during a
  // drag.
  CView* target = modalView ? modalView : viewAt(where);
  if (!target) return false;
  HeldView hold(target);
  return target->onWheel(where, distance, buttons);
}

bool CFrame::onKeyDown(const VstKeyCode& key) {
  if (!focusView) return false;
  HeldView self(this);
  HeldView hold(focusView);
  return focusView->onKeyDown(key);
}

bool CFrame::onKeyUp(const VstKeyCode& key) {
  if (!focusView) return false;
  HeldView self(this);
  HeldView hold(focusView);
  return focusView->onKeyUp(key);
}

void CFrame::expose(const CRect& rect) {
  // While the frame itself is dirty the buffer may not hold a full picture, so everything is
  // painted. Otherwise the stored pixels are presented without drawing.
  if (CView::isDirty()) {
    repaintNow(size);
    return;
  }
  CRect area = rect;
  area.bound(size);
  if (area.isEmpty() || !window) return;
  const PixelRect exposed{area.left, area.top, area.right, area.bottom};
  window->present(pixels.data(), getStride(), &exposed, 1);
}

std::uint32_t CFrame::getPixel(CCoord x, CCoord y) const {
  if (!size.pointInside(CPoint(x, y))) return 0;
  // Row-major: in a frame 400 wide, (3, 2) is index 803.
  return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(getStride()) +
                static_cast<std::size_t>(x)];
}

bool CFrame::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CFrame") == 0) || CView::isTypeOf(type);
}
