/*
 * Runs the pattern readers on small sample bitmaps and compares the result with the same pictures
 * stored in another form. Damaged variants are made in memory: Bytes loads a good file, Put32
 * overwrites one header field, and the byte readers must refuse it or stay within its data.
 * LoadPatternImage is tested by path, where its return value tells which kind of image the pattern
 * is. The last test builds images in place and checks how often PreparePatternTiles repeats them.
 */
#include "fileio/PatternLoad.h"

#include <gtest/gtest.h>

#include <vector>

#include "fileio/ImageImport.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// A relative path, so the tests must run from the folder that holds data.
const std::string kData = "data/pattern/";

std::vector<uint8_t> Bytes(const std::string& name) { return TempDir::ReadBytes(kData + name); }

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// The same 1-bit picture with its two palette entries swapped and every
// data bit flipped.
std::vector<uint8_t> SwappedPalette(std::vector<uint8_t> b) {
  // Only the low byte of each header field is read, so the info header size and the data offset
  // must both stay below 256. A 40-byte info header puts the palette at 54.
  const size_t palette = 14 + b[14], data = b[10];
  // Index v now finds its old colour under 1 - v, which is what the flipped data bits ask for.
  // Either step alone would give the negative.
  for (int i = 0; i < 4; ++i) std::swap(b[palette + size_t(i)], b[palette + 4 + size_t(i)]);
  for (size_t i = data; i < b.size(); ++i) b[i] = uint8_t(~b[i]);
  return b;
}

TEST(PatternLoadTest, OneBitBitmapsGiveTheInkOfTheDecodedPicture) {
  CImage32 decoded;
  int dpi = 0;
  ASSERT_TRUE(LoadImageFile(decoded, kData + "mono.png", ".png", dpi));
  const auto blackFirst = Bytes("mono.bmp");
  ASSERT_EQ(blackFirst[14 + 40], 0);  // entry 0 is black
  for (const auto& file : {blackFirst, SwappedPalette(blackFirst)}) {
    CImage1 bits;
    ASSERT_TRUE(ReadBmpBitsBytes(bits, file, dpi, nullptr));
    ASSERT_EQ(bits.Extent().width, 13);
    ASSERT_EQ(bits.Extent().height, 5);
    int ink = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) {
        const int expected = (decoded.GetPixel(x, y) & 0xFF) < 128 ? 1 : 0;
        ASSERT_EQ(bits.GetBit(x, y), expected) << x << "," << y;
        ink += expected;
      }
    // The fixed count keeps the comparison from passing on two blank pictures.
    EXPECT_EQ(ink, 17);
  }
}

TEST(PatternLoadTest, GreyPaletteLoadsAsDensityAColouredOneAsColour) {
  CImage1 image1;
  CImage8 image8;
  EXPECT_EQ(LoadPatternImage(kData + "grey.bmp", image1, image8), 8);
  // The raw file has one grey byte per pixel, top row first and without padding, hence the index y
  // * 6 + x.
  const auto grey = Bytes("grey.raw");
  ASSERT_EQ(image8.Extent().width, 6);
  ASSERT_EQ(image8.Extent().height, 40);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 6; ++x)
      ASSERT_EQ(image8.GetPixel(x, y), 255 - grey[size_t(y * 6 + x)]) << x << "," << y;
  EXPECT_EQ(LoadPatternImage(kData + "colour.bmp", image1, image8), 32);
  EXPECT_EQ(LoadPatternImage(kData + "mono.bmp", image1, image8), 1);
  EXPECT_EQ(LoadPatternImage(kData + "mono.png", image1, image8), 32);
  // A missing file also gives 32, so that value does not prove that there is a picture to read.
  EXPECT_EQ(LoadPatternImage(kData + "missing.bmp", image1, image8), 32);
}

