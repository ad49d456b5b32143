// The mosaic read one position at a time, beside the filter, on random
// layers, regions (also starting left of or above the image), masks with
// offsets of either sign, both edge modes and cells of every size; and the
// posterize table from its formula.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/Parallel.h"
#include "filters/LookupTable.h"
#include "filters/Mosaic.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// Computes each cell from src alone and writes to dst, so no cell sees another's output and the
// two must be separate layers. dst has to start as a copy of src, because pixels of cells the walk
// does not visit keep what they held. cw and ch are divisors and loop steps, so they must be at
// least 1.
template <class TTiles>
void PlainMosaic(const TFilterArea& a, const TTiles& src, TTiles& dst, int cw, int ch, int mode) {
  constexpr bool k32 = std::is_same_v<TTiles, CImageTile32>;
  const int W = src.Width(), H = src.Height();
  auto maskAt = [&](int x, int y) -> int {
    return a.mask->GetPixel(x + a.maskOffsetX, y + a.maskOffsetY);
  };
  const int rx = a.rect.x, ry = a.rect.y, rw = a.rect.width, rh = a.rect.height;
  // Cells lie on multiples of the cell size, not on the region's corner. Truncation goes toward
  // zero: with 10-pixel cells a region at 15 starts with cell 10, and one at -25 with cell -20,
  // which skips only positions outside the image.
  const int startY = static_cast<int>(std::trunc(double(ry) / ch)) * ch;
  const int startX = static_cast<int>(std::trunc(double(rx) / cw)) * cw;
  // The bound runs one cell past the region's end: from 15 to 35 with 10-pixel cells, the walk
  // visits 10, 20, 30 and 40. Cells are written whole, so without a mask pixels outside the region
  // change too.
  for (int cy = startY; cy < ry + rh + ch; cy += ch) {
    for (int cx = startX; cx < rx + rw + cw; cx += cw) {
      uint64_t n = 0, sA = 0, sR = 0, sG = 0, sB = 0, s8 = 0;
      for (int y = cy; y < cy + ch; ++y)
        for (int x = cx; x < cx + cw; ++x) {
          // Positions right of or below the image leave the count, so an edge cell is the mean of
          // the pixels it really has. Negative ones count as 0, but that never reaches dst: cells
          // start on multiples of their size, so one with a negative position lies wholly outside.
          if (x >= W || y >= H) continue;
          ++n;
          uint32_t p = (x < 0 || y < 0) ? 0 : uint32_t(src.GetPixel(x, y));
          if constexpr (k32) {
            uint64_t A = p >> 24;
            if (A > 0) {
              sA += A;
              sR += A * ((p >> 16) & 0xFF);
              sG += A * ((p >> 8) & 0xFF);
              sB += A * (p & 0xFF);
            }
          } else {
            s8 += p;
          }
        }
      uint32_t C = 0;
      if constexpr (k32) {
        // Alpha is averaged over the counted positions but colour is weighted by alpha, so
        // transparent pixels thin a cell without darkening it. A nonzero sA implies a nonzero n,
        // which keeps both divisions valid.
        if (sA != 0)
          C = uint32_t(sA / n) << 24 | uint32_t(sR / sA) << 16 | uint32_t(sG / sA) << 8 |
              uint32_t(sB / sA);
      } else {
        if (n == 0) continue;  // nothing of the cell lies where it could be read
        C = uint32_t(s8 / n);
      }
      int cellStrength = 255;
      if (a.mask && mode == 1) {
        int64_t k = 0;
        for (int y = cy; y < cy + ch; ++y)
          for (int x = cx; x < cx + cw; ++x) k += maskAt(x, y);
        // The truncated mask mean over the full cell decides for all its pixels. In a 10 x 4 cell
        // a mask sum of 39 gives 39 / 40 = 0 and keeps the source; 40 gives 1 and replaces the
        // cell entirely.
        cellStrength = (k / (int64_t(cw) * ch)) != 0 ? 255 : 0;
      }
      for (int y = cy; y < cy + ch; ++y)
        for (int x = cx; x < cx + cw; ++x) {
          if (x < 0 || y < 0 || x >= W || y >= H) continue;
          const int s = !a.mask ? 255 : mode == 1 ? cellStrength : maskAt(x, y);
          if (s == 255) {
            dst.SetPixel(x, y, C);
            continue;
          }
          const uint32_t P = src.GetPixel(x, y);
          uint32_t out = 0;
          const int channels = k32 ? 4 : 1;
          for (int c = 0; c < channels; ++c) {
            const uint32_t cc = (C >> (8 * c)) & 0xFF, pc = (P >> (8 * c)) & 0xFF;
            // The weights s and 255 - s add up to 255, so the quotient fits a byte and cannot
            // spill into the next channel; s = 0 gives back the source value exactly.
            out |= ((s * cc + (255 - s) * pc) / 255) << (8 * c);
          }
          dst.SetPixel(x, y, out);
        }
    }
  }
}

