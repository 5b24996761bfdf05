// A memoryless waveshaper: drive, clamp to [-1, 1], table lookup with linear interpolation,
// output gain. Stateless apart from the last output, so one instance serves any number of channels.
#pragma once

#include "dsp/saturationTable.h"

class saturationCurve {
 public:
  // Written directly by the owner at its construction.
  float drive = 0.0f;
  float outputGain = 0.0f;
  float lastOutput = 0.0f;

  // Any thread that owns the curve; the audio thread in the effect.
  float process(float x) {
    const double gain = static_cast<double>(drive) * driveRange + 1.0;
    float s = static_cast<float>(static_cast<double>(x) * gain);
    if (s > 1.0f) {
      s = 1.0f;
    } else if (s < -1.0f) {
      s = -1.0f;
    } else if (s != s) {
      s = 0.0f;  // a NaN has no place in the table: read it as silence
    }
    const float p = s * 255.0f + 256.0f;
    const int k = static_cast<int>(p);
    const float f = p - static_cast<float>(k);
    const double below = (1.0 - static_cast<double>(f)) * static_cast<double>(saturationTable[k - 1]);
    const double above = static_cast<double>(saturationTable[k] * f);
    const float y = static_cast<float>((below + above) * static_cast<double>(outputGain));
    lastOutput = y;
    return y;
  }

 private:
  static constexpr double driveRange = 31.415926536;
};
