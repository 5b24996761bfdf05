/*
 * Checks the whole stereo echo through its public calls: settings go in through the setters, audio
 * through process(), and results are read from the output or from the getters of the lines,
 * filters and feedback. Many tests run two voices side by side, treat one of them differently and
 * then demand identical bits, which also exposes state that moved when it should not have. A delay
 * setting reaches the lines only at the start of the next block, so tests run a block before they
 * read the distance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "dsp/echoVoice.h"
#include "tests/support/echoVoiceBlock.h"
#include "tests/support/signals.h"

using testSignals::bitsOf;
using voiceTest::block;

namespace {

constexpr int mic = 0;
constexpr int line = 1;

// The 30 ms set here is still pending when the voice is returned. The first block turns it into
// 1323 samples on the left and, 3 ms longer, 1455 on the right.
std::unique_ptr<echoVoice> voiceWith(int selector, float micLevel, float depth = 29.7f) {
  auto v = std::make_unique<echoVoice>();
  v->setInputSelect(selector);
  v->setMicLevel(micLevel);
  v->setDepth(depth);
  v->setRepeat(0.5f);
  v->setDelayTime(30.0f);
  return v;
}

// Bits are compared because == would treat -0.0f and 0.0f as equal and a NaN as different from
// itself.
void expectSameBits(const std::vector<float>& a, const std::vector<float>& b, const char* what) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    ASSERT_EQ(bitsOf(a[i]), bitsOf(b[i])) << what << " at " << i;
}

TEST(echoVoice, ConstructionBuildsTheLinesSectionsAndGains) {
  echoVoice v;
  EXPECT_EQ(v.getRates().sampleRate, 44100.0f);
  EXPECT_EQ(v.getRates().samplesPerMs, 44.1f);
  EXPECT_EQ(v.getRates().invSampleRate, 1.0f / 44100.0f);
  for (const delayLine* l : {&v.getLeftLine(), &v.getRightLine()}) {
    EXPECT_EQ(l->getLength(), 14400u);
    EXPECT_EQ(l->getDelaySamples(), 7188u);
    EXPECT_EQ(l->getWritePos(), 7187.0f);
    EXPECT_EQ(l->getReadPos(), 0.0f);
  }
  EXPECT_EQ(v.getLeftHighPass().getCutoff(), 200.0f);
  EXPECT_EQ(v.getRightHighPass().getCutoff(), 200.0f);
  EXPECT_EQ(v.getLeftLowPass().getCutoff(), 2500.0f);
  EXPECT_EQ(v.getRightLowPass().getCutoff(), 2500.0f);
  // The filter coefficients may be one float step off, which leaves room for rounding differences
  // between math libraries.
  EXPECT_LE(testSignals::ulpDistance(v.getLeftHighPass().getA0(), 0.980052471f), 1);
  EXPECT_LE(testSignals::ulpDistance(v.getRightLowPass().getB2(), 0.6043998f), 1);
  EXPECT_TRUE(v.isDelayChangePending());
  EXPECT_NEAR(v.getDryGain(), 0.911791f, 1e-6f);
  EXPECT_NEAR(v.getWetGain(), 0.505791f, 1e-6f);

  // The first block starts the lines at the first program's delay without a glide.
  block b(64);
  b.run(v);
  EXPECT_FALSE(v.isDelayChangePending());
  // Delays are cut to whole samples, not rounded: 77.73 * 44.1 = 3427.9 gives 3427.
  EXPECT_EQ(v.getLeftLine().getDelaySamples(), 3427u);   // 77.73 ms
  EXPECT_EQ(v.getRightLine().getDelaySamples(), 3560u);  // 80.73 ms
}

TEST(echoVoice, DepthDerivesTheDryAndWetGains) {
  // With d = depth / 100, the expected values follow dry = 1 - d * d and wet = 2d - d * d. For a
  // depth of 60 that is 1 - 0.36 = 0.64 and 1.2 - 0.36 = 0.84.
  const struct {
    float depth, dry, wet;
  } cases[] = {{0.0f, 1.0f, 0.0f},       {10.0f, 0.99f, 0.19f}, {29.7f, 0.911791f, 0.505791f},
               {50.0f, 0.75f, 0.75f},    {60.0f, 0.64f, 0.84f}};
  echoVoice v;
  for (const auto& c : cases) {
    v.setDepth(c.depth);
    EXPECT_NEAR(v.getDryGain(), c.dry, 1e-6f) << c.depth;
    EXPECT_NEAR(v.getWetGain(), c.wet, 1e-6f) << c.depth;
  }
}

TEST(echoVoice, PowerOffCopiesBitForBitAndTheStoredEchoResumes) {
  auto interrupted = voiceWith(line, 0.0f);
  auto steady = voiceWith(line, 0.0f);
  block loud(2000, 3);
  loud.run(*interrupted);
  loud.run(*steady);

  interrupted->setPowerOn(0);
  block odd(3000, 4);
  // Values that arithmetic could alter, even a multiplication by 1 followed by an addition of 0,
  // must come through the bypass unchanged.
  odd.in0[5] = -0.0f;
  odd.in0[6] = std::numeric_limits<float>::quiet_NaN();
  odd.in1[7] = std::numeric_limits<float>::denorm_min();
  odd.in1[8] = -std::numeric_limits<float>::infinity();
  odd.run(*interrupted);
  expectSameBits(odd.out0, odd.in0, "left bypass");
  expectSameBits(odd.out1, odd.in1, "right bypass");
  block inPlace(500, 5);
  // The block's input buffer is also its output here, so the expected samples have to be copied
  // first.
  std::vector<float> original = inPlace.in0;
  float* ins[2] = {inPlace.in0.data(), inPlace.in1.data()};
  interrupted->process(ins, ins, 500, 2, 2);
  expectSameBits(inPlace.in0, original, "in-place bypass");

  interrupted->setPowerOn(1);
  // The steady voice has not seen the 3500 bypassed frames. The outputs can only match if lines,
  // filters and feedback stood still while the power was off.
  block after(6000, 6, 0.0f);  // silence: what comes out is the stored echo
  block afterSteady = after;
  after.run(*interrupted);
  afterSteady.run(*steady);
  expectSameBits(after.out0, afterSteady.out0, "left echo after power returns");
  expectSameBits(after.out1, afterSteady.out1, "right echo after power returns");
}

// Cleared in the middle of a tail and of a glide, a voice has no echo left: it plays silence and
// then noise like a new voice at the same settings, with either input and either output count.
TEST(echoVoice, ClearedHistoryPlaysLikeANewVoice) {
  for (int selector : {line, mic}) {
    for (int outputs : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "selector " << selector << ", " << outputs << " outputs");
      auto cleared = voiceWith(selector, 0.6f);
      block loud(3000, 3);
      loud.run(*cleared, 2, outputs);
      // The lines are now gliding from 1323 samples towards 529, and 200 frames later
      // clearHistory() has to end that glide as well as the echo.
      cleared->setDelayTime(12.0f);
      block gliding(200, 4);
      gliding.run(*cleared, 2, outputs);
      cleared->clearHistory();
      EXPECT_EQ(cleared->getFeedbackLeft(), 0.0f);
      EXPECT_EQ(cleared->getFeedbackRight(), 0.0f);

      auto fresh = voiceWith(selector, 0.6f);
      // Set before its first block, so this voice starts at 12 ms without a glide. The cleared
      // voice must behave the same way.
      fresh->setDelayTime(12.0f);
      block silence(4000, 5, 0.0f), after(5000, 6);
      block silenceFresh = silence, afterFresh = after;
      silence.run(*cleared, 2, outputs);
      after.run(*cleared, 2, outputs);
      silenceFresh.run(*fresh, 2, outputs);
      afterFresh.run(*fresh, 2, outputs);
      expectSameBits(silence.out0, silenceFresh.out0, "left, silence");
      expectSameBits(silence.out1, silenceFresh.out1, "right, silence");
      expectSameBits(after.out0, afterFresh.out0, "left");
      expectSameBits(after.out1, afterFresh.out1, "right");
      // Exact zeros are demanded for Line only. For Mic, silence is held to whatever the new voice
      // plays.
      if (selector == line) {
        for (float y : silence.out0) ASSERT_EQ(bitsOf(y), 0u) << "no tail";
      }
    }
  }
}

// The Line voice has a mic level of 0.7, so the test also shows that this level has no effect on
// the Line path. Several blocks in a row let a difference in stored state build up and show.
TEST(echoVoice, MicWithLevelZeroSoundsExactlyLikeLine) {
  for (int outputs : {1, 2}) {
    auto viaLine = voiceWith(line, 0.7f);
    auto viaMic = voiceWith(mic, 0.0f);
    for (std::uint32_t seed = 1; seed < 4; ++seed) {
      block a(4096, seed), b(4096, seed);
      a.run(*viaLine, 2, outputs);
      b.run(*viaMic, 2, outputs);
      expectSameBits(a.out0, b.out0, "output 0");
      expectSameBits(a.out1, b.out1, "output 1");
    }
  }
}

// Depth 0 gives a dry gain of 1 and a wet gain of 0, so the output must be the input times 0.8 to
// the last bit, with no trace of the echo.
TEST(echoVoice, DepthZeroGivesTheScaledInputAlone) {
  auto v = voiceWith(line, 0.0f, 0.0f);
  for (std::uint32_t seed = 1; seed < 4; ++seed) {
    block b(4096, seed, 2.0f);
    b.run(*v);
    for (std::size_t i = 0; i < b.in0.size(); ++i) {
      ASSERT_EQ(bitsOf(b.out0[i]), bitsOf(b.in0[i] * 0.8f)) << i;
      ASSERT_EQ(bitsOf(b.out1[i]), bitsOf(b.in1[i] * 0.8f)) << i;
    }
  }
}

TEST(echoVoice, HugeSettingsKeepTheOutputFinite) {
  const float huge[] = {1e30f, -1e30f, 3.4e38f, -3.4e38f, 1e7f, std::numeric_limits<float>::quiet_NaN()};
  for (float value : huge) {
    for (int selector : {mic, line}) {
      auto v = voiceWith(selector, 1.0f);
      v->setDepth(value);
      v->setMicLevel(value);
      v->setRepeat(value);
      block b(4096, 7, 1.0f);
      b.run(*v);
      for (std::size_t i = 0; i < b.out0.size(); ++i) {
        ASSERT_TRUE(std::isfinite(b.out0[i]) && std::isfinite(b.out1[i])) << value << " at " << i;
      }
    }
  }
  // Settings within the limit are taken exactly as given.
  auto v = voiceWith(line, 0.0f, 72.0f);
  // The expected gain repeats the float arithmetic step by step, so that exact equality can be
  // asked for. In round numbers it is 1 - 0.72 * 0.72 = 0.4816.
  const float near = 72.0f * 0.01f;
  EXPECT_EQ(v->getDryGain(), 1.0f - near * near);
  v->setDepth(-5e7f);
  const float far = -5e7f * 0.01f;
  EXPECT_EQ(v->getDryGain(), 1.0f - far * far);
  // The limit bounds the depth after its scaling by 0.01: -5e5 above was still taken as given,
  // while -5e7 here is held. The sign drops out in the square.
  v->setDepth(-5e9f);
  EXPECT_EQ(v->getDryGain(), 1.0f - echoVoice::settingLimit * echoVoice::settingLimit);
}

TEST(echoVoice, OneInputFeedsBothVoicesWhichDifferOnlyByTheLongerRightLine) {
  auto mono = voiceWith(mic, 0.4f);
  auto dual = voiceWith(mic, 0.4f);
  block b(8192, 8);
  float* monoIns[2] = {b.in0.data(), nullptr};  // input 1 must not be read
  std::vector<float> o0(8192), o1(8192);
  float* monoOuts[2] = {o0.data(), o1.data()};
  mono->process(monoIns, monoOuts, 8192, 1, 2);
  b.in1 = b.in0;
  b.run(*dual);
  expectSameBits(o0, b.out0, "left");
  expectSameBits(o1, b.out1, "right");
  int differing = 0;
  for (int i = 0; i < 8192; ++i) differing += bitsOf(o0[i]) != bitsOf(o1[i]);
  // The left echo can start at call 1321, so about 6870 of the 8192 frames may differ, and more
  // than 4000 must.
  EXPECT_GT(differing, 4000) << "the right echo arrives 3 ms later";
  // The left line holds 1323 samples and its echo begins D - 2 = 1321 calls in, so the first 1300
  // frames hold nothing but the dry signal, which is the same on both sides.
  for (int i = 0; i < 1300; ++i) ASSERT_EQ(bitsOf(o0[i]), bitsOf(o1[i])) << "dry only at " << i;
}

TEST(echoVoice, OneOutputLeavesOutputOneAndTheRightVoiceAlone) {
  auto v = voiceWith(mic, 0.5f);
  // Running both outputs first gives the right voice a history of its own. Otherwise a voice
  // wrongly reset to zero could pass for one left alone.
  block warm(3000, 9);
  warm.run(*v);
  const delayHeads rightBefore = v->getRightLine().getHeads();
  const float feedbackBefore = v->getFeedbackRight();
  const float lowPassBefore = v->getRightLowPass().lastOutput();
  const float highPassBefore = v->getRightHighPass().lastOutput();

  block b(3000, 10);
  b.run(*v, 2, 1);
  // The block's output buffers start out filled with -77, so that value marks a frame that
  // process() did not write.
  for (float y : b.out1) ASSERT_EQ(y, -77.0f) << "output 1 written";
  for (float y : b.out0) ASSERT_NE(y, -77.0f);
  EXPECT_EQ(v->getRightLine().getReadPos(), rightBefore.readPos);
  EXPECT_EQ(v->getRightLine().getWritePos(), rightBefore.writePos);
  EXPECT_EQ(bitsOf(v->getFeedbackRight()), bitsOf(feedbackBefore));
  EXPECT_EQ(bitsOf(v->getRightLowPass().lastOutput()), bitsOf(lowPassBefore));
  EXPECT_EQ(bitsOf(v->getRightHighPass().lastOutput()), bitsOf(highPassBefore));
}

TEST(echoVoice, DelayChangesReachTheLinesAtTheNextBlockStartOnly) {
  auto v = voiceWith(line, 0.0f);
  block b(256, 11);
  b.run(*v);
  ASSERT_EQ(v->getLeftLine().getDelaySamples(), 1323u);  // 30 ms
  v->setDelayTime(60.0f);
  v->setDelayTime(40.0f);  // two changes between blocks: the later one counts
  EXPECT_EQ(v->getLeftLine().getDelaySamples(), 1323u);
  EXPECT_TRUE(v->isDelayChangePending());
  b.run(*v);
  // The getter reports the new target of 40 ms, 1764 samples, as soon as the block has taken the
  // setting, even if the read head is still on its way there.
  EXPECT_EQ(v->getLeftLine().getDelaySamples(), 1764u);
  EXPECT_EQ(v->getRightLine().getDelaySamples(), 1896u);  // 43 ms
  EXPECT_FALSE(v->isDelayChangePending());
}

// A block without frames must still take up the pending 30 ms, but the read head has to stay at 0,
// where a new line has it.
TEST(echoVoice, EmptyOrNegativeBlocksWriteNothingButStillRetime) {
  for (std::int32_t frames : {0, -1, -4096}) {
    auto v = voiceWith(line, 0.0f);
    block b(16, 12);
    float* ins[2] = {b.in0.data(), b.in1.data()};
    float* outs[2] = {b.out0.data(), b.out1.data()};
    v->process(ins, outs, frames, 2, 2);
    for (std::size_t i = 0; i < 16; ++i) ASSERT_EQ(b.out0[i], -77.0f);
    for (std::size_t i = 0; i < 16; ++i) ASSERT_EQ(b.out1[i], -77.0f);
    EXPECT_EQ(v->getLeftLine().getDelaySamples(), 1323u);
    EXPECT_EQ(v->getLeftLine().getReadPos(), 0.0f) << "no sample processed";
  }
}

TEST(echoVoice, InPlaceBuffersGiveTheSameOutput) {
  for (int outputs : {1, 2}) {
    for (int selector : {mic, line}) {
      auto separate = voiceWith(selector, 0.6f);
      auto shared = voiceWith(selector, 0.6f);
      for (std::uint32_t seed = 1; seed < 4; ++seed) {
        block a(2048, seed);
        std::vector<float> io0 = a.in0, io1 = a.in1;
        a.run(*separate, 2, outputs);
        float* io[2] = {io0.data(), io1.data()};
        // Input and output are the same memory, so both samples of a frame must be read before
        // either output overwrites them.
        shared->process(io, io, 2048, 2, outputs);
        expectSameBits(io0, a.out0, "output 0 in place");
        // With one output, the second buffer keeps its input, while the separate block still holds
        // its fill value, so there is nothing to compare.
        if (outputs == 2) expectSameBits(io1, a.out1, "output 1 in place");
      }
    }
  }
}

TEST(echoVoice, BadInputSamplesNeverPoisonTheEcho) {
  // 3e38 is finite but close to the largest float, so adding two such samples already overflows to
  // infinity.
  const float bad[] = {std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity(), 3e38f};
  for (float sample : bad) {
    for (int selector : {mic, line}) {
      SCOPED_TRACE(testing::Message() << sample << (selector == mic ? " via mic" : " via line"));
      auto v = voiceWith(selector, 0.5f);
      block b(1000, 13);
      for (int i = 100; i < 110; ++i) b.in0[i] = b.in1[i] = sample;
      b.run(*v);
      // 20000 frames take the heads more than once round the 14400-sample lines, so anything bad
      // that had been stored would be read back.
      block after(20000, 14);
      after.run(*v);
      for (std::size_t i = 0; i < after.out0.size(); ++i) {
        ASSERT_TRUE(std::isfinite(after.out0[i])) << i;
        ASSERT_TRUE(std::isfinite(after.out1[i])) << i;
      }
      for (const delayLine* l : {&v->getLeftLine(), &v->getRightLine()}) {
        for (std::uint32_t i = 0; i < l->getLength(); ++i) {
          ASSERT_TRUE(std::isfinite(l->sampleAt(i)));
          // What is written into a line has to stay within -1 and 1, however large the input or
          // the feedback.
          ASSERT_LE(std::fabs(l->sampleAt(i)), 1.0f);
        }
      }
      EXPECT_TRUE(std::isfinite(v->getFeedbackLeft()));
      EXPECT_TRUE(std::isfinite(v->getFeedbackRight()));
      // The echo goes on: it is not silenced by the bad samples.
      float energy = 0.0f;
      for (float y : after.out0) energy += y * y;
      EXPECT_GT(energy, 1.0f);
    }
  }
}

TEST(echoVoice, SilenceThroughLineEndsInExactZeros) {
  auto v = voiceWith(line, 0.0f);
  block loud(4000, 15);
  loud.run(*v);
  block quiet(4096, 16, 0.0f);
  // 400 blocks of 4096 frames are 1638400 frames. The tail must pass through the subnormal range
  // and reach zero instead of sticking at a tiny value, and only the last block's output is
  // examined.
  for (int i = 0; i < 400; ++i) quiet.run(*v);  // about 37 s of decay
  for (float y : quiet.out0) ASSERT_EQ(bitsOf(y), 0u);
  for (float y : quiet.out1) ASSERT_EQ(bitsOf(y), 0u);
}

TEST(echoVoice, UnusableRatesAreIgnored) {
  const float rejected[] = {0.0f, -0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 768001.0f, 1e9f};
  for (float rate : rejected) {
    echoVoice v;
    block b(16);
    // This block uses up the delay change pending since construction. If the flag is set
    // afterwards, the rejected rate must have raised it.
    b.run(v);
    const float a0 = v.getLeftLowPass().getA0();
    v.setSampleRate(rate);
    EXPECT_EQ(v.getRates().sampleRate, 44100.0f) << rate;
    EXPECT_EQ(v.getRates().samplesPerMs, 44.1f) << rate;
    EXPECT_EQ(v.getLeftLowPass().getA0(), a0) << rate;
    EXPECT_FALSE(v.isDelayChangePending()) << rate;
  }
  echoVoice v;
  // The upper limit itself is accepted, and 768001 above is refused.
  v.setSampleRate(768000.0f);
  EXPECT_EQ(v.getRates().sampleRate, 768000.0f);
}

TEST(echoVoice, EachInstanceKeepsItsOwnRate) {
  echoVoice fast, plain;
  fast.setSampleRate(96000.0f);
  block b(64);
  b.run(fast);
  b.run(plain);
  EXPECT_EQ(plain.getRates().sampleRate, 44100.0f);
  EXPECT_EQ(plain.getLeftLine().getDelaySamples(), 3427u);
  EXPECT_LE(testSignals::ulpDistance(plain.getLeftHighPass().getA0(), 0.980052471f), 1);
  EXPECT_EQ(fast.getLeftLine().getDelaySamples(), 7462u);   // 77.73 ms at 96 kHz
  EXPECT_EQ(fast.getRightLine().getDelaySamples(), 7750u);  // 80.73 ms
  // A separate filter fed with the fast voice's rates supplies the expected coefficients, so the
  // check does not depend on numbers typed in by hand.
  butterworthHighPass at96(fast.getRates());
  at96.setCutoff(200.0f);
  EXPECT_EQ(fast.getLeftHighPass().getA0(), at96.getA0());
  EXPECT_EQ(fast.getRightHighPass().getB1(), at96.getB1());
}

TEST(echoVoice, SampleRateChangeKeepsTheStoredEchoAndRecomputesCoefficients) {
  auto changed = voiceWith(line, 0.0f);
  auto kept = voiceWith(line, 0.0f);
  block loud(3000, 17);
  loud.run(*changed);
  loud.run(*kept);
  // No block runs between the two changes, so the distance for 48 kHz does not reach the lines.
  // The coefficients are worked out twice and must end up as they were, with the stored echo and
  // filter state intact.
  changed->setSampleRate(48000.0f);
  changed->setSampleRate(44100.0f);  // same length: the lines are untouched
  block quiet(3000, 18, 0.0f);
  block quietKept = quiet;
  quiet.run(*changed);
  quietKept.run(*kept);
  expectSameBits(quiet.out0, quietKept.out0, "left");
  expectSameBits(quiet.out1, quietKept.out1, "right");
}

struct lineSizeCase {
  float rate;
  std::uint32_t length;
  std::uint32_t longestLeft, longestRight;  // D at 150 ms and 153 ms
};

// Up to 94.1 kHz the lines are exactly 14400 samples, as the plain design has them; above, they
// grow so the longest setting keeps its true time up to 192 kHz, and are held there.
TEST(echoVoice, LinesAreSizedByTheRate) {
  // Above 94.1 kHz the length is the right line's 153 ms plus 3 samples: 153 * 96 = 14688 gives
  // 14691, and 153 * 192 = 29376 gives 29379. At 384 kHz 150 ms would need 57600 samples, so both
  // delays are held to 29376.
  const lineSizeCase cases[] = {
      {44100.0f, 14400, 6615, 6747},   {48000.0f, 14400, 7200, 7344},
      {88200.0f, 14400, 13230, 13494}, {94100.0f, 14400, 14115, 14397},
      {96000.0f, 14691, 14400, 14688}, {192000.0f, 29379, 28800, 29376},
      {384000.0f, 29379, 29376, 29376}, {4000.0f, 14400, 600, 612},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz");
    echoVoice v;
    v.setSampleRate(c.rate);
    v.setDelayTime(150.0f);
    block b(4);
    b.run(v);
    EXPECT_EQ(v.getLeftLine().getLength(), c.length);
    EXPECT_EQ(v.getRightLine().getLength(), c.length);
    EXPECT_EQ(v.getLeftLine().getDelaySamples(), c.longestLeft);
    EXPECT_EQ(v.getRightLine().getDelaySamples(), c.longestRight);
  }
}

TEST(echoVoice, RunsFiniteAtAnyAcceptedRate) {
  // At 1, 1000 and 4000 Hz the low-pass cutoff of 2500 Hz lies above half the sample rate, and at
  // 5000 Hz exactly on it. The filters must stay stable there too.
  for (float rate : {1.0f, 1000.0f, 4000.0f, 5000.0f, 8000.0f, 22050.0f, 192000.0f, 768000.0f}) {
    SCOPED_TRACE(testing::Message() << rate << " Hz");
    auto v = voiceWith(mic, 0.5f, 60.0f);
    v->setRepeat(0.7f);
    v->setSampleRate(rate);
    for (int i = 0; i < 8; ++i) {
      block b(4096, 19 + i);
      b.run(*v);
      for (std::size_t k = 0; k < b.out0.size(); ++k) {
        ASSERT_TRUE(std::isfinite(b.out0[k]));
        // The bound catches an echo or filter that keeps growing long before it would reach
        // infinity.
        ASSERT_LT(std::fabs(b.out0[k]), 10.0f);
      }
    }
  }
}

}  // namespace
