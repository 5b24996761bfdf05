// What a host learns before any audio flows: the factory, the one class, moduleinfo.json beside
// it, the buses and the sample sizes, and the life cycles hosts put the object through.
#include <fstream>
#include <regex>
#include <sstream>

#include "plugin/pluginInfo.h"
#include "tests/vst3/vst3Fixture.h"

using namespace vst3test;

namespace {
// Writes the id as 32 hex digits in word order, the form both the factory test and the
// moduleinfo.json test compare against. The buffer holds those 32 digits and the terminating zero,
// and %08X keeps leading zeros so that the length never varies.
std::string hexOf(const Uid& id) {
  char text[33];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", id.words[0], id.words[1], id.words[2], id.words[3]);
  return text;
}

// The class id as the four words a text form names, read back from the bytes on this platform.
Uid uidFromBytes(const char (&bytes)[16]) {
  // Packs four bytes with the first one highest. The cast to unsigned char matters where char is
  // signed: a byte such as 0xE4 would otherwise widen to 0xFFFFFFE4 and the OR would overwrite the
  // bytes already gathered.
  auto word = [&bytes](int at) {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[at + i]);
    return w;
  };
  std::uint32_t l1 = word(0), l2 = word(4);
#if defined(_WIN32)
  // Windows stores the first half of an id in GUID layout: one 32-bit and two 16-bit little-endian
  // fields. The bytes 2B DF E2 E4 read as 0x2BDFE2E4, and reversing all four gives E4E2DF2B. The
  // second word swaps bytes only inside each half, so 34 D6 49 42 becomes D6344249. The last eight
  // bytes are in plain order on every platform and need no change.
  l1 = (l1 >> 24) | ((l1 >> 8) & 0xFF00) | ((l1 << 8) & 0xFF0000) | (l1 << 24);
  l2 = ((l2 & 0xFF000000) >> 8) | ((l2 & 0x00FF0000) << 8) | ((l2 & 0xFF00) >> 8) | ((l2 & 0xFF) << 8);
#endif
  return makeUid(l1, l2, word(8), word(12));
}

// Reads in binary mode so that line endings stay as stored. A file that can't be opened gives an
// empty string rather than an error, so the caller has to check for that.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The string or number that follows "key": in the JSON text, or "<missing>".
std::string jsonValue(const std::string& json, const std::string& key) {
  std::smatch m;
  // The quotes around the key make it match whole: "Version" does not find "SDKVersion". The first
  // match in the text wins, wherever it is nested, and an array value does not match at all. The
  // key goes into the pattern unescaped, so it must hold no regex operators.
  const std::regex pattern("\"" + key + "\"\\s*:\\s*(\"([^\"]*)\"|([-0-9]+)|(true|false))");
  if (!std::regex_search(json, m, pattern)) return "<missing>";
  // Tests which group took part, not whether its text is empty, so a key set to "" returns an
  // empty string and stays distinct from "<missing>". Numbers and booleans come back as their
  // text.
  return m[2].matched ? m[2].str() : m[3].matched ? m[3].str() : m[4].str();
}
}  // namespace

TEST(vst3Module, exportsTheEntryPointsUndecorated) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  // The lookup is by exact name, so an export carrying calling-convention or C++ decoration would
  // come back null here.
  EXPECT_TRUE(library->symbol("GetPluginFactory"));
#if defined(_WIN32)
  EXPECT_TRUE(library->symbol("InitDll"));
  EXPECT_TRUE(library->symbol("ExitDll"));
#else
  EXPECT_TRUE(library->symbol("ModuleEntry"));
  EXPECT_TRUE(library->symbol("ModuleExit"));
#endif
}

TEST(vst3Module, loadsTwiceAndAnswersTheSameFactory) {
  // Both modules stay open together, so the system loader hands out the same mapped binary twice
  // and the entry runs a second time over the same statics. Equal pointers show that the second
  // entry did not put another factory in place of the first.
  auto first = openBundle();
  auto second = openBundle();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->factory(), second->factory());
}

