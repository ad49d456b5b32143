// Random composites of sparse tiled images, on one thread and on four,
// against a plain model: each row of the clipped rect gathered pixel by pixel
// and composed whole by the row compositor, rows without a source tile left
// alone and unmarked where the kind skips empty sources. Targets are flat
// images and tiled ones with every tile there (or some missing); rects are
// offset across tile edges and clipped on every side.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Parallel.h"
#include "image/BlendKinds.h"
#include "image/BlitClip.h"
#include "image/BltTable.h"
#include "image/RowCompositors.h"
#include "image/ScaledTileBlit.h"
#include "image/TileBlit.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// Builds random tiled images, rects and blit settings from a seeded generator, works out the
// expected pixels and bounds before any blit runs, then performs the same blits under different
// thread caps and compares. The scaled test has no row model and sets a one-thread run against a
// four-thread run. Two pieces of state are shared by the process: the thread cap, which this guard
// puts back to 0 however a test ends, and the bounds of the last marking blit, which must be read
// before the next blit replaces them. Targets are copied afresh from an unchanged base, so no run
// composites over an earlier one.
struct TThreadCapGuard {
  ~TThreadCapGuard() { SetThreadCap(0); }
};

// Drawn-like pixels: runs of transparent, opaque and soft alpha.
struct TPixelRuns {
  // left counts the pixels still to come in the run. It starts at 0, so the first call draws a
  // style at once and the starting style is never used.
  int style = 0, left = 0;
  uint32_t Next(Rng& rng) {
    // The test reads left before lowering it, so a drawn length of n gives n + 1 pixels: with 3,
    // the pixel that starts the run and three more follow, then the next call finds 0 and draws
    // again.
    if (left-- <= 0) {
      style = rng.Int(0, 3);
      left = rng.Int(1, 90);
    }
    // The colour is drawn anew for every pixel, so a run shares its kind of alpha and not its
    // colour.
    const uint32_t rgb = static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
    switch (style) {
      case 0:
        // Half of these keep a colour under alpha 0. Comparisons look at the whole 32-bit value,
        // so such a pixel is different from a plain 0 and a path that turns one into the other
        // shows up.
        return rng.Chance(0.5) ? 0u : rgb;  // transparent
      case 1:
        return rgb | 0xFF000000u;
      case 2:
        return rgb | static_cast<uint32_t>(rng.Int(1, 254)) << 24;
      default:
        // Here the alpha itself changes from pixel to pixel and may also be 0 or 255, which breaks
        // up any stretch of equal alpha.
        return rgb | static_cast<uint32_t>(rng.Int(0, 255)) << 24;
    }
  }
};

// Each tile cell present with chance p; a present tile is now and then left
// all zeros.
template <class Tiles, class Gen>
void RandomTiles(Rng& rng, Tiles& tiles, int w, int h, double p, Gen gen) {
  constexpr int kSide = Tiles::kTileSide;
  tiles.Resize(w, h);
  for (int r = 0; r < tiles.TileRows(); ++r) {
    for (int c = 0; c < tiles.TileCols(); ++c) {
      if (!rng.Chance(p)) continue;
      // The tile is made before any pixel is set, so that a tile can be there without holding
      // data. Presence, not content, decides whether a source row counts as empty.
      tiles.GetOrCreateTile(c, r);
      if (rng.Chance(0.1)) continue;
      // The last row and column of tiles may reach past the image, so the loops stop at its size:
      // with a side of 128 and a width of 300, the third column fills x from 256 to 299.
      for (int y = r * kSide; y < std::min(h, (r + 1) * kSide); ++y)
        for (int x = c * kSide; x < std::min(w, (c + 1) * kSide); ++x) tiles.SetPixel(x, y, gen());
    }
  }
}

CImage32 RandomFlat(Rng& rng, int w, int h) {
  CImage32 image(w, h);
  TPixelRuns runs;
  // 0 and 3 leave the runs as drawn, so about half the images are mixed. An image made transparent
  // still keeps its colours under alpha 0.
  const int whole = rng.Int(0, 3);  // 1: all opaque, 2: all transparent
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = runs.Next(rng);
      if (whole == 1) p |= 0xFF000000u;
      if (whole == 2) p &= 0x00FFFFFFu;
      image.SetPixel(x, y, p);
    }
  }
  return image;
}

