// Bitmaps from the compiled-in PNG resources: size from the header, decoding at first use, sharing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui/bitmap.h"
#include "gui/pngImage.h"
#include "resources/dataResource.h"

namespace {

// A resource id with the size in pixels expected of its picture; the tests of the suite below take
// their expected sizes from it.
struct ResourceCase {
  int id;
  int width;
  int height;
};

class ResourceBitmapTest : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceBitmapTest, SizeComesFromTheHeaderWithoutDecoding) {
  // The count is one total for all bitmaps, so the test compares it with its earlier value and not
  // with zero.
  const int decodesBefore = CBitmap::decodeCount();
  CBitmap* bitmap = new CBitmap(GetParam().id);
  EXPECT_EQ(bitmap->getWidth(), GetParam().width);
  EXPECT_EQ(bitmap->getHeight(), GetParam().height);
  EXPECT_FALSE(bitmap->isDecoded());
  EXPECT_EQ(CBitmap::decodeCount(), decodesBefore);
  // The constructor made one reference; forget() gives it back and so ends the bitmap's life.
  bitmap->forget();
}

TEST_P(ResourceBitmapTest, DecodesToItsHeaderSizeOncePerProcess) {
  CBitmap* first = new CBitmap(GetParam().id);
  CBitmap* second = new CBitmap(GetParam().id);
  ASSERT_NE(first->getImage(), nullptr);
  // Read after the first getImage(), so the check holds whether that call decoded the picture or
  // found it decoded earlier in the process.
  const int decodes = CBitmap::decodeCount();
  EXPECT_EQ(second->getImage(), first->getImage());
  EXPECT_EQ(CBitmap::decodeCount(), decodes);
  // Decodes the resource's bytes again without going through CBitmap, as an independent picture to
  // compare with.
  DecodedImage image;
  const DataResource data = findDataResource(GetParam().id);
  ASSERT_TRUE(decodePng(data.bytes, data.size, image));
  EXPECT_EQ(image.width, GetParam().width);
  EXPECT_EQ(image.height, GetParam().height);
  // The same pixels, whichever form the decoder keeps them in.
  const DecodedImage* pixels = first->getImage();
  // Differences are counted and checked once: a strip of 87 x 5796 has 504252 pixels, and a bad
  // decode would otherwise print a failure for each wrong one.
  int different = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) different += image.at(x, y) != pixels->at(x, y);
  EXPECT_EQ(different, 0);
  first->forget();
  second->forget();
}

// Strips are whole frames high: 5796 is 36 x 161, 128 is 2 x 64 and 120 is 4 x 30. The larger sets
// round the frame and not the strip: 161 x 1.5 = 241.5 becomes 242, so the strip has 36 x 242 =
// 8712 rows, where 5796 x 1.5 would give 8694.
INSTANTIATE_TEST_SUITE_P(EditorBitmaps, ResourceBitmapTest,
                         ::testing::Values(ResourceCase{10000, 500, 402}, ResourceCase{10001, 87, 5796},
                                           ResourceCase{10002, 87, 5796}, ResourceCase{10003, 87, 5796},
                                           ResourceCase{10004, 87, 5796}, ResourceCase{10005, 243, 128},
                                           ResourceCase{10006, 106, 120}, ResourceCase{10007, 500, 402}));
// The same pictures at 1.5x and 2x: every size rounded half up, the strips 36, 2 and 4 frames high.
INSTANTIATE_TEST_SUITE_P(LargerSets, ResourceBitmapTest,
                         ::testing::Values(ResourceCase{15000, 750, 603}, ResourceCase{15001, 131, 36 * 242},
                                           ResourceCase{15002, 131, 36 * 242}, ResourceCase{15003, 131, 36 * 242},
                                           ResourceCase{15004, 131, 36 * 242}, ResourceCase{15005, 365, 2 * 96},
                                           ResourceCase{15006, 159, 4 * 45}, ResourceCase{15007, 750, 603},
                                           ResourceCase{20000, 1000, 804}, ResourceCase{20001, 174, 36 * 322},
                                           ResourceCase{20002, 174, 36 * 322}, ResourceCase{20003, 174, 36 * 322},
                                           ResourceCase{20004, 174, 36 * 322}, ResourceCase{20005, 486, 2 * 128},
                                           ResourceCase{20006, 212, 4 * 60}, ResourceCase{20007, 1000, 804}));