TEST(vst3Factory, describesOneAudioEffect) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  IPluginFactory* factory = library->factory();
  PFactoryInfo info{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Coldwire Labs, Inc.");
  EXPECT_EQ(info.flags, 16);  // Unicode
  ASSERT_EQ(factory->countClasses(), 1);

  PClassInfo basic{};
  ASSERT_EQ(factory->getClassInfo(0, &basic), kResultOk);
  EXPECT_STREQ(basic.category, "Audio Module Class");
  EXPECT_STREQ(basic.name, "Brickhut Reverb");
  EXPECT_EQ(basic.cardinality, 0x7FFFFFFF);
  EXPECT_EQ(hexOf(uidFromBytes(basic.cid)), "E4E2DF2BD6344249B05E5239004345BF");
  // With one class, index 0 is the only valid one; 1 and -1 are the nearest values outside on
  // either side.
  EXPECT_EQ(factory->getClassInfo(1, &basic), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(-1, &basic), kInvalidArgument);

  // A successful queryInterface adds a reference, which the release after the factory3 checks
  // gives back.
  void* face = nullptr;
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid.bytes, &face), kResultOk);
  auto* factory3 = static_cast<IPluginFactory3*>(face);
  PClassInfo2 full{};
  ASSERT_EQ(factory3->getClassInfo2(0, &full), kResultOk);
  // A class id is 16 raw bytes with no terminator and may contain zeros, so it is compared by
  // length and not as a string.
  EXPECT_EQ(std::memcmp(full.cid, basic.cid, 16), 0);
  EXPECT_STREQ(full.subCategories, "Fx|Delay");
  EXPECT_STREQ(full.vendor, "Coldwire Labs, Inc.");
  EXPECT_STREQ(full.version, pluginInfo::kVersionText);
  EXPECT_STREQ(full.sdkVersion, "VST 3.8.1");
  EXPECT_EQ(full.classFlags, 0u);  // one component: never distributable
  PClassInfoW wide{};
  ASSERT_EQ(factory3->getClassInfoUnicode(0, &wide), kResultOk);
  EXPECT_EQ(utf8(wide.name), "Brickhut Reverb");
  EXPECT_EQ(utf8(wide.vendor), "Coldwire Labs, Inc.");
  EXPECT_EQ(utf8(wide.version), pluginInfo::kVersionText);
  EXPECT_STREQ(wide.subCategories, "Fx|Delay");
  EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);
  factory3->release();

  // The factory must not answer for an interface of the objects it creates. Since face still holds
  // the old factory3 pointer, finding it null afterwards proves that a failed query clears the
  // output.
  EXPECT_EQ(factory->queryInterface(IComponent::iid.bytes, &face), kNoInterface);
  EXPECT_EQ(face, nullptr);
}

