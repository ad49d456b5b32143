#include "image/MipReduce.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/Parallel.h"

#include "image/BlendPixel.h"
#include "image/BlitClip.h"
#include "image/MeanRow32.h"
#include "image/TileBlit.h"
#include "image/TileBlocks.h"

namespace gesk {
namespace {

// Source tiles of side S reduce to blocks of S / 2 in target tiles of side
// T: the base's 128-pixel tiles each give one whole 64-pixel level tile, a
// level's tiles a quadrant of the next level's (T = S).

// Lazy level tiles take memory only for the pages written (see TileBlocks),
// so the rebuilds below touch no page they need not: a page not held reads
// as zeros, both in a source (its 2 x 2 means are 0) and in a target (it
// already holds the zeros it should). Ordinary tiles hold every page.
constexpr int kPageBytes = static_cast<int>(kLazyPageBytes);

inline bool PageHeld(uint64_t pages, int row, int rowsPerPage) {
  return (pages >> (row / rowsPerPage)) & 1;
}

// Bytes of a row of a tile of this image class and side.
template <class TImage, int kSide>
constexpr int TileRowBytes() {
  if constexpr (std::is_same_v<TImage, CImage32>) return kSide * 4;
  if constexpr (std::is_same_v<TImage, CImage8>) return kSide;
  return kSide / 8;
}

// Rows of a tile of this image class and side on one page.
template <class TImage, int kSide>
constexpr int RowsPerPage() {
  return kPageBytes / TileRowBytes<TImage, kSide>();
}

// Whether every page of a kSide x kSide tile of `rowBytes` rows is held.
template <int kSide>
bool AllHeld(uint64_t pages, int rowBytes) {
  const int count = kSide * rowBytes / kPageBytes;
  const uint64_t all = count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
  return (pages & all) == all;
}

template <class TImage>
size_t TileBytes(const TImage& tile) {
  return static_cast<size_t>(tile.Stride()) * static_cast<size_t>(tile.Height());
}

// The pages of a tile that may hold something else than zeros.
template <class TImage>
uint64_t HeldPages(const TImage& tile) {
  return HeldTilePages(tile.Bits(), TileBytes(tile));
}

// The pages of a target tile that may hold old values: all of an ordinary
// tile, none of a lazy tile made for this build.
template <class TImage>
uint64_t StalePages(const TImage& out, bool made) {
  if (!made) return HeldPages(out);
  return IsLazyTileBlock(out.Bits(), TileBytes(out)) ? 0 : ~uint64_t{0};
}

// Clears a run of pixels that may hold something: only when it does, so a
// page that merely reads as zeros (the system's shared page of zeros, on
// systems that map one for reads) is not made to take memory.
template <class T>
void ClearHeld(T* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i]) {
      std::fill(p + i, p + n, T(0));
      return;
    }
}

// Takes at once the pages of a lazy target tile that its rows oy + j (j < h,
// where wanted(j)) lie on and that it does not hold yet (not in `held`), for
// a writer about to fill them: one call rather than a fault per page.
template <class TImage, class Wanted>
void TakeRowPages(TImage& tile, int oy, int h, uint64_t held, Wanted wanted) {
  if (held == ~uint64_t{0}) return;
  const size_t rowBytes = static_cast<size_t>(tile.Stride());
  uint64_t pages = 0;
  for (int j = 0; j < h; ++j)
    if (wanted(j)) pages |= TileRowPages(rowBytes, oy + j, oy + j);
  pages &= ~held;
  if (pages) TakeTilePages(tile.Bits(), TileBytes(tile), pages);
}

// Asks for the lines of a run of pixels a few rows ahead: the rebuild reads
// far more than the caches hold, faster than the processor fetches alone.
inline void PrefetchRows(const uint32_t* p, int pixels) {
  for (int i = 0; i < pixels; i += 16) __builtin_prefetch(p + i);
}

// Rows 0..h-1 of a tile's 2 x 2 means, out(j) giving row j's target; a row
// whose source rows lie on a page not held is 0 and goes to zero(j) instead.
template <int kSide, class Out, class Zero>
void ReduceRows32(const CImage32& tile, uint64_t held, int w, int h, Out out, Zero zero) {
  for (int j = 0; j < h; ++j) {
    if (!PageHeld(held, 2 * j, RowsPerPage<CImage32, kSide>())) {
      zero(j);
      continue;
    }
    if (j + 8 < kSide / 2) PrefetchRows(tile.RowAddress(2 * j + 16), 2 * kSide);
    MeanRow2x2(tile.RowAddress(2 * j), tile.RowAddress(2 * j + 1), out(j), w);
  }
}

