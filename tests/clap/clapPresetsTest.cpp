// The five factory programs as presets: listed by the preset-discovery factory as a host's indexer
// reads them, and loaded through preset-load, which makes the program current and tells the host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clap/clapFixture.h"
#include "tests/support/pluginFixture.h"

namespace {
// A host's indexer and metadata receiver, recording what the provider declares.
struct indexed {
  struct preset {
    std::string name, key;
    std::vector<std::string> pluginIds;
    std::uint32_t flags = 0;
  };
  // The location structs are copied shallowly, so the strings they point to still belong to the
  // provider. Use them only while it is alive.
  std::vector<clap_preset_discovery_location> locations;
  std::vector<bool> locationIsNull;
  std::vector<preset> presets;
  int errors = 0;
};

// The callbacks below are plain C function pointers, so their lambdas can capture nothing. Both
// overloads get the recording back from the data pointer that makeIndexer or makeReceiver stored.
indexed* of(const clap_preset_discovery_indexer* i) { return static_cast<indexed*>(i->indexer_data); }
indexed* of(const clap_preset_discovery_metadata_receiver* r) { return static_cast<indexed*>(r->receiver_data); }

// The returned struct keeps a pointer to the recording, so the recording must outlive both it and
// any provider created with it. Callbacks this test has no interest in are still filled in,
// because a provider may call any of them.
clap_preset_discovery_indexer makeIndexer(indexed& into) {
  clap_preset_discovery_indexer i{};
  i.clap_version = CLAP_VERSION_DECLARED;
  i.name = "test indexer";
  i.vendor = i.url = "";
  i.version = "1";
  i.indexer_data = &into;
  i.declare_filetype = [](const clap_preset_discovery_indexer*, const clap_preset_discovery_filetype*) { return true; };
  i.declare_location = [](const clap_preset_discovery_indexer* self, const clap_preset_discovery_location* l) {
    of(self)->locations.push_back(*l);
    of(self)->locationIsNull.push_back(l->location == nullptr);
    return true;
  };
  i.declare_soundpack = [](const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) {
    return true;
  };
  i.get_extension = [](const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; };
  return i;
}

// Begins with every field zeroed and then sets each callback. The plug-in id and flag callbacks
// write to the newest preset, so begin_preset must have run before either of them, since back() on
// an empty vector is undefined.
clap_preset_discovery_metadata_receiver makeReceiver(indexed& into) {
  clap_preset_discovery_metadata_receiver r{};
  r.receiver_data = &into;
  r.on_error = [](const clap_preset_discovery_metadata_receiver* self, std::int32_t, const char*) { ++of(self)->errors; };
  r.begin_preset = [](const clap_preset_discovery_metadata_receiver* self, const char* name, const char* key) {
    // A std::string cannot be built from a null pointer, so a null name or key is stored as
    // readable text and fails the later comparison instead of crashing.
    of(self)->presets.push_back({name ? name : "(null)", key ? key : "(null)", {}, 0});
    return true;
  };
  r.add_plugin_id = [](const clap_preset_discovery_metadata_receiver* self, const clap_universal_plugin_id* id) {
    // Joins the ABI and the id with a colon, so one string comparison covers both: "clap" and
    // "some.id" are stored as "clap:some.id".
    of(self)->presets.back().pluginIds.push_back(std::string(id->abi) + ":" + id->id);
  };
  r.set_soundpack_id = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
  r.set_flags = [](const clap_preset_discovery_metadata_receiver* self, std::uint32_t flags) {
    of(self)->presets.back().flags = flags;
  };
  r.add_creator = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
  r.set_description = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
  r.set_timestamps = [](const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {};
  r.add_feature = [](const clap_preset_discovery_metadata_receiver*, const char*) {};
  r.add_extra_info = [](const clap_preset_discovery_metadata_receiver*, const char*, const char*) {};
  return r;
}
}  // namespace

using clapPresets = ClapTest;

TEST_F(clapPresets, TheDiscoveryFactoryListsTheFiveFactoryPrograms) {
  const auto* factory =
      static_cast<const clap_preset_discovery_factory*>(module->factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
  ASSERT_NE(factory, nullptr);
  ASSERT_EQ(factory->count(factory), 1u);
  // With a count of 1 the only valid index is 0, so index 1 is the first one past the end.
  EXPECT_EQ(factory->get_descriptor(factory, 1), nullptr);
  const clap_preset_discovery_provider_descriptor* d = factory->get_descriptor(factory, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->clap_version.major, 1u);
  // Both the indexer and the receiver write into this one recording: init fills the locations,
  // get_metadata the presets. It is declared before them and stays alive until the provider is
  // destroyed.
  indexed found;
  const clap_preset_discovery_indexer indexer = makeIndexer(found);
  EXPECT_EQ(factory->create(factory, &indexer, "another.provider"), nullptr);
  const clap_preset_discovery_provider* provider = factory->create(factory, &indexer, d->id);
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->desc, d);
  ASSERT_TRUE(provider->init(provider));
  ASSERT_EQ(found.locations.size(), 1u);
  // The recorded kind and location are handed back to get_metadata below, as an indexer would do,
  // so init has to run first.
  const clap_preset_discovery_location& where = found.locations[0];
  EXPECT_EQ(where.kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
  EXPECT_TRUE(found.locationIsNull[0]);
  // Masking before comparing lets the provider set other flags as well. The same is done for each
  // preset below.
  EXPECT_EQ(where.flags & CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);

  const clap_preset_discovery_metadata_receiver receiver = makeReceiver(found);
  ASSERT_TRUE(provider->get_metadata(provider, where.kind, where.location, &receiver));
  EXPECT_EQ(found.errors, 0);
  // The names VST 2 lists for the factory bank.
  Host vstHost;
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  auto vst = Plugin::create(library, vstHost);
  ASSERT_EQ(found.presets.size(), 5u);
  // A preset's position, its key and the VST 2 program index must all agree: the third entry has
  // key "2" and the name of program 2.
  for (int p = 0; p < 5; ++p) {
    const indexed::preset& preset = found.presets[p];
    // A program without a name becomes "?", so it shows up as a failed comparison rather than as
    // access to an empty optional.
    EXPECT_EQ(preset.name, vst->programNameIndexed(p).value_or("?"));
    EXPECT_EQ(preset.key, std::to_string(p));
    EXPECT_EQ(preset.pluginIds, std::vector<std::string>{"clap:com.coldwire-labs.brickhut-reverb"});
    EXPECT_EQ(preset.flags & CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT, CLAP_PRESET_DISCOVERY_IS_FACTORY_CONTENT);
  }
  EXPECT_FALSE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp", &receiver));
  provider->destroy(provider);
}

// Drives one CLAP instance and one VST 2 instance through the same programs and compares every
// parameter after each switch. Neither is recreated between rounds, so anything left over from an
// earlier program would show.
TEST_F(clapPresets, LoadingOneMakesItTheCurrentProgram) {
  Host vstHost;
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  auto vst = Plugin::create(library, vstHost);
  for (int p : {3, 0, 4, 1, 2}) {
    // Clearing the records in each round makes the counts below those of a single load.
    host.clearRecords();
    ASSERT_TRUE(loadFactoryPreset(*plugin, p));
    vst->setProgram(p);
    for (int i = 0; i < param::kCount; ++i) {
      // VST 2 values run from 0 to 1 and the CLAP ones on the box's scale of 0 to 10, so 0.25
      // becomes 2.5. The product is formed in single precision and compared exactly.
      double want = vst->getParameter(i) * 10.0f;
      // A switch is compared by position, not by scaled value: 1 if VST 2 displays the name of its
      // second position, otherwise 0.
      if (param::kTable[i].stepCount > 0) want = vst->paramDisplay(i) == param::kTable[i].positionNames[1] ? 1 : 0;
      EXPECT_EQ(plugin->value(clapIdOf(i)), want) << "program " << p << " " << param::kNames[i];
    }
    EXPECT_EQ(host.rescans(), std::vector<std::uint32_t>{CLAP_PARAM_RESCAN_VALUES});
    EXPECT_EQ(host.presetsLoaded(), 1);
    EXPECT_EQ(host.dirtyMarks(), 1) << "a preset chosen changes the project";
    EXPECT_EQ(plugin->save(), [&] {
      auto other = fresh();
      EXPECT_TRUE(loadFactoryPreset(*other, p));
      return other->save();
    }()) << "the same state as a fresh instance with that preset";
  }
}

TEST_F(clapPresets, LocationsAndKeysOfNoProgramAreRefused) {
  ASSERT_TRUE(loadFactoryPreset(*plugin, 2));
  // Taken after program 2 is loaded, so a refused attempt that still switched to program 1, the
  // target of several keys below, would change the saved bytes.
  const auto before = plugin->save();
  host.clearRecords();
  const auto* load = plugin->extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
  struct attempt {
    std::uint32_t kind;
    const char* location;
    const char* key;
  };
  // Valid keys are exactly "0" to "4". "5" and "-1" lie just outside, and "01" would pass a
  // lenient number parser. The last two rows carry the good key "1", so only their location or
  // kind can be the reason for refusal.
  const attempt kAttempts[] = {{CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "5"},
                               {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "-1"},
                               {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, ""},
                               {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "01"},
                               {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, nullptr},
                               {CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, "/tmp/x", "1"},
                               {CLAP_PRESET_DISCOVERY_LOCATION_FILE, "/tmp/x.fxp", "1"}};
  for (const attempt& a : kAttempts) EXPECT_FALSE(load->from_location(plugin->plugin(), a.kind, a.location, a.key));
  EXPECT_EQ(plugin->save(), before);
  EXPECT_TRUE(host.rescans().empty());
  // Each refusal has to be reported to the host once, which makes seven errors for the seven
  // attempts.
  EXPECT_EQ(host.presetLoadErrors().size(), std::size(kAttempts));
  EXPECT_EQ(host.presetsLoaded(), 0);
}
