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

// Whether shown(x, y), for x < width and y < height, is frame f of strip (frames frameHeight
// pixels high) in the bits of mask. False for a frame the strip does not have, or a strip of
// another width.
template <class pixels>
bool showsStripFrame(const filmStrip& strip, int frameHeight, int f, int width, int height,
                     const pixels& shown, std::uint32_t mask = 0xFFFFFFFFu) {
  if (strip.width != width || f < 0 || (f + 1) * frameHeight > strip.height) return false;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if ((shown(x, y) & mask) != (strip.at(x, f * frameHeight + y) & mask)) return false;
  return true;
}

// The first frame of strip that shown is, in the bits of mask, or -1.
template <class pixels>
int stripFrameShown(const filmStrip& strip, int frameHeight, int width, int height,
                    const pixels& shown, std::uint32_t mask = 0xFFFFFFFFu) {
  for (int f = 0; f < strip.height / frameHeight; ++f)
    if (showsStripFrame(strip, frameHeight, f, width, height, shown, mask)) return f;
  return -1;
}
