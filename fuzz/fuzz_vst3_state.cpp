// VST 3 component state from any stream: any bytes, read in pieces of any size from any position,
// most runs starting from a saved state with some bytes changed. A refused stream changes nothing;
// an accepted one saves back to bytes that load to themselves.
#include "fuzz/vst3FuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  auto plugin = vst3fuzzing::newInstance();
  const std::vector<std::uint8_t> fresh = plugin->componentState();
  while (!in.done()) {
    const std::uint8_t shape = in.byte();
    std::vector<std::uint8_t> bytes;
    if (shape & 0x80) {
      // A saved state with up to four bytes changed, and maybe cut short or made longer.
      bytes = fresh;
      for (int n = in.byte() % 5; n > 0; --n) bytes[in.byte() % bytes.size()] ^= in.byte();
      if (shape & 0x40) bytes.resize(in.byte() % (bytes.size() + 8));
    } else {
      std::size_t length = in.byte() + ((shape & 0x40) ? 256 : 0);
      if (length > in.left()) length = in.left();
      const std::uint8_t* taken = in.take(length);
      bytes.assign(taken, taken + length);
    }
    const std::size_t lead = shape & 0x07;  // the stream starts that many bytes in
    bytes.insert(bytes.begin(), lead, 0xEE);
    vst3test::memoryStream stream(bytes, 1 + ((shape >> 3) & 0x07) * 9);
    stream.position = static_cast<vst3::int64>(lead);

    const std::vector<std::uint8_t> before = plugin->componentState();
    if (plugin->component->setState(&stream) == vst3::kResultOk) {
      const std::vector<std::uint8_t> after = plugin->componentState();
      vst3test::memoryStream again(after, 3);
      if (plugin->component->setState(&again) != vst3::kResultOk) fuzzing::fault("a saved state is refused");
      if (plugin->componentState() != after) fuzzing::fault("a saved state does not load to itself");
    } else if (plugin->componentState() != before) {
      fuzzing::fault("a refused state changed the plug-in");
    }
    vst3fuzzing::run(*plugin, in.byte());
  }
  vst3fuzzing::run(*plugin, fuzzing::kBlock);
  return 0;
}
