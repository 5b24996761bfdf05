// Second-order Butterworth sections (bilinear transform, prewarped cutoff) in single precision.
// The arithmetic order is fixed so that every build produces the same bits.
#pragma once

#include "dsp/alwaysInline.h"
#include "dsp/dspRates.h"
#include "dsp/stereo.h"

// The coefficients and the history of a section, and its per-sample step: value is float for one
// section, stereo for a left and a right section in the two lanes.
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

  // The audio loop steps a left and a right section together in lanes (audio thread).
  static BH_ALWAYS_INLINE butterworthStep<stereo> lanesOf(const butterworthSection& left,
                                                          const butterworthSection& right) {
    const butterworthStep<float>& l = left.state;
    const butterworthStep<float>& r = right.state;
    return {{l.a0, r.a0}, {l.a1, r.a1}, {l.a2, r.a2}, {l.b1, r.b1}, {l.b2, r.b2},
            {l.x1, r.x1}, {l.x2, r.x2}, {l.y2, r.y2}, {l.y1, r.y1}};
  }
  // Hands the lanes back. Only the history moves while the audio runs.
  static BH_ALWAYS_INLINE void keepLanes(const butterworthStep<stereo>& lanes,
                                         butterworthSection& left, butterworthSection& right) {
    left.keepHistory(lanes.x1.left(), lanes.x2.left(), lanes.y2.left(), lanes.y1.left());
    right.keepHistory(lanes.x1.right(), lanes.x2.right(), lanes.y2.right(), lanes.y1.right());
  }
  // The same for a loop that steps one section alone.
  static BH_ALWAYS_INLINE butterworthStep<float> stepOf(const butterworthSection& s) {
    return s.state;
  }
  static BH_ALWAYS_INLINE void keepStep(const butterworthStep<float>& moved,
                                        butterworthSection& s) {
    s.keepHistory(moved.x1, moved.x2, moved.y2, moved.y1);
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
