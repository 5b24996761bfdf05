// A memoryless waveshaper: drive, clamp to [-1, 1], table lookup with linear interpolation,
// output gain. Stateless apart from the last output, so one instance serves any number of channels.
#pragma once

#include "dsp/alwaysInline.h"
#include "dsp/floatArithmetic.h"
#include "dsp/saturationTable.h"

class saturationCurve {
 public:
  // Written directly by the owner at its construction.
  float drive = 0.0f;
  float outputGain = 0.0f;
  float lastOutput = 0.0f;

  // Any thread that owns the curve; the audio thread in the effect.
  BH_ALWAYS_INLINE float process(float x) { return processWith<plainFloatOps>(x); }

  // The same step with the single-precision arithmetic of ops.
  template <class ops>
  BH_ALWAYS_INLINE float processWith(float x) {
    const double gain = static_cast<double>(drive) * driveRange + 1.0;
    // A NaN has no place in the table: it is read as silence.
    const float s = clampToUnitRange(static_cast<float>(static_cast<double>(x) * gain));
    const float p = ops::add(ops::mul(s, 255.0f), 256.0f);
    const int k = static_cast<int>(p);
    const float f = ops::sub(p, static_cast<float>(k));
    const double below = (1.0 - static_cast<double>(f)) * static_cast<double>(saturationTable[k - 1]);
    const double above = static_cast<double>(ops::mul(saturationTable[k], f));
    const float y = static_cast<float>((below + above) * static_cast<double>(outputGain));
    lastOutput = y;
    return y;
  }

 private:
  static constexpr double driveRange = 31.415926536;
};