// The 2 x 2 reductions of a whole tile: block[j][i] from pixels (2i, 2j)
// through (2i + 1, 2j + 1); rows from source rows on pages not held are 0,
// read from nothing.
template <int kSide, class TTileImage, class MipPixel, int kHalf>
void ReduceBlock(const TTileImage& tile, MipPixel (&block)[kHalf][kHalf]) {
  const uint64_t held = HeldPages(tile);
  if constexpr (std::is_same_v<TTileImage, CImage32>) {
    ReduceRows32<kSide>(
        tile, held, kHalf, kHalf, [&](int j) { return block[j]; },
        [&](int j) { std::fill_n(block[j], kHalf, 0u); });
  } else {
    for (int j = 0; j < kHalf; ++j) {
      if (!PageHeld(held, 2 * j, RowsPerPage<TTileImage, kSide>())) {
        std::fill_n(block[j], kHalf, MipPixel(0));
        continue;
      }
      for (int i = 0; i < kHalf; ++i)
        block[j][i] = TileDepth<TTileImage>::Reduce2x2(tile, 2 * i, 2 * j);
    }
  }
}

// A tile's one reduced value when it is uniform. A tile with a page not held
// is uniform only as zeros, which its reductions give too, so it is not read.
template <int kSide, class TTileImage, class MipPixel>
bool UniformTile(const TTileImage& tile, MipPixel& v) {
  return AllHeld<kSide>(HeldPages(tile), TileRowBytes<TTileImage, kSide>()) &&
         TileDepth<TTileImage>::UniformMip(tile, v);
}

// The value a uniform 32-bit source tile (c, r) fills its block with. The
// means of a value of alpha 0 with colour bytes are 0; a uniform tile keeps
// the value itself. A level kept in tiles smaller than 128 pixels keeps it
// only where the whole 128 x 128 block of the level it lies in is inside
// the level and of that one value, as a 128-pixel tile of it would be.
template <class TSrc>
uint32_t UniformFill32(const TSrc& src, int c, int r, uint32_t u) {
  constexpr int kSide = TSrc::kTileSide;
  if constexpr (kSide >= 128) {
    return u;
  } else {
    if (!u || u >> 24) return u;
    constexpr int kPer = 128 / kSide;
    const int c0 = c / kPer * kPer, r0 = r / kPer * kPer;
    if (src.Width() < (c0 + kPer) * kSide || src.Height() < (r0 + kPer) * kSide) return 0;
    for (int j = 0; j < kPer; ++j)
      for (int i = 0; i < kPer; ++i) {
        const auto* t = src.GetTile(c0 + i, r0 + j);
        uint32_t v = 0;
        if (!t || !UniformTile<kSide>(*t, v) || v != u) return 0;
      }
    return u;
  }
}

// Where source tile (c, r)'s block of S / 2 pixels lands in a target of
// tile side T: the target tile and the block's offset inside it.
template <int kSrcSide, int kDstSide>
struct TBlockPlace {
  static constexpr int kHalf = kSrcSide / 2;
  static_assert(kDstSide == kHalf || kDstSide == kSrcSide);
  // Source tiles per target tile side: 1 (a whole target tile) or 2.
  static constexpr int kPerTarget = kDstSide / kHalf;
  int tc, tr, ox, oy;
  TBlockPlace(int c, int r)
      : tc(c / kPerTarget),
        tr(r / kPerTarget),
        ox((c % kPerTarget) * kHalf),
        oy((r % kPerTarget) * kHalf) {}
};

// One source tile (c, r) reduced into its 64 x 64 block of the target.
// A uniform tile is one fill. Otherwise the block is reduced aside and
// written straight into the target tile, pixels beyond the target's size
// left alone; a target tile is created only when the block holds anything.
// Where the target tile exists every value is written, zeros included: a
// fresh build has just emptied the level, and a refresh must overwrite.
template <int kSide, class TTileImage, class TDst>
void ReduceTileInto(const TTileImage& tile, int c, int r, TDst& dst) {
  using Depth = TileDepth<TTileImage>;
  using MipPixel = typename Depth::MipPixel;
  constexpr int kHalf = kSide / 2;
  MipPixel uniform;
  if (UniformTile<kSide>(tile, uniform)) {
    FillRect(dst, c * kHalf, r * kHalf, kHalf, kHalf, uniform);
    return;
  }
  // Only the part inside the target counts: a block that lands beyond it
  // (pixels past the source's edge) creates no tile.
  const int x0 = c * kHalf, y0 = r * kHalf;
  const int w = std::min(kHalf, dst.Width() - x0), h = std::min(kHalf, dst.Height() - y0);
  if (w <= 0 || h <= 0) return;
  MipPixel block[kHalf][kHalf];
  ReduceBlock<kSide>(tile, block);
  MipPixel any = 0;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) any |= block[j][i];
  const TBlockPlace<kSide, TDst::kTileSide> at(c, r);
  auto* out = dst.GetTile(at.tc, at.tr);
  if (!out) {
    if (!any) return;
    out = dst.GetOrCreateTile(at.tc, at.tr);
    if (!out) return;
  }
  const int ox = at.ox, oy = at.oy;
  for (int j = 0; j < h; ++j) {
    uint8_t* row = TileDepth<typename TDst::Image>::Row(*out, oy + j) + ox * sizeof(MipPixel);
    std::memcpy(row, block[j], w * sizeof(MipPixel));
  }
}

