#include "image/TileBlit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "base/Parallel.h"
#include "image/BlendKinds.h"
#include "image/BlitRows.h"
#include "image/BltTable.h"
#include "image/RowCompositors.h"

namespace gesk {
namespace {

using blitrows::Compose1;
using blitrows::Compose1To32;
using blitrows::Compose32;
using blitrows::Compose8;
using blitrows::Compose8To32;
using blitrows::ForEachTileRun;
using blitrows::GatherRow;
using blitrows::MarkRow;
using blitrows::Px32;
using blitrows::SizeOf;
using blitrows::ZeroKeepsTarget1;
using blitrows::ZeroKeepsTarget1To32;
using blitrows::ZeroKeepsTarget32;
using blitrows::ZeroKeepsTarget8;
using blitrows::ZeroKeepsTarget8To32;

// Rows per piece of work when rows of w pixels are spread over threads:
// enough pixels that a small blit stays on the calling thread.
int RowsPerPiece(int w) { return std::max(8, (1 << 16) / std::max(1, w)); }

// Source rows are read ahead this many rows down their tiles: a row of an
// image reads a piece of each of many tiles, which the processor does not
// take for streams it would fetch ahead by itself.
constexpr int kReadAheadRows = 2;

// Calls part(tileRow, tx, x, n) for each stretch [x, x + n) of [sx, sx + w)
// on row y that lies in a present source tile, tileRow being that tile's row
// and tx the stretch's start within it; returns whether there was any. The
// compositors then read the tiles where they are instead of a gathered copy.
template <class TTiles, class Part>
bool ForEachTilePart(const TTiles& src, int sx, int y, int w, Part part) {
  constexpr int kSide = TTiles::kTileSide;
  const int r = y / kSide, ty = y % kSide, end = sx + w;
  bool any = false;
  for (int c = sx / kSide; c * kSide < end; ++c) {
    const auto* tile = src.TileSlot(c, r);
    if (!tile) continue;
    if (ty + kReadAheadRows < kSide) {
      const uint8_t* ahead = TTiles::Depth::Row(*tile, ty + kReadAheadRows);
      for (int b = 0; b < TTiles::kTileRowBytes; b += 64) __builtin_prefetch(ahead + b);
    }
    const int x0 = std::max(c * kSide, sx), x1 = std::min((c + 1) * kSide, end);
    part(TTiles::Depth::Row(*tile, ty), x0 - c * kSide, x0, x1 - x0);
    any = true;
  }
  return any;
}

// Whether every tile under the rect (inside the image) is there.
template <class TTiles>
bool AllTilesPresent(const TTiles& tiles, int x, int y, int w, int h) {
  constexpr int kSide = TTiles::kTileSide;
  for (int r = y / kSide; r * kSide < y + h; ++r)
    for (int c = x / kSide; c * kSide < x + w; ++c)
      if (!tiles.TileSlot(c, r)) return false;
  return true;
}

// The rows of a clipped blit: target row i takes source row i + sy - dy.
// compose(srcRow, sx, dstRow, dx, w) works on raw row bytes.
// A row is skipped, unmarked, when the kind skips empty sources and
// RowHasTiles finds no tile under its span; any other row is marked, and
// composited in runs of present tiles when zeros keep the target
// (zeroKeeps), else over the whole span.
template <class TDst, class TSrc, class Compose>
bool BlitTileRows(TDst& dst, int dx, int dy, TSrc& src, int sx, int sy, int w, int h, int kind,
                  bool zeroKeeps, bool marked, Compose compose) {
  NRECT& bounds = GetBltBounds();
  if (marked) bounds.Clear();
  TBltRect r{sx, sy, w, h, dx, dy};
  if (!ClipBlitRect(SizeOf(src), SizeOf(dst), r)) return false;
  const bool skip = BltKindSkipsEmptySource(kind);

  // Source and target share one row buffer when they are the same image:
  // the source row is set aside before the target row is loaded over it,
  // and a target below its source is walked bottom-up.
  const bool self = static_cast<const void*>(&dst) == static_cast<const void*>(&src);
  std::vector<uint32_t> aside;
  if (self) aside.resize((src.RowBufferSize() + 3) / 4);
  const bool upward = self && r.dy > r.sy;

  // Over a target whose tiles are all there, the runs of present source
  // tiles are composed straight into the target tiles and no tile appears,
  // so bands of rows run on any thread; the rows are marked afterwards in
  // order.
  if (skip && zeroKeeps && !self && AllTilesPresent(dst, r.dx, r.dy, r.w, r.h)) {
    constexpr int kSide = TDst::kTileSide;
    std::vector<char> written(r.h, 0);
    ParallelFor(0, r.h, RowsPerPiece(r.w), [&](int first, int last) {
      for (int n = first; n < last; ++n) {
        const int i = r.dy + n, row = i + r.sy - r.dy;
        if (!src.RowHasTiles(r.sx, row, r.w)) continue;
        written[n] = 1;
        const int tr = i / kSide, ty = i % kSide;
        ForEachTileRun(src, r.sx, row, r.w, [&](int x, int count) {
          for (int t0 = r.dx + (x - r.sx), end = t0 + count; t0 < end;) {
            const int tc = t0 / kSide, t1 = std::min(end, (tc + 1) * kSide);
            const int from = r.sx + (t0 - r.dx);
            uint8_t* tileRow = TDst::Depth::Row(*dst.TileSlot(tc, tr), ty);
            ForEachTilePart(src, from, row, t1 - t0,
                            [&](const uint8_t* srcRow, int at, int px, int count) {
                              compose(srcRow, at, tileRow, t0 - tc * kSide + (px - from), count);
                            });
            t0 = t1;
          }
        });
      }
    });
    if (marked)
      for (int n = 0; n < r.h; ++n)
        if (written[n]) MarkRow(bounds, r.dx, r.dy + n, r.w);
    return true;
  }

  for (int n = 0; n < r.h; ++n) {
    const int i = upward ? r.dy + r.h - 1 - n : r.dy + n;
    const int row = i + r.sy - r.dy;
    auto blitSpan = [&](int x, int count) {
      const int tx = r.dx + (x - r.sx);
      src.LoadRow(x, row, count);
      const uint8_t* srcRow = src.RowBuffer();
      if (self) {
        std::memcpy(aside.data(), srcRow, src.RowBufferSize());
        srcRow = reinterpret_cast<const uint8_t*>(aside.data());
      }
      dst.LoadRow(tx, i, count);
      compose(srcRow, x, dst.RowBuffer(), tx, count);
      dst.StoreRow(tx, i, count);
    };
    // A run of present source tiles is composed from the source tiles
    // straight into the target tiles that exist. Under a missing target tile
    // the run is composed over zeros in the row buffer and stored, which
    // creates the tile only when the result holds data.
    auto blitRun = [&](int x, int count) {
      constexpr int kSide = TDst::kTileSide;
      const int tr = i / kSide, ty = i % kSide;
      for (int t0 = r.dx + (x - r.sx), end = t0 + count; t0 < end;) {
        const int tc = t0 / kSide, t1 = std::min(end, (tc + 1) * kSide);
        const int from = r.sx + (t0 - r.dx);  // source pixel under t0
        if (auto* tile = dst.TileSlot(tc, tr)) {
          uint8_t* tileRow = TDst::Depth::Row(*tile, ty);
          ForEachTilePart(src, from, row, t1 - t0,
                          [&](const uint8_t* srcRow, int at, int px, int n) {
                            compose(srcRow, at, tileRow, t0 - tc * kSide + (px - from), n);
                          });
        } else {
          std::memset(dst.RowBuffer() + tc * TDst::kTileRowBytes, 0, TDst::kTileRowBytes);
          ForEachTilePart(src, from, row, t1 - t0,
                          [&](const uint8_t* srcRow, int at, int px, int n) {
                            compose(srcRow, at, dst.RowBuffer(), t0 + (px - from), n);
                          });
          dst.StoreRow(tc * kSide, i, 0);  // this tile's segment alone
        }
        t0 = t1;
      }
    };
    if (skip && !src.RowHasTiles(r.sx, row, r.w)) continue;
    if (skip && zeroKeeps && !self)
      ForEachTileRun(src, r.sx, row, r.w, blitRun);
    else
      blitSpan(r.sx, r.w);
    if (marked) MarkRow(bounds, r.dx, i, r.w);
  }
  return true;
}

// The bounds of rows first..last (none when first < 0) of one span, each
// marked as MarkRow marks it: the rows between add nothing to them.
void MarkRowSpan(NRECT& bounds, int dx, int w, int first, int last) {
  if (first < 0) return;
  MarkRow(bounds, dx, first, w);
  if (last != first) MarkRow(bounds, dx, last, w);
}

// The rows of a blit flagged in written, marked.
void MarkRowsWritten(NRECT& bounds, const TBltRect& r, const std::vector<char>& written) {
  const auto first = std::find(written.begin(), written.end(), char(1));
  if (first == written.end()) return;
  // base() is one past the last flagged row.
  const auto last = std::find(written.rbegin(), written.rend(), char(1)).base() - 1;
  MarkRowSpan(bounds, r.dx, r.w, r.dy + int(first - written.begin()),
              r.dy + int(last - written.begin()));
}

// RowHasTiles over rows inside the source going down, asked once per row of
// tiles: for those rows its answer depends on the row of tiles alone.
template <class TTiles>
class CTileRowHasTiles {
 public:
  CTileRowHasTiles(const TTiles& src, int x, int w) : src_(src), x_(x), w_(w) {}
  bool operator()(int y) {
    const int tileRow = y / TTiles::kTileSide;
    if (tileRow != tileRow_) {
      tileRow_ = tileRow;
      has_ = src_.RowHasTiles(x_, y, w_);
    }
    return has_;
  }

