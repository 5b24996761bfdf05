// MIDI through the atom port: learning assigns a controller and the controller then drives the
// parameter, a learned bank's controllers drive the LV2 build exactly as the VST 2 binary, and a
// controller's move survives a session saved and reloaded with its port values.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "lv2/lv2Effect.h"
#include "shell/programRecord.h"
#include "tests/support/caseNames.h"
#include "tests/lv2/lv2Host.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"

namespace {
constexpr std::uint8_t kControlChange = 0xB0;
constexpr int kDelay = 1, kRepeat = 2;

float bankValue(const std::vector<std::uint8_t>& bank, int program, int param) {
  float v;
  std::memcpy(&v, &bank[program * kProgramRecordBytes + kRecordValuesOffset + param * sizeof(float)], sizeof v);
  return v;
}

std::int8_t bankController(const std::vector<std::uint8_t>& bank, int program, int param) {
  return static_cast<std::int8_t>(bank[program * kProgramRecordBytes + kRecordControllersOffset + param]);
}

void runOne(lv2Instance& lv2) { lv2.process(std::vector<float>(2 * 16, 0.0f), {16}); }
}  // namespace

// The UI's learn gesture arrives through instance access; the controller through the atom port.
TEST(lv2Midi, LearningAssignsAControllerThatThenDrivesTheParameter) {
  lv2World world;
  lv2Instance lv2(world, 44100);
  ASSERT_TRUE(lv2.valid());
  static_cast<lv2Effect*>(lv2.handle())->effectObject().toggleLearn(kDelay);
  const float delayBefore = bankValue(lv2.bank(), 0, kDelay);

  lv2.queueMidi(kControlChange, 21, 10);
  runOne(lv2);
  EXPECT_EQ(bankController(lv2.bank(), 0, kDelay), kNoController);
  EXPECT_EQ(bankValue(lv2.bank(), 0, kDelay), delayBefore) << "nothing moves while learning";

  lv2.queueMidi(kControlChange | 0x0F, 21, 10);  // the same controller on channel 16 confirms
  runOne(lv2);
  EXPECT_EQ(bankController(lv2.bank(), 0, kDelay), 21);
  EXPECT_EQ(bankValue(lv2.bank(), 0, kDelay), delayBefore);

  lv2.queueMidi(kControlChange, 21, 127);
  runOne(lv2);
  EXPECT_EQ(bankValue(lv2.bank(), 0, kDelay), 1.0f);
  lv2.queueMidi(0x90, 21, 64);  // a note-on is no controller
  lv2.queueMidi(kControlChange, 21, 64);
  runOne(lv2);
  EXPECT_EQ(bankValue(lv2.bank(), 0, kDelay), 64.0f / 127.0f);
}

