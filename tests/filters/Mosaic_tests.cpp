// The mosaic filter: cell means, the cell grid, the edge modes, and a plain
// per-pixel reference on random regions, masks and offsets.

#include "filters/Mosaic.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/Parallel.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// The filter read literally, one position at a time through the pixel
// accessors.
template <class TTiles>
void ReferenceMosaic(const TFilterArea& area, const TTiles& src, TTiles& dst, int cw, int ch,
                     int mode) {
  // Pixels outside the image are read and written here without a bounds test, so this version
  // relies on the accessors to accept such positions.
  constexpr bool k32 = std::is_same_v<TTiles, CImageTile32>;
  const NRECT& r = area.rect;
  auto m = [&](int x, int y) {
    return area.mask ? int(area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY)) : 255;
  };
  for (int cy = ch * (r.y / ch); cy < r.y + r.height + ch; cy += ch)
    for (int cx = cw * (r.x / cw); cx < r.x + r.width + cw; cx += cw) {
      int64_t count = 0, sa = 0, sr = 0, sg = 0, sb = 0, sum = 0, k = 0;
      for (int y = cy; y < cy + ch; ++y)
        for (int x = cx; x < cx + cw; ++x) {
          // The mask is summed before the bounds test skips anything, because the whole-cell
          // decision divides by cw * ch, the full cell, and not by the pixels inside the image.
          k += m(x, y);
          if (x >= src.Width() || y >= src.Height()) continue;
          ++count;
          const uint32_t p = src.GetPixel(x, y);
          if (k32) {
            const int64_t a = p >> 24;
            sa += a, sr += a * ((p >> 16) & 255), sg += a * ((p >> 8) & 255), sb += a * (p & 255);
          } else {
            sum += p;
          }
        }
      // Without this an 8-bit cell wholly past the right or bottom edge would divide by zero. In
      // 32 bits such a cell has sa == 0 and takes colour 0 without dividing.
      if (!k32 && count == 0) continue;
      uint32_t c;
      if (k32)
        c = sa == 0 ? 0
                    : uint32_t(sa / count) << 24 | uint32_t(sr / sa) << 16 |
                          uint32_t(sg / sa) << 8 | uint32_t(sb / sa);
      else
        c = uint32_t(sum / count);
      const int cellStrength = k / (cw * ch) != 0 ? 255 : 0;
      for (int y = cy; y < cy + ch; ++y)
        for (int x = cx; x < cx + cw; ++x) {
          const int s = !area.mask ? 255 : mode == 1 ? cellStrength : m(x, y);
          const uint32_t p = src.GetPixel(x, y);
          uint32_t v = 0;
          // No shortcut is needed for full strength: s = 255 yields c and s = 0 yields p exactly.
          // Values between are truncated, channel by channel, alpha included.
          for (int sh = 0; sh < (k32 ? 32 : 8); sh += 8)
            v |= ((s * ((c >> sh) & 255) + (255 - s) * ((p >> sh) & 255)) / 255) << sh;
          dst.SetPixel(x, y, typename TTiles::Pixel(v));
        }
    }
}

TEST(Mosaic, TwoByTwoCellsTakeTheirMean) {
  CImageTile32 src, dst;
  src.Resize(4, 2);
  const uint32_t px[] = {0xFF000000, 0xFF040404, 0xFF102030, 0xFF000000,
                         0xFF080808, 0xFF0C0C0C, 0xFF000000, 0xFF000000};
  for (int i = 0; i < 8; ++i) src.SetPixel(i % 4, i / 4, px[i]);
  dst.Assign(src);
  TFilterArea area;
  area.rect = NRECT(0, 0, 4, 2);
  MosaicTiles32(&area, src, dst, 2, 2, 1);
  // (0 + 4 + 8 + 12) / 4 = 6; (0x10, 0x20, 0x30) / 4 = (4, 8, 12).
  const uint32_t want[] = {0xFF060606, 0xFF04080C};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(dst.GetPixel(i % 4, i / 4), want[(i % 4) / 2]) << i;

  // Red, red and two transparent: red at alpha 510 / 4.
  src.Resize(2, 2);
  src.SetPixel(0, 0, 0xFFFF0000);
  src.SetPixel(1, 1, 0xFFFF0000);
  dst.Assign(src);
  area.rect = NRECT(0, 0, 2, 2);
  MosaicTiles32(&area, src, dst, 2, 2, 0);
  // This pixel was transparent and takes the cell's value: alpha 510 / 4 = 127, or 0x7F, while red
  // stays 255 because the transparent pixels carry no weight in the colour.
  EXPECT_EQ(dst.GetPixel(1, 0), 0x7FFF0000u);
}

