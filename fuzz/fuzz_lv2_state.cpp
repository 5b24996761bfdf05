// LV2 state restore with any properties: any version, program and bank bytes, of any type and
// length, some missing. A refused state changes nothing; an accepted one saves back to a state that
// restores to itself.
#include "fuzz/lv2FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  lv2fuzzing::instance lv2;
  const LV2_URID keys[] = {lv2.urids.map(lv2Ports::kStateVersionUri), lv2.urids.map(lv2Ports::kStateProgramUri),
                           lv2.urids.map(lv2Ports::kStateBankUri), lv2.urids.map("urn:x-fuzz:other")};
  const LV2_URID types[] = {lv2.urids.map(LV2_ATOM__Int), lv2.urids.map(LV2_ATOM__Chunk),
                            lv2.urids.map(LV2_ATOM__Long), lv2.urids.map(LV2_ATOM__String)};
  while (!in.done()) {
    // A state of up to five properties; the bank property mostly of its own length.
    lv2fuzzing::state s;
    const int count = in.byte() % 6;
    for (int p = 0; p < count; ++p) {
      const std::uint8_t shape = in.byte();
      lv2fuzzing::property prop{keys[shape % 4], types[(shape >> 2) % 4], {}};
      std::size_t length = (shape & 0x80) ? kBankBytes : (shape & 0x40) ? 4 : in.byte();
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
