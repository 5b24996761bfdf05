// The reliability battery's lifecycle, rate, block-size, bad-input and parameter cases on the LV2
// build. Each case runs the same work through the bundle and through the VST 2 binary, which the
// battery itself holds to its promises, and asks for the same bits; finite input must give finite
// output throughout. Run under ASan and UBSan by the sanitizer build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/caseNames.h"
#include "tests/lv2/lv2Host.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"

namespace {
constexpr int kDelay = 1, kRepeat = 2, kDepth = 3;

std::size_t firstNonFinite(const std::vector<float>& s, std::size_t from = 0) {
  for (std::size_t i = from; i < s.size(); ++i)
    if (!std::isfinite(s[i])) return i;
  return s.size();
}

}  // namespace

// ---- Lifecycle ---------------------------------------------------------------------------------

TEST(lv2BatteryLifecycle, InstantiateAndFreeOverAndOver) {
  // lilv loads the binary at instantiation and unloads it with the last instance.
  lv2World world;
  for (int round = 0; round < 50; ++round) {
    lv2Instance lv2(world, 44100);
    ASSERT_TRUE(lv2.valid()) << "round " << round;
    const auto out = lv2.process(lv2TestSignal(44100, 0.002), {64});
    ASSERT_EQ(firstNonFinite(out), out.size());
  }
}

TEST(lv2BatteryLifecycle, EightInstancesLiveAtOnceAndFreeInAnyOrder) {
  lv2World world;
  std::vector<std::unique_ptr<lv2Instance>> instances;
  for (int i = 0; i < 8; ++i) instances.push_back(std::make_unique<lv2Instance>(world, 44100));
  const auto input = lv2TestSignal(44100, 0.01);
  const auto want = instances[0]->process(input, {64});
  for (int i = 1; i < 8; ++i) EXPECT_EQ(differingSamples(instances[i]->process(input, {64}), want), 0u);
  for (int i : {3, 4, 0, 7, 1, 6, 2, 5}) {
    instances[i].reset();
    for (auto& p : instances) {
      if (!p) continue;
      ASSERT_EQ(firstNonFinite(p->process(input, {64})), input.size());
    }
  }
}

// A restart before every block: each block sounds as the first block of a new instance would.
TEST(lv2BatteryLifecycle, DeactivateActivateStormStartsEveryBlockFromSilence) {
  constexpr int kBlock = 64;
  lv2World world;
  lv2Instance stormed(world, 44100);
  const auto input = lv2TestSignal(44100, 0.1);
  const auto got = stormed.process(input, {kBlock}, [&](std::size_t) {
    stormed.deactivate();
    stormed.activate();
  });
  for (std::size_t at = 0; at < input.size(); at += 2 * kBlock) {
    const std::vector<float> part(input.begin() + at, input.begin() + std::min(input.size(), at + 2 * kBlock));
    const std::vector<float> block(got.begin() + at, got.begin() + at + part.size());
    ASSERT_EQ(differingSamples(block, vstRender(vstSetup{}, part, {kBlock})), 0u) << "frame " << at / 2;
  }
}

TEST(lv2BatteryLifecycle, StateBeforeAnyRunAndRestoreBeforeActivate) {
  lv2World world;
  lv2Instance first(world, 48000);
  const lv2State saved = first.save();
  ASSERT_EQ(saved.size(), 4u);
  lv2Instance second(world, 48000);
  second.deactivate();
  EXPECT_EQ(second.restore(saved), LV2_STATE_SUCCESS);
  second.activate();
  EXPECT_EQ(second.save(), saved);
}

// ---- Rates ---------------------------------------------------------------------------------------

struct rateCase {
  const char* name;
  double rate;
};

class lv2BatteryRate : public ::testing::TestWithParam<rateCase> {};

