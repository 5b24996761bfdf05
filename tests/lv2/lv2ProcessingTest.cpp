// The LV2 build processes like the VST 2 binary, bit for bit: factory presets loaded as a host
// loads them, rates, odd block sizes, one input or one output connected, control port changes
// between blocks, and an activate after a deactivate, which starts from silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/caseNames.h"
#include "tests/lv2/lv2Host.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"
#include "shell/programRecord.h"

namespace {
struct processingCase {
  const char* name;
  float rate;
  int program;
  std::vector<int> blocks;
  bool secondInput, secondOutput;
};

const processingCase kCases[] = {
    {"program 0 at 44.1 kHz in 512s", 44100, 0, {512}, true, true},
    {"program 1 at 48 kHz in odd blocks", 48000, 1, {1, 7, 333, 4095, 64}, true, true},
    {"program 2 at 96 kHz in blocks of 1", 96000, 2, {1}, true, true},
    {"program 3 at 88.2 kHz in primes", 88200, 3, {13, 127, 1021}, true, true},
    {"program 4 at 192 kHz", 192000, 4, {256, 3}, true, true},
    {"one input, two outputs", 44100, 1, {100, 37}, false, true},
    {"two inputs, one output", 44100, 3, {512, 5}, true, false},
    {"one input, one output", 96000, 4, {77}, false, false},
};

class lv2Processing : public ::testing::TestWithParam<processingCase> {};

TEST_P(lv2Processing, MatchesTheVst2Binary) {
  const processingCase& c = GetParam();
  lv2World world;
  lv2Instance lv2(world, c.rate);
  ASSERT_TRUE(lv2.valid());
  ASSERT_TRUE(lv2.loadPreset(c.program));
  EXPECT_EQ(lv2.program(), c.program) << "the current program follows the preset";
  lv2.connectSecond(false, c.secondInput);
  lv2.connectSecond(true, c.secondOutput);
  const auto input = lv2TestSignal(c.rate);
  const auto got = lv2.process(input, c.blocks);

  vstSetup setup;
  setup.rate = c.rate;
  setup.program = c.program;
  setup.secondInput = c.secondInput;
  setup.secondOutput = c.secondOutput;
  const auto want = vstRender(setup, input, c.blocks);
  EXPECT_EQ(differingSamples(got, want), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, lv2Processing, ::testing::ValuesIn(kCases), byCaseName());
}  // namespace

// A control port change reaches the effect once, at the start of the next block, with the
// normalised value the port stands for: the same as a VST 2 host's setParameter before that block.
TEST(lv2Controls, PortChangesActAtTheNextBlockLikeSetParameter) {
  struct change {
    std::size_t block;
    int param;
    float port;
  };
  const change changes[] = {{3, 1, 2.5f}, {5, 3, 10.0f}, {8, 4, 1.0f}, {9, 0, 7.3f}, {12, 5, 0.0f}, {15, 5, 1.0f}};
  const std::vector<int> blocks = {300, 1, 77};
  const auto input = lv2TestSignal(44100);

  lv2World world;
  lv2Instance lv2(world, 44100);
  ASSERT_TRUE(lv2.valid());
  const auto got = lv2.process(input, blocks, [&](std::size_t b) {
    for (const change& ch : changes)
      if (ch.block == b) lv2.setControl(ch.param, ch.port);
  });
  const auto want = vstRender(vstSetup{}, input, blocks, [&](std::size_t b, Plugin& plugin) {
    for (const change& ch : changes)
      if (ch.block == b) plugin.setParameter(ch.param, lv2Ports::portToNormalised(ch.param, ch.port));
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

// A host that sets a preset's port values without its state (lv2apply, a host without state
// support) still gets the program's own floats in the current program.
TEST(lv2Controls, PresetPortValuesAloneGiveTheProgramsOwnValues) {
  lv2World world;
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    lv2Instance lv2(world, 44100);
    ASSERT_TRUE(lv2.valid());
    const auto values = world.presetValues(p);
    for (int i = 0; i < lv2Ports::kControlCount; ++i) lv2.setControl(i, values.at(param::kTable[i].symbol));
    lv2.process(std::vector<float>(2, 0.0f), {1});
    const auto bank = lv2.bank();
    ASSERT_EQ(bank.size(), kBankBytes);
    for (int i = 0; i < lv2Ports::kControlCount; ++i) {
      const std::size_t at = kRecordValuesOffset + i * sizeof(float);
      EXPECT_EQ(std::memcmp(&bank[at], &bank[p * kProgramRecordBytes + at], sizeof(float)), 0)
          << "program " << p << " parameter " << i;
    }
  }
}

namespace {
struct restartCase {
  const char* name;
  int program;
  float rate;
  std::vector<std::size_t> restartBefore;  // blocks before which the host deactivates and activates
};

// The test signal's burst fills the first quarter; its echo rings on into the silence after it.
const restartCase kRestarts[] = {
    {"the first activate alone", 3, 44100, {}},
    {"deactivate and activate before the first block", 3, 44100, {0}},
    {"a restart in the burst", 1, 48000, {20}},
    {"a restart in the tail", 3, 44100, {60}},
    {"two restarts", 4, 96000, {30, 101}},
};

class lv2Restart : public ::testing::TestWithParam<restartCase> {};

// After each restart the instance sounds like a VST 2 instance just started on the rest of the
// signal: no tail from before. The first activate after instantiation changes nothing.
TEST_P(lv2Restart, StartsFromSilenceLikeANewInstance) {
  const restartCase& c = GetParam();
  constexpr int kBlock = 256;
  lv2World world;
  lv2Instance lv2(world, c.rate);
  ASSERT_TRUE(lv2.loadPreset(c.program));
  const auto input = lv2TestSignal(c.rate);
  const auto got = lv2.process(input, {kBlock}, [&](std::size_t b) {
    if (std::count(c.restartBefore.begin(), c.restartBefore.end(), b)) {
      lv2.deactivate();
      lv2.activate();
    }
  });

  vstSetup setup;
  setup.rate = c.rate;
  setup.program = c.program;
  std::vector<float> want;
  std::vector<std::size_t> starts = {0};
  for (std::size_t b : c.restartBefore) starts.push_back(std::min(input.size(), 2 * kBlock * b));
  starts.push_back(input.size());
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    const std::vector<float> part(input.begin() + starts[k], input.begin() + starts[k + 1]);
    const auto rendered = vstRender(setup, part, {kBlock});
    want.insert(want.end(), rendered.begin(), rendered.end());
  }
  EXPECT_EQ(differingSamples(got, want), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, lv2Restart, ::testing::ValuesIn(kRestarts), byCaseName());
}  // namespace

// An impulse, deactivate, activate: what was an echo at -25 dBFS and more is exact silence.
TEST(lv2Activation, AnImpulsesEchoIsGoneAfterARestart) {
  lv2World world;
  for (bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "restarted" : "running on");
    lv2Instance lv2(world, 44100);
    std::vector<float> impulse(2 * 512, 0.0f);
    impulse[0] = impulse[1] = 1.0f;
    lv2.process(impulse, {512});
    if (restart) {
      lv2.deactivate();
      lv2.activate();
    }
    const auto after = lv2.process(std::vector<float>(2 * 44100, 0.0f), {512});
    float loudest = 0.0f;
    for (float y : after) loudest = std::max(loudest, std::fabs(y));
    if (restart) {
      EXPECT_EQ(loudest, 0.0f);
    } else {
      EXPECT_GT(loudest, std::pow(10.0f, -25.0f / 20.0f)) << "the tail a restart must drop: " << loudest;
    }
  }
}
