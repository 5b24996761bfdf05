/*
 * Tracks whether a control's value differs from the one last marked clean, and reports edit
 * gestures to the listener first and then to the frame.
 */
#include "gui/control.h"

#include <cmath>
#include <cstring>

#include "gui/controlListener.h"
#include "gui/frame.h"
#include "gui/platformWindow.h"

CControl::CControl(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background)
    : CView(size), tag(tag), listener(listener) {
  setBackground(background);
}

CControl::~CControl() = default;

// With a range of 0 to 1, 1.2 becomes 1 and -0.1 becomes 0; a NaN fails both comparisons and
// stays.
void CControl::bounceValue() {
  const float v = getValue();
  if (v > vmax) {
    value.store(vmax, std::memory_order_relaxed);
  } else if (v < vmin) {
    value.store(vmin, std::memory_order_relaxed);
  }
}

namespace {
// A NaN that a host sent must not keep the control dirty for ever.
bool sameValue(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
}  // namespace

bool CControl::isDirty() const {
  return CView::isDirty() || !sameValue(getValue(), getOldValue());
}

void CControl::setDirty(bool state) {
  // Only clearing records the value; setDirty(true) leaves oldValue alone, so a pending difference
  // is kept.
  if (!state) oldValue.store(getValue(), std::memory_order_relaxed);
  CView::setDirty(state);
}

void CControl::invalid() {
  CView::invalid();
  setDirty(false);
}

void CControl::beginEdit() {
  if (listener) listener->controlBeginEdit(this);
  if (frame) frame->beginEdit(this);
}

void CControl::endEdit() {
  if (listener) listener->controlEndEdit(this);
  if (frame) frame->endEdit(this);
}

// The match is exact: a further modifier or button bit gives false and changes nothing. The
// listener hears the new value between begin and end.
bool CControl::checkDefaultValue(std::int32_t buttons) {
  if (buttons != (kControl | kLButton)) return false;
  beginEdit();
  setValue(defaultValue);
  if (listener) listener->valueChanged(this);
  endEdit();
  return true;
}

bool CControl::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CControl") == 0) || CView::isTypeOf(type);
}
