/*
 * Checks copies, blits, stretches and coverage compositing between plain images and tiled ones at
 * 32, 8 and 1 bit per pixel. Tiles are 128 x 128 and exist only where something was stored, so
 * many checks count tiles as well as pixels: zeros must not create one. Several calls also leave
 * their touched area in shared state that GetBltBounds reads, so it has to be read before the next
 * blit replaces it. The random pictures come from the shared CrtRand sequence, which is reseeded
 * wherever two images must start out equal.
 */
#include "image/TileImageCopy.h"

#include <gtest/gtest.h>

#include <string>

#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "image/BlendKinds.h"
#include "image/BltTable.h"

namespace gesk {
namespace {

// Each source pixel carries its column in the low bits, so a result shows where it came from: at
// origin -4 columns 4 to 9 land on 0 to 5. The bounds come out two columns wider than the six
// written. An origin at the image width, 300, touches nothing, returns false and empties the
// bounds.
TEST(TileImageCopy, CopyAtANegativeOriginKeepsTheVisiblePart) {
  CImage32 src(10, 3);
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 3; ++y) src.SetPixel(x, y, 0xFF000000u | uint32_t(x));
  CImageTile32 tiles;
  tiles.Resize(300, 300);
  EXPECT_TRUE(CopyImage32(tiles, -4, 1, src));
  EXPECT_EQ(tiles.GetPixel(0, 1), 0xFF000004u);
  EXPECT_EQ(tiles.GetPixel(5, 3), 0xFF000009u);
  EXPECT_EQ(tiles.GetPixel(6, 3), 0u);
  EXPECT_EQ(GetBltBounds(), NRECT(0, 1, 8, 3));  // columns 0 .. 0 + 6 + 1
  EXPECT_EQ(tiles.CountTiles(), 1);
  EXPECT_FALSE(CopyImage32(tiles, 300, 0, src));
  EXPECT_TRUE(GetBltBounds().IsEmpty());
}

// Rows converted straight into the tiles give what the plain copy of the
// same picture through the row buffer gives: the same pixels, the same tiles
// present (none for a tile that only zeros came to, one for a tile whose
// pixels are colour without alpha) and the same blit bounds, over tiles
// already there and at origins that clip, on one thread and on several.
TEST(TileImageCopy, RowsIntoTilesAreThePlainCopyOfTheirPicture) {
  CrtSrand(83);
  const auto random = [] {
    return uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2 ^ CrtRand();
  };
  for (int round = 0; round < 30; ++round) {
    const int w = 1 + CrtRand() % 400, h = 1 + CrtRand() % 300;
    CImage32 picture(w, h);
    const int kind = round % 3;  // 0 dense, 1 zeros in blocks, 2 colour without alpha
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t v = random();
        // Blocks of 100 x 90 do not line up with the 128-pixel tiles, so some tiles get only
        // zeros, some a mix.
        if (kind == 1 && ((x / 100 + y / 90) % 3 != 0)) v = 0;
        if (kind == 2 && (x + y) % 7 != 0) v &= 0x00FFFFFFu;
        picture.SetPixel(x, y, v);
      }
    // dx runs from -150 to 349 and dy from -120 to 279, so the picture can overhang the 520 x 390
    // page on any side.
    const int dx = int(CrtRand() % 500) - 150, dy = int(CrtRand() % 400) - 120;
    const auto page = [&](CImageTile32& t) {
      t.Resize(520, 390);
      // Seeding with the round gives each page of that round the same tiles. Without it the later
      // pages would continue the sequence and differ from the first.
      CrtSrand(uint32_t(round));
      for (int i = 0; i < 6; ++i) t.GetOrCreateTile(CrtRand() % 5, CrtRand() % 4)->Fill(random());
    };
    CImageTile32 want;
    page(want);
    const bool wantAny = BlitImage32Rect(TBltParam32{}, want, dx, dy, picture, 0, 0, w, h);
    // Saved now, because the copies below overwrite the shared bounds.
    const NRECT wantBounds = GetBltBounds();
    for (int threads : {1, 3}) {
      SetThreadCap(threads);
      CImageTile32 got;
      page(got);
      // The callback gets picture coordinates and fills count pixels from column x of row y. It
      // only reads the picture, so several threads may run it at once.
      const bool any =
          CopyRowsIntoTiles32(got, dx, dy, w, h, [&](int y, int x, int count, uint32_t* out) {
            for (int i = 0; i < count; ++i) out[i] = picture.GetPixel(x + i, y);
          });
      // Reset before the checks, since a failing ASSERT leaves the test at once and would carry
      // the cap into later tests.
      SetThreadCap(0);
      const std::string what =
          "round " + std::to_string(round) + " threads " + std::to_string(threads);
      EXPECT_EQ(any, wantAny) << what;
      EXPECT_EQ(GetBltBounds(), wantBounds) << what;
      for (int r = 0; r < want.TileRows(); ++r)
        for (int c = 0; c < want.TileCols(); ++c) {
          ASSERT_EQ(got.HasTile(c, r), want.HasTile(c, r)) << what << " tile " << c << "," << r;
          if (!want.HasTile(c, r)) continue;
          // Whole tiles are compared, including the part past the page edge: tile column 4 starts
          // at 512 while the page ends at 520.
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
              ASSERT_EQ(got.GetTile(c, r)->GetPixel(x, y), want.GetTile(c, r)->GetPixel(x, y))
                  << what << " at " << c * 128 + x << "," << r * 128 + y;
        }
    }
  }
}

