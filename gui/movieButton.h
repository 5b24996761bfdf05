// A two-picture button drawn from a film strip: frame 0 for a value that stands for off, frame 1
// for on (isOn). A left press toggles the position; while the button is held the pointer inside
// gives the toggled value and the pointer outside the value from before the press.
#pragma once

#include "gui/control.h"
#include "params/sounding.h"

class CMovieButton : public CControl {
 public:
  // Any thread, before the button is added to a frame. offset is the strip's top-left corner.
  CMovieButton(const CRect& size, CControlListener* listener, std::int32_t tag,
               CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

  // GUI thread.
  void draw(CDrawContext* context) override;
  // Without kLButton answers 2. Otherwise begins an edit, toggles, reports, paints, answers 1.
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  // While held: toggled value inside the rectangle (edges included), the entry value outside; each
  // change is reported and painted at once.
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;
  // Ends the edit.
  CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons) override;

  CCoord getHeightOfOneImage() const { return heightOfOneImage; }

  // Any thread. The position a value stands for, read the way the effect reads a two-position
  // parameter's normalised value: the picture always shows what the effect does.
  static bool isOn(float value) { return sounding::switchIsOn(value); }
  bool isTypeOf(const char* type) const override;

 protected:
  ~CMovieButton() override;
  // Sets the value; a change is reported and painted at once.
  void showValue(float newValue);

  CPoint offset;
  CCoord heightOfOneImage;
  // The button's state during a press: the toggled value that the pointer inside gives.
  float buttonState = 0.0f;
  // The value at the press, which the pointer outside gives back.
  float entryValue = 0.0f;
};
