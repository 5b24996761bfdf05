// Bitmaps from the compiled-in PNG resources: size from the header, decoding at first use, sharing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/bitmap.h"
#include "gui/pngImage.h"
#include "resources/dataResource.h"

namespace {

struct ResourceCase {
  int id;
  int width;
  int height;
};

class ResourceBitmapTest : public ::testing::TestWithParam<ResourceCase> {};

TEST_P(ResourceBitmapTest, SizeComesFromTheHeaderWithoutDecoding) {
  const int decodesBefore = CBitmap::decodeCount();
  CBitmap* bitmap = new CBitmap(GetParam().id);
  EXPECT_EQ(bitmap->getWidth(), GetParam().width);
  EXPECT_EQ(bitmap->getHeight(), GetParam().height);
  EXPECT_FALSE(bitmap->isDecoded());
  EXPECT_EQ(CBitmap::decodeCount(), decodesBefore);
  bitmap->forget();
}

TEST_P(ResourceBitmapTest, DecodesToItsHeaderSizeOncePerProcess) {
  CBitmap* first = new CBitmap(GetParam().id);
  CBitmap* second = new CBitmap(GetParam().id);
  ASSERT_NE(first->getPixels(), nullptr);
  const int decodes = CBitmap::decodeCount();
  EXPECT_EQ(second->getPixels(), first->getPixels());
  EXPECT_EQ(CBitmap::decodeCount(), decodes);
  DecodedImage image;
  const DataResource data = findDataResource(GetParam().id);
  ASSERT_TRUE(decodePng(data.bytes, data.size, image));
  EXPECT_EQ(image.width, GetParam().width);
  EXPECT_EQ(image.height, GetParam().height);
  EXPECT_EQ(std::memcmp(image.pixels.data(), first->getPixels(), image.pixels.size() * 4), 0);
  first->forget();
  second->forget();
}

INSTANTIATE_TEST_SUITE_P(EditorBitmaps, ResourceBitmapTest,
                         ::testing::Values(ResourceCase{10000, 500, 402}, ResourceCase{10001, 87, 5796},
                                           ResourceCase{10002, 87, 5796}, ResourceCase{10003, 87, 5796},
                                           ResourceCase{10004, 87, 5796}, ResourceCase{10005, 243, 128},
                                           ResourceCase{10006, 106, 120}, ResourceCase{10007, 500, 402}));

TEST(Bitmap, UnknownResourceIsAnEmptyBitmapThatDrawsNothing) {
  for (int id : {0, 9999, 10008, -1}) {
    EXPECT_EQ(findDataResource(id).bytes, nullptr) << id;
    CBitmap* bitmap = new CBitmap(id);
    EXPECT_FALSE(bitmap->isLoaded());
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_EQ(bitmap->getPixels(), nullptr);
    bitmap->forget();
  }
}

TEST(Bitmap, ReferencesAreCounted) {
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
  CBitmap* bitmap = new CBitmap(2, 2, {0xFF000000u});
  EXPECT_FALSE(bitmap->isLoaded());
  EXPECT_EQ(bitmap->getPixels(), nullptr);
  bitmap->forget();
}

// A valid header: signature, IHDR length 13, "IHDR", width 3, height 2, then the rest of IHDR.
std::vector<unsigned char> header() {
  return {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
          0, 0, 0, 3, 0, 0, 0, 2, 8, 6, 0, 0, 0};
}

struct HeaderCase {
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
  int width = -7;
  int height = -7;
  EXPECT_EQ(readPngSize(bytes.data(), GetParam().keep, width, height), GetParam().valid);
  EXPECT_EQ(width, GetParam().valid ? 3 : -7);
  EXPECT_EQ(height, GetParam().valid ? 2 : -7);
  DecodedImage image;
  EXPECT_FALSE(decodePng(bytes.data(), GetParam().keep, image));  // no image data follows
  EXPECT_TRUE(image.pixels.empty());
}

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

TEST(Bitmap, NullDataIsNoPng) {
  int w = 0;
  int h = 0;
  EXPECT_FALSE(readPngSize(nullptr, 100, w, h));
  DecodedImage image;
  EXPECT_FALSE(decodePng(nullptr, 100, image));
}

}  // namespace
