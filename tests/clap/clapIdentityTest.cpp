// What a host reads before it creates the plug-in and right after: the entry, the factories, the
// descriptor, the extensions' tables and the ports.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/clap/clapFixture.h"

namespace {
// Factory lookups compare against this id exactly, and the near misses in CreatesOnlyForItsExactId
// are spelled out by hand from it, so a change here means changing those too.
constexpr const char* kId = "com.coldwire-labs.brickhut-reverb";

// CLAP ends the feature array with a null pointer, so the walk stops there; a null array gives an
// empty list. Copying into strings makes later comparisons go by content, not by address.
std::vector<std::string> features(const clap_plugin_descriptor* d) {
  std::vector<std::string> list;
  for (const char* const* f = d->features; f && *f; ++f) list.push_back(*f);
  return list;
}
}  // namespace

TEST(clapEntry, DeclaresCompatibleVersionAndToleratesRepeatedInit) {
  auto module = loadClapModule();
  ASSERT_TRUE(module);
  const clap_plugin_entry* entry = module->entry();
  // The entry's version is pinned to exactly 1.2.10, so even a compatible newer one fails here,
  // while the descriptor's version is checked by its major number alone.
  EXPECT_EQ(entry->clap_version.major, 1u);
  EXPECT_EQ(entry->clap_version.minor, 2u);
  EXPECT_EQ(entry->clap_version.revision, 10u);
  // A second init before deinit answers true; each is paired with its deinit.
  EXPECT_TRUE(entry->init(clapPath().c_str()));
  // This balances only the extra init above; the module's own init still holds, so the factory
  // lookup that follows must keep working.
  entry->deinit();
  EXPECT_NE(module->pluginFactory(), nullptr);
}

TEST(clapEntry, AnswersOnlyTheFactoriesItHas) {
  auto module = loadClapModule();
  ASSERT_TRUE(module);
  EXPECT_NE(module->factory(CLAP_PLUGIN_FACTORY_ID), nullptr);
  EXPECT_NE(module->factory(CLAP_PRESET_DISCOVERY_FACTORY_ID), nullptr);
  // Near misses show that the whole id is compared: "clap.plugin-factory/2" begins with a valid id
  // and must still be refused.
  for (const char* id : {"", "clap.plugin-factory ", "clap.plugin-factory/2", "clap.preset-discovery-factory/draft-1",
                         "clap.plugin-invalidation-factory/1"})
    EXPECT_EQ(module->factory(id), nullptr) << id;
  EXPECT_EQ(module->factory(nullptr), nullptr);
}

TEST(clapFactory, DescribesOnePluginWithTheProjectsIdentity) {
  auto module = loadClapModule();
  ASSERT_TRUE(module);
  const clap_plugin_factory* factory = module->pluginFactory();
  ASSERT_EQ(factory->get_plugin_count(factory), 1u);
  // With a count of 1 the only valid index is 0, so 1 is the first one out of range.
  EXPECT_EQ(factory->get_plugin_descriptor(factory, 1), nullptr);
  const clap_plugin_descriptor* d = factory->get_plugin_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  EXPECT_STREQ(d->id, kId);
  EXPECT_STREQ(d->name, "Brickhut Reverb");
  EXPECT_STREQ(d->vendor, "Coldwire Labs, Inc.");
  EXPECT_STREQ(d->version, pluginInfo::kVersionText);
  for (const char* text : {d->url, d->manual_url, d->support_url, d->description}) EXPECT_NE(text, nullptr);
  const auto list = features(d);
  EXPECT_EQ(list, (std::vector<std::string>{"audio-effect", "delay", "stereo"}));
  // A set drops duplicates, so its size matches the list's only when every feature is distinct: 3
  // and 3 here.
  EXPECT_EQ(std::set<std::string>(list.begin(), list.end()).size(), list.size()) << "a feature twice";
}

TEST(clapFactory, CreatesOnlyForItsExactId) {
  auto module = loadClapModule();
  ASSERT_TRUE(module);
  clapTestHost host;
  const clap_plugin_factory* factory = module->pluginFactory();
  // One character too many, one too few and the wrong case: a prefix or case-blind comparison
  // would let one of these through.
  for (const char* id : {"", "com.coldwire-labs.brickhut-reverb2", "com.coldwire-labs.brickhut-rever",
                         "COM.COLDWIRE-LABS.BRICKHUT-REVERB"})
    EXPECT_EQ(factory->create_plugin(factory, host.table(), id), nullptr) << id;
  EXPECT_EQ(factory->create_plugin(factory, host.table(), nullptr), nullptr);
  EXPECT_EQ(factory->create_plugin(factory, nullptr, kId), nullptr);
  const clap_plugin* plugin = factory->create_plugin(factory, host.table(), kId);
  ASSERT_NE(plugin, nullptr);
  // This compares addresses, not contents: an equal copy of the descriptor would fail.
  EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0)) << "the factory's own descriptor";
  EXPECT_TRUE(plugin->init(plugin));
  // The pointer comes straight from the factory with no clapInstance to own it, so the test must
  // destroy it itself, exactly once, while the host is still alive.
  plugin->destroy(plugin);
  // An instance created and destroyed without init is fine too (a host that gives up).
  plugin = factory->create_plugin(factory, host.table(), kId);
  ASSERT_NE(plugin, nullptr);
  plugin->destroy(plugin);
}

