// The LV2 atom input with any event sequence (MIDI of any length and bytes, other event types),
// with any control port values and connections between blocks, with controllers assigned so that
// control changes reach setParameter. Finite input must always give finite output.
#include <lv2/atom/util.h>

#include <vector>

#include "fuzz/lv2FuzzHost.h"

namespace {
constexpr std::size_t kSequenceBytes = 8192;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  lv2fuzzing::instance lv2;
  const LV2_URID midiEvent = lv2.urids.map(LV2_MIDI__MidiEvent);
  const LV2_URID otherEvent = lv2.urids.map(LV2_ATOM__Int);
  const LV2_URID sequenceType = lv2.urids.map(LV2_ATOM__Sequence);

  // Controller assignments of every program, through the state the plug-in saved.
  lv2fuzzing::state s = lv2.save();
  for (auto& p : s)
    if (p.bytes.size() == kBankBytes)
      for (int program = 0; program < pluginInfo::kProgramCount; ++program)
        for (int i = 0; i < param::kCount; ++i)
          p.bytes[program * kProgramRecordBytes + kRecordControllersOffset + i] = in.byte();
  if (lv2.restore(s) != LV2_STATE_SUCCESS) fuzzing::fault("the plug-in's own state is refused");

  alignas(8) static std::uint8_t buffer[kSequenceBytes];
  auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(buffer);
  lv2.connectMidi(seq);
  while (!in.done()) {
    const std::uint8_t op = in.byte();
    if (op & 0x80) lv2.controls[op % lv2Ports::kControlCount] = in.f32();
    if (op & 0x40) lv2.connectAudio(op & 1, op & 2);
    if (op & 0x20) lv2.connectMidi((op & 4) ? nullptr : seq);
    // A well-formed sequence of any events, as a host builds it.
    seq->atom.type = sequenceType;
    seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
    seq->body.unit = 0;
    seq->body.pad = 0;
    const int events = in.byte() % 32;
    for (int e = 0; e < events; ++e) {
      const std::uint8_t kind = in.byte();
      const std::uint8_t frame = in.byte();
      std::uint32_t length = kind % 8;
      if (length > in.left()) length = static_cast<std::uint32_t>(in.left());
      const std::size_t at = sizeof(LV2_Atom) + seq->atom.size;
      if (at + sizeof(LV2_Atom_Event) + lv2_atom_pad_size(length) > kSequenceBytes) break;
      auto* ev = reinterpret_cast<LV2_Atom_Event*>(buffer + at);
      ev->time.frames = frame;
      ev->body.type = kind < 200 ? midiEvent : otherEvent;
      ev->body.size = length;
      std::memcpy(ev + 1, in.take(length), length);
      seq->atom.size += static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + lv2_atom_pad_size(length));
    }
    lv2.run(in.byte());
  }
  lv2.run(fuzzing::kBlock);
  return 0;
}
