// What hosts do around an instance's life: scanning (load, construct, close, unload over and
// over), many instances at once, asking for texts before any set-up, processing without resume,
// suspend/resume storms, a second effOpen, idle calls with no editor open.
#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr int kScanRounds = 200;
constexpr int kInstancesAtOnce = 8;
constexpr int kSuspendResumeRounds = 1000;
constexpr VstInt32 kSmallBlock = 64;
}  // namespace

TEST(LifecycleScan, LoadConstructCloseUnloadOverAndOver) {
  for (int round = 0; round < kScanRounds; ++round) {
    std::string error;
    auto library = PluginLibrary::open(pluginPath(), &error);
    ASSERT_TRUE(library) << "round " << round << ": " << error;
    Host host;
    auto plugin = Plugin::create(library, host, &error);
    ASSERT_TRUE(plugin) << "round " << round << ": " << error;
    ASSERT_EQ(plugin->effect()->magic, kEffectMagic);
    EXPECT_EQ(plugin->close(), 1);
    plugin.reset();
    library.reset();  // unloads: nothing of the plug-in may run after this
    progress();
  }
}

using Lifecycle = BatteryTest;

TEST_F(Lifecycle, EightInstancesLiveAtOnceAndCloseInAnyOrder) {
  std::vector<std::unique_ptr<Plugin>> instances;
  for (int i = 0; i < kInstancesAtOnce; ++i) instances.push_back(fresh());
  StereoBuffers b(kSmallBlock);
  Rng rng(1);
  fillNoise(b, rng);
  for (int round = 0; round < 100; ++round)
    for (auto& p : instances) {
      p->process(b.inputs, b.outputs, kSmallBlock);
      ASSERT_EQ(firstNonFinite(b, kSmallBlock), -1);
    }
  // Close from the middle outwards; the others must keep working.
  for (int i : {3, 4, 0, 7, 1, 6, 2, 5}) {
    EXPECT_EQ(instances[i]->close(), 1);
    for (auto& p : instances)
      if (p->effect()) p->process(b.inputs, b.outputs, kSmallBlock);
  }
}

TEST_F(Lifecycle, TextsAndValuesBeforeAnyRateBlockSizeOrResume) {
  const char* names[] = {"Mic Lvl", "Delay", "Repeat", "Depth", "Input", "Power"};
  const char* displays[] = {"0.0", "5.1", "6.2", "4.9", "Mic", "On"};
  const float values[] = {0.0f, 0.505f, 0.62f, 0.495f, 0.0f, 1.0f};
  for (int i = 0; i < kParamCount; ++i) {
    EXPECT_EQ(plugin->paramName(i), names[i]);
    EXPECT_EQ(plugin->paramLabel(i), "");
    EXPECT_EQ(plugin->paramDisplay(i), displays[i]);
    EXPECT_NEAR(plugin->getParameter(i), values[i], 1e-6f);
  }
  EXPECT_EQ(plugin->programName(), "Brickhut Reverb");
  EXPECT_EQ(plugin->effectName(), "Brickhut Reverb");
  EXPECT_EQ(plugin->getChunk(false).size(), kBankBytes);
  EXPECT_EQ(plugin->getChunk(true).size(), kRecordBytes);
}

TEST_F(Lifecycle, ProcessingWithoutResumeEchoesLikeAfterResume) {
  auto resumed = fresh();
  resumed->resume();
  StereoBuffers a(44100), b(44100);
  a.in[0][0] = a.in[1][0] = 1.0f;
  b.in[0][0] = b.in[1][0] = 1.0f;
  processAll(*plugin, a);
  processAll(*resumed, b);
  ASSERT_EQ(firstNonFinite(a, a.frames()), -1);
  // The echo arrives (something after the first delay time is not zero) and resume changed
  // nothing but the pin answers, which are the same here.
  EXPECT_NE(a.out[0][4000], 0.0f);
  EXPECT_TRUE(sameBits(a.out[0], b.out[0]));
  EXPECT_TRUE(sameBits(a.out[1], b.out[1]));
}