using clapExtensions = ClapTest;

// The reference host treats an extension with an empty slot as absent.
TEST_F(clapExtensions, EveryTableIsFilled) {
  struct table {
    const char* id;
    std::size_t slots;
  };
  // Each number is how many function pointers the CLAP struct holds, for example 2 for audio ports
  // (count and get). Too large a number would read past the end of the table.
  const table tables[] = {{CLAP_EXT_AUDIO_PORTS, 2}, {CLAP_EXT_NOTE_PORTS, 2}, {CLAP_EXT_PARAMS, 6},
                          {CLAP_EXT_STATE, 2},       {CLAP_EXT_GUI, 15},      {CLAP_EXT_TIMER_SUPPORT, 1},
                          {CLAP_EXT_PRESET_LOAD, 1}};
  for (const table& t : tables) {
    // These extension structs hold nothing but function pointers, so the table can be walked as an
    // array of pointers and an empty slot reported by its index.
    const auto* slots = plugin->extension<void*>(t.id);
    ASSERT_NE(slots, nullptr) << t.id;
    for (std::size_t i = 0; i < t.slots; ++i) EXPECT_NE(slots[i], nullptr) << t.id << " slot " << i;
  }
  const clap_plugin* p = plugin->plugin();
  // The plug-in struct also carries data members, so its functions are named one by one instead of
  // walked.
  for (const void* slot : {(const void*)p->init, (const void*)p->destroy, (const void*)p->activate,
                           (const void*)p->deactivate, (const void*)p->start_processing,
                           (const void*)p->stop_processing, (const void*)p->reset, (const void*)p->process,
                           (const void*)p->get_extension, (const void*)p->on_main_thread})
    EXPECT_NE(slot, nullptr);
  // Altered ids are mixed with real extensions the plug-in does not offer; one that gains support
  // must move from here to the tables above.
  for (const char* id : {"", "clap.audio-ports ", "clap.render", "clap.latency", "clap.tail", "clap.params/2"})
    EXPECT_EQ(plugin->extension<void>(id), nullptr) << id;
  EXPECT_EQ(p->get_extension(p, nullptr), nullptr);
}

TEST_F(clapExtensions, OneStereoMainPortEachWayAndOneMidiInput) {
  const auto* audio = plugin->extension<clap_plugin_audio_ports>(CLAP_EXT_AUDIO_PORTS);
  ASSERT_NE(audio, nullptr);
  for (bool input : {true, false}) {
    ASSERT_EQ(audio->count(plugin->plugin(), input), 1u);
    clap_audio_port_info info{};
    ASSERT_TRUE(audio->get(plugin->plugin(), 0, input, &info));
    // Masking tests this one bit, so other flags may be set without failing.
    EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_SUPPORTS_64BITS, 0u) << "32-bit samples only";
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
    EXPECT_GT(std::strlen(info.name), 0u);
    // CLAP has this field name the port on the opposite side that may share its buffer, so a port
    // giving its own id relies on input and output using the same id.
    EXPECT_EQ(info.in_place_pair, info.id);
    EXPECT_FALSE(audio->get(plugin->plugin(), 1, input, &info));
  }
  const auto* notes = plugin->extension<clap_plugin_note_ports>(CLAP_EXT_NOTE_PORTS);
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->count(plugin->plugin(), false), 0u);
  ASSERT_EQ(notes->count(plugin->plugin(), true), 1u);
  clap_note_port_info info{};
  ASSERT_TRUE(notes->get(plugin->plugin(), 0, true, &info));
  EXPECT_EQ(info.supported_dialects & CLAP_NOTE_DIALECT_MIDI, CLAP_NOTE_DIALECT_MIDI);
  EXPECT_EQ(info.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
  // There are no output note ports, so even index 0 must be refused, whereas on the input side
  // index 1 is the first refusal.
  EXPECT_FALSE(notes->get(plugin->plugin(), 0, false, &info));
  EXPECT_FALSE(notes->get(plugin->plugin(), 1, true, &info));
}

// Queried before any host callback may be used, an instance asks nothing of the host; after init it
// has asked only for what the interface allows then.
TEST_F(clapExtensions, CreationAndInitMakeNoWrongCallsIntoTheHost) {
  // SetUp has already created and initialised the instance against this host, so the records read
  // here cover exactly that stretch.
  EXPECT_TRUE(host.misuses().empty());
  EXPECT_TRUE(host.rescans().empty());
  EXPECT_EQ(host.dirtyMarks(), 0);
  EXPECT_EQ(host.timerCount(), 0u) << "timers only with an editor";
}
