// The CLAP host's threads against one instance of the loaded .clap file: an audio thread processing
// 32-frame blocks with parameter events and learned controllers, while the main thread reads
// values, texts and parameter infos, saves and loads the state, loads presets and serves the
// plug-in's main-thread callbacks. Under TSan (label threads) every shared access is checked; the
// host checks that each of its callbacks came on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "adapter/stateBlob.h"
#include "tests/clap/clapFixture.h"
#include "tests/support/batteryFixture.h"

#ifndef BH_CLAP_THREADS_SECONDS
#define BH_CLAP_THREADS_SECONDS 2
#endif

namespace {
constexpr std::uint32_t kBlock = 32;
}  // namespace

using ClapThreads = ClapTest;

TEST_F(ClapThreads, ProcessBesideTheMainThreadsCalls) {
  // Controllers on every parameter of every program, so the audio thread's MIDI moves them.
  std::vector<std::uint8_t> blob = plugin->save();
  for (int p = 0; p < battery::kProgramCount; ++p)
    for (int i = 0; i < param::kCount; ++i)
      blob[stateBlob::kBankOffset + p * battery::kRecordBytes + battery::kRecordControllersOffset + i] =
          static_cast<std::uint8_t>(20 + i);
  ASSERT_TRUE(plugin->load(blob));
  ASSERT_TRUE(plugin->activate(44100, 1, kBlock));

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, nonFinite{0}, reported{0};
  std::thread audio([&] {
    std::mt19937 rng(7);
    std::vector<float> buffers(4 * kBlock);
    float* in[] = {buffers.data(), buffers.data() + kBlock};
    float* out[] = {buffers.data() + 2 * kBlock, buffers.data() + 3 * kBlock};
    clapEventList events, outEvents;
    while (!stop.load()) {
      for (std::uint32_t i = 0; i < 2 * kBlock; ++i) buffers[i] = static_cast<float>(rng() % 200) / 100.0f - 1.0f;
      events.clear();
      outEvents.clear();
      events.paramValue(0, static_cast<clap_id>(rng() % 6), static_cast<double>(rng() % 2));
      events.midi(rng() % kBlock, 0xB0, static_cast<std::uint8_t>(20 + rng() % 6), static_cast<std::uint8_t>(rng() % 128));
      plugin->process(in, 2, out, 2, kBlock, &events, &outEvents);
      reported += static_cast<long>(outEvents.size());
      for (std::uint32_t i = 2 * kBlock; i < 4 * kBlock; ++i)
        if (!std::isfinite(buffers[i])) ++nonFinite;
      ++blocks;
    }
  });

  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(BH_CLAP_THREADS_SECONDS);
  long rounds = 0;
  while (std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < param::kCount; ++i) {
      const double v = plugin->value(clapIdOf(i));
      EXPECT_FALSE(plugin->text(clapIdOf(i), v).empty());
      clap_param_info info;
      EXPECT_TRUE(plugin->paramInfo(static_cast<std::uint32_t>(i), &info));
    }
    const auto saved = plugin->save(23);
    EXPECT_EQ(saved.size(), stateBlob::kBytes);
    if (rounds % 3 == 0) {
      EXPECT_TRUE(plugin->load(saved, 17));
    }
    if (rounds % 5 == 0) {
      EXPECT_TRUE(loadFactoryPreset(*plugin, static_cast<int>(rounds / 5 % 5)));
    }
    host.pump(plugin->plugin(), 1);
    ++rounds;
  }
  stop = true;
  audio.join();
  plugin->stopProcessing();
  EXPECT_GT(blocks.load(), 0);
  EXPECT_GT(reported.load(), 0) << "learned moves reported";
  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_TRUE(host.misuses().empty()) << host.misuses().front();
  std::printf("[ threads ] %ld blocks beside %ld main-thread rounds\n", blocks.load(), rounds);
}
