// No allocation and no lock inside the LV2 build's run: control port changes, MIDI through the atom
// port (with controllers assigned, so it reaches setParameter), and connection changes, counted by
// the battery's interposed allocation and lock functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "tests/support/realtimeWatch.h"
#include "shell/programRecord.h"
#include "tests/lv2/lv2Host.h"

#if defined(__SANITIZE_THREAD__)
TEST(lv2Realtime, DISABLED_NotUnderThreadSanitizer) {}
#else
TEST(lv2Realtime, TheCountersSeeTheBundleBinary) {
  lv2World world;
  std::unique_ptr<lv2Instance> lv2;
  const Counts built = watch([&] { lv2 = std::make_unique<lv2Instance>(world, 44100); });
  EXPECT_GT(built.allocations + built.news, 0) << "the interposer does not see the plug-in";
}

TEST(lv2Realtime, RunNeitherAllocatesNorLocks) {
  constexpr int kBlock = 256;
  std::mt19937 rng(5);
  lv2World world;
  lv2Instance lv2(world, 48000, kBlock);
  lv2State saved = lv2.save();
  auto& bank = saved[lv2Ports::kStateBankUri].bytes;
  for (int i = 0; i < param::kCount; ++i) bank[kRecordControllersOffset + i] = static_cast<std::uint8_t>(rng() % 128);
  ASSERT_EQ(lv2.restore(saved), LV2_STATE_SUCCESS);

  const float values[] = {0.0f, 10.0f, 5.0f, 2.5f, -1.0f, 20.0f, 1e30f, NAN, INFINITY, -INFINITY, 1.0f};
  Counts total{0, 0, 0, 0};
  for (int n = 0; n < 5000; ++n) {
    // The host's side, before counting: its ports, its MIDI, its connections.
    lv2.setControl(static_cast<int>(rng() % lv2Ports::kControlCount), values[rng() % std::size(values)]);
    for (int e = static_cast<int>(rng() % 8); e > 0; --e)
      lv2.queueMidi(static_cast<std::uint8_t>(0xB0 | rng() % 16), static_cast<std::uint8_t>(rng() % 128),
                    static_cast<std::uint8_t>(rng() % 128));
    if (n % 97 == 0) lv2.connectSecond(rng() % 2, rng() % 2);
    const int frames = static_cast<int>(rng() % (kBlock + 1));
    const Counts c = watch([&] { lv2.runOwnBuffers(frames); });
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.news += c.news;
    total.locks += c.locks;
    if (c.allocations + c.frees + c.news + c.locks > 0) {
      ADD_FAILURE() << "run " << n << " of " << frames << " frames: " << c.allocations << " allocations, "
                    << c.frees << " frees, " << c.news << " operator new, " << c.locks << " locks";
      break;
    }
  }
  std::printf("[ realtime ] 5000 runs: %ld allocations, %ld frees, %ld operator new, %ld locks\n",
              total.allocations, total.frees, total.news, total.locks);
}
#endif
