// A plain second reading of the pattern readers, the repetition rule and the
// derived pattern files, run against the library on seeded random bitmaps
// and on damaged ones.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fileio/PatternLibrary.h"
#include "fileio/PatternLoad.h"
#include "image/PixelValue.h"
#include "image/Units.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// A palette bitmap in plain values, which Encode turns into file bytes and the Expected functions
// read pixel by pixel. The palette may be shorter than the depth allows, and rows may hold indices
// past its end. rows[0] is the first row in the file, which is the bottom row of the picture.
struct TBmp {
  int bits = 1;  // 1 or 8
  int width = 1, height = 1;
  int ppm = 3780;
  int declaredColours = 0;             // biClrUsed
  std::vector<uint32_t> palette;       // 0x00RRGGBB, as many as written
  int gap = 0;                         // bytes between the palette and the rows
  std::vector<std::vector<int>> rows;  // [file row][x] = index
};

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
// Lowest byte first, as bitmap headers store numbers, so a negative value cast to uint32_t lands
// as its two's complement. There is no bounds check: the caller must see that at + 4 lies within
// the buffer.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// Lays out a 14-byte file header, a 40-byte info header, the palette from offset 54, the gap and
// then the rows. Fields not set here keep the zero of the fresh buffer, among them the compression
// field at 30, where 0 means uncompressed.
std::vector<uint8_t> Encode(const TBmp& bmp) {
  // Rows are rounded up to whole bytes and then to a multiple of four. 13 one-bit pixels need 2
  // bytes and take 4; 33 need 5 and take 8.
  const size_t rowBytes = ((size_t(bmp.width) * bmp.bits + 7) / 8 + 3) / 4 * 4;
  const size_t offBits = 54 + bmp.palette.size() * 4 + bmp.gap;
  std::vector<uint8_t> b(offBits + rowBytes * bmp.height, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, uint32_t(b.size()));
  Put32(b, 10, uint32_t(offBits));
  Put32(b, 14, 40);
  Put32(b, 18, uint32_t(bmp.width));
  Put32(b, 22, uint32_t(bmp.height));
  Put16(b, 26, 1);
  Put16(b, 28, uint32_t(bmp.bits));
  Put32(b, 38, uint32_t(bmp.ppm));
  Put32(b, 42, uint32_t(bmp.ppm));
  Put32(b, 46, uint32_t(bmp.declaredColours));
  for (size_t i = 0; i < bmp.palette.size(); ++i) Put32(b, 54 + 4 * i, bmp.palette[i]);
  for (int j = 0; j < bmp.height; ++j) {
    uint8_t* row = b.data() + offBits + rowBytes * j;
    for (int x = 0; x < bmp.width; ++x) {
      const int v = bmp.rows[j][x];
      // One-bit pixels fill each byte from its highest bit: x = 10 sets 0x20 in byte 1. Zero
      // indices need no write because the buffer starts zeroed.
      if (bmp.bits == 8)
        row[x] = uint8_t(v);
      else if (v)
        row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return b;
}

// The palette as the readers see it: at most 2^bits entries, the rest zero.
uint32_t Entry(const TBmp& bmp, int i) {
  // A declared count of 0 means the full table, 2 or 256 entries. Indices past the count or past
  // the written entries give 0, which is black.
  const int count = bmp.declaredColours ? bmp.declaredColours : (1 << bmp.bits);
  return i < count && i < int(bmp.palette.size()) ? bmp.palette[i] : 0;
}
// The low byte of 0x00RRGGBB is blue, so the shifts pass blue, green and red in the order
// LumaOfBGR takes them.
int Luma(uint32_t rgb) { return LumaOfBGR(uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16)); }

// The ink bit the file's index v means at (x, image row y).
int ExpectedInk(const TBmp& bmp, int v) {
  // The darker entry is ink. With black first and white second, index 0 becomes ink 1. The
  // comparison is strict, so for entries of equal luma the index itself is the ink bit.
  const bool invert = Luma(Entry(bmp, 0)) < Luma(Entry(bmp, 1));
  return invert ? !v : v;
}
int ExpectedDensity(const TBmp& bmp, int v) {
  // The density is 255 less the whole-number mean of the three channels, not less the luma: pure
  // red gives 255 - 85 = 170. An index without an entry is black and gives 255.
  const uint32_t e = Entry(bmp, v);
  return 255 - (int(e & 0xFF) + int((e >> 8) & 0xFF) + int((e >> 16) & 0xFF)) / 3;
}

// Draws a bitmap that is always well formed, so that the readers must accept it. The order of the
// draws is part of the seeded sequence: adding or moving one changes all later cases.
TBmp RandomBmp(Rng& rng, int bits) {
  TBmp bmp;
  bmp.bits = bits;
  bmp.width = rng.Chance(0.2) ? rng.Int(1, 3) : rng.Int(1, 70);
  bmp.height = rng.Int(1, 40);
  bmp.ppm = rng.Chance(0.5) ? 3780 : rng.Int(0, 20000);
  const int full = 1 << bits;
  const int written = bits == 1 ? (rng.Chance(0.2) ? 1 : 2) : rng.Int(1, full);
  // Zero claims the full table, so it is used only when all 2 or 256 entries are written. With
  // fewer, the gap or the rows would lie where the header claims palette entries.
  bmp.declaredColours = written == full && rng.Chance(0.5) ? 0 : written;
  for (int i = 0; i < written; ++i) {
    const int g = rng.Int(0, 255);
    bmp.palette.push_back(rng.Chance(0.5) ? uint32_t(g * 0x010101)
                                          : uint32_t(rng.Int(0, 0xFFFFFF)));
  }
  // Two equal entries reach the tie in ExpectedInk, which random colours would seldom do.
  if (bits == 1 && written == 2 && rng.Chance(0.15)) bmp.palette[1] = bmp.palette[0];
  bmp.gap = rng.Chance(0.3) ? rng.Int(1, 9) : 0;
  bmp.rows.assign(bmp.height, std::vector<int>(bmp.width));
  // Indices cover the whole depth, not just the written entries, so short palettes are also read
  // past their end.
  for (auto& r : bmp.rows)
    for (int& v : r) v = rng.Int(0, full - 1);
  return bmp;
}

TEST(PatternLoadReferenceTest, RandomBitmapsReadLikeTheReference) {
  Rng rng(6401);
  for (int c = 0; c < refrandom::Cases(300); ++c) {
    const int bits = c % 2 ? 8 : 1;
    const TBmp bmp = RandomBmp(rng, bits);
    const std::vector<uint8_t> file = Encode(bmp);
    int dpi = -1;
    SCOPED_TRACE(testing::Message() << "case " << c << " bits " << bits << " " << bmp.width << "x"
                                    << bmp.height << " colours " << bmp.declaredColours);
    if (bits == 1) {
      CImage1 image;
      ASSERT_TRUE(ReadBmpBitsBytes(image, file, dpi, nullptr));
      ASSERT_EQ(image.Extent().width, bmp.width);
      ASSERT_EQ(image.Extent().height, bmp.height);
      // The height is positive, so the file runs from the bottom up: file row 0 is compared with
      // image row height - 1.
      for (int j = 0; j < bmp.height; ++j)
        for (int x = 0; x < bmp.width; ++x)
          ASSERT_EQ(image.GetBit(x, bmp.height - 1 - j), ExpectedInk(bmp, bmp.rows[j][x]))
              << x << "," << j;
      CImage8 wrong;
      // A separate variable, since dpi must still hold the result of the accepted read for the
      // check after both branches.
      int d2;
      EXPECT_FALSE(ReadBmpDensityBytes(wrong, file, d2, nullptr));
    } else {
      CImage8 image;
      ASSERT_TRUE(ReadBmpDensityBytes(image, file, dpi, nullptr));
      ASSERT_EQ(image.Extent().width, bmp.width);
      ASSERT_EQ(image.Extent().height, bmp.height);
      for (int j = 0; j < bmp.height; ++j)
        for (int x = 0; x < bmp.width; ++x)
          ASSERT_EQ(image.GetPixel(x, bmp.height - 1 - j), ExpectedDensity(bmp, bmp.rows[j][x]))
              << x << "," << j;
      CImage1 wrong;
      int d2;
      EXPECT_FALSE(ReadBmpBitsBytes(wrong, file, d2, nullptr));
    }
    EXPECT_EQ(dpi, DpmToDpi(bmp.ppm));
  }
}

// Damaged headers: the readers refuse them or read within the file; they
// never read outside it (the sanitizer watches) and never make an image
// larger than the header's sides allow.
TEST(PatternLoadReferenceTest, DamagedBitmapsAreRefusedOrHeldInBounds) {
  Rng rng(6402);
  for (int c = 0; c < refrandom::Cases(600); ++c) {
    const int bits = c % 2 ? 8 : 1;
    std::vector<uint8_t> file = Encode(RandomBmp(rng, bits));
    // 0 cuts the file short, 1 to 4 overwrite one header field below, and 5 and 6 leave just the
    // random bytes that every case gets.
    const int damage = rng.Int(0, 6);
    if (damage == 0) file.resize(rng.Int(0, int(file.size()) - 1));
    for (int k = 0; k < rng.Int(1, 4); ++k) {
      // The upper end may equal the file size, and for a file cut to nothing 0 is the only draw,
      // so the write needs the check on the next line. Up to offset 70 the bytes belong to the
      // headers and the start of the palette or what follows it.
      const size_t at = rng.Int(0, std::min<int>(int(file.size()), 70));
      if (at < file.size()) file[at] = uint8_t(rng.Int(0, 255));
    }
    // The chosen field is written after the random bytes, so they cannot undo it. A negative
    // height marks a top-down bitmap.
    if (damage == 1 && file.size() >= 26) Put32(file, 22, uint32_t(-rng.Int(1, 40)));
    if (damage == 2 && file.size() >= 26) Put32(file, 18, uint32_t(rng.Int(32761, 1 << 30)));
    if (damage == 3 && file.size() >= 50) Put32(file, 46, uint32_t(rng.Int(257, 1 << 30)));
    if (damage == 4 && file.size() >= 14) Put32(file, 10, uint32_t(rng.Int(0, 1 << 30)));
    int dpi;
    CImage1 image1;
    CImage8 image8;
    const bool ok1 = ReadBmpBitsBytes(image1, file, dpi, nullptr);
    const bool ok8 = ReadBmpDensityBytes(image8, file, dpi, nullptr);
    // The header has one depth field, so at most one of the two readers may accept the file.
    EXPECT_FALSE(ok1 && ok8);
    // These two must be refused whatever the random bytes did. Other damage may hit something
    // harmless, such as a palette colour, and then reading is allowed.
    if (damage == 1 || damage == 2) {
      EXPECT_FALSE(ok1 || ok8) << c;
    }
    // A refused read is stood in for by 1 x 1, which passes the checks below, so just accepted
    // images are measured.
    for (const TSize s :
         {ok1 ? image1.Extent() : TSize{1, 1}, ok8 ? image8.Extent() : TSize{1, 1}}) {
      EXPECT_GE(s.width, 1);
      EXPECT_LE(s.width, 32760);
      EXPECT_GE(s.height, 1);
      EXPECT_LE(s.height, 32760);
    }
  }
}

// The sides are held to 1..32760 even when the file holds all the rows.
TEST(PatternLoadReferenceTest, SidesPastTheLimitAreRefused) {
  for (const int bits : {1, 8})
    for (const int width : {32760, 32761}) {
      TBmp bmp;
      bmp.bits = bits;
      bmp.width = width;
      // At 8 bits the count of 0 claims 1024 bytes of palette from offset 54, which run on into
      // the row. The single long row keeps that range inside the file, and the pixels are not
      // compared here.
      bmp.palette = {0, 0xFFFFFF};
      bmp.rows.assign(1, std::vector<int>(width, 1));
      const std::vector<uint8_t> file = Encode(bmp);
      int dpi;
      CImage1 image1;
      CImage8 image8;
      const bool ok = bits == 1 ? ReadBmpBitsBytes(image1, file, dpi, nullptr)
                                : ReadBmpDensityBytes(image8, file, dpi, nullptr);
      EXPECT_EQ(ok, width == 32760) << bits << " " << width;
    }
}

// Both sides must be short for 16 or 8, and both long for 1: 20 x 20 gives 16, 20 x 50 gives 8, 20
// x 70 and 127 x 300 give 4. The test against 32 must come before the one against 64, which 20 x
// 20 would also pass.
int ReferenceRepeat(int w, int h) {
  if (w >= 128 && h >= 128) return 1;
  if (w < 32 && h < 32) return 16;
  if (w < 64 && h < 64) return 8;
  return 4;
}

TEST(PatternLoadReferenceTest, RepetitionAndTilesFollowTheReference) {
  Rng rng(6403);
  for (int c = 0; c < refrandom::Cases(200); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    ASSERT_EQ(PatternRepeatCount(w, h), ReferenceRepeat(w, h)) << w << "x" << h;
  }
  for (int c = 0; c < refrandom::Cases(20); ++c) {
    const int w = rng.Int(1, 140), h = rng.Int(1, 140);
    CImage8 image;
    ASSERT_TRUE(image.Resize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) *image.PixelAddress(x, y) = uint8_t(rng.Int(0, 255));
    CImageTile8 tiles;
    ASSERT_TRUE(PreparePatternTiles(image, tiles));
    const int n = ReferenceRepeat(w, h);
    ASSERT_EQ(tiles.Width(), n * w);
    ASSERT_EQ(tiles.Height(), n * h);
    // Fifty random points stand for the whole area, which can reach 560 x 560 pixels. The sizes
    // were asserted first, so the points lie inside the tiles.
    for (int k = 0; k < 50; ++k) {
      const int x = rng.Int(0, n * w - 1), y = rng.Int(0, n * h - 1);
      ASSERT_EQ(tiles.GetPixel(x, y), image.GetPixel(x % w, y % h)) << x << "," << y;
    }
  }
}

// Only the last dot splits the name: "a.b.bmp" gives "a.b_bmp.png", ".hidden" gives "_hidden.png",
// and "x." gives "x_.png".
std::string ReferenceDerivedName(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return name + "_.png";
  return name.substr(0, dot) + "_" + name.substr(dot + 1) + ".png";
}

TEST(PatternLoadReferenceTest, DerivedNamesAndLoopImage) {
  for (const char* n : {"tile.jpg", "tile.png", "Tile.PNG", "a.b.bmp", "noext", "x.", ".hidden"})
    EXPECT_EQ(GetPatternThumbName(n), ReferenceDerivedName(n)) << n;

  Rng rng(6404);
  const std::string dir = testing::TempDir();
  for (int c = 0; c < 6; ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 200);
    CImage32 source;
    ASSERT_TRUE(source.Resize(w, h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        *source.PixelAddress(x, y) = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
    CImage32 loop, thumb;
    ASSERT_TRUE(MakePatternLoopImage(source, loop, dir + "/ref_loop.png"));
    ASSERT_EQ(loop.Extent().width, 256);
    ASSERT_EQ(loop.Extent().height, 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 256; ++x) ASSERT_EQ(loop.GetPixel(x, y), source.GetPixel(x % w, y % h));
    ASSERT_TRUE(MakePatternThumb(source, thumb, dir + "/ref_thumb.png"));
    ASSERT_EQ(thumb.Extent().width, 50);
    ASSERT_EQ(thumb.Extent().height, 50);
    // The fitted picture fills one side; the outline covers its rectangle.
    const int fw = w >= h ? 50 : std::max(1, 50 * w / h),
              fh = h >= w ? 50 : std::max(1, 50 * h / w);
    // For 300 x 200 the fitted picture is 50 x 33, so left is 0 and top is 25 - 16 = 9. Row and
    // column 25 cross the picture even when a side shrinks to one pixel.
    const int left = 25 - fw / 2, top = 25 - fh / 2;
    // A picture that reaches the border has no pixel outside it to look at, so the check is
    // skipped there.
    if (left > 1) {
      EXPECT_EQ(thumb.GetPixel(left - 1, 25), 0u) << w << "x" << h;
    }
    if (top > 1) {
      EXPECT_EQ(thumb.GetPixel(25, top - 1), 0u) << w << "x" << h;
    }
    EXPECT_EQ(AlphaOf(thumb.GetPixel(left, 25)), 255) << w << "x" << h;
  }
}

}  // namespace
}  // namespace gesk
