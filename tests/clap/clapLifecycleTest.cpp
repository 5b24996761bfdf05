// What a CLAP host's engine does around processing: reset, and activate after a deactivate, start
// from silence (the echo's history cleared, the settings kept); stopping and starting processing,
// as a host lets a plug-in sleep, keeps the tail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/clap/clapFixture.h"
#include "tests/lv2/lv2TestSignal.h"

namespace {
constexpr std::uint32_t kBlock = 512;

// A loud burst, then silence: after it, the output is the echo's tail alone.
std::vector<float> burst() { return lv2TestSignal(44100, 0.1); }
std::vector<float> silence(std::size_t frames = 8192) { return std::vector<float>(2 * frames, 0.0f); }

double energy(const std::vector<float>& v) {
  double e = 0;
  for (float x : v) e += static_cast<double>(x) * x;
  return e;
}

// Program 3 ("Dimed") repeats loudest, so its tail lasts.
void loudestRepeats(clapInstance& plugin) { ASSERT_TRUE(loadFactoryPreset(plugin, 3)); }

enum class restart { none, stopStart, reset, reactivate };
struct restartCase {
  const char* name;
  restart how;
  bool tailKept;
};
const restartCase kRestarts[] = {
    {"continuing", restart::none, true},
    {"stop and start processing", restart::stopStart, true},
    {"reset", restart::reset, false},
    {"deactivate and activate", restart::reactivate, false},
};
}  // namespace

using clapLifecycle = ClapTest;

TEST_F(clapLifecycle, RestartsClearTheTailOrKeepIt) {
  for (const restartCase& c : kRestarts) {
    SCOPED_TRACE(c.name);
    auto p = fresh();
    loudestRepeats(*p);
    clapRender(*p, {}, burst(), {kBlock});
    auto reference = fresh();
    loudestRepeats(*reference);
    clapRender(*reference, {}, burst(), {kBlock});
    switch (c.how) {
      case restart::none:
        break;
      case restart::stopStart:
        p->stopProcessing();
        ASSERT_TRUE(p->startProcessing());
        break;
      case restart::reset:
        p->reset();
        break;
      case restart::reactivate:
        p->deactivate();
        ASSERT_TRUE(p->activate(44100, 1, kBlock));
        break;
    }
    const auto after = clapRender(*p, {}, silence(), {kBlock});
    const auto continued = clapRender(*reference, {}, silence(), {kBlock});
    ASSERT_GT(energy(continued), 1e-3) << "the burst leaves a tail";
    if (c.tailKept) {
      EXPECT_EQ(after, continued);
    } else {
      // From silence: what a fresh instance with the same settings gives (the preamp's own
      // output on a silent input included).
      auto unused = fresh();
      loudestRepeats(*unused);
      const auto freshOutput = clapRender(*unused, {}, silence(), {kBlock});
      EXPECT_EQ(after, freshOutput);
      EXPECT_LT(energy(after), energy(continued) / 100) << "the tail is gone";
    }
    // The settings stay whatever happened.
    for (int i = 0; i < param::kCount; ++i) EXPECT_EQ(p->value(clapIdOf(i)), reference->value(clapIdOf(i)));
  }
}

// After a restart from silence the sound is that of a fresh instance with the same settings.
TEST_F(clapLifecycle, ARestartSoundsLikeAFreshInstance) {
  loudestRepeats(*plugin);
  clapRender(*plugin, {}, burst(), {kBlock});
  plugin->reset();
  const auto got = clapRender(*plugin, {}, burst(), {kBlock});
  auto fresh = this->fresh();
  loudestRepeats(*fresh);
  EXPECT_EQ(got, clapRender(*fresh, {}, burst(), {kBlock}));
}

// Calls in the order hosts make them, many times over, make no wrong call into the host.
TEST_F(clapLifecycle, RepeatedActivationAndProcessingMakesNoWrongCalls) {
  std::vector<float> buffer(2 * kBlock, 0.1f);
  float* channels[] = {buffer.data(), buffer.data() + kBlock};
  for (double rate : {44100.0, 1000.0, 768000.0, 48000.0}) {
    ASSERT_TRUE(plugin->activate(rate, 1, kBlock));
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(plugin->startProcessing());
      EXPECT_EQ(plugin->process(channels, 2, channels, 2, kBlock), CLAP_PROCESS_CONTINUE);
      for (float x : buffer) ASSERT_TRUE(std::isfinite(x));
      plugin->stopProcessing();
    }
    plugin->deactivate();
  }
  EXPECT_TRUE(host.misuses().empty());
}