// The source tiles of target tile (tc, tr): one, or 2 x 2 in row order.
// Missing ones are null.
template <class TSrc, int kDstSide>
struct TSourcesOf {
  static constexpr int kSide = TSrc::kTileSide;
  static constexpr int kPer = TBlockPlace<kSide, kDstSide>::kPerTarget;
  static constexpr int kCount = kPer * kPer;
  const typename TSrc::Image* tile[kCount];
  TSourcesOf(const TSrc& src, int tc, int tr) {
    for (int q = 0; q < kCount; ++q)
      tile[q] = src.GetTile(kPer * tc + q % kPer, kPer * tr + q / kPer);
  }
  bool None() const {
    for (const auto* t : tile)
      if (t) return false;
    return true;
  }
  static int OffsetX(int q) { return (q % kPer) * (kSide / 2); }
  static int OffsetY(int q) { return (q / kPer) * (kSide / 2); }
};

// Whether every block of a target tile that lies inside the level (wIn x
// hIn of it) comes from a source tile holding all its pages (held[q]).
template <class TSources, int kN>
bool WholeQuadrants(const TSources& from, const uint64_t (&held)[kN], int wIn, int hIn) {
  using TImage = std::remove_cv_t<std::remove_pointer_t<decltype(from.tile[0])>>;
  constexpr int kSide = TSources::kSide;
  for (int q = 0; q < kN; ++q) {
    const bool inside = TSources::OffsetX(q) < wIn && TSources::OffsetY(q) < hIn;
    if (inside && (!from.tile[q] || !AllHeld<kSide>(held[q], TileRowBytes<TImage, kSide>())))
      return false;
  }
  return true;
}

