// An effect linked into the test program, for what no host can reach yet: the editor's learn
// gesture (toggleLearn) and the signal path's state. Everything else still goes through the
// effect's AEffect record, as a host would send it.
#pragma once

#include <cstring>
#include <memory>
#include <vector>

#include "shell/tinecho.h"
#include "tests/support/stateSupport.h"

namespace state {

// A host that knows nothing: the version, and "connected" for both pins.
inline VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*,
                                       float) {
  return opcode == audioMasterVersion ? 2400 : 0;
}

inline VstMidiEvent midiEvent(int status, int data1, int data2) {
  VstMidiEvent e;
  std::memset(&e, 0, sizeof e);
  e.type = kVstMidiType;
  e.byteSize = sizeof e;
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(data1);
  e.midiData[2] = static_cast<char>(data2);
  return e;
}

inline VstMidiEvent controlChange(int controller, int value, int channel = 0) {
  return midiEvent(0xB0 | channel, controller, value);
}

// Lays the events out behind a VstEvents header, as hosts do, and delivers them.
inline VstIntPtr sendEvents(AEffect* e, std::vector<VstMidiEvent> events) {
  std::vector<std::uint8_t> storage(offsetof(VstEvents, events) +
                                    sizeof(VstEvent*) * (events.size() + 2));
  auto* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = static_cast<VstInt32>(events.size());
  auto** pointers = reinterpret_cast<VstEvent**>(storage.data() + offsetof(VstEvents, events));
  for (std::size_t i = 0; i < events.size(); ++i)
    pointers[i] = reinterpret_cast<VstEvent*>(&events[i]);
  return dispatch(e, effProcessEvents, 0, 0, list);
}

inline VstIntPtr cc(AEffect* e, int controller, int value, int channel = 0) {
  return sendEvents(e, {controlChange(controller, value, channel)});
}

class staticEffect {
 public:
  staticEffect() : fx(std::make_unique<tinecho>(&quietHost)) {}
  explicit staticEffect(std::unique_ptr<tinecho> effect) : fx(std::move(effect)) {}
  tinecho& operator*() { return *fx; }
  tinecho* operator->() { return fx.get(); }
  AEffect* record() { return fx->getAeffect(); }

 private:
  std::unique_ptr<tinecho> fx;
};

}  // namespace state
