/*
 * Keeps the programs as relaxed atomics and moves them between that form and the flat bytes of a
 * chunk record. A program or parameter index is checked before it is used, so a bad one changes
 * nothing or reads as a default. writeRecord and readRecord share the same offsets and carry
 * names, values, controllers and padding without judging them, which leaves range handling to
 * whoever uses the values.
 */
#include "shell/programBank.h"

#include <cstring>

namespace {
constexpr auto relaxed = std::memory_order_relaxed;
constexpr char kNewName[] = "init";

// Chunks are little-endian on every build, whatever the machine.
void putFloat(std::uint8_t* out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  // Lowest byte first: 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
  for (int b = 0; b < 4; ++b) out[b] = static_cast<std::uint8_t>(bits >> (8 * b));
}

float getFloat(const std::uint8_t* in) {
  std::uint32_t bits = 0;
  // Widened before the shift, since a byte of 0x80 or more moved up 24 places would not fit a
  // signed int.
  for (int b = 0; b < 4; ++b) bits |= static_cast<std::uint32_t>(in[b]) << (8 * b);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}
}  // namespace

programBank::programBank() {
  for (program& p : programs) {
    // The text and its terminator take five bytes and the rest become 0, as all 24 go out in a
    // chunk.
    for (std::size_t i = 0; i < kRecordNameBytes; ++i)
      p.name[i].store(i < sizeof kNewName ? kNewName[i] : 0, relaxed);
    for (auto& v : p.values) v.store(0.0f, relaxed);
    for (auto& c : p.controllers) c.store(kNoController, relaxed);
    for (auto& b : p.padding) b.store(0, relaxed);
  }
}

void programBank::setValue(int program, int param, float value) {
  if (!pluginInfo::isProgram(program) || !param::isIndex(param)) return;
  programs[program].values[param].store(value, relaxed);
}

std::int8_t programBank::controller(int program, int param) const {
  if (!pluginInfo::isProgram(program) || !param::isIndex(param)) return kNoController;
  return programs[program].controllers[param].load(relaxed);
}

void programBank::setController(int program, int param, std::int8_t controller) {
  if (!pluginInfo::isProgram(program) || !param::isIndex(param)) return;
  programs[program].controllers[param].store(controller, relaxed);
}

void programBank::name(int program, char* out) const {
  if (!out) return;
  std::size_t n = 0;
  if (pluginInfo::isProgram(program)) {
    // Stops after 23 characters even without a terminator, so the closing 0 lands at out[23] at
    // the latest. A bad program leaves n at 0 and gives an empty text.
    for (; n < kRecordNameMaxChars; ++n) {
      const char c = programs[program].name[n].load(relaxed);
      if (c == 0) break;
      out[n] = c;
    }
  }
  out[n] = 0;
}

void programBank::setName(int program, const char* text) {
  if (!pluginInfo::isProgram(program) || !text) return;
  std::size_t n = 0;
  // n ends at 23 or less, so the terminator stays inside the field: a text of 30 characters keeps
  // its first 23.
  for (; n < kRecordNameMaxChars && text[n] != 0; ++n) programs[program].name[n].store(text[n], relaxed);
  programs[program].name[n].store(0, relaxed);
}

void programBank::writeRecord(int program, std::uint8_t* out) const {
  if (!pluginInfo::isProgram(program) || !out) return;
  const auto& p = programs[program];
  for (std::size_t i = 0; i < kRecordNameBytes; ++i)
    out[kRecordNameOffset + i] = static_cast<std::uint8_t>(p.name[i].load(relaxed));
  // Four bytes per value from offset 24: parameter 3 lies at bytes 36 to 39.
  for (int i = 0; i < param::kCount; ++i) putFloat(out + kRecordValuesOffset + 4 * i, p.values[i].load(relaxed));
  for (int i = 0; i < param::kCount; ++i)
    out[kRecordControllersOffset + i] = static_cast<std::uint8_t>(p.controllers[i].load(relaxed));
  for (std::size_t i = 0; i < sizeof p.padding; ++i) out[kRecordPaddingOffset + i] = p.padding[i].load(relaxed);
}

void programBank::readRecord(int program, const std::uint8_t* in) {
  if (!pluginInfo::isProgram(program) || !in) return;
  auto& p = programs[program];
  for (std::size_t i = 0; i < kRecordNameBytes; ++i)
    p.name[i].store(static_cast<char>(in[kRecordNameOffset + i]), relaxed);
  for (int i = 0; i < param::kCount; ++i) p.values[i].store(getFloat(in + kRecordValuesOffset + 4 * i), relaxed);
  for (int i = 0; i < param::kCount; ++i)
    p.controllers[i].store(static_cast<std::int8_t>(in[kRecordControllersOffset + i]), relaxed);
  // The two padding bytes are kept so that a later save returns them as they were loaded.
  for (std::size_t i = 0; i < sizeof p.padding; ++i) p.padding[i].store(in[kRecordPaddingOffset + i], relaxed);
}
