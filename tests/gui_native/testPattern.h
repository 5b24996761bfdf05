// A frame whose every pixel differs from its neighbours, so a shifted, flipped or swapped copy
// shows at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/panelPlaces.h"

// Windows read back without their alpha.
constexpr std::uint32_t kRgbMask = 0xFFFFFF;

inline std::uint32_t patternPixel(int x, int y) {
  const std::uint32_t red = static_cast<std::uint32_t>(x * 7 + y) & 0xFF;
  const std::uint32_t green = static_cast<std::uint32_t>(y * 5 + 3 * x) & 0xFF;
  const std::uint32_t blue = static_cast<std::uint32_t>(x ^ (y * 3)) & 0xFF;
  return 0xFF000000u | red << 16 | green << 8 | blue;
}

inline std::vector<std::uint32_t> makePattern(int width, int height) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels[static_cast<std::size_t>(y) * width + x] = patternPixel(x, y);
  }
  return pixels;
}

// Counts the pixels of a window read back (kEditorWidth x kEditorHeight, RGB) that differ from
// expected(x, y); the first one is described in where.
inline int countMismatches(const std::vector<std::uint32_t>& shown,
                           const std::function<std::uint32_t(int, int)>& expected, std::string& where) {
  int wrong = 0;
  for (int y = 0; y < kEditorHeight; ++y) {
    for (int x = 0; x < kEditorWidth; ++x) {
      const std::uint32_t want = expected(x, y) & kRgbMask;
      const std::uint32_t got = shown[static_cast<std::size_t>(y) * kEditorWidth + x];
      if (got != want && wrong++ == 0) {
        where = "(" + std::to_string(x) + ", " + std::to_string(y) + "): got " + std::to_string(got) +
                ", want " + std::to_string(want);
      }
    }
  }
  return wrong;
}
