// A two-picture button drawn from a film strip: frame 0 for the value 0, frame 1 for any other.
// A left press toggles the value; while the button is held the pointer inside gives the toggled
// value and the pointer outside the value from before the press.
#pragma once

#include "gui/control.h"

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
