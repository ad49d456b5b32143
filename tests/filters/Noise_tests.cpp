/*
 * Runs the noise filters on 32-bit, 8-bit and 1-bit tiled images and judges the result by counting
 * changed pixels, by value ranges and by comparing whole images. The seed given to SetNoiseSeed
 * outlasts a run, and each run starts again from it, so two runs in a row over equal images are
 * expected to match without seeding again. Several tests lean on this when they compare a masked
 * with an unmasked run, or one strength with another.
 */
#include "filters/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/CrtRandom.h"

namespace gesk {
namespace {

TFilterArea Whole(int w, int h) {
  TFilterArea area;
  area.rect = NRECT(0, 0, w, h);
  return area;
}

// Both images must have the same size, since only a's size bounds the loops. Each comparison adds
// 0 or 1.
template <class TTile>
int CountDiffering(const TTile& a, const TTile& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
  return n;
}

TEST(Noise, StrengthOneChangesNothingButFlipsAboutOneBitIn256) {
  SetNoiseSeed(11);
  const TFilterArea area = Whole(256, 256);
  CImageTile32 colour, colourBefore;
  colour.Resize(256, 256);
  colour.FillAll(0xFF405060);
  colourBefore.Assign(colour);
  // A random value modulo 1 is 0, so strength 1 can only add a zero offset.
  NoiseTiles32(&area, colour, 1.0, 0);
  EXPECT_EQ(CountDiffering(colour, colourBefore), 0);
  CImageTile8 grey, greyBefore;
  grey.Resize(256, 256);
  grey.FillAll(77);
  greyBefore.Assign(grey);
  NoiseTiles8(&area, grey, 1.0);
  EXPECT_EQ(CountDiffering(grey, greyBefore), 0);

  CImageTile1 bits, bitsBefore;
  bits.Resize(256, 256);
  bitsBefore.Assign(bits);
  NoiseTiles1(&area, bits, 1.0);
  const int flipped = CountDiffering(bits, bitsBefore);
  // 65536 pixels at one flip in 256 give about 256 flips; the bounds allow half to twice that.
  EXPECT_GT(flipped, 256 / 2);
  EXPECT_LT(flipped, 256 * 2);
}

TEST(Noise, Strength32GivesOffsetsFromMinus16To15) {
  SetNoiseSeed(3);
  CImageTile8 grey;
  grey.Resize(200, 200);
  // 128 lies far enough from 0 and 255 that clamping can't hide the ends of the offset range.
  grey.FillAll(128);
  const TFilterArea area = Whole(200, 200);
  NoiseTiles8(&area, grey, 32.0);
  int lo = 255, hi = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      lo = std::min<int>(lo, grey.GetPixel(x, y));
      hi = std::max<int>(hi, grey.GetPixel(x, y));
    }
  EXPECT_EQ(lo, 128 - 16);
  EXPECT_EQ(hi, 128 + 15);

  // Row by row from the region's first pixel, one value a pixel.
  SetNoiseSeed(42);
  CImageTile8 two;
  two.Resize(2, 1);
  // The second pixel stays 0, so a negative offset there has to be clamped.
  two.SetPixel(0, 0, 100);
  const TFilterArea pair = Whole(2, 1);
  NoiseTiles8(&pair, two, 50.0);
  // The same seed replays the values the filter drew: the first belongs to pixel 0, the second to
  // pixel 1.
  CrtSrand(42);
  const int r0 = CrtRand(), r1 = CrtRand();
  EXPECT_EQ(two.GetPixel(0, 0), 100 + r0 % 50 - 25);
  EXPECT_EQ(two.GetPixel(1, 0), std::max(0, r1 % 50 - 25));
}

TEST(Noise, GreyModeKeepsGreyPixelsGreyAndColourModeDoesNot) {
  const TFilterArea area = Whole(64, 64);
  for (const int mode : {0, 1}) {
    SetNoiseSeed(5);
    CImageTile32 image;
    image.Resize(64, 64);
    image.FillAll(0xC0808080);
    NoiseTiles32(&area, image, 64.0, mode);
    int coloured = 0, changed = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const uint32_t p = image.GetPixel(x, y);
        EXPECT_EQ(p >> 24, 0xC0u);
        const uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        // Mode 1 must shift the three channels by one shared offset; separate offsets would make
        // r, g and b differ.
        coloured += !(r == g && g == b);
        changed += p != 0xC0808080;
      }
    EXPECT_GT(changed, 64 * 64 / 2) << mode;
    if (mode == 1)
      EXPECT_EQ(coloured, 0);
    else
      EXPECT_GT(coloured, 64 * 64 / 2);
  }
}

