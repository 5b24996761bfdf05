// Copies a text into a buffer the host owns, never writing more than its size.
#pragma once

#include <cstddef>
#include <cstring>

// Writes at most size - 1 characters of text and a terminator.
inline void copyHostText(char* dest, const char* text, std::size_t size) {
  if (!dest || size == 0) return;
  std::size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  std::memcpy(dest, text, n);
  dest[n] = 0;
}
