#include "editor/linearKnob.h"

#include <cstring>

#include "gui/controlListener.h"
#include "gui/platformWindow.h"

namespace {
const CPoint kNoPoint(-1, -1);
}

CLinearKnob::CLinearKnob(const CRect& size, CControlListener* listener, std::int32_t tag,
                         std::int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                         const CPoint& offset)
    : CAnimKnob(size, listener, tag, subPixmaps, heightOfOneImage, background, offset) {}

CLinearKnob::~CLinearKnob() = default;

void CLinearKnob::chooseScale(std::int32_t buttons) {
  range = ((buttons & kShift) ? kDragRange * zoomFactor : kDragRange) * dragScale;
  coef = (vmax - vmin) / range;
}

CMouseEventResult CLinearKnob::onMouseDown(const CPoint& where, std::int32_t buttons) {
  beginEdit();
  if (checkDefaultValue(buttons)) {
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

CMouseEventResult CLinearKnob::onMouseMoved(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventHandled;
  if (where == lastPoint) return kMouseEventHandled;
  lastPoint = where;

  const CCoord diff = (firstPoint.y - where.y) + (where.x - firstPoint.x);
  if (buttons != oldButtons) {
    // Re-base the entry value so that the value stays where it is at the switch of scale.
    const float previousCoef = coef;
    chooseScale(buttons);
    entryValue += (previousCoef - coef) * static_cast<float>(diff);
    oldButtons = buttons;
  }
  setValue(entryValue + static_cast<float>(diff) * coef);
  bounceValue();

  if (getValue() != getOldValue() && listener) listener->valueChanged(this);
  if (isDirty()) invalid();
  return kMouseEventHandled;
}

bool CLinearKnob::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CLinearKnob") == 0) || CAnimKnob::isTypeOf(type);
}
