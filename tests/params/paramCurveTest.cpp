// The sampled curves: fills, interpolation, clamping of positions, and their use by the types
// that carry one.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/cw_paramManager.h"
#include "params/paramCurve.h"
#include "tests/params/paramTestSupport.h"

namespace {

using pm = cw_paramManager;

// Index 1024 equals size and can still be read: the table carries one sample more than it has
// positions, a guard after the last one at 1023. An unfilled curve reads as 0 there too, and a
// lookup in it gives 0.
TEST(ParamCurve, StartsZeroFilled) {
  paramCurve curve;
  EXPECT_EQ(curve.size, 1024);
  EXPECT_EQ(curve.sample(0), 0.0f);
  EXPECT_EQ(curve.sample(1024), 0.0f);
  EXPECT_EQ(curve.lastValue(), 0.0f);
  EXPECT_EQ(curve.lookup(0.5f), 0.0f);
}

TEST(ParamCurve, ExponentialFillRunsGeometricallyFromMinToMax) {
  paramCurve curve;
  // The two ends are 1023 steps apart, so sample i is 20 * 1000^(i/1023). Sample 512 is just past
  // the geometric middle, at about 634.6, nowhere near the arithmetic middle of 10010.
  curve.fill(kCurveFillExponential, 20.0f, 20000.0f);
  EXPECT_FLOAT_EQ(curve.sample(0), 20.0f);
  EXPECT_FLOAT_EQ(curve.sample(1023), 20000.0f);
  // A lookup at position 1 lands on sample 1023, whose right-hand neighbour is 1024. Because the
  // guard repeats the last value, interpolating there cannot pull the result away from the
  // maximum.
  EXPECT_EQ(curve.sample(1024), curve.sample(1023));  // guard copy
  // Equal steps in position are equal ratios in value.
  EXPECT_NEAR(curve.sample(512) / curve.sample(511), curve.sample(101) / curve.sample(100), 1e-6);
  EXPECT_EQ(curve.lastValue(), curve.sample(0));  // a fill ends with a lookup at 0
}

TEST(ParamCurve, DecibelFillHasASilentBottom) {
  paramCurve curve;
  curve.fill(kCurveFillDecibel, -60.0f, 0.0f);
  EXPECT_EQ(curve.sample(0), 0.0f);
  // -60 dB as a gain is 10^(-60/20) = 0.001, the value the geometric run would have at sample 0.
  // That one sample is replaced by 0, and the run is first visible at sample 1, one ratio of
  // 1000^(1/1023) higher, at about 0.0010068.
  const float lo = static_cast<float>(std::pow(10.0, -3.0));
  EXPECT_FLOAT_EQ(curve.sample(1), lo * static_cast<float>(std::exp(std::log(1000.0) / 1023)));
  EXPECT_FLOAT_EQ(curve.sample(1023), 1.0f);
  EXPECT_EQ(curve.sample(1024), curve.sample(1023));
  EXPECT_EQ(curve.lastValue(), 0.0f);
}

TEST(ParamCurve, UnknownFillModeLeavesTheCurve) {
  paramCurve curve;
  // 801 is not a fill mode, so the zeros must stay. Either real fill between these ends would make
  // sample 10 non-zero.
  curve.fill(801, 1.0f, 2.0f);
  EXPECT_EQ(curve.sample(10), 0.0f);
}

TEST(ParamCurve, LookupInterpolatesAndClampsPositions) {
  paramCurve curve;
  curve.fill(kCurveFillExponential, 1.0f, 1024.0f);
  // A position times 1023 gives the place in the table, so 10.5 steps fall halfway between samples
  // 10 and 11. Between samples the lookup is linear: the result is their plain mean, although the
  // samples themselves are spaced geometrically.
  const float step = 1.0f / 1023.0f;
  const float midway = 0.5f * (curve.sample(10) + curve.sample(11));
  EXPECT_FLOAT_EQ(curve.lookup(10.5f * step), midway);
  // lastValue still holds the lookup above. The second lookup repeats the same position, so the
  // comparison holds whichever argument is evaluated first.
  EXPECT_EQ(curve.lastValue(), curve.lookup(10.5f * step));

  struct clampCase {
    const char* what;
    float position;
    int32_t sample;
  };
  // Positions must be clamped before they become an index: 1e30 times 1023 fits no integer, and
  // converting it would be undefined. NaN compares false with every bound, so it has to be steered
  // to sample 0 explicitly.
  const clampCase cases[] = {
      {"below 0", -3.0f, 0},
      {"far below", -1e30f, 0},
      {"above 1", 1.5f, 1023},
      {"far above", 1e30f, 1023},
      {"infinity", std::numeric_limits<float>::infinity(), 1023},
      {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(curve.lookup(c.position), curve.sample(c.sample));
  }
}

TEST(ParamCurve, TypesWithACurveUseIt) {
  {
    SCOPED_TRACE("exponential");
    singleParam p(pm::kParamExponential, 20, 20000);
    EXPECT_FLOAT_EQ(p.registry.normalizedToReal(kTestIndex, 0.0f), 20.0f);
    EXPECT_FLOAT_EQ(p.registry.normalizedToReal(kTestIndex, 1.0f), 20000.0f);
    // The middle of 20 to 20000 is 20 * sqrt(1000) = 632.456. Going forward allows 0.5 because
    // position 0.5 falls between samples 511 and 512; the way back is held to 1e-5, far finer than
    // a table step of about 0.001.
    EXPECT_NEAR(p.registry.normalizedToReal(kTestIndex, 0.5f), 632.456f, 0.5f);
    EXPECT_FLOAT_EQ(p.registry.normalizedToReal(kTestIndex, 7.0f), 20000.0f);  // clamped
    EXPECT_NEAR(p.registry.realToNormalized(kTestIndex, 632.456f), 0.5f, 1e-5f);
  }
  {
    SCOPED_TRACE("decibel: silent at the bottom whatever the minimum");
    singleParam p(pm::kParamDecibel, -40, 6);
    p.registry.setNormalized(kTestIndex, 0.0f);
    // The real value at the bottom stays -40 dB, but the processing value is exactly 0 and not
    // 10^(-40/20) = 0.01. Text and sound therefore differ on purpose at this one position.
    EXPECT_EQ(p.registry.getReal(kTestIndex), -40.0f);
    EXPECT_EQ(p.registry.getProcessValue(kTestIndex), 0.0f);
    p.registry.setNormalized(kTestIndex, 1.0f);
    EXPECT_NEAR(p.registry.getProcessValue(kTestIndex), std::pow(10.0, 6.0 / 20.0), 1e-5);
    EXPECT_NEAR(p.registry.realToProcessValue(kTestIndex, 6.0f), std::pow(10.0, 0.3), 1e-5);
    EXPECT_EQ(p.registry.realToProcessValue(kTestIndex, -40.0f), 0.0f);
  }
  {
    SCOPED_TRACE("decibel with a zero range does not divide by zero");
    singleParam p(pm::kParamDecibel, 0, 0);
    // With both ends at 0, placing 3 dB in the range would divide by a width of 0. The expected
    // result is the silent bottom, not NaN.
    EXPECT_EQ(p.registry.realToProcessValue(kTestIndex, 3.0f), 0.0f);
  }
  {
    SCOPED_TRACE("free sync rate");
    singleParam p(pm::kParamSyncRate, 0.1f, 10);
    EXPECT_NEAR(p.registry.normalizedToReal(kTestIndex, 0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(p.registry.realToNormalized(kTestIndex, 1.0f), 0.5f, 1e-6f);
  }
  {
    SCOPED_TRACE("free normalised sync rate");
    singleParam p(pm::kParamSyncRateNorm, 0.1f, 10);
    // For the normalised kind the real value is itself the position, and the curve applies only to
    // the processing value: 0.5 becomes sqrt(0.1 * 10) = 1 Hz.
    EXPECT_NEAR(p.registry.realToProcessValue(kTestIndex, 0.5f), 1.0f, 1e-5f);
  }
}

// An exponential range needs two ends of one sign, neither zero; any other is spanned linearly,
// in the curve and in both conversions, instead of filling the curve with non-numbers.
TEST(ParamCurve, ExponentialRangesThatNoCurveSpansAreLinear) {
  struct rangeCase {
    const char* what;
    float minimum, maximum;
    bool geometric;
  };
  // A zero end or a change of sign has no usable ratio, so those rows expect the linear middle,
  // such as 10 for 0 to 20. For -20 to -2 the ratio is 0.1 and the middle about -6.32. In the last
  // row the ratio 1e40 overflows a float, so it has to be worked out in double.
  const rangeCase ranges[] = {
      {"zero minimum", 0, 20, false},
      {"zero maximum", -20, 0, false},
      {"across zero", -10, 10, false},
      {"falling to zero", 20, 0, false},
      {"both negative", -20, -2, true},
      {"both positive", 20, 20000, true},
      {"a ratio beyond a float", 1e-20f, 1e20f, true},
  };
  struct typeCase {
    const char* what;
    int32_t type;
  };
  const typeCase types[] = {{"exponential", pm::kParamExponential},
                            {"free sync rate", pm::kParamSyncRate},
                            {"free normalised sync rate", pm::kParamSyncRateNorm}};
  for (const auto& t : types) {
    for (const auto& c : ranges) {
      SCOPED_TRACE(testing::Message() << t.what << ", " << c.what);
      singleParam p(t.type, c.minimum, c.maximum);
      cw_paramManager& r = p.registry;
      // The curved value at position x: the real value, or for the normalised rate the
      // processing value of the position.
      auto curved = [&](float x) {
        return t.type == pm::kParamSyncRateNorm ? r.realToProcessValue(kTestIndex, x)
                                                : r.normalizedToReal(kTestIndex, x);
      };
      for (int i = 0; i <= 16; ++i) EXPECT_TRUE(std::isfinite(curved(i / 16.0f))) << i;
      EXPECT_FLOAT_EQ(curved(0.0f), c.minimum);
      EXPECT_FLOAT_EQ(curved(1.0f), c.maximum);
      const float middle = c.geometric
                               ? static_cast<float>(c.minimum * std::sqrt(static_cast<double>(c.maximum) / c.minimum))
                               : 0.5f * (c.minimum + c.maximum);
      EXPECT_NEAR(curved(0.5f), middle, 1e-3f * std::fabs(c.maximum - c.minimum));
      // The normalised rate is left out because its real value is already the position, so
      // realToNormalized does not undo its curve.
      if (t.type != pm::kParamSyncRateNorm) {
        EXPECT_NEAR(r.realToNormalized(kTestIndex, middle), 0.5f, 1e-4f);
      }
    }
  }
}

}  // namespace