TEST(Mosaic, AWhiteCellOfTheLargestSizeStaysWhite) {
  // 255 x 255 x 255 x 255 overflows 32 bits.
  CImageTile32 src, dst;
  src.Resize(300, 300);
  src.FillAll(0xFFFFFFFF);
  dst.Assign(src);
  TFilterArea area;
  area.rect = NRECT(0, 0, 300, 300);
  MosaicTiles32(&area, src, dst, 255, 255, 1);
  EXPECT_EQ(dst.GetPixel(0, 0), 0xFFFFFFFFu);
  // The corner lies in the cell starting at 255, of which only 45 x 45 pixels are inside the
  // image, so it covers the partial cell as well as the full one.
  EXPECT_EQ(dst.GetPixel(299, 299), 0xFFFFFFFFu);
}

TEST(Mosaic, CellsFollowTheGridNotTheSelection) {
  CImageTile32 src, dst;
  src.Resize(60, 4);
  for (int x = 0; x < 60; ++x)
    for (int y = 0; y < 4; ++y) src.SetPixel(x, y, 0xFF000000 | uint32_t(x * 4));
  CImageTile8 mask;
  mask.Resize(60, 4);
  for (int x = 15; x < 35; ++x)
    for (int y = 0; y < 4; ++y) mask.SetPixel(x, y, x == 34 ? 128 : 255);
  TFilterArea area;
  area.rect = NRECT(15, 0, 20, 4);
  area.mask = &mask;
  for (int mode : {1, 0}) {
    dst.Assign(src);
    MosaicTiles32(&area, src, dst, 10, 4, mode);
    for (int x = 0; x < 60; ++x) {
      // Blue rises by 4 a column, so the ten columns of a cell average its first value plus 4 x
      // 4.5 = 18; the cell at 30 gives 138.
      const uint32_t cell = 0xFF000000 | uint32_t((x / 10 * 10) * 4 + 18);  // mean of 10 steps
      uint32_t want = src.GetPixel(x, 0);
      // The selection covers only half of the cell at 10, yet its mask mean is 127, not 0, so all
      // of it changes. The cell at 40 has an empty mask and stays as it was.
      if (mode == 1 && x >= 10 && x < 40) want = cell;  // every touched cell, whole
      if (mode == 0 && x >= 15 && x < 34) want = cell;
      // Column 34 has mask 128 and source value 34 x 4 = 136: (128 x 138 + 127 x 136) / 255 =
      // 34936 / 255, cut to 137.
      if (mode == 0 && x == 34) want = 0xFF000000 | (128 * (cell & 255) + 127 * 136) / 255;
      EXPECT_EQ(dst.GetPixel(x, 2), want) << "mode " << mode << " x " << x;
    }
  }
}

TEST(Mosaic, EdgeCellsAverageOnlyThePixelsInside) {
  // 100 x 100 with 3-pixel cells: the last column and row of cells hold
  // one pixel; the walk's extra cell past the edge holds none (no mean).
  CImageTile8 src, dst;
  src.Resize(100, 100);
  // Column 99 breaks the ramp with 90 instead of 198, so a last cell that mixed in its left
  // neighbours would show.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) src.SetPixel(x, y, uint8_t(x == 99 ? 90 : x * 2));
  dst.Assign(src);
  TFilterArea area;
  area.rect = NRECT(0, 0, 100, 100);
  MosaicTiles8(&area, src, dst, 3, 3, 1);
  EXPECT_EQ(dst.GetPixel(99, 99), 90);
  EXPECT_EQ(dst.GetPixel(97, 0), (192 + 194 + 196) / 3);
}

