#include "image/TileBlit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "image/BlendKinds.h"
#include "image/BlitClip.h"
#include "image/BltTable.h"
#include "image/ScaledTileBlit.h"
#include "support/RowRules32.h"
#include "support/TileBytes.h"
#include "support/TilePixels.h"

namespace gesk {
namespace {

void Scatter(CImageTile8& image, int n, uint32_t seed) {
  CrtSrand(seed);
  for (int i = 0; i < n; ++i)
    image.SetPixel(CrtRand() % image.Width(), CrtRand() % image.Height(), 1 + CrtRand() % 255);
}

// Row by row, without the tile-image copies under test.
void CopyImage32Rows(CImageTile32& tiles, const CImage32& image) {
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) tiles.SetPixel(x, y, image.GetPixel(x, y));
}

bool SamePixels(const CImageTile8& a, const CImageTile8& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

TEST(TileBlit, CopyOfAnEmptySourceErasesAndKeepsTheTiles) {
  CImageTile32 dst, src;
  dst.Resize(256, 256);
  src.Resize(256, 256);
  dst.FillAll(0xFF808080u);
  EXPECT_TRUE(CopyFrom(dst, 0, 0, src));
  EXPECT_EQ(dst.CountTiles(), 4);
  EXPECT_EQ(dst.GetPixel(100, 200), 0u);
}

TEST(TileBlit, SkippingKindsLeaveEmptyRowsAlone) {
  CImageTile32 dst, src;
  dst.Resize(300, 300);
  src.Resize(300, 300);
  src.SetPixel(10, 10, 0xFF00FF00u);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  EXPECT_TRUE(BlitFrom(dst, param, 0, 0, src));
  EXPECT_EQ(dst.CountTiles(), 1);
  EXPECT_EQ(dst.GetPixel(10, 10), 0xFF00FF00u);
}

// Only rows with no source tile under their span are skipped; a row that has
// one is composited over its whole span, so kinds under which a zero source
// still changes the target change it also beside the tiles.
TEST(TileBlit, RowsWithATileAreCompositedAcrossTheWholeSpan) {
  const int kinds8[] = {BltKind::kAnd, BltKind::kNormalKeep, BltKind::kColorKey};
  for (int kind : kinds8) {
    CImageTile8 dst, src;
    dst.Resize(300, 200);
    src.Resize(300, 200);
    dst.FillAll(200);
    src.SetPixel(5, 0, 15);
    TBltParam8 param;
    param.kind = kind;
    param.key = 7;
    EXPECT_TRUE(BlitFrom(dst, param, 0, 0, src));
    EXPECT_EQ(dst.GetPixel(200, 0), 0) << kind;      // zeros beside the tile
    EXPECT_EQ(dst.GetPixel(200, 127), 0) << kind;    // same tile row
    EXPECT_EQ(dst.GetPixel(200, 150), 200) << kind;  // no tile: row skipped
  }

  CImageTile32 colour, colourSrc;
  colour.Resize(300, 200);
  colourSrc.Resize(300, 200);
  colour.FillAll(0xFF808080u);
  colourSrc.SetPixel(5, 0, 0xFFFFFFFFu);
  TBltParam32 andParam;
  andParam.kind = BltKind::kAnd;
  EXPECT_TRUE(BlitFrom(colour, andParam, 0, 0, colourSrc));
  EXPECT_EQ(colour.GetPixel(200, 0), 0u);
  EXPECT_EQ(colour.GetPixel(200, 150), 0xFF808080u);

  uint32_t palette[256];
  for (uint32_t& entry : palette) entry = 0xFF0000FFu;
  CImage32 flat(300, 200);
  flat.Fill(0xFF000000u);
  CImageTile8 indexes;
  indexes.Resize(300, 200);
  indexes.SetPixel(5, 0, 1);
  TBltParam32 paletteParam;
  paletteParam.kind = BltKind::kPalette;
  paletteParam.palette = palette;
  EXPECT_TRUE(DrawInto32(paletteParam, flat, 0, 0, indexes));
  EXPECT_EQ(flat.GetPixel(200, 0), 0xFF0000FFu);
  EXPECT_EQ(flat.GetPixel(200, 150), 0xFF000000u);
}

// A span ending on a tile edge also looks at the tile column just past its
// end: a tile there makes the row count as written.
TEST(TileBlit, TileJustPastTheSpanMarksTheRow) {
  CImageTile8 dst, src;
  dst.Resize(300, 10);
  src.Resize(300, 10);
  src.SetPixel(130, 2, 9);
  TBltParam8 param;
  param.kind = BltKind::kOr;
  EXPECT_TRUE(BlitRectMarked(dst, param, 0, 0, src, 0, 0, 128, 10));
  EXPECT_EQ(GetBltBounds(), NRECT(0, 0, 130, 10));
  EXPECT_EQ(dst.CountTiles(), 0);

  CImage32 flat(300, 10);
  flat.Fill(0xFF000000u);
  CImageTile32 colour;
  colour.Resize(300, 10);
  colour.SetPixel(130, 2, 0xFFFFFFFFu);
  TBltParam32 normal;
  normal.kind = BltKind::kNormal;
  EXPECT_TRUE(DrawInto32(normal, flat, 0, 0, colour, 0, 0, 128, 10));
  EXPECT_EQ(GetBltBounds(), NRECT(0, 0, 130, 10));
  EXPECT_EQ(flat.GetPixel(127, 2), 0xFF000000u);
}

TEST(TileBlit, NegativeTargetOriginClipsTheSourceSpan) {
  CImageTile8 dst, src;
  dst.Resize(100, 10);
  src.Resize(100, 10);
  for (int x = 0; x < 100; ++x) src.SetPixel(x, 0, uint8_t(x + 1));
  EXPECT_TRUE(BlitRect(dst, TBltParam8(), -10, 0, src, 0, 0, 50, 1));
  EXPECT_EQ(dst.GetPixel(0, 0), 11);  // source column 10
  EXPECT_EQ(dst.GetPixel(39, 0), 50);
  EXPECT_EQ(dst.GetPixel(40, 0), 0);
}

TEST(TileBlit, MarkedBlitsReportTheirRows) {
  CImageTile8 dst, src;
  dst.Resize(50, 50);
  src.Resize(50, 50);
  src.FillAll(9);
  EXPECT_TRUE(BlitRectMarked(dst, TBltParam8(), 3, 7, src, 0, 0, 5, 1));
  EXPECT_EQ(GetBltBounds(), NRECT(3, 7, 7, 1));
  EXPECT_FALSE(BlitRectMarked(dst, TBltParam8(), 60, 0, src, 0, 0, 5, 1));
  EXPECT_TRUE(GetBltBounds().IsEmpty());
}

// A target that overlaps its own source must see the source as it was.
TEST(TileBlit, BlitOntoItselfReadsTheUnchangedSource) {
  struct Case {
    int dx, dy, sx, sy;
  };
  const Case cases[] = {{5, 3, 0, 0}, {0, 0, 5, 3}, {130, 1, 0, 0}, {0, 129, 2, 0}, {7, 0, 0, 0}};
  for (const Case& c : cases) {
    CImageTile8 image, before, expected;
    image.Resize(300, 300);
    Scatter(image, 4000, 7);
    before.Assign(image);
    expected.Assign(image);
    BlitRect(expected, TBltParam8(), c.dx, c.dy, before, c.sx, c.sy, 200, 200);
    BlitRect(image, TBltParam8(), c.dx, c.dy, image, c.sx, c.sy, 200, 200);
    EXPECT_TRUE(SamePixels(image, expected))
        << c.dx << "," << c.dy << " from " << c.sx << "," << c.sy;
  }
}

TEST(TileBlit, TilesOntoAFlatImage) {
  CImage32 flat(200, 10);
  flat.Fill(0xFFFFFFFFu);
  CImageTile8 coverage;
  coverage.Resize(200, 10);
  coverage.SetPixel(150, 2, 255);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  param.color = 0xFF0000FFu;
  EXPECT_TRUE(DrawInto32(param, flat, 0, 0, coverage));
  EXPECT_EQ(flat.GetPixel(150, 2), 0xFF0000FFu);
  EXPECT_EQ(flat.GetPixel(149, 2), 0xFFFFFFFFu);
  EXPECT_EQ(GetBltBounds(), NRECT(0, 0, 202, 10));

  CImageTile1 bits;
  bits.Resize(200, 10);
  bits.SetPixel(7, 9, 1);
  param.color = 0xFF00FF00u;
  EXPECT_TRUE(DrawInto32(param, flat, 0, 0, bits, 0, 0, 200, 10));
  EXPECT_EQ(flat.GetPixel(7, 9), 0xFF00FF00u);

  CImageTile32 colour;
  colour.Resize(200, 10);
  colour.SetPixel(1, 1, 0xFF123456u);
  EXPECT_TRUE(CompositeTileImage32(TBltParam32(), flat, 0, 0, colour));  // copy: every row
  EXPECT_EQ(flat.GetPixel(1, 1), 0xFF123456u);
  EXPECT_EQ(flat.GetPixel(7, 9), 0u);
  EXPECT_EQ(GetBltBounds(), NRECT(0, 0, 202, 10));
}

// Composites onto flat images (plain and scaled) and onto whole tiled
// targets spread rows over threads: one thread and several give the same
// pixels and the same marked bounds, for 32-, 8- and 1-bit sources with
// missing tiles and offset, clipped blits.
TEST(TileBlit, TheThreadCountChangesNothing) {
  constexpr int kW = 700, kH = 530;
  CImageTile32 colour;
  CImageTile8 coverage;
  CImageTile1 bits;
  colour.Resize(kW, kH);
  coverage.Resize(kW, kH);
  bits.Resize(kW, kH);
  CrtSrand(4242);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      if ((x / 128 + y / 128) % 3 == 1) continue;  // leaves whole tiles missing
      const uint32_t p = static_cast<uint32_t>(CrtRand()) << 17 ^ CrtRand();
      colour.SetPixel(x, y, (y & 64) ? p : p | 0xFF000000u);
      coverage.SetPixel(x, y, static_cast<uint8_t>(p));
      bits.SetPixel(x, y, static_cast<int>(p >> 9) & 1);
    }
  }
  CImage32 base(kW - 50, kH + 40);
  for (int y = 0; y < base.Height(); ++y)
    for (int x = 0; x < base.Width(); ++x)
      base.SetPixel(
          x, y, (static_cast<uint32_t>(CrtRand()) << 17 ^ CrtRand()) | (x & 1 ? 0xFF000000u : 0));
  struct TRun {
    CImage32 image;
    NRECT bounds;
  };
  auto runAll = [&](int threads) {
    SetThreadCap(threads);
    std::vector<TRun> out;
    for (int kind : {BltKind::kNormal, BltKind::kMultiply, BltKind::kErase}) {
      TBltParam32 param;
      param.kind = kind;
      param.opacity = 200;
      param.color = 0xC0306090u;
      TRun a{base, {}}, b{base, {}}, c{base, {}};
      CompositeTileRect32(param, a.image, -7, 13, colour, 3, 0, kW, kH);
      a.bounds = GetBltBounds();
      DrawInto32(param, b.image, 5, -9, coverage);
      b.bounds = GetBltBounds();
      DrawInto32(param, c.image, 0, 21, bits, 11, 2, kW - 20, kH - 30);
      c.bounds = GetBltBounds();
      out.push_back(std::move(a));
      out.push_back(std::move(b));
      out.push_back(std::move(c));
      // Scaled: down, up and by a half, from sources cut on every side.
      const NRECT cut(9, 4, kW - 30, kH - 11);
      TRun e{base, {}}, f{base, {}}, g{base, {}};
      BlitScaledTiles32(e.image, 3.5, -2.25, kW * 0.3, kH * 0.3, colour, cut, param);
      e.bounds = GetBltBounds();
      BlitScaledTiles8(f.image, -40.75, 10.5, kW * 1.7, kH * 1.7, coverage, cut, param);
      f.bounds = GetBltBounds();
      BlitScaledTiles1(g.image, 0, 0, kW * 0.5, kH * 0.5, bits, cut, param);
      g.bounds = GetBltBounds();
      out.push_back(std::move(e));
      out.push_back(std::move(f));
      out.push_back(std::move(g));
    }
    SetThreadCap(0);
    return out;
  };
  // Tiles onto a target whose tiles are all there (a merge, a marked 8-bit
  // blit), read back through a plain copy.
  auto mergeAll = [&](int threads) {
    SetThreadCap(threads);
    std::vector<TRun> out;
    CImageTile32 target;
    target.Resize(kW, kH);
    target.FillAll(0x80336699u);
    TBltParam32 param;
    param.kind = BltKind::kNormal;
    param.opacity = 200;
    BlitFrom(target, param, 13, -5, colour);
    CImageTile8 values;
    values.Resize(kW, kH);
    values.FillAll(77);
    TBltParam8 param8;
    param8.kind = BltKind::kNormal;
    param8.opacity = 150;
    BlitRectMarked(values, param8, -3, 8, coverage, 20, 0, kW, kH - 20);
    const NRECT bounds = GetBltBounds();
    SetThreadCap(0);
    TRun a{base, {}}, b{base, {}};
    CompositeTileImage32(TBltParam32(), a.image, 0, 0, target);
    TBltParam32 show;
    show.kind = BltKind::kNormal;
    DrawInto32(show, b.image, 0, 0, values);
    b.bounds = bounds;
    out.push_back(std::move(a));
    out.push_back(std::move(b));
    return out;
  };
  std::vector<TRun> one = runAll(1), many = runAll(4);
  for (TRun& run : mergeAll(1)) one.push_back(std::move(run));
  for (TRun& run : mergeAll(4)) many.push_back(std::move(run));
  ASSERT_EQ(one.size(), many.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].bounds, many[i].bounds) << "blit " << i;
    bool same = true;
    for (int y = 0; y < base.Height() && same; ++y)
      same = std::memcmp(one[i].image.RowAddress(y), many[i].image.RowAddress(y),
                         base.Width() * sizeof(uint32_t)) == 0;
    EXPECT_TRUE(same) << "blit " << i;
  }
}

