// Knobs: CKnob holds the drag, release, wheel and key handling of every knob. The drag is linear:
// the value follows the pointer's travel from the press point (up or right raise it, down or left
// lower it), whatever the host's knob mode, with a fine mode under Shift and no jump at the press.
// CAnimKnob draws its value as one picture of a film strip (frames stacked top to bottom).
#pragma once

#include "gui/control.h"

class CKnob : public CControl {
 public:
  // Any thread, before the knob is added to a frame.
  CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
        const CPoint& offset = CPoint());

  // GUI thread. Begins an edit; Ctrl+left alone sets the default value and answers 3 (nothing
  // follows); otherwise remembers the press and answers 1.
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  // GUI thread. With the left button held: value = value at the press + travel * value per pixel
  // (one range per kDragRange pixels, per kDragRange * zoomFactor with Shift), clamped; a change is
  // reported and painted at once.
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;
  // Ends the edit; answers 1.
  CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons) override;
  // value += distance * wheelInc (a tenth of that with kShift), clamped; a change is reported inside
  // an edit of its own and painted at the next idle.
  bool onWheel(const CPoint& where, float distance, std::int32_t buttons) override;
  // Up/right add kKeyStep, down/left subtract it (a tenth with Shift), reported like the wheel.
  bool onKeyDown(const VstKeyCode& key) override;

  // Before a press: the window's pixels per 1x pixel, so that a drag over the same distance on
  // screen moves the value as far at every display scale (at 2x, 400 pixels for the whole range).
  void setDragScale(float scale) {
    dragScale = scale;
    chooseScale(0);
  }

  void setZoomFactor(float factor) { zoomFactor = factor; }
  float getZoomFactor() const { return zoomFactor; }

  bool isTypeOf(const char* type) const override;

  static constexpr float kDragRange = 200.0f;
  static constexpr float kKeyStep = 0.1f;
  static constexpr float kFineDivisor = 10.0f;

 protected:
  ~CKnob() override;
  // Adds delta, clamps, and reports a change inside an edit of its own.
  void stepValue(float delta);

  CPoint offset;
  float zoomFactor = 1.5f;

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

class CAnimKnob : public CKnob {
 public:
  // Any thread, before the knob is added to a frame. With a bitmap, subPixmaps becomes the bitmap's
  // height divided by heightOfOneImage. offset is the strip's top-left corner in the bitmap.
  CAnimKnob(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t subPixmaps,
            CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

  // GUI thread. Draws the frame that belongs to the value (frame 0 for a negative value, frame
  // subPixmaps - 1 for the value 1); afterwards the knob is clean.
  void draw(CDrawContext* context) override;

  // The top of the picture drawn for value, in pixels from the strip's top.
  CCoord frameTopFor(float value) const;

  std::int32_t getNumSubPixmaps() const { return subPixmaps; }
  CCoord getHeightOfOneImage() const { return heightOfOneImage; }

  bool isTypeOf(const char* type) const override;

 protected:
  ~CAnimKnob() override;

  std::int32_t subPixmaps;
  CCoord heightOfOneImage;
};