template <class TTiles>
void CompareWithReference(uint32_t seed) {
  // Each call makes one case from its own seed, so the seed printed with a failure is enough to
  // repeat it.
  refrandom::Rng rng(seed);
  const int w = rng.Int(1, 300), h = rng.Int(1, 300);
  TTiles src, dst, want;
  src.Resize(w, h);
  for (int i = rng.Int(0, 6); i > 0; --i) {
    const int x = rng.Int(-20, w), y = rng.Int(-20, h);
    // Doubling a 31-bit draw and adding a separate 0 or 1 reaches all 32-bit values, alpha's top
    // bit included. The two draws are separate statements so that their order is fixed.
    const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2;
    const uint32_t second = uint32_t(rng.Int(0, 1));
    const uint32_t c = first + second;
    // The bound is drawn again at each test of the loop, so a block ends at the first draw that is
    // too small. Rows get different lengths and ragged right edges, and each loop runs at least
    // once because the draw is never below 1.
    for (int yy = y; yy < y + rng.Int(1, 150); ++yy)
      for (int xx = x; xx < x + rng.Int(1, 150); ++xx)
        src.SetPixel(xx, yy, typename TTiles::Pixel(rng.Chance(0.1) ? 0 : c ^ uint32_t(xx * yy)));
  }
  CImageTile8 mask;
  mask.Resize(w + 40, h + 40);
  TFilterArea area;
  const int rectX = rng.Int(-30, w);
  const int rectY = rng.Int(-30, h);
  // A width or height of 0 is allowed and still visits cells in the reference: a region at 15 with
  // width 0 and 10-pixel cells walks the cells at 10 and 20.
  const int rectW = rng.Int(0, w);
  const int rectH = rng.Int(0, h);
  area.rect = NRECT(rectX, rectY, rectW, rectH);
  if (rng.Chance(0.6)) {
    for (int i = rng.Int(1, 4); i > 0; --i) {
      const int x = rng.Int(0, w + 40), y = rng.Int(0, h + 40);
      const uint8_t v = rng.Chance(0.5) ? 255 : uint8_t(rng.Int(1, 254));
      for (int yy = y; yy < y + rng.Int(1, 90); ++yy)
        for (int xx = x; xx < x + rng.Int(1, 90); ++xx) mask.SetPixel(xx, yy, v);
    }
    area.mask = &mask;
    area.maskOffsetX = rng.Int(-20, 20);
    area.maskOffsetY = rng.Int(-20, 20);
  }
  const int cw = rng.Int(1, 40), ch = rng.Int(1, 40), mode = rng.Int(0, 1);
  // Both outputs start as the source, so cells that neither version visits compare equal.
  dst.Assign(src);
  want.Assign(src);
  if constexpr (std::is_same_v<TTiles, CImageTile32>)
    MosaicTiles32(&area, src, dst, cw, ch, mode);
  else
    MosaicTiles8(&area, src, dst, cw, ch, mode);
  ReferenceMosaic(area, src, want, cw, ch, mode);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(dst.GetPixel(x, y), want.GetPixel(x, y))
          << "seed " << seed << " at " << x << "," << y << " cell " << cw << "x" << ch;
}

TEST(Mosaic, MatchesThePlainReading) {
  for (int i = 0; i < refrandom::Cases(60); ++i) {
    CompareWithReference<CImageTile32>(uint32_t(i));
    CompareWithReference<CImageTile8>(uint32_t(1000 + i));
  }
}

// Cell rows are gathered over the cores a band at a time; one thread, many
// threads and a progress listener (which keeps the walk on one thread) give
// the same bytes. Cell 1 over a page of more than a million positions takes
// two bands.
TEST(Mosaic, AnyThreadCountGivesTheSameBytes) {
  refrandom::Rng rng(77);
  CImageTile32 src;
  src.Resize(1100, 1000);
  for (int y = 0; y < 1000; y += 3)
    for (int x = (y * 7) % 5; x < 1100; x += 2) {
      const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2;
      const uint32_t second = uint32_t(rng.Int(0, 1));
      src.SetPixel(x, y, first + second);
    }
  CImageTile8 mask;
  mask.Resize(1100, 1000);
  for (int y = 100; y < 700; ++y)
    for (int x = 50 + y % 9; x < 900; x += 3) mask.SetPixel(x, y, uint8_t(1 + (x + y) % 255));
  struct TCase {
    NRECT rect;
    int cw, ch, mode;
    bool masked;
  };
  // Besides the unmasked one-pixel cells, these take a region starting left of the image under
  // per-pixel mask strength, the whole-cell decision under a mask, and cells of 255 that leave
  // partial ones at the right and bottom.
  const TCase cases[] = {{NRECT(0, 0, 1100, 1000), 1, 1, 1, false},
                         {NRECT(-5, 13, 1000, 900), 7, 16, 0, true},
                         {NRECT(30, 40, 900, 800), 16, 5, 1, true},
                         {NRECT(0, 0, 1100, 1000), 255, 255, 1, false}};
  const TProgressCallback progress = [](TProgressInfo) { return int32_t(1); };
  for (const TCase& c : cases) {
    TFilterArea area;
    area.rect = c.rect;
    if (c.masked) area.mask = &mask;
    std::vector<CImageTile32> out(3);
    for (int run = 0; run < 3; ++run) {
      // Run 0 is the one-thread result the others are held to, run 1 lifts the cap, and run 2
      // lifts it but adds the progress listener.
      SetThreadCap(run == 0 ? 1 : 0);
      area.progress = run == 2 ? progress : nullptr;
      // Each run needs a fresh copy, since masked cells and cells outside the region leave source
      // pixels in the output.
      out[size_t(run)].Assign(src);
      MosaicTiles32(&area, src, out[size_t(run)], c.cw, c.ch, c.mode);
    }
    SetThreadCap(0);
    for (int run = 1; run < 3; ++run)
      for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1100; ++x)
          ASSERT_EQ(out[0].GetPixel(x, y), out[size_t(run)].GetPixel(x, y))
              << "cell " << c.cw << "x" << c.ch << " run " << run << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace gesk
