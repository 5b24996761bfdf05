// MIDI controllers from the note port learn and play as through VST 2's processEvents, bit for bit,
// and a parameter a learned controller moves reaches the host as an output value it does not
// record (no gesture), in process and in flush.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapter/stateBlob.h"
#include "tests/clap/clapFixture.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/vstReference.h"
#include "tests/support/batteryFixture.h"

namespace {
// Program 0 with controllers learned: CC 20 moves Delay, CC 21 Repeat, CC 22 Power Switch.
struct learned {
  int param;
  std::uint8_t controller;
};
const learned kLearned[] = {{param::kDelay, 20}, {param::kRepeat, 21}, {param::kPowerSwitch, 22}};

std::vector<std::uint8_t> learnedBank() {
  Host host;
  auto library = loadPluginLibrary();
  auto vst = Plugin::create(library, host);
  std::vector<std::uint8_t> record = vst->getChunk(true);
  for (const learned& l : kLearned) record[battery::kRecordControllersOffset + l.param] = l.controller;
  EXPECT_TRUE(vst->setChunk(record, true));
  return vst->getChunk(false);
}

// The instance's own state with the bank replaced: how a project saved with these controllers loads.
void loadBank(clapInstance& plugin, const std::vector<std::uint8_t>& bank) {
  std::vector<std::uint8_t> blob = plugin.save();
  ASSERT_EQ(blob.size(), stateBlob::kBytes);
  ASSERT_EQ(bank.size(), kBankBytes);
  std::memcpy(blob.data() + stateBlob::kBankOffset, bank.data(), bank.size());
  ASSERT_TRUE(plugin.load(blob));
}

struct controlChange {
  std::size_t block;
  std::uint8_t status, controller, value;
};
const controlChange kMoves[] = {{2, 0xB0, 20, 0}, {4, 0xB3, 21, 127}, {6, 0xBF, 22, 0},
                                {9, 0xB0, 22, 127}, {11, 0xB5, 20, 99}, {11, 0xB0, 30, 64}};
const std::vector<int> kBlocks = {256, 33};
}  // namespace

using clapMidi = ClapTest;

TEST_F(clapMidi, LearnedControllersPlayAsThroughProcessEvents) {
  const auto bank = learnedBank();
  loadBank(*plugin, bank);
  const auto input = lv2TestSignal(44100);
  const auto got = clapRender(*plugin, {}, input, kBlocks, [](std::size_t b, clapEventList& events) {
    for (const controlChange& m : kMoves)
      if (m.block == b) events.midi(0, m.status, m.controller, m.value);
  });
  vstSetup setup;
  setup.bank = bank;
  const auto want = vstRender(setup, input, kBlocks, [](std::size_t b, Plugin& p) {
    for (const controlChange& m : kMoves)
      if (m.block == b) p.sendControlChange(m.status & 0x0F, m.controller, m.value);
  });
  EXPECT_EQ(differingSamples(got, want), 0u);
}

// The host hears of each learned move once, at the frame the controller came, with the value the
// effect now acts with, marked not to be recorded.
TEST_F(clapMidi, LearnedMovesAreReportedAsUnrecordedValues) {
  loadBank(*plugin, learnedBank());
  ASSERT_TRUE(plugin->activate(44100, 1, 512));
  std::vector<float> buffer(512, 0.0f);
  float* channels[] = {buffer.data(), buffer.data() + 256};
  clapEventList in, out;
  in.midi(10, 0xB0, 20, 64);   // Delay
  in.midi(10, 0xB2, 22, 0);    // Power off
  in.midi(40, 0xB0, 30, 100);  // no parameter's controller
  in.midi(90, 0xB0, 21, 32);   // Repeat
  ASSERT_EQ(plugin->process(channels, 2, channels + 1, 1, 256, &in, &out), CLAP_PROCESS_CONTINUE);
  const auto values = out.paramValues();
  ASSERT_EQ(values.size(), 3u);
  EXPECT_TRUE(out.gestures().empty()) << "a controller is no gesture";
  const struct {
    int param;
    std::uint32_t time;
  } kWant[] = {{param::kDelay, 10}, {param::kPowerSwitch, 10}, {param::kRepeat, 90}};
  for (std::size_t k = 0; k < values.size(); ++k) {
    const clap_event_param_value& v = values[k];
    EXPECT_EQ(v.param_id, clapIdOf(kWant[k].param));
    EXPECT_EQ(v.header.time, kWant[k].time);
    EXPECT_EQ(v.header.flags & CLAP_EVENT_DONT_RECORD, CLAP_EVENT_DONT_RECORD);
    EXPECT_EQ(v.note_id, -1);
    EXPECT_EQ(v.port_index, -1);
    EXPECT_EQ(v.value, plugin->value(v.param_id)) << "the value the effect acts with";
  }
  EXPECT_EQ(values[1].value, 0.0);
  // Reported once: the next block has nothing to say.
  out.clear();
  in.clear();
  ASSERT_EQ(plugin->process(channels, 2, channels + 1, 1, 256, &in, &out), CLAP_PROCESS_CONTINUE);
  EXPECT_EQ(out.size(), 0u);
}

TEST_F(clapMidi, FlushTakesControllersWhileNotProcessing) {
  loadBank(*plugin, learnedBank());
  clapEventList in, out;
  in.midi(0, 0xB0, 21, 127);
  plugin->flush(in, &out);
  const auto values = out.paramValues();
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0].param_id, clapIdOf(param::kRepeat));
  EXPECT_EQ(values[0].value, plugin->value(clapIdOf(param::kRepeat)));
  EXPECT_EQ(values[0].header.flags & CLAP_EVENT_DONT_RECORD, CLAP_EVENT_DONT_RECORD);
}

// Another space's MIDI, sysex and MIDI 2 events are skipped without moving anything.
TEST_F(clapMidi, OtherMessagesAreSkipped) {
  loadBank(*plugin, learnedBank());
  const double before = plugin->value(clapIdOf(param::kDelay));
  clapEventList in, out;
  in.midi(0, 0xB0, 20, 127, 3);
  const std::uint8_t sysex[] = {0xF0, 0xB0, 20, 127, 0xF7};
  clap_event_midi_sysex s{};
  s.header = {sizeof s, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0};
  s.buffer = sysex;
  s.size = sizeof sysex;
  in.push(&s.header);
  clap_event_note note{};
  note.header = {sizeof note, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_ON, 0};
  note.key = 20;
  note.velocity = 1.0;
  in.push(&note.header);
  in.midi(0, 0x90, 20, 127);  // a note on, not a controller
  plugin->flush(in, &out);
  EXPECT_EQ(plugin->value(clapIdOf(param::kDelay)), before);
  EXPECT_EQ(out.size(), 0u);
}
