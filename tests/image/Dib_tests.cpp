/*
 * Checks how CDIB reads a device-independent bitmap held in a byte block and converts it to 1, 8
 * and 32-bit images, and how DibFromBmpFile gets such a block out of a BMP file. A CDIB test
 * builds a block with TTestDib and BuildTestDib or by hand, constructs the CDIB on it and copies
 * into an image that already has its size, since the copy fills only the pixels both have. Stored
 * rows run bottom first unless the height is negative, so of two stored rows the first lands at y
 * = 1.
 */
#include "image/Dib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "image/DibBlock.h"
#include "support/DibBuilder.h"

namespace gesk {
namespace {

// Entry i has i in all three colour bytes, 128 giving 0x808080, so a pixel's index is also its
// grey level.
std::vector<uint32_t> GreyPalette() {
  std::vector<uint32_t> p(256);
  for (uint32_t i = 0; i < 256; ++i) p[i] = i * 0x010101u;
  return p;
}

TEST(CDIB, OneBitRowsAreReversedAndInverted) {
  // Bottom row first: 0x80 is the first (leftmost) pixel at colour 1, white.
  const auto block = BuildTestDib(
      TTestDib(8, 2, 1).Palette({0x000000, 0xFFFFFF}).Rows({{0x80, 0, 0, 0}, {0x00, 0, 0, 0}}));
  // The block stores pixel 0 in the top bit, the image in the lowest. The stored 0x80 makes pixel
  // 0 white, which is a clear bit, and the seven black pixels set bits 1 to 7, hence 0xFE.
  const CDIB dib(block);
  ASSERT_TRUE(dib.IsValid());
  CImage1 image;
  ASSERT_TRUE(image.Resize(8, 2));
  dib.CopyTo1(image);
  EXPECT_EQ(image.GetByteAt(0, 1), 0xFE);  // pixel 0 white, 1..7 black (set)
  EXPECT_EQ(image.GetByteAt(0, 0), 0xFF);
}

TEST(CDIB, OneBitSetPixelsAreTheDarkEntryAndStopAtTheWidth) {
  // 10 pixels: the second byte holds two; its other bits stay clear. White
  // as entry 0 and black as entry 1 gives the same picture as the usual order.
  const std::vector<uint8_t> row = {0x80, 0x40, 0, 0};
  // Pixels 0 and 9 are black in both pictures. Here the six unused bits of the second byte are 0,
  // the black entry, so a copy that ran past pixel 9 would give 0xFE in place of 0x02.
  const std::vector<uint8_t> inverse = {0x7F, 0x80, 0, 0};
  const std::pair<std::vector<uint32_t>, std::vector<uint8_t>> cases[] = {
      {{0x000000, 0xFFFFFF}, inverse}, {{0xFFFFFF, 0x000000}, row}};
  for (const auto& [palette, stored] : cases) {
    const auto block = BuildTestDib(TTestDib(10, 1, 1).Palette(palette).Rows({stored}));
    const CDIB dib(block);
    CImage1 image;
    ASSERT_TRUE(image.Resize(10, 1));
    dib.CopyTo1(image);
    EXPECT_EQ(image.GetByteAt(0, 0), 0x01) << std::hex << palette[0];
    EXPECT_EQ(image.GetByteAt(1, 0), 0x02) << std::hex << palette[0];
  }
}

// Ink density is 255 minus the grey level: black, level 0, gives 255, and level 128 gives 127.
TEST(CDIB, EightBitsGiveInkDensityOfTheTableEntry) {
  const auto block =
      BuildTestDib(TTestDib(4, 1, 8).Palette(GreyPalette()).Rows({{0, 1, 128, 255}}));
  const CDIB dib(block);
  CImage8 image;
  ASSERT_TRUE(image.Resize(4, 1));
  dib.CopyTo8(image);
  EXPECT_EQ(image.GetPixel(0, 0), 255);
  EXPECT_EQ(image.GetPixel(1, 0), 254);
  EXPECT_EQ(image.GetPixel(2, 0), 127);
  EXPECT_EQ(image.GetPixel(3, 0), 0);
}

TEST(CDIB, SixteenBitLayouts) {
  struct Case {
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint8_t lo, hi;
    uint32_t expected;
  };
  // The low byte comes first, so 0x00, 0xF8 is the word 0xF800. As 5-6-5 its red is 31. As 5-5-5
  // the top bit is ignored and red is 30. Five-bit values are shifted up by three without filling
  // the low bits, so 31 becomes 0xF8 and 30 becomes 0xF0. Alpha comes out as 0xFF.
  const Case cases[] = {
      {3, {0xF800, 0x07E0, 0x1F}, 0x00, 0xF8, 0xFFF80000u},  // 5-6-5
      {0, {}, 0x00, 0xF8, 0xFFF00000u},                      // plain is 5-5-5
      {0, {}, 0xE0, 0x03, 0xFF00F800u},                      // 5-5-5 green
      // 5-5-5 through masks: its green mask shares bits with 0x7E0 and must
      // not be taken for 5-6-5.
      {3, {0x7C00, 0x03E0, 0x1F}, 0x00, 0x7C, 0xFFF80000u},
      {3, {0x7C00, 0x03E0, 0x1F}, 0x1F, 0x00, 0xFF0000F8u},
  };
  for (const Case& c : cases) {
    const auto block = BuildTestDib(
        TTestDib(1, 1, 16).Compression(c.compression).Masks(c.masks).Rows({{c.lo, c.hi, 0, 0}}));
    const CDIB dib(block);
    ASSERT_TRUE(dib.IsValid()) << std::hex << c.hi;
    CImage32 image(1, 1);
    dib.CopyTo32(image);
    EXPECT_EQ(image.GetPixel(0, 0), c.expected) << std::hex << int(c.lo) << " " << int(c.hi);
  }
}

// Three pixels take 9 bytes, padded to 12. The bytes of a pixel are stored blue, green, red, so 1,
// 2, 3 reads as 0x030201, and the 0xEE padding must not show up in any pixel.
TEST(CDIB, TwentyFourBitRowsArePaddedToFourBytes) {
  const auto block =
      BuildTestDib(TTestDib(3, 2, 24).Rows({{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE},
                                            {10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0}}));
  const CDIB dib(block);
  ASSERT_TRUE(dib.IsValid());
  CImage32 image(3, 2);
  dib.CopyTo32(image);
  EXPECT_EQ(image.GetPixel(0, 1), 0xFF030201u);
  EXPECT_EQ(image.GetPixel(2, 1), 0xFF090807u);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF0C0B0Au);  // the second stored row starts at 12
  EXPECT_EQ(image.GetPixel(2, 0), 0xFF121110u);
}

TEST(CDIB, ThirtyTwoBitsKeepTheFourthByteAsAlpha) {
  const auto block = BuildTestDib(TTestDib(1, 1, 32).Rows({{0x30, 0x20, 0x10, 0x80}}));
  CImage32 image(1, 1);
  // Stored order is blue, green, red, alpha. The 0x80 is kept as it is and the colours are not
  // scaled by it.
  CDIB(block).CopyTo32(image);
  EXPECT_EQ(image.GetPixel(0, 0), 0x80102030u);
}

TEST(CDIB, ColourTableSizeFollowsTheHeader) {
  // No count in the header: 256 entries for 8 bits, so the rows come after
  // 1024 bytes of table; none for 24 bits.
  auto palette = GreyPalette();
  // Entry 7 is made black so that the expected 255 can come only from a black entry. The plain
  // grey 7 would give 248.
  palette[7] = 0x000000;
  const auto indexed =
      BuildTestDib(TTestDib(1, 1, 8).Palette(palette).ColorsUsed(0).Rows({{7, 0, 0, 0}}));
  const CDIB eight(indexed);
  ASSERT_TRUE(eight.IsValid());
  EXPECT_EQ(eight.ColorCount(), 256);
  CImage8 grey(1, 1);
  eight.CopyTo8(grey);
  EXPECT_EQ(grey.GetPixel(0, 0), 255);

  const auto direct = BuildTestDib(TTestDib(1, 1, 24).ColorsUsed(0).Rows({{1, 2, 3, 0}}));
  const CDIB full(direct);
  ASSERT_TRUE(full.IsValid());
  EXPECT_EQ(full.ColorCount(), 0);
}

TEST(CDIB, TopDownRowsAreReadInTheirOrder) {
  // The negative height marks rows stored from the top. Height() still gives the positive count,
  // 2, and the row with blue 1 stays at y = 0.
  const auto block = BuildTestDib(TTestDib(1, -2, 32).Rows({{1, 0, 0, 0xFF}, {2, 0, 0, 0xFF}}));
  const CDIB dib(block);
  ASSERT_TRUE(dib.IsValid());
  EXPECT_TRUE(dib.IsTopDown());
  EXPECT_EQ(dib.Height(), 2);
  CImage32 image(1, 2);
  dib.CopyTo32(image);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF000001u);
  EXPECT_EQ(image.GetPixel(0, 1), 0xFF000002u);
}

