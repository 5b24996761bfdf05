// PNG files to pixels. The size comes straight from the header so that a bitmap can answer its
// width and height without the cost of decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom, no padding
  bool opaque = false;                // every alpha is 255: drawing may copy instead of blend
};

// Any thread. Reads the IHDR chunk; false (and nothing written) unless it is a well-formed PNG header.
bool readPngSize(const unsigned char* bytes, std::size_t size, int& width, int& height);

// Any thread. Decodes the whole image; false (out untouched) if the data is not a readable PNG.
bool decodePng(const unsigned char* bytes, std::size_t size, DecodedImage& out);
