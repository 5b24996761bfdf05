/*
 * Checks the second-order high-pass and low-pass sections, first against stored coefficients and
 * then by running samples through them. A section is tied to a dspRates object when it is built,
 * but it reads the rate only when its coefficients are computed, so a later rate change has no
 * effect until they are computed again. The signal tests feed both sections and look at where the
 * output settles, how it dies away and whether it stays bounded at very low rates.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "dsp/butterworthSection.h"
#include "tests/support/signals.h"

using testSignals::bitsOf;
using testSignals::ulpDistance;

namespace {

struct coefficientCase {
  float rate;
  bool highPass;
  float cutoff;
  float a0, a1, a2, b1, b2;  // NaN: not stated for this case
};

// NaN marks a gap because no real coefficient can be NaN, whereas zero could be a wrong result
// worth catching. It never equals itself, so it has to be found with isnan.
constexpr float unstated = std::numeric_limits<float>::quiet_NaN();

// In the full rows a2 equals a0, and a1 is twice a0, negative for the high-pass: -1.96010494 is -2
// times 0.980052471. The gaps in the 48 kHz rows are therefore values that follow from a0.
const coefficientCase coefficientCases[] = {
    {44100.0f, true, 200.0f, 0.980052471f, -1.96010494f, 0.980052471f, -1.95970702f, 0.960502923f},
    {44100.0f, false, 2500.0f, 0.0251761116f, 0.0503522232f, 0.0251761116f, -1.50369525f,
     0.6043998f},
    {48000.0f, true, 200.0f, 0.98165822f, unstated, unstated, -1.96298003f, 0.963652909f},
    {48000.0f, false, 2500.0f, 0.021620715f, unstated, unstated, -1.5431211f, 0.629604042f},
};

void expectWithinOneUlp(float actual, float expected, const char* name) {
  if (std::isnan(expected)) return;
  EXPECT_LE(ulpDistance(actual, expected), 1) << name << " = " << actual << ", want " << expected;
}

// The section goes on reading the rates object it was built with, so that object must outlive the
// returned section.
template <class section>
section designed(const dspRates& rates, float cutoff) {
  section s(rates);
  s.setCutoff(cutoff);
  return s;
}

TEST(butterworthSection, CoefficientsMatchTheDesignWithinOneUlp) {
  for (const auto& c : coefficientCases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << (c.highPass ? "high" : "low")
                                    << "-pass " << c.cutoff << " Hz");
    dspRates rates;
    rates.set(c.rate);
    auto check = [&](const butterworthSection& s) {
      expectWithinOneUlp(s.getA0(), c.a0, "a0");
      expectWithinOneUlp(s.getA1(), c.a1, "a1");
      expectWithinOneUlp(s.getA2(), c.a2, "a2");
      expectWithinOneUlp(s.getB1(), c.b1, "b1");
      expectWithinOneUlp(s.getB2(), c.b2, "b2");
    };
    if (c.highPass) {
      check(designed<butterworthHighPass>(rates, c.cutoff));
    } else {
      check(designed<butterworthLowPass>(rates, c.cutoff));
    }
  }
}

TEST(butterworthSection, DesignFollowsTheRateValuesAtTheTimeOfComputing) {
  dspRates rates;  // never set: 1/44100
  butterworthHighPass highPass(rates);
  highPass.setCutoff(200.0f);
  EXPECT_LE(ulpDistance(highPass.getA0(), 0.980052471f), 1);

  rates.set(48000.0f);
  EXPECT_LE(ulpDistance(highPass.getA0(), 0.980052471f), 1) << "no copy taken before update";
  // Recomputes from the cutoff the section has kept, without another setCutoff: a0 moves from
  // about 0.98005 to 0.98166.
  highPass.updateCoefficients();
  EXPECT_LE(ulpDistance(highPass.getA0(), 0.98165822f), 1);
  EXPECT_EQ(highPass.getCutoff(), 200.0f);
}

// For constant input the gain is (a0 + a1 + a2) / (1 + b1 + b2). At 44.1 kHz the high-pass
// numerator cancels to 0, while the low-pass has about 0.1007 both above and below, which gives 1.
TEST(butterworthSection, ConstantInputSettlesToZeroAfterHighPassAndToItselfAfterLowPass) {
  dspRates rates;
  auto highPass = designed<butterworthHighPass>(rates, 200.0f);
  auto lowPass = designed<butterworthLowPass>(rates, 2500.0f);
  const float level = 0.375f;
  // Both start away from the value they should settle at, so the checks cannot pass on the initial
  // values.
  float h = 1.0f, l = 0.0f;
  for (int i = 0; i < 20000; ++i) {
    h = highPass.process(level);
    l = lowPass.process(level);
  }
  EXPECT_LT(std::fabs(h), 1e-6f);
  EXPECT_NEAR(l, level, 1e-5f);
}

TEST(butterworthSection, FlushTurnsZerosAndSubnormalsIntoPositiveZero) {
  // FLT_MIN is the smallest normal number, so it marks the edge: it is kept itself, and anything
  // smaller in magnitude is flushed.
  const float kept[] = {FLT_MIN, -FLT_MIN, 1.0f, -3.5e-30f};
  for (float x : kept) EXPECT_EQ(bitsOf(flushTinyToZero(x)), bitsOf(x)) << x;
  const float flushed[] = {-0.0f, 0.0f, std::numeric_limits<float>::denorm_min(),
                           -std::numeric_limits<float>::denorm_min(), FLT_MIN * 0.5f,
                           -FLT_MIN * 0.999f};
  // Bits are compared because -0.0f == 0.0f holds for floats, which would hide a negative zero.
  for (float x : flushed) EXPECT_EQ(bitsOf(flushTinyToZero(x)), 0u) << x;
  EXPECT_TRUE(std::isnan(flushTinyToZero(std::numeric_limits<float>::quiet_NaN())));
}

TEST(butterworthSection, DecayingTailEndsInExactPositiveZerosWithoutSubnormals) {
  dspRates rates;
  auto highPass = designed<butterworthHighPass>(rates, 200.0f);
  auto lowPass = designed<butterworthLowPass>(rates, 2500.0f);
  testSignals::noise n(7);
  // Fills the memory of both sections with noise, so that there is a tail to decay once the input
  // turns to silence.
  for (int i = 0; i < 500; ++i) lowPass.process(highPass.process(n.next()));
  int lastNonZero = -1;
  for (int i = 0; i < 200000; ++i) {
    const float h = highPass.process(0.0f);
    const float l = lowPass.process(h);
    for (float y : {h, l}) {
      ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << "call " << i;
      if (y == 0.0f) {
        ASSERT_EQ(bitsOf(y), 0u) << "negative zero at call " << i;
      } else {
        lastNonZero = i;
      }
    }
  }
  EXPECT_GT(lastNonZero, 0);
  // The first check proves there was a tail at all. This one leaves at least 50000 samples in
  // which both outputs are exactly zero.
  EXPECT_LT(lastNonZero, 150000) << "the tail must reach exact zeros and stay there";
  EXPECT_EQ(bitsOf(highPass.lastOutput()), 0u);
  EXPECT_EQ(bitsOf(lowPass.lastOutput()), 0u);
}

// Down at rates where the low-pass cutoff reaches half the rate, the plain design has no answer
// (tan turns infinite or negative); the sections must still be finite and stable.
TEST(butterworthSection, LowRatesGiveStableFiniteSections) {
  // The low-pass cutoff of 2500 Hz is half of 5000 Hz, so the list has that rate and its
  // neighbours on both sides. From 100 Hz down, the high-pass cutoff of 200 Hz is past half the
  // rate too.
  const float lowRates[] = {5000.0f, 4999.0f, 5100.0f, 4000.0f, 2500.0f, 1000.0f, 100.0f, 1.0f,
                            1e-3f, 1e-30f};
  for (float rate : lowRates) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    dspRates rates;
    rates.set(rate);
    auto highPass = designed<butterworthHighPass>(rates, 200.0f);
    auto lowPass = designed<butterworthLowPass>(rates, 2500.0f);
    const butterworthSection* sections[] = {&highPass, &lowPass};
    for (const butterworthSection* s : sections) {
      for (float k : {s->getA0(), s->getA1(), s->getA2(), s->getB1(), s->getB2()})
        ASSERT_TRUE(std::isfinite(k));
      // Stable second-order recursion: |b2| < 1 and |b1| < 1 + b2.
      EXPECT_LT(std::fabs(s->getB2()), 1.0f);
      // With the 44.1 kHz low-pass values this reads 1.5037 < 1.6044. Both conditions together
      // keep the poles inside the unit circle.
      EXPECT_LT(std::fabs(s->getB1()), 1.0f + s->getB2());
    }
    testSignals::noise n(3);
    float peak = 0.0f;
    for (int i = 0; i < 4000; ++i) {
      // Noise for 1000 samples, then silence. The peak is taken from the silent part only, so it
      // measures ringing, and the last 99 samples must have nearly died away.
      const float y = lowPass.process(highPass.process(i < 1000 ? n.next() : 0.0f));
      ASSERT_TRUE(std::isfinite(y));
      if (i >= 1000) peak = std::fmax(peak, std::fabs(y));
      if (i > 3900) {
        EXPECT_LT(std::fabs(y), 1e-3f);
      }
    }
    EXPECT_LT(peak, 10.0f);
  }
}

}  // namespace
