// The effect adapter with a format's threads at once: the audio thread runs blocks with host values,
// learned controllers and the queued editor gestures taken, while the main thread reads values and
// texts, drives editor gestures and learning, switches programs and saves and loads the state blob.
// Run under ThreadSanitizer this must stay silent; every output stays finite and the gestures taken
// stay balanced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "adapter/effectAdapter.h"
#include "shell/tinecho.h"

namespace {
constexpr auto kRunTime = std::chrono::seconds(2);
constexpr std::uint32_t kFrames = 32;
}  // namespace

TEST(AdapterThreads, AudioAndMainThreadsTogether) {
  auto adapter = effectAdapter::create(44100.0);
  ASSERT_TRUE(adapter);
  adapter->queueGestures(true);
  adapter->activate();
  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0}, nonFinite{0}, unbalanced{0};

  std::thread audio([&] {
    std::vector<float> left(kFrames, 0.25f), right(kFrames, -0.25f), outLeft(kFrames), outRight(kFrames);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    int open[param::kCount] = {};
    effectAdapter::learnedMove moves[param::kCount];
    for (long b = 0; !stop.load(); ++b) {
      if (b % 7 == 0) adapter->hostValue(static_cast<int>(b % param::kCount), static_cast<double>(b % 11));
      const std::uint8_t cc[3] = {0xB0, static_cast<std::uint8_t>(20 + b % 3), static_cast<std::uint8_t>(b % 128)};
      adapter->midi(cc, 3, 0);
      adapter->process(in, 2, out, b % 5 == 0 ? 1 : 2, kFrames);
      adapter->takeLearnedMoves(moves);
      effectAdapter::gesture g{};
      while (adapter->takeGesture(&g)) {
        if (g.what == effectAdapter::gesture::kBegin) ++open[g.index];
        if (g.what == effectAdapter::gesture::kEnd && --open[g.index] < 0) unbalanced.fetch_add(1);
      }
      for (std::uint32_t i = 0; i < kFrames; ++i)
        if (!std::isfinite(outLeft[i]) || !std::isfinite(outRight[i])) nonFinite.fetch_add(1);
      if (b % 64 == 0) adapter->reset();
      blocks.fetch_add(1);
    }
  });

  tinecho& effect = adapter->effectForTests();
  const auto end = std::chrono::steady_clock::now() + kRunTime;
  for (int round = 0; std::chrono::steady_clock::now() < end; ++round) {
    const int index = round % param::kCount;
    char text[16];
    adapter->valueText(index, adapter->value(index), text, sizeof text);
    adapter->showInEditor(index, adapter->defaultValue(index));
    effect.beginEdit(index);
    effect.setParameterAutomated(index, static_cast<float>(round % 10) / 9.0f);
    effect.endEdit(index);
    switch (round % 6) {
      case 0:
        adapter->selectProgram(round % pluginInfo::kProgramCount);
        break;
      case 1: {
        stateBlob::bytes blob;
        adapter->saveState(blob);
        adapter->loadState(blob.data(), blob.size());
        break;
      }
      case 2:
        effect.toggleLearn(index);
        break;
      default:
        adapter->takeAssignmentChange();
        break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  stop.store(true);
  audio.join();
  EXPECT_GT(blocks.load(), 100);
  EXPECT_EQ(nonFinite.load(), 0);
  EXPECT_EQ(unbalanced.load(), 0);
}
