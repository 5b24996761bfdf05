#include "gui/pngImage.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "gui/stbImage.h"

#if BH_HAVE_ZLIB
#include <zlib.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#endif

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

#if BH_HAVE_ZLIB
namespace {

int paeth(int left, int above, int aboveLeft) {
  const int estimate = left + above - aboveLeft;
  const int toLeft = std::abs(estimate - left);
  const int toAbove = std::abs(estimate - above);
  const int toAboveLeft = std::abs(estimate - aboveLeft);
  if (toLeft <= toAbove && toLeft <= toAboveLeft) return left;
  return toAbove <= toAboveLeft ? above : aboveLeft;
}

// Undoes one row's filter in place; previous is the row above, already unfiltered (zeros for the
// first row).
bool unfilterRow(int filter, unsigned char* row, const unsigned char* previous, std::size_t length, int bpp) {
  switch (filter) {
    case 0: return true;
    case 1:
      for (std::size_t i = bpp; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + row[i - bpp]);
      return true;
    case 2: {
      // The film strips' every row: sixteen bytes at a time, the wrap-around of the byte sum intended.
      std::size_t i = 0;
#if defined(__SSE2__)
      for (; i + 16 <= length; i += 16) {
        const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(previous + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
      }
#endif
      for (; i < length; ++i) row[i] = static_cast<unsigned char>(row[i] + previous[i]);
      return true;
    }
    case 3:
      for (std::size_t i = 0; i < length; ++i) {
        const int left = i >= static_cast<std::size_t>(bpp) ? row[i - bpp] : 0;
        row[i] = static_cast<unsigned char>(row[i] + ((left + previous[i]) >> 1));
      }
      return true;
    case 4:
      for (std::size_t i = 0; i < length; ++i) {
        const bool first = i < static_cast<std::size_t>(bpp);
        row[i] = static_cast<unsigned char>(
            row[i] + paeth(first ? 0 : row[i - bpp], previous[i], first ? 0 : previous[i - bpp]));
      }
      return true;
    default: return false;
  }
}

// The common case of our own bitmaps through zlib's inflate, which gets through the larger sets'
// film strips about three times faster than stb's: 8 bits per channel, gray, gray and alpha, RGB
// or RGBA, not interlaced. False for anything else, or anything damaged, and out untouched.
bool decodeWithZlib(const unsigned char* bytes, std::size_t size, int width, int height, DecodedImage& out) {
  // IHDR follows the signature; readPngSize has checked its length, type and size, not that the
  // rest of it is there.
  constexpr std::size_t kIhdrEnd = 8 + 4 + 4 + 13 + 4;
  if (size < kIhdrEnd) return false;
  const unsigned char depth = bytes[24];
  const unsigned char colourType = bytes[25];
  if (depth != 8 || bytes[26] != 0 || bytes[27] != 0 || bytes[28] != 0) return false;
  int bpp = 0;
  switch (colourType) {
    case 0: bpp = 1; break;
    case 2: bpp = 3; break;
    case 4: bpp = 2; break;
    case 6: bpp = 4; break;
    default: return false;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bpp;
  // Inflated in one go: zlib's fast path needs room for a whole match (258 bytes) in the output,
  // which one row of a film strip does not have.
  ByteBuffer raw((rowBytes + 1) * static_cast<std::size_t>(height));
  // Raw deflate behind the stream's two header bytes: the Adler-32 check at its end would cost an
  // eighth of a 2x open, and the bytes are our own, built into the binary.
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  std::size_t headerLeft = 2;
  stream.next_out = raw.data();
  stream.avail_out = static_cast<uInt>(raw.size());
  int status = Z_OK;
  bool ended = false;  // a file without its IEND is cut short, as stb (the DLLs' decoder) holds too
  for (std::size_t at = 8; at + 12 <= size && !ended;) {
    const std::uint32_t length = bigEndian32(bytes + at);
    if (length > size - at - 12) break;
    const unsigned char* type = bytes + at + 4;
    ended = std::memcmp(type, "IEND", 4) == 0;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      const std::size_t skipped = length < headerLeft ? length : headerLeft;
      headerLeft -= skipped;
      stream.next_in = const_cast<unsigned char*>(bytes + at + 8 + skipped);
      stream.avail_in = static_cast<uInt>(length - skipped);
      while (stream.avail_in > 0 && status == Z_OK) status = inflate(&stream, Z_NO_FLUSH);
      if (status != Z_OK && status != Z_STREAM_END) break;
    }
    at += 12 + static_cast<std::size_t>(length);
  }
  const bool complete = ended && status == Z_STREAM_END && stream.avail_out == 0;
  inflateEnd(&stream);
  if (!complete) return false;

  // Gray stays gray: unfiltered in place, each row behind its filter byte.
  const bool gray = bpp == 1;
  PixelBuffer pixels(gray ? 0 : static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::uint32_t commonAlphaBits = 0xFF;
  const std::vector<unsigned char> zeros(rowBytes, 0);
  const unsigned char* previous = zeros.data();
  for (int y = 0; y < height; ++y) {
    unsigned char* row = raw.data() + static_cast<std::size_t>(y) * (rowBytes + 1);
    if (!unfilterRow(row[0], row + 1, previous, rowBytes, bpp)) return false;
    previous = row + 1;
    if (gray) continue;
    const unsigned char* p = row + 1;
    std::uint32_t* out = pixels.data() + static_cast<std::size_t>(y) * width;
    switch (bpp) {
      case 2:
        for (int x = 0; x < width; ++x, p += 2) {
          commonAlphaBits &= p[1];
          out[x] = (std::uint32_t{p[1]} << 24) | (std::uint32_t{p[0]} * 0x010101u);
        }
        break;
      case 3:
        for (int x = 0; x < width; ++x, p += 3)
          out[x] = 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        break;
      default:
        for (int x = 0; x < width; ++x, p += 4) {
          commonAlphaBits &= p[3];
          out[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
        }
        break;
    }
  }
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  out.gray.clear();
  if (gray) {
    out.gray = std::move(raw);
    out.grayFirst = 1;
    out.grayStride = rowBytes + 1;
  }
  out.opaque = commonAlphaBits == 0xFF;
  return true;
}

}  // namespace
#endif

bool decodePng(const unsigned char* bytes, std::size_t size, DecodedImage& out) {
  int width = 0;
  int height = 0;
  if (!readPngSize(bytes, size, width, height)) return false;
#if BH_HAVE_ZLIB
  if (decodeWithZlib(bytes, size, width, height, out)) return true;
#endif
  if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  // The file's own channel layout, turned into 0xAARRGGBB in one pass: no RGBA copy in between.
  int channels = 0;
  unsigned char* decoded = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height,
                                                 &channels, 0);
  if (!decoded) return false;
  PixelBuffer pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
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
  out.gray.clear();
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  out.opaque = commonAlphaBits == 0xFF;
  return true;
}