// Sparse sources are composited in runs of present tiles; the result must
// equal the same blit between flat images.
TEST(TileBlit, SparseSourcesCompositeLikeFlatImages) {
  CImageTile32 src;
  src.Resize(700, 300);
  CrtSrand(21);
  for (int c : {0, 1, 3, 5})
    for (int i = 0; i < 3000; ++i)
      src.SetPixel(c * 128 + CrtRand() % 128, CrtRand() % 300,
                   uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
  CImage32 flatSrc(700, 300);
  CompositeTileImage32(TBltParam32(), flatSrc, 0, 0, src);

  TBltParam32 param;
  param.kind = BltKind::kNormal;
  CImage32 base(640, 280);
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 640; ++x) base.SetPixel(x, y, 0xFF000000u | uint32_t(x * 7 + y));
  CImage32 drawn(base), expected(base);
  EXPECT_TRUE(DrawInto32(param, drawn, -30, 17, src, 100, 5, 600, 290));
  expected.BlitRect(param, -30, 17, flatSrc, 100, 5, 600, 290);

  CImageTile32 tiles;
  tiles.Resize(640, 280);
  CopyImage32Rows(tiles, base);
  EXPECT_TRUE(BlitRect(tiles, param, -30, 17, src, 100, 5, 600, 290));
  for (int y = 0; y < 280; ++y)
    for (int x = 0; x < 640; ++x) {
      ASSERT_EQ(drawn.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(tiles.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;
    }
}

// Runs of source tiles are composed in place into the target tiles that
// exist and over zeros where one is missing. A target with every other tile
// missing must end with the pixels of the same target with all its tiles,
// and a missing tile must appear only where the result holds data; for 32-,
// 8- and 1-bit targets, and for coverage painted onto 32-bit tiles.
template <class TDst, class TSrc, class Blit>
void ExpectSparseTargetLikeDense(uint32_t seed, Blit blit) {
  TSrc src;
  src.Resize(500, 300);
  TDst sparse, dense;
  sparse.Resize(520, 290);
  dense.Resize(520, 290);
  dense.FillAll(0);
  CrtSrand(seed);
  for (int c : {0, 2, 3})
    for (int i = 0; i < 4000; ++i)
      src.SetPixel(c * 128 + CrtRand() % 128, CrtRand() % 300,
                   static_cast<typename TSrc::Pixel>(CrtRand() | CrtRand() << 15));
  for (int y = 0; y < 290; ++y)
    for (int x = 0; x < 520; ++x)
      if ((x / 128 + y / 128) % 2 == 0) {
        const auto v = static_cast<typename TDst::Pixel>(CrtRand() | CrtRand() << 17);
        sparse.SetPixel(x, y, v);
        dense.SetPixel(x, y, v);
      }
  blit(sparse, src);
  blit(dense, src);
  for (int r = 0; r < sparse.TileRows(); ++r)
    for (int c = 0; c < sparse.TileCols(); ++c) {
      bool data = (c + r) % 2 == 0;
      for (int y = r * 128; y < std::min(290, r * 128 + 128); ++y)
        for (int x = c * 128; x < std::min(520, c * 128 + 128); ++x) {
          ASSERT_EQ(sparse.GetPixel(x, y), dense.GetPixel(x, y)) << x << "," << y;
          data = data || dense.GetPixel(x, y) != 0;
        }
      EXPECT_EQ(sparse.HasTile(c, r), data) << "tile " << c << "," << r;
    }
}

TEST(TileBlit, SparseTargetsMatchDenseOnes) {
  ExpectSparseTargetLikeDense<CImageTile32, CImageTile32>(
      4, [](CImageTile32& dst, CImageTile32& src) {
        TBltParam32 param;
        param.kind = BltKind::kNormal;
        EXPECT_TRUE(BlitRect(dst, param, -30, 17, src, 100, 5, 400, 290));
      });
  ExpectSparseTargetLikeDense<CImageTile8, CImageTile8>(5, [](CImageTile8& dst, CImageTile8& src) {
    TBltParam8 param;
    param.kind = BltKind::kAddKeep;
    EXPECT_TRUE(BlitRect(dst, param, -20, 9, src, 40, 0, 480, 300));
  });
  ExpectSparseTargetLikeDense<CImageTile1, CImageTile1>(6, [](CImageTile1& dst, CImageTile1& src) {
    TBltParam1 param;
    param.kind = BltKind::kOr;
    EXPECT_TRUE(BlitRect(dst, param, 3, -5, src, 0, 0, 500, 300));
  });
  ExpectSparseTargetLikeDense<CImageTile32, CImageTile8>(
      7, [](CImageTile32& dst, CImageTile8& src) {
        TBltParam32 param;
        param.kind = BltKind::kNormal;
        param.color = 0x80FF2040u;
        EXPECT_TRUE(BlendTile8Rect(dst, param, 61, 2, src, 0, 0, 450, 280));
      });
}

TEST(TileBlit, CoverageOntoColourTilesIsMarked) {
  CImageTile32 dst;
  CImageTile8 cover;
  dst.Resize(300, 300);
  cover.Resize(300, 300);
  cover.SetPixel(200, 250, 255);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  param.color = 0xFFFF0000u;
  EXPECT_TRUE(BlendTile8(dst, param, 0, 0, cover));
  EXPECT_EQ(dst.GetPixel(200, 250), 0xFFFF0000u);
  EXPECT_EQ(dst.CountTiles(), 1);
  EXPECT_EQ(GetBltBounds(), NRECT(0, 128, 302, 128));  // the rows over the tile
}

TEST(TileBlit, RectFills) {
  CImageTile32 colour;
  colour.Resize(300, 300);
  EXPECT_TRUE(FillRect(colour, 0, 0, 300, 300, 0));
  EXPECT_EQ(colour.CountTiles(), 0);
  EXPECT_TRUE(FillRect(colour, 120, -5, 10, 10, 0xFF00FF00u));
  EXPECT_EQ(colour.CountTiles(), 2);
  EXPECT_EQ(colour.GetPixel(129, 4), 0xFF00FF00u);
  EXPECT_EQ(colour.GetPixel(129, 5), 0u);
  EXPECT_FALSE(FillRect(colour, 300, 0, 10, 10, 0xFF00FF00u));

  CImageTile8 gray;
  gray.Resize(100, 100);
  EXPECT_TRUE(FillRect(gray, 10, 10, 5, 5, 200));
  TBltParamColor8 half;
  half.kind = 1;
  half.opacity = 128;
  half.value = 0;
  EXPECT_TRUE(BlendColorRect(gray, half, 0, 0, 100, 100));
  EXPECT_EQ(gray.GetPixel(12, 12), (127 * 200) / 255);
  EXPECT_EQ(gray.GetPixel(50, 50), 0);
}

TEST(TileBlit, BitRectsStoreOrCombineTheBit) {
  CImageTile1 bits;
  bits.Resize(300, 300);
  EXPECT_FALSE(FillRectValue(bits, 300, 10, 5, 5, 1));
  EXPECT_FALSE(FillRectValue(bits, -10, 10, 10, 5, 1));
  EXPECT_EQ(bits.CountTiles(), 0);
  EXPECT_TRUE(FillRectValue(bits, 125, -3, 6, 5, 1));
  EXPECT_EQ(bits.CountTiles(), 2);
  EXPECT_EQ(bits.GetContentBounds(), NRECT(125, 0, 6, 2));
  TBltParam1 flip;
  flip.kind = 5;  // xor
  flip.value = 1;
  EXPECT_TRUE(ApplyRowOperation(bits, flip, 127, 0, 2, 3));
  EXPECT_EQ(bits.GetPixel(127, 0), 0);
  EXPECT_EQ(bits.GetPixel(128, 2), 1);
  EXPECT_TRUE(FillRectValue(bits, 0, 0, 300, 300, 0));
  EXPECT_FALSE(bits.GetContentBounds().width);
}

TEST(TileBlit, CoverageOntoBits) {
  CImageTile8 cover;
  cover.Resize(300, 8);
  for (int x = 0; x < 300; ++x) cover.SetPixel(x, 1, uint8_t(x < 150 ? 127 : 128));
  const struct {
    int kind, before, atLeft, atRight;
  } cases[] = {{2, 0, 0, 1}, {4, 1, 1, 0}, {5, 1, 0, 1}};
  for (const auto& c : cases) {
    CImageTile1 bits;
    bits.Resize(300, 8);
    FillRectValue(bits, 0, 0, 300, 8, c.before);
    TBltParam1 param;
    param.kind = c.kind;
    EXPECT_TRUE(PaintCoverageRect(bits, param, 0, 0, cover, 0, 0, 300, 8));
    EXPECT_EQ(bits.GetPixel(149, 1), c.atLeft) << c.kind;
    EXPECT_EQ(bits.GetPixel(150, 1), c.atRight) << c.kind;
    EXPECT_EQ(bits.GetPixel(150, 5), c.kind == 5 ? 0 : c.before) << c.kind;  // no coverage tile
    // The whole coverage placed 10 pixels further right.
    CImageTile1 moved;
    moved.Resize(300, 8);
    FillRectValue(moved, 0, 0, 300, 8, c.before);
    EXPECT_TRUE(PaintCoverage(param, moved, 10, 0, cover));
    EXPECT_EQ(moved.GetPixel(159, 1), c.atLeft) << c.kind;
    EXPECT_EQ(moved.GetPixel(160, 1), c.atRight) << c.kind;
    EXPECT_EQ(moved.GetPixel(5, 1), c.before) << c.kind;  // left of the coverage
  }
}
// Pyramid levels are kept in 64-pixel tiles: drawn plain or scaled they give
// what the same pixels in 128-pixel tiles give, over several tile rows and
// columns, missing tiles among them.
TEST(TileBlit, LevelTilesDrawLikeTheSamePixelsInImageTiles) {
  constexpr int kW = 301, kH = 203;
  CImageTile32 colour;
  CLevelTile32 colourLevel;
  CImageTile8 gray;
  CLevelTile8 grayLevel;
  colour.Resize(kW, kH);
  colourLevel.Resize(kW, kH);
  gray.Resize(kW, kH);
  grayLevel.Resize(kW, kH);
  CrtSrand(67);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if ((x / 64 + y / 64) % 3 == 0) continue;
      const uint32_t c = static_cast<uint32_t>(CrtRand()) << 17 ^ CrtRand();
      const uint8_t g = static_cast<uint8_t>(CrtRand());
      colour.SetPixel(x, y, c);
      colourLevel.SetPixel(x, y, c);
      gray.SetPixel(x, y, g);
      grayLevel.SetPixel(x, y, g);
    }
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  param.opacity = 200;
  param.color = 0xC0306090u;
  const NRECT cut(9, 4, kW - 30, kH - 11);
  struct TScale {
    double x, y, w, h;
  };
  for (const TScale& s :
       {TScale{3.5, -2.25, kW * 0.3, kH * 0.3}, TScale{-40.75, 10.5, kW * 1.7, kH * 1.7},
        TScale{0, 0, kW * 0.5, kH * 0.5}}) {
    CImage32 want(400, 400), got(400, 400);
    want.Fill(0x80336699u);
    got.Fill(0x80336699u);
    BlitScaledTiles32(want, s.x, s.y, s.w, s.h, colour, cut, param);
    BlitScaledTiles32(got, s.x, s.y, s.w, s.h, colourLevel, cut, param);
    BlitScaledTiles8(want, s.y, s.x, s.w, s.h, gray, cut, param);
    BlitScaledTiles8(got, s.y, s.x, s.w, s.h, grayLevel, cut, param);
    EXPECT_EQ(0, std::memcmp(want.Bits(), got.Bits(), want.Stride() * want.Height())) << s.w;
  }
  CImage32 want(400, 400), got(400, 400);
  want.Fill(0x80336699u);
  got.Fill(0x80336699u);
  DrawInto32(param, want, 5, -9, colour);
  DrawInto32(param, got, 5, -9, colourLevel);
  DrawInto32(param, want, 70, 3, gray, 11, 2, kW - 20, kH - 30);
  DrawInto32(param, got, 70, 3, grayLevel, 11, 2, kW - 20, kH - 30);
  EXPECT_EQ(0, std::memcmp(want.Bits(), got.Bits(), want.Stride() * want.Height()));
}
// Every vector level the machine has.
std::vector<TSimdLevel> SimdLevels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= static_cast<int>(MachineSimdLevel()); ++l)
    levels.push_back(static_cast<TSimdLevel>(l));
  return levels;
}

