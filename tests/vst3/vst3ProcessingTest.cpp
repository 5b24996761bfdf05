// The VST 3 build processes like the VST 2 binary, bit for bit: every program chosen by the
// selector parameter and by state, rates, block sizes from 1 to 4096, mono on either side,
// parameter changes at block starts; activation starts from silence while setProcessing keeps the
// tail; 64-bit samples are refused without touching a buffer.
#include <cctype>
#include <cmath>
#include <cstring>

#include "tests/support/caseNames.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"
#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

namespace {
struct processingCase {
  const char* name;
  double rate;
  int program;
  vst3Setup::programWay way;
  std::vector<int> blocks;
  bool secondInput, secondOutput;
};

const processingCase kCases[] = {
    {"program 0 at 44.1 kHz in 512s", 44100, 0, vst3Setup::byParameter, {512}, true, true},
    {"program 1 at 48 kHz in odd blocks", 48000, 1, vst3Setup::byParameter, {1, 7, 333, 4095, 64}, true, true},
    {"program 2 at 96 kHz in blocks of 1", 96000, 2, vst3Setup::byParameter, {1}, true, true},
    {"program 3 at 88.2 kHz in primes", 88200, 3, vst3Setup::byParameter, {13, 127, 1021}, true, true},
    {"program 4 at 192 kHz in 4096s", 192000, 4, vst3Setup::byParameter, {4096, 3}, true, true},
    {"program 0 by state", 44100, 0, vst3Setup::byState, {256}, true, true},
    {"program 1 by state", 48000, 1, vst3Setup::byState, {100, 4096}, true, true},
    {"program 2 by state", 44100, 2, vst3Setup::byState, {2, 999}, true, true},
    {"program 3 by state", 96000, 3, vst3Setup::byState, {64}, true, true},
    {"program 4 by state", 44100, 4, vst3Setup::byState, {1, 2, 3, 4096}, true, true},
    {"mono in, stereo out", 44100, 1, vst3Setup::byParameter, {100, 37}, false, true},
    {"stereo in, mono out", 44100, 3, vst3Setup::byParameter, {512, 5}, true, false},
    {"mono in, mono out", 96000, 4, vst3Setup::byState, {77}, false, false},
};

class vst3Processing : public ::testing::TestWithParam<processingCase> {};

TEST_P(vst3Processing, MatchesTheVst2Binary) {
  const processingCase& c = GetParam();
  auto library = openBundle();
  ASSERT_TRUE(library);
  vst3Setup setup3;
  setup3.rate = c.rate;
  setup3.program = c.program;
  setup3.way = c.way;
  setup3.secondInput = c.secondInput;
  setup3.secondOutput = c.secondOutput;
  const auto input = lv2TestSignal(c.rate);
  const auto got = vst3Render(*library, setup3, input, c.blocks);

  vstSetup setup;
  setup.rate = static_cast<float>(c.rate);
  setup.program = c.program;
  setup.secondInput = c.secondInput;
  setup.secondOutput = c.secondOutput;
  const auto want = vstRender(setup, input, c.blocks);
  EXPECT_EQ(differingSamples(got, want), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, vst3Processing, ::testing::ValuesIn(kCases), byCaseName());
}  // namespace

// A parameter change reaches the effect at the start of the block it comes with: the same as a
// VST 2 host's setParameter before that block. Offsets inside the block act at its start too.
TEST(vst3Parameters, ChangesActAtTheBlockStartLikeSetParameter) {
  struct change {
    std::size_t block;
    int param;
    float value;
    int offset;
  };
  const change changes[] = {{3, 1, 0.25f, 0},  {5, 3, 1.0f, 17}, {8, 4, 1.0f, 0},
                            {9, 0, 0.73f, 76}, {12, 5, 0.0f, 0}, {15, 5, 1.0f, 1}};
  const std::vector<int> blocks = {300, 1, 77};
  const auto input = lv2TestSignal(44100);
  auto library = openBundle();
  ASSERT_TRUE(library);
  vst3Setup setup3;
  setup3.program = 2;
  const auto got = vst3Render(*library, setup3, input, blocks, [&](std::size_t b, instance& plugin) {
    for (const change& c : changes)
      if (c.block == b) plugin.changes.add(static_cast<ParamID>(c.param), c.value, c.offset);
  });
  vstSetup setup;
  setup.program = 2;
  const auto want = vstRender(setup, input, blocks, [&](std::size_t b, Plugin& plugin) {
    for (const change& c : changes)
      if (c.block == b) plugin.setParameter(c.param, c.value);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

namespace {
// Blocks of a burst or of silence through one instance, at program 2 (its echo rings long).
struct tailFixture : vst3Test {
  static constexpr int kBlock = 512;
  std::vector<float> in0 = std::vector<float>(kBlock), in1 = std::vector<float>(kBlock);
  std::vector<float> out0 = std::vector<float>(kBlock), out1 = std::vector<float>(kBlock);
  std::vector<float> block(instance& on, bool burst) {
    for (int i = 0; i < kBlock; ++i) in0[i] = in1[i] = burst ? 0.5f * std::sin(0.05f * i) : 0.0f;
    float* ins[] = {in0.data(), in1.data()};
    float* outs[] = {out0.data(), out1.data()};
    EXPECT_EQ(on.process(ins, 2, outs, 2, kBlock), kResultOk);
    std::vector<float> both(out0);
    both.insert(both.end(), out1.begin(), out1.end());
    return both;
  }
  void startAtProgram2(instance& on) {
    ASSERT_TRUE(on.start(44100.0, kBlock));
    on.changes.add(vst3Facts::kProgramParamId, programValue(2));
  }
};
}  // namespace

// What a new instance gives on silence is what "no tail" sounds like.
TEST_F(tailFixture, SetActiveStartsFromSilenceAndSetProcessingKeepsTheTail) {
  auto fresh = newInstance();
  ASSERT_TRUE(fresh);
  startAtProgram2(*fresh);
  const auto silent = block(*fresh, false);

  startAtProgram2(*plugin);
  for (int b = 0; b < 4; ++b) block(*plugin, true);
  EXPECT_GT(differingSamples(block(*plugin, false), silent), 0u) << "the echo rings after the input stops";

  plugin->processor->setProcessing(0);
  plugin->processor->setProcessing(1);
  EXPECT_GT(differingSamples(block(*plugin, false), silent), 0u) << "setProcessing keeps the tail";

  plugin->stop();
  ASSERT_TRUE(plugin->start(44100.0, kBlock));
  EXPECT_EQ(differingSamples(block(*plugin, false), silent), 0u)
      << "setActive(true) after setActive(false) starts from silence";
}

TEST_F(vst3Test, SixtyFourBitProcessingIsRefusedUntouched) {
  ASSERT_TRUE(plugin->start(44100.0, 64));
  double in[64], out[64];
  for (double& s : in) s = 0.5;
  for (double& s : out) s = 7.0;
  double* ins[] = {in, in};
  double* outs[] = {out, out};
  AudioBusBuffers inBus{}, outBus{};
  inBus.numChannels = outBus.numChannels = 2;
  inBus.channelBuffers64 = ins;
  outBus.channelBuffers64 = outs;
  ProcessData data{};
  data.symbolicSampleSize = kSample64;
  data.numSamples = 64;
  data.numInputs = data.numOutputs = 1;
  data.inputs = &inBus;
  data.outputs = &outBus;
  EXPECT_NE(plugin->processor->process(&data), kResultOk);
  for (double s : out) ASSERT_EQ(s, 7.0);
}

// A host that only flushes parameter changes: no buffers, no samples; the change still applies.
TEST_F(vst3Test, AFlushWithoutAudioAppliesTheChanges) {
  ASSERT_TRUE(plugin->start(44100.0, 64));
  plugin->changes.add(1, 0.5);
  ProcessData data{};
  data.symbolicSampleSize = kSample32;
  data.inputParameterChanges = &plugin->changes;
  EXPECT_EQ(plugin->processor->process(&data), kResultOk);
  EXPECT_NEAR(plugin->value(1), 0.5, 1e-6);
}
