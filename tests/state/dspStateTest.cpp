// The signal path's state as setParameter and setSampleRate leave it: the Depth gains, the line
// lengths at every common rate, and no non-number, infinity or stray read head after any chunk.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/staticEffect.h"

using namespace state;

namespace {
// The order must match the plug-in's parameter indices, since these values are passed to
// setParameter and valueOffset as they are.
enum Param { kMicLevel, kDelay, kRepeat, kDepth, kInput, kPower };

// Rendering is what carries a pending delay change into the lines, so tests call this before they
// read line lengths. The output is dropped; only the state left behind matters.
void processBlock(AEffect* e, std::size_t frames = 256) { render(e, noiseSignal(frames, 1)); }

::testing::AssertionResult stateIsSound(tinecho& fx) {
  const echoVoice& v = fx.voiceForTests();
  if (!std::isfinite(v.getDryGain()) || !std::isfinite(v.getWetGain()))
    return ::testing::AssertionFailure() << "gains " << v.getDryGain() << ", " << v.getWetGain();
  if (!std::isfinite(v.getFeedbackLeft()) || !std::isfinite(v.getFeedbackRight()))
    return ::testing::AssertionFailure()
           << "feedback " << v.getFeedbackLeft() << ", " << v.getFeedbackRight();
  // A read or write position may be 0 but must stay below the length, while the delay may equal
  // the length.
  for (const delayLine* line : {&v.getLeftLine(), &v.getRightLine()}) {
    const float n = static_cast<float>(line->getLength());
    // Each range is written as a negated "inside" test because comparisons with a not-a-number are
    // false: a NaN position then fails the check, where "pos < 0 || pos >= n" would let it
    // through.
    if (!(line->getReadPos() >= 0.0f && line->getReadPos() < n) ||
        !(line->getWritePos() >= 0.0f && line->getWritePos() < n) ||
        line->getDelaySamples() > line->getLength() || !std::isfinite(line->getOutput()))
      return ::testing::AssertionFailure()
             << "line of " << n << ": read " << line->getReadPos() << " write "
             << line->getWritePos() << " delay " << line->getDelaySamples();
  }
  return ::testing::AssertionSuccess();
}
}  // namespace

TEST(DspStateTest, DepthGains) {
  struct Case {
    float depth;
    float dry, wet;
  };
  // With t = depth / 100, dry is 1 − t² and wet is 1 − (1 − t)². For depth 10 that gives 1 − 0.01
  // = 0.99 and 1 − 0.81 = 0.19; for 60 it gives 0.64 and 0.84.
  const Case cases[] = {
      {0.0f, 1.0f, 0.0f},    {10.0f, 0.99f, 0.19f}, {29.7f, 0.911791f, 0.505791f},
      {50.0f, 0.75f, 0.75f}, {60.0f, 0.64f, 0.84f},
  };
  staticEffect fx;
  for (const Case& c : cases) {
    float normalised = 0.0f;
    // The table holds real depths, so the plug-in's own conversion request turns each into the
    // normalised value that setParameter takes.
    ASSERT_EQ(dispatch(fx.record(), effVendorSpecific, 12345, kDepth, &normalised, c.depth), 1);
    fx.record()->setParameter(fx.record(), kDepth, normalised);
    // No block is processed in between: setParameter itself must update the gains, unlike the
    // delay, which waits for the next block.
    EXPECT_NEAR(fx->voiceForTests().getDryGain(), c.dry, 1e-6) << c.depth;
    EXPECT_NEAR(fx->voiceForTests().getWetGain(), c.wet, 1e-6) << c.depth;
  }
}

TEST(DspStateTest, ProgramZeroDefinesTheStateAtConstruction) {
  staticEffect fx;
  EXPECT_NEAR(fx->voiceForTests().getDryGain(), 0.911791f, 1e-6);
  EXPECT_NEAR(fx->voiceForTests().getWetGain(), 0.505791f, 1e-6);
  // The constructor only marks the delay as changed. The lengths below are valid once the block
  // has been processed, so the order of these lines matters.
  EXPECT_TRUE(fx->voiceForTests().isDelayChangePending());
  processBlock(fx.record());
  EXPECT_EQ(fx->voiceForTests().getLeftLine().getDelaySamples(), 3427u);   // trunc(77.73 × 44.1)
  EXPECT_EQ(fx->voiceForTests().getRightLine().getDelaySamples(), 3560u);  // trunc(80.73 × 44.1)
}