TEST_F(Lifecycle, SuspendResumeStormLeavesTheEchoUntouched) {
  auto steady = fresh();
  const std::size_t frames = kSuspendResumeRounds * kSmallBlock;
  StereoBuffers a(frames), b(frames);
  Rng rng(7);
  fillNoise(a, rng, 0.5f, 0, frames / 8);
  b.in[0] = a.in[0];
  b.in[1] = a.in[1];
  host.clearCalls();
  for (int round = 0; round < kSuspendResumeRounds; ++round) {
    plugin->suspend();
    plugin->resume();
    plugin->process(a.inputsAt(round * kSmallBlock), a.outputsAt(round * kSmallBlock), kSmallBlock);
    steady->process(b.inputsAt(round * kSmallBlock), b.outputsAt(round * kSmallBlock), kSmallBlock);
  }
  // Two pin queries per resume, and the tail goes on as if nothing had happened.
  EXPECT_EQ(host.callsOf(audioMasterPinConnected).size(), 2u * kSuspendResumeRounds);
  EXPECT_TRUE(sameBits(a.out[0], b.out[0]));
  EXPECT_TRUE(sameBits(a.out[1], b.out[1]));
}

TEST_F(Lifecycle, OpenTwiceIsHarmless) {
  EXPECT_EQ(plugin->dispatch(effOpen), 0);
  EXPECT_EQ(plugin->dispatch(effOpen), 0);
  StereoBuffers b(kSmallBlock);
  plugin->process(b.inputs, b.outputs, kSmallBlock);
  EXPECT_EQ(plugin->programName(), "Brickhut Reverb");
  EXPECT_EQ(plugin->close(), 1);
}

TEST_F(Lifecycle, IdleAndEditorCloseWithoutAnOpenEditor) {
  // Hosts idle every plug-in, open editor or not, and close editors they never opened.
  for (int i = 0; i < 1000; ++i) {
    plugin->dispatch(effEditIdle);
    plugin->dispatch(effIdle);
  }
  EXPECT_EQ(plugin->dispatch(effEditClose), 0);
  EXPECT_EQ(plugin->dispatch(effEditClose), 0);
  for (int i = 0; i < 10; ++i) plugin->dispatch(effEditIdle);
  StereoBuffers b(kSmallBlock);
  plugin->process(b.inputs, b.outputs, kSmallBlock);
  EXPECT_EQ(plugin->close(), 1);
}

TEST_F(Lifecycle, OddBlockSizeAnnouncementsAreHarmless) {
  StereoBuffers b(kSmallBlock);
  for (VstIntPtr size : {VstIntPtr(0), VstIntPtr(-1), VstIntPtr(1), VstIntPtr(INT32_MAX),
                         VstIntPtr(INT32_MIN), VstIntPtr(16384)}) {
    plugin->suspend();
    plugin->dispatch(effSetBlockSize, 0, size);
    plugin->resume();
    // Hosts announce one size and send another.
    plugin->process(b.inputs, b.outputs, kSmallBlock);
    ASSERT_EQ(firstNonFinite(b, kSmallBlock), -1) << size;
  }
}

// A host that scans plug-ins while a session plays loads the same file a second time and unloads
// it again: the instances of the first load go on undisturbed.
TEST(LifecycleScan, SecondLoadOfTheSameFileComesAndGoes) {
  std::string error;
  auto first = PluginLibrary::open(pluginPath(), &error);
  ASSERT_TRUE(first) << error;
  Host host;
  auto playing = Plugin::create(first, host, &error);
  ASSERT_TRUE(playing) << error;
  StereoBuffers b(kSmallBlock);
  Rng rng(3);
  for (int round = 0; round < 20; ++round) {
    auto second = PluginLibrary::open(pluginPath(), &error);
    ASSERT_TRUE(second) << error;
    Host scanner;
    auto scanned = Plugin::create(second, scanner, &error);
    ASSERT_TRUE(scanned) << error;
    EXPECT_EQ(scanned->effectName(), "Brickhut Reverb");
    scanned.reset();
    second.reset();
    fillNoise(b, rng);
    playing->process(b.inputs, b.outputs, kSmallBlock);
    ASSERT_EQ(firstNonFinite(b, kSmallBlock), -1);
  }
  EXPECT_EQ(playing->programName(), "Brickhut Reverb");
}
