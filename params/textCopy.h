// The two ways a text goes into a caller's buffer. Both stop at the source's terminator, never read
// a null source and never write past the bound they are given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace textCopy {

// A buffer of size bytes (the host's effect, vendor, product and program name buffers): at most
// size - 1 characters of source and a terminator. A size of 0 writes nothing.
inline void copyWithinSize(char* dest, const char* source, std::size_t size) {
  if (dest == nullptr || size == 0) return;
  std::size_t i = 0;
  if (source != nullptr) {
    for (; i + 1 < size && source[i] != 0; ++i) dest[i] = source[i];
  }
  dest[i] = 0;
}

// A text of count characters (the registry's maxLength, the host's 8-character parameter texts):
// at most count characters of source, then zeros up to and including text[count], so the caller's
// buffer holds count + 1 bytes and nothing of an earlier text stays behind the terminator. A
// negative count writes nothing.
inline void copyZeroPadded(char* text, const char* source, std::int32_t count) {
  if (text == nullptr || count < 0) return;
  std::int32_t i = 0;
  if (source != nullptr) {
    for (; i < count && source[i] != 0; ++i) text[i] = source[i];
  }
  for (; i <= count; ++i) text[i] = 0;
}

}  // namespace textCopy
