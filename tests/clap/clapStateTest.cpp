// The state extension: the same bytes every save, the settings, programs and learned controllers
// back in a new instance with the same sound, streams that move a few bytes at a time, and
// refusals that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adapter/stateBlob.h"
#include "tests/clap/clapFixture.h"
#include "tests/lv2/lv2TestSignal.h"
#include "tests/support/batteryFixture.h"
#include "tests/support/signals.h"

namespace {
// Settings a user makes: a program chosen, values moved, another program edited.
void editSettings(clapInstance& plugin) {
  // The assertions here return from this helper only, not from the test that called it.
  ASSERT_TRUE(loadFactoryPreset(plugin, 1));
  clapEventList in;
  in.paramValue(0, clapIdOf(param::kDelay), 3.3);
  in.paramValue(0, clapIdOf(param::kInputSelector), 1.0);
  // The flush has to come before the next preset load, so that these moves apply while program 1
  // is current.
  plugin.flush(in, nullptr);
  ASSERT_TRUE(loadFactoryPreset(plugin, 4));
  // Without clearing, the Delay and input selector events would be sent again and land in program
  // 4.
  in.clear();
  in.paramValue(0, clapIdOf(param::kRepeat), 9.1);
  plugin.flush(in, nullptr);
}

std::vector<double> values(const clapInstance& plugin) {
  std::vector<double> v;
  for (int i = 0; i < param::kCount; ++i) v.push_back(plugin.value(clapIdOf(i)));
  return v;
}

// Takes the blob by value, so the caller's bytes stay intact. memcpy is used because the offset
// need not be aligned for an int; four bytes must be available from there on.
std::vector<std::uint8_t> withInt(std::vector<std::uint8_t> blob, std::size_t at, std::int32_t v) {
  std::memcpy(blob.data() + at, &v, sizeof v);
  return blob;
}
}  // namespace

using clapState = ClapTest;

