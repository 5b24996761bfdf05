/*
 * Turns pointer travel, wheel turns and arrow keys into value changes, and picks the film strip
 * frame for a value. A press records the point, the value and a scale, and later moves compute the
 * value afresh from these, so a drag needs onMouseDown first. Wheel and keys need no press: they
 * step the current value through stepValue, which brackets its own report with an edit.
 */
#include "gui/knob.h"

#include <cstring>

#include "gui/bitmap.h"
#include "gui/controlListener.h"
#include "gui/drawContext.h"
#include "gui/platformWindow.h"

CKnob::CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
             const CPoint& offset)
    : CControl(size, listener, tag, background), offset(offset) {
  setBackOffset(offset);
}

CKnob::~CKnob() = default;

namespace {
const CPoint kNoPoint(-1, -1);
}

void CKnob::chooseScale(std::int32_t buttons) {
  // With vmin 0, vmax 1 and dragScale 1, coef is 1/200 per pixel, or 1/300 with Shift at the
  // default zoomFactor.
  range = ((buttons & kShift) ? kDragRange * zoomFactor : kDragRange) * dragScale;
  coef = (vmax - vmin) / range;
}

CMouseEventResult CKnob::onMouseDown(const CPoint& where, std::int32_t buttons) {
  beginEdit();
  if (checkDefaultValue(buttons)) {
    // No release follows this answer, so the edit opened above must close here.
    endEdit();
    return kMouseEventHandledDone;
  }
  firstPoint = where;
  lastPoint = kNoPoint;
  entryValue = getValue();
  chooseScale(0);
  oldButtons = buttons;
  if (buttons & kLButton) {
    chooseScale(buttons);
    lastPoint = where;
  }
  // The pointer has not moved yet: nothing changes, but the answer is the move's.
  return onMouseMoved(where, buttons);
}

CMouseEventResult CKnob::onMouseMoved(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventHandled;
  if (where == lastPoint) return kMouseEventHandled;
  lastPoint = where;

  const CCoord diff = (firstPoint.y - where.y) + (where.x - firstPoint.x);
  if (buttons != oldButtons) {
    // Re-base the entry value so that the value stays where it is at the switch of scale.
    const float previousCoef = coef;
    chooseScale(buttons);
    // For a 0 to 1 range at 60 pixels of travel, switching from 1/200 to 1/300 adds 0.3 - 0.2 =
    // 0.1 here, so the sum below still gives the old entry value + 0.3.
    entryValue += (previousCoef - coef) * static_cast<float>(diff);
    oldButtons = buttons;
  }
  // The sum itself is not clamped, so overshoot has to be travelled back: from 0.9, 60 pixels up
  // at 1/200 make 1.2, and the pointer must return 40 pixels before the value leaves a vmax of 1.
  setValue(entryValue + static_cast<float>(diff) * coef);
  bounceValue();

  if (getValue() != getOldValue() && listener) listener->valueChanged(this);
  if (isDirty()) invalid();
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(const CPoint&, std::int32_t) {
  endEdit();
  return kMouseEventHandled;
}

void CKnob::stepValue(float delta) {
  setValue(getValue() + delta);
  bounceValue();
  if (isDirty() && listener) {
    beginEdit();
    listener->valueChanged(this);
    endEdit();
  }
}

bool CKnob::onWheel(const CPoint&, float distance, std::int32_t buttons) {
  const float step = (buttons & kShift) ? wheelInc / kFineDivisor : wheelInc;
  stepValue(distance * step);
  return true;
}

bool CKnob::onKeyDown(const VstKeyCode& key) {
  float direction = 0.0f;
  switch (key.virt) {
    case VKEY_UP:
    case VKEY_RIGHT:
      direction = 1.0f;
      break;
    case VKEY_DOWN:
    case VKEY_LEFT:
      direction = -1.0f;
      break;
    default:
      return false;
  }
  const float step = (key.modifier & MODIFIER_SHIFT) ? kKeyStep / kFineDivisor : kKeyStep;
  stepValue(direction * step);
  return true;
}

bool CKnob::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CKnob") == 0) || CControl::isTypeOf(type);
}

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
                     std::int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, offset),
      subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage) {
  if (background && heightOfOneImage > 0) this->subPixmaps = background->getHeight() / heightOfOneImage;
}

CAnimKnob::~CAnimKnob() = default;

CCoord CAnimKnob::frameTopFor(float v) const {
  // The negated test also sends NaN to the first frame.
  if (!(v >= 0.0f) || subPixmaps < 1 || heightOfOneImage <= 0) return 0;
  // The frame whose band [m - h, m) holds value * (strip height - h); the last frame for the top.
  const CCoord lastTop = heightOfOneImage * (subPixmaps - 1);
  if (v >= 1.0f) return lastTop;
  const CCoord y = static_cast<CCoord>(v * static_cast<float>(lastTop));
  if (y >= lastTop) return lastTop;
  // Eleven 50-pixel frames give lastTop 500: 0.55 makes y 275, cut to 250, and 0.999 makes 499,
  // cut to 450.
  return (y / heightOfOneImage) * heightOfOneImage;
}

void CAnimKnob::draw(CDrawContext* context) {
  const float shown = getValue();
  if (context && background) {
    context->drawBitmap(background, size, CPoint(offset.x, offset.y + frameTopFor(shown)));
  }
  CView::setDirty(false);
  // Stores the value read before drawing, so a change that arrives meanwhile still differs from
  // oldValue.
  oldValue.store(shown, std::memory_order_relaxed);
}

bool CAnimKnob::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CAnimKnob") == 0) || CKnob::isTypeOf(type);
}