// Level tile (tc, tr) of a 32-bit rebuild, from its source tiles, as the
// pixel-wise build over an emptied level leaves it: inside the level each
// block holds its source's reduction (a uniform source its one value), zero
// where the source is missing; pixels beyond the level are 0; a tile whose
// inside holds nothing is not kept. The tile is reused when present, and
// every row that may hold something else than its new value is written, so a
// new ordinary tile is not cleared first and a lazy one is written only where
// its sources hold something. Touches only this cell of the target, so tiles
// may be built on several threads.
template <class TSrc, class TDst>
void BuildTile32(const TSrc& src, TDst& dst, int tc, int tr) {
  constexpr int kSrcSide = TSrc::kTileSide, kDstSide = TDst::kTileSide, kHalf = kSrcSide / 2;
  using TSources = TSourcesOf<TSrc, kDstSide>;
  const TSources from(src, tc, tr);
  if (from.None()) {
    dst.FreeTile(tc, tr);
    return;
  }
  constexpr int kSrcRowsPerPage = RowsPerPage<CImage32, kSrcSide>();
  constexpr int kDstRowsPerPage = RowsPerPage<CImage32, kDstSide>();
  const int wIn = std::min(kDstSide, dst.Width() - tc * kDstSide);
  const int hIn = std::min(kDstSide, dst.Height() - tr * kDstSide);
  uint64_t held[TSources::kCount];
  for (int q = 0; q < TSources::kCount; ++q) held[q] = from.tile[q] ? HeldPages(*from.tile[q]) : 0;
  const bool made = !dst.TileSlot(tc, tr);
  CImage32* made32 = nullptr;
  if (made) {
    // A tile all of whose blocks come from whole sources is written whole:
    // an ordinary block, on huge pages, costs it less.
    CLazyTileBlocks lazy(!WholeQuadrants(from, held, wIn, hIn));
    made32 = dst.GetOrCreateTileForOverwrite(tc, tr);
  }
  CImage32& out = made ? *made32 : *dst.TileSlot(tc, tr);
  const uint64_t stale = StalePages(out, made);
  uint32_t any = 0;
  for (int q = 0; q < TSources::kCount; ++q) {
    const int ox = TSources::OffsetX(q), oy = TSources::OffsetY(q);
    const int w = std::clamp(wIn - ox, 0, kHalf), h = std::clamp(hIn - oy, 0, kHalf);
    const CImage32* tile = w > 0 && h > 0 ? from.tile[q] : nullptr;
    // A tile with a page not held is uniform only as zeros, which its means give too.
    uint32_t uniform = 0;
    const bool isUniform =
        tile && AllHeld<kSrcSide>(held[q], kSrcSide * 4) && tile->IsUniform(uniform);
    if (isUniform)
      uniform = UniformFill32(src, TSources::kPer * tc + q % TSources::kPer,
                              TSources::kPer * tr + q / TSources::kPer, uniform);
    const CImage32* next = nullptr;
    for (int n = q + 1; n < TSources::kCount && !next; ++n) next = from.tile[n];
    for (int j = 0; j < kHalf; ++j) {
      uint32_t* row = out.RowAddress(oy + j) + ox;
      const bool rowStale = PageHeld(stale, oy + j, kDstRowsPerPage);
      int done = 0;
      if (tile && j < h) {
        if (isUniform) {
          if (uniform) {
            std::fill_n(row, w, uniform);
          } else if (rowStale) {
            ClearHeld(row, w);
          }
          any |= uniform;
          done = w;
        } else if (PageHeld(held[q], 2 * j, kSrcRowsPerPage)) {
          // Eight row pairs ahead, running on into the next source tile.
          if (j + 8 < kHalf) {
            PrefetchRows(tile->RowAddress(2 * j + 16), 2 * kSrcSide);
          } else if (next) {
            PrefetchRows(next->RowAddress(2 * (j + 8 - kHalf)), 2 * kSrcSide);
          }
          MeanRow2x2(tile->RowAddress(2 * j), tile->RowAddress(2 * j + 1), row, w);
          if (!any)
            for (int i = 0; i < w; ++i) any |= row[i];
          done = w;
        }
      }
      if (rowStale) ClearHeld(row + done, kHalf - done);
    }
  }
  if (!any) dst.FreeTile(tc, tr);
}

// The refresh of one source tile's block of the target (source tile (c, r),
// null when missing), as the pixel-wise refresh writes it: inside the target
// the block's values, zeros included, go into a present target tile (zeros
// only over its pages that may hold something else); a missing one is
// created only for a non-zero value. Touches only the one target cell, so
// different target tiles may be refreshed at once.
template <int kSide, class TSrc, class TDst>
void RefreshBlock(const TSrc& src, int c, int r, TDst& dst) {
  using TTileImage = typename TSrc::Image;
  const TTileImage* tile = src.GetTile(c, r);
  using Depth = TileDepth<TTileImage>;
  using MipPixel = typename Depth::MipPixel;
  using TOut = typename TDst::Image;
  constexpr int kHalf = kSide / 2;
  const int x0 = c * kHalf, y0 = r * kHalf;
  const int w = std::min(kHalf, dst.Width() - x0), h = std::min(kHalf, dst.Height() - y0);
  if (w <= 0 || h <= 0) return;
  const TBlockPlace<kSide, TDst::kTileSide> at(c, r);
  const int tc = at.tc, tr = at.tr, ox = at.ox, oy = at.oy;
  auto* out = dst.GetTile(tc, tr);
  uint64_t stale = out ? HeldPages(*out) : 0;
  auto rowOf = [&](int j) {
    return reinterpret_cast<MipPixel*>(TileDepth<TOut>::Row(*out, oy + j)) + ox;
  };
  auto rowStale = [&](int j) {
    return PageHeld(stale, oy + j, RowsPerPage<TOut, TDst::kTileSide>());
  };
  auto make = [&] {
    out = dst.GetOrCreateTile(tc, tr);
    stale = StalePages(*out, true);
  };
  MipPixel uniform = 0;
  if (!tile || UniformTile<kSide>(*tile, uniform)) {
    if constexpr (std::is_same_v<TTileImage, CImage32>)
      if (tile) uniform = UniformFill32(src, c, r, uniform);
    if (!out) {
      if (!uniform) return;
      make();
    }
    if (uniform) TakeRowPages(*out, oy, h, stale, [](int) { return true; });
    for (int j = 0; j < h; ++j)
      if (uniform) {
        std::fill_n(rowOf(j), w, uniform);
      } else if (rowStale(j)) {
        ClearHeld(rowOf(j), w);
      }
    return;
  }
  if constexpr (std::is_same_v<TTileImage, CImage32>) {
    // Straight into a present tile that holds every page; a lazy one gets
    // the block below, so that rows of zeros take no page.
    if (out && stale == ~uint64_t{0}) {
      ReduceRows32<kSide>(
          *tile, HeldPages(*tile), w, h, [&](int j) { return rowOf(j); },
          [&](int j) {
            if (rowStale(j)) ClearHeld(rowOf(j), w);
          });
      return;
    }
  }
  MipPixel block[kHalf][kHalf];
  ReduceBlock<kSide>(*tile, block);
  if (!out) {
    MipPixel any = 0;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) any |= block[j][i];
    if (!any) return;
    make();
  }
  TakeRowPages(*out, oy, h, stale, [&](int j) {
    MipPixel any = 0;
    for (int i = 0; i < w; ++i) any |= block[j][i];
    return any != 0;
  });
  for (int j = 0; j < h; ++j) {
    if (!rowStale(j)) {
      MipPixel any = 0;
      for (int i = 0; i < w; ++i) any |= block[j][i];
      if (!any) continue;
    }
    std::memcpy(rowOf(j), block[j], w * sizeof(MipPixel));
  }
}

