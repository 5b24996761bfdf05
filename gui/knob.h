// Knobs: CKnob holds the wheel, key and release handling of every knob and a plain vertical drag;
// CAnimKnob draws its value as one picture of a film strip (frames stacked top to bottom).
#pragma once

#include "gui/control.h"

class CKnob : public CControl {
 public:
  // Any thread, before the knob is added to a frame.
  CKnob(const CRect& size, CControlListener* listener, std::int32_t tag, CBitmap* background,
        const CPoint& offset = CPoint());

  // GUI thread. A press begins an edit (Ctrl+left sets the default and answers 3); dragging up or
  // right raises the value by one range per kDragRange pixels (kDragRange * zoomFactor with Shift).
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;
  // Ends the edit; answers 1.
  CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons) override;
  // value += distance * wheelInc (a tenth of that with kShift), clamped; a change is reported inside
  // an edit of its own and painted at the next idle.
  bool onWheel(const CPoint& where, float distance, std::int32_t buttons) override;
  // Up/right add kKeyStep, down/left subtract it (a tenth with Shift), reported like the wheel.
  bool onKeyDown(const VstKeyCode& key) override;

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
  CPoint dragStart;
  float dragStartValue = 0.0f;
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