TEST(Bitmap, UnknownResourceIsAnEmptyBitmapThatDrawsNothing) {
  // 9999 and 10008 are the neighbours of the first set, 10000 to 10007, so a lookup off by one
  // would show here.
  for (int id : {0, 9999, 10008, -1}) {
    EXPECT_EQ(findDataResource(id).bytes, nullptr) << id;
    CBitmap* bitmap = new CBitmap(id);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getImage(), nullptr);
    bitmap->forget();
  }
}

TEST(Bitmap, ReferencesAreCounted) {
  // Two pixels for a 2 x 1 bitmap, as 0xAARRGGBB. Both have alpha 0xFF, which is why isOpaque()
  // holds below; that call also shows the object outlived the first forget().
  CBitmap* bitmap = new CBitmap(2, 1, {0xFF000000u, 0xFFFFFFFFu});
  EXPECT_EQ(bitmap->getNbReference(), 1);
  bitmap->remember();
  EXPECT_EQ(bitmap->getNbReference(), 2);
  bitmap->forget();
  EXPECT_EQ(bitmap->getNbReference(), 1);
  EXPECT_TRUE(bitmap->isOpaque());
  bitmap->forget();  // the last one: ASan would see a leak otherwise
}

TEST(Bitmap, PixelsOfTheWrongCountMakeAnEmptyBitmap) {
  // A 2 x 2 bitmap needs four pixels and gets one. The object still exists and has to be released
  // like a loaded one.
  CBitmap* bitmap = new CBitmap(2, 2, {0xFF000000u});
  EXPECT_FALSE(bitmap->isLoaded());
  EXPECT_EQ(bitmap->getImage(), nullptr);
  bitmap->forget();
}

// A valid header: signature, IHDR length 13, "IHDR", width 3, height 2, then the rest of IHDR.
std::vector<unsigned char> header() {
  // 29 bytes: 8 of signature, 4 of length, 4 of type and 13 of IHDR, without its CRC. Width is at
  // offsets 16 to 19 and height at 20 to 23, high byte first; the cases below change bytes by
  // these offsets.
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
          0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
}

struct HeaderCase {
  // Becomes the end of the test's name, so it must be unique in the table and use letters, digits
  // or underscores.
  const char* name;
  int index;  // byte to change, or -1 for none
  unsigned char byte;
  std::size_t keep;  // bytes kept
  bool valid;
};

class PngHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(PngHeaderTest, SizeOnlyFromAWellFormedHeader) {
  std::vector<unsigned char> bytes = header();
  if (GetParam().index >= 0) bytes[static_cast<std::size_t>(GetParam().index)] = GetParam().byte;
  // A value no header can give: finding -7 afterwards proves that a refused header leaves the
  // outputs untouched.
  int width = -7;
  int height = -7;
  EXPECT_EQ(readPngSize(bytes.data(), GetParam().keep, width, height), GetParam().valid);
  EXPECT_EQ(width, GetParam().valid ? 3 : -7);
  EXPECT_EQ(height, GetParam().valid ? 2 : -7);
  DecodedImage image;
  EXPECT_FALSE(decodePng(bytes.data(), GetParam().keep, image));  // no image data follows
  EXPECT_TRUE(image.pixels.empty());
}

