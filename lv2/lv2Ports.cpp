#include "lv2/lv2Ports.h"

#include "params/sounding.h"

namespace lv2Ports {

float normalisedToPort(int param, float n) {
  if (param::isSlider(param)) return n * param::kSliderScale;
  return sounding::switchIsOn(n) ? 1.0f : 0.0f;  // the position the effect acts with
}

float portToNormalised(int param, float value) {
  if (!param::isSlider(param)) return value;
  // One rounding from the exact quotient.
  return static_cast<float>(static_cast<double>(value) / static_cast<double>(param::kSliderScale));
}

}  // namespace lv2Ports