 private:
  const TTiles& src_;
  int x_, w_;
  int tileRow_ = -1;
  bool has_ = false;
};

// The parts ForEachTilePart calls for, on rows of the source going down,
// found once per row of tiles: on each row of one row of tiles they lie in
// the same tiles at the same places, so a row reaches its parts from each
// tile's first row and row step without looking the tiles up again.
template <class TTiles>
class CTileRowParts {
 public:
  CTileRowParts(const TTiles& src, int x, int w) : src_(src), x_(x), w_(w) {}

  template <class Part>
  void ForEach(int y, Part part) {
    constexpr int kSide = TTiles::kTileSide;
    const int tileRow = y / kSide, ty = y % kSide;
    if (tileRow != tileRow_) Find(tileRow);
    for (const TPart& p : parts_) {
      const uint8_t* row = p.first + ty * p.step;
      if (ty + kReadAheadRows < kSide) {
        const uint8_t* ahead = row + kReadAheadRows * p.step;
        for (int b = 0; b < TTiles::kTileRowBytes; b += 64) __builtin_prefetch(ahead + b);
      }
      part(row, p.at, p.x, p.n);
    }
  }

 private:
  struct TPart {
    const uint8_t* first;  // the tile's row 0
    ptrdiff_t step;        // from one of its rows to the next
    int at, x, n;          // as ForEachTilePart gives them
  };

