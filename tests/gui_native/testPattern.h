// A frame whose every pixel differs from its neighbours, so a shifted, flipped or swapped copy
// shows at once.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kEditorWidth = 500;
constexpr int kEditorHeight = 402;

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
