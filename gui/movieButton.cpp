/*
 * Flips a two-position value on a left press and lets the pointer preview or take back the flip
 * while the button is held. onMouseDown fixes both candidate values, onMouseMoved picks one by
 * position, and showValue passes on real changes only. The release just closes the edit, so the
 * last pick stands.
 */
#include "gui/movieButton.h"

#include <cstring>

#include "gui/bitmap.h"
#include "gui/controlListener.h"
#include "gui/drawContext.h"
#include "gui/platformWindow.h"

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset), heightOfOneImage(heightOfOneImage) {
  setBackOffset(offset);
}

CMovieButton::~CMovieButton() = default;

void CMovieButton::draw(CDrawContext* context) {
  const float shown = getValue();
  if (context && background) {
    const CCoord top = isOn(shown) ? heightOfOneImage : 0;
    context->drawBitmap(background, size, CPoint(offset.x, offset.y + top));
  }
  CView::setDirty(false);
  oldValue.store(shown, std::memory_order_relaxed);
}

void CMovieButton::showValue(float newValue) {
  // Moves that stay on one side of the edge stop here and send no repeated reports.
  if (newValue == getValue()) return;
  setValue(newValue);
  if (listener) listener->valueChanged(this);
  invalid();
}

CMouseEventResult CMovieButton::onMouseDown(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  entryValue = getValue();
  beginEdit();
  // The target is exactly 0 or 1, while entryValue stays unrounded: a press at 0.3 gives 0.3 back
  // outside, not 0.
  buttonState = isOn(entryValue) ? 0.0f : 1.0f;
  showValue(buttonState);
  return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieButton::onMouseMoved(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventHandled;
  const bool inside = where.x >= size.left && where.x <= size.right && where.y >= size.top &&
                      where.y <= size.bottom;
  showValue(inside ? buttonState : entryValue);
  return kMouseEventHandled;
}

CMouseEventResult CMovieButton::onMouseUp(const CPoint&, std::int32_t) {
  endEdit();
  return kMouseEventHandled;
}

bool CMovieButton::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CMovieButton") == 0) || CControl::isTypeOf(type);
}
