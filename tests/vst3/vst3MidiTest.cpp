// MIDI controllers reach learning as the host delivers them: changes of the proxy parameters that
// IMidiMapping names. A learned controller plays like the same controller through the VST 2
// binary, and what it moves is reported to the host as an output parameter change.
#include "shell/programRecord.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"
#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

namespace {
// The state of a new instance with controller cc learned on parameter index (program 0).
std::vector<std::uint8_t> stateWithController(instance& plugin, int index, int cc) {
  auto state = plugin.componentState();
  state[12 + kRecordControllersOffset + index] = static_cast<std::uint8_t>(cc);
  return state;
}

// A controller as a host delivers it: the mapped proxy's change, value / 127.
void sendController(instance& plugin, int channel, int cc, int value, int32 offset = 0) {
  ParamID id = 0;
  ASSERT_EQ(plugin.mapping->getMidiControllerAssignment(0, static_cast<int16>(channel), static_cast<int16>(cc), &id),
            kResultTrue);
  plugin.changes.add(id, value / 127.0, offset);
}
}  // namespace

TEST(vst3Midi, ALearnedControllerDrivesLikeTheVst2Binary) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  auto probe = instance::create(*library);
  ASSERT_TRUE(probe);
  const auto state = stateWithController(*probe, param::kRepeat, 7);

  struct message {
    std::size_t block;
    int channel, cc, value;
  };
  const message messages[] = {{2, 0, 7, 0}, {4, 3, 7, 127}, {4, 0, 8, 30}, {9, 15, 7, 64}, {12, 0, 7, 100}};
  const std::vector<int> blocks = {211, 64, 1};
  const auto input = lv2TestSignal(48000);
  vst3Setup setup3;
  setup3.rate = 48000;
  setup3.state = state;
  setup3.way = vst3Setup::byState;
  const auto got = vst3Render(*library, setup3, input, blocks, [&](std::size_t b, instance& plugin) {
    int32 offset = 0;
    for (const message& m : messages)
      if (m.block == b) sendController(plugin, m.channel, m.cc, m.value, offset++);
  });

  vstSetup setup;
  setup.rate = 48000;
  setup.bank.assign(state.begin() + 12, state.end());
  const auto want = vstRender(setup, input, blocks, [&](std::size_t b, Plugin& plugin) {
    std::vector<VstMidiEvent> events;
    for (const message& m : messages)
      if (m.block == b)
        events.push_back(Plugin::midiEvent(static_cast<unsigned char>(0xB0 | m.channel),
                                           static_cast<unsigned char>(m.cc), static_cast<unsigned char>(m.value)));
    if (!events.empty()) plugin.sendEvents(events);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

TEST_F(vst3Test, ALearnedMoveIsReportedAsAnOutputChange) {
  ASSERT_EQ(plugin->loadComponentState(stateWithController(*plugin, param::kDelay, 21)), kResultOk);
  ASSERT_TRUE(plugin->start(44100.0, 32));
  float in[32] = {}, out0[32], out1[32];
  float* ins[] = {in, in};
  float* outs[] = {out0, out1};
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);

  sendController(*plugin, 5, 21, 127);
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  ParamValue reported = -1;
  ASSERT_TRUE(plugin->outputChanges.lastValue(param::kDelay, &reported));
  EXPECT_EQ(reported, 1.0);
  EXPECT_EQ(plugin->value(param::kDelay), 1.0);
  EXPECT_EQ(plugin->outputChanges.getParameterCount(), 1) << "only what moved";

  sendController(*plugin, 0, 22, 127);  // no parameter learned this one
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  EXPECT_EQ(plugin->outputChanges.getParameterCount(), 0);

  // The host's own change of the same parameter in the same block wins and is not reported back.
  sendController(*plugin, 0, 21, 0, 0);
  plugin->changes.add(param::kDelay, 0.5, 1);
  ASSERT_EQ(plugin->process(ins, 2, outs, 2, 32), kResultOk);
  EXPECT_FALSE(plugin->outputChanges.lastValue(param::kDelay, nullptr));
  EXPECT_NEAR(plugin->value(param::kDelay), 0.5, 1e-6);
  EXPECT_EQ(plugin->componentState()[12 + kRecordControllersOffset + param::kDelay], 21) << "the learning stays";
}
