// The power switch: a two-position switch with four pictures, two at rest (off, on) and two shown
// while the mouse button holds it down. The new value is decided and reported at the press; moving
// away before the release does not undo it. Nothing repaints at once: the frame's next idle paints
// the held picture and, after the release, the resting one.
#pragma once

#include <cstdint>

#include "gui/movieButton.h"

class CMovieToggle : public CMovieButton {
 public:
  // Any thread, before the switch is added to a frame. The bitmap holds four frames of
  // heightOfOneImage pixels: off, on, off held, on held.
  CMovieToggle(const CRect& size, CControlListener* listener, std::int32_t tag, CCoord heightOfOneImage,
               CBitmap* background, const CPoint& offset = CPoint());

  // GUI thread, like everything below.
  void draw(CDrawContext* context) override;
  // Without the left button: 2 and nothing changes. Otherwise begins an edit, toggles, reports the
  // new value (changed or not) and answers 1.
  CMouseEventResult onMouseDown(const CPoint& where, std::int32_t buttons) override;
  // Answers 1; the pointer's position changes nothing.
  CMouseEventResult onMouseMoved(const CPoint& where, std::int32_t buttons) override;
  // Back to the resting picture at the next idle; ends the edit.
  CMouseEventResult onMouseUp(const CPoint& where, std::int32_t buttons) override;

  // The film-strip frame draw shows now: 0 off, 1 on, 2 off held, 3 on held.
  int currentFrame() const;
  bool isTypeOf(const char* type) const override;

 protected:
  ~CMovieToggle() override;

 private:
  float pressed = 0.0f;  // 1 while the button that pressed the switch is held
};
