/*
 * Writes small tiled images to a temporary directory and compares the resulting BMP files byte by
 * byte, at 24, 8 and 1 bits per pixel. The expected values cover header fields, palettes, the
 * order of rows and the padding of each row to four bytes. Files are read back as raw bytes, not
 * through a BMP reader, so an error shared by writer and reader cannot hide.
 */
#include "fileio/BmpWrite.h"

#include <gtest/gtest.h>

#include "fileio/FileTools.h"
#include "support/TempDir.h"

namespace gesk {
namespace {

// Each pair is a value and its width in bytes, lowest byte first: {58, 4} gives 58, 0, 0, 0.
std::vector<uint8_t> Le(std::initializer_list<std::pair<uint32_t, int>> fields) {
  std::vector<uint8_t> bytes;
  for (auto [value, n] : fields) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
  }
  return bytes;
}

TEST(WriteBmpTile32, OneWhitePixelIsTheWholeFile) {
  TempDir dir;
  CImageTile32 image;
  FillTiles(image, 1, 1, [](int, int) { return 0xFFFFFFFFu; });
  ASSERT_TRUE(WriteBmpTile32(image, dir / "w.bmp", 600, nullptr));
  std::vector<uint8_t> expected = {'B', 'M'};
  // 54 bytes of headers come before the row, and three colour bytes padded to four make the total
  // 58.
  const auto rest = Le({{58, 4},
                        {0, 4},
                        {54, 4},
                        {40, 4},
                        {1, 4},
                        {1, 4},
                        {1, 2},
                        {24, 2},
                        {0, 4},
                        {4, 4},
                        {23622, 4},
                        {23622, 4},
                        {0, 4},
                        {0, 4}});
  expected.insert(expected.end(), rest.begin(), rest.end());
  expected.insert(expected.end(), {255, 255, 255, 0});
  EXPECT_EQ(TempDir::ReadBytes(dir / "w.bmp"), expected);
}

TEST(WriteBmpTile32, ResolutionIsPixelsPerMetre) {
  TempDir dir;
  CImageTile32 image;
  image.Resize(1, 1);
  // Dots per inch divided by 0.0254 and rounded to nearest: 72 gives 2834.6, stored as 2835, and
  // 350 gives 13779.5, stored as 13780.
  for (auto [dpi, ppm] : {std::pair{600, 23622u}, {72, 2835u}, {350, 13780u}}) {
    ASSERT_TRUE(WriteBmpTile32(image, dir / "r.bmp", dpi, nullptr));
    const auto bytes = TempDir::ReadBytes(dir / "r.bmp");
    EXPECT_EQ(Le32(bytes, 38), ppm) << dpi;
    EXPECT_EQ(Le32(bytes, 42), ppm) << dpi;
  }
}

TEST(WriteBmpTile32, PixelsGoOverWhiteBottomRowFirst) {
  TempDir dir;
  CImageTile32 image;
  // Row 0: half-transparent red, a transparent colour, an opaque colour;
  // row 1 has no tile behind it and reads transparent.
  image.Resize(3, 2);
  // Alpha 0x80 leaves 127 parts of white, so green and blue become 127 while red stays 255. The
  // second pixel's colour must vanish entirely at alpha 0.
  image.SetPixel(0, 0, 0x80FF0000);
  image.SetPixel(1, 0, 0x00123456);
  image.SetPixel(2, 0, 0xFF010203);
  ASSERT_TRUE(WriteBmpTile32(image, dir / "p.bmp", 72, nullptr));
  const auto bytes = TempDir::ReadBytes(dir / "p.bmp");
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  const std::vector<uint8_t> rows(bytes.begin() + 54, bytes.end());
  // Bytes run blue, green, red, and nine bytes of pixels take three of padding. The white row 1
  // comes first because rows are stored bottom-up.
  EXPECT_EQ(rows, (std::vector<uint8_t>{255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0,  //
                                        127, 127, 255, 255, 255, 255, 3,   2,   1,   0, 0, 0}));
}

TEST(WriteBmpTile8, DensityBecomesTheInvertedIndexOfAGreyRamp) {
  TempDir dir;
  CImageTile8 image;
  const uint8_t values[] = {0, 255, 100};
  FillTiles(image, 3, 1, [&](int x, int) { return values[x]; });
  ASSERT_TRUE(WriteBmpTile8(image, dir / "g.bmp", 72, nullptr));
  const auto bytes = TempDir::ReadBytes(dir / "g.bmp");
  // 1078 is 54 bytes of headers plus 256 palette entries of four bytes.
  ASSERT_EQ(bytes.size(), 1078u + 4);
  EXPECT_EQ(Le32(bytes, 2), 1082u);
  EXPECT_EQ(Le32(bytes, 10), 1078u);
  EXPECT_EQ(Le16(bytes, 28), 8u);
  EXPECT_EQ(Le32(bytes, 34), 4u);
  EXPECT_EQ(Le32(bytes, 46), 256u);
  EXPECT_EQ(Le32(bytes, 50), 256u);
  for (uint32_t i : {0u, 1u, 155u, 255u}) EXPECT_EQ(Le32(bytes, 54 + 4 * i), i * 0x010101u);
  // Each index is 255 minus the density, so 100 becomes 155, which the ramp shows as grey 155; the
  // last byte is padding.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 1078, bytes.end()),
            (std::vector<uint8_t>{255, 0, 155, 0}));
}

TEST(WriteBmpTile1, InkIsBlackAndRowsArePaddedToWords) {
  TempDir dir;
  CImageTile1 image;
  // 10 pixels wide: ink at x = 0 and 9 of the top row.
  FillTiles(image, 10, 2, [](int x, int y) { return uint8_t(y == 0 && (x == 0 || x == 9)); });
  ASSERT_TRUE(WriteBmpTile1(image, dir / "m.bmp", 72, nullptr));
  const auto bytes = TempDir::ReadBytes(dir / "m.bmp");
  ASSERT_EQ(bytes.size(), 62u + 2 * 4);
  EXPECT_EQ(Le32(bytes, 2), 70u);
  EXPECT_EQ(Le32(bytes, 10), 62u);
  EXPECT_EQ(Le16(bytes, 28), 1u);
  // The image size field is 0 here, whereas the 8-bit file above stores its real size.
  EXPECT_EQ(Le32(bytes, 34), 0u);
  EXPECT_EQ(Le32(bytes, 46), 2u);
  // Ink clears a bit, the leftmost pixel being the highest: x 0 turns 0xFF into 0x7F, and x 9 is
  // the second bit of the next byte, giving 0xBF. Bits past the width stay set, but whole padding
  // bytes are 0.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()),
            (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0,  // palette
                                  0xFF, 0xFF, 0, 0,              // bottom row: no ink
                                  0x7F, 0xBF, 0, 0}));           // top row
}

}  // namespace
}  // namespace gesk