struct TSimdCapGuard {
  ~TSimdCapGuard() { ClearSimdCap(); }
};

// A layer of tiles, each cell there with chance 3/5, its pixels gen(x, y).
template <class TTiles, class Gen>
void RandomLayer(TTiles& tiles, int w, int h, std::mt19937& rng, Gen gen) {
  constexpr int kSide = TTiles::kTileSide;
  tiles.Resize(w, h);
  for (int r = 0; r * kSide < h; ++r)
    for (int c = 0; c * kSide < w; ++c) {
      if (rng() % 5 < 2) continue;
      for (int y = r * kSide; y < std::min(h, (r + 1) * kSide); ++y)
        for (int x = c * kSide; x < std::min(w, (c + 1) * kSide); ++x)
          tiles.SetPixel(x, y, gen(x, y));
    }
}

// A picture whose pixels lie between canary pixels, so that a row written
// past the picture's first or last pixel shows in the bytes around it (a
// row written past its own end shows in the next row's pixels).
class CGuardedPicture : public CImage32 {
 public:
  static constexpr int kGuard = 64;
  static constexpr uint32_t kCanary = 0x5EC0A17Bu;

  explicit CGuardedPicture(const CImage32& from) : CImage32(NoBuffer{}) {
    SetGeometry(from.Width(), from.Height(), TBpp32::kBits);
    const size_t n = size_t(from.Width()) * from.Height();
    buffer_.assign(kGuard + n + kGuard, kCanary);
    plane_ = buffer_.data() + kGuard;
    std::memcpy(plane_, from.Pixels(), n * sizeof(uint32_t));
  }
  CGuardedPicture(const CGuardedPicture&) = delete;
  ~CGuardedPicture() override { plane_ = nullptr; }
  void Free() override {}
  bool Resize(int width, int height) override { return width == width_ && height == height_; }
  bool ResizeZeroed(int, int) override { return false; }

