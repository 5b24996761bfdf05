// processEvents with any event list: MIDI of any bytes, sysex, unknown types, any offsets, null
// entries; with controllers assigned so that control changes reach setParameter.
#include <algorithm>
#include <vector>

#include "fuzz/fuzzHost.h"

namespace {
constexpr std::size_t kEventBytes = sizeof(VstEvent);  // 32: every event type's header and body
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  auto effect = fuzzing::newEffect();
  AEffect* e = fuzzing::record(*effect);

  // Controller assignments of the current program, through a program chunk.
  void* chunk = nullptr;
  const VstIntPtr n = e->dispatcher(e, effGetChunk, 1, 0, &chunk, 0);
  std::vector<std::uint8_t> record(static_cast<std::uint8_t*>(chunk), static_cast<std::uint8_t*>(chunk) + n);
  for (int i = 0; i < fuzzing::kParams; ++i) record[48 + i] = in.byte();
  e->dispatcher(e, effSetChunk, 1, static_cast<VstIntPtr>(record.size()), record.data(), 0);

  while (!in.done()) {
    const int count = in.byte() % 64;
    std::vector<VstEvent> events(static_cast<std::size_t>(count));
    std::vector<std::uint8_t> storage(offsetof(VstEvents, events) + sizeof(VstEvent*) * (count + 2));
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = count;
    auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
    for (int i = 0; i < count; ++i) {
      const std::uint8_t kind = in.byte();
      const std::size_t avail = std::min(kEventBytes, in.left());
      std::memcpy(&events[i], in.take(avail), avail);
      // Mostly MIDI and sysex, whatever else the bytes say.
      if (kind < 160) events[i].type = kVstMidiType;
      else if (kind < 200) events[i].type = kVstSysExType;
      pointers[i] = (kind == 255) ? nullptr : &events[i];
    }
    e->dispatcher(e, effProcessEvents, 0, 0, list, 0);
    // The host's event memory is gone after the call.
    if (!events.empty()) std::memset(events.data(), 0xEE, events.size() * sizeof(VstEvent));
    fuzzing::processAndCheck(e, in.byte());
  }
  fuzzing::processAndCheck(e);
  return 0;
}