  void Find(int tileRow) {
    constexpr int kSide = TTiles::kTileSide;
    tileRow_ = tileRow;
    parts_.clear();
    const int end = x_ + w_;
    for (int c = x_ / kSide; c * kSide < end; ++c) {
      const auto* tile = src_.TileSlot(c, tileRow);
      if (!tile) continue;
      const uint8_t* first = TTiles::Depth::Row(*tile, 0);
      const int x0 = std::max(c * kSide, x_), x1 = std::min((c + 1) * kSide, end);
      parts_.push_back({first, TTiles::Depth::Row(*tile, 1) - first, x0 - c * kSide, x0, x1 - x0});
    }
  }

  const TTiles& src_;
  int x_, w_;
  int tileRow_ = -1;
  std::vector<TPart> parts_;
};

// A tiled image onto a flat 32-bit image, written in place; always marked.
template <class TSrc, class Compose>
bool DrawTileRows(CImage32& image, int dx, int dy, TSrc& src, int sx, int sy, int w, int h,
                  int kind, bool zeroKeeps, Compose compose) {
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  TBltRect r{sx, sy, w, h, dx, dy};
  if (!ClipBlitRect(SizeOf(src), SizeOf(image), r)) return false;
  const bool skip = BltKindSkipsEmptySource(kind);
  if (skip && zeroKeeps) {
    // Rows read the source tiles where they are and write their own target
    // row, so bands of rows run on any thread; the rows written are marked
    // afterwards in order.
    std::vector<char> written(r.h, 0);
    ParallelFor(0, r.h, RowsPerPiece(r.w), [&](int first, int last) {
      CTileRowHasTiles hasTiles(src, r.sx, r.w);
      CTileRowParts parts(src, r.sx, r.w);
      for (int n = first; n < last; ++n) {
        const int i = r.dy + n, row = i + r.sy - r.dy;
        uint8_t* target = reinterpret_cast<uint8_t*>(image.RowAddress(i));
        if (!hasTiles(row)) continue;
        written[n] = 1;
        parts.ForEach(row, [&](const uint8_t* tileRow, int at, int x, int count) {
          compose(tileRow, at, target, r.dx + (x - r.sx), count);
        });
      }
    });
    MarkRowsWritten(bounds, r, written);
    return true;
  }
  // Rows gathered into a buffer of this thread, not the tiles' own, so that
  // pictures made in bands on several threads may read the same tiles.
  thread_local std::vector<uint32_t> gathered;
  gathered.resize(size_t(src.RowBufferSize() + 3) / 4);
  uint8_t* buffer = reinterpret_cast<uint8_t*>(gathered.data());
  int first = -1, last = -1;
  CTileRowHasTiles hasTiles(src, r.sx, r.w);
  for (int i = r.dy; i < r.dy + r.h; ++i) {
    const int row = i + r.sy - r.dy;
    uint8_t* target = reinterpret_cast<uint8_t*>(image.RowAddress(i));
    if (skip && !hasTiles(row)) continue;
    GatherRow(src, r.sx, row, r.w, buffer);
    compose(buffer, r.sx, target, r.dx, r.w);
    if (first < 0) first = i;
    last = i;
  }
  MarkRowSpan(bounds, r.dx, r.w, first, last);
  return true;
}

template <class TTile, class Apply>
bool ApplyColorRows(TTile& dst, int x, int y, int w, int h, Apply apply) {
  NRECT r(x, y, w, h);
  if (!ClipRectToSize(SizeOf(dst), r)) return false;
  for (int i = r.y; i < r.y + r.height; ++i) {
    dst.LoadRow(r.x, i, r.width);
    apply(dst.RowBuffer(), r.x, r.width);
    dst.StoreRow(r.x, i, r.width);
  }
  return true;
}

// A colour or value stored over a rect of either tile size.
template <class TTile>
bool FillColourRows(TTile& dst, int x, int y, int w, int h, uint32_t colour) {
  TBltParamColor32 param;
  param.color = colour;
  return ApplyColorRows(dst, x, y, w, h, [&param](uint8_t* row, int rx, int n) {
    CompositeColorRow32(param, Px32(row), rx, n);
  });
}
template <class TTile>
bool FillValueRows(TTile& dst, int x, int y, int w, int h, uint8_t value) {
  TBltParamColor8 param;
  param.value = value;
  return ApplyColorRows(dst, x, y, w, h, [&param](uint8_t* row, int rx, int n) {
    CompositeColorRow8(param, row, rx, n);
  });
}

// One whole cell of a kind-0 copy between images of one size: the rows
// would write every byte of a target tile there (zeros without a source
// tile), and make a missing one only for a source row holding data.
template <class TTiles>
void CopyCell(TTiles& dst, TTiles& src, int col, int row) {
  using TImage = typename TTiles::Image;
  const TImage* from = src.TileSlot(col, row);
  TImage* to = dst.TileSlot(col, row);
  if (!from) {
    if (to) std::memset(to->Bits(), 0, size_t(to->Stride()) * to->Height());
    return;
  }
  const size_t bytes = size_t(from->Stride()) * from->Height();
  if (!to) {
    const uint8_t* bits = from->Bits();
    if (std::all_of(bits, bits + bytes, [](uint8_t b) { return b == 0; })) return;
    to = dst.GetOrCreateTileForOverwrite(col, row);
  }
  std::memcpy(to->Bits(), from->Bits(), bytes);
}

template <class TTiles, class TParam>
bool CopyRectByCells(TTiles& dst, TTiles& src, int x, int y, int w, int h) {
  const auto rows = [&](int rx, int ry, int rw, int rh) {
    return rw > 0 && rh > 0 && BlitRect(dst, TParam(), rx, ry, src, rx, ry, rw, rh);
  };
  if (&dst == &src || dst.Width() != src.Width() || dst.Height() != src.Height())
    return BlitRect(dst, TParam(), x, y, src, x, y, w, h);
  NRECT r(x, y, w, h);
  if (!ClipRectToSize(SizeOf(src), r)) return false;
  constexpr int kSide = TTiles::kTileSide;
  // The cells inside the clipped rect, and their bounds in pixels.
  const int c0 = (r.x + kSide - 1) / kSide, c1 = (r.x + r.width) / kSide;
  const int r0 = (r.y + kSide - 1) / kSide, r1 = (r.y + r.height) / kSide;
  if (c1 <= c0 || r1 <= r0) return rows(r.x, r.y, r.width, r.height);
  for (int row = r0; row < r1; ++row)
    for (int col = c0; col < c1; ++col) CopyCell(dst, src, col, row);
  const int x0 = c0 * kSide, x1 = c1 * kSide, y0 = r0 * kSide, y1 = r1 * kSide;
  rows(r.x, r.y, r.width, y0 - r.y);            // above the cells
  rows(r.x, y1, r.width, r.y + r.height - y1);  // below
  rows(r.x, y0, x0 - r.x, y1 - y0);             // left of them
  rows(x1, y0, r.x + r.width - x1, y1 - y0);    // right
  return true;
}

}  // namespace

bool BlitRect(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile32& src,
              int sx, int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget32(param.kind),
                      false, Compose32(param));
}
bool BlitRect(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src, int sx,
              int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget8(param.kind),
                      false, Compose8(param));
}
bool BlitRect(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile1& src, int sx,
              int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget1(param.kind),
                      false, Compose1(param));
}
bool BlitRectMarked(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src,
                    int sx, int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget8(param.kind),
                      true, Compose8(param));
}
bool BlendTile8Rect(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile8& src,
                    int sx, int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget8To32(param.kind),
                      true, Compose8To32(param));
}
bool BlendTile1IntoTilesRect(CImageTile32& dst, const TBltParam32& param, int dx, int dy,
                             CImageTile1& src, int sx, int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget1To32(param.kind),
                      true, Compose1To32(param));
}
bool ConvertTiles32To8Rect(CImageTile8& dst, int kind, int dx, int dy, CImageTile32& src, int sx,
                           int sy, int w, int h) {
  // A transparent source pixel still writes its value (0), so rows with
  // source tiles are converted whole.
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, kind, false, true,
                      [kind](const uint8_t* s, int x, uint8_t* d, int tx, int n) {
                        CompositeRow32To8(kind, Px32(s), x, d, tx, n);
                      });
}
bool PaintCoverageRect(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile8& src,
                       int sx, int sy, int w, int h) {
  return BlitTileRows(dst, dx, dy, src, sx, sy, w, h, param.kind,
                      param.kind != BltKind::kSubtractInverse, true,
                      [&param](const uint8_t* s, int x, uint8_t* d, int bit, int n) {
                        MaskRowTo1bpp(param, s, x, d, bit, n);
                      });
}

