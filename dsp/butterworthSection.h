// Second-order Butterworth sections (bilinear transform, prewarped cutoff) in single precision.
// The arithmetic order is fixed so that every build produces the same bits.
#pragma once

#include "dsp/alwaysInline.h"
#include "dsp/dspRates.h"
#include "dsp/stereo.h"

// The coefficients and the history of a section, and its per-sample step: value is float for one
// section, quad for four sections in the four lanes of a register.
template <class value>
struct butterworthStep {
  value a0, a1, a2;  // feed-forward: current input, previous input, the one before
  value b1, b2;      // feedback: previous output, the one before
  value x1, x2;      // previous input, the one before
  value y2;          // the output before the previous one
  value y1;          // the previous output, which is also the current one

  BH_ALWAYS_INLINE value process(value x) {
    value y = ((a1 * x1 + a2 * x2) + a0 * x) - b2 * y2 - b1 * y1;
    y2 = y1;
    x2 = x1;
    x1 = x;
    // A decaying tail ends in exact zeros: no subnormal number re-enters the recursion.
    y = flushTinyToZero(y);
    y1 = y;
    return y;
  }

  // The same step in the lanes of mask only; the other lanes' history stays as it was.
  BH_ALWAYS_INLINE value processLanes(value mask, value x) {
    const butterworthStep before = *this;
    const value y = process(x);
    x1 = select(mask, x1, before.x1);
    x2 = select(mask, x2, before.x2);
    y1 = select(mask, y1, before.y1);
    y2 = select(mask, y2, before.y2);
    return y;
  }
};

class butterworthSection {
 public:
  // Any thread that owns the section; the audio thread in the effect.
  BH_ALWAYS_INLINE float process(float x) { return state.process(x); }

  float getCutoff() const { return cutoff; }
  float getA0() const { return state.a0; }
  float getA1() const { return state.a1; }
  float getA2() const { return state.a2; }
  float getB1() const { return state.b1; }
  float getB2() const { return state.b2; }
  float lastOutput() const { return state.y1; }

  // Four sections in the four lanes, for a loop that steps both sections of both voices at once
  // (audio thread).
  static BH_ALWAYS_INLINE butterworthStep<quad> lanesOf(const butterworthSection& s0,
                                                        const butterworthSection& s1,
                                                        const butterworthSection& s2,
                                                        const butterworthSection& s3) {
    const auto lanes = [&](float butterworthStep<float>::*field) {
      return quad(_mm_setr_ps(s0.state.*field, s1.state.*field, s2.state.*field,
                              s3.state.*field));
    };
    using f = butterworthStep<float>;
    return {lanes(&f::a0), lanes(&f::a1), lanes(&f::a2), lanes(&f::b1), lanes(&f::b2),
            lanes(&f::x1), lanes(&f::x2), lanes(&f::y2), lanes(&f::y1)};
  }
  // Hands one lane back.
  static BH_ALWAYS_INLINE void keepLane(const butterworthStep<quad>& lanes, int lane,
                                        butterworthSection& s) {
    const auto at = [lane](quad q) {
      alignas(16) float all[4];
      _mm_store_ps(all, q.v);
      return all[lane];
    };
    s.keepHistory(at(lanes.x1), at(lanes.x2), at(lanes.y2), at(lanes.y1));
  }

 protected:
  explicit butterworthSection(const dspRates& rates) : rates(&rates) {}
  // Coefficients from the stored cutoff and the current rate values.
  void design(bool highPass);
  BH_ALWAYS_INLINE void keepHistory(float x1, float x2, float y2, float y1) {
    state.x1 = x1;
    state.x2 = x2;
    state.y2 = y2;
    state.y1 = y1;
  }

  float cutoff = 0.0f;
  butterworthStep<float> state{};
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