TEST(lv2Midi, ALearnedControllerDrivesLikeTheVst2Binary) {
  // Program 0 with controller 7 on Repeat, as a saved session would bring it.
  lv2World world;
  lv2Instance lv2(world, 48000);
  ASSERT_TRUE(lv2.valid());
  lv2State saved = lv2.save();
  auto& bank = saved[lv2Ports::kStateBankUri].bytes;
  bank[kRecordControllersOffset + kRepeat] = 7;
  ASSERT_EQ(lv2.restore(saved), LV2_STATE_SUCCESS);

  struct message {
    std::size_t block;
    std::uint8_t status, data1, data2;
  };
  const message messages[] = {{2, 0xB0, 7, 0}, {4, 0xB3, 7, 127}, {4, 0xB0, 8, 30}, {7, 0x90, 7, 1},
                              {9, 0xBF, 7, 64}, {9, 0xB0, 7, 100}, {12, 0xE0, 7, 5}};
  const std::vector<int> blocks = {211, 64, 1};
  const auto input = lv2TestSignal(48000);
  const auto got = lv2.process(input, blocks, [&](std::size_t b) {
    for (const message& m : messages)
      if (m.block == b) lv2.queueMidi(m.status, m.data1, m.data2);
  });

  vstSetup setup;
  setup.rate = 48000;
  setup.bank = bank;
  const auto want = vstRender(setup, input, blocks, [&](std::size_t b, Plugin& plugin) {
    std::vector<VstMidiEvent> events;
    for (const message& m : messages)
      if (m.block == b) events.push_back(Plugin::midiEvent(m.status, m.data1, m.data2));
    if (!events.empty()) plugin.sendEvents(events);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

namespace {
// Learning Repeat through instance access, as the UI's Ctrl+Shift gesture does, on controller 7
// (which arrives twice), then the controller moved to value.
void learnRepeatAndMoveTo(lv2Instance& lv2, std::uint8_t value) {
  constexpr std::uint8_t kController = 7;
  static_cast<lv2Effect*>(lv2.handle())->effectObject().toggleLearn(kRepeat);
  lv2.queueMidi(kControlChange, kController, 64);
  lv2.queueMidi(kControlChange, kController, 64);
  runOne(lv2);
  lv2.queueMidi(kControlChange, kController, value);
  runOne(lv2);
}

struct reloadCase {
  const char* name;
  std::function<void(lv2Instance&)> beforeSave;
  float repeatAfterReload;  // the normalised Repeat the reloaded session plays with
};

const reloadCase kReloads[] = {
    {"a controller moved Repeat", [](lv2Instance& lv2) { learnRepeatAndMoveTo(lv2, 0); }, 0.0f},
    {"a controller moved Repeat, then the host its port",
     [](lv2Instance& lv2) {
       learnRepeatAndMoveTo(lv2, 127);
       lv2.setControl(kRepeat, 3.0f);
       runOne(lv2);
     },
     lv2Ports::portToNormalised(kRepeat, 3.0f)},
    {"the host moved Delay and Repeat",
     [](lv2Instance& lv2) {
       lv2.setControl(kDelay, 2.25f);
       lv2.setControl(kRepeat, 6.2f);
       runOne(lv2);
     },
     lv2Ports::portToNormalised(kRepeat, 6.2f)},
    {"the host moved Repeat after the last run",
     [](lv2Instance& lv2) {
       learnRepeatAndMoveTo(lv2, 0);
       lv2.setControl(kRepeat, 1.5f);
     },
     lv2Ports::portToNormalised(kRepeat, 1.5f)},
};

class lv2Reload : public ::testing::TestWithParam<reloadCase> {};

// The session as lilv keeps it for jalv and other hosts: the state and the host's port values. The
// reloaded instance plays what the saved one did; then a port the host moves still acts.
TEST_P(lv2Reload, ASessionPlaysAsItWasSavedAndTheHostsPortsStillAct) {
  const reloadCase& c = GetParam();
  lv2World world;
  lv2Instance saved(world, 44100);
  ASSERT_TRUE(saved.valid());
  c.beforeSave(saved);
  const std::string session = saved.saveSession();
  ASSERT_FALSE(session.empty());

  lv2Instance reloaded(world, 44100);
  ASSERT_TRUE(reloaded.restoreSession(session));
  // Both from silence: the saved one restarted by its host, the reloaded one new.
  saved.deactivate();
  saved.activate();
  const auto input = lv2TestSignal(44100);
  EXPECT_EQ(differingSamples(reloaded.process(input, {256}), saved.process(input, {256})), 0u);
  EXPECT_EQ(bankValue(reloaded.bank(), 0, kRepeat), c.repeatAfterReload);
  EXPECT_EQ(reloaded.bank(), saved.bank());

  reloaded.setControl(kRepeat, 5.0f);
  runOne(reloaded);
  EXPECT_EQ(bankValue(reloaded.bank(), 0, kRepeat), lv2Ports::portToNormalised(kRepeat, 5.0f));
}

INSTANTIATE_TEST_SUITE_P(Cases, lv2Reload, ::testing::ValuesIn(kReloads), byCaseName());
}  // namespace
