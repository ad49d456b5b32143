#include "image/MipReduce.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/Parallel.h"

#include "image/BlendPixel.h"
#include "image/BlitClip.h"
#include "image/MeanRow32.h"
#include "image/TileBlit.h"

namespace gesk {
namespace {

constexpr int kSide = 128;
constexpr int kHalf = kSide / 2;

// The 2 x 2 reductions of a whole tile: block[j][i] from pixels (2i, 2j)
// through (2i + 1, 2j + 1).
template <class TTileImage, class MipPixel>
void ReduceBlock(const TTileImage& tile, MipPixel (&block)[kHalf][kHalf]) {
  for (int j = 0; j < kHalf; ++j)
    for (int i = 0; i < kHalf; ++i)
      block[j][i] = TileDepth<TTileImage>::Reduce2x2(tile, 2 * i, 2 * j);
}

// Asks for the lines of a run of pixels a few rows ahead: the rebuild reads
// far more than the caches hold, faster than the processor fetches alone.
inline void PrefetchRows(const uint32_t* p, int pixels) {
  for (int i = 0; i < pixels; i += 16) __builtin_prefetch(p + i);
}

// Rows 0..h-1 of a tile's 2 x 2 means, out(j) giving row j's target.
template <class Out>
void ReduceRows32(const CImage32& tile, int w, int h, Out out) {
  for (int j = 0; j < h; ++j) {
    if (j + 8 < kHalf) PrefetchRows(tile.RowAddress(2 * j + 16), 2 * kSide);
    MeanRow2x2(tile.RowAddress(2 * j), tile.RowAddress(2 * j + 1), out(j), w);
  }
}

void ReduceBlock(const CImage32& tile, uint32_t (&block)[kHalf][kHalf]) {
  ReduceRows32(tile, kHalf, kHalf, [&](int j) { return block[j]; });
}

// One source tile (c, r) reduced into its 64 x 64 block of the target.
// A uniform tile is one fill. Otherwise the block is reduced aside and
// written straight into the target tile, pixels beyond the target's size
// left alone; a target tile is created only when the block holds anything.
// Where the target tile exists every value is written, zeros included: a
// fresh build has just emptied the level, and a refresh must overwrite.
template <class TTileImage, class TDst>
void ReduceTileInto(const TTileImage& tile, int c, int r, TDst& dst) {
  using Depth = TileDepth<TTileImage>;
  using MipPixel = typename Depth::MipPixel;
  MipPixel uniform;
  if (Depth::UniformMip(tile, uniform)) {
    FillRect(dst, c * kHalf, r * kHalf, kHalf, kHalf, uniform);
    return;
  }
  // Only the part inside the target counts: a block that lands beyond it
  // (pixels past the source's edge) creates no tile.
  const int x0 = c * kHalf, y0 = r * kHalf;
  const int w = std::min(kHalf, dst.Width() - x0), h = std::min(kHalf, dst.Height() - y0);
  if (w <= 0 || h <= 0) return;
  MipPixel block[kHalf][kHalf];
  ReduceBlock(tile, block);
  MipPixel any = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) any |= block[j][i];
  const int tc = c / 2, tr = r / 2;
  auto* out = dst.GetTile(tc, tr);
  if (!out) {
    if (!any) return;
    out = dst.GetOrCreateTile(tc, tr);
    if (!out) return;
  }
  const int ox = (c & 1) * kHalf, oy = (r & 1) * kHalf;
  for (int j = 0; j < h; ++j) {
    uint8_t* row = TileDepth<typename TDst::Image>::Row(*out, oy + j) + ox * sizeof(MipPixel);
    std::memcpy(row, block[j], w * sizeof(MipPixel));
  }
}

// Level tile (tc, tr) of a 32-bit rebuild, from its four source tiles, as
// the pixel-wise build over an emptied level leaves it: inside the level each
// quadrant holds its source's reduction (a uniform source its one value),
// zero where the source is missing; pixels beyond the level are 0; a tile
// whose inside holds nothing is not kept. The tile is reused when present
// and written whole, so a new one is not cleared first. Touches only this
// cell of the target, so tiles may be built on several threads.
void BuildTile32(const CImageTile32& src, CImageTile32& dst, int tc, int tr) {
  const CImage32* quad[4] = {src.GetTile(2 * tc, 2 * tr), src.GetTile(2 * tc + 1, 2 * tr),
                             src.GetTile(2 * tc, 2 * tr + 1), src.GetTile(2 * tc + 1, 2 * tr + 1)};
  if (!quad[0] && !quad[1] && !quad[2] && !quad[3]) {
    dst.FreeTile(tc, tr);
    return;
  }
  const int wIn = std::min(kSide, dst.Width() - tc * kSide);
  const int hIn = std::min(kSide, dst.Height() - tr * kSide);
  CImage32& out = *dst.GetOrCreateTileForOverwrite(tc, tr);
  uint32_t any = 0;
  for (int q = 0; q < 4; ++q) {
    const int ox = (q & 1) * kHalf, oy = (q >> 1) * kHalf;
    const int w = std::clamp(wIn - ox, 0, kHalf), h = std::clamp(hIn - oy, 0, kHalf);
    const CImage32* tile = w > 0 && h > 0 ? quad[q] : nullptr;
    uint32_t uniform = 0;
    const bool isUniform = tile && tile->IsUniform(uniform);
    const CImage32* next = nullptr;
    for (int n = q + 1; n < 4 && !next; ++n) next = quad[n];
    for (int j = 0; j < kHalf; ++j) {
      uint32_t* row = out.RowAddress(oy + j) + ox;
      int done = 0;
      if (tile && j < h) {
        if (isUniform) {
          std::fill_n(row, w, uniform);
          any |= uniform;
        } else {
          // Eight row pairs ahead, running on into the next source tile.
          if (j + 8 < kHalf) {
            PrefetchRows(tile->RowAddress(2 * j + 16), 2 * kSide);
          } else if (next) {
            PrefetchRows(next->RowAddress(2 * (j + 8 - kHalf)), 2 * kSide);
          }
          MeanRow2x2(tile->RowAddress(2 * j), tile->RowAddress(2 * j + 1), row, w);
          if (!any)
            for (int i = 0; i < w; ++i) any |= row[i];
        }
        done = w;
      }
      std::fill(row + done, row + kHalf, 0u);
    }
  }
  if (!any) dst.FreeTile(tc, tr);
}

// The refresh of one source tile's 64 x 64 block of the target (source tile
// (c, r), null when missing), as the pixel-wise refresh writes it: inside
// the target the block's values, zeros included, go into a present target
// tile; a missing one is created only for a non-zero value. Touches only the
// one target cell, so different target tiles may be refreshed at once.
template <class TTileImage, class TDst>
void RefreshBlock(const TTileImage* tile, int c, int r, TDst& dst) {
  using Depth = TileDepth<TTileImage>;
  using MipPixel = typename Depth::MipPixel;
  const int x0 = c * kHalf, y0 = r * kHalf;
  const int w = std::min(kHalf, dst.Width() - x0), h = std::min(kHalf, dst.Height() - y0);
  if (w <= 0 || h <= 0) return;
  const int tc = c / 2, tr = r / 2, ox = (c & 1) * kHalf, oy = (r & 1) * kHalf;
  auto* out = dst.GetTile(tc, tr);
  auto rowOf = [&](int j) {
    return reinterpret_cast<MipPixel*>(TileDepth<typename TDst::Image>::Row(*out, oy + j)) + ox;
  };
  MipPixel uniform = 0;
  if (!tile || Depth::UniformMip(*tile, uniform)) {
    if (!out) {
      if (!uniform) return;
      out = dst.GetOrCreateTile(tc, tr);
    }
    for (int j = 0; j < h; ++j) std::fill_n(rowOf(j), w, uniform);
    return;
  }
  if constexpr (std::is_same_v<TTileImage, CImage32>) {
    if (out) {  // straight into the present tile
      ReduceRows32(*tile, w, h, [&](int j) { return rowOf(j); });
      return;
    }
  }
  MipPixel block[kHalf][kHalf];
  ReduceBlock(*tile, block);
  if (!out) {
    MipPixel any = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) any |= block[j][i];
    if (!any) return;
    out = dst.GetOrCreateTile(tc, tr);
  }
  for (int j = 0; j < h; ++j) std::memcpy(rowOf(j), block[j], w * sizeof(MipPixel));
}

