/*
 * Pins the exact output of the saturation curve at its table ends, at silence and for NaN, then
 * checks its shape between them. Each test sets drive and gain on a fresh curve and compares
 * process() with saturationTable entries times the gain. Entries 0, 255 and 510 serve as bottom,
 * centre and top.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dsp/saturationCurve.h"

namespace {

saturationCurve preampCurve() {
  saturationCurve c;
  c.drive = 1.0f;
  c.outputGain = 0.25f;
  return c;
}

// Not zero: entry 255 holds 0.001333, and times the 0.25 gain that gives 0.00033325.
constexpr float silenceOutput = 0.00033325f;
constexpr float topOutput = 0.2451825f;
constexpr float bottomOutput = -0.24694826f;
constexpr double driveFactor = 32.415926536;

TEST(saturationCurve, ConstructionLeavesEverythingZero) {
  saturationCurve c;
  EXPECT_EQ(c.drive, 0.0f);
  EXPECT_EQ(c.outputGain, 0.0f);
  EXPECT_EQ(c.lastOutput, 0.0f);
}

TEST(saturationCurve, KnownOutputsOfThePreamp) {
  const float inf = std::numeric_limits<float>::infinity();
  // At drive 1 the top is reached at 1 / 32.4159, about 0.03085; the 1.0001 margin keeps float
  // rounding from landing below it.
  const float justAbove = static_cast<float>(1.0 / driveFactor) * 1.0001f;
  struct outputCase {
    float x;
    float y;
  };
  const outputCase cases[] = {
      {0.0f, silenceOutput},      {-0.0f, silenceOutput},   {justAbove, topOutput},
      {0.5f, topOutput},          {1.0f, topOutput},        {1e30f, topOutput},
      {inf, topOutput},           {-justAbove, bottomOutput}, {-0.5f, bottomOutput},
      {-1e30f, bottomOutput},     {-inf, bottomOutput},
  };
  for (const auto& c : cases) {
    // A fresh curve per case, so lastOutput can't pass on a value left by the previous input.
    auto curve = preampCurve();
    EXPECT_EQ(curve.process(c.x), c.y) << "x = " << c.x;
    EXPECT_EQ(curve.lastOutput, c.y);
  }
  // Scaling by 0.25, a power of two, is exact here, so equality needs no tolerance.
  EXPECT_EQ(topOutput, saturationTable[510] * 0.25f);
  EXPECT_EQ(bottomOutput, saturationTable[0] * 0.25f);
  EXPECT_EQ(silenceOutput, saturationTable[255] * 0.25f);
}

TEST(saturationCurve, NotANumberReadsAsSilenceInsideTheTable) {
  auto curve = preampCurve();
  EXPECT_EQ(curve.process(std::numeric_limits<float>::quiet_NaN()), silenceOutput);
  EXPECT_EQ(curve.process(-std::numeric_limits<float>::quiet_NaN()), silenceOutput);
  curve.drive = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(curve.process(0.25f), silenceOutput);
}

TEST(saturationCurve, OutputNeverDecreasesAndStaysBetweenTheTableEnds) {
  auto curve = preampCurve();
  // Starts below bottomOutput so the first comparison holds.
  float previous = -1.0f;
  // Fine steps across the whole driven range and well beyond it.
  for (int i = -40000; i <= 40000; ++i) {
    // Spans -0.04 to 0.04, so both flat ends are covered.
    const float x = static_cast<float>(i) * 1e-6f;
    const float y = curve.process(x);
    ASSERT_GE(y, previous) << "x = " << x;
    ASSERT_GE(y, bottomOutput);
    ASSERT_LE(y, topOutput);
    previous = y;
  }
}

TEST(saturationCurve, DriveZeroUsesTheWholeTableWidth) {
  saturationCurve curve;
  curve.outputGain = 0.5f;
  EXPECT_EQ(curve.process(-1.0f), saturationTable[0] * 0.5f);
  EXPECT_EQ(curve.process(1.0f), saturationTable[510] * 0.5f);
  EXPECT_EQ(curve.process(0.0f), saturationTable[255] * 0.5f);
  // Halfway between two entries: their mean.
  const float x = 0.5f / 255.0f;
  const double mean = 0.5 * saturationTable[255] + 0.5 * saturationTable[256];
  EXPECT_NEAR(curve.process(x), mean * 0.5, 1e-7);
}

}  // namespace