int RandomOpacity(Rng& rng) {
  // The ends and their neighbours would be rare in an even draw. 255 has two of the six slots, so
  // full opacity comes up in a little over 0.6 * 2 / 6 = 20 % of cases.
  static const int kPicks[] = {0, 1, 128, 254, 255, 255};
  return rng.Chance(0.6) ? kPicks[rng.Int(0, 5)] : rng.Int(0, 255);
}

// A quarter of the colours are 0, a quarter opaque, and the remaining half have an alpha from 1 to
// 254, so no colour has alpha 0 with a nonzero rgb.
uint32_t RandomColour(Rng& rng) {
  const uint32_t rgb = static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
  switch (rng.Int(0, 3)) {
    case 0:
      return 0;
    case 1:
      return rgb | 0xFF000000u;
    default:
      return rgb | static_cast<uint32_t>(rng.Int(1, 254)) << 24;
  }
}

// A blit rect: size and both origins anywhere from fully inside to off every
// edge, crossing tile edges; a wide one covers most of both images, so its
// rows split into several pieces of work.
struct TRect {
  // Target origin first, then source origin, then size, not yet clipped. TBltRect is filled in
  // another order (source, size, target), so the fields must be passed one by one and not copied
  // across as a block.
  int dx, dy, sx, sy, w, h;
};
TRect RandomRect(Rng& rng, TSize src, TSize dst, bool wide) {
  TRect r;
  if (wide) {
    // Braces evaluate their items from left to right, so the draws have a fixed order. Whatever sx
    // is, the span runs past the source's right edge: even from -70 it ends at width + 10. The
    // same holds for the rows.
    r = {rng.Int(-70, 70), rng.Int(-70, 70), rng.Int(-70, 70),
         rng.Int(-70, 70), src.width + 80,   src.height + 80};
    return r;
  }
  // An origin may equal the width or height, and a size may be 0, so some rects have nothing left
  // after clipping. Those cases check that the target stays as it was and the bounds come out
  // empty.
  r.sx = rng.Int(-40, src.width);
  r.sy = rng.Int(-40, src.height);
  r.w = rng.Chance(0.2) ? src.width + 80 : rng.Int(0, src.width + 40);
  r.h = rng.Chance(0.2) ? src.height + 80 : rng.Int(0, src.height + 40);
  r.dx = rng.Int(-60, dst.width);
  r.dy = rng.Int(-60, dst.height);
  return r;
}

// The model: row y of the clipped rect composed whole from a gathered copy;
// returns the bounds a marking blit gives (rows composed, columns dx through
// dx + w + 1), empty when nothing is left after clipping.
template <class Src, class Gather, class ComposeRow>
NRECT ModelRows(const Src& src, TSize dst, const TRect& rect, int kind, Gather gather,
                ComposeRow composeRow) {
  // Clipping changes r in place and moves both origins together: a target x of -10 with width 50
  // and source x 0 becomes target x 0, source x 10 and width 40. The loop below must therefore use
  // r and not rect.
  TBltRect r{rect.sx, rect.sy, rect.w, rect.h, rect.dx, rect.dy};
  NRECT bounds;
  if (!ClipBlitRect({src.Width(), src.Height()}, dst, r)) return bounds;
  for (int n = 0; n < r.h; ++n) {
    const int row = r.sy + n;
    // The question is asked with the clipped span, since a tile outside it must not make the row
    // count. A skipped row adds nothing to the bounds, so a blit whose rows are all skipped
    // returns the same empty bounds as one clipped away.
    if (BltKindSkipsEmptySource(kind) && !src.RowHasTiles(r.sx, row, r.w)) continue;
    composeRow(gather(r.sx, row, r.w), r.dx, r.dy + n, r.w);
    // Both points lie inside the bounds, which makes them two columns wider than the blit: a row
    // at x 3 with width 5 adds columns 3 to 9, a width of 7.
    bounds.UnionPoint(r.dx, r.dy + n);
    bounds.UnionPoint(r.dx + r.w + 1, r.dy + n);
  }
  return bounds;
}

