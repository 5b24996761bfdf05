// The adapter's state blob from a host's stream with any bytes, read in pieces of any size (the
// first byte picks the piece size, 0 for a stream that fails after the pieces it gave). A blob that
// loads is saved again as this build writes it and loads into a fresh adapter with the same bytes;
// a refused one changes nothing; either way the effect plays on with finite output.
#include <algorithm>
#include <vector>

#include "adapter/effectAdapter.h"
#include "fuzz/fuzzHost.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Reader in(data, size);
  const std::uint8_t mode = in.byte();
  const std::size_t piece = mode & 0x3F;
  const bool failsAtEnd = (mode & 0x40) != 0;
  const std::size_t length = in.left();
  const std::vector<std::uint8_t> stream(in.take(length), data + size);

  auto adapter = effectAdapter::create(44100.0);
  if (!adapter) fuzzing::fault("no adapter");
  adapter->selectProgram(mode % pluginInfo::kProgramCount);
  stateBlob::bytes before;
  adapter->saveState(before);

  std::size_t at = 0;
  stateBlob::readBuffer buffer;
  const bool read = stateBlob::readState(buffer, [&](void* out, std::uint64_t room) -> std::int64_t {
    if (at == stream.size()) return failsAtEnd ? -1 : 0;
    const std::size_t n = std::min<std::size_t>({piece ? piece : 1, static_cast<std::size_t>(room), stream.size() - at});
    std::memcpy(out, stream.data() + at, n);
    at += n;
    return static_cast<std::int64_t>(n);
  });
  const bool loaded = read && adapter->loadState(buffer.data, buffer.size);

  stateBlob::bytes after;
  adapter->saveState(after);
  if (!loaded && after != before) fuzzing::fault("a refused state changed the adapter");
  if (loaded) {
    stateBlob::bytes again;
    adapter->saveState(again);
    if (again != after) fuzzing::fault("saving twice gave different bytes");
    auto fresh = effectAdapter::create(44100.0);
    if (!fresh || !fresh->loadState(after.data(), after.size())) fuzzing::fault("a saved state does not load");
    fresh->saveState(again);
    if (again != after) fuzzing::fault("a reloaded state saves other bytes");
  }

  static float input[2][fuzzing::kBlock], output[2][fuzzing::kBlock];
  static bool filled = false;
  if (!filled) {
    fuzzing::fillNoise(input);
    filled = true;
  }
  const float* ins[2] = {input[0], input[1]};
  float* outs[2] = {output[0], output[1]};
  adapter->process(ins, 2, outs, 2, fuzzing::kBlock);
  fuzzing::checkFinite(output, fuzzing::kBlock);
  return 0;
}