template <class TTiles>
void RandomTiles(refrandom::Rng& rng, TTiles& t, int w, int h) {
  constexpr bool k32 = std::is_same_v<TTiles, CImageTile32>;
  t.Resize(w, h);
  const double density = rng.Real(0.05, 1.0);
  const bool opaque = rng.Chance(0.3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!rng.Chance(density)) continue;
      if constexpr (k32) {
        uint32_t a = opaque ? 255 : uint32_t(rng.Int(0, 255));
        t.SetPixel(x, y, a << 24 | uint32_t(rng.Int(0, 0xFFFFFF)));
      } else {
        t.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
      }
    }
}

void RandomMask(refrandom::Rng& rng, CImageTile8& m, int w, int h) {
  m.Resize(w, h);
  // A few blocks of hard, soft or noisy values.
  for (int b = rng.Int(1, 4); b > 0; --b) {
    // Needs w and h of at least 1 for these ranges to hold a value. Blocks may overlap, and the
    // later one wins.
    const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
    const int x1 = std::min(w, x0 + rng.Int(1, 150)), y1 = std::min(h, y0 + rng.Int(1, 150));
    const int kind = rng.Int(0, 2);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        m.SetPixel(x, y,
                   kind == 0   ? 255
                   : kind == 1 ? uint8_t((x * 7 + y * 3) & 255)
                               : uint8_t(rng.Int(0, 255)));
  }
}

template <class TTiles>
void CompareOnRandomCases(uint32_t seed) {
  // One generator runs through all the cases, so a failing case is repeated only by replaying the
  // ones before it, and an added draw changes everything after it.
  refrandom::Rng rng(seed);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    // Both versions read copy and write to a layer that starts equal to it, so pixels neither one
    // touches still match. layer takes no part in either call and later tells which tiles existed
    // beforehand.
    TTiles layer, copy, mine, theirs;
    RandomTiles(rng, layer, w, h);
    copy.Assign(layer);
    mine.Assign(layer);
    theirs.Assign(layer);
    CImageTile8 mask;
    TFilterArea area;
    const bool whole = rng.Chance(0.3);
    if (whole) {
      area.rect = NRECT(0, 0, w, h);
    } else {
      // One statement per draw fixes their order. C++ leaves the order of evaluating function
      // arguments open, so draws inside the NRECT call could give different regions for the same
      // seed.
      const int x = rng.Int(-140, w);
      const int y = rng.Int(-140, h);
      const int rw = rng.Int(1, 260);
      const int rh = rng.Int(1, 260);
      area.rect = NRECT(x, y, rw, rh);
    }
    if (rng.Chance(0.6)) {
      const int mw = rng.Int(1, 400), mh = rng.Int(1, 400);
      RandomMask(rng, mask, mw, mh);
      area.mask = &mask;
      area.maskOffsetX = rng.Int(-150, 150);
      area.maskOffsetY = rng.Int(-150, 150);
    }
    const int big = rng.Chance(0.1);
    const int cw = big ? rng.Int(100, 255) : rng.Int(1, 40);
    const int ch = rng.Chance(0.5) ? cw : (big ? rng.Int(100, 255) : rng.Int(1, 40));
    const int mode = rng.Int(0, 1);
    PlainMosaic(area, copy, mine, cw, ch, mode);
    SetThreadCap(c % 2);  // every other case on one thread, the rest on all
    if constexpr (std::is_same_v<TTiles, CImageTile32>)
      MosaicTiles32(&area, copy, theirs, cw, ch, mode);
    else
      MosaicTiles8(&area, copy, theirs, cw, ch, mode);
    // The cap outlives the call, so it is lifted before the comparison, which may end in an early
    // return.
    SetThreadCap(0);
    int bad = 0;
    for (int y = 0; y < h && bad < 3; ++y)
      for (int x = 0; x < w && bad < 3; ++x)
        if (mine.GetPixel(x, y) != theirs.GetPixel(x, y)) {
          ++bad;
          ADD_FAILURE() << "case " << c << " " << w << "x" << h << " rect " << area.rect.x << ","
                        << area.rect.y << "," << area.rect.width << "," << area.rect.height
                        << " cell " << cw << "x" << ch << " mode " << mode << " mask "
                        << (area.mask != nullptr) << " at " << x << "," << y << ": " << std::hex
                        << uint32_t(mine.GetPixel(x, y)) << " vs "
                        << uint32_t(theirs.GetPixel(x, y)) << std::dec;
        }
    // No tile is made for nothing.
    for (int r = 0; r < theirs.TileRows(); ++r)
      for (int col = 0; col < theirs.TileCols(); ++col)
        if (theirs.HasTile(col, r) && !mine.HasTile(col, r) && !layer.HasTile(col, r))
          ADD_FAILURE() << "case " << c << ": tile " << col << "," << r << " made for nothing";
    if (bad) return;
  }
}