// Damaged headers are refused (the colour reader gets the file); palettes
// that claim more entries than the depth has are cut to it.
TEST(PatternLoadTest, HostileHeadersAreRefusedOrHeldInBounds) {
  const auto good = Bytes("mono.bmp");
  // Each case names the byte offset of one 32-bit header field and the value to put there; read
  // says whether the file must still be accepted.
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
    bool read;
  } cases[] = {
      {"info header below 40", 14, 12, false},
      {"info header past the file", 14, 4000, false},
      {"zero width", 18, 0, false},
      {"width past the largest side", 18, 32761, false},
      {"top-down", 22, uint32_t(-5), false},
      {"height past the file", 22, 6, false},
      {"compressed", 30, 1, false},
      {"data offset past the file", 10, 5000, false},
      {"palette count too large", 46, 100000, true},
      {"palette count 0", 46, 0, true},
  };
  // Every case patches a fresh copy, so no damage carries over from the one before.
  for (const auto& c : cases) {
    auto file = good;
    Put32(file, c.at, c.value);
    CImage1 bits;
    int dpi = 0;
    EXPECT_EQ(ReadBmpBitsBytes(bits, file, dpi, nullptr), c.read) << c.what;
  }
  // Short files at every length.
  for (size_t n = 0; n < good.size(); ++n) {
    // Even the file without its last byte must fail, so mono.bmp may not carry spare bytes after
    // its rows.
    CImage1 bits;
    int dpi = 0;
    EXPECT_FALSE(ReadBmpBitsBytes(bits, std::span(good.data(), n), dpi, nullptr)) << n;
  }
  // An 8-bit file whose pixels index past a 2-entry palette read the zeroed
  // rest of the table: black, full ink, never memory past the palette.
  auto grey = Bytes("grey.bmp");
  Put32(grey, 46, 2);
  CImage8 density;
  int dpi = 0;
  ASSERT_TRUE(ReadBmpDensityBytes(density, grey, dpi, nullptr));
  EXPECT_EQ(density.GetPixel(0, 39), 255);  // white's index lies past the two entries
  // The readers leave 1-bit files to each other's depth.
  CImage8 wrong;
  EXPECT_FALSE(ReadBmpDensityBytes(wrong, good, dpi, nullptr));
}

TEST(PatternLoadTest, SmallPatternsAreRepeated) {
  const struct {
    int w, h, tw, th;
  } cases[] = {{100, 100, 400, 400}, {40, 40, 320, 320}, {20, 20, 320, 320},
               {200, 50, 800, 200},  {30, 70, 120, 280}, {128, 128, 128, 128},
               {127, 300, 508, 1200}};
  for (const auto& c : cases) {
    CImage8 image;
    ASSERT_TRUE(image.Resize(c.w, c.h));
    image.Fill(0);
    // One marked pixel in the top right corner shows where each copy starts. For 100 x 100 the
    // tiles are 400 x 400: (399, 300) falls on (99, 0) and reads 9, (399, 399) falls on (99, 99)
    // and reads 0.
    image.SetPixel(c.w - 1, 0, 9);
    CImageTile8 tiles;
    ASSERT_TRUE(PreparePatternTiles(image, tiles));
    EXPECT_EQ(tiles.Width(), c.tw) << c.w << "x" << c.h;
    EXPECT_EQ(tiles.Height(), c.th) << c.w << "x" << c.h;
    EXPECT_EQ(tiles.GetPixel(c.tw - 1, c.th - c.h), 9) << c.w << "x" << c.h;
    EXPECT_EQ(tiles.GetPixel(c.tw - 1, c.th - 1), c.h == 1 ? 9 : 0);
  }
  CImage1 bits;
  ASSERT_TRUE(bits.Resize(10, 10));
  bits.Fill(0);
  // 10 x 10 is repeated 16 times each way, and (153, 157) falls on (3, 7).
  bits.SetBit(3, 7, 1);
  CImageTile1 tiles1;
  ASSERT_TRUE(PreparePatternTiles(bits, tiles1));
  EXPECT_EQ(tiles1.Width(), 160);
  EXPECT_EQ(tiles1.GetPixel(153, 157), 1);
  EXPECT_EQ(tiles1.GetPixel(154, 157), 0);
  CImage32 colour;
  // 64 is just too wide for 8 repeats, so 4 are made: 256 x 800, with (255, 799) as the last
  // pixel.
  ASSERT_TRUE(colour.Resize(64, 200));
  colour.Fill(0xFF123456u);
  CImageTile32 tiles32;
  ASSERT_TRUE(PreparePatternTiles(colour, tiles32));
  EXPECT_EQ(tiles32.Width(), 256);
  EXPECT_EQ(tiles32.GetPixel(255, 799), 0xFF123456u);
}

}  // namespace
}  // namespace gesk
