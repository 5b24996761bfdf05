/*
 * Packs a version, program and bank into a fixed-size tagged blob and unpacks it again, with the
 * same offsets and matching byte-order helpers on both sides.
 */
#include "adapter/stateBlob.h"

namespace stateBlob {

namespace {
void putInt(std::uint8_t* at, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Shifting gives the same bytes on any machine: 2100 (0x834) is stored as 34 08 00 00.
  for (int b = 0; b < 4; ++b) at[b] = static_cast<std::uint8_t>(u >> (8 * b));
}

std::int32_t getInt(const std::uint8_t* at) {
  std::uint32_t u = 0;
  for (int b = 0; b < 4; ++b) u |= static_cast<std::uint32_t>(at[b]) << (8 * b);
  return static_cast<std::int32_t>(u);
}
}  // namespace

bool acceptable(const stateParts& parts) {
  return isReadableVersion(parts.version) && pluginInfo::isProgram(parts.program);
}

void write(std::int32_t program, const std::uint8_t* bank, bytes& out) {
  std::memcpy(out.data(), kTag, sizeof kTag);
  putInt(out.data() + kVersionOffset, kWriterVersion);
  putInt(out.data() + kProgramOffset, program);
  std::memcpy(out.data() + kBankOffset, bank, kBankBytes);
}

bool read(const std::uint8_t* data, std::size_t size, stateParts* parts) {
  // The size is settled before the tag is compared, so a short blob is not read past its end.
  if (!data || !parts || size != kBytes || std::memcmp(data, kTag, sizeof kTag) != 0) return false;
  stateParts found;
  found.version = getInt(data + kVersionOffset);
  found.program = getInt(data + kProgramOffset);
  found.bank = data + kBankOffset;
  if (!acceptable(found)) return false;
  *parts = found;
  return true;
}

}  // namespace stateBlob