TEST(Noise, TransparentAreasStayEmptyOn32BitsButEmpty8BitAreasGetNoise) {
  SetNoiseSeed(9);
  const TFilterArea area = Whole(512, 256);
  CImageTile32 colour;
  colour.Resize(512, 256);
  colour.SetPixel(10, 10, 0xFF808080);
  NoiseTiles32(&area, colour, 200.0, 0);
  // Only the tile holding the one opaque pixel exists, and noise must not add others.
  EXPECT_EQ(colour.CountTiles(), 1);
  EXPECT_EQ(colour.GetPixel(11, 10), 0u);

  CImageTile8 grey;
  grey.Resize(512, 256);
  NoiseTiles8(&area, grey, 200.0);
  // With tiles 128 pixels a side, 512 by 256 needs 4 x 2 = 8, so every tile was created.
  EXPECT_EQ(grey.CountTiles(), 8);
}

TEST(Noise, OneBitSelectionWritesOnlyFromMask128AndCapsTheStrength) {
  CImageTile8 mask;
  mask.Resize(256, 128);
  // The left half sits just below the threshold and the right half exactly on it.
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) mask.SetPixel(x, y, x < 128 ? 127 : 128);
  TFilterArea area = Whole(256, 128);
  area.mask = &mask;
  SetNoiseSeed(21);
  CImageTile1 capped, strong;
  capped.Resize(256, 128);
  strong.Resize(256, 128);
  NoiseTiles1(&area, capped, 128.0);
  // Strength 300 must act like 128, which flips about 128 of 256 pixels.
  NoiseTiles1(&area, strong, 300.0);
  EXPECT_EQ(CountDiffering(capped, strong), 0);
  int left = 0, right = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) (x < 128 ? left : right) += capped.GetPixel(x, y);
  EXPECT_EQ(left, 0);
  EXPECT_GT(right, 128 * 128 * 2 / 5);  // about half
  EXPECT_LT(right, 128 * 128 * 3 / 5);
}

TEST(Noise, OneSeedGivesTheSameNoise) {
  const TFilterArea area = Whole(100, 60);
  CImageTile8 a, b, c;
  for (CImageTile8* image : {&a, &b, &c}) {
    image->Resize(100, 60);
    image->FillAll(100);
  }
  SetNoiseSeed(1234);
  NoiseTiles8(&area, a, 40.0);
  NoiseTiles8(&area, b, 40.0);
  SetNoiseSeed(1235);
  NoiseTiles8(&area, c, 40.0);
  EXPECT_EQ(CountDiffering(a, b), 0);
  EXPECT_GT(CountDiffering(a, c), 1000);
}

TEST(Noise, AMaskBlendsAndARegionBeyondTheImageIsClipped) {
  SetNoiseSeed(77);
  CImageTile8 mask;
  mask.Resize(40, 40);
  mask.FillAll(0);
  for (int x = 0; x < 40; ++x) mask.SetPixel(x, 5, 255);
  CImageTile32 image, plain;
  image.Resize(30, 30);
  image.FillAll(0xFF808080);
  plain.Assign(image);
  TFilterArea area;
  area.rect = NRECT(-50, -50, 500, 500);
  area.mask = &mask;
  // Image pixel (x, y) reads the mask at (x + 2, y + 2), so the selected mask row 5 falls on image
  // row 3.
  area.maskOffsetX = 2;
  area.maskOffsetY = 2;
  NoiseTiles32(&area, image, 100.0, 1);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (y != 3) {
        ASSERT_EQ(image.GetPixel(x, y), 0xFF808080u) << x << ", " << y;
      }
  // Row 3 took the noise the unmasked run gives there.
  TFilterArea whole;
  whole.rect = NRECT(-50, -50, 500, 500);
  NoiseTiles32(&whole, plain, 100.0, 1);
  // Equality here also shows that unselected pixels use up their random values; otherwise row 3
  // would get different noise under the mask.
  for (int x = 0; x < 30; ++x) EXPECT_EQ(image.GetPixel(x, 3), plain.GetPixel(x, 3)) << x;
}

}  // namespace
}  // namespace gesk
