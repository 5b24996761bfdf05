// A memoryless waveshaper: drive, clamp to [-1, 1], table lookup with linear interpolation,
// output gain. Stateless apart from the last output, so one instance serves any number of channels.
#pragma once

#include <utility>

#include "dsp/alwaysInline.h"
#include "dsp/saturationTable.h"
#include "dsp/stereo.h"

class saturationCurve {
 public:
  // Written directly by the owner at its construction.
  float drive = 0.0f;
  float outputGain = 0.0f;
  float lastOutput = 0.0f;

  // Any thread that owns the curve; the audio thread in the effect.
  BH_ALWAYS_INLINE float process(float x) {
    lastOutput = shape(x);
    return lastOutput;
  }

  // The curve on one sample (float) or on samples in lanes (stereo, quad); the double-precision
  // steps run in double lanes. Does not record lastOutput.
  template <class value>
  BH_ALWAYS_INLINE value shape(value x) const {
    return shapeAt(placeOf(x));
  }

  // The curve in two steps, so that a loop over many samples can take each in a pass of its own:
  // where x falls in the table (the entries k - 1 and k, and the fraction f between them), then
  // the interpolated entry with the output gain.
  template <class value>
  struct place {
    decltype(truncated(std::declval<value>())) k;
    value f;
  };

  template <class value>
  BH_ALWAYS_INLINE place<value> placeOf(value x) const {
    const double gain = static_cast<double>(drive) * driveRange + 1.0;
    // A NaN has no place in the table: it is read as silence.
    const value s = clampToUnitRange(narrowed(widened(x) * gain));
    // The upper of the two entries s falls between, with its fraction past the lower.
    const value p = s * entriesPerUnit + (entriesPerUnit + 1.0f);
    const auto k = truncated(p);
    return {k, p - toFloat(k)};
  }
  template <class value>
  BH_ALWAYS_INLINE value shapeAt(const place<value>& at) const {
    value lower, upper;  // T[k - 1] and T[k]
    entries(at.k, lower, upper);
    const auto below = (1.0 - widened(at.f)) * widened(lower);
    const auto above = widened(upper * at.f);
    return narrowed((below + above) * static_cast<double>(outputGain));
  }

 private:
  static constexpr double driveRange = 31.415926536;
  static constexpr float entriesPerUnit = static_cast<float>(saturationTableSteps);

  // Table entries k - 1 and k, for one index or for each lane (k lies in 1 to 2 × steps + 1, the
  // last entry: both entries are in the table).
  static BH_ALWAYS_INLINE void entries(std::int32_t k, float& lower, float& upper) {
    lower = saturationTable[k - 1];
    upper = saturationTable[k];
  }
  static BH_ALWAYS_INLINE void entries(stereoIndex k, stereo& lower, stereo& upper) {
    neighbours(saturationTable, saturationTable, k + -1, lower, upper);
  }
  static BH_ALWAYS_INLINE void entries(quadIndex k, quad& lower, quad& upper) {
    neighbours(saturationTable, k + -1, lower, upper);
  }
};