// Work of fewer source tiles than this stays on the calling thread: handing
// it out would cost more than it saves (a stroke's refreshes are this small).
constexpr int kParallelTiles = 16;

// Target tile rows on as many threads as there are; each body call owns
// whole rows of target tiles.
template <class Body>
void ForTargetRows(int first, int last, int tilesPerRow, Body body) {
  if ((last - first) * tilesPerRow < kParallelTiles) {
    for (int r = first; r < last; ++r) body(r);
    return;
  }
  ParallelFor(first, last, 1, [&](int r0, int r1) {
    for (int r = r0; r < r1; ++r) body(r);
  });
}

template <class TSrc, class TDst>
void ReducePixelwise(const TSrc& src, TDst& dst) {
  dst.FreeAllTiles();
  for (int r = 0; r < src.TileRows(); ++r)
    for (int c = 0; c < src.TileCols(); ++c)
      if (const auto* tile = src.TileSlot(c, r)) ReduceTileInto(*tile, c, r, dst);
}

// 64 rows of a quadrant from 128 source rows taken in pairs.
void ReduceQuadrant(const CImage8& tile, CImage8& out, int ox, int oy) {
  using Depth = TileDepth<CImage8>;
  for (int j = 0; j < kHalf; ++j) {
    const uint8_t* a = Depth::Row(tile, 2 * j);
    const uint8_t* b = Depth::Row(tile, 2 * j + 1);
    uint8_t* o = Depth::Row(out, oy + j) + ox;
    for (int i = 0; i < kHalf; ++i) o[i] = MeanValue2x2(a + 2 * i, b + 2 * i);
  }
}