  void Reset(const CImage32& from) {
    std::fill(buffer_.begin(), buffer_.end(), kCanary);
    std::memcpy(plane_, from.Pixels(), size_t(width_) * height_ * sizeof(uint32_t));
  }
  // Where the two first differ ("" when nowhere), guards included.
  std::string FirstDifference(const CGuardedPicture& other) const {
    const auto at = std::mismatch(buffer_.begin(), buffer_.end(), other.buffer_.begin());
    if (at.first == buffer_.end()) return "";
    const long i = long(at.first - buffer_.begin()) - kGuard;
    std::ostringstream out;
    if (i < 0) {
      out << "guard " << -i << " before the picture";
    } else if (i >= long(width_) * height_) {
      out << "guard " << i - long(width_) * height_ << " after the picture";
    } else {
      out << "pixel " << i % width_ << "," << i / width_;
    }
    out << ": " << std::hex << *at.first << " want " << *at.second;
    return out.str();
  }

 private:
  std::vector<uint32_t> buffer_;
};

// A layer read flat, 0 where no tile is, with whether a tile lies under a
// row's span.
template <class TTiles>
struct TFlatLayer {
  const TTiles& tiles;
  std::vector<uint32_t> pixels = testing_pixels::TilePixels(tiles, tiles.Width(), tiles.Height());

