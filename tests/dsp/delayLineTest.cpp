/*
 * Pins down the delay line from outside: when an impulse comes back, how fast the read head moves
 * while the delay changes, and what survives a change of length. The echo tests call clear() and
 * then setDelay(), so that the new distance is in place before the first sample, and then feed
 * process() one sample at a time. Expected times are counted in calls from D, the whole number of
 * samples that getDelaySamples() reports. Two helpers look at the heads between calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/delayLine.h"
#include "tests/support/signals.h"

namespace {

// Serves as both length and capacity in the tests that use it, so those lines have no spare memory
// to grow into.
constexpr std::uint32_t lineLength = 14400;

// Step of the read head over one call, modulo the line length.
float stepOfNextCall(delayLine& line, float x = 0.0f) {
  // This runs a real sample through the line, so measuring a step also advances both heads.
  const float before = line.getReadPos();
  line.process(x);
  float step = line.getReadPos() - before;
  // When the read head wraps, the raw difference is negative: from 14399 to 0 it is -14399, and
  // adding the length of 14400 gives the true step of 1.
  if (step < 0.0f) step += static_cast<float>(line.getLength());
  return step;
}

// The read head may stand between two samples, but the write head must be on a whole one. An
// ASSERT here leaves only this helper, so the calling test carries on after a failure.
void expectHeadsInside(const delayLine& line) {
  const float n = static_cast<float>(line.getLength());
  ASSERT_GE(line.getReadPos(), 0.0f);
  ASSERT_LT(line.getReadPos(), n);
  ASSERT_GE(line.getWritePos(), 0.0f);
  ASSERT_LT(line.getWritePos(), n);
  ASSERT_EQ(line.getWritePos(), std::floor(line.getWritePos()));
}

TEST(delayLine, FreshLineAt44100StartsAtHalfItsLongestDelay) {
  dspRates rates;
  delayLine line(lineLength, lineLength, rates);
  EXPECT_EQ(line.getLength(), lineLength);
  EXPECT_EQ(line.getMaxDelayMs(), 326u);
  EXPECT_EQ(line.getDelayMs(), 163.0f);
  EXPECT_EQ(line.getDelaySamples(), 7188u);
  EXPECT_EQ(line.getWritePos(), 7187.0f);
  EXPECT_EQ(line.getReadPos(), 0.0f);
}

TEST(delayLine, ImpulseComesBackAsTwoHalvesDMinusTwoAndDMinusOneCallsLater) {
  dspRates rates;
  delayLine line(lineLength, lineLength, rates);
  line.clear();
  // This must take effect without a glide from the initial 7188 samples, or the impulse would not
  // return at calls 4408 and 4409. Running for three line lengths also shows that it is not read a
  // second time.
  line.setDelay(100.0f);
  ASSERT_EQ(line.getDelaySamples(), 4410u);
  for (int call = 0; call < 3 * static_cast<int>(lineLength); ++call) {
    const float y = line.process(call == 0 ? 1.0f : 0.0f);
    if (call == 4408 || call == 4409) {
      EXPECT_EQ(y, 0.5f) << "call " << call;
    } else {
      ASSERT_EQ(y, 0.0f) << "call " << call;
    }
  }
}

TEST(delayLine, SetDelayWithTheSameDistanceChangesOnlyTheMilliseconds) {
  dspRates rates;
  delayLine changed(lineLength, lineLength, rates);
  delayLine untouched(lineLength, lineLength, rates);
  testSignals::noise n(11);
  for (delayLine* l : {&changed, &untouched}) l->setDelay(100.0f);
  // 6000 calls are more than the 4410 samples of delay, so the read head is already among stored
  // noise when the setting changes. Any restart or glide would then show up in the bits.
  for (int i = 0; i < 6000; ++i) {
    const float x = n.next();
    changed.process(x);
    untouched.process(x);
  }
  changed.setDelay(100.01f);  // 4410.44 samples: still 4410
  EXPECT_EQ(changed.getDelayMs(), 100.01f);
  EXPECT_EQ(changed.getDelaySamples(), 4410u);
  for (int i = 0; i < 6000; ++i) {
    const float x = n.next();
    ASSERT_EQ(testSignals::bitsOf(changed.process(x)), testSignals::bitsOf(untouched.process(x)));
  }
}

TEST(delayLine, HalvingTheDelayStartsAtStepTwoAndDoublingAtStepOneHalf) {
  struct glideCase {
    float fromMs, toMs;
    float firstStep;
  };
  // The first step equals the old distance over the new one: 4410 / 2205 = 2 when halving, 2205 /
  // 4410 = 0.5 when doubling.
  const glideCase cases[] = {{100.0f, 50.0f, 2.0f}, {50.0f, 100.0f, 0.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromMs << " ms to " << c.toMs << " ms");
    dspRates rates;
    delayLine line(lineLength, lineLength, rates);
    line.clear();
    line.setDelay(c.fromMs);
    for (int i = 0; i < 100; ++i) line.process(0.25f);
    ASSERT_EQ(stepOfNextCall(line), 1.0f) << "steady before the change";
    line.setDelay(c.toMs);
    EXPECT_EQ(stepOfNextCall(line), c.firstStep);
    // The step then moves toward 1 as the distance closes in on the new delay.
    float later = c.firstStep;
    for (int i = 0; i < 4; ++i) later = stepOfNextCall(line);
    EXPECT_LT(std::fabs(later - 1.0f), std::fabs(c.firstStep - 1.0f));
    // The step has to approach 1 from the side it started on, without overshooting.
    EXPECT_EQ(later > 1.0f, c.firstStep > 1.0f);
    for (int i = 0; i < 20 * 4410; ++i) line.process(0.25f);
    // Between 8192 and 16384 neighbouring floats are about 0.00098 apart, so a step measured from
    // two positions there cannot be much finer than this tolerance.
    EXPECT_NEAR(stepOfNextCall(line), 1.0f, 1e-3f) << "the glide settles";
  }
}

TEST(delayLine, SilenceLongerThanTheLineGivesExactZeros) {
  dspRates rates;
  delayLine line(lineLength, lineLength, rates);
  line.clear();
  line.setDelay(150.0f);
  testSignals::noise n(5);
  for (int i = 0; i < 20000; ++i) line.process(n.next());
  line.setDelay(20.0f);  // mid-glide when the silence starts
  // The bounds give 14402 calls, enough for silence to replace every stored sample even though the
  // read head is still gliding.
  for (std::uint32_t i = 0; i <= lineLength + 1; ++i) line.process(0.0f);
  // Comparing bits also rules out -0.0f, which would pass as equal to zero.
  for (std::uint32_t i = 0; i < 2 * lineLength; ++i)
    ASSERT_EQ(testSignals::bitsOf(line.process(0.0f)), 0u) << "call " << i;
}

// Whatever delay is asked for, the target stays where the read head can follow it.
TEST(delayLine, AnyRequestedDelayKeepsTheHeadsInsideTheBuffer) {
  const float inf = std::numeric_limits<float>::infinity();
  const float requests[] = {0.0f,  -0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(),
                            inf,   -inf,  1e30f, 1e6f, 326.0f, 326.6f, 0.01f,
                            4.0f,  153.0f, -1e30f};
  const std::uint32_t shortest = delayLine::minDelaySamples;
  const std::uint32_t longest = lineLength - delayLine::headroomSamples;
  for (float to : requests) {
    // 0 ms and 1e9 ms are held to the shortest and the longest delay, so each request is reached
    // from both ends of the range and from the middle.
    for (float from : {0.0f, 100.0f, 1e9f}) {
      SCOPED_TRACE(testing::Message() << "from " << from << " ms to " << to << " ms");
      dspRates rates;
      delayLine line(lineLength, lineLength, rates);
      line.clear();
      line.setDelay(from);
      testSignals::noise n(9);
      for (int i = 0; i < 3000; ++i) line.process(n.next() * 0.5f);
      line.setDelay(to);
      ASSERT_GE(line.getDelaySamples(), shortest);
      ASSERT_LE(line.getDelaySamples(), longest);
      for (int i = 0; i < 3 * static_cast<int>(lineLength); ++i) {
        ASSERT_TRUE(std::isfinite(line.process(n.next() * 0.5f))) << "call " << i;
        if (i % 97 == 0) expectHeadsInside(line);
      }
      expectHeadsInside(line);
    }
  }
}

TEST(delayLine, LongestHeldDelayStaysAnEchoOfThatLength) {
  dspRates rates;
  delayLine line(lineLength, lineLength, rates);
  line.clear();
  line.setDelay(1e9f);
  const std::uint32_t d = line.getDelaySamples();
  ASSERT_EQ(d, lineLength - delayLine::headroomSamples);
  for (std::uint32_t call = 0; call < 3 * lineLength; ++call) {
    const float y = line.process(call == 0 ? 1.0f : 0.0f);
    if (call == d - 2 || call == d - 1) {
      EXPECT_EQ(y, 0.5f) << "call " << call;
    } else {
      ASSERT_EQ(y, 0.0f) << "call " << call;
    }
  }
}

struct resizeCase {
  std::uint32_t newLength;
  bool echoKept;
};

// Growing keeps what the line holds and the distance between the heads; shrinking keeps the
// newest samples, and the distance when it still fits.
TEST(delayLine, SetLengthKeepsTheStoredEchoWhereItFits) {
  // The delay is 50 samples, so it still fits a line of 60 once the headroom is taken off. It
  // cannot fit 30, where the delay is cut to the new length less the headroom.
  const resizeCase cases[] = {{150, true}, {400, true}, {80, true}, {60, true}, {30, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "100 to " << c.newLength << " samples");
    dspRates rates;
    rates.set(1000.0f);  // one sample per millisecond
    delayLine line(100, 400, rates);
    line.clear();
    line.setDelay(50.0f);
    // 237 calls are two turns of the 100-sample ring and 37 more, so the stored samples wrap round
    // the end when the resize has to move them.
    for (int i = 0; i < 237; ++i) line.process(0.0f);  // heads somewhere mid-ring
    std::vector<float> out;
    for (int call = 0; call < 300; ++call) {
      // At call 10 the impulse is stored but not yet read. With D = 50 it is due at calls 48 and
      // 49, whatever the resize did to the positions.
      if (call == 10) {
        line.setLength(c.newLength);
        ASSERT_EQ(line.getLength(), c.newLength);
        expectHeadsInside(line);
      }
      out.push_back(line.process(call == 0 ? 1.0f : 0.0f));
      expectHeadsInside(line);
    }
    if (c.echoKept) {
      for (int call = 0; call < 300; ++call)
        EXPECT_EQ(out[call], (call == 48 || call == 49) ? 0.5f : 0.0f) << "call " << call;
    } else {
      EXPECT_EQ(line.getDelaySamples(), c.newLength - delayLine::headroomSamples);
    }
  }
}

TEST(delayLine, SetLengthIsHeldToTheReservedMemory) {
  dspRates rates;
  delayLine line(100, 200, rates);
  line.setLength(100000);
  EXPECT_EQ(line.getLength(), 200u);
  EXPECT_EQ(line.getCapacity(), 200u);
  line.setLength(0);
  // With at least this length, the longest allowed delay is not below the shortest.
  EXPECT_GE(line.getLength(), delayLine::minDelaySamples + delayLine::headroomSamples);
}

}  // namespace