void ReduceQuadrant(const CImage1& tile, CImage8& out, int ox, int oy) {
  using Depth = TileDepth<CImage1>;
  static constexpr uint8_t kPairBits[4] = {0, 1, 1, 2};
  for (int j = 0; j < kHalf; ++j) {
    const uint8_t* a = Depth::Row(tile, 2 * j);
    const uint8_t* b = Depth::Row(tile, 2 * j + 1);
    uint8_t* o = TileDepth<CImage8>::Row(out, oy + j) + ox;
    for (int k = 0; k < kSide / 8; ++k)
      for (int p = 0; p < 4; ++p) {
        const int n = kPairBits[(a[k] >> (2 * p)) & 3] + kPairBits[(b[k] >> (2 * p)) & 3];
        o[4 * k + p] = CoverageOfBits2x2(n);
      }
  }
}

// Pixels of an edge tile beyond the level's width and height are left 0, as
// the pixel-wise build leaves them: the next level reads them when its
// rounded-up side reaches past this one.
void ClearBeyondImage(CImage8& tile, int w, int h) {
  using Depth = TileDepth<CImage8>;
  if (w < kSide)
    for (int y = 0; y < kSide; ++y) std::memset(Depth::Row(tile, y) + w, 0, kSide - w);
  for (int y = h < 0 ? 0 : h; y < kSide; ++y) std::memset(Depth::Row(tile, y), 0, kSide);
}

template <class TSrc>
void ReduceByQuadrants(const TSrc& src, CImageTile8& dst) {
  ForTargetRows(0, dst.TileRows(), 4 * dst.TileCols(), [&](int r) {
    for (int c = 0; c < dst.TileCols(); ++c) {
      const typename TSrc::Image* quad[4] = {
          src.GetTile(2 * c, 2 * r), src.GetTile(2 * c + 1, 2 * r), src.GetTile(2 * c, 2 * r + 1),
          src.GetTile(2 * c + 1, 2 * r + 1)};
      if (!quad[0] && !quad[1] && !quad[2] && !quad[3]) {
        dst.FreeTile(c, r);
        continue;
      }
      // Every pixel is written below: quadrants, then what lies beyond.
      CImage8& out = *dst.GetOrCreateTileForOverwrite(c, r);
      for (int q = 0; q < 4; ++q) {
        const int ox = (q & 1) * kHalf, oy = (q >> 1) * kHalf;
        if (quad[q]) {
          ReduceQuadrant(*quad[q], out, ox, oy);
        } else {
          for (int j = 0; j < kHalf; ++j)
            std::memset(TileDepth<CImage8>::Row(out, oy + j) + ox, 0, kHalf);
        }
      }
      ClearBeyondImage(out, dst.Width() - c * kSide, dst.Height() - r * kSide);
    }
  });
}

