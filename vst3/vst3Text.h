// The texts that cross the VST 3 boundary: ASCII into fixed char8 fields, and UTF-16 String128s to
// and from the effect's own (Latin-1) texts. Never writes past the field; always terminates.
#pragma once

#include <cstddef>

#include "vst3/vst3Base.h"

namespace vst3 {

template <std::size_t N>
void copyText(char8 (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; text && text[i] && i + 1 < N; ++i) field[i] = text[i];
  for (; i < N; ++i) field[i] = 0;
}

// The effect's texts are Latin-1: each byte is its own code point, as a UTF-16 code unit.
template <std::size_t N>
void copyText(char16 (&field)[N], const char* text) {
  std::size_t i = 0;
  for (; text && text[i] && i + 1 < N; ++i) field[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
  for (; i < N; ++i) field[i] = 0;
}

// Into a String128 the host handed over (a pointer to its 128 code units).
inline void copyText128(TChar* field, const char* text) {
  if (!field) return;
  std::size_t i = 0;
  for (; text && text[i] && i + 1 < 128; ++i) field[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
  field[i] = 0;
}

// A host's zero-terminated UTF-16 text (at most 128 units read) as Latin-1, into a buffer of our
// own (nothing allocated, nothing thrown); units beyond Latin-1 become '?', which no text of the
// effect contains.
inline void latin1Text(const TChar* text, char (&out)[129]) {
  std::size_t i = 0;
  for (; text && i < 128 && text[i]; ++i) out[i] = text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
  out[i] = 0;
}

}  // namespace vst3
