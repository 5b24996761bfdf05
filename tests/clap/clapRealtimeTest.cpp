// No allocation, no lock and no system call's worth of either in the CLAP build's process and in
// its params flush: parameter events, MIDI with controllers learned (so learned moves are reported),
// one or two channels, any block size, flush while processing and while not; counted on the loaded
// binary's own calls (tests/battery/audioPathCounters.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "adapter/stateBlob.h"
#include "tests/battery/audioPathCounters.h"
#include "tests/clap/clapFixture.h"
#include "tests/support/batteryFixture.h"

namespace {
constexpr std::uint32_t kBlock = 256;

// Controllers assigned to every parameter, through the instance's own state.
void learnEverything(clapInstance& plugin, std::mt19937& rng) {
  std::vector<std::uint8_t> blob = plugin.save();
  ASSERT_EQ(blob.size(), stateBlob::kBytes);
  for (int p = 0; p < battery::kProgramCount; ++p)
    for (int i = 0; i < param::kCount; ++i)
      blob[stateBlob::kBankOffset + p * battery::kRecordBytes + battery::kRecordControllersOffset + i] =
          static_cast<std::uint8_t>(rng() % 128);
  ASSERT_TRUE(plugin.load(blob));
}

class clapRealtime : public ClapTest {
 protected:
  void SetUp() override {
    ClapTest::SetUp();
    ASSERT_TRUE(audioPath::watchBinary(module->library()));
  }
};
}  // namespace

#if defined(__SANITIZE_THREAD__)
TEST_F(clapRealtime, DISABLED_NotUnderThreadSanitizer) {}
#else
TEST_F(clapRealtime, TheCountersSeeThePluginsCalls) {
  std::unique_ptr<clapInstance> p;
  const audioPath::Counts built = audioPath::watch([&] { p = fresh(); });
  EXPECT_GT(built.allocations + built.news, 0) << "the counters do not see the plug-in";
}

TEST_F(clapRealtime, ProcessAndFlushNeitherAllocateNorLock) {
  std::mt19937 rng(24);
  learnEverything(*plugin, rng);
  ASSERT_TRUE(plugin->activate(48000, 1, kBlock));
  std::vector<float> buffers(4 * kBlock, 0.0f);
  float* in[] = {buffers.data(), buffers.data() + kBlock};
  float* out[] = {buffers.data() + 2 * kBlock, buffers.data() + 3 * kBlock};
  const double values[] = {0.0, 10.0, 5.0, 2.5, 1.0, -1.0, 20.0, 1e30, NAN, INFINITY};
  clapEventList events, outEvents;
  audioPath::Counts total;
  const long rounds = battery::scaled(5000, 300);
  for (long n = 0; n < rounds; ++n) {
    // The host's side, before counting: its buffers and its events, in time order.
    for (auto& x : buffers) x = static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 1000.0f;
    events.clear();
    outEvents.clear();
    const std::uint32_t frames = rng() % (kBlock + 1);
    std::uint32_t time = 0;
    for (int e = static_cast<int>(rng() % 12); e > 0 && frames > 0; --e) {
      time = std::min<std::uint32_t>(frames - 1, time + rng() % 40);
      if (rng() % 2)
        events.paramValue(time, static_cast<clap_id>(rng() % 7), values[rng() % std::size(values)]);
      else
        events.midi(time, static_cast<std::uint8_t>(0xB0 | rng() % 16), static_cast<std::uint8_t>(rng() % 128),
                    static_cast<std::uint8_t>(rng() % 128));
    }
    const std::uint32_t inChannels = 1 + rng() % 2, outChannels = 1 + rng() % 2;
    const bool flush = n % 5 == 0;
    if (flush && n % 10 == 0) plugin->stopProcessing();
    const audioPath::Counts c = audioPath::watch([&] {
      if (flush)
        plugin->flush(events, &outEvents);
      else
        plugin->process(in, inChannels, out, outChannels, frames, &events, &outEvents);
    });
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.news += c.news;
    total.locks += c.locks;
    if (c.total() > 0) {
      ADD_FAILURE() << (flush ? "flush " : "process ") << n << " of " << frames << " frames: " << c.allocations
                    << " allocations, " << c.frees << " frees, " << c.news << " operator new, " << c.locks
                    << " locks";
      break;
    }
    if (flush && n % 10 == 0) {
      ASSERT_TRUE(plugin->startProcessing());
    }
  }
  std::printf("[ realtime ] %ld blocks: %ld allocations, %ld frees, %ld operator new, %ld locks\n", rounds,
              total.allocations, total.frees, total.news, total.locks);
}
#endif