// 24 bytes reach just to the end of the height, so 23 cut off its last byte. Setting byte 11 to 12
// makes the IHDR length 12, and clearing byte 19 turns width 3 into 0. Byte 20 is the height's top
// byte: 0x7F gives 0x7F000002, still positive as an int, so it must be refused for its size and
// not its sign.
INSTANTIATE_TEST_SUITE_P(Headers, PngHeaderTest,
                         ::testing::Values(HeaderCase{"whole", -1, 0, 29, true},
                                           HeaderCase{"justTheSize", -1, 0, 24, true},
                                           HeaderCase{"truncated", -1, 0, 23, false},
                                           HeaderCase{"empty", -1, 0, 0, false},
                                           HeaderCase{"badSignature", 1, 'Q', 29, false},
                                           HeaderCase{"notIhdrFirst", 12, 'X', 29, false},
                                           HeaderCase{"badLength", 11, 12, 29, false},
                                           HeaderCase{"zeroWidth", 19, 0, 29, false},
                                           HeaderCase{"hugeHeight", 20, 0x7F, 29, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A PNG of our own making: any colour type, 8 bits, every row with the given filter, the image data
// in stored (uncompressed) deflate blocks, so that the test needs no compressor.
std::vector<unsigned char> pngOf(int width, int height, int colourType, int filter,
                                 const std::vector<unsigned char>& samples, int bytesPerPixel) {
  // High byte first, the order PNG uses for its numbers and zlib for its checksum.
  auto put32 = [](std::vector<unsigned char>& to, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) to.push_back(static_cast<unsigned char>(v >> shift));
  };
  // The CRC-32 of PNG chunks, worked out bit by bit without a table.
  auto crc = [](const unsigned char* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
      c ^= p[i];
      // 0 - (c & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
      // mixed in without a branch.
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto chunk = [&](const char* type, const std::vector<unsigned char>& body) {
    put32(png, static_cast<std::uint32_t>(body.size()));
    // Taken after the length is written, because the CRC covers the type and the body but not the
    // length.
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    put32(png, crc(png.data() + start, png.size() - start));
  };
  std::vector<unsigned char> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(width));
  put32(ihdr, static_cast<std::uint32_t>(height));
  // Bit depth 8, the colour type, then compression, filter method and interlacing, all 0.
  ihdr.insert(ihdr.end(), {8, static_cast<unsigned char>(colourType), 0, 0, 0});
  chunk("IHDR", ihdr);

  // Filtering as an encoder does: each byte minus its predictor, from the unfiltered neighbours.
  const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
  // Each row is its filter byte followed by rowBytes filtered bytes; 5 x 4 pixels of 4 bytes make
  // 4 x 21 = 84.
  std::vector<unsigned char> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(static_cast<unsigned char>(filter));
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const auto at = [&](int row, std::size_t column) -> int { return samples[row * rowBytes + column]; };
      // The same channel of the pixel before, hence bytesPerPixel back and not one byte.
      // Neighbours outside the image count as 0.
      const int left = i >= static_cast<std::size_t>(bytesPerPixel) ? at(y, i - bytesPerPixel) : 0;
      const int above = y > 0 ? at(y - 1, i) : 0;
      const int aboveLeft = y > 0 && i >= static_cast<std::size_t>(bytesPerPixel) ? at(y - 1, i - bytesPerPixel) : 0;
      int predictor = 0;
      if (filter == 1) predictor = left;
      if (filter == 2) predictor = above;
      if (filter == 3) predictor = (left + above) / 2;
      if (filter == 4) {
        // The Paeth predictor: the neighbour nearest to the estimate. With left 50, above 60 and
        // aboveLeft 58 the estimate is 52, the distances are 2, 8 and 6, and left wins. Ties go to
        // left, then above; the decoder must break them in the same order.
        const int estimate = left + above - aboveLeft;
        const int a = std::abs(estimate - left), b = std::abs(estimate - above), c = std::abs(estimate - aboveLeft);
        predictor = a <= b && a <= c ? left : b <= c ? above : aboveLeft;
      }
      // The cast keeps the difference modulo 256: 10 - 20 is stored as 246, and the decoder's 246
      // + 20 = 266 wraps back to 10.
      raw.push_back(static_cast<unsigned char>(at(y, i) - predictor));
    }
  }
  std::vector<unsigned char> zlib = {0x78, 0x01, 0x01};  // stored, final, one block
  // A stored block has a 16-bit length, so raw must not exceed 65535 bytes; the test images stay
  // far below that.
  const std::uint16_t length = static_cast<std::uint16_t>(raw.size());
  // The length and its complement go low byte first, unlike the numbers written by put32.
  zlib.insert(zlib.end(), {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(~length), static_cast<unsigned char>(~length >> 8)});
  zlib.insert(zlib.end(), raw.begin(), raw.end());
  // Adler-32 of the uncompressed bytes, filter bytes included; b ends up in the high half.
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(zlib, (b << 16) | a);
  chunk("IDAT", zlib);
  chunk("IEND", {});
  return png;
}

