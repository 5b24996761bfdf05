// Conversions between normalised, real and processing values for every type code.
#include <gtest/gtest.h>

#include <limits>

#include "params/cw_paramManager.h"
#include "tests/params/paramTestSupport.h"

namespace {

using pm = cw_paramManager;

// One row of a conversion table. The same struct serves both directions, so the test that owns the
// table decides which unit the input and the expected result are in.
struct conversionCase {
  const char* what;
  int32_t type;
  float minimum;
  float maximum;
  // Matters only for the tempo-sync types, where it switches from the minimum-to-maximum range to
  // the division steps 0 to 15.
  bool synced;
  // A normalised position in the normalised-to-real table, a real value in the real-to-normalised
  // one.
  float input;
  float expected;
};

// This direction does not clamp: on a 4 to 150 range, 1.5 gives 4 + 1.5 * 146 = 223. Stepped types
// multiply and then drop to a step. A division at 0.5 gives 0.5 * 15 = 7.5, so 7, and at 1.0 the
// result is held at 14, while a synced time may reach 15. Synced rates run backwards, from 15 at
// position 0 down to 0 at position 1.
TEST(ParamConversions, NormalizedToRealByType) {
  const conversionCase cases[] = {
      {"linear mid", pm::kParamLinear, 4, 150, false, 0.5f, 77.0f},
      {"linear extrapolates above", pm::kParamLinear, 4, 150, false, 1.5f, 223.0f},
      {"linear extrapolates below", pm::kParamLinear, 4, 150, false, -0.5f, -69.0f},
      {"switch at half is off", pm::kParamSwitch, 0, 1, false, 0.5f, 0.0f},
      {"switch above half is on", pm::kParamSwitch, 0, 1, false, 0.51f, 1.0f},
      {"percent", pm::kParamPercent, 0, 60, false, 0.5f, 30.0f},
      {"decimal", pm::kParamDecimal, 0, 10, false, 0.25f, 2.5f},
      {"decibel is linear in dB", pm::kParamDecibel, -60, 0, false, 0.5f, -30.0f},
      {"integer just below half", pm::kParamInteger, 0, 1, false, 0.49f, 0.0f},
      {"integer at half rounds up", pm::kParamInteger, 0, 1, false, 0.5f, 1.0f},
      {"integer rounds to nearest", pm::kParamInteger, 0, 10, false, 0.36f, 4.0f},
      {"division at 0", pm::kParamTempoDivision, 0, 14, false, 0.0f, 0.0f},
      {"division mid", pm::kParamTempoDivision, 0, 14, false, 0.5f, 7.0f},
      {"division at 1 stays below 15", pm::kParamTempoDivision, 0, 14, false, 1.0f, 14.0f},
      {"sync time free", pm::kParamSyncTime, 0, 1000, false, 0.5f, 500.0f},
      {"sync time synced", pm::kParamSyncTime, 0, 1000, true, 0.5f, 7.0f},
      {"sync time synced top is 15", pm::kParamSyncTime, 0, 1000, true, 1.0f, 15.0f},
      {"sync rate synced at 0 is 15", pm::kParamSyncRate, 0.1f, 10, true, 0.0f, 15.0f},
      {"sync rate synced at 1 is 0", pm::kParamSyncRate, 0.1f, 10, true, 1.0f, 0.0f},
      {"sync time norm passes", pm::kParamSyncTimeNorm, 0, 1000, false, 0.3f, 0.3f},
      {"sync rate norm passes", pm::kParamSyncRateNorm, 0.1f, 10, true, 0.3f, 0.3f},
      {"note rounds", pm::kParamNote, 0, 127, false, 69.0f / 127.0f, 69.0f},
      {"code 13 acts linear", 13, 4, 150, false, 1.5f, 223.0f},
      {"code -1 acts linear", -1, 4, 150, false, 0.5f, 77.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh registry for each row, so no value or sync flag carries over from the row before.
    singleParam p(c.type, c.minimum, c.maximum, c.synced);
    // Exact float comparison, with no tolerance: a change in the order of the arithmetic that
    // shifts the last bit can fail a row.
    EXPECT_EQ(p.registry.normalizedToReal(kTestIndex, c.input), c.expected);
  }
}

// Unlike the opposite direction, this one keeps its result within 0 to 1, and an empty range or a
// NaN gives 0. Exponential ranges and free sync rates are measured in logarithms: from 1e-20 to
// 1e20 the value 1e10 lies 30 of 40 decades up, so 0.75. The ratio 1e40 does not fit a float, so
// it cannot be formed in one. Divisions are divided by 15, not by the maximum of 14.
TEST(ParamConversions, RealToNormalizedByTypeIsClamped) {
  const conversionCase cases[] = {
      {"linear default of Delay", pm::kParamLinear, 4, 150, false, 77.73f, (77.73f - 4.0f) / 146.0f},
      {"linear above max", pm::kParamLinear, 4, 150, false, 200.0f, 1.0f},
      {"linear below min", pm::kParamLinear, 4, 150, false, 0.0f, 0.0f},
      {"zero range never divides", pm::kParamLinear, 5, 5, false, 7.0f, 0.0f},
      {"zero range at the value", pm::kParamPercent, 5, 5, false, 5.0f, 0.0f},
      {"switch passes", pm::kParamSwitch, 0, 1, false, 0.3f, 0.3f},
      {"switch clamps", pm::kParamSwitch, 0, 1, false, 2.0f, 1.0f},
      {"exponential top", pm::kParamExponential, 20, 20000, false, 20000.0f, 1.0f},
      {"exponential bottom", pm::kParamExponential, 20, 20000, false, 20.0f, 0.0f},
      {"exponential below clamps", pm::kParamExponential, 20, 20000, false, 10.0f, 0.0f},
      {"exponential zero range", pm::kParamExponential, 20, 20, false, 20.0f, 0.0f},
      {"exponential zero minimum is linear", pm::kParamExponential, 0, 20, false, 10.0f, 0.5f},
      {"exponential ratio beyond a float", pm::kParamExponential, 1e-20f, 1e20f, false, 1e10f, 0.75f},
      {"exponential ratio beyond a float near the top", pm::kParamExponential, 1e-20f, 1e20f, false, 1e19f, 0.975f},
      {"free sync rate ratio beyond a float", pm::kParamSyncRate, 1e-20f, 1e20f, false, 1.0f, 0.5f},
      {"division", pm::kParamTempoDivision, 0, 14, false, 7.0f, 7.0f / 15.0f},
      {"sync time synced", pm::kParamSyncTime, 0, 1000, true, 15.0f, 1.0f},
      {"sync time free", pm::kParamSyncTime, 0, 1000, false, 500.0f, 0.5f},
      {"sync rate synced 15", pm::kParamSyncRate, 0.1f, 10, true, 15.0f, 0.0f},
      {"sync rate synced 0", pm::kParamSyncRate, 0.1f, 10, true, 0.0f, 1.0f},
      {"sync time norm clamps", pm::kParamSyncTimeNorm, 0, 1000, false, 1.5f, 1.0f},
      {"note", pm::kParamNote, 0, 127, false, 60.0f, 60.0f / 127.0f},
      {"NaN gives 0", pm::kParamLinear, 0, 1, false, std::numeric_limits<float>::quiet_NaN(), 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    singleParam p(c.type, c.minimum, c.maximum, c.synced);
    EXPECT_EQ(p.registry.realToNormalized(kTestIndex, c.input), c.expected);
  }
}

// Index 99 was never registered. Reads act as if it had type 0 and a range of 0 to 0, so even
// position 0.7 converts to 0.
TEST(ParamConversions, UnregisteredIndexReadsAsEmptyLinear) {
  singleParam p(pm::kParamLinear, 4, 150);
  cw_paramManager& r = p.registry;
  EXPECT_EQ(r.realToNormalized(99, 3.0f), 0.0f);
  EXPECT_EQ(r.normalizedToReal(99, 0.7f), 0.0f);
  EXPECT_EQ(r.getNormalized(99), 0.0f);
  EXPECT_EQ(r.getType(99), 0);
  EXPECT_FALSE(r.isRandomizable(99));
  r.setNormalized(99, 0.5f);  // ignored: no entry appears
  r.setReal(99, 0.5f);
  // Still only the one parameter that singleParam registered: neither setter created an entry for
  // 99.
  EXPECT_EQ(r.getParamCount(), 1);
  EXPECT_EQ(r.getNormalized(99), 0.0f);
}

// The processing value is what comes out after clamping, scaling and table lookup. Division
// numbers are truncated and held to the table's ends, so 7.9 reads entry 7 (0.75) and -3 reads
// entry 0 (0.125). Synced rates give the reciprocal: entry 15 holds 4, so the rate is 0.25. A free
// sync time is passed on even above its maximum.
TEST(ParamConversions, ProcessValueByType) {
  struct processCase {
    const char* what;
    int32_t type;
    float minimum, maximum;
    bool synced;
    // A real value for most types, but a 0 to 1 position for the two norm types, which are
    // converted first: 0.5 synced becomes step 7, then 0.75.
    float real;
    float expected;
  };
  const processCase cases[] = {
      {"linear clamps above", pm::kParamLinear, 4, 150, false, 200.0f, 150.0f},
      {"linear clamps below", pm::kParamLinear, 4, 150, false, 2.0f, 4.0f},
      {"percent scales", pm::kParamPercent, 0, 60, false, 29.7f, 29.7f * 0.01f},
      {"percent clamps then scales", pm::kParamPercent, 0, 60, false, 80.0f, 60.0f * 0.01f},
      {"division 14", pm::kParamTempoDivision, 0, 14, false, 14.0f, 4.0f},
      {"division 7", pm::kParamTempoDivision, 0, 14, false, 7.0f, 0.75f},
      {"division 15", pm::kParamTempoDivision, 0, 15, false, 15.0f, 4.0f},
      {"division beyond the table", pm::kParamTempoDivision, 0, 14, false, 40.0f, 4.0f},
      {"negative division", pm::kParamTempoDivision, 0, 14, false, -3.0f, 0.125f},
      {"division truncated", pm::kParamTempoDivision, 0, 14, false, 7.9f, 0.75f},
      {"sync time synced", pm::kParamSyncTime, 0, 1000, true, 15.0f, 4.0f},
      {"sync time free unclamped", pm::kParamSyncTime, 0, 1000, false, 1500.0f, 1500.0f},
      {"sync rate synced 15", pm::kParamSyncRate, 0.1f, 10, true, 15.0f, 0.25f},
      {"sync rate synced 0", pm::kParamSyncRate, 0.1f, 10, true, 0.0f, 8.0f},
      {"sync rate free", pm::kParamSyncRate, 0.1f, 10, false, 3.0f, 3.0f},
      {"sync time norm synced", pm::kParamSyncTimeNorm, 0, 1000, true, 0.5f, 0.75f},
      {"sync time norm free", pm::kParamSyncTimeNorm, 0, 1000, false, 0.5f, 500.0f},
      {"sync rate norm synced 0", pm::kParamSyncRateNorm, 0.1f, 10, true, 0.0f, 0.25f},
      {"sync rate norm synced 1", pm::kParamSyncRateNorm, 0.1f, 10, true, 1.0f, 8.0f},
      {"integer clamps", pm::kParamInteger, 0, 3, false, 5.0f, 3.0f},
      {"code 40 clamps like linear", 40, 0, 1, false, 5.0f, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    singleParam p(c.type, c.minimum, c.maximum, c.synced);
    EXPECT_EQ(p.registry.realToProcessValue(kTestIndex, c.real), c.expected);
  }
}

TEST(ParamConversions, SetRealAndSetNormalizedStoreUnclamped) {
  singleParam p(pm::kParamLinear, 4, 150);
  cw_paramManager& r = p.registry;
  r.setReal(kTestIndex, 77.73f);
  // (77.73 - 4) / 146 = 0.505.
  EXPECT_EQ(r.getNormalized(kTestIndex), 0.505f);
  r.setReal(kTestIndex, 200.0f);
  // The real value is kept as given, though the position derived from it stops at 1. Reading the
  // real value back therefore cannot go through the position, which would give 150.
  EXPECT_EQ(r.getReal(kTestIndex), 200.0f);
  EXPECT_EQ(r.getNormalized(kTestIndex), 1.0f);
  r.setNormalized(kTestIndex, 1.5f);
  // A position set directly is not clamped either, and the real value follows it to 223. Only the
  // processing value is brought back into the range.
  EXPECT_EQ(r.getNormalized(kTestIndex), 1.5f);
  EXPECT_EQ(r.getReal(kTestIndex), 223.0f);
  EXPECT_EQ(r.getProcessValue(kTestIndex), 150.0f);
}

TEST(ParamConversions, ProcessValueOffsetClampsAndStoresNothing) {
  singleParam p(pm::kParamLinear, 0, 100);
  cw_paramManager& r = p.registry;
  r.setNormalized(kTestIndex, 0.5f);
  // The offset is added to the position, not to the real value: 0.5 + 0.25 = 0.75, which is 75 on
  // this range.
  EXPECT_EQ(r.getProcessValueOffset(kTestIndex, 0.25f), 75.0f);
  EXPECT_EQ(r.getProcessValueOffset(kTestIndex, 0.9f), 100.0f);
  EXPECT_EQ(r.getProcessValueOffset(kTestIndex, -0.9f), 0.0f);
  // The offset calls above left both stored forms as they were.
  EXPECT_EQ(r.getNormalized(kTestIndex), 0.5f);
  EXPECT_EQ(r.getReal(kTestIndex), 50.0f);
}

TEST(ParamConversions, TempoSyncRederivesFromTheUnchangedPosition) {
  singleParam p(pm::kParamSyncTime, 0, 1000);
  cw_paramManager& r = p.registry;
  r.setNormalized(kTestIndex, 0.5f);
  EXPECT_EQ(r.getReal(kTestIndex), 500.0f);
  r.setTempoSync(kTestIndex, true);
  EXPECT_TRUE(r.isTempoSynced(kTestIndex));
  EXPECT_EQ(r.getSyncFlag(kTestIndex), 1);
  // Step 7 comes from the position, 0.5 * 15 = 7.5 truncated.
  EXPECT_EQ(r.getReal(kTestIndex), 7.0f);
  EXPECT_EQ(r.getProcessValue(kTestIndex), 0.75f);
  r.setTempoSync(kTestIndex, false);
  // Back to exactly 500 because the position stayed at 0.5. Deriving it from step 7 instead would
  // give 7 / 15 of the range, about 467.
  EXPECT_EQ(r.getReal(kTestIndex), 500.0f);
  EXPECT_EQ(r.getProcessValue(kTestIndex), 500.0f);
}

TEST(ParamConversions, TempoSyncIgnoredOutsideTheSyncTypes) {
  // Type codes outside the four sync types, including 13, which has no special handling and acts
  // as linear.
  for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13}) {
    SCOPED_TRACE(type);
    singleParam p(type, 1, 10);
    cw_paramManager& r = p.registry;
    r.setNormalized(kTestIndex, 0.5f);
    const float real = r.getReal(kTestIndex);
    // On these types the call changes neither the flag nor the real value, whereas setSyncFlag
    // below writes the flag without looking at the type.
    r.setTempoSync(kTestIndex, true);
    EXPECT_EQ(r.getSyncFlag(kTestIndex), 0);
    EXPECT_EQ(r.getReal(kTestIndex), real);
    r.setSyncFlag(kTestIndex, 5);
    EXPECT_EQ(r.getSyncFlag(kTestIndex), 5);  // stored as given...
    EXPECT_FALSE(r.isTempoSynced(kTestIndex));  // ...but means nothing for this type
  }
}

TEST(ParamConversions, SyncFlagStoredAsGivenCountsAsOn) {
  singleParam p(pm::kParamSyncRateNorm, 0.1f, 10);
  p.registry.setSyncFlag(kTestIndex, -7);
  EXPECT_EQ(p.registry.getSyncFlag(kTestIndex), -7);
  // Any test for the flag being exactly 1, or above 0, would fail here: -7 counts as on.
  EXPECT_TRUE(p.registry.isTempoSynced(kTestIndex));
}

// Indices are keys chosen by the caller, here 7 before 2, and need not be consecutive or
// ascending.
TEST(ParamConversions, RegistrationStartsAtTheDefault) {
  cw_paramManager r;
  r.addParam(7, "Gain", "Gain", "dB", -12, 12, 6, pm::kParamDecimal);
  r.addParam(2, "Mode", "Mode", "", 0, 3, 2, pm::kParamInteger);
  EXPECT_EQ(r.getParamCount(), 2);
  EXPECT_EQ(r.getReal(7), 6.0f);
  // (6 + 12) / 24 = 0.75. The host value below is this same position, as the parameter does not
  // use real host values.
  EXPECT_EQ(r.getNormalized(7), 0.75f);
  EXPECT_EQ(r.getDefault(7), 6.0f);
  EXPECT_EQ(r.getMin(7), -12.0f);
  EXPECT_EQ(r.getMax(7), 12.0f);
  EXPECT_TRUE(r.isRandomizable(7));
  EXPECT_EQ(r.getNameString(7), "Gain");
  EXPECT_EQ(r.getHostValue(7), 0.75f);
  EXPECT_FALSE(r.usesRealHostValue(7));
  // A second registration overwrites.
  r.addParam(7, "Level", "Lvl", "", 0, 1, 1, pm::kParamLinear);
  // Registering index 7 again replaces its entry, so the count stays at 2 and the value restarts
  // at the new default of 1 instead of keeping 6.
  EXPECT_EQ(r.getParamCount(), 2);
  EXPECT_EQ(r.getNameString(7), "Level");
  EXPECT_EQ(r.getReal(7), 1.0f);
}

}  // namespace