TEST(TileImageCopy, WholeImagesOfEveryDepth) {
  CImage8 gray(20, 20);
  gray.Fill(0);
  gray.SetPixel(19, 19, 77);
  CImageTile8 tiles8;
  tiles8.Resize(300, 300);
  EXPECT_TRUE(BlitImage(TBltParam8(), tiles8, 120, 120, gray));
  EXPECT_EQ(tiles8.GetPixel(139, 139), 77);
  EXPECT_EQ(tiles8.CountTiles(), 1);  // the zero rows over tile column 0 made nothing
  EXPECT_TRUE(CopyImage8(tiles8, 0, 0, gray));
  EXPECT_EQ(tiles8.GetPixel(19, 19), 77);

  CImage1 bits;
  bits.Resize(16, 2);
  bits.Fill(0);
  bits.SetBit(3, 1, 1);
  CImageTile1 tiles1;
  tiles1.Resize(200, 200);
  TBltParam1 orParam;
  orParam.kind = BltKind::kOr;
  // Bit 3 lands on column 125 + 3 = 128, the first of the second tile; the columns before it are
  // zero and make no tile.
  EXPECT_TRUE(BlitImage(orParam, tiles1, 125, 0, bits));
  EXPECT_EQ(tiles1.GetPixel(128, 1), 1);
  EXPECT_EQ(tiles1.CountTiles(), 1);
  EXPECT_TRUE(BlitImage1Rect(TBltParam1(), tiles1, 0, 0, bits, 3, 1, 1, 1));
  EXPECT_EQ(tiles1.GetPixel(0, 0), 1);
  EXPECT_TRUE(CopyImage1(tiles1, 50, 50, bits));
  EXPECT_EQ(tiles1.GetPixel(53, 51), 1);
}

