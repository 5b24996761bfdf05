#include "gui/pngImage.h"

#include <cstring>
#include <limits>
#include <utility>

#include "gui/stbImage.h"

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Signature, chunk length, "IHDR", width, height.
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 4 + 4;
// Large enough for any bitmap of ours, small enough that width * height * 4 fits an int.
constexpr std::uint32_t kLargestSide = 1 << 14;

std::uint32_t bigEndian32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace

bool readPngSize(const unsigned char* bytes, std::size_t size, int& width, int& height) {
  if (!bytes || size < kHeaderBytes) return false;
  if (std::memcmp(bytes, kSignature, sizeof kSignature) != 0) return false;
  if (bigEndian32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t w = bigEndian32(bytes + 16);
  const std::uint32_t h = bigEndian32(bytes + 20);
  if (w == 0 || h == 0 || w > kLargestSide || h > kLargestSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool decodePng(const unsigned char* bytes, std::size_t size, DecodedImage& out) {
  int width = 0;
  int height = 0;
  if (!readPngSize(bytes, size, width, height)) return false;
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  // The file's own channel layout, turned into 0xAARRGGBB in one pass: no RGBA copy in between.
  int channels = 0;
  unsigned char* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height,
                                                 &channels, 0);
  if (!decoded) return false;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const unsigned char* source = decoded;
  std::uint32_t commonAlphaBits = 0xFF;
  for (std::uint32_t& pixel : pixels) {
    std::uint32_t r, g, b, a;
    switch (channels) {
      case 1:
        r = g = b = source[0];
        a = 0xFF;
        break;
      case 2:
        r = g = b = source[0];
        a = source[1];
        break;
      case 3:
        r = source[0];
        g = source[1];
        b = source[2];
        a = 0xFF;
        break;
      default:
        r = source[0];
        g = source[1];
        b = source[2];
        a = source[3];
        break;
    }
    commonAlphaBits &= a;
    pixel = (a << 24) | (r << 16) | (g << 8) | b;
    source += channels;
  }
  stbi_image_free(decoded);
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  out.opaque = commonAlphaBits == 0xFF;
  return true;
}