// Work of fewer source tiles than this stays on the calling thread: handing
// it out would cost more than it saves (a stroke's refreshes are this small).
constexpr int kParallelTiles = 16;

// Target tile rows on as many threads as there are; each body call owns
// whole rows of target tiles.
// Level tiles are made lazy on every thread that makes them.
template <class Body>
void ForTargetRows(int first, int last, int tilesPerRow, Body body) {
  if ((last - first) * tilesPerRow < kParallelTiles) {
    for (int r = first; r < last; ++r) body(r);
    return;
  }
  ParallelFor(first, last, 1, [&](int r0, int r1) {
    CLazyTileBlocks lazy;
    for (int r = r0; r < r1; ++r) body(r);
  });
}

template <class TSrc, class TDst>
void ReducePixelwise(const TSrc& src, TDst& dst) {
  dst.FreeAllTiles();
  for (int r = 0; r < src.TileRows(); ++r)
    for (int c = 0; c < src.TileCols(); ++c)
      if (const auto* tile = src.TileSlot(c, r)) ReduceTileInto<TSrc::kTileSide>(*tile, c, r, dst);
}

// The S / 2 rows of a source tile's block from its S rows taken in pairs,
// at (ox, oy) of the target tile. Source rows on pages not held give zeros,
// written only over target rows on stale pages; `written` gets the target
// pages written.
template <int kSide, int kOutSide>
void ReduceQuadrant(const CImage8& tile, CImage8& out, int ox, int oy, uint64_t stale,
                    uint64_t& written) {
  using Depth = TileDepth<CImage8>;
  constexpr int kHalf = kSide / 2;
  constexpr int kSrcRowsPerPage = RowsPerPage<CImage8, kSide>();
  constexpr int kRowsPerPage = RowsPerPage<CImage8, kOutSide>();
  const uint64_t held = HeldPages(tile);
  for (int j = 0; j < kHalf; ++j) {
    uint8_t* o = Depth::Row(out, oy + j) + ox;
    if (!PageHeld(held, 2 * j, kSrcRowsPerPage)) {
      if (PageHeld(stale, oy + j, kRowsPerPage)) ClearHeld(o, kHalf);
      continue;
    }
    written |= uint64_t{1} << ((oy + j) / kRowsPerPage);
    const uint8_t* a = Depth::Row(tile, 2 * j);
    const uint8_t* b = Depth::Row(tile, 2 * j + 1);
    for (int i = 0; i < kHalf; ++i) o[i] = MeanValue2x2(a + 2 * i, b + 2 * i);
  }
}

