// MIDI as hosts deliver it: empty lists and thousands of events a block, every controller on every
// channel, sysex and event types the plug-in does not know, offsets before and beyond the block,
// and event memory the host takes back as soon as processEvents returns.
#include "tests/support/batteryFixture.h"
#include "tests/support/guardedBuffer.h"

using namespace battery;

namespace {
// The sysex event as the interface lays it out (type 6).
struct SysexEvent {
  VstInt32 type;
  VstInt32 byteSize;
  VstInt32 deltaFrames;
  VstInt32 flags;
  VstInt32 dumpBytes;
  VstIntPtr resvd1;
  char* sysexDump;
  VstIntPtr resvd2;
};

// Assigns controllers to parameters in the current program through a program chunk.
void assign(Plugin& p, const int (&controllers)[kParamCount]) {
  std::vector<std::uint8_t> record = p.getChunk(true);
  for (int i = 0; i < kParamCount; ++i)
    record[kRecordControllersOffset + i] =
        controllers[i] < 0 ? 0xFF : static_cast<std::uint8_t>(controllers[i]);
  ASSERT_TRUE(p.setChunk(record, true));
}

// An event list with room for any number of pointers, pointing at events the caller owns.
class EventList {
 public:
  void add(VstEvent* e) { pointers.push_back(e); }
  VstEvents* list() {
    storage.assign(offsetof(VstEvents, events) + sizeof(VstEvent*) * (pointers.size() + 2), 0);
    auto* l = reinterpret_cast<VstEvents*>(storage.data());
    l->numEvents = static_cast<VstInt32>(pointers.size());
    std::memcpy(storage.data() + offsetof(VstEvents, events), pointers.data(),
                pointers.size() * sizeof(VstEvent*));
    return l;
  }

 private:
  std::vector<VstEvent*> pointers;
  std::vector<std::uint8_t> storage;
};

const int kAssigned[kParamCount] = {7, 21, 7, 64, 100, 127};
}  // namespace

using Midi = BatteryTest;

TEST_F(Midi, ManyEventsPerBlockAndTheLastOneWins) {
  Rng rng = caseRng();
  assign(*plugin, kAssigned);
  StereoBuffers b(64);
  for (std::size_t perBlock : {0u, 1u, 256u, 4096u}) {
    for (int block = 0; block < 50; ++block) {
      std::vector<VstMidiEvent> events;
      float expected[kParamCount];
      for (int i = 0; i < kParamCount; ++i) expected[i] = plugin->getParameter(i);
      for (std::size_t n = 0; n < perBlock; ++n) {
        const int controller = rng.coin() ? kAssigned[rng.below(kParamCount)] : rng.between(0, 127);
        const int value = rng.between(0, 127);
        const VstInt32 delta = rng.between(-100, 200);  // before, inside and beyond the block
        events.push_back(Plugin::midiEvent(static_cast<unsigned char>(0xB0 | rng.below(16)),
                                           static_cast<unsigned char>(controller),
                                           static_cast<unsigned char>(value), delta));
        for (int i = 0; i < kParamCount; ++i)
          if (kAssigned[i] == controller) expected[i] = static_cast<float>(value) / 127.0f;
      }
      EXPECT_EQ(plugin->sendEvents(events), 1);
      fillNoise(b, rng);
      plugin->process(b.inputs, b.outputs, 64);
      ASSERT_EQ(firstNonFinite(b, 64), -1);
      for (int i = 0; i < kParamCount; ++i)
        ASSERT_EQ(plugin->getParameter(i), expected[i]) << perBlock << " events, param " << i;
    }
    progress();
  }
}

TEST_F(Midi, EveryControllerOnEveryChannel) {
  assign(*plugin, kAssigned);
  for (int controller = 0; controller < 128; ++controller)
    for (int channel = 0; channel < 16; ++channel) {
      const int value = (controller * 16 + channel) % 128;
      float before[kParamCount];
      for (int i = 0; i < kParamCount; ++i) before[i] = plugin->getParameter(i);
      plugin->sendControlChange(channel, controller, value);
      for (int i = 0; i < kParamCount; ++i) {
        const float want = kAssigned[i] == controller ? static_cast<float>(value) / 127.0f : before[i];
        ASSERT_EQ(plugin->getParameter(i), want)
            << "controller " << controller << " channel " << channel << " param " << i;
      }
    }
}

