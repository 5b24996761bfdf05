// No allocation and no lock in the VST 3 build's process and in its MIDI mapping answers (which
// hosts ask from their audio thread): parameter changes of every kind at random offsets, the
// program selector, controllers through the proxies (learned, so they reach the parameters),
// learned moves reported as output changes, flushes without audio, and queryInterface, addRef and
// release on the controller. Counted by the battery's counters (audioPathCounters.h).
#include <cmath>
#include <cstdio>
#include <random>

#include "shell/programRecord.h"
#include "tests/battery/audioPathCounters.h"
#include "tests/vst3/vst3Fixture.h"
#include "tests/vst3/vst3Render.h"

using namespace vst3test;

#if defined(__SANITIZE_THREAD__)
TEST(vst3Realtime, DISABLED_NotUnderThreadSanitizer) {}
#else
namespace {
// One module for the whole program: the counters are pointed at it once.
module& bundle() {
  static std::unique_ptr<module> library = openBundle();
  return *library;
}
}  // namespace

TEST(vst3Realtime, TheCountersSeeTheBundleBinary) {
  ASSERT_TRUE(audioPath::watchBinaryHolding(bundle().symbol("GetPluginFactory")));
  std::unique_ptr<instance> plugin;
  const audioPath::Counts built = audioPath::watch([&] { plugin = instance::create(bundle()); });
  EXPECT_GT(built.allocations + built.news, 0) << "the counters do not see the plug-in";
}

TEST(vst3Realtime, ProcessAndTheMappingNeitherAllocateNorLock) {
  constexpr int kBlock = 256;
  ASSERT_TRUE(audioPath::watchBinaryHolding(bundle().symbol("GetPluginFactory")));
  std::mt19937 rng(25);
  auto plugin = instance::create(bundle());
  ASSERT_TRUE(plugin);
  auto state = plugin->componentState();
  for (int p = 0; p < 5; ++p)
    for (int i = 0; i < 6; ++i)
      state[12 + p * kProgramRecordBytes + kRecordControllersOffset + i] = static_cast<std::uint8_t>(rng() % 128);
  ASSERT_EQ(plugin->loadComponentState(state), kResultOk);
  ASSERT_TRUE(plugin->start(48000.0, kBlock));

  std::vector<float> in0(kBlock, 0.1f), in1(kBlock, -0.1f), out0(kBlock), out1(kBlock);
  float* ins[] = {in0.data(), in1.data()};
  float* outs[] = {out0.data(), out1.data()};
  // Every output queue once before counting: the host's list then has them ready.
  for (ParamID id : {0u, 1u, 2u, 3u, 4u, 5u, 0x1000u}) plugin->outputChanges.addParameterData(&id, nullptr);
  plugin->outputChanges.clear();
  ProcessData flush{};
  flush.symbolicSampleSize = kSample32;
  flush.inputParameterChanges = &plugin->changes;
  flush.outputParameterChanges = &plugin->outputChanges;

  const double values[] = {0.0, 1.0, 0.5, 0.25, -1.0, 2.0, 1e30, NAN, INFINITY, -INFINITY, 0.999};
  audioPath::Counts total;
  for (int n = 0; n < 5000; ++n) {
    // The host's side, before counting: its queues.
    for (int e = static_cast<int>(rng() % 6); e > 0; --e) {
      const int kind = static_cast<int>(rng() % 4);
      const ParamID id = kind == 0 ? 0x1000u : kind == 1 ? static_cast<ParamID>(rng() % 6) : 0x2000u + rng() % 128;
      plugin->changes.add(id, kind == 3 ? (rng() % 128) / 127.0 : values[rng() % std::size(values)],
                          static_cast<int32>(rng() % kBlock));
    }
    const int frames = static_cast<int>(rng() % (kBlock + 1));
    const audioPath::Counts c = audioPath::watch([&] {
      if (frames == 0) {
        plugin->processor->process(&flush);
      } else {
        plugin->processor->process(nullptr);  // refused, touches nothing
        plugin->process(ins, 2, outs, 2, frames);
      }
      // What Ardour does for each incoming controller, inside its process cycle.
      void* face = nullptr;
      if (plugin->controller->queryInterface(IMidiMapping::iid.bytes, &face) == kResultOk) {
        ParamID id = 0;
        static_cast<IMidiMapping*>(face)->getMidiControllerAssignment(0, static_cast<int16>(rng() % 16),
                                                                      static_cast<int16>(rng() % 130), &id);
        static_cast<IMidiMapping*>(face)->release();
      }
    });
    plugin->changes.clear();
    plugin->outputChanges.clear();
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.news += c.news;
    total.locks += c.locks;
    if (c.total() > 0) {
      ADD_FAILURE() << "block " << n << " of " << frames << " frames: " << c.allocations << " allocations, "
                    << c.frees << " frees, " << c.news << " operator new, " << c.locks << " locks";
      break;
    }
  }
  std::printf("[ realtime ] 5000 blocks: %ld allocations, %ld frees, %ld operator new, %ld locks\n",
              total.allocations, total.frees, total.news, total.locks);
  plugin->stop();
}
#endif