  uint32_t At(int x, int y) const { return pixels[size_t(y) * tiles.Width() + x]; }
  bool TileUnder(int x, int y, int w) const {
    constexpr int kSide = TTiles::kTileSide;
    for (int c = x / kSide; c * kSide < x + w; ++c)
      if (tiles.HasTile(c, y / kSide)) return true;
    return false;
  }
};

// A draw of a layer onto a flat picture pixel by pixel by the kind's rule:
// every row of the clipped rect whose span has a tile under it (or every
// row, for a kind that does not skip empty sources) is marked, and each of
// its pixels takes the rule over the source pixel, 0 where no tile is.
template <class TTiles, class Rule>
NRECT DrawByTheRule(CImage32& image, TBltRect r, const TFlatLayer<TTiles>& src, int kind,
                    Rule rule) {
  NRECT bounds;
  bounds.Clear();
  if (!ClipBlitRect({src.tiles.Width(), src.tiles.Height()}, {image.Width(), image.Height()}, r))
    return bounds;
  const bool skip = BltKindSkipsEmptySource(kind);
  for (int i = 0; i < r.h; ++i) {
    const int y = r.sy + i;
    if (skip && !src.TileUnder(r.sx, y, r.w)) continue;
    bounds.UnionPoint(r.dx, r.dy + i);
    bounds.UnionPoint(r.dx + r.w + 1, r.dy + i);
    uint32_t* target = image.RowAddress(r.dy + i) + r.dx;
    for (int x = 0; x < r.w; ++x) target[x] = rule(target[x], src.At(r.sx + x, y));
  }
  return bounds;
}

