// Second-order Butterworth sections (bilinear transform, prewarped cutoff) in single precision.
// The arithmetic order is fixed so that every build produces the same bits.
#pragma once

#include <cfloat>
#include <cmath>

#include "dsp/alwaysInline.h"
#include "dsp/floatArithmetic.h"
#include "dsp/dspRates.h"

// Outputs whose exponent bits are all zero (±0 and subnormals) become +0, so a decaying tail ends
// in exact zeros and no subnormal number re-enters the recursion.
BH_ALWAYS_INLINE float flushTinyToZero(float y) { return std::fabs(y) < FLT_MIN ? 0.0f : y; }

class butterworthSection {
 public:
  // Any thread that owns the section; the audio thread in the effect.
  BH_ALWAYS_INLINE float process(float x) { return processWith<plainFloatOps>(x); }

  // The same step with the arithmetic of ops (see floatArithmetic.h).
  template <class ops>
  BH_ALWAYS_INLINE float processWith(float x) {
    // ((a1 x1 + a2 x2) + a0 x) - b2 y2 - b1 y1, in this order.
    float y = ops::sub(ops::sub(ops::add(ops::add(ops::mul(a1, x1), ops::mul(a2, x2)),
                                         ops::mul(a0, x)),
                                ops::mul(b2, y2)),
                       ops::mul(b1, y1));
    y2 = y1;
    x2 = x1;
    x1 = x;
    y = flushTinyToZero(y);
    y1 = y;
    return y;
  }

  float getCutoff() const { return cutoff; }
  float getA0() const { return a0; }
  float getA1() const { return a1; }
  float getA2() const { return a2; }
  float getB1() const { return b1; }
  float getB2() const { return b2; }
  float lastOutput() const { return y1; }
  // The largest magnitude in the history (tells a quiet tail).
  float largestHistory() const {
    return larger(larger(std::fabs(x1), std::fabs(x2)), larger(std::fabs(y1), std::fabs(y2)));
  }

 protected:
  explicit butterworthSection(const dspRates& rates) : rates(&rates) {}
  // Coefficients from the stored cutoff and the current rate values.
  void design(bool highPass);

  float cutoff = 0.0f;
  float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f;
  float b1 = 0.0f, b2 = 0.0f;
  float x1 = 0.0f, x2 = 0.0f;
  float y2 = 0.0f;
  float y1 = 0.0f;
  const dspRates* rates;
};

class butterworthHighPass : public butterworthSection {
 public:
  // Host thread, at construction: history zero, cutoff 1000 Hz at the current rate.
  explicit butterworthHighPass(const dspRates& rates);
  // Host thread, while processing is suspended.
  void setCutoff(float hz);
  void updateCoefficients();
};

class butterworthLowPass : public butterworthSection {
 public:
  explicit butterworthLowPass(const dspRates& rates);
  void setCutoff(float hz);
  void updateCoefficients();
};
