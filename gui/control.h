// A view with a value in [vmin, vmax], a tag and a listener. The value may be set from any thread
// (host automation, the audio thread); the GUI thread draws it at the frame's next idle.
#pragma once

#include <atomic>
#include <cstdint>

#include "gui/view.h"

class CControlListener;

// Button and modifier bits that make the frame ask controlModifierClicked before the control
// sees a press: right button, Shift, Control, Alt, Apple.
constexpr std::int32_t kModifierClickMask = 0xF8;

class CControl : public CView {
 public:
  // Any thread, before the control is added to a frame. The control takes its own reference to
  // background (which may be null).
  CControl(const CRect& size, CControlListener* listener = nullptr, std::int32_t tag = 0,
           CBitmap* background = nullptr);

  // Any thread: only stores the value; the frame's idle repaints it.
  virtual void setValue(float newValue) { value.store(newValue, std::memory_order_relaxed); }
  // Any thread.
  virtual float getValue() const { return value.load(std::memory_order_relaxed); }
  // The value last drawn (or the one the control had when it was last made clean).
  float getOldValue() const { return oldValue.load(std::memory_order_relaxed); }

  // GUI thread from here on, unless said otherwise.
  void setMin(float v) { vmin = v; }
  float getMin() const { return vmin; }
  void setMax(float v) { vmax = v; }
  float getMax() const { return vmax; }
  void setDefaultValue(float v) { defaultValue = v; }
  float getDefaultValue() const { return defaultValue; }
  void setWheelInc(float v) { wheelInc = v; }
  float getWheelInc() const { return wheelInc; }
  void setTag(std::int32_t t) { tag = t; }
  std::int32_t getTag() const { return tag; }
  void setListener(CControlListener* l) { listener = l; }
  CControlListener* getListener() const { return listener; }

  // Clamps the value to [vmin, vmax].
  void bounceValue();

  // Any thread. Dirty while the value differs from the one last drawn, or after setDirty(true);
  // setDirty(false) takes the current value as drawn.
  bool isDirty() const override;
  void setDirty(bool state = true) override;
  // Repaints at once; afterwards the current value counts as drawn.
  void invalid() override;

  // A gesture starts or ends: tells the listener and, through the frame, the editor (which tells
  // the host). The control that began an edit last receives the frame's keys.
  virtual void beginEdit();
  virtual void endEdit();

  // For buttons that are exactly kControl plus kLButton: sets the default value inside an edit of
  // its own, reports valueChanged, and answers true. Otherwise answers false and does nothing.
  bool checkDefaultValue(std::int32_t buttons);

  bool isTypeOf(const char* type) const override;

 protected:
  ~CControl() override;

  std::atomic<float> value{0.0f};
  std::atomic<float> oldValue{0.0f};
  float vmin = 0.0f;
  float vmax = 1.0f;
  float defaultValue = 0.5f;
  float wheelInc = 0.1f;
  std::int32_t tag;
  CControlListener* listener;
};
