#include "lv2/lv2Ports.h"

namespace lv2Ports {

float normalisedToPort(int param, float n) {
  if (isSlider(param)) return n * kSliderScale;
  return n >= 0.5f ? 1.0f : 0.0f;
}

float portToNormalised(int param, float value) {
  if (!isSlider(param)) return value;
  // One rounding from the exact quotient.
  return static_cast<float>(static_cast<double>(value) / static_cast<double>(kSliderScale));
}

}  // namespace lv2Ports
