/*
 * Decodes bitmap resources from memory into packed pixels, keeping each result for later calls.
 */
#include "tests/support/filmStrips.h"

#include <map>

#include "resources/dataResource.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

const filmStrip& stripOf(int resourceId) {
  static std::map<int, filmStrip> decoded;
  auto found = decoded.find(resourceId);
  if (found != decoded.end()) return found->second;
  // Inserted before decoding, so a failure stays cached as an empty strip. Map references survive
  // later insertions, so callers may keep theirs.
  filmStrip& strip = decoded[resourceId];
  const DataResource data = findDataResource(resourceId);
  if (!data.bytes) return strip;
  int w = 0, h = 0, channels = 0;
  unsigned char* rgba = stbi_load_from_memory(data.bytes, static_cast<int>(data.size), &w, &h, &channels, 4);
  if (!rgba) return strip;
  strip.width = w;
  strip.height = h;
  strip.pixels.resize(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < strip.pixels.size(); ++i) {
    const unsigned char* p = rgba + 4 * i;
    // Bytes come as R, G, B, A: 10 20 30 FF in hex becomes 0xFF102030.
    strip.pixels[i] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  }
  stbi_image_free(rgba);
  return strip;
}
