// No allocation and no lock on the audio path: processReplacing, processEvents and setParameter
// of the built binary, counted on the calling thread while a host drives them
// (audioPathCounters.h: each platform counts the binary's calls its own way).
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "tests/battery/audioPathCounters.h"
#include "tests/support/batteryFixture.h"

using namespace battery;

namespace {
constexpr VstInt32 kBlock = 256;

// An event list laid out before counting starts: the host's memory, not the plug-in's.
struct PreparedEvents {
  explicit PreparedEvents(Rng& rng, int count) : events(count), storage(
      offsetof(VstEvents, events) + sizeof(VstEvent*) * (count + 2)) {
    auto* l = list();
    l->numEvents = count;
    auto** p = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (int i = 0; i < count; ++i) {
      events[i] = Plugin::midiEvent(static_cast<unsigned char>(0xB0 | rng.below(16)),
                                    static_cast<unsigned char>(rng.between(0, 127)),
                                    static_cast<unsigned char>(rng.between(0, 127)), rng.between(0, kBlock));
      p[i] = reinterpret_cast<VstEvent*>(&events[i]);
    }
  }
  VstEvents* list() { return reinterpret_cast<VstEvents*>(storage.data()); }
  std::vector<VstMidiEvent> events;
  std::vector<std::uint8_t> storage;
};
}  // namespace

class Realtime : public BatteryTest {
 protected:
  void SetUp() override {
    BatteryTest::SetUp();
    ASSERT_TRUE(audioPath::watchBinary(*library));
  }
};

#if defined(__SANITIZE_THREAD__)
TEST_F(Realtime, DISABLED_NotUnderThreadSanitizer) {}
#else
TEST_F(Realtime, TheCountersSeeThePluginsCalls) {
  // The plug-in allocates when it is built: the counters see the binary's own calls.
  std::unique_ptr<Plugin> p;
  const audioPath::Counts built = audioPath::watch([&] { p = fresh(); });
  EXPECT_GT(built.allocations + built.news, 0) << "the counters do not see the plug-in";
}

TEST_F(Realtime, AudioPathNeitherAllocatesNorLocks) {
  Rng rng = caseRng();
  AEffect* e = plugin->effect();
  // Controllers assigned, so that MIDI reaches setParameter too.
  std::vector<std::uint8_t> record = plugin->getChunk(true);
  for (int i = 0; i < kParamCount; ++i)
    record[kRecordControllersOffset + i] = static_cast<std::uint8_t>(rng.between(0, 127));
  ASSERT_TRUE(plugin->setChunk(record, true));
  startAt(*plugin, 48000.0f, kBlock);

  StereoBuffers b(kBlock);
  std::vector<PreparedEvents> events;
  for (int n = 0; n < 64; ++n) events.emplace_back(rng, static_cast<int>(rng.below(64)));
  const float values[] = {0.0f, 1.0f, 0.5f, 0.25f, -1.0f, 2.0f, 1e30f, NAN, INFINITY, -INFINITY};
  audioPath::Counts total;
  const long rounds = scaled(20000, 1000);
  for (long n = 0; n < rounds; ++n) {
    fillNoise(b, rng);
    const VstInt32 param = static_cast<VstInt32>(rng.below(kParamCount));
    const float v = rng.coin() ? rng.unit() : values[rng.below(10)];
    const VstInt32 frames = rng.between(0, kBlock);
    VstEvents* list = events[rng.below(64)].list();
    // Also the first block after a rate change and a program change, which re-time the lines.
    if (n % 500 == 0) {
      startAt(*plugin, rng.coin() ? 44100.0f : 96000.0f, kBlock);
      plugin->setProgram(static_cast<VstInt32>(rng.below(kProgramCount)));
    }
    const audioPath::Counts c = audioPath::watch([&] {
      e->dispatcher(e, effProcessEvents, 0, 0, list, 0.0f);
      e->setParameter(e, param, v);
      e->processReplacing(e, b.inputs, b.outputs, frames);
    });
    total.allocations += c.allocations;
    total.frees += c.frees;
    total.news += c.news;
    total.locks += c.locks;
    if (c.total() > 0) {
      ADD_FAILURE() << "round " << n << ": param " << param << " = " << v << ", " << frames
                    << " frames: " << c.allocations << " allocations, " << c.frees << " frees, "
                    << c.news << " operator new, " << c.locks << " locks";
      break;
    }
    if ((n & 1023) == 0) progress();
  }
  std::printf("[ realtime ] %ld rounds: %ld allocations, %ld frees, %ld operator new, %ld locks\n",
              rounds, total.allocations, total.frees, total.news, total.locks);
}
#endif