bool PaintCoverage(const TBltParam1& param, CImageTile1& dst, int x, int y, CImageTile8& coverage) {
  return PaintCoverageRect(dst, param, x, y, coverage, 0, 0, coverage.Width(), coverage.Height());
}

bool BlitFrom(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile32& src) {
  return BlitRect(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BlitFrom(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src) {
  return BlitRect(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BlitFrom(CImageTile1& dst, const TBltParam1& param, int dx, int dy, CImageTile1& src) {
  return BlitRect(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BlitFromMarked(CImageTile8& dst, const TBltParam8& param, int dx, int dy, CImageTile8& src) {
  return BlitRectMarked(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BlendTile8(CImageTile32& dst, const TBltParam32& param, int dx, int dy, CImageTile8& src) {
  return BlendTile8Rect(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool BlendTile1IntoTiles(CImageTile32& dst, const TBltParam32& param, int dx, int dy,
                         CImageTile1& src) {
  return BlendTile1IntoTilesRect(dst, param, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool ConvertTiles32To8(CImageTile8& dst, int kind, int dx, int dy, CImageTile32& src) {
  return ConvertTiles32To8Rect(dst, kind, dx, dy, src, 0, 0, src.Width(), src.Height());
}

bool CopyFrom(CImageTile32& dst, int dx, int dy, CImageTile32& src) {
  return BlitFrom(dst, TBltParam32(), dx, dy, src);
}
bool CopyFrom(CImageTile8& dst, int dx, int dy, CImageTile8& src) {
  return BlitFrom(dst, TBltParam8(), dx, dy, src);
}
bool CopyFrom(CImageTile1& dst, int dx, int dy, CImageTile1& src) {
  return BlitFrom(dst, TBltParam1(), dx, dy, src);
}

bool CopyRectInPlace(CImageTile32& dst, CImageTile32& src, int x, int y, int w, int h) {
  return CopyRectByCells<CImageTile32, TBltParam32>(dst, src, x, y, w, h);
}
bool CopyRectInPlace(CImageTile8& dst, CImageTile8& src, int x, int y, int w, int h) {
  return CopyRectByCells<CImageTile8, TBltParam8>(dst, src, x, y, w, h);
}
bool CopyRectInPlace(CImageTile1& dst, CImageTile1& src, int x, int y, int w, int h) {
  return CopyRectByCells<CImageTile1, TBltParam1>(dst, src, x, y, w, h);
}

bool CompositeTileRect32(const TBltParam32& param, CImage32& image, int dx, int dy,
                         CImageTile32& src, int sx, int sy, int w, int h) {
  return DrawTileRows(image, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget32(param.kind),
                      Compose32(param));
}
bool CompositeTileImage32(const TBltParam32& param, CImage32& image, int dx, int dy,
                          CImageTile32& src) {
  return CompositeTileRect32(param, image, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile32& src) {
  return CompositeTileImage32(param, image, dx, dy, src);
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile32& src,
                int sx, int sy, int w, int h) {
  return CompositeTileRect32(param, image, dx, dy, src, sx, sy, w, h);
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile8& src, int sx,
                int sy, int w, int h) {
  return DrawTileRows(image, dx, dy, src, sx, sy, w, h, param.kind,
                      ZeroKeepsTarget8To32(param.kind), Compose8To32(param));
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile8& src) {
  return DrawInto32(param, image, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile1& src, int sx,
                int sy, int w, int h) {
  return DrawTileRows(image, dx, dy, src, sx, sy, w, h, param.kind,
                      ZeroKeepsTarget1To32(param.kind), Compose1To32(param));
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CImageTile1& src) {
  return DrawInto32(param, image, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile32& src,
                int sx, int sy, int w, int h) {
  return DrawTileRows(image, dx, dy, src, sx, sy, w, h, param.kind, ZeroKeepsTarget32(param.kind),
                      Compose32(param));
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile32& src) {
  return DrawInto32(param, image, dx, dy, src, 0, 0, src.Width(), src.Height());
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile8& src, int sx,
                int sy, int w, int h) {
  return DrawTileRows(image, dx, dy, src, sx, sy, w, h, param.kind,
                      ZeroKeepsTarget8To32(param.kind), Compose8To32(param));
}
bool DrawInto32(const TBltParam32& param, CImage32& image, int dx, int dy, CLevelTile8& src) {
  return DrawInto32(param, image, dx, dy, src, 0, 0, src.Width(), src.Height());
}

bool ApplyRowOperation(CImageTile32& dst, const TBltParamColor32& param, int x, int y, int w,
                       int h) {
  return ApplyColorRows(dst, x, y, w, h, [&param](uint8_t* row, int rx, int n) {
    CompositeColorRow32(param, Px32(row), rx, n);
  });
}
bool FillRect(CImageTile32& dst, int x, int y, int w, int h, uint32_t colour) {
  return FillColourRows(dst, x, y, w, h, colour);
}
bool FillRect(CLevelTile32& dst, int x, int y, int w, int h, uint32_t colour) {
  return FillColourRows(dst, x, y, w, h, colour);
}
bool BlendColorRect(CImageTile8& dst, const TBltParamColor8& param, int x, int y, int w, int h) {
  return ApplyColorRows(dst, x, y, w, h, [&param](uint8_t* row, int rx, int n) {
    CompositeColorRow8(param, row, rx, n);
  });
}
bool FillRect(CImageTile8& dst, int x, int y, int w, int h, uint8_t value) {
  return FillValueRows(dst, x, y, w, h, value);
}
bool FillRect(CLevelTile8& dst, int x, int y, int w, int h, uint8_t value) {
  return FillValueRows(dst, x, y, w, h, value);
}

bool ApplyRowOperation(CImageTile1& dst, const TBltParam1& param, int x, int y, int w, int h) {
  TBltParam span;
  span.operation = static_cast<uint32_t>(param.kind);
  span.value = param.value;
  return ApplyColorRows(dst, x, y, w, h,
                        [&span](uint8_t* row, int rx, int n) { WriteBitSpan(span, row, rx, n); });
}
bool FillRectValue(CImageTile1& dst, int x, int y, int w, int h, int bit) {
  TBltParam1 param;
  param.value = static_cast<uint8_t>(bit & 1);
  return ApplyRowOperation(dst, param, x, y, w, h);
}

}  // namespace gesk