TEST(MosaicReference, ThirtyTwoBitsMatchThePlainReading) {
  CompareOnRandomCases<CImageTile32>(541);
}
TEST(MosaicReference, EightBitsMatchThePlainReading) { CompareOnRandomCases<CImageTile8>(542); }

TEST(MosaicReference, LargestWhiteCellAndCellsPastTheEdge) {
  // 255 x 255 of opaque white sums alpha times colour past 32 bits.
  CImageTile32 src, dst;
  src.Resize(300, 260);
  for (int y = 0; y < 260; ++y)
    for (int x = 0; x < 300; ++x) src.SetPixel(x, y, 0xFFFFFFFFu);
  dst.Assign(src);
  TFilterArea area;
  area.rect = NRECT(0, 0, 300, 260);
  // The cells starting at 255 keep only 45 columns or 5 rows inside the image; they stay opaque
  // only if alpha is divided by the pixels inside, not by 255 x 255.
  MosaicTiles32(&area, src, dst, 255, 255, 1);
  for (int y = 0; y < 260; y += 7)
    for (int x = 0; x < 300; x += 7) ASSERT_EQ(dst.GetPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
  // An 8-bit image narrower than one cell: the cells right of it count nothing.
  CImageTile8 s8, d8;
  s8.Resize(3, 3);
  s8.SetPixel(0, 0, 90);
  d8.Assign(s8);
  area.rect = NRECT(0, 0, 3, 3);
  MosaicTiles8(&area, s8, d8, 2, 2, 0);
  EXPECT_EQ(d8.GetPixel(1, 1), 22);  // 90 / 4
  EXPECT_EQ(d8.GetPixel(2, 2), 0);
  EXPECT_EQ(d8.GetPixel(2, 0), 0);
}

// Cells wider than a 32-bit sum can hold (255 x 255 a position, past 66051
// positions a row) and those just under: near-white opaque pixels, against
// the plain reading on one thread and on all of them.
TEST(MosaicReference, RowsPastThirtyTwoBitSumsOnAnyThreadCount) {
  // 66051 x 65025 = 4294966275 still fits below 2^32 = 4294967296; one more white position passes
  // it.
  for (const int w : {66051, 66052, 70001}) {
    CImageTile32 src;
    src.Resize(w, 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x)
        src.SetPixel(x, y, 0xFF000000u | uint32_t(0xFFFFFF - (x % 997 == 0 ? 0x030201 : 0)));
    TFilterArea area;
    area.rect = NRECT(0, 0, w, 2);
    for (const int cw : {w, w - 1, 66051}) {
      CImageTile32 mine;
      mine.Assign(src);
      PlainMosaic(area, src, mine, cw, 2, 0);
      for (const int threads : {1, 0}) {
        SetThreadCap(threads);
        CImageTile32 theirs;
        theirs.Assign(src);
        MosaicTiles32(&area, src, theirs, cw, 2, 0);
        for (int x = 0; x < w; x += 97)
          ASSERT_EQ(theirs.GetPixel(x, 1), mine.GetPixel(x, 1))
              << "width " << w << " cell " << cw << " threads " << threads << " at " << x;
        // Steps of 97 miss the last column for all three widths, and with cw = w - 1 that column
        // is a cell of its own.
        ASSERT_EQ(theirs.GetPixel(w - 1, 0), mine.GetPixel(w - 1, 0)) << w << " " << cw;
      }
      SetThreadCap(0);
    }
    CImageTile8 s8, m8, t8;
    s8.Resize(w, 1);
    for (int x = 0; x < w; ++x) s8.SetPixel(x, 0, uint8_t(255 - x % 3));
    m8.Assign(s8);
    t8.Assign(s8);
    area.rect = NRECT(0, 0, w, 1);
    PlainMosaic(area, s8, m8, w, 1, 0);
    MosaicTiles8(&area, s8, t8, w, 1, 0);
    ASSERT_EQ(t8.GetPixel(w / 2, 0), m8.GetPixel(w / 2, 0)) << w;
  }
}

TEST(MosaicReference, PosterizeTableFollowsItsFormula) {
  for (int n = 2; n <= 256; ++n) {
    TLookupTable t{};
    BuildPosterizeTable(n, t);
    for (int v = 0; v < 256; ++v) {
      // With 3 levels a step is 85 wide: 169 falls in step 1 and gives 127.5, cut to 127, while
      // 170 gives 255. The value 255 itself reaches step 3, or 382.5, which is why the minimum is
      // needed.
      const double q = std::trunc(v / (255.0 / n));
      const int want = static_cast<int>(std::trunc(std::min(q * 255.0 / (n - 1), 255.0)));
      ASSERT_EQ(t[v], want) << "levels " << n << " value " << v;
    }
  }
}

}  // namespace
}  // namespace gesk
