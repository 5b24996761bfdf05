// Channel configuration: the two pin queries, at construction and on every resume, decide how many
// inputs and outputs the echo serves.
#include <vector>

#include "tests/support/pluginFixture.h"

namespace {
std::vector<HostCall> pinQueries(const Host& host) { return host.callsOf(audioMasterPinConnected); }

// Marks samples that were not written. Written silence still counts as written, since 0 differs
// from this value.
constexpr float kUntouched = 12345.0f;

// Runs one block of a constant signal and answers which outputs were written.
struct BlockResult {
  bool wroteOutput0;
  bool wroteOutput1;
};
BlockResult runBlock(Plugin& plugin) {
  constexpr int kFrames = 64;
  std::vector<float> in0(kFrames, 0.25f), in1(kFrames, -0.25f);
  std::vector<float> out0(kFrames, kUntouched), out1(kFrames, kUntouched);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  // Both output buffers are handed over even when one pin is connected, so an unwanted write to
  // the second shows up in it.
  plugin.process(ins, outs, kFrames);
  BlockResult r{false, false};
  for (int i = 0; i < kFrames; ++i) {
    r.wroteOutput0 |= out0[i] != kUntouched;
    r.wroteOutput1 |= out1[i] != kUntouched;
  }
  return r;
}
}  // namespace

using ChannelTest = PluginTest;

TEST_F(ChannelTest, ConstructionAsksForTheSecondInputAndOutputPin) {
  auto queries = pinQueries(host);
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].index, 1);
  EXPECT_EQ(queries[0].value, 0);  // input
  EXPECT_EQ(queries[1].index, 1);
  EXPECT_EQ(queries[1].value, 1);  // output
  // The query is made during construction, yet it must already carry the effect pointer.
  EXPECT_NE(queries[0].effect, nullptr);
}

TEST_F(ChannelTest, ResumeAsksAgainAndSuspendAsksNothing) {
  // Construction has already made its two queries; without clearing, they would be counted with
  // those of resume().
  host.clearCalls();
  plugin->suspend();
  EXPECT_TRUE(host.calls().empty());
  plugin->resume();
  auto calls = host.calls();
  ASSERT_EQ(calls.size(), 2u);  // the two pin queries and nothing else
  EXPECT_EQ(calls[0].opcode, audioMasterPinConnected);
  EXPECT_EQ(calls[1].opcode, audioMasterPinConnected);
  EXPECT_EQ(calls[0].value, 0);
  EXPECT_EQ(calls[1].value, 1);
}

TEST_F(ChannelTest, OneConnectedOutputLeavesTheSecondUnwritten) {
  EXPECT_TRUE(runBlock(*plugin).wroteOutput1);
  // The first argument selects the outputs and the second is the pin index. The plug-in works from
  // the answer to its last query, so the change waits for resume().
  host.setPinConnected(true, 1, false);
  EXPECT_TRUE(runBlock(*plugin).wroteOutput1) << "nothing changes before the next resume";
  plugin->resume();
  BlockResult mono = runBlock(*plugin);
  EXPECT_TRUE(mono.wroteOutput0);
  EXPECT_FALSE(mono.wroteOutput1);
  host.setPinConnected(true, 1, true);
  plugin->resume();
  EXPECT_TRUE(runBlock(*plugin).wroteOutput1);
}

TEST(ChannelConfiguration, AHostWithOneOutputFromTheStart) {
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  Host host;
  // The pin has to be set before create(), which makes the queries. The fixture's plug-in already
  // exists when a test body starts, so this test uses a host of its own.
  host.setPinConnected(true, 1, false);
  auto plugin = Plugin::create(library, host);
  ASSERT_TRUE(plugin);
  BlockResult mono = runBlock(*plugin);
  EXPECT_TRUE(mono.wroteOutput0);
  EXPECT_FALSE(mono.wroteOutput1);
}
