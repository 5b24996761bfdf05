#include "editor/movieToggle.h"

#include <cstring>

#include "gui/controlListener.h"
#include "gui/drawContext.h"
#include "gui/platformWindow.h"

namespace {
constexpr int kOnFrame = 1;
constexpr int kHeldFrames = 2;  // the held pictures follow the two resting ones
}  // namespace

CMovieToggle::CMovieToggle(const CRect& size, CControlListener* listener, std::int32_t tag,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CMovieButton(size, listener, tag, heightOfOneImage, background, offset) {}

CMovieToggle::~CMovieToggle() = default;

int CMovieToggle::currentFrame() const {
  return (pressed != 0.0f ? kHeldFrames : 0) + (isOn(getValue()) ? kOnFrame : 0);
}

void CMovieToggle::draw(CDrawContext* context) {
  // Clamped into [0, 1], but never across the switch rule: a value below 0 that the effect acts on
  // as on (-0.6, -1) becomes 1, where a plain clamp to 0 would make the picture and the next press
  // take it for off.
  if (getValue() < 0.0f && isOn(getValue())) {
    setValue(1.0f);
  } else {
    bounceValue();
  }
  if (context && background) {
    const CCoord top = heightOfOneImage * currentFrame();
    context->drawBitmap(background, size, CPoint(offset.x, offset.y + top));
  }
  setDirty(false);
}

CMouseEventResult CMovieToggle::onMouseDown(const CPoint& where, std::int32_t buttons) {
  if (!(buttons & kLButton)) return kMouseEventNotHandled;
  entryValue = getValue();
  beginEdit();
  pressed = 1.0f;
  setValue(isOn(entryValue) ? 0.0f : 1.0f);
  // The held picture differs from the resting one even when the value looks unchanged.
  setDirty(true);
  if (listener) listener->valueChanged(this);
  return onMouseMoved(where, buttons);
}

CMouseEventResult CMovieToggle::onMouseMoved(const CPoint&, std::int32_t) { return kMouseEventHandled; }

CMouseEventResult CMovieToggle::onMouseUp(const CPoint&, std::int32_t) {
  pressed = 0.0f;
  setDirty(true);
  endEdit();
  return kMouseEventHandled;
}

bool CMovieToggle::isTypeOf(const char* type) const {
  return (type && std::strcmp(type, "CMovieToggle") == 0) || CMovieButton::isTypeOf(type);
}
