// Standard VST preset files: one program (.fxp) or a bank (.fxb), here in the opaque chunk form that a
// plug-in with effFlagsProgramChunks is saved in. Every integer field is big-endian, as hosts write
// them. Pure byte handling: no plug-in, no file system; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vst/aeffect.h"

namespace presetfile {

// ---- Layout -----------------------------------------------------------------------------------
constexpr std::uint32_t kChunkMagic = fourCharId('C', 'c', 'n', 'K');
constexpr std::uint32_t kProgramChunkMagic = fourCharId('F', 'P', 'C', 'h');   // .fxp, opaque chunk
constexpr std::uint32_t kProgramParamsMagic = fourCharId('F', 'x', 'C', 'k');  // .fxp, a float per parameter
constexpr std::uint32_t kBankChunkMagic = fourCharId('F', 'B', 'C', 'h');      // .fxb, opaque chunk
constexpr std::uint32_t kBankParamsMagic = fourCharId('F', 'x', 'B', 'k');     // .fxb, one FxCk record per program
constexpr std::size_t kPresetNameBytes = 28;    // the program name field of an .fxp (a chunk record's is 24)
constexpr std::size_t kProgramHeaderBytes = 60;  // up to and including chunkSize
constexpr std::size_t kBankHeaderBytes = 160;    // the same, with currentProgram and 124 reserved bytes

// What a file says about the plug-in it belongs to.
struct Identity {
  std::int32_t fxID = 0;       // the plug-in's uniqueID
  std::int32_t fxVersion = 0;  // the plug-in's version
  std::int32_t count = 0;      // numParams in an .fxp, numPrograms in an .fxb
};

struct Preset {
  bool bank = false;
  Identity identity;
  std::string programName;        // .fxp only
  std::int32_t currentProgram = -1;  // .fxb version 2; -1 when the file does not say (version 1)
  std::vector<std::uint8_t> chunk;   // what effGetChunk answered, for effSetChunk
};

// ---- Writing ----------------------------------------------------------------------------------
// An .fxp of one program's chunk; the name is cut to 27 characters.
std::vector<std::uint8_t> writeProgram(const Identity& identity, const std::string& programName,
                                       const std::vector<std::uint8_t>& chunk);
// An .fxb (version 2) of the bank chunk, recording the program that was current.
std::vector<std::uint8_t> writeBank(const Identity& identity, std::int32_t currentProgram,
                                    const std::vector<std::uint8_t>& chunk);

// ---- Reading ----------------------------------------------------------------------------------
struct ReadResult {
  bool ok = false;
  Preset preset;
  std::string error;  // why the bytes are refused, for one line to the user
};
// Any bytes: a preset file in the chunk form, complete and consistent, or the reason it is not.
ReadResult read(const std::uint8_t* data, std::size_t size);

std::string fourCCText(std::uint32_t id);  // 'CWrv', or the number when it is not printable

}  // namespace presetfile
