// Every sample rate a host may run, from telephone rates to 768 kHz and odd fractional ones, with
// the longest Delay and Repeat at maximum: the output stays finite, the echo arrives at its true
// time while the lines can hold it (up to 192 kHz) and at the longest they hold above; rates no
// host can mean are ignored.
#include <cmath>

#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr float kLongestDelayMs = 150.0f;
constexpr float kRightOffsetMs = 3.0f;
constexpr float kHighestTrueRate = 192000.0f;

// Delay line distance for a time at a rate, in the plug-in's own single-precision arithmetic.
long distanceFor(float ms, float rate) {
  const float samplesPerMs = rate * 0.001f;
  return static_cast<long>(ms * samplesPerMs);
}

// The first sample after the impulse at 0 that is not exactly zero, or -1.
long onset(const std::vector<float>& out) {
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i] != 0.0f) return static_cast<long>(i);
  return -1;
}

// Line input, longest Delay, Repeat and Depth at maximum: the echo alone after the impulse.
void longestEcho(Plugin& p) {
  p.setParameter(kMicLevel, 0.0f);
  p.setParameter(kDelay, 1.0f);
  p.setParameter(kRepeat, 1.0f);
  p.setParameter(kDepth, 1.0f);
  p.setParameter(kInput, 1.0f);
  p.setParameter(kPower, 1.0f);
}

struct Onsets {
  long left, right;
};

Onsets measureOnsets(Plugin& p, float rate) {
  const long longest = distanceFor(kLongestDelayMs + kRightOffsetMs, rate);
  StereoBuffers b(static_cast<std::size_t>(std::min(longest, 60000L) + 4096));
  b.in[0][0] = b.in[1][0] = 1.0f;
  processAll(p, b, 4096);
  return {onset(b.out[0]), onset(b.out[1])};
}

// The line reads a new impulse two calls before the full distance (it stores the mean of two
// successive inputs); a fractional read position may bring it one call earlier.
void expectEchoAt(long measured, long distance, const char* side, float rate) {
  EXPECT_GE(measured, distance - 3) << side << " at " << rate << " Hz, distance " << distance;
  EXPECT_LE(measured, distance - 1) << side << " at " << rate << " Hz, distance " << distance;
}
}  // namespace

class SampleRate : public BatteryTest, public ::testing::WithParamInterface<float> {};

TEST_P(SampleRate, LongestSettingsStayFiniteAndEchoOnTime) {
  const float rate = GetParam();
  startAt(*plugin, rate);
  longestEcho(*plugin);
  const Onsets at = measureOnsets(*plugin, rate);

  const long left = distanceFor(kLongestDelayMs, rate);
  const long right = distanceFor(kLongestDelayMs + kRightOffsetMs, rate);
  const long held = distanceFor(kLongestDelayMs + kRightOffsetMs, kHighestTrueRate);
  if (rate <= kHighestTrueRate) {
    expectEchoAt(at.left, left, "left", rate);
    expectEchoAt(at.right, right, "right", rate);
  } else {
    // Above 192 kHz the time is held at the longest the lines hold.
    expectEchoAt(at.left, std::min(left, held), "left", rate);
    expectEchoAt(at.right, std::min(right, held), "right", rate);
  }

  // Loud noise through the saturating preamp, then silence, with everything at its maximum.
  auto loud = fresh();
  startAt(*loud, rate);
  longestEcho(*loud);
  loud->setParameter(kInput, 0.0f);
  loud->setParameter(kMicLevel, 1.0f);
  const std::size_t second = static_cast<std::size_t>(std::ceil(rate));
  StereoBuffers b(second);
  Rng rng(static_cast<std::uint64_t>(rate));
  fillNoise(b, rng, 4.0f);
  processAll(*loud, b, 1024);
  EXPECT_EQ(firstNonFinite(b, b.frames()), -1) << "noise at " << rate << " Hz";
  StereoBuffers quiet(second);
  processAll(*loud, quiet, 1024);
  EXPECT_EQ(firstNonFinite(quiet, quiet.frames()), -1) << "silence at " << rate << " Hz";
  for (int c = 0; c < 2; ++c)
    for (float y : quiet.out[c]) ASSERT_FALSE(isSubnormal(y)) << y << " at " << rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P(HostRates, SampleRate,
                         ::testing::Values(8000.0f, 11025.0f, 22050.0f, 44100.0f, 48000.0f,
                                           88200.0f, 96000.0f, 176400.0f, 192000.0f, 384000.0f,
                                           768000.0f, 1234.5678f, 44100.5f));

class UnusableRate : public BatteryTest, public ::testing::WithParamInterface<float> {};

TEST_P(UnusableRate, IsIgnoredAndThePreviousRateStays) {
  const float previous = 48000.0f;
  startAt(*plugin, previous);
  plugin->suspend();
  plugin->setSampleRate(GetParam());
  plugin->resume();
  longestEcho(*plugin);
  const Onsets at = measureOnsets(*plugin, previous);
  expectEchoAt(at.left, distanceFor(kLongestDelayMs, previous), "left", GetParam());
  expectEchoAt(at.right, distanceFor(kLongestDelayMs + kRightOffsetMs, previous), "right",
               GetParam());
}

INSTANTIATE_TEST_SUITE_P(NoHostMeansThese, UnusableRate,
                         ::testing::Values(0.0f, -0.0f, -44100.0f, NAN, INFINITY, -INFINITY,
                                           768000.1f, 1e9f, FLT_MAX));

// Rates far below any audio rate are still accepted by a plain range test; whatever the effect does
// with them, it must not turn finite input into NaN or infinity.
class TinyRate : public BatteryTest, public ::testing::WithParamInterface<float> {};

TEST_P(TinyRate, StaysFinite) {
  startAt(*plugin, GetParam());
  longestEcho(*plugin);
  plugin->setParameter(kInput, 0.0f);
  plugin->setParameter(kMicLevel, 0.5f);
  StereoBuffers b(20000);
  Rng rng(5);
  fillNoise(b, rng);
  processAll(*plugin, b, 333);
  EXPECT_EQ(firstNonFinite(b, b.frames()), -1) << GetParam() << " Hz";
}

INSTANTIATE_TEST_SUITE_P(BelowAudio, TinyRate,
                         ::testing::Values(1.0f, 0.5f, 100.0f, 1e-3f, FLT_MIN, 1e-45f));