struct FormatCase {
  int colourType;
  int bytesPerPixel;
};

// Every filter of the format, in every colour layout our bitmaps could use: the decoded pixels are
// the samples that went in, as 0xAARRGGBB.
TEST(Bitmap, DecodesEveryFilterOfEveryEightBitLayout) {
  constexpr int kWidth = 5, kHeight = 4;
  // Gray, RGB, gray with alpha, and RGBA.
  const FormatCase formats[] = {{0, 1}, {2, 3}, {4, 2}, {6, 4}};
  for (const FormatCase& format : formats) {
    std::vector<unsigned char> samples(static_cast<std::size_t>(kWidth) * kHeight * format.bytesPerPixel);
    // Steps up and down, so that every predictor has carries and borrows to get right.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<unsigned char>((i * 97 + (i % 7) * 31) ^ 0x5A);
    for (int filter = 0; filter <= 4; ++filter) {
      SCOPED_TRACE("colour type " + std::to_string(format.colourType) + ", filter " + std::to_string(filter));
      const std::vector<unsigned char> png = pngOf(kWidth, kHeight, format.colourType, filter, samples, format.bytesPerPixel);
      DecodedImage image;
      ASSERT_TRUE(decodePng(png.data(), png.size(), image));
      ASSERT_EQ(image.width, kWidth);
      ASSERT_EQ(image.height, kHeight);
      // Expected flag, worked out from the samples: true when no pixel has an alpha other than
      // 0xFF, as in the layouts without alpha.
      bool opaque = true;
      for (int p = 0; p < kWidth * kHeight; ++p) {
        const unsigned char* s = samples.data() + static_cast<std::size_t>(p) * format.bytesPerPixel;
        const bool colour = format.colourType == 2 || format.colourType == 6;
        // Gray layouts have one colour sample, repeated for red, green and blue; alpha, if
        // present, is the layout's last sample.
        const std::uint32_t r = s[0], g = colour ? s[1] : s[0], b = colour ? s[2] : s[0];
        const std::uint32_t alpha = format.colourType == 4 ? s[1] : format.colourType == 6 ? s[3] : 0xFF;
        opaque = opaque && alpha == 0xFF;
        ASSERT_EQ(image.at(p % kWidth, p / kWidth), (alpha << 24) | (r << 16) | (g << 8) | b) << "pixel " << p;
      }
      EXPECT_EQ(image.opaque, opaque);
    }
  }
}

TEST(Bitmap, DamagedImageDataIsNoPng) {
  std::vector<unsigned char> samples(3 * 2 * 3, 200);
  // 88 bytes: signature 8, IHDR 25, IDAT 43, IEND 12. Cutting 25 loses IEND, both checksums and
  // the last 5 bytes of the rows.
  std::vector<unsigned char> png = pngOf(3, 2, 2, 0, samples, 3);
  struct {
    const char* name;
    std::size_t keep;      // bytes kept
    std::size_t flip;      // byte to change (past the header), or 0
  } const cases[] = {{"no IEND", png.size() - 12, 0}, {"half the data", png.size() - 25, 0},
                     {"bad stored length", png.size(), 8 + 25 + 8 + 3}, {"unknown filter", png.size(), 8 + 25 + 8 + 7}};
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(c.keep));
    // Byte 44 is the low byte of the stored length: 20 becomes 84 and no longer fits its
    // complement. Byte 48 is the first row's filter, which becomes 64.
    if (c.flip) bytes[c.flip] ^= 0x40;
    DecodedImage image;
    EXPECT_FALSE(decodePng(bytes.data(), bytes.size(), image)) << c.name;
    // The decoder may keep pixels in either vector, so both must be empty after a failure.
    EXPECT_TRUE(image.pixels.empty() && image.gray.empty()) << c.name;
  }
}

TEST(Bitmap, NullDataIsNoPng) {
  int w = 0;
  int h = 0;
  // The length is not zero, so it is the null pointer itself that must be refused.
  EXPECT_FALSE(readPngSize(nullptr, 100, w, h));
  DecodedImage image;
  EXPECT_FALSE(decodePng(nullptr, 100, image));
}

}  // namespace