TEST(CDIB, RefusesWhatItCannotReadOrWhatDoesNotFit) {
  const TTestDib good = TTestDib(2, 2, 8).Palette(GreyPalette()).Rows({{1, 2, 0, 0}, {3, 4, 0, 0}});
  const auto goodBlock = BuildTestDib(good);
  // The base block has to be valid, or the cases derived from it below would be refused for the
  // wrong reason.
  ASSERT_TRUE(CDIB(goodBlock).IsValid());
  struct Case {
    const char* what;
    TTestDib dib;
    size_t cut = 0;  // bytes taken off the end
  };
  // Works on a copy of the good block's description, so a case made with it differs from a
  // readable block only by its own change.
  auto with = [&](auto change) {
    TTestDib s = good;
    change(s);
    return s;
  };
  // Sizes have to be checked without wrapping. A table of 0x40000000 entries at four bytes each is
  // 2^32 bytes, which is 0 in 32 bits, and INT32_MIN has no positive counterpart in 32 bits. The
  // row cut by one byte loses only padding and is still refused.
  const Case cases[] = {
      {"a row short", good, 1},
      {"the table short", with([](TTestDib& s) { s.rows.clear(); }), 1},
      {"header only half there", good, BuildTestDib(good).size() - 20},
      {"header size 64", with([](TTestDib& s) { s.headerSize = 64; })},
      {"header size 0", with([](TTestDib& s) { s.headerSize = 0; })},
      {"2 bits", with([](TTestDib& s) { s.bitCount = 2; })},
      {"run-length", with([](TTestDib& s) { s.compression = 1; })},
      {"PNG inside", with([](TTestDib& s) { s.compression = 5; })},
      {"bit fields on 8 bits", with([](TTestDib& s) { s.compression = 3; })},
      {"width 0", with([](TTestDib& s) { s.width = 0; })},
      {"negative width", with([](TTestDib& s) { s.width = -2; })},
      {"height 0", with([](TTestDib& s) { s.height = 0; })},
      {"huge height", with([](TTestDib& s) { s.height = 0x7FFFFFFF; })},
      {"lowest height", with([](TTestDib& s) { s.height = INT32_MIN; })},
      {"huge width", with([](TTestDib& s) { s.width = 0x7FFFFFFF; })},
      {"table larger than the block", with([](TTestDib& s) { s.colorsUsed = 0x40000000; })},
      {"swapped red and blue masks",
       TTestDib(1, 1, 32).Compression(3).Masks({0xFF, 0xFF00, 0xFF0000}).Rows({{0, 0, 0, 0}})},
      {"masks cut off", TTestDib(1, 1, 16).Compression(3)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> block = BuildTestDib(c.dib);
    block.resize(block.size() - c.cut);
    const CDIB dib(block);
    EXPECT_FALSE(dib.IsValid()) << c.what;
    EXPECT_EQ(dib.BitCount(), 0) << c.what;
    CImage8 image(2, 2);
    // The 9s show that a refused block leaves the target untouched, as its bit count of 0 matches
    // no conversion.
    image.Fill(9);
    dib.CopyTo8(image);
    EXPECT_TRUE(image.IsAll(9)) << c.what;
  }
}

// A one-pixel block fills only the top left pixel of a larger image. An 8-bit block is not
// converted to a 32-bit image at all, so the 5 stays.
TEST(CDIB, ConvertsOnlyWhatBothCover) {
  const auto block = BuildTestDib(TTestDib(1, 1, 8).Palette(GreyPalette()).Rows({{0, 0, 0, 0}}));
  const CDIB dib(block);
  CImage8 image(3, 2);
  image.Fill(9);
  dib.CopyTo8(image);
  EXPECT_EQ(image.GetPixel(0, 0), 255);
  EXPECT_EQ(image.GetPixel(1, 0), 9);
  EXPECT_EQ(image.GetPixel(0, 1), 9);
  CImage32 wrongDepth(1, 1);
  wrongDepth.Fill(5);
  dib.CopyTo32(wrongDepth);
  EXPECT_EQ(wrongDepth.GetPixel(0, 0), 5u);
}

TEST(CDIB, ReadsLargerHeadersAndTheOldCoreHeader) {
  // A 124-byte header holds its masks.
  const auto large = BuildTestDib(TTestDib(1, 1, 32)
                                      .Compression(3)
                                      .HeaderSize(124)
                                      .Masks({0xFF0000, 0xFF00, 0xFF})
                                      .Rows({{1, 2, 3, 4}}));
  // The masks are part of the 124 bytes and the rows follow the header directly. Only three masks
  // are given, yet the fourth byte still arrives as alpha, here 4.
  const CDIB v5(large);
  ASSERT_TRUE(v5.IsValid());
  CImage32 image(1, 1);
  v5.CopyTo32(image);
  EXPECT_EQ(image.GetPixel(0, 0), 0x04030201u);

  // 12 bytes: 16-bit size, three-byte table entries.
  std::vector<uint8_t> core = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 8, 0};
  for (int i = 0; i < 256; ++i) core.insert(core.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
  // The rows start at 12 + 256 * 3 = 780. Stepping through the table by four bytes would miss
  // them. The row's two pixels are followed by two bytes of padding.
  core.insert(core.end(), {0, 255, 0, 0});
  const CDIB old(core);
  ASSERT_TRUE(old.IsValid());
  EXPECT_EQ(old.Width(), 2);
  EXPECT_EQ(old.Height(), 1);
  CImage8 grey(2, 1);
  old.CopyTo8(grey);
  EXPECT_EQ(grey.GetPixel(0, 0), 255);
  EXPECT_EQ(grey.GetPixel(1, 0), 0);
}

TEST(DibFromBmpFile, TakesOutTheGapBeforeTheRowsAndRefusesBadFiles) {
  const auto dib = BuildTestDib(TTestDib(1, 1, 24).Rows({{1, 2, 3, 0}}));
  std::vector<uint8_t> file = BmpFileFromDib(dib);
  ASSERT_EQ(file.size(), 14 + dib.size());
  // Byte 10 begins the offset of the rows, counted from the start of the file: 14 bytes of file
  // header and 40 of bitmap header, with no table for 24 bits.
  EXPECT_EQ(file[10], 14 + 40);
  std::vector<uint8_t> back;
  ASSERT_TRUE(DibFromBmpFile(file, back));
  EXPECT_EQ(back, dib);

  // Rows 8 bytes further on, as some writers leave them.
  file.insert(file.begin() + 54, 8, 0xAA);
  // The offset must move along with the rows, from 54 to 62. The result equals the block without a
  // gap because the eight 0xAA bytes are dropped.
  file[10] = 14 + 40 + 8;
  ASSERT_TRUE(DibFromBmpFile(file, back));
  EXPECT_EQ(back, dib);

  // Each change starts again from the good file, which is 66 bytes long. An offset of 30 falls
  // before the headers end at 54, and 200 lies beyond the last byte.
  std::vector<uint8_t> bad = file;
  bad[0] = 'X';
  EXPECT_FALSE(DibFromBmpFile(bad, back));
  bad = file;
  bad[10] = 30;  // rows inside the header
  EXPECT_FALSE(DibFromBmpFile(bad, back));
  bad = file;
  bad[10] = 200;  // rows past the end
  EXPECT_FALSE(DibFromBmpFile(bad, back));
  EXPECT_FALSE(DibFromBmpFile(std::vector<uint8_t>{'B', 'M'}, back));
}

}  // namespace
}  // namespace gesk