TEST(DspStateTest, LineLengthsKeepTheTrueTimeAtEveryRate) {
  struct Case {
    float rate;
    float delay;  // normalised
    std::uint32_t left, right;
  };
  // The right line runs 3 ms longer than the left, and fractions are cut off. At 44.1 kHz and full
  // delay that is 150 × 44.1 = 6615 and 153 × 44.1 = 6747.3, so 6747; at 96 kHz and 0.505 it is
  // 77.73 × 96 = 7462.08, so 7462.
  const Case cases[] = {
      {44100.0f, 1.0f, 6615, 6747},    {48000.0f, 1.0f, 7200, 7344},
      {88200.0f, 1.0f, 13230, 13494},  {96000.0f, 1.0f, 14400, 14688},
      {192000.0f, 1.0f, 28800, 29376}, {96000.0f, 0.505f, 7462, 7750},
  };
  for (const Case& c : cases) {
    staticEffect fx;
    // The rate changes while the effect is switched off, the order a host follows: suspend, set
    // the rate, resume.
    dispatch(fx.record(), effMainsChanged, 0, 0);
    dispatch(fx.record(), effSetSampleRate, 0, 0, nullptr, c.rate);
    dispatch(fx.record(), effMainsChanged, 0, 1);
    fx.record()->setParameter(fx.record(), kDelay, c.delay);
    processBlock(fx.record());
    EXPECT_EQ(fx->voiceForTests().getLeftLine().getDelaySamples(), c.left) << c.rate;
    EXPECT_EQ(fx->voiceForTests().getRightLine().getDelaySamples(), c.right) << c.rate;
    EXPECT_TRUE(stateIsSound(*fx)) << c.rate;
  }
}

TEST(DspStateTest, UnusableRatesLeaveTheRateInPlace) {
  staticEffect fx;
  // A rate other than the initial 44.1 kHz is set first, so a refused rate that fell back to the
  // initial one would be noticed as well.
  dispatch(fx.record(), effSetSampleRate, 0, 0, nullptr, 96000.0f);
  for (float rate : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), 768001.0f, 1e6f}) {
    dispatch(fx.record(), effSetSampleRate, 0, 0, nullptr, rate);
    EXPECT_EQ(fx->voiceForTests().getRates().sampleRate, 96000.0f) << rate;
  }
  // The upper limit is inclusive: 768000 is taken, while 768001 was refused above.
  dispatch(fx.record(), effSetSampleRate, 0, 0, nullptr, 768000.0f);
  EXPECT_EQ(fx->voiceForTests().getRates().sampleRate, 768000.0f);
}

TEST(DspStateTest, NonNumberChunksLeaveTheStateSound) {
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
  // One effect serves all rounds, so a non-number that got into the feedback or a line could still
  // show up in a later round.
  staticEffect fx;
  for (float v : specials) {
    for (int param = 0; param < kParams; ++param) {
      // Each round starts from the chunk the previous one left, so special values pile up in
      // program 0: by the last parameter all six hold the same one.
      Bytes bank = chunkOf(fx.record(), false);
      putFloat(bank, valueOffset(0, param), v);
      ASSERT_TRUE(putChunk(fx.record(), bank, false));
      processBlock(fx.record());
      EXPECT_TRUE(stateIsSound(*fx)) << "param " << param << " value " << v;
      // Leaving program 0 and coming back applies its stored special values again by way of a
      // program switch, not a chunk.
      dispatch(fx.record(), effSetProgram, 0, 1);
      processBlock(fx.record());
      dispatch(fx.record(), effSetProgram, 0, 0);
    }
  }
}

TEST(DspStateTest, RandomChunksKeepReadHeadsInsideTheirLines) {
  // The fixed seed makes every run produce the same chunks, so the round number in a failure
  // message is enough to find the chunk again.
  Lcg random(99);
  staticEffect fx;
  for (int round = 0; round < 300; ++round) {
    const bool preset = random.below(2) == 1;
    // Random content but always a valid size, a single record or a whole bank, because the chunk
    // has to be accepted for its values to reach the lines.
    Bytes bytes(preset ? kRecordSize : kBankSize);
    for (auto& b : bytes) b = random.byte();
    ASSERT_TRUE(putChunk(fx.record(), bytes, preset));
    processBlock(fx.record(), 64);
    const echoVoice& v = fx->voiceForTests();
    // Gains and line outputs are left out here, unlike in stateIsSound: random bytes can form
    // finite depths whose square exceeds the float range. Positions, lengths and feedback must
    // hold even then.
    for (const delayLine* line : {&v.getLeftLine(), &v.getRightLine()}) {
      const float n = static_cast<float>(line->getLength());
      ASSERT_TRUE(line->getReadPos() >= 0.0f && line->getReadPos() < n) << round;
      ASSERT_TRUE(line->getWritePos() >= 0.0f && line->getWritePos() < n) << round;
      ASSERT_LE(line->getDelaySamples(), line->getLength()) << round;
    }
    ASSERT_TRUE(std::isfinite(v.getFeedbackLeft()) && std::isfinite(v.getFeedbackRight())) << round;
  }
}
