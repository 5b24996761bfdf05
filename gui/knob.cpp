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

CMouseEventResult CKnob::onMouseDown(const CPoint& where, std::int32_t buttons) {
  beginEdit();
  if (checkDefaultValue(buttons)) {
    endEdit();
    return kMouseEventHandledDone;
  }
  dragStart = where;
  dragStartValue = getValue();
  return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventHandled;
  const float range = (buttons & kShift) ? kDragRange * zoomFactor : kDragRange;
  const CCoord travel = (dragStart.y - where.y) + (where.x - dragStart.x);
  setValue(dragStartValue + static_cast<float>(travel) * (vmax - vmin) / range);
  bounceValue();
  if (isDirty()) {
    if (listener) listener->valueChanged(this);
    invalid();
  }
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
  if (!(v >= 0.0f) || subPixmaps < 1 || heightOfOneImage <= 0) return 0;
  // The frame whose band [m - h, m) holds value * (strip height - h); the last frame for the top.
  const CCoord lastTop = heightOfOneImage * (subPixmaps - 1);
  if (v >= 1.0f) return lastTop;
  const CCoord y = static_cast<CCoord>(v * static_cast<float>(lastTop));
  if (y >= lastTop) return lastTop;
  return (y / heightOfOneImage) * heightOfOneImage;
}

void CAnimKnob::draw(CDrawContext* context) {
  const float shown = getValue();
  if (context && background) {
    context->drawBitmap(background, size, CPoint(offset.x, offset.y + frameTopFor(shown)));
  }
  CView::setDirty(false);
  oldValue.store(shown, std::memory_order_relaxed);
}

bool CAnimKnob::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CAnimKnob") == 0) || CKnob::isTypeOf(type);
}