TEST(TileImageCopy, SetFromImageMakesAnEqualSparseCopy) {
  CImage32 flat(300, 200);
  flat.Fill(0);
  CImageTile32 tiles;
  tiles.Resize(10, 10);
  tiles.FillAll(0xFFFFFFFFu);
  // The return value is the number of rows, here 200. The old size and the white tile are
  // replaced, and an all-zero image leaves no tile.
  EXPECT_EQ(SetFromImage(tiles, flat), 200);
  EXPECT_EQ(tiles.Width(), 300);
  EXPECT_EQ(tiles.CountTiles(), 0);
  flat.SetPixel(299, 199, 0x80112233u);
  SetFromImage(tiles, flat);
  EXPECT_EQ(tiles.CountTiles(), 1);
  EXPECT_EQ(tiles.GetPixel(299, 199), 0x80112233u);

  CImage8 gray(130, 5);
  gray.Fill(3);
  CImageTile8 tiles8;
  EXPECT_EQ(SetFromImage8(tiles8, gray), 5);
  EXPECT_EQ(tiles8.CountTiles(), 2);
  EXPECT_EQ(tiles8.GetPixel(129, 4), 3);

  CImage1 bits;
  bits.Resize(9, 9);
  bits.Fill(0);
  bits.SetBit(8, 8, 1);
  CImageTile1 tiles1;
  EXPECT_EQ(SetFromImage1(tiles1, bits), 9);
  EXPECT_EQ(tiles1.GetPixel(8, 8), 1);
  EXPECT_EQ(tiles1.GetPixel(7, 8), 0);
}

TEST(TileImageCopy, CoverageOntoAPlainImage) {
  CImage8 cover(4, 4);
  cover.Fill(0);
  cover.SetPixel(1, 1, 255);
  CImage32 dst(4, 4);
  dst.Fill(0xFFFFFFFFu);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  param.color = 0xFF00FF00u;
  // Source pixel (1, 1) goes to (2, 2). The 3 x 3 rect reaches past the target and is clipped, and
  // zero coverage at (3, 3) leaves the white.
  EXPECT_TRUE(BltImage8To32Rect(param, dst, 2, 2, cover, 1, 1, 3, 3));
  EXPECT_EQ(dst.GetPixel(2, 2), 0xFF00FF00u);
  EXPECT_EQ(dst.GetPixel(3, 3), 0xFFFFFFFFu);
  EXPECT_TRUE(BltImage8To32View(param, dst, 0, 0, cover));
  EXPECT_EQ(dst.GetPixel(1, 1), 0xFF00FF00u);
  EXPECT_FALSE(BltImage8To32(param, dst, 4, 0, cover));
}

TEST(TileImageCopy, StretchFromTiles) {
  CImageTile8 src;
  src.Resize(4, 2);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 2; ++y) src.SetPixel(x, y, uint8_t(10 * (x + 1) + 100 * y));

  // Enlarging by two: every kind takes the nearest pixel.
  CImage8 big(8, 4), nearest(8, 4);
  EXPECT_TRUE(StretchFromTiles(big, src, 1, nullptr));
  EXPECT_TRUE(StretchFromTiles(nearest, src, 0, nullptr));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(big.GetPixel(x, y), nearest.GetPixel(x, y));
      EXPECT_EQ(nearest.GetPixel(x, y), src.GetPixel(x / 2, y / 2));
    }

  // Halving with the area average: the mean of each 2 x 2 block.
  CImage8 half(2, 1);
  EXPECT_TRUE(StretchFromTiles(half, src, 1, nullptr));
  EXPECT_EQ(half.GetPixel(0, 0), (10 + 20 + 110 + 120) / 4);
  EXPECT_EQ(half.GetPixel(1, 0), (30 + 40 + 130 + 140) / 4);

  // Shrinking by three across with six samples: the mean of each 3 x 2 block.
  CImageTile8 wide;
  wide.Resize(6, 2);
  // Only one pixel per column is set, alternating between the rows, with values 30, 60, up to 180;
  // the others stay 0 but still count in the mean.
  for (int x = 0; x < 6; ++x) wide.SetPixel(x, x & 1, uint8_t(60 * (x + 1) / 2));
  CImage8 third(2, 1);
  EXPECT_TRUE(StretchFromTiles(third, wide, 3, nullptr));
  // The divisor 1530 is 6 * 255, so the first block gives 180 / 6 = 30 and the second 450 / 6 =
  // 75.
  EXPECT_EQ(third.GetPixel(0, 0), (30 + 60 + 90) * 255 / 1530);
  EXPECT_EQ(third.GetPixel(1, 0), (120 + 150 + 180) * 255 / 1530);

  // An empty target is left alone; its zero width must not become a step.
  CImage8 empty;
  EXPECT_TRUE(StretchFromTiles(empty, src, 1, nullptr));

  // Kind 2 writes nothing; a window writes only its rect.
  CImage8 untouched(2, 1);
  untouched.Fill(9);
  EXPECT_TRUE(StretchFromTiles(untouched, src, 2, nullptr));
  EXPECT_EQ(untouched.GetPixel(0, 0), 9);
  // The rect covers columns 1 to 5 and rows -3 to 1, of which only pixel (1, 0) lies on the
  // target. The scale is still that of the whole image, so it takes source pixel (2, 0), which is
  // 30.
  EXPECT_TRUE(StretchRectFromTiles(untouched, src, 1, -3, 5, 5, 0, nullptr));
  EXPECT_EQ(untouched.GetPixel(0, 0), 9);
  EXPECT_EQ(untouched.GetPixel(1, 0), 30);
}

