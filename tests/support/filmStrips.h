// The editor's bitmaps decoded on the test's side (from the resources linked into the test), so the
// pictures the plug-in shows can be checked against the film-strip frames they should be.
#pragma once

#include <cstdint>
#include <vector>

struct filmStrip {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom

  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The decoded bitmap of a resource id (10000..10007); empty if it cannot be read. Decoded once.
const filmStrip& stripOf(int resourceId);
