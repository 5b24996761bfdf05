// What the output may never hold: NaN, infinity, or a subnormal number (which costs some hosts'
// mixers dearly), after loud noise and a minute of silence with the longest repeats; and what bad
// input samples (subnormal, NaN, infinite, huge) may leave behind: nothing, once they stop.
#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr float kRate = 44100.0f;
constexpr std::size_t kSecond = 44100;
constexpr std::size_t kBlock = 512;

struct Path {
  const char* name;
  float input;  // 0 mic, 1 line
  float micLevel;
  float repeat;
  // A decaying echo passes through the subnormal range to the bit of the specified arithmetic
  // (the filters flush their own outputs, the mix of dry and wet does not): counted, not failed.
  bool decays = false;
};

// Answers the number of subnormal samples; fails on the first one when they are not allowed.
long expectClean(const StereoBuffers& b, const char* what, bool subnormalAllowed = false) {
  long subnormals = 0;
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = 0; i < b.frames(); ++i) {
      const float y = b.out[c][i];
      EXPECT_TRUE(std::isfinite(y)) << what << ": channel " << c << " frame " << i << " is " << y;
      if (!std::isfinite(y)) return subnormals;
      if (!isSubnormal(y)) continue;
      ++subnormals;
      EXPECT_TRUE(subnormalAllowed) << what << ": channel " << c << " frame " << i << " is " << y;
      if (!subnormalAllowed) return subnormals;
    }
  return subnormals;
}
}  // namespace

class Silence : public BatteryTest, public ::testing::WithParamInterface<Path> {};

TEST_P(Silence, NoiseThenAMinuteOfSilenceLeavesNoBadNumbers) {
  const Path path = GetParam();
  startAt(*plugin, kRate);
  plugin->setParameter(kInput, path.input);
  plugin->setParameter(kMicLevel, path.micLevel);
  plugin->setParameter(kRepeat, path.repeat);
  plugin->setParameter(kDepth, 1.0f);
  plugin->setParameter(kDelay, 1.0f);
  Rng rng(11);
  StereoBuffers noise(2 * kSecond);
  fillNoise(noise, rng);
  processAll(*plugin, noise, kBlock);
  expectClean(noise, "noise", path.decays);
  StereoBuffers quiet(kSecond);
  long subnormals = 0;
  for (int second = 0; second < 60 && !HasFailure(); ++second) {
    processAll(*plugin, quiet, kBlock);
    subnormals += expectClean(quiet, path.name, path.decays);
    progress();
  }
  if (path.decays)
    std::printf("[ note     ] %s: %ld subnormal output samples in a minute of decay\n", path.name,
                subnormals);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Silence,
    ::testing::Values(Path{"line_longest_repeat", 1.0f, 0.0f, 1.0f},
                      Path{"mic_full_longest_repeat", 0.0f, 1.0f, 1.0f},
                      Path{"mic_half_longest_repeat", 0.0f, 0.5f, 1.0f},
                      Path{"line_decaying", 1.0f, 0.0f, 0.5f, true},
                      Path{"mic_decaying", 0.0f, 0.4f, 0.3f, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadSample {
  const char* name;
  float value;
};

class BadInput : public BatteryTest,
                 public ::testing::WithParamInterface<std::tuple<BadSample, Path>> {};

// An instance that hears the bad samples and one that hears silence in their place: once the
// echo of the good signal has died away both are in the same state, so an impulse after that
// gives the same bits in both.
TEST_P(BadInput, EchoGoesOnFromFiniteStateAndThenRecoversCompletely) {
  const BadSample bad = std::get<0>(GetParam());
  const Path path = std::get<1>(GetParam());
  auto clean = fresh();
  for (Plugin* p : {plugin.get(), clean.get()}) {
    startAt(*p, kRate);
    p->setParameter(kInput, path.input);
    p->setParameter(kMicLevel, path.micLevel);
    p->setParameter(kRepeat, path.repeat);
  }
  const std::size_t badFrom = kSecond / 2, badTo = badFrom + 300;
  StereoBuffers hit(kSecond), heard(kSecond);
  Rng rng(3);
  fillNoise(hit, rng, 0.5f);
  heard.in[0] = hit.in[0];
  heard.in[1] = hit.in[1];
  for (std::size_t i = badFrom; i < badTo; ++i) {
    hit.in[0][i] = (i % 3 == 0) ? bad.value : hit.in[0][i];
    hit.in[1][i] = bad.value;
    heard.in[0][i] = (i % 3 == 0) ? 0.0f : heard.in[0][i];
    heard.in[1][i] = 0.0f;
  }
  processAll(*plugin, hit, kBlock);
  processAll(*clean, heard, kBlock);
  // The dry term may pass the host's bad samples; from the first good sample on all is finite.
  for (int c = 0; c < 2; ++c)
    for (std::size_t i = badTo; i < kSecond; ++i)
      ASSERT_TRUE(std::isfinite(hit.out[c][i])) << bad.name << ": channel " << c << " frame " << i;

  StereoBuffers quietA(kSecond), quietB(kSecond);
  for (int second = 0; second < 30; ++second) {
    processAll(*plugin, quietA, kBlock);
    processAll(*clean, quietB, kBlock);
  }
  StereoBuffers impulseA(kSecond), impulseB(kSecond);
  impulseA.in[0][0] = impulseA.in[1][0] = impulseB.in[0][0] = impulseB.in[1][0] = 0.5f;
  processAll(*plugin, impulseA, kBlock);
  processAll(*clean, impulseB, kBlock);
  EXPECT_TRUE(sameBits(impulseA.out[0], impulseB.out[0])) << bad.name << ", " << path.name;
  EXPECT_TRUE(sameBits(impulseA.out[1], impulseB.out[1])) << bad.name << ", " << path.name;
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BadInput,
    ::testing::Combine(::testing::Values(BadSample{"subnormal", 1e-40f}, BadSample{"nan", NAN},
                                         BadSample{"inf", INFINITY},
                                         BadSample{"minus_inf", -INFINITY},
                                         BadSample{"huge", FLT_MAX},
                                         BadSample{"minus_huge", -FLT_MAX}),
                       ::testing::Values(Path{"line", 1.0f, 0.0f, 0.5f},
                                         Path{"mic", 0.0f, 0.6f, 0.5f})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });
