// setChunk with any bytes, of any size, as a bank or a program, followed by processing and MIDI.
// An accepted chunk comes back byte for byte and never makes finite input give non-finite output;
// a refused one changes nothing.
#include <vector>

#include "fuzz/fuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  const std::uint8_t mode = in.byte();
  const bool isPreset = (mode & 1) != 0;
  auto effect = fuzzing::newEffect();
  AEffect* e = fuzzing::record(*effect);
  e->dispatcher(e, effSetProgram, 0, (mode >> 1) % 5, nullptr, 0);

  void* before = nullptr;
  const VstIntPtr beforeSize = e->dispatcher(e, effGetChunk, 0, 0, &before, 0);
  const std::vector<std::uint8_t> bank(static_cast<std::uint8_t*>(before),
                                       static_cast<std::uint8_t*>(before) + beforeSize);

  // The chunk in memory of exactly its size, so that reading past it is caught.
  const std::size_t length = in.left();
  std::vector<std::uint8_t> chunk(in.take(length), data + size);
  const VstIntPtr taken =
      e->dispatcher(e, effSetChunk, isPreset, static_cast<VstIntPtr>(chunk.size()),
                    chunk.empty() ? nullptr : chunk.data(), 0);
  void* after = nullptr;
  if (taken) {
    const VstIntPtr n = e->dispatcher(e, effGetChunk, isPreset, 0, &after, 0);
    if (n != static_cast<VstIntPtr>(chunk.size()) || std::memcmp(after, chunk.data(), chunk.size()) != 0)
      fuzzing::fault("an accepted chunk does not come back as it went in");
  } else {
    const VstIntPtr n = e->dispatcher(e, effGetChunk, 0, 0, &after, 0);
    if (n != beforeSize || std::memcmp(after, bank.data(), bank.size()) != 0)
      fuzzing::fault("a refused chunk changed the state");
  }
  fuzzing::processAndCheck(e);
  // Whatever controllers the chunk assigned, MIDI drives them.
  VstMidiEvent cc{};
  cc.type = kVstMidiType;
  cc.byteSize = sizeof cc;
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&cc);
  for (int controller = 0; controller < 128; controller += 9) {
    cc.midiData[0] = static_cast<char>(0xB0 | (controller & 15));
    cc.midiData[1] = static_cast<char>(controller);
    cc.midiData[2] = static_cast<char>(mode);
    e->dispatcher(e, effProcessEvents, 0, 0, &list, 0);
  }
  fuzzing::processAndCheck(e);
  char text[kVstMaxProgNameLen + 1];
  e->dispatcher(e, effGetProgramName, 0, 0, text, 0);
  if (std::memchr(text, 0, sizeof text) == nullptr) fuzzing::fault("program name not terminated");
  return 0;
}
