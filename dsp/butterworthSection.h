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

  // The history of the lanes in mask as it was in earlier, for a loop that stepped lanes that
  // had no sample to take.
  BH_ALWAYS_INLINE void putBack(value mask, const butterworthStep& earlier) {
    x1 = select(mask, earlier.x1, x1);
    x2 = select(mask, earlier.x2, x2);
    y1 = select(mask, earlier.y1, y1);
    y2 = select(mask, earlier.y2, y2);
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
  // The owner's thread, while the section is not stepped: the history back to zero, as at
  // construction; the coefficients stay.
  void clearHistory() { state.x1 = state.x2 = state.y1 = state.y2 = 0.0f; }

  // Four sections in the four lanes of one register, for a loop that steps them together. The
  // coefficients change only with the rate, so the owner keeps them in lanes (host thread, while
  // processing is suspended); the loop takes the histories in and hands them back (audio thread).
  static butterworthStep<quad> coefficientLanesOf(const butterworthSection* const (&s)[4]) {
    using f = butterworthStep<float>;
    return {inLanes(s, &f::a0), inLanes(s, &f::a1), inLanes(s, &f::a2), inLanes(s, &f::b1),
            inLanes(s, &f::b2), quad(0.0f), quad(0.0f), quad(0.0f), quad(0.0f)};
  }
  static BH_ALWAYS_INLINE void takeHistories(butterworthStep<quad>& lanes,
                                             const butterworthSection* const (&s)[4]) {
    using f = butterworthStep<float>;
    lanes.x1 = inLanes(s, &f::x1);
    lanes.x2 = inLanes(s, &f::x2);
    lanes.y2 = inLanes(s, &f::y2);
    lanes.y1 = inLanes(s, &f::y1);
  }
  template <int lane>
  static BH_ALWAYS_INLINE void keepHistory(const butterworthStep<quad>& lanes,
                                           butterworthSection& s) {
    s.state.x1 = lanes.x1.lane<lane>();
    s.state.x2 = lanes.x2.lane<lane>();
    s.state.y2 = lanes.y2.lane<lane>();
    s.state.y1 = lanes.y1.lane<lane>();
  }

 protected:
  explicit butterworthSection(const dspRates& rates) : rates(&rates) {}
  // Coefficients from the stored cutoff and the current rate values.
  void design(bool highPass);

  float cutoff = 0.0f;
  butterworthStep<float> state{};

  const dspRates* rates;

 private:
  // One field of four sections, section k in lane k.
  static BH_ALWAYS_INLINE quad inLanes(const butterworthSection* const (&s)[4],
                                       float butterworthStep<float>::*field) {
    return quad(_mm_setr_ps(s[0]->state.*field, s[1]->state.*field, s[2]->state.*field,
                            s[3]->state.*field));
  }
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