template <class TSrc>
auto Reduce2x2At(const TSrc& image, int x, int y) {
  using Depth = typename TSrc::Depth;
  const auto* tile = image.TileAtPixel(x, y);
  return tile ? Depth::Reduce2x2(*tile, x & (kSide - 1), y & (kSide - 1))
              : typename Depth::MipPixel(0);
}

template <class TSrc, class TDst>
void RefreshImpl(const TSrc& src, TDst& dst, int x, int y, int w, int h, int baseW, int baseH) {
  NRECT rc(x, y, w, h);
  if (!ClipRectToSize({baseW, baseH}, rc)) return;
  if (rc.width < 2) rc.width = 2;
  if (rc.height < 2) rc.height = 2;
  if (rc.width + rc.height < 2 * kSide) {
    // Blocks start on even pixels; an odd edge pulls in its partner.
    for (int yy = rc.y & ~1; yy < rc.y + rc.height; yy += 2)
      for (int xx = rc.x & ~1; xx < rc.x + rc.width; xx += 2)
        dst.SetPixel(xx >> 1, yy >> 1, Reduce2x2At(src, xx, yy));
    return;
  }
  rc.AlignToGridXY(kSide, kSide);
  rc.DivideBy(kSide);
  // Source tile rows 2t and 2t + 1 share target tile row t: one task each.
  const int r0 = rc.y, r1 = rc.y + rc.height;
  ForTargetRows(r0 >> 1, (r1 + 1) >> 1, 2 * rc.width, [&](int t) {
    for (int r = std::max(r0, 2 * t); r < std::min(r1, 2 * t + 2); ++r)
      for (int c = rc.x; c < rc.x + rc.width; ++c) RefreshBlock(src.GetTile(c, r), c, r, dst);
  });
}

}  // namespace

uint32_t Average2x2At(const CImageTile32& image, int x, int y) { return Reduce2x2At(image, x, y); }
uint8_t Average2x2At(const CImageTile8& image, int x, int y) { return Reduce2x2At(image, x, y); }
uint8_t Coverage2x2At(const CImageTile1& image, int x, int y) { return Reduce2x2At(image, x, y); }

void ReduceLevel(const CImageTile32& src, CImageTile32& dst) {
  ForTargetRows(0, dst.TileRows(), 4 * dst.TileCols(), [&](int r) {
    for (int c = 0; c < dst.TileCols(); ++c) BuildTile32(src, dst, c, r);
  });
}
void ReduceLevel(const CImageTile8& src, CImageTile8& dst) { ReducePixelwise(src, dst); }
void ReduceLevel(const CImageTile1& src, CImageTile8& dst) { ReducePixelwise(src, dst); }

void ReduceLevelByTiles(const CImageTile8& src, CImageTile8& dst) {
  if (src.Width() < kSide || src.Height() < kSide) {
    ReducePixelwise(src, dst);
    return;
  }
  ReduceByQuadrants(src, dst);
}

void ReduceLevelByTiles(const CImageTile1& src, CImageTile8& dst) { ReduceByQuadrants(src, dst); }

void RefreshReducedRect(const CImageTile32& src, CImageTile32& dst, int x, int y, int w, int h,
                        int baseWidth, int baseHeight) {
  RefreshImpl(src, dst, x, y, w, h, baseWidth, baseHeight);
}
void RefreshReducedRect(const CImageTile8& src, CImageTile8& dst, int x, int y, int w, int h,
                        int baseWidth, int baseHeight) {
  RefreshImpl(src, dst, x, y, w, h, baseWidth, baseHeight);
}
void RefreshReducedRect(const CImageTile1& src, CImageTile8& dst, int x, int y, int w, int h,
                        int baseWidth, int baseHeight) {
  RefreshImpl(src, dst, x, y, w, h, baseWidth, baseHeight);
}

}  // namespace gesk
