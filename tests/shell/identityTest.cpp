// What a host sees of the plug-in right after loading it: the record, the identity texts and the
// capability answers.
#include <cstring>

#include "tests/support/pluginFixture.h"

using IdentityTest = PluginTest;

// The counts here are limits for the rest of the suite: program indices run from 0 to 4 and
// parameter indices from 0 to 5.
TEST_F(IdentityTest, RecordAnnouncesTheEffect) {
  const AEffect* e = plugin->effect();
  EXPECT_EQ(e->magic, kEffectMagic);
  EXPECT_EQ(e->numPrograms, 5);
  EXPECT_EQ(e->numParams, 6);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_TRUE(e->flags & effFlagsCanReplacing);
  EXPECT_TRUE(e->flags & effFlagsProgramChunks);
  EXPECT_FALSE(e->flags & effFlagsIsSynth);
  EXPECT_EQ(e->uniqueID, 0x43577276);  // 'CWrv'
  EXPECT_EQ(e->version, 1);
  EXPECT_EQ(e->initialDelay, 0);
  // A host calls these entries straight through the record, without the dispatcher, so a null
  // pointer here would crash it on the first block or parameter access.
  EXPECT_NE(e->processReplacing, nullptr);
  EXPECT_NE(e->setParameter, nullptr);
  EXPECT_NE(e->getParameter, nullptr);
  EXPECT_EQ(e->resvd1, 0);
  EXPECT_EQ(e->resvd2, 0);
}

TEST_F(IdentityTest, NamesVendorVersionAndCategory) {
  EXPECT_EQ(plugin->effectName(), "Brickhut Reverb");
  EXPECT_EQ(plugin->productString(), "Brickhut Reverb");
  EXPECT_EQ(plugin->vendorString(), "Coldwire Labs, Inc.");
  // The temporary string lives until the end of the full expression, so its 64 writable characters
  // outlast the call. Only the return value is checked here; the text itself is compared above.
  EXPECT_EQ(plugin->dispatch(effGetEffectName, 0, 0, std::string(64, 'x').data()), 1);
  EXPECT_EQ(plugin->dispatch(effGetVendorVersion), 2100);
  EXPECT_EQ(plugin->dispatch(effGetPlugCategory), 1);
  EXPECT_EQ(plugin->dispatch(effGetVstVersion), 2400);
}

TEST_F(IdentityTest, CanDoAnswersOnlyItsSixCapabilitiesExactly) {
  struct Case {
    const char* text;
    VstIntPtr answer;
  };
  // The refused entries include near misses of accepted ones: one capital letter, a changed last
  // letter, a trailing blank. They catch a comparison that ignores case or stops at a prefix.
  const Case cases[] = {
      {"plugAsChannelInsert", 1}, {"receiveVstMidiEvent", 1}, {"plugAsSend", 1},
      {"1in1out", 1},             {"1in2out", 1},             {"2in2out", 1},
      {"2In2out", 0},             {"PlugAsSend", 0},          {"receiveVstMidiEvenT", 0},
      {"2in2out ", 0},            {"sendVstMidiEvent", 0},    {"", 0},
      {"bypass", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plugin->canDo(c.text), c.answer) << '"' << c.text << '"';
  // A null text must be answered with 0 and not be read as a string.
  EXPECT_EQ(plugin->dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(EntryPoint, HostThatAnswersVersionZeroGetsNoEffect) {
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  Host oldHost;
  oldHost.setVersionAnswer(0);
  std::string error;
  EXPECT_EQ(Plugin::create(library, oldHost, &error), nullptr);
  // One call exactly: after the answer 0 the entry point must give up without asking the host
  // anything more. ASSERT stops the test here because the next lines index the list.
  ASSERT_EQ(oldHost.calls().size(), 1u);
  EXPECT_EQ(oldHost.calls()[0].opcode, audioMasterVersion);
  // The version is asked before any effect exists, so the host gets a null effect pointer and must
  // cope with it.
  EXPECT_EQ(oldHost.calls()[0].effect, nullptr);
}

TEST(EntryPoint, BothExportedNamesCreateAnEffect) {
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  for (const char* name : {"VSTPluginMain", "main"}) {
    auto entry = reinterpret_cast<PluginEntry>(library->symbol(name));
    ASSERT_NE(entry, nullptr) << name;
    AEffect* e = entry(&Host::callback);
    ASSERT_NE(e, nullptr) << name;
    EXPECT_EQ(e->magic, kEffectMagic);
    // No Plugin wrapper owns this effect, so the loop closes it by hand through the dispatcher.
    // After effClose the pointer must not be used again.
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0), 1);
  }
}

TEST(EntryPoint, ManyInstancesLiveAndCloseIndependently) {
  auto library = loadPluginLibrary();
  ASSERT_TRUE(library);
  Host host;
  std::vector<std::unique_ptr<Plugin>> instances;
  for (int i = 0; i < 8; ++i) instances.push_back(Plugin::create(library, host));
  // Checked before any instance is used, since the lines below dereference elements 3 and 4.
  for (auto& p : instances) ASSERT_TRUE(p);
  // Closing one instance in the middle must leave its neighbour answering, which fails if
  // instances share state that a close tears down. The closed wrapper stays in the vector, so
  // clear() also covers destroying it after an explicit close.
  instances[3]->close();
  EXPECT_EQ(instances[4]->effectName(), "Brickhut Reverb");
  instances.clear();
}
