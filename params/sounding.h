// How a parameter's value becomes the value the effect acts with. The registry, the display texts
// and the editor's switch pictures all read values through these, so that the sound, the host's
// text and the picture always agree. Header-only and dependency-free.
#pragma once

#include <cmath>

namespace sounding {

// Any thread. The whole number that an integer parameter's normalised value x stands for over
// minimum..maximum: the nearest one, halves rounded up.
inline float roundedLinear(float minimum, float maximum, float x) {
  return std::floor(minimum + (maximum - minimum) * x + 0.5f);
}

// Any thread. The value a parameter whose real value is real acts with: a NaN is the minimum and
// an infinity the nearest end (chunks and hosts may hand either).
inline float ofReal(float real, float minimum, float maximum) {
  if (std::isnan(real)) return minimum;
  if (std::isinf(real)) return real > 0.0f ? maximum : minimum;
  return real;
}

// Any thread. Whether a two-position parameter (0 off, 1 on) at normalised value x acts as on:
// anything but position 0, which for values in [0, 1] is from 0.5 up.
inline bool switchIsOn(float x) { return ofReal(roundedLinear(0.0f, 1.0f, x), 0.0f, 1.0f) != 0.0f; }

}  // namespace sounding