TEST_F(Midi, OtherMessagesSysexAndUnknownTypesAreSkipped) {
  assign(*plugin, kAssigned);
  std::vector<float> before;
  for (int i = 0; i < kParamCount; ++i) before.push_back(plugin->getParameter(i));

  // Everything here carries bytes that would read as "controller 7 to 0" at the MIDI data offset.
  char dump[] = {char(0xF0), 0x7E, 0x7F, 0x06, 0x01, char(0xF7)};
  SysexEvent sysex{kVstSysExType, sizeof(SysexEvent), 0, 0, sizeof dump, 0, dump, 0};
  std::vector<VstEvent> unknown;
  for (VstInt32 type : {0, 2, 3, 4, 5, 7, 8, -1, 0x7FFFFFFF}) {
    VstEvent e{};
    e.type = type;
    e.byteSize = type == 3 ? 0 : 1 << 30;
    unknown.push_back(e);
  }
  for (VstEvent& e : unknown) {
    VstMidiEvent cc = Plugin::midiEvent(0xB0, 7, 0);
    std::memcpy(e.data, reinterpret_cast<char*>(&cc) + 16, sizeof e.data);
  }
  std::vector<VstMidiEvent> midi;
  for (unsigned char status : {0x80, 0x90, 0xA0, 0xC0, 0xD0, 0xE0, 0xF0, 0xF8, 0xFF, 0x00, 0x7B})
    midi.push_back(Plugin::midiEvent(status, 7, 0));
  midi.push_back(Plugin::midiEvent(0xB0, 0x80 | 7, 0));  // a "controller" with its high bit set

  EventList list;
  list.add(reinterpret_cast<VstEvent*>(&sysex));
  for (VstEvent& e : unknown) list.add(&e);
  for (VstMidiEvent& e : midi) list.add(reinterpret_cast<VstEvent*>(&e));
  list.add(nullptr);
  EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, list.list()), 1);
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(plugin->getParameter(i), before[i]) << i;

  // An empty list, a negative count, a null list.
  VstEvents empty{};
  EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, &empty), 1);
  empty.numEvents = -5;
  plugin->dispatch(effProcessEvents, 0, 0, &empty);
  EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, nullptr), 0);
  for (int i = 0; i < kParamCount; ++i) EXPECT_EQ(plugin->getParameter(i), before[i]) << i;
}

TEST_F(Midi, DataBytesWithTheHighBitSetNeverCrash) {
  assign(*plugin, kAssigned);
  StereoBuffers b(64);
  Rng rng(17);
  for (int value = 0; value < 256; ++value) {
    plugin->sendEvents({Plugin::midiEvent(0xB3, 7, static_cast<unsigned char>(value))});
    fillNoise(b, rng);
    plugin->process(b.inputs, b.outputs, 64);
    ASSERT_EQ(firstNonFinite(b, 64), -1) << value;
  }
}

TEST_F(Midi, EventMemoryIsNotReadAfterProcessEventsReturns) {
  assign(*plugin, kAssigned);
  StereoBuffers b(64);
  Rng rng(23);
  for (int round = 0; round < 200; ++round) {
    // The events and the list live on pages the host takes away right after the call.
    constexpr int kEvents = 16;
    GuardedBuffer events(kEvents * sizeof(VstMidiEvent));
    GuardedBuffer list(offsetof(VstEvents, events) + kEvents * sizeof(VstEvent*));
    auto* e = reinterpret_cast<VstMidiEvent*>(events.bytes());
    auto* l = reinterpret_cast<VstEvents*>(list.bytes());
    l->numEvents = kEvents;
    l->reserved = 0;
    auto** pointers = reinterpret_cast<VstEvent**>(list.bytes() + offsetof(VstEvents, events));
    for (int n = 0; n < kEvents; ++n) {
      e[n] = Plugin::midiEvent(0xB0, static_cast<unsigned char>(kAssigned[n % kParamCount]),
                               static_cast<unsigned char>(rng.between(0, 127)),
                               rng.between(-10, 100));
      pointers[n] = reinterpret_cast<VstEvent*>(&e[n]);
    }
    EXPECT_EQ(plugin->dispatch(effProcessEvents, 0, 0, l), 1);
    events.revoke();
    list.revoke();
    for (int block = 0; block < 3; ++block) {
      fillNoise(b, rng);
      plugin->process(b.inputs, b.outputs, 64);
    }
    ASSERT_EQ(firstNonFinite(b, 64), -1);
  }
}
