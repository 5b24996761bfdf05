// The editor's sliders: a film-strip knob whose value follows the pointer's travel from the press
// point (up or right raise it, down or left lower it), whatever the host's knob mode, with a fine
// mode under Shift and no jump at the press. Drawing, release, wheel and keys are the knob's own.
#pragma once

#include <cstdint>

#include "gui/knob.h"

class CLinearKnob : public CAnimKnob {
 public:
  // Any thread, before the slider is added to a frame. With a bitmap the frame count becomes the
  // bitmap's height divided by heightOfOneImage.
  CLinearKnob(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

  // GUI thread. Begins an edit; Ctrl+left alone sets the default value and answers 3 (nothing
  // follows); otherwise remembers the press and answers 1.
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  // GUI thread. With the left button held: value = value at the press + travel * value per pixel,
  // clamped; a change is reported and painted at once.
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;

  // Before a press: the window's pixels per 1x pixel, so that a drag over the same distance on
  // screen moves the value as far at every display scale (at 2x, 400 pixels for the whole range).
  void setDragScale(float scale) {
    dragScale = scale;
    chooseScale(0);
  }

  bool isTypeOf(const char* type) const override;

 protected:
  ~CLinearKnob() override;

 private:
  // Sets range and coef for the fine mode or the plain one.
  void chooseScale(std::int32_t buttons);

  CPoint firstPoint;
  CPoint lastPoint{-1, -1};  // (-1, -1) after a press without the left button
  float entryValue = 0.0f;   // shifted when the fine mode changes mid-drag, so the value never jumps
  float range = kDragRange;  // pixels of travel for the whole value range
  float coef = 1.0f / kDragRange;
  std::int32_t oldButtons = 0;  // the buttons in force when range and coef were chosen
  float dragScale = 1.0f;
};
