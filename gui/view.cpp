/*
 * The base behaviour of a view: it paints just its background, declines all input, and reports
 * changes of place or visibility to its frame as rectangles to repaint, which is skipped while no
 * frame holds it.
 */
#include "gui/view.h"

#include <cstring>

#include "gui/bitmap.h"
#include "gui/drawContext.h"
#include "gui/frame.h"

CView::CView(const CRect& size) : size(size) {}

CView::~CView() {
  if (background) background->forget();
}

void CView::draw(CDrawContext* context) {
  if (background && context) context->drawBitmap(background, size, backOffset);
  setDirty(false);
}

CMouseEventResult CView::onMouseDown(const CPoint&, std::int32_t) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseMoved(const CPoint&, std::int32_t) { return kMouseEventNotHandled; }
CMouseEventResult CView::onMouseUp(const CPoint&, std::int32_t) { return kMouseEventNotHandled; }
bool CView::onWheel(const CPoint&, float, std::int32_t) { return false; }
bool CView::onKeyDown(const VstKeyCode&) { return false; }
bool CView::onKeyUp(const VstKeyCode&) { return false; }

void CView::invalid() {
  if (frame) frame->repaintNow(size);
}

bool CView::isTypeOf(const char* type) const { return type && std::strcmp(type, "CView") == 0; }

void CView::setViewSize(const CRect& rect) {
  const CRect old = size;
  size = rect;
  if (frame) {
    // The old rectangle is repainted too, so that what the view covered there shows again.
    frame->invalidRect(old);
    frame->invalidRect(size);
  }
}

void CView::setVisible(bool state) {
  if (visible == state) return;
  visible = state;
  if (frame) frame->invalidRect(size);
}

void CView::setBackground(CBitmap* bitmap) {
  if (bitmap == background) return;
  // The reference to the new bitmap is taken before the old one is given up; the destructor gives
  // up the last one held.
  if (bitmap) bitmap->remember();
  if (background) background->forget();
  background = bitmap;
  setDirty(true);
}