template <int kSide, int kOutSide>
void ReduceQuadrant(const CImage1& tile, CImage8& out, int ox, int oy, uint64_t /*stale*/,
                    uint64_t& written) {
  using Depth = TileDepth<CImage1>;
  constexpr int kHalf = kSide / 2;
  constexpr int kRowsPerPage = RowsPerPage<CImage8, kOutSide>();
  static constexpr uint8_t kPairBits[4] = {0, 1, 1, 2};
  for (int j = 0; j < kHalf; ++j) {
    written |= uint64_t{1} << ((oy + j) / kRowsPerPage);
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
// rounded-up side reaches past this one. Rows on pages in `dirty` only: the
// others read as zeros already.
template <int kSide>
void ClearBeyondImage(CImage8& tile, int w, int h, uint64_t dirty) {
  using Depth = TileDepth<CImage8>;
  constexpr int kRowsPerPage = RowsPerPage<CImage8, kSide>();
  for (int y = 0; y < kSide; ++y) {
    if (!PageHeld(dirty, y, kRowsPerPage)) continue;
    if (y >= h) {
      ClearHeld(Depth::Row(tile, y), kSide);
    } else if (w < kSide) {
      ClearHeld(Depth::Row(tile, y) + w, kSide - w);
    }
  }
}

template <class TSrc, class TDst>
void ReduceByQuadrants(const TSrc& src, TDst& dst) {
  constexpr int kSrcSide = TSrc::kTileSide, kDstSide = TDst::kTileSide, kHalf = kSrcSide / 2;
  constexpr int kRowsPerPage = RowsPerPage<CImage8, kDstSide>();
  using TSources = TSourcesOf<TSrc, kDstSide>;
  ForTargetRows(0, dst.TileRows(), TSources::kCount * dst.TileCols(), [&](int r) {
    for (int c = 0; c < dst.TileCols(); ++c) {
      const TSources from(src, c, r);
      if (from.None()) {
        dst.FreeTile(c, r);
        continue;
      }
      // Every pixel that may differ from its new value is written below:
      // blocks, then what lies beyond.
      uint64_t held[TSources::kCount];
      for (int q = 0; q < TSources::kCount; ++q)
        held[q] = from.tile[q] ? HeldPages(*from.tile[q]) : 0;
      const bool made = !dst.TileSlot(c, r);
      CImage8* made8 = nullptr;
      if (made) {
        CLazyTileBlocks lazy(
            !WholeQuadrants(from, held, dst.Width() - c * kDstSide, dst.Height() - r * kDstSide));
        made8 = dst.GetOrCreateTileForOverwrite(c, r);
      }
      CImage8& out = made ? *made8 : *dst.TileSlot(c, r);
      const uint64_t stale = StalePages(out, made);
      uint64_t written = 0;
      for (int q = 0; q < TSources::kCount; ++q) {
        const int ox = TSources::OffsetX(q), oy = TSources::OffsetY(q);
        if (from.tile[q]) {
          ReduceQuadrant<kSrcSide, kDstSide>(*from.tile[q], out, ox, oy, stale, written);
        } else {
          for (int j = 0; j < kHalf; ++j)
            if (PageHeld(stale, oy + j, kRowsPerPage))
              ClearHeld(TileDepth<CImage8>::Row(out, oy + j) + ox, kHalf);
        }
      }
      ClearBeyondImage<kDstSide>(out, dst.Width() - c * kDstSide, dst.Height() - r * kDstSide,
                                 stale | written);
    }
  });
}

template <class TSrc>
auto Reduce2x2At(const TSrc& image, int x, int y) {
  using Depth = typename TSrc::Depth;
  constexpr int kSide = TSrc::kTileSide;
  const auto* tile = image.TileAtPixel(x, y);
  return tile ? Depth::Reduce2x2(*tile, x & (kSide - 1), y & (kSide - 1))
              : typename Depth::MipPixel(0);
}

// The held pages of the few tiles a small refresh meets, each asked once.
// Room for every tile a small refresh meets: up to 4 x 4 64-pixel sources
// and 3 x 3 targets. The last one found is asked first: neighbouring blocks
// mostly share a tile.
struct THeldPagesSeen {
  static constexpr int kSlots = 32;
  const void* tiles[kSlots] = {};
  uint64_t pages[kSlots] = {};
  int count = 0, last = 0;
  template <class TImage>
  uint64_t Of(const TImage& tile) {
    if (count && tiles[last] == &tile) return pages[last];
    for (int i = 0; i < count; ++i)
      if (tiles[i] == &tile) return pages[last = i];
    const uint64_t held = HeldPages(tile);
    last = count < kSlots ? count++ : kSlots - 1;
    tiles[last] = &tile;
    pages[last] = held;
    return held;
  }
};

// Rects with w + h below this many source pixels are refreshed pixel by pixel.
constexpr int kSmallRefresh = 256;

// A refresh of a rect with w + h < 256 source pixels, pixel by pixel: blocks
// start on even pixels, and an odd edge pulls in its partner. Source rows on
// pages not held give 0, read from nothing; a 0 is written only over a
// target page that may hold something else. The new values are worked out
// first, so that the pages of lazy target tiles they need are taken at once.
template <class TSrc, class TDst>
void RefreshSmallRect(const TSrc& src, TDst& dst, const NRECT& rc) {
  using SrcImage = typename TSrc::Image;
  using DstImage = typename TDst::Image;
  using MipPixel = typename TSrc::Depth::MipPixel;
  constexpr int kSrcSide = TSrc::kTileSide, kSide = TDst::kTileSide;
  const int x0 = rc.x & ~1, y0 = rc.y & ~1;
  // Target pixels [tx0, tx1) x [ty0, ty1): w + h < 256 keeps them under
  // 128 x 64 (65 x 65 at most, over at most 3 x 3 64-pixel target tiles).
  const int tx0 = x0 >> 1, ty0 = y0 >> 1;
  const int tx1 = (rc.x + rc.width + 1) >> 1, ty1 = (rc.y + rc.height + 1) >> 1;
  const int tw = tx1 - tx0, th = ty1 - ty0;
  constexpr int kMaxValues = kSmallRefresh * kSmallRefresh / 8;
  if (tw <= 0 || th <= 0 || tw * th > kMaxValues) return;
  MipPixel values[kMaxValues];
  THeldPagesSeen seen;
  for (int j = 0; j < th; ++j) {
    const int yy = y0 + 2 * j;
    for (int i = 0; i < tw; ++i) {
      const int xx = x0 + 2 * i;
      const SrcImage* from = src.TileAtPixel(xx, yy);
      MipPixel v = 0;
      if (from && PageHeld(seen.Of(*from), yy & (kSrcSide - 1), RowsPerPage<SrcImage, kSrcSide>()))
        v = TileDepth<SrcImage>::Reduce2x2(*from, xx & (kSrcSide - 1), yy & (kSrcSide - 1));
      values[j * tw + i] = v;
    }
  }
  // Target tile by target tile (the rect meets at most 2 x 2 of them).
  const int tx1In = std::min(tx1, dst.Width()), ty1In = std::min(ty1, dst.Height());
  for (int tr = ty0 / kSide; tr * kSide < ty1In; ++tr)
    for (int tc = tx0 / kSide; tc * kSide < tx1In; ++tc) {
      const int cx0 = std::max(tx0, tc * kSide), cx1 = std::min(tx1In, (tc + 1) * kSide);
      const int cy0 = std::max(ty0, tr * kSide), cy1 = std::min(ty1In, (tr + 1) * kSide);
      auto rowAny = [&](int y) {
        MipPixel any = 0;
        const MipPixel* v = values + (y - ty0) * tw + (cx0 - tx0);
        for (int i = 0; i < cx1 - cx0; ++i) any |= v[i];
        return any != 0;
      };
      DstImage* out = dst.GetTile(tc, tr);
      uint64_t stale = 0;
      if (out) {
        stale = seen.Of(*out);
      } else {
        bool any = false;
        for (int y = cy0; y < cy1 && !any; ++y) any = rowAny(y);
        if (!any) continue;
        out = dst.GetOrCreateTile(tc, tr);
        if (!out) continue;
        stale = StalePages(*out, true);
      }
      TakeRowPages(*out, cy0 & (kSide - 1), cy1 - cy0, stale,
                   [&](int j) { return rowAny(cy0 + j); });
      for (int y = cy0; y < cy1; ++y) {
        const bool rowStale = PageHeld(stale, y & (kSide - 1), RowsPerPage<DstImage, kSide>());
        const MipPixel* v = values + (y - ty0) * tw + (cx0 - tx0);
        auto* row = reinterpret_cast<MipPixel*>(TileDepth<DstImage>::Row(*out, y & (kSide - 1)));
        for (int x = cx0; x < cx1; ++x, ++v)
          if (*v || rowStale) row[x & (kSide - 1)] = *v;
      }
    }
}

template <class TSrc, class TDst>
void RefreshImpl(const TSrc& src, TDst& dst, int x, int y, int w, int h, int baseW, int baseH) {
  NRECT rc(x, y, w, h);
  if (!ClipRectToSize({baseW, baseH}, rc)) return;
  if (rc.width < 2) rc.width = 2;
  if (rc.height < 2) rc.height = 2;
  if (rc.width + rc.height < kSmallRefresh) {
    RefreshSmallRect(src, dst, rc);
    return;
  }
  constexpr int kSide = TSrc::kTileSide;
  constexpr int kPer = TBlockPlace<kSide, TDst::kTileSide>::kPerTarget;
  rc.AlignToGridXY(kSide, kSide);
  rc.DivideBy(kSide);
  // The source tile rows that share a target tile row: one task each.
  const int r0 = rc.y, r1 = rc.y + rc.height;
  ForTargetRows(r0 / kPer, (r1 + kPer - 1) / kPer, kPer * rc.width, [&](int t) {
    for (int r = std::max(r0, kPer * t); r < std::min(r1, kPer * t + kPer); ++r)
      for (int c = rc.x; c < rc.x + rc.width; ++c) RefreshBlock<kSide>(src, c, r, dst);
  });
}

}  // namespace

uint32_t Average2x2At(const CImageTile32& image, int x, int y) { return Reduce2x2At(image, x, y); }
uint8_t Average2x2At(const CImageTile8& image, int x, int y) { return Reduce2x2At(image, x, y); }
uint8_t Coverage2x2At(const CImageTile1& image, int x, int y) { return Reduce2x2At(image, x, y); }

template <class TSrc, class TDst>
void ReduceLevel(const TSrc& src, TDst& dst) {
  CLazyTileBlocks lazy;
  if constexpr (TSrc::Depth::kIsColor) {
    constexpr int kSources = TSourcesOf<TSrc, TDst::kTileSide>::kCount;
    ForTargetRows(0, dst.TileRows(), kSources * dst.TileCols(), [&](int r) {
      for (int c = 0; c < dst.TileCols(); ++c) BuildTile32(src, dst, c, r);
    });
  } else {
    ReducePixelwise(src, dst);
  }
}

template <class TSrc, class TMid>
void ReduceTwoLevels(const TSrc& src, TMid& mid, TMid& dst) {
  CLazyTileBlocks lazy;
  // Blocks of 2 x 2 cells of mid, each with the cell of dst they reduce
  // into (and cells of either level that have no partner in the other).
  const int cols = std::max((mid.TileCols() + 1) / 2, dst.TileCols());
  const int rows = std::max((mid.TileRows() + 1) / 2, dst.TileRows());
  const auto block = [&](int b) {
    const int bc = b % cols, br = b / cols;
    for (int q = 0; q < 4; ++q) {
      const int c = 2 * bc + (q & 1), r = 2 * br + (q >> 1);
      if (c < mid.TileCols() && r < mid.TileRows()) BuildTile32(src, mid, c, r);
    }
    if (bc < dst.TileCols() && br < dst.TileRows()) BuildTile32(mid, dst, bc, br);
  };
  if (4 * cols * rows < kParallelTiles) {
    for (int b = 0; b < cols * rows; ++b) block(b);
    return;
  }
  ParallelFor(0, cols * rows, 1, [&](int b0, int b1) {
    CLazyTileBlocks lazy;
    for (int b = b0; b < b1; ++b) block(b);
  });
}

template <class TSrc, class TDst>
void ReduceLevelByTiles(const TSrc& src, TDst& dst) {
  CLazyTileBlocks lazy;
  // Below 128 pixels (the base's tile side, whatever the level's) a level
  // reduces pixel by pixel, so a block of zeros keeps no tile.
  constexpr int kSmallSide = 128;
  if (!TSrc::Depth::kIsBits && (src.Width() < kSmallSide || src.Height() < kSmallSide)) {
    ReducePixelwise(src, dst);
    return;
  }
  ReduceByQuadrants(src, dst);
}

template <class TSrc, class TDst>
void RefreshReducedRect(const TSrc& src, TDst& dst, int x, int y, int w, int h, int baseWidth,
                        int baseHeight) {
  CLazyTileBlocks lazy;
  RefreshImpl(src, dst, x, y, w, h, baseWidth, baseHeight);
}

#define KV_REDUCE(TSrc, TDst)                    \
  template void ReduceLevel(const TSrc&, TDst&); \
  template void RefreshReducedRect(const TSrc&, TDst&, int, int, int, int, int, int);
KV_REDUCE(CImageTile32, CImageTile32)
KV_REDUCE(CImageTile32, CLevelTile32)
KV_REDUCE(CLevelTile32, CLevelTile32)
KV_REDUCE(CImageTile8, CImageTile8)
KV_REDUCE(CImageTile8, CLevelTile8)
KV_REDUCE(CLevelTile8, CLevelTile8)
KV_REDUCE(CImageTile1, CImageTile8)
KV_REDUCE(CImageTile1, CLevelTile8)
#undef KV_REDUCE
template void ReduceTwoLevels(const CImageTile32&, CImageTile32&, CImageTile32&);
template void ReduceTwoLevels(const CImageTile32&, CLevelTile32&, CLevelTile32&);
template void ReduceTwoLevels(const CLevelTile32&, CLevelTile32&, CLevelTile32&);
template void ReduceLevelByTiles(const CImageTile8&, CImageTile8&);
template void ReduceLevelByTiles(const CImageTile8&, CLevelTile8&);
template void ReduceLevelByTiles(const CLevelTile8&, CLevelTile8&);
template void ReduceLevelByTiles(const CImageTile1&, CImageTile8&);
template void ReduceLevelByTiles(const CImageTile1&, CLevelTile8&);

}  // namespace gesk
