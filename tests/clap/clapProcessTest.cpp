// The CLAP build processes like the VST 2 binary, bit for bit: every factory program, rates, block
// sizes from 1 to 4096, one channel on either side, and parameter events at block starts and inside
// blocks (where a VST 2 host would cut the block). Events of another space change nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/clap/clapFixture.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"

namespace {
struct processingCase {
  const char* name;
  double rate;
  int program;
  std::vector<int> blocks;
  std::uint32_t inputs, outputs;
};

const processingCase kCases[] = {
    {"program 0 at 44.1 kHz in 512s", 44100, 0, {512}, 2, 2},
    {"program 1 at 48 kHz in odd blocks", 48000, 1, {1, 7, 333, 4095, 64}, 2, 2},
    {"program 2 at 96 kHz in blocks of 1", 96000, 2, {1}, 2, 2},
    {"program 3 at 88.2 kHz in primes", 88200, 3, {13, 127, 1021}, 2, 2},
    {"program 4 at 192 kHz in 4096s", 192000, 4, {4096}, 2, 2},
    {"one input, two outputs", 44100, 1, {100, 37}, 1, 2},
    {"two inputs, one output", 44100, 3, {512, 5}, 2, 1},
    {"one input, one output", 96000, 4, {77}, 1, 1},
};

std::string caseName(const char* text) {
  std::string s = text;
  for (char& ch : s)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return s;
}

vstSetup referenceFor(double rate, int program, std::uint32_t inputs, std::uint32_t outputs) {
  vstSetup setup;
  setup.rate = static_cast<float>(rate);
  setup.program = program;
  setup.secondInput = inputs == 2;
  setup.secondOutput = outputs == 2;
  return setup;
}

class clapProcessing : public ClapTest, public ::testing::WithParamInterface<processingCase> {};

TEST_P(clapProcessing, MatchesTheVst2Binary) {
  const processingCase& c = GetParam();
  ASSERT_TRUE(loadFactoryPreset(*plugin, c.program));
  clapRenderSetup setup;
  setup.rate = c.rate;
  setup.inputChannels = c.inputs;
  setup.outputChannels = c.outputs;
  const auto input = lv2TestSignal(c.rate);
  const auto got = clapRender(*plugin, setup, input, c.blocks);
  const auto want = vstRender(referenceFor(c.rate, c.program, c.inputs, c.outputs), input, c.blocks);
  EXPECT_EQ(differingSamples(got, want), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, clapProcessing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return caseName(info.param.name); });

// Host changes on the box's scale, and the normalised values a VST 2 host sets for them (each a
// tenth that is exact in single precision, or a switch position).
struct change {
  std::size_t block;
  std::uint32_t frame;  // inside the block
  int param;
  double value;
  float normalised;
};
const change kChanges[] = {{3, 0, param::kDelay, 2.5, 0.25f},        {5, 0, param::kDepth, 10.0, 1.0f},
                           {8, 0, param::kInputSelector, 1.0, 1.0f}, {9, 0, param::kMicLevel, 7.5, 0.75f},
                           {12, 0, param::kPowerSwitch, 0.0, 0.0f},  {15, 0, param::kPowerSwitch, 1.0, 1.0f},
                           {17, 120, param::kRepeat, 5.0, 0.5f},     {17, 250, param::kDelay, 0.0, 0.0f},
                           {20, 299, param::kDepth, 1.25, 0.125f}};
const std::vector<int> kChangeBlocks = {300};

TEST_F(ClapTest, ParameterEventsActAtTheirFrameLikeSetParameterBeforeACut) {
  const auto input = lv2TestSignal(44100);
  const auto got = clapRender(*plugin, {}, input, kChangeBlocks, [](std::size_t b, clapEventList& events) {
    for (const change& ch : kChanges)
      if (ch.block == b) events.paramValue(ch.frame, clapIdOf(ch.param), ch.value);
  });
  // The VST 2 host cuts each block at the changes' frames.
  std::vector<int> cuts;
  std::vector<std::vector<const change*>> before;  // the changes before each cut block
  const std::size_t blocks = input.size() / 2 / 300 + 1;
  for (std::size_t b = 0; b < blocks; ++b) {
    std::uint32_t at = 0;
    std::vector<const change*> pending;
    for (const change& ch : kChanges) {
      if (ch.block != b) continue;
      if (ch.frame > at) {
        cuts.push_back(static_cast<int>(ch.frame - at));
        before.push_back(pending);
        pending.clear();
        at = ch.frame;
      }
      pending.push_back(&ch);
    }
    cuts.push_back(static_cast<int>(300 - at));
    before.push_back(pending);
  }
  const auto want = vstRender(vstSetup{}, input, cuts, [&](std::size_t b, Plugin& p) {
    if (b < before.size())
      for (const change* ch : before[b]) p.setParameter(ch->param, ch->normalised);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
  for (const change* ch : {&kChanges[7], &kChanges[8]}) EXPECT_DOUBLE_EQ(plugin->value(clapIdOf(ch->param)), ch->value);
}

TEST_F(ClapTest, EventsOfAnotherSpaceOrUnknownIdsChangeNothing) {
  const auto input = lv2TestSignal(44100, 0.2);
  const auto quiet = clapRender(*plugin, {}, input, {256});
  auto other = fresh();
  const auto got = clapRender(*other, {}, input, {256}, [](std::size_t b, clapEventList& events) {
    if (b % 3 != 1) return;
    for (int i = 0; i < param::kCount; ++i) events.paramValue(0, clapIdOf(i), 0.0, 0, 7);
    events.paramValue(0, 6, 1.0);
    events.paramValue(0, CLAP_INVALID_ID, 1.0);
    events.midi(0, 0xB0, 1, 127, 7);
  });
  EXPECT_EQ(differingSamples(got, quiet), 0u);
  for (int i = 0; i < param::kCount; ++i)
    EXPECT_EQ(other->value(clapIdOf(i)), plugin->value(clapIdOf(i))) << param::kNames[i];
}

// A block with no channels on a side, or no frames, is harmless.
TEST_F(ClapTest, EmptyBlocksAndMissingBuffersAreHarmless) {
  ASSERT_TRUE(plugin->activate(48000, 1, 512));
  std::vector<float> buffer(512, 0.25f);
  float* channels[] = {buffer.data(), buffer.data()};
  clapEventList events;
  events.paramValue(0, clapIdOf(param::kDelay), 3.0);
  EXPECT_EQ(plugin->process(channels, 2, channels, 2, 0, &events), CLAP_PROCESS_CONTINUE);
  EXPECT_DOUBLE_EQ(plugin->value(clapIdOf(param::kDelay)), 3.0) << "an event in a block of no frames still counts";
  EXPECT_EQ(plugin->process(channels, 0, channels, 2, 512), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(plugin->process(channels, 2, channels, 0, 512), CLAP_PROCESS_CONTINUE);
}
}  // namespace