TEST_F(clapState, SavingTwiceGivesTheSameBytes) {
  editSettings(*plugin);
  bool ok = false;
  const auto first = plugin->save(0, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(first.size(), stateBlob::kBytes);
  EXPECT_EQ(plugin->save(), first);
}

// The state's bank is the VST 2 bank chunk of the same settings: one shape for every format.
TEST_F(clapState, HoldsTheBankTheVst2BuildSaves) {
  Host vstHost;
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  auto vst = Plugin::create(library, vstHost);
  vst->setProgram(2);
  // The same setting on two scales: 0.25 here is 2.5 in the CLAP event below.
  vst->setParameter(param::kDepth, 0.25f);
  ASSERT_TRUE(loadFactoryPreset(*plugin, 2));
  clapEventList in;
  in.paramValue(0, clapIdOf(param::kDepth), 2.5);
  plugin->flush(in, nullptr);
  const auto blob = plugin->save();
  const auto bank = vst->getChunk(false);
  // The bank runs from its offset to the very end of the state. This must hold before the
  // comparison below, which reads bank.size() bytes from that offset without checking the blob's
  // end.
  ASSERT_EQ(blob.size(), stateBlob::kBankOffset + bank.size());
  EXPECT_TRUE(std::equal(bank.begin(), bank.end(), blob.begin() + stateBlob::kBankOffset));
}

// Largest number of bytes moved by one stream call, with 0 for no limit. Steps of 23 and 17 share
// no factor, so write and read boundaries meet only every 391 bytes and fields get split at
// differing places.
struct streamCase {
  const char* name;
  std::size_t saveChunk, loadChunk;
};
const streamCase kStreams[] = {
    {"whole", 0, 0}, {"writes of 23, reads of 17", 23, 17}, {"reads of 23, writes of 17", 17, 23}, {"bytes", 1, 1}};

TEST_F(clapState, RoundTripsThroughStreamsOfAnyStep) {
  editSettings(*plugin);
  const auto input = lv2TestSignal(44100, 0.2);
  for (const streamCase& c : kStreams) {
    SCOPED_TRACE(c.name);
    const auto blob = plugin->save(c.saveChunk);
    EXPECT_EQ(blob, plugin->save()) << "the same bytes in any pieces";
    auto other = fresh();
    // Cleared after the new instance is made, so that only what its load reports is counted.
    host.clearRecords();
    ASSERT_TRUE(other->load(blob, c.loadChunk));
    EXPECT_EQ(values(*other), values(*plugin));
    EXPECT_EQ(other->save(), blob);
    EXPECT_EQ(host.rescans(), std::vector<std::uint32_t>{CLAP_PARAM_RESCAN_VALUES}) << "the host reads the values again";
    EXPECT_EQ(host.dirtyMarks(), 0) << "the host's own load is no change of its project";
    // The sound is compared between two new instances that each render once, so no echo from
    // earlier audio can make them differ.
    auto reference = fresh();
    ASSERT_TRUE(reference->load(plugin->save()));
    EXPECT_EQ(clapRender(*other, {}, input, {512}), clapRender(*reference, {}, input, {512}));
  }
  // And the programs: each one comes back as it was saved.
  auto other = fresh();
  ASSERT_TRUE(other->load(plugin->save(17)));
  // Loading a preset changes both instances, so this comparison comes last, after everything that
  // relies on the edited settings.
  for (int p = 0; p < pluginInfo::kProgramCount; ++p) {
    ASSERT_TRUE(loadFactoryPreset(*plugin, p));
    ASSERT_TRUE(loadFactoryPreset(*other, p));
    EXPECT_EQ(values(*other), values(*plugin)) << "program " << p;
  }
}

TEST_F(clapState, RefusesWhatItDidNotWriteAndChangesNothing) {
  // The good bytes come from a second instance with edited settings. The tested one keeps its own,
  // so a refused state that was applied even in part would be noticed.
  auto donor = fresh();
  editSettings(*donor);
  const auto good = donor->save();
  std::vector<std::uint8_t> foreign = good;
  foreign[0] = 'X';
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  testSignals::lcg rng(99);
  std::vector<std::uint8_t> noise(1 << 20);
  for (auto& b : noise) b = rng.byte();
  struct refusal {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool readError;
  };
  // Apart from the empty, single-byte and noise rows, each row is the good state with one thing
  // wrong, so that one check must catch it. The read error row delivers every byte correctly and
  // must still be refused, because the stream failed.
  const refusal kRefusals[] = {
      {"empty", {}, false},
      {"one byte", {good[0]}, false},
      {"one byte short", std::vector<std::uint8_t>(good.begin(), good.end() - 1), false},
      {"one byte long", longer, false},
      {"foreign tag", foreign, false},
      {"a later version", withInt(good, stateBlob::kVersionOffset, stateBlob::kWriterVersion + 1), false},
      {"before the oldest version", withInt(good, stateBlob::kVersionOffset, stateBlob::kOldestStateVersion - 1), false},
      {"program 5", withInt(good, stateBlob::kProgramOffset, 5), false},
      {"program -1", withInt(good, stateBlob::kProgramOffset, -1), false},
      {"a read error after all bytes", good, true},
      {"a megabyte of noise", noise, false},
  };
  const auto before = plugin->save();
  const auto valuesBefore = values(*plugin);
  host.clearRecords();
  for (const refusal& r : kRefusals) {
    // Reading 17 bytes at a time makes a refusal come after several successful reads, when a
    // careless load might already have changed something.
    EXPECT_FALSE(plugin->load(r.bytes, 17, r.readError)) << r.name;
    EXPECT_EQ(plugin->save(), before) << r.name;
    EXPECT_EQ(values(*plugin), valuesBefore) << r.name;
  }
  EXPECT_TRUE(host.rescans().empty());
  EXPECT_EQ(host.dirtyMarks(), 0);
}

// A state an earlier version of the same layout wrote loads.
TEST_F(clapState, LoadsEarlierVersionsOfTheLayout) {
  auto donor = fresh();
  editSettings(*donor);
  const auto good = donor->save();
  // Only the version number is replaced and the rest stays as written. Both ends of the range are
  // accepted; the refusal test above covers the values just outside them.
  for (std::int32_t version : {stateBlob::kOldestStateVersion, 2000, stateBlob::kWriterVersion}) {
    auto other = fresh();
    ASSERT_TRUE(other->load(withInt(good, stateBlob::kVersionOffset, version), 23)) << version;
    EXPECT_EQ(values(*other), values(*donor)) << version;
  }
}

TEST_F(clapState, ASaveThatCannotBeWrittenFails) {
  const auto* state = plugin->extension<clap_plugin_state>(CLAP_EXT_STATE);
  ASSERT_NE(state, nullptr);
  // A stream reports an error with a negative count.
  clap_ostream refusing{nullptr, [](const clap_ostream*, const void*, std::uint64_t) -> std::int64_t { return -1; }};
  EXPECT_FALSE(state->save(plugin->plugin(), &refusing));
  // Zero bytes written means no progress. Save must give up here, since a loop that only waits for
  // the remaining bytes would never end.
  clap_ostream full{nullptr, [](const clap_ostream*, const void*, std::uint64_t) -> std::int64_t { return 0; }};
  EXPECT_FALSE(state->save(plugin->plugin(), &full));
}
