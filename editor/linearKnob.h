// The editor's sliders: a film-strip knob with the toolkit knob's linear drag (gui/knob.h), which
// follows the pointer's travel whatever the host's knob mode. Drawing, release, wheel and keys are
// the knob's too; the class names the sliders for the toolkit's type queries.
#pragma once

#include <cstdint>

#include "gui/knob.h"

class CLinearKnob : public CAnimKnob {
 public:
  // Any thread, before the slider is added to a frame. With a bitmap the frame count becomes the
  // bitmap's height divided by heightOfOneImage.
  CLinearKnob(const CRect& size, CControlListener* listener, std::int32_t tag, std::int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

  bool isTypeOf(const char* type) const override;

 protected:
  ~CLinearKnob() override;
};