TEST(TileImageCopy, CoverageImagesOntoTilesAndTileMasksOntoImages) {
  CImage8 tip(3, 2);
  tip.Fill(0);
  tip.SetPixel(0, 0, 255);
  tip.SetPixel(1, 0, 100);
  tip.SetPixel(2, 1, 200);

  CImageTile32 colour;
  colour.Resize(200, 200);
  TBltParam32 paint;
  paint.kind = BltKind::kNormal;
  paint.color = 0xFF102030u;
  // The tip straddles the tile edge at 128, hence two tiles. Coverage 100 with an opaque colour
  // over an empty pixel leaves alpha 100.
  EXPECT_TRUE(CompositeCoverage32(paint, colour, 127, 5, tip));
  EXPECT_EQ(colour.GetPixel(127, 5), 0xFF102030u);
  EXPECT_EQ(colour.GetPixel(128, 5) >> 24, 100u);
  EXPECT_EQ(colour.CountTiles(), 2);
  EXPECT_EQ(GetBltBounds(), NRECT(127, 5, 5, 2));

  CImageTile1 bits;
  bits.Resize(200, 200);
  TBltParam1 set;
  set.kind = BltKind::kOr;
  // Coverage 100 lands on (0, 0) and sets no bit, while 200 on (1, 1) does, so bits are set by a
  // threshold between the two.
  EXPECT_TRUE(CompositeCoverage1(set, bits, -1, 0, tip));
  EXPECT_EQ(bits.GetContentBounds(), NRECT(1, 1, 1, 1));  // 255 fell off the left edge

  CImageTile8 mask;
  mask.Resize(200, 200);
  mask.SetPixel(51, 40, 128);
  CImage8 work(3, 2);
  work.Fill(200);
  TBltParam8 keep;
  keep.kind = BltKind::kSubtractInverse;
  // Each pixel loses 255 minus the mask and stops at 0: mask 128 takes 127 from 200, and mask 0
  // takes it all.
  EXPECT_TRUE(ApplyTileMask8(keep, work, 50, 40, mask));
  EXPECT_EQ(work.GetPixel(1, 0), 200 - 127);
  EXPECT_EQ(work.GetPixel(0, 0), 0);
  EXPECT_EQ(work.GetPixel(2, 1), 0);
  work.Fill(200);
  // The mask has no tile here, yet inside its bounds that counts as mask 0 and clears the pixel;
  // pixels beyond its bounds keep their 200.
  EXPECT_TRUE(ApplyTileMask8(keep, work, 198, 199, mask));  // only (0, 0) and (1, 0) lie on it
  EXPECT_EQ(work.GetPixel(1, 0), 0);
  EXPECT_EQ(work.GetPixel(2, 0), 200);
  EXPECT_EQ(work.GetPixel(0, 1), 200);
  EXPECT_FALSE(ApplyTileMask8(keep, work, 200, 0, mask));
}
}  // namespace
}  // namespace gesk
