// The host's threads on the VST 3 build: an audio thread processing with parameter changes,
// controllers and program changes while the UI thread reads and writes values, texts and state,
// as hosts do (a state may be saved or loaded while processing). Run under ThreadSanitizer
// (label threads); the results must also stay sane.
#include <atomic>
#include <cmath>
#include <random>
#include <thread>

#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

TEST_F(vst3Test, TheUiThreadMeetsTheAudioThread) {
  constexpr int kBlock = 128;
  constexpr int kUiRounds = 3000;
  ASSERT_TRUE(plugin->start(44100.0, kBlock));
  const auto savedState = plugin->componentState();
  std::atomic<bool> done{false};
  std::atomic<long> blocks{0};

  std::thread audio([&] {
    std::mt19937 rng(3);
    std::vector<float> in0(kBlock), in1(kBlock), out0(kBlock), out1(kBlock);
    for (int i = 0; i < kBlock; ++i) in0[i] = in1[i] = 0.3f * std::sin(0.02f * i);
    float* ins[] = {in0.data(), in1.data()};
    float* outs[] = {out0.data(), out1.data()};
    while (!done.load()) {
      for (int e = static_cast<int>(rng() % 4); e > 0; --e) {
        const int kind = static_cast<int>(rng() % 3);
        const ParamID id = kind == 0 ? 0x1000u : kind == 1 ? static_cast<ParamID>(rng() % 6) : 0x2000u + rng() % 128;
        plugin->changes.add(id, (rng() % 1001) / 1000.0, static_cast<int32>(rng() % kBlock));
      }
      EXPECT_EQ(plugin->process(ins, 2, outs, 2, kBlock), kResultOk);
      for (int i = 0; i < kBlock; ++i) ASSERT_TRUE(std::isfinite(out0[i]) && std::isfinite(out1[i]));
      blocks.fetch_add(1);
    }
  });

  // The two meet only once the audio thread runs (a thread starts slowly under Wine).
  while (blocks.load() == 0) std::this_thread::yield();
  std::mt19937 rng(4);
  for (int round = 0; round < kUiRounds; ++round) {
    const ParamID id = static_cast<ParamID>(rng() % 6);
    const double v = plugin->value(id);
    EXPECT_TRUE(v >= 0.0 && v <= 1.0);
    EXPECT_NE(plugin->text(id, (rng() % 101) / 100.0), "<none>");
    plugin->controller->setParamNormalized(id, (rng() % 101) / 100.0);
    if (round % 7 == 0) plugin->controller->setParamNormalized(0x1000, programValue(static_cast<int>(rng() % 5)));
    if (round % 5 == 0) EXPECT_EQ(plugin->componentState().size(), savedState.size());
    if (round % 11 == 0) EXPECT_EQ(plugin->loadComponentState(savedState, 7), kResultOk);
    ParameterInfo info{};
    EXPECT_EQ(plugin->controller->getParameterInfo(static_cast<int32>(rng() % 135), &info), kResultOk);
    String128 name{};
    EXPECT_EQ(plugin->units->getProgramName(1, static_cast<int32>(rng() % 5), name), kResultOk);
  }
  done.store(true);
  audio.join();
  plugin->stop();
}
