/*
 * Converts between preset bytes in memory and a Preset, in both directions. The writers share
 * startFile, which lays out the common header and the chunk, and then fill in the one field that
 * differs: a name or a current program. read checks the magic, kind, sizes and version before it
 * takes fields out, and each refusal carries a reason. Both directions rely on the chunk size
 * being the last four bytes of either header.
 */
#include "host/presets/presetFile.h"

#include <algorithm>
#include <cstring>

namespace presetfile {
namespace {

void putU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
  // The highest byte goes first: 0x01020304 is stored as 01 02 03 04, whatever the machine's own
  // byte order.
  for (int b = 0; b < 4; ++b) out[at + b] = static_cast<std::uint8_t>(v >> (24 - 8 * b));
}
std::uint32_t getU32(const std::uint8_t* p) {
  // Each byte is widened before the shift, since a plain int would overflow for a first byte of
  // 0x80 or more.
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | static_cast<std::uint32_t>(p[3]);
}
std::int32_t getI32(const std::uint8_t* p) { return static_cast<std::int32_t>(getU32(p)); }

// The header both forms share: magic, byteSize, fxMagic, version, fxID, fxVersion, count.
std::vector<std::uint8_t> startFile(std::size_t headerBytes, std::uint32_t fxMagic, std::uint32_t version,
                                    const Identity& identity, const std::vector<std::uint8_t>& chunk) {
  // The zero fill matters: bytes that no later step writes, such as the bank's reserved area and
  // the rest of the name field, stay zero.
  std::vector<std::uint8_t> out(headerBytes + chunk.size(), 0);
  putU32(out, 0, kChunkMagic);
  // The size leaves out the magic and this field itself: a 100-byte chunk in a program file makes
  // 160 bytes in all, recorded as 152.
  putU32(out, 4, static_cast<std::uint32_t>(out.size() - 8));
  putU32(out, 8, fxMagic);
  putU32(out, 12, version);
  putU32(out, 16, static_cast<std::uint32_t>(identity.fxID));
  putU32(out, 20, static_cast<std::uint32_t>(identity.fxVersion));
  putU32(out, 24, static_cast<std::uint32_t>(identity.count));
  putU32(out, headerBytes - 4, static_cast<std::uint32_t>(chunk.size()));
  std::copy(chunk.begin(), chunk.end(), out.begin() + static_cast<std::ptrdiff_t>(headerBytes));
  return out;
}

ReadResult refuse(std::string why) {
  ReadResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

std::string fourCCText(std::uint32_t id) {
  std::string text;
  for (int b = 0; b < 4; ++b) {
    const char c = static_cast<char>(id >> (24 - 8 * b));
    // Bytes above 0x7e fail whether char is signed or not, being negative or too large. One
    // unprintable byte turns the whole id into a decimal number, so 1 gives "1".
    if (c < 0x20 || c > 0x7e) return std::to_string(id);
    text += c;
  }
  return "'" + text + "'";
}

std::vector<std::uint8_t> writeProgram(const Identity& identity, const std::string& programName,
                                       const std::vector<std::uint8_t>& chunk) {
  std::vector<std::uint8_t> out = startFile(kProgramHeaderBytes, kProgramChunkMagic, 1, identity, chunk);
  // Leaves at least one zero byte of the field after the name as its terminator.
  const std::size_t n = std::min(programName.size(), kPresetNameBytes - 1);
  std::memcpy(out.data() + 28, programName.data(), n);
  return out;
}

std::vector<std::uint8_t> writeBank(const Identity& identity, std::int32_t currentProgram,
                                    const std::vector<std::uint8_t>& chunk) {
  std::vector<std::uint8_t> out = startFile(kBankHeaderBytes, kBankChunkMagic, 2, identity, chunk);
  putU32(out, 28, static_cast<std::uint32_t>(currentProgram));
  return out;
}

ReadResult read(const std::uint8_t* data, std::size_t size) {
  // Twelve bytes cover the magic, size and kind, which are read before the header length is known.
  if (size < 12 || getU32(data) != kChunkMagic) return refuse("not a preset file (no 'CcnK' header)");
  const std::uint32_t fxMagic = getU32(data + 8);
  if (fxMagic == kProgramParamsMagic || fxMagic == kBankParamsMagic)
    return refuse("a preset in the parameter form; this plug-in's presets are chunks ('FPCh' or 'FBCh')");
  const bool bank = fxMagic == kBankChunkMagic;
  if (!bank && fxMagic != kProgramChunkMagic)
    return refuse("not a program or bank file (kind " + fourCCText(fxMagic) + ")");
  const std::size_t headerBytes = bank ? kBankHeaderBytes : kProgramHeaderBytes;
  if (size < headerBytes)
    return refuse("truncated: " + std::to_string(size) + " bytes, shorter than the " +
                  std::to_string(headerBytes) + "-byte header");
  // Held in 64 bits so that adding 8 cannot wrap for a size near the 32-bit limit.
  const std::uint64_t byteSize = getU32(data + 4);
  if (byteSize + 8 != size)
    return refuse((byteSize + 8 > size ? "truncated: the header announces " : "damaged: the header announces ") +
                  std::to_string(byteSize + 8) + " bytes, the file has " + std::to_string(size));
  const std::uint32_t version = getU32(data + 12);
  // Version 1 is accepted for both kinds, version 2 for banks only.
  if (version != 1 && !(bank && version == 2))
    return refuse("damaged: unknown format version " + std::to_string(version));
  const std::uint64_t chunkSize = getU32(data + headerBytes - 4);
  // The subtraction cannot wrap, as the size was checked against the header above.
  if (chunkSize != size - headerBytes)
    return refuse("damaged: the chunk announces " + std::to_string(chunkSize) + " bytes, the file holds " +
                  std::to_string(size - headerBytes));

  ReadResult r;
  r.ok = true;
  Preset& p = r.preset;
  p.bank = bank;
  p.identity = Identity{getI32(data + 16), getI32(data + 20), getI32(data + 24)};
  if (bank) {
    // A refusal from here on returns a fresh result, so the ok already set in r does not leak out.
    if (p.identity.count < 1) return refuse("damaged: a bank of " + std::to_string(p.identity.count) + " programs");
    if (version == 2) {
      p.currentProgram = getI32(data + 28);
      // Programs count from zero: a bank of 16 accepts 0 to 15.
      if (p.currentProgram < 0 || p.currentProgram >= p.identity.count)
        return refuse("damaged: current program " + std::to_string(p.currentProgram) + " of a bank of " +
                      std::to_string(p.identity.count));
    }
  } else {
    const char* name = reinterpret_cast<const char*>(data + 28);
    // The length is bounded by the field, so a name filling all 28 bytes without a terminator does
    // not run into the chunk size.
    p.programName.assign(name, strnlen(name, kPresetNameBytes));
  }
  p.chunk.assign(data + headerBytes, data + size);
  return r;
}

}  // namespace presetfile