template <class Tiles>
auto Gatherer(const Tiles& tiles) {
  using Pixel = decltype(tiles.GetPixel(0, 0));
  // The lambda holds a reference, so the tiles must outlive it. Pixel x lands at index 0, which is
  // why the compositors are called with source offset 0; pixels under a missing tile read as 0.
  return [&tiles](int x, int y, int w) {
    std::vector<Pixel> row(static_cast<size_t>(w));
    for (int i = 0; i < w; ++i) row[i] = tiles.GetPixel(x + i, y);
    return row;
  };
}

// 1-bit rows: pixel x in bit (x & 7) of byte x >> 3.
auto BitGatherer(const CImageTile1& tiles) {
  return [&tiles](int x, int y, int w) {
    // The row is packed again from bit 0, wherever x falls within a byte of the tile. Rounding up
    // gives 9 pixels two bytes, with pixel 8 in bit 0 of the second; the unused bits stay 0.
    std::vector<uint8_t> row(static_cast<size_t>(w + 7) / 8, 0);
    for (int i = 0; i < w; ++i)
      if (tiles.GetPixel(x + i, y) & 1) row[i >> 3] |= static_cast<uint8_t>(1 << (i & 7));
    return row;
  };
}

// flat must already have the size of tiles, as nothing is resized here. Missing tiles become
// zeros, so the flat model no longer knows which tiles were there.
template <class Tiles, class Flat>
void FlatCopy(const Tiles& tiles, Flat& flat) {
  for (int y = 0; y < tiles.Height(); ++y)
    for (int x = 0; x < tiles.Width(); ++x) flat.SetPixel(x, y, tiles.GetPixel(x, y));
}

// The same tiles, the all-zero ones included.
template <class Tiles>
void CopyTiles(const Tiles& from, Tiles& into) {
  constexpr int kSide = Tiles::kTileSide;
  into.Resize(from.Width(), from.Height());
  // The target may still hold tiles from an earlier blit. Without freeing them, a cell that is
  // missing in from would stay filled in the copy. The size is set again afterwards, before tiles
  // are created.
  into.FreeAll();
  into.Resize(from.Width(), from.Height());
  for (int r = 0; r < from.TileRows(); ++r) {
    for (int c = 0; c < from.TileCols(); ++c) {
      // A missing cell stays missing and a present one is created even if its pixels are all 0, so
      // the blit meets the same pattern of tiles in every run.
      if (!from.TileSlot(c, r)) continue;
      into.GetOrCreateTile(c, r);
      for (int y = r * kSide; y < std::min(from.Height(), (r + 1) * kSide); ++y)
        for (int x = c * kSide; x < std::min(from.Width(), (c + 1) * kSide); ++x)
          into.SetPixel(x, y, from.GetPixel(x, y));
    }
  }
}

