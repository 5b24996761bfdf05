// LV2 state restore with any properties: any version, program, bank and port-value bytes, of any
// type and length, some missing. A refused state changes nothing; an accepted one saves back to a state that
// restores to itself.
#include "fuzz/lv2FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  lv2fuzzing::instance lv2;
  const LV2_URID keys[] = {lv2.urids.map(lv2Ports::kStateVersionUri), lv2.urids.map(lv2Ports::kStateProgramUri),
                           lv2.urids.map(lv2Ports::kStateBankUri), lv2.urids.map("urn:x-fuzz:other")};
  const LV2_URID types[] = {lv2.urids.map(LV2_ATOM__Int), lv2.urids.map(LV2_ATOM__Chunk),
                            lv2.urids.map(LV2_ATOM__Long), lv2.urids.map(LV2_ATOM__String)};
  const LV2_URID portsKey = lv2.urids.map(lv2Ports::kStatePortsUri);
  const LV2_URID vectorType = lv2.urids.map(LV2_ATOM__Vector);
  // The port values' own length: a vector body and a float per control port.
  constexpr std::size_t kPortsBytes = sizeof(LV2_Atom_Vector_Body) + lv2Ports::kControlCount * sizeof(float);
  while (!in.done()) {
    // A state of up to five properties; the bank and the port values mostly of their own lengths.
    lv2fuzzing::state s;
    const int count = in.byte() % 6;
    for (int p = 0; p < count; ++p) {
      const std::uint8_t shape = in.byte();
      const bool ports = shape & 0x10;
      lv2fuzzing::property prop{ports ? portsKey : keys[shape % 4],
                                (shape & 0x20) ? vectorType : types[(shape >> 2) % 4], {}};
      std::size_t length = (shape & 0x80) ? kBankBytes : (shape & 0x40) ? 4 : ports ? kPortsBytes : in.byte();
      if (length > in.left()) length = in.left();
      const std::uint8_t* bytes = in.take(length);
      prop.bytes.assign(bytes, bytes + length);
      s.push_back(prop);
    }
    const lv2fuzzing::state before = lv2.save();
    if (lv2.restore(s) == LV2_STATE_SUCCESS) {
      const lv2fuzzing::state after = lv2.save();
      if (lv2.restore(after) != LV2_STATE_SUCCESS) fuzzing::fault("a saved state is refused");
      if (!(lv2.save() == after)) fuzzing::fault("a saved state does not restore to itself");
    } else if (!(lv2.save() == before)) {
      fuzzing::fault("a refused state changed the plug-in");
    }
    lv2.run(in.byte());
  }
  lv2.run(fuzzing::kBlock);
  return 0;
}
