// PNG files to pixels. The size comes straight from the header so that a bitmap can answer its
// width and height without the cost of decoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Leaves new elements uninitialised: a decoder writes every pixel anyway, and zeroing a 2x film
// strip's 8 MB first costs the first open more than a millisecond per strip.
template <typename T>
struct uninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = uninitialisedAllocator<U>;
  };
  uninitialisedAllocator() = default;
  template <typename U>
  uninitialisedAllocator(const uninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using PixelBuffer = std::vector<std::uint32_t, uninitialisedAllocator<std::uint32_t>>;

using ByteBuffer = std::vector<unsigned char, uninitialisedAllocator<unsigned char>>;

struct DecodedImage {
  int width = 0;
  int height = 0;
  // 0xAARRGGBB, rows top to bottom, no padding; empty for a gray image.
  PixelBuffer pixels;
  // An opaque gray image may keep one byte a pixel instead (the film strips of the larger sets
  // would be four times the memory to fill at the first open): row y starts at
  // gray[grayFirst + y * grayStride].
  ByteBuffer gray;
  std::size_t grayFirst = 0;
  std::size_t grayStride = 0;
  bool opaque = false;  // every alpha is 255: drawing may copy instead of blend

  bool isGray() const { return !gray.empty(); }
  const unsigned char* grayRow(int y) const { return gray.data() + grayFirst + static_cast<std::size_t>(y) * grayStride; }
  // The pixel at x, y as 0xAARRGGBB, whichever form the image is in.
  std::uint32_t at(int x, int y) const {
    if (isGray()) return 0xFF000000u | (std::uint32_t{grayRow(y)[x]} * 0x010101u);
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// Any thread. Reads the IHDR chunk; false (and nothing written) unless it is a well-formed PNG header.
bool readPngSize(const unsigned char* bytes, std::size_t size, int& width, int& height);

// Any thread. Decodes the whole image; false (out untouched) if the data is not a readable PNG.
bool decodePng(const unsigned char* bytes, std::size_t size, DecodedImage& out);