// Layers of every depth, in image and in pyramid tiles, drawn onto a flat
// picture: the pixels and marked bounds are those of each pixel taking its
// kind's rule, for every kind, edge opacity (the same kinds at several
// opacities one after the other), opaque and translucent colour at full
// opacity and vector level, and for rects of a few pixels, rects starting
// inside tiles, rects whose parts in a tile are 8 to 15 pixels long, rects
// ending at the picture's last pixel and rects clipped on either side.
// Nothing is written around the picture.
TEST(TileBlit, DrawsFollowTheRulePixelByPixel) {
  TSimdCapGuard restore;
  constexpr int kW = 200, kH = 150;
  std::mt19937 rng(8123);
  const auto colour = [&](int x, int y) -> uint32_t {
    const uint32_t rgb = rng() & 0xFFFFFF;
    switch ((x / 16 + y / 5) % 4) {
      case 0:
        return 0;
      case 1:
        return rgb | 0xFF000000u;
      case 2:
        return rgb | (rng() % 256) << 24;
      default:
        return rng() % 3 == 0 ? 0xFF112233u : rgb | 0x80000000u;
    }
  };
  const auto coverage = [&](int x, int y) -> uint8_t {
    const int run = (x / 16 + y / 7) % 3;
    return run == 0 ? 0 : run == 1 ? 255 : static_cast<uint8_t>(rng());
  };
  CImageTile32 colourTiles;
  CLevelTile32 colourLevel;
  CImageTile8 grayTiles;
  CLevelTile8 grayLevel;
  CImageTile1 bitTiles;
  RandomLayer(colourTiles, kW, kH, rng, colour);
  RandomLayer(colourLevel, kW, kH, rng, colour);
  RandomLayer(grayTiles, kW, kH, rng, coverage);
  RandomLayer(grayLevel, kW, kH, rng, coverage);
  RandomLayer(bitTiles, kW, kH, rng,
              [&](int x, int) { return static_cast<uint8_t>(int(rng() % 5) < x % 4); });
  const TFlatLayer<CImageTile32> flatColourTiles{colourTiles};
  const TFlatLayer<CLevelTile32> flatColourLevel{colourLevel};
  const TFlatLayer<CImageTile8> flatGrayTiles{grayTiles};
  const TFlatLayer<CLevelTile8> flatGrayLevel{grayLevel};
  const TFlatLayer<CImageTile1> flatBitTiles{bitTiles};
  CImage32 base(230, 120);
  for (int y = 0; y < base.Height(); ++y)
    for (int x = 0; x < base.Width(); ++x) base.SetPixel(x, y, colour(x + 8, y));
  std::vector<uint32_t> palette(256);
  for (uint32_t& p : palette) p = rng();

  // Image tiles are 128 pixels wide, pyramid tiles 64; the layers have
  // tiles under the short rects at the picture's edges.
  const TBltRect rects[] = {
      {0, 0, kW, kH, 0, 0},         {5, 60, 3, 9, 1, 2},       {61, 10, 7, 40, 17, 9},
      {33, 70, 130, 30, -9, 13},    {127, 100, 17, 60, 50, 3}, {150, 3, 49, 90, 201, -5},
      {118, 130, 22, 20, 208, 100},  // parts of 10 and 12, to the picture's last pixel
      {181, 70, 19, 30, 211, 90},    // 11 and 8 in pyramid tiles, to the last pixel
      {40, 5, 13, 12, 217, 108},     // one part of 13, to the last pixel
      {140, 80, 15, 6, 215, 114},    // one part of 15, to the last pixel
      {180, 70, 9, 4, 0, 0},         // one part of 9, from the first pixel
  };
  const int kinds[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 14,
                       15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
  const std::vector<TSimdLevel> levels = SimdLevels();
  CGuardedPicture want(base), got(base);
  for (int kind : kinds) {
    // Opacities with the colour drawn at each: opaque and translucent ink
    // at full opacity (the opaque one has rows of its own), and 0 (opaque
    // black for coverage) at half.
    const struct {
      int op;
      uint32_t colour;
    } inks[] = {{0, 0xFF2050A0u},   {1, 0xC0306090u},   {128, 0},
                {254, 0xFF2050A0u}, {255, 0xC0306090u}, {255, 0xFF2050A0u}};
    for (const auto& ink : inks) {
      const int op = ink.op;
      TBltParam32 param;
      param.kind = kind;
      param.opacity = static_cast<uint8_t>(op);
      param.color = ink.colour;
      param.key = 0xFF112233u;
      param.palette = palette.data();
      const auto rule32 = [&](uint32_t d, uint32_t s) { return rowrules::Source32(param, d, s); };
      const auto rule8 = [&](uint32_t d, uint32_t v) {
        return rowrules::Coverage8(param, d, int(v));
      };
      const auto rule1 = [&](uint32_t d, uint32_t b) { return rowrules::Ink1(param, d, b != 0); };
      for (const TBltRect& r : rects) {
        const auto check = [&](auto& src, const auto& flat, auto rule, const char* what) {
          want.Reset(base);
          const NRECT bounds = DrawByTheRule(want, r, flat, kind, rule);
          for (TSimdLevel level : levels) {
            SetSimdCap(level);
            got.Reset(base);
            DrawInto32(param, got, r.dx, r.dy, src, r.sx, r.sy, r.w, r.h);
            ASSERT_EQ(got.FirstDifference(want), "")
                << what << " " << SimdLevelName(level) << " kind " << kind << " op " << op
                << " rect " << r.sx << "," << r.sy << " " << r.w << "x" << r.h << " colour "
                << std::hex << ink.colour;
            ASSERT_EQ(GetBltBounds(), bounds) << what << " kind " << kind << " rect " << r.sx;
          }
        };
        check(colourTiles, flatColourTiles, rule32, "32-bit");
        check(colourLevel, flatColourLevel, rule32, "32-bit level");
        check(grayTiles, flatGrayTiles, rule8, "8-bit");
        check(grayLevel, flatGrayLevel, rule8, "8-bit level");
        check(bitTiles, flatBitTiles, rule1, "1-bit");
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Random cells for the in-place copy: missing, zeros, one value, data only
// in the last row (a row copy makes the tile there) or noise everywhere,
// the right and bottom tiles' bytes past the image included.
template <class TTiles>
void RandomCells(TTiles& tiles, std::mt19937& rng) {
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) {
      const int kind = int(rng() % 5);
      if (kind == 0) continue;
      auto* tile = tiles.GetOrCreateTile(c, r);
      uint8_t* bits = tile->Bits();
      const size_t bytes = size_t(tile->Stride()) * tile->Height();
      if (kind == 2) std::memset(bits, int(rng() % 256), bytes);
      if (kind == 3) bits[bytes - 1 - rng() % size_t(tile->Stride())] = uint8_t(1 + rng() % 255);
      if (kind == 4)
        for (size_t i = 0; i < bytes; ++i) bits[i] = uint8_t(rng());
    }
}

// The in-place copy against the row copy of kind 0 it stands for: pixels,
// the bytes past the image, and which tiles are there; rects on the tile
// grid (as the before-edit copy is refreshed) and anywhere, over the edges,
// empty; images of other sizes.
template <class TTiles, class TParam>
void CheckCopyRectInPlace(uint32_t seed) {
  std::mt19937 rng(seed);
  for (int round = 0; round < 40; ++round) {
    const int w = round % 4 == 0 ? 128 * int(1 + rng() % 4) : int(1 + rng() % 600);
    const int h = round % 4 == 1 ? 128 * int(1 + rng() % 4) : int(1 + rng() % 600);
    const bool otherSize = round % 10 == 9;
    TTiles src, before;
    src.Resize(w, h);
    before.Resize(otherSize ? w + 130 : w, h);
    RandomCells(src, rng);
    RandomCells(before, rng);
    for (int k = 0; k < 8; ++k) {
      const int rX = int(rng() % uint32_t(w + 200)) - 100;
      const int rY = int(rng() % uint32_t(h + 200)) - 100;
      const int rW = int(rng() % uint32_t(w + 300));
      const int rH = int(rng() % uint32_t(h + 300));
      NRECT r(rX, rY, rW, rH);
      if (k % 2 == 0) r.AlignToGrid(128);
      if (k == 7) r.width = 0;
      TTiles want, got;
      want.Assign(before);
      got.Assign(before);
      const bool wanted = BlitRect(want, TParam(), r.x, r.y, src, r.x, r.y, r.width, r.height);
      const bool done = CopyRectInPlace(got, src, r.x, r.y, r.width, r.height);
      EXPECT_EQ(done, wanted) << seed << " " << round << " " << k;
      EXPECT_TRUE(SameTileBytes(got, want)) << seed << " round " << round << " rect " << r.x << ","
                                            << r.y << " " << r.width << "x" << r.height;
    }
  }
}

TEST(TileBlit, CopyRectInPlaceLeavesWhatTheRowCopyLeaves) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    CheckCopyRectInPlace<CImageTile32, TBltParam32>(seed);
    CheckCopyRectInPlace<CImageTile8, TBltParam8>(seed);
    CheckCopyRectInPlace<CImageTile1, TBltParam1>(seed);
  }
}
}  // namespace
}  // namespace gesk
