// Who hears about a control's gestures: the editor.
#pragma once

#include <cstdint>

class CControl;

class CControlListener {
 public:
  virtual ~CControlListener() = default;
  // GUI thread: the user changed the control's value.
  virtual void valueChanged(CControl* control) = 0;
  // GUI thread: a press with a modifier or a right button (a bit of kModifierClickMask) reached
  // the control. A non-zero answer consumes the press: the control never sees it.
  virtual std::int32_t controlModifierClicked(CControl* control, std::int32_t buttons) {
    (void)control;
    (void)buttons;
    return 0;
  }
  // GUI thread: a gesture on the control starts and ends.
  virtual void controlBeginEdit(CControl* control) { (void)control; }
  virtual void controlEndEdit(CControl* control) { (void)control; }
};