// Works across flat and tiled images, since it needs just the size and GetPixel. It compares
// pixels alone: a missing tile and a tile of zeros count as equal.
template <class A, class B>
bool SamePixels(const A& a, const B& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

TEST(TileBlitThreads, CompositesFollowTheRowModelOnOneThreadAndOnFour) {
  TThreadCapGuard guard;
  const int cases = refrandom::Cases(30);
  for (int seed = 0; seed < cases; ++seed) {
    // Each case has its own generator made from its number, so its data does not depend on the
    // cases before it. The product wraps in uint32_t, which is well defined.
    Rng rng(static_cast<uint32_t>(seed) * 2654435761u + 11u);
    // Now and then big enough that the rows split into several pieces.
    const bool big = seed % 5 == 0;
    const int sw = big ? rng.Int(250, 420) : rng.Int(1, 420);
    const int sh = big ? rng.Int(500, 800) : rng.Int(1, 420);
    // One chance serves all three sources. At 0.0 they have no tile at all, so a kind that skips
    // empty sources must leave the target untouched and the bounds empty.
    const double p = std::vector<double>{0.0, 0.3, 0.7, 1.0}[rng.Int(0, 3)];
    TPixelRuns runs;
    CImageTile32 colour;
    CImageTile8 coverage;
    CImageTile1 bits;
    RandomTiles(rng, colour, sw, sh, p, [&] { return runs.Next(rng); });
    // Coverage is the alpha of the same kind of runs, so it comes in stretches of 0, of 255 and of
    // values between.
    RandomTiles(rng, coverage, sw, sh, p,
                [&] { return static_cast<uint8_t>(runs.Next(rng) >> 24); });
    RandomTiles(rng, bits, sw, sh, p, [&] { return static_cast<uint8_t>(rng.Chance(0.5)); });
    const int tw = big ? rng.Int(250, 420) : rng.Int(1, 420);
    const int th = big ? rng.Int(500, 800) : rng.Int(1, 420);
    const CImage32 base = RandomFlat(rng, tw, th);

    TBltParam32 param;
    static const int kKinds32[] = {BltKind::kNormal,     BltKind::kNormal, BltKind::kNormal,
                                   BltKind::kNormalKeep, BltKind::kErase,  BltKind::kEraseOutside,
                                   BltKind::kMultiply,   BltKind::kCopy};
    param.opacity = static_cast<uint8_t>(RandomOpacity(rng));
    param.color = RandomColour(rng);
    // A big case has to take a wide rect, as a small one could leave too few rows to split. With
    // 500 rows in both images and offsets of 70 and -70, 500 - 140 = 360 rows still remain.
    const TRect rect = RandomRect(rng, {sw, sh}, {tw, th}, big || rng.Chance(0.2));
    const int kind32 = kKinds32[rng.Int(0, 7)];
    const int kindCover =
        std::vector<int>{BltKind::kNormal, BltKind::kNormalKeep, BltKind::kErase}[rng.Int(0, 2)];
    const int kindBits = rng.Chance(0.7) ? BltKind::kNormal : BltKind::kNormalKeep;

    // Tiled targets: every tile there, or (now and then) some missing.
    const bool allThere = rng.Chance(0.75);
    CImageTile32 tiledBase;
    RandomTiles(rng, tiledBase, tw, th, allThere ? 1.0 : 0.6, [&] { return runs.Next(rng); });
    CImageTile8 valuesBase;
    RandomTiles(rng, valuesBase, tw, th, allThere ? 1.0 : 0.6,
                [&] { return static_cast<uint8_t>(rng.Int(0, 255)); });
    TBltParam8 param8;
    param8.kind = rng.Chance(0.7) ? BltKind::kNormal : BltKind::kCopy;
    param8.opacity = static_cast<uint8_t>(RandomOpacity(rng));

    // The models.
    CImage32 want32 = base, wantCover = base, wantBits = base;
    // Opacity and colour are common to the three draws; they differ in kind alone, as each source
    // depth picks from its own list of kinds.
    TBltParam32 p32 = param, pCover = param, pBits = param;
    p32.kind = kind32;
    pCover.kind = kindCover;
    pBits.kind = kindBits;
    // The models run once per case, outside the thread loop, so every thread count is held to the
    // same result.
    const NRECT b32 = ModelRows(colour, {tw, th}, rect, kind32, Gatherer(colour),
                                [&](const std::vector<uint32_t>& s, int x, int y, int n) {
                                  CompositeRow32To32(p32, s.data(), 0, want32.RowAddress(y), x, n);
                                });
    const NRECT bCover =
        ModelRows(coverage, {tw, th}, rect, kindCover, Gatherer(coverage),
                  [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                    CompositeRow8To32(pCover, s.data(), 0, wantCover.RowAddress(y), x, n);
                  });
    const NRECT bBits =
        ModelRows(bits, {tw, th}, rect, kindBits, BitGatherer(bits),
                  [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                    CompositeRow1To32(pBits, s.data(), 0, wantBits.RowAddress(y), x, n);
                  });
    CImage32 wantTiled(tw, th);
    FlatCopy(tiledBase, wantTiled);
    // The returned bounds are dropped because the matching BlitRect below is compared by pixels
    // alone.
    ModelRows(colour, {tw, th}, rect, kind32, Gatherer(colour),
              [&](const std::vector<uint32_t>& s, int x, int y, int n) {
                CompositeRow32To32(p32, s.data(), 0, wantTiled.RowAddress(y), x, n);
              });
    CImage32 wantBlend(tw, th);
    FlatCopy(tiledBase, wantBlend);
    const NRECT bBlend =
        ModelRows(coverage, {tw, th}, rect, kindCover, Gatherer(coverage),
                  [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                    CompositeRow8To32(pCover, s.data(), 0, wantBlend.RowAddress(y), x, n);
                  });
    CImage8 wantValues(tw, th);
    FlatCopy(valuesBase, wantValues);
    const NRECT bValues =
        ModelRows(coverage, {tw, th}, rect, param8.kind, Gatherer(coverage),
                  [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                    CompositeRow8To8(param8, s.data(), 0, wantValues.RowAddress(y), x, n);
                  });

    for (int threads : {1, 4}) {
      SetThreadCap(threads);
      const std::string what = "case " + std::to_string(seed) + " threads " +
                               std::to_string(threads) + " kinds " + std::to_string(kind32) + "/" +
                               std::to_string(kindCover) + "/" + std::to_string(kindBits) + " op " +
                               std::to_string(param.opacity);
      // Fresh copies for each thread count: a second blit over the first one's result would differ
      // from the model for most kinds.
      CImage32 got(base), gotCover(base), gotBits(base);
      CompositeTileRect32(p32, got, rect.dx, rect.dy, colour, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(got, want32)) << "32-bit onto flat, " << what;
      // This has to stand before the next draw, which replaces the bounds.
      EXPECT_EQ(GetBltBounds(), b32) << what;
      DrawInto32(pCover, gotCover, rect.dx, rect.dy, coverage, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(gotCover, wantCover)) << "8-bit onto flat, " << what;
      EXPECT_EQ(GetBltBounds(), bCover) << what;
      DrawInto32(pBits, gotBits, rect.dx, rect.dy, bits, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(gotBits, wantBits)) << "1-bit onto flat, " << what;
      EXPECT_EQ(GetBltBounds(), bBits) << what;

      CImageTile32 tiled;
      CopyTiles(tiledBase, tiled);
      BlitRect(tiled, p32, rect.dx, rect.dy, colour, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(tiled, wantTiled)) << "32-bit onto tiles, " << what;
      // The blit above has written into tiled, so its pixels and its pattern of tiles are restored
      // before the next one.
      CopyTiles(tiledBase, tiled);
      BlendTile8Rect(tiled, pCover, rect.dx, rect.dy, coverage, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(tiled, wantBlend)) << "8-bit onto tiles, " << what;
      EXPECT_EQ(GetBltBounds(), bBlend) << what;
      CImageTile8 values;
      CopyTiles(valuesBase, values);
      BlitRectMarked(values, param8, rect.dx, rect.dy, coverage, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SamePixels(values, wantValues)) << "8-bit values onto tiles, " << what;
      EXPECT_EQ(GetBltBounds(), bValues) << what;
      // The checks above do not stop the test, so a failing case reports every blit of this thread
      // count, and the test ends here before later cases add to the output.
      if (HasFailure()) return;
    }
  }
}

// Bits as flat rows: pixel x of row y in bit (x & 7) of byte x >> 3.
std::vector<std::vector<uint8_t>> BitRows(const CImageTile1& tiles) {
  std::vector<std::vector<uint8_t>> rows(tiles.Height());
  for (int y = 0; y < tiles.Height(); ++y) rows[y] = BitGatherer(tiles)(0, y, tiles.Width());
  return rows;
}

// Looks at pixels inside the image and ignores the padding bits of a row's last byte: at width 9,
// bits 1 to 7 of the second byte are not compared.
bool SameBits(const CImageTile1& tiles, const std::vector<std::vector<uint8_t>>& rows) {
  for (int y = 0; y < tiles.Height(); ++y)
    for (int x = 0; x < tiles.Width(); ++x)
      if ((tiles.GetPixel(x, y) & 1) != ((rows[y][x >> 3] >> (x & 7)) & 1)) return false;
  return true;
}

// 1-bit targets (bits onto bits, coverage thresholded into bits), whose
// threads write neighbouring rows of the same tiles.
TEST(TileBlitThreads, BitTargetsFollowTheRowModelOnOneThreadAndOnFour) {
  TThreadCapGuard guard;
  const int cases = refrandom::Cases(20);
  for (int seed = 0; seed < cases; ++seed) {
    Rng rng(static_cast<uint32_t>(seed) * 69069u + 29u);
    const bool big = seed % 4 == 0;
    const int sw = big ? rng.Int(250, 420) : rng.Int(1, 420);
    const int sh = big ? rng.Int(500, 800) : rng.Int(1, 420);
    const int tw = big ? rng.Int(250, 420) : rng.Int(1, 420);
    const int th = big ? rng.Int(500, 800) : rng.Int(1, 420);
    const double p = std::vector<double>{0.0, 0.3, 0.7, 1.0}[rng.Int(0, 3)];
    TPixelRuns runs;
    CImageTile8 coverage;
    CImageTile1 bits, base;
    RandomTiles(rng, coverage, sw, sh, p,
                [&] { return static_cast<uint8_t>(runs.Next(rng) >> 24); });
    RandomTiles(rng, bits, sw, sh, p, [&] { return static_cast<uint8_t>(rng.Chance(0.5)); });
    RandomTiles(rng, base, tw, th, rng.Chance(0.75) ? 1.0 : 0.6,
                [&] { return static_cast<uint8_t>(rng.Chance(0.5)); });
    const TRect rect = RandomRect(rng, {sw, sh}, {tw, th}, big || rng.Chance(0.2));
    TBltParam1 copyBits, paint;
    copyBits.kind = rng.Int(0, 4);
    // Coverage counts from 128 up. Kind 2 sets the bit there and leaves it alone at 127; kind 4
    // clears it at 128 and leaves it alone at 127.
    paint.kind = std::vector<int>{2, 4, BltKind::kSubtractInverse}[rng.Int(0, 2)];

    // Each model target is a set of separate byte rows, so composing one row cannot touch another.
    auto wantBits = BitRows(base), wantPaint = BitRows(base);
    ModelRows(bits, {tw, th}, rect, copyBits.kind, BitGatherer(bits),
              [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                CompositeRow1To1(copyBits, s.data(), 0, wantBits[y].data(), x, n);
              });
    const NRECT bPaint = ModelRows(coverage, {tw, th}, rect, paint.kind, Gatherer(coverage),
                                   [&](const std::vector<uint8_t>& s, int x, int y, int n) {
                                     MaskRowTo1bpp(paint, s.data(), 0, wantPaint[y].data(), x, n);
                                   });
    for (int threads : {1, 4}) {
      SetThreadCap(threads);
      const std::string what = "case " + std::to_string(seed) + " threads " +
                               std::to_string(threads) + " kinds " + std::to_string(copyBits.kind) +
                               "/" + std::to_string(paint.kind);
      CImageTile1 got;
      CopyTiles(base, got);
      BlitRect(got, copyBits, rect.dx, rect.dy, bits, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SameBits(got, wantBits)) << "bits onto bits, " << what;
      CopyTiles(base, got);
      PaintCoverageRect(got, paint, rect.dx, rect.dy, coverage, rect.sx, rect.sy, rect.w, rect.h);
      EXPECT_TRUE(SameBits(got, wantPaint)) << "coverage onto bits, " << what;
      EXPECT_EQ(GetBltBounds(), bPaint) << what;
      if (HasFailure()) return;
    }
  }
}

// Scaled blits: four threads give what one gives, pixels and bounds.
TEST(TileBlitThreads, ScaledBlitsGiveTheSameOnOneThreadAndOnFour) {
  TThreadCapGuard guard;
  const int cases = refrandom::Cases(20);
  for (int seed = 0; seed < cases; ++seed) {
    Rng rng(static_cast<uint32_t>(seed) * 40503u + 17u);
    const int sw = rng.Int(1, 400), sh = rng.Int(1, 600);
    const double p = std::vector<double>{0.3, 0.7, 1.0}[rng.Int(0, 2)];
    TPixelRuns runs;
    CImageTile32 colour;
    CImageTile8 coverage;
    CImageTile1 bits;
    RandomTiles(rng, colour, sw, sh, p, [&] { return runs.Next(rng); });
    RandomTiles(rng, coverage, sw, sh, p,
                [&] { return static_cast<uint8_t>(runs.Next(rng) >> 24); });
    RandomTiles(rng, bits, sw, sh, p, [&] { return static_cast<uint8_t>(rng.Chance(0.5)); });
    // Every fourth covers a tall target, so its rows split into pieces.
    const bool tall = seed % 4 == 0;
    const int baseW = tall ? rng.Int(150, 400) : rng.Int(1, 400);
    const int baseH = tall ? rng.Int(700, 900) : rng.Int(1, 900);
    const CImage32 base = RandomFlat(rng, baseW, baseH);
    TBltParam32 param;
    param.kind = rng.Chance(0.7) ? BltKind::kNormal : BltKind::kNormalKeep;
    param.opacity = static_cast<uint8_t>(RandomOpacity(rng));
    param.color = RandomColour(rng);
    // The four values are drawn in statements of their own because C++ does not fix the order in
    // which constructor arguments in parentheses are evaluated. Drawn inside the call, one seed
    // could give different rects with different compilers.
    const int cutX = rng.Int(-20, sw / 2);
    const int cutY = rng.Int(-20, sh / 2);
    const int cutW = rng.Int(1, sw + 20);
    const int cutH = rng.Int(1, sh + 20);
    const NRECT cut(cutX, cutY, cutW, cutH);
    // A tall case moves the rect by at most 20 and makes it at least as large as the target, so
    // over a target of 700 rows it spans 680 or more. Other cases may shrink below one pixel,
    // enlarge, or lie wholly outside.
    const double x = tall ? rng.Real(-20, 20) : rng.Real(-200, base.Width());
    const double y = tall ? rng.Real(-20, 20) : rng.Real(-200, base.Height());
    const double w = tall ? base.Width() * rng.Real(1, 1.5) : rng.Real(0.5, 2.5 * sw);
    const double h = tall ? base.Height() * rng.Real(1, 1.5) : rng.Real(0.5, 2.5 * sh);
    // Indexed first by thread count (0 for one thread, 1 for four), then by source depth in the
    // order 32, 8 and 1 bit.
    std::vector<CImage32> images[2];
    std::vector<NRECT> bounds[2];
    for (int t = 0; t < 2; ++t) {
      SetThreadCap(t == 0 ? 1 : 4);
      for (int which = 0; which < 3; ++which) {
        CImage32 got = base;
        if (which == 0) BlitScaledTiles32(got, x, y, w, h, colour, cut, param);
        if (which == 1) BlitScaledTiles8(got, x, y, w, h, coverage, cut, param);
        if (which == 2) BlitScaledTiles1(got, x, y, w, h, bits, cut, param);
        bounds[t].push_back(GetBltBounds());
        images[t].push_back(std::move(got));
      }
    }
    for (int which = 0; which < 3; ++which) {
      // The one-thread run is the reference, so what is held here is that both counts agree.
      ASSERT_TRUE(SamePixels(images[0][which], images[1][which]))
          << "case " << seed << " source depth " << which;
      ASSERT_EQ(bounds[0][which], bounds[1][which]) << "case " << seed;
    }
  }
}

// Blits between flat images, large enough that their rows split into pieces,
// on 1, 2 and 4 threads against the rows composed one after another from the
// top; and blits within one image, whose rows may read rows the blit wrote
// (moved down by fewer rows than it covers), which must keep that order;
// and a colour painted into a rect, row by row.
TEST(TileBlitThreads, FlatBlitsAndPaintedRectsFollowTheRowsAtAnyThreadCount) {
  TThreadCapGuard guard;
  const int cases = refrandom::Cases(12);
  for (int seed = 0; seed < cases; ++seed) {
    Rng rng(static_cast<uint32_t>(seed) * 2246822519u + 3u);
    const int sw = rng.Int(200, 700), sh = rng.Int(300, 900);
    const int tw = rng.Int(200, 700), th = rng.Int(300, 900);
    const CImage32 source = RandomFlat(rng, sw, sh), base = RandomFlat(rng, tw, th);
    TBltParam32 param;
    static const int kKinds[] = {BltKind::kNormal, BltKind::kCopy, BltKind::kNormalKeep,
                                 BltKind::kErase, BltKind::kMultiply};
    param.kind = kKinds[rng.Int(0, 4)];
    param.opacity = static_cast<uint8_t>(RandomOpacity(rng));
    param.color = RandomColour(rng);
    const TRect rect = RandomRect(rng, {sw, sh}, {tw, th}, rng.Chance(0.5));
    const int shift = rng.Int(1, 40), across = rng.Int(-20, 20);

    // The models: the clipped rows, top first, the self blit reading the
    // image as the rows before left it.
    CImage32 want = base, wantSelf = base;
    TBltRect r{rect.sx, rect.sy, rect.w, rect.h, rect.dx, rect.dy};
    // When nothing is left after clipping, want stays equal to base, and the blit must then change
    // nothing either.
    if (ClipBlitRect({sw, sh}, {tw, th}, r)) {
      for (int i = 0; i < r.h; ++i)
        CompositeRow32To32(param, source.RowAddress(r.sy + i), r.sx, want.RowAddress(r.dy + i),
                           r.dx, r.w);
    }
    // The whole image is placed shift rows lower on itself. As shift is at least 1, a row is never
    // its own source.
    TBltRect s{0, 0, tw, th, across, shift};
    // Cannot fail with these sizes: the image is at least 200 by 300, while the offsets are at
    // most 20 across and 40 down.
    ASSERT_TRUE(ClipBlitRect({tw, th}, {tw, th}, s));
    // The order of rows is part of the result. With shift 5, the first step writes row 5 and the
    // sixth reads it, already composited. Going from the bottom up, or reading a saved copy as a
    // tiled image blitted onto itself does, would give other pixels.
    for (int i = 0; i < s.h; ++i)
      CompositeRow32To32(param, wantSelf.RowAddress(s.sy + i), s.sx, wantSelf.RowAddress(s.dy + i),
                         s.dx, s.w);

    TBltParamColor32 paint;
    paint.kind = rng.Int(0, 1);
    paint.opacity = param.opacity;
    paint.color = param.color;
    // Only the target origin and the size are used; the source origin is drawn and ignored.
    const TRect painted = RandomRect(rng, {tw, th}, {tw, th}, rng.Chance(0.5));
    CImage32 wantPaint = base;
    NRECT pr(painted.dx, painted.dy, painted.w, painted.h);
    if (ClipRectToSize({tw, th}, pr)) {
      for (int y = pr.y; y < pr.y + pr.height; ++y)
        CompositeColorRow32(paint, wantPaint.RowAddress(y), pr.x, pr.width);
    }

    for (int threads : {1, 2, 4}) {
      SetThreadCap(threads);
      CImage32 gotPaint = base;
      gotPaint.PaintRect(paint, painted.dx, painted.dy, painted.w, painted.h);
      // Compares the whole image in one block, so a pixel written outside the painted rect is
      // found as well as a wrong one inside it.
      ASSERT_EQ(0, std::memcmp(gotPaint.Pixels(), wantPaint.Pixels(), size_t(tw) * th * 4))
          << "seed " << seed << ", painted, " << threads << " threads, kind " << paint.kind;
      CImage32 got = base, gotSelf = base;
      got.BlitRect(param, rect.dx, rect.dy, source, rect.sx, rect.sy, rect.w, rect.h);
      // Source and target are the same object, and the full size is passed unclipped, so the blit
      // has to clip and to notice the overlap by itself.
      gotSelf.BlitRect(param, across, shift, gotSelf, 0, 0, tw, th);
      ASSERT_EQ(0, std::memcmp(got.Pixels(), want.Pixels(), size_t(tw) * th * 4))
          << "seed " << seed << ", " << threads << " threads, kind " << param.kind;
      ASSERT_EQ(0, std::memcmp(gotSelf.Pixels(), wantSelf.Pixels(), size_t(tw) * th * 4))
          << "seed " << seed << ", onto itself, " << threads << " threads, kind " << param.kind;
    }
  }
}

}  // namespace
}  // namespace gesk
