#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/saturationTable.h"

namespace {

const auto& T = saturationTable;
constexpr int zeroEntry = 254;

// Entries in whole micro-units: every entry is a six-decimal value.
std::int64_t micro(int i) { return std::llround(static_cast<double>(T[i]) * 1e6); }
std::int64_t stepAt(int i) { return micro(i + 1) - micro(i); }  // from entry i to i + 1

TEST(saturationTable, TellingRowsAreExact) {
  const struct {
    int entry;
    float value;
  } rows[] = {{0, -0.987793f},  {32, -0.937959f}, {64, -0.874607f}, {96, -0.797305f},
              {128, -0.701847f}, {160, -0.581346f}, {192, -0.426287f}, {224, -0.224014f},
              {253, -0.00342f}, {254, 0.0f},       {255, 0.001333f},  {256, 0.002665f},
              {257, 0.003998f}, {258, 0.010531f},  {288, 0.243886f},  {320, 0.454588f},
              {352, 0.610722f}, {384, 0.72616f},   {416, 0.81478f},   {448, 0.884874f},
              {480, 0.94166f},  {509, 0.98073f},   {510, 0.98073f},   {511, 0.0f}};
  for (const auto& r : rows) EXPECT_EQ(T[r.entry], r.value) << "entry " << r.entry;
}

TEST(saturationTable, EveryEntryIsTheNearestFloatOfASixDecimalValue) {
  for (int i = 0; i < saturationTableSize; ++i) {
    const double decimal = static_cast<double>(micro(i)) / 1e6;
    EXPECT_EQ(T[i], static_cast<float>(decimal)) << "entry " << i;
  }
}

TEST(saturationTable, NeverDecreasesUpToEntry510) {
  for (int i = 0; i < 510; ++i) EXPECT_LE(T[i], T[i + 1]) << "entry " << i;
  EXPECT_EQ(T[509], T[510]) << "flat top";
}

TEST(saturationTable, CrossesZeroAtEntry254WithAFlatStepAboveIt) {
  EXPECT_EQ(T[zeroEntry], 0.0f);
  EXPECT_LT(T[zeroEntry - 1], 0.0f);
  EXPECT_GT(T[zeroEntry + 1], 0.0f);
  for (int i = 254; i < 257; ++i) EXPECT_NEAR(stepAt(i), 1333, 1) << "flat step at " << i;
  // Elsewhere near zero the curve is about four to six times steeper.
  for (int i = 230; i < 253; ++i) EXPECT_NEAR(stepAt(i), 7800, 800) << "entry " << i;
  for (int i = 258; i < 280; ++i) EXPECT_NEAR(stepAt(i), 7800, 800) << "entry " << i;
  // And it flattens toward both ends.
  EXPECT_LT(stepAt(0), 2000);
  EXPECT_LT(stepAt(508), 1000);
}

// How much further from zero the negative side lies than its mirror image about entry 254.
std::int64_t asymmetry(int m) { return -micro(zeroEntry - m) - micro(zeroEntry + m); }

TEST(saturationTable, IsNearlyOddWithTheDescribedAsymmetry) {
  std::int64_t nearZero = 0;
  for (int m = 1; m <= 30; ++m) {
    EXPECT_GT(asymmetry(m), 0) << "negative side further out at " << m;
    nearZero = std::max(nearZero, asymmetry(m));
  }
  EXPECT_GE(nearZero, 12000);
  EXPECT_LE(nearZero, 18000) << "up to about 0.017";

  std::int64_t middle = 0;
  for (int m = 64; m <= 192; ++m) {
    EXPECT_LT(asymmetry(m), 0) << "positive side further out at " << m;
    middle = std::max(middle, -asymmetry(m));
  }
  EXPECT_GE(middle, 9000);
  EXPECT_LE(middle, 14000) << "up to about 0.013";

  for (int m = 250; m <= 254; ++m) EXPECT_GT(asymmetry(m), 0) << "ends at " << m;
  EXPECT_GT(-T[0], T[510]);
}

// Maximal runs of equal steps, as (first entry, number of steps).
std::vector<std::pair<int, int>> straightRuns(int from, int to) {
  std::vector<std::pair<int, int>> runs;
  int start = from;
  for (int i = from + 1; i <= to; ++i) {
    if (i == to || stepAt(i) != stepAt(start)) {
      runs.emplace_back(start, i - start);
      start = i;
    }
  }
  return runs;
}

TEST(saturationTable, LiesOnStraightRunsExceptNearTheEnds) {
  const std::pair<int, int> middles[] = {{20, 253}, {258, 480}};
  for (const auto& range : middles) {
    for (const auto& run : straightRuns(range.first, range.second)) {
      // A run of three to five equal steps covers four to six entries.
      EXPECT_GE(run.second + 1, 4) << "run at " << run.first;
      EXPECT_LE(run.second + 1, 6) << "run at " << run.first;
    }
  }
  for (int i = 0; i + 1 < 20; ++i) EXPECT_NE(stepAt(i), stepAt(i + 1)) << "bottom end at " << i;
  for (int i = 480; i + 1 < 509; ++i) EXPECT_NE(stepAt(i), stepAt(i + 1)) << "top end at " << i;
}

}  // namespace
