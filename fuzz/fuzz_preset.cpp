// The preset-file reader with any bytes, as a file from the internet may hold them. A file it takes
// is complete and consistent: written out again it reads back the same, and its chunk goes to the
// effect the way the render tool hands it over, then audio still comes out finite.
#include <vector>

#include "fuzz/fuzzHost.h"
#include "host/presets/presetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The file in memory of exactly its size, so that reading past it is caught.
  const std::vector<std::uint8_t> file(data, data + size);
  const presetfile::ReadResult r = presetfile::read(file.data(), file.size());
  if (!r.ok) {
    if (r.error.empty()) fuzzing::fault("a refusal without a reason");
    return 0;
  }
  const presetfile::Preset& p = r.preset;
  if (p.chunk.size() + (p.bank ? presetfile::kBankHeaderBytes : presetfile::kProgramHeaderBytes) != size)
    fuzzing::fault("the chunk and the header do not make up the file");

  const std::vector<std::uint8_t> again =
      p.bank ? presetfile::writeBank(p.identity, p.currentProgram < 0 ? 0 : p.currentProgram, p.chunk)
             : presetfile::writeProgram(p.identity, p.programName, p.chunk);
  const presetfile::ReadResult back = presetfile::read(again.data(), again.size());
  if (!back.ok || back.preset.bank != p.bank || back.preset.chunk != p.chunk ||
      // The writer keeps a terminator, so a name that fills all 28 bytes comes back one shorter.
      back.preset.programName != p.programName.substr(0, presetfile::kPresetNameBytes - 1) || back.preset.identity.fxID != p.identity.fxID ||
      back.preset.identity.fxVersion != p.identity.fxVersion || back.preset.identity.count != p.identity.count ||
      (p.currentProgram >= 0 && back.preset.currentProgram != p.currentProgram))
    fuzzing::fault("a file read and written again does not read back the same");

  auto effect = fuzzing::newEffect();
  AEffect* e = fuzzing::record(*effect);
  if (p.identity.fxID != e->uniqueID) return 0;
  std::vector<std::uint8_t> chunk = p.chunk;
  const VstIntPtr taken = e->dispatcher(e, effSetChunk, p.bank ? 0 : 1, static_cast<VstIntPtr>(chunk.size()),
                                        chunk.empty() ? nullptr : chunk.data(), 0);
  if (taken && p.bank && p.currentProgram >= 0 && p.currentProgram < e->numPrograms)
    e->dispatcher(e, effSetProgram, 0, p.currentProgram, nullptr, 0);
  fuzzing::processAndCheck(e);
  return 0;
}