// The longest settings (Delay, Repeat and Depth at the top) at any rate a host may run, and rates
// no host should send, which the effect ignores in both builds.
TEST_P(lv2BatteryRate, LongestSettingsMatchTheVst2Binary) {
  const rateCase& c = GetParam();
  lv2World world;
  lv2Instance lv2(world, c.rate);
  ASSERT_TRUE(lv2.valid());
  for (int i : {kDelay, kRepeat, kDepth}) lv2.setControl(i, param::kSliderScale);
  const double signalRate = std::isfinite(c.rate) && c.rate > 1000 && c.rate < 800000 ? c.rate : 44100;
  const auto input = lv2TestSignal(signalRate, 0.3);
  const auto got = lv2.process(input, {512, 77});
  ASSERT_EQ(firstNonFinite(got), got.size());
  vstSetup setup;
  setup.rate = static_cast<float>(c.rate);
  const auto want = vstRender(setup, input, {512, 77}, [](std::size_t b, Plugin& p) {
    if (b == 0)
      for (int i : {kDelay, kRepeat, kDepth}) p.setParameter(i, 1.0f);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rates, lv2BatteryRate,
                         ::testing::Values(rateCase{"8 kHz", 8000}, rateCase{"22.05 kHz", 22050},
                                           rateCase{"44.1 kHz", 44100}, rateCase{"47999.5 Hz", 47999.5},
                                           rateCase{"88.2 kHz", 88200}, rateCase{"96 kHz", 96000},
                                           rateCase{"176.4 kHz", 176400}, rateCase{"192 kHz", 192000},
                                           rateCase{"384 kHz", 384000}, rateCase{"768 kHz", 768000},
                                           rateCase{"zero", 0}, rateCase{"negative", -44100},
                                           rateCase{"NaN", NAN}, rateCase{"infinite", INFINITY},
                                           rateCase{"10 MHz", 1e7}),
                         byCaseName());

// ---- Block sizes ---------------------------------------------------------------------------------

TEST(lv2BatteryBlocks, AnySizesGiveTheBitsOfOneLongBlock) {
  const auto input = lv2TestSignal(44100, 0.5);
  lv2World world;
  lv2Instance whole(world, 44100, 1 << 15);
  const auto want = whole.process(input, {1 << 15});
  const std::vector<std::vector<int>> patterns = {{1}, {2, 3}, {7, 1, 4095}, {4096}, {511, 513}, {17, 1000, 1, 64}};
  for (const auto& blocks : patterns) {
    lv2Instance lv2(world, 44100);
    EXPECT_EQ(differingSamples(lv2.process(input, blocks), want), 0u) << "first block " << blocks[0];
  }
}

TEST(lv2BatteryBlocks, ZeroFrameRunsWriteNothingAndChangeNothing) {
  lv2World world;
  lv2Instance lv2(world, 44100), steady(world, 44100);
  const auto input = lv2TestSignal(44100, 0.2);
  const auto got = lv2.process(input, {100}, [&](std::size_t) { lv2.runOwnBuffers(0); });
  EXPECT_EQ(differingSamples(got, steady.process(input, {100})), 0u);
}

TEST(lv2BatteryBlocks, InPlaceBuffersGiveTheBitsOfSeparateOnes) {
  const auto input = lv2TestSignal(44100, 0.3);
  lv2World world;
  for (int program = 0; program < 5; ++program) {
    lv2Instance separate(world, 44100), inPlace(world, 44100);
    ASSERT_TRUE(separate.loadPreset(program));
    ASSERT_TRUE(inPlace.loadPreset(program));
    inPlace.processInPlace(true);
    EXPECT_EQ(differingSamples(inPlace.process(input, {333, 1}), separate.process(input, {333, 1})), 0u)
        << "program " << program;
  }
}

// ---- Bad input samples ---------------------------------------------------------------------------

struct badSample {
  const char* name;
  float value;
};

class lv2BatteryBadInput : public ::testing::TestWithParam<badSample> {};

// The host's bad samples may pass through the dry term; from the first good sample on, everything
// is finite, and the bits are the VST 2 binary's.
TEST_P(lv2BatteryBadInput, EchoGoesOnFiniteLikeTheVst2Binary) {
  auto input = lv2TestSignal(44100, 0.5);
  const std::size_t badFrom = 2 * 5000, badTo = badFrom + 2 * 300;
  for (std::size_t i = badFrom; i < badTo; ++i)
    if (i % 3 == 0) input[i] = GetParam().value;
  lv2World world;
  lv2Instance lv2(world, 44100);
  const auto got = lv2.process(input, {128});
  EXPECT_EQ(firstNonFinite(got, badTo), got.size());
  EXPECT_EQ(differingSamples(got, vstRender(vstSetup{}, input, {128})), 0u);
}

INSTANTIATE_TEST_SUITE_P(Samples, lv2BatteryBadInput,
                         ::testing::Values(badSample{"subnormal", 1e-40f}, badSample{"nan", NAN},
                                           badSample{"inf", INFINITY}, badSample{"minus_inf", -INFINITY},
                                           badSample{"huge", FLT_MAX}, badSample{"minus_huge", -FLT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Parameter values ----------------------------------------------------------------------------

// Hosts and automation lanes send any float to a control port: the edges of its range, values
// outside it, huge ones, NaN and infinities. Each reaches the effect as the VST 2 host's
// setParameter would, and finite input still gives finite output.
TEST(lv2BatteryParameters, AnyPortValueActsLikeTheVst2Binary) {
  const float values[] = {0.0f, 10.0f, 1.0f, -1.0f, 20.0f, 1e30f, -1e30f, NAN, INFINITY, -INFINITY,
                          FLT_MAX, -FLT_MAX, FLT_MIN, 1e-45f, 0.5f, 4.9999995f, 1e5f, -1e4f, -0.0f};
  constexpr int kBlock = 97, kBlocksPerValue = 9;
  auto input = lv2TestSignal(44100, 0.03);
  input.resize(2 * kBlock * kBlocksPerValue);
  lv2World world;
  for (int param = 0; param < lv2Ports::kControlCount; ++param) {
    lv2Instance lv2(world, 44100);
    std::vector<float> got;
    for (float v : values) {
      lv2.setControl(param, v);
      const auto out = lv2.process(input, {kBlock});
      ASSERT_EQ(firstNonFinite(out), out.size()) << "parameter " << param << " port value " << v;
      got.insert(got.end(), out.begin(), out.end());
    }
    std::vector<float> repeated;
    for (std::size_t k = 0; k < std::size(values); ++k) repeated.insert(repeated.end(), input.begin(), input.end());
    const auto want = vstRender(vstSetup{}, repeated, {kBlock}, [&](std::size_t b, Plugin& p) {
      if (b % kBlocksPerValue == 0)
        p.setParameter(param, lv2Ports::portToNormalised(param, values[b / kBlocksPerValue]));
    });
    EXPECT_EQ(differingSamples(got, want), 0u) << "parameter " << param;
  }
}