TEST(vst3Factory, createsOnlyItsClassAndAnswersTheInterfaceAsked) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  PClassInfo info{};
  ASSERT_EQ(library->factory()->getClassInfo(0, &info), kResultOk);
  void* object = nullptr;
  char other[16] = {1, 2, 3};
  EXPECT_NE(library->factory()->createInstance(other, IComponent::iid.bytes, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
  // Each pass creates a fresh object that starts with the one reference handed to the caller, so a
  // single release must reach zero whichever interface was asked for. The cast from void* to
  // FUnknown works for all four because every interface starts with the FUnknown methods.
  for (const Uid* iid : {&FUnknown::iid, &IComponent::iid, &IAudioProcessor::iid, &IEditController::iid}) {
    ASSERT_EQ(library->factory()->createInstance(info.cid, iid->bytes, &object), kResultOk);
    ASSERT_TRUE(object);
    EXPECT_EQ(static_cast<FUnknown*>(object)->release(), 0u);
  }
}

// moduleinfo.json tells hosts what the factory would: the same class, names and versions.
TEST(vst3Factory, moduleInfoAgreesWithTheFactory) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  const std::string json = fileText(std::string(BH_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
  ASSERT_FALSE(json.empty());
  void* face = nullptr;
  ASSERT_EQ(library->factory()->queryInterface(IPluginFactory2::iid.bytes, &face), kResultOk);
  auto* factory = static_cast<IPluginFactory2*>(face);
  PFactoryInfo info{};
  PClassInfo2 cls{};
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  ASSERT_EQ(factory->getClassInfo2(0, &cls), kResultOk);
  // The info structures are the test's own storage, filled by the calls above, so the factory
  // reference can go before they are compared.
  factory->release();

  EXPECT_EQ(jsonValue(json, "Name"), "BrickhutReverb");  // the first "Name" is the module's
  EXPECT_EQ(jsonValue(json, "Version"), cls.version);
  EXPECT_EQ(jsonValue(json, "Vendor"), info.vendor);
  EXPECT_EQ(jsonValue(json, "URL"), info.url);
  EXPECT_EQ(jsonValue(json, "E-Mail"), info.email);
  EXPECT_EQ(jsonValue(json, "Unicode"), "true");
  EXPECT_EQ(jsonValue(json, "CID"), hexOf(uidFromBytes(cls.cid)));
  EXPECT_EQ(jsonValue(json, "Category"), cls.category);
  // jsonValue would stop at the module's "Name", so the class's name is searched for as literal
  // text. This and the sub-category search depend on the file's spacing: one space after the
  // colon.
  EXPECT_NE(json.find("\"Name\": \"" + std::string(cls.name) + "\""), std::string::npos);
  EXPECT_EQ(jsonValue(json, "SDKVersion"), cls.sdkVersion);
  EXPECT_EQ(jsonValue(json, "Class Flags"), std::to_string(cls.classFlags));
  // jsonValue returns text, so numbers are compared as decimal strings: the cardinality 0x7FFFFFFF
  // has to appear as 2147483647.
  EXPECT_EQ(jsonValue(json, "Cardinality"), std::to_string(cls.cardinality));
  EXPECT_NE(json.find("\"Sub Categories\": [\"Fx\", \"Delay\"]"), std::string::npos);
  EXPECT_EQ(std::string(cls.subCategories), "Fx|Delay");
}

TEST_F(vst3Test, oneObjectAnswersEveryFace) {
  void* unknownA = nullptr;
  void* unknownB = nullptr;
  // COM's identity rule: asking any interface of an object for FUnknown gives the same pointer.
  // The component and controller pointers may themselves differ, so only these two results can be
  // compared.
  ASSERT_EQ(plugin->component->queryInterface(FUnknown::iid.bytes, &unknownA), kResultOk);
  ASSERT_EQ(plugin->controller->queryInterface(FUnknown::iid.bytes, &unknownB), kResultOk);
  EXPECT_EQ(unknownA, unknownB);
  static_cast<FUnknown*>(unknownA)->release();
  static_cast<FUnknown*>(unknownB)->release();
  EXPECT_TRUE(plugin->units);
  EXPECT_TRUE(plugin->mapping);
  char cid[16];
  EXPECT_NE(plugin->component->getControllerClassId(cid), kResultOk);  // no separate controller
  // Starts non-null so that the check for null below can fail if the refused query leaves the
  // output untouched.
  void* none = &cid;
  EXPECT_EQ(plugin->component->queryInterface(IPluginFactory::iid.bytes, &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
}

TEST_F(vst3Test, busesAreStereoInOutAndOneMidiInput) {
  IComponent* c = plugin->component;
  EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(c->getBusCount(kEvent, kOutput), 0);
  struct busCase {
    MediaType type;
    BusDirection dir;
    int32 channels;
    SpeakerArrangement arrangement;
  };
  // The event bus counts 16 channels and has no speaker arrangement; its 0 is a filler that the
  // audio-only branch below never compares.
  for (const busCase& b : {busCase{kAudio, kInput, 2, kSpeakerArrStereo}, busCase{kAudio, kOutput, 2, kSpeakerArrStereo},
                           busCase{kEvent, kInput, 16, 0}}) {
    BusInfo info{};
    ASSERT_EQ(c->getBusInfo(b.type, b.dir, 0, &info), kResultOk);
    EXPECT_EQ(info.mediaType, b.type);
    EXPECT_EQ(info.direction, b.dir);
    EXPECT_EQ(info.channelCount, b.channels);
    EXPECT_EQ(info.busType, kMain);
    // Only the default-active bit is tested, so a bus may carry further flags.
    EXPECT_EQ(info.flags & kDefaultActive, kDefaultActive);
    EXPECT_EQ(c->activateBus(b.type, b.dir, 0, 1), kResultOk);
    if (b.type == kAudio) {
      // 99 is none of the expected values, so a call that returns success without writing the
      // arrangement is caught.
      SpeakerArrangement arrangement = 99;
      EXPECT_EQ(plugin->processor->getBusArrangement(b.dir, 0, &arrangement), kResultOk);
      EXPECT_EQ(arrangement, b.arrangement);
    }
  }
  // Each existing bus is the only one of its kind, so index 1 is the first past the end, while the
  // event output side has no bus even at index 0.
  BusInfo info{};
  EXPECT_NE(c->getBusInfo(kAudio, kInput, 1, &info), kResultOk);
  EXPECT_NE(c->getBusInfo(kEvent, kOutput, 0, &info), kResultOk);
  EXPECT_NE(c->activateBus(kAudio, kOutput, 1, 1), kResultOk);
}

TEST_F(vst3Test, arrangementsMonoOrStereoOnEitherSide) {
  IAudioProcessor* p = plugin->processor;
  struct arrangementCase {
    SpeakerArrangement in, out;
    tresult answer;
    SpeakerArrangement inAfter, outAfter;
  };
  const SpeakerArrangement mono = kSpeakerArrMono, stereo = kSpeakerArrStereo, five = 0x3F;
  // The rows run in order on one plug-in, and its arrangement carries over from row to row. The
  // two refused rows expect stereo on both sides, which is what the row before them set; placed
  // after a mono row they would test something else.
  for (const arrangementCase& a : {arrangementCase{mono, mono, kResultTrue, mono, mono},
                                   arrangementCase{mono, stereo, kResultTrue, mono, stereo},
                                   arrangementCase{stereo, mono, kResultTrue, stereo, mono},
                                   arrangementCase{stereo, stereo, kResultTrue, stereo, stereo},
                                   arrangementCase{five, stereo, kResultFalse, stereo, stereo},
                                   arrangementCase{stereo, 0, kResultFalse, stereo, stereo}}) {
    SpeakerArrangement in = a.in, out = a.out;
    EXPECT_EQ(p->setBusArrangements(&in, 1, &out, 1), a.answer);
    SpeakerArrangement nowIn = 0, nowOut = 0;
    p->getBusArrangement(kInput, 0, &nowIn);
    p->getBusArrangement(kOutput, 0, &nowOut);
    EXPECT_EQ(nowIn, a.inAfter);
    EXPECT_EQ(nowOut, a.outAfter);
    BusInfo info{};
    plugin->component->getBusInfo(kAudio, kOutput, 0, &info);
    // The bus description has to follow the accepted arrangement: after stereo in and mono out,
    // the output bus reports one channel.
    EXPECT_EQ(info.channelCount, a.outAfter == mono ? 1 : 2);
  }
  SpeakerArrangement in = stereo, out = stereo;
  // Here the bus counts are at fault, not the arrangements: two inputs, then none, where the
  // plug-in has one input bus.
  EXPECT_EQ(p->setBusArrangements(&in, 2, &out, 1), kResultFalse);
  EXPECT_EQ(p->setBusArrangements(nullptr, 0, &out, 1), kResultFalse);
}

TEST_F(vst3Test, processes32BitSamplesOnly) {
  EXPECT_EQ(plugin->processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(plugin->processor->canProcessSampleSize(kSample64), kResultFalse);
  ProcessSetup setup{kRealtime, kSample64, 512, 48000.0};
  EXPECT_NE(plugin->processor->setupProcessing(&setup), kResultOk);
  // The same structure is offered again with only the sample size changed, so the refusal above is
  // shown to come from that field and not to block a later valid setup.
  setup.symbolicSampleSize = kSample32;
  EXPECT_EQ(plugin->processor->setupProcessing(&setup), kResultOk);
  EXPECT_EQ(plugin->processor->getLatencySamples(), 0u);
}

// Ardour's scanner: initialise (twice, through both faces), activate without any setup,
// deactivate, terminate twice.
TEST(vst3Lifecycle, scannerOrderWithoutSetup) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  PClassInfo info{};
  ASSERT_EQ(library->factory()->getClassInfo(0, &info), kResultOk);
  // The second round creates a new object from the same factory, which shows that a full life
  // cycle leaves the module fit for another.
  for (int round = 0; round < 2; ++round) {
    void* object = nullptr;
    ASSERT_EQ(library->factory()->createInstance(info.cid, IComponent::iid.bytes, &object), kResultOk);
    auto* component = static_cast<IComponent*>(object);
    // Starts with one reference, the test's own. Its release only counts down and never deletes,
    // so it can live on the stack, but it must outlast the component's use of it.
    hostContext context;
    ASSERT_EQ(component->initialize(&context), kResultOk);
    void* face = nullptr;
    ASSERT_EQ(component->queryInterface(IEditController::iid.bytes, &face), kResultOk);
    auto* controller = static_cast<IEditController*>(face);
    // Both pointers lead to the same object, so this is its second initialize and must succeed as
    // well; the two terminate calls below pair with the two calls.
    EXPECT_EQ(controller->initialize(&context), kResultOk);
    EXPECT_EQ(component->setActive(1), kResultOk);
    EXPECT_EQ(component->setActive(0), kResultOk);
    EXPECT_EQ(controller->terminate(), kResultOk);
    EXPECT_EQ(component->terminate(), kResultOk);
    // Gives back the reference from queryInterface. The one from createInstance is then the last,
    // so the component's release must return zero.
    controller->release();
    EXPECT_EQ(component->release(), 0u);
    EXPECT_EQ(context.references(), 1u) << "the host context is released at the last terminate";
  }
}

TEST(vst3Lifecycle, initialiseAndTerminateAgain) {
  auto library = openBundle();
  ASSERT_TRUE(library);
  std::string error;
  // Declared after library so that it is destroyed first: the plug-in's code must still be loaded
  // while the instance terminates and releases it.
  auto first = instance::create(*library, &error);
  ASSERT_TRUE(first) << error;
  // create has already initialised both faces, so these calls undo that in reverse order.
  // Initialising both again also restores the state the instance's destructor expects, since it
  // terminates both itself.
  EXPECT_EQ(first->controller->terminate(), kResultOk);
  EXPECT_EQ(first->component->terminate(), kResultOk);
  EXPECT_EQ(first->component->initialize(&first->context), kResultOk);
  EXPECT_EQ(first->controller->initialize(&first->context), kResultOk);
  // A parameter count above zero and a successful start show that the object works again after the
  // second initialize, not merely that the call returned success.
  EXPECT_GT(first->controller->getParameterCount(), 0);
  EXPECT_TRUE(first->start(44100.0, 256));
  first->stop();
}
