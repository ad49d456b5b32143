// Scaled blits of tiled images onto flat 32-bit images.

#include "image/ScaledTileBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "image/AffineBlit.h"
#include "image/BlendKinds.h"
#include "image/BlitClip.h"
#include "image/BlitRows.h"
#include "image/BltTable.h"
#include "image/Image32.h"
#include "image/RowCompositors.h"

namespace gesk {

namespace {

// A 16.16 value of a real, saturated so that no later step overflows.
int64_t Fixed16(double v) {
  const double f = v * 65536.0;
  if (!(f > -9.0e15)) return int64_t(-9e15);
  if (f > 9.0e15) return int64_t(9e15);
  return int64_t(f);
}

// The same, rounded to the nearest 1/65536.
int64_t Fixed16Round(double v) {
  const double f = v * 65536.0;
  if (!(f > -9.0e15)) return int64_t(-9e15);
  if (f > 9.0e15) return int64_t(9e15);
  return std::llround(f);
}

// How a scaled blit picks its pixels. kCover (the object drawings) draws
// every target pixel the rect touches with truncated 16.16 steps. kNearest
// (the printer's bands) rounds the steps and start positions and runs the
// rows and columns from round(start) to round(end) - 1, so that a picture
// printed at w x scale dots is exactly round(w x scale) dots wide and a dot
// whose centre falls on a source pixel boundary takes the pixel it reaches.
enum class TScaledPick { kCover, kNearest };

// Rows per piece of work when rows of w pixels are spread over threads:
// enough pixels that a small blit stays on the calling thread.
int RowsPerPiece(int w) { return std::max(8, (1 << 16) / std::max(1, w)); }

// drawRow(sourceRow, targetRow, dx, count, posX, stepX) paints one row from
// a gathered row of the tiles; rows are painted on any thread, so drawRow
// keeps no state between calls.
template <class Tiles, class DrawRow>
bool BlitScaled(CImage32& target, double x, double y, double w, double h, Tiles& tiles,
                const NRECT& source, const TBltParam32& param, DrawRow drawRow,
                TScaledPick pick = TScaledPick::kCover) {
  NRECT& bounds = GetBltBounds();
  bounds.Clear();
  TScaledBltRect r;
  r.dx = x, r.dy = y, r.dw = w, r.dh = h;
  r.sx = source.x, r.sy = source.y, r.sw = source.width, r.sh = source.height;
  const int tw = target.Width(), th = target.Height();
  const int sw = tiles.Width(), sh = tiles.Height();
  if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0) return false;
  if (!ClipScaledBlitRect({tw, th}, {sw, sh}, r)) return false;
  const bool nearest = pick == TScaledPick::kNearest;
  int x0, y0, x1, y1;
  if (nearest) {
    x0 = int(std::max(0.0, std::round(r.dx)));
    y0 = int(std::max(0.0, std::round(r.dy)));
    x1 = int(std::min<double>(tw, std::round(r.dx + r.dw)));
    y1 = int(std::min<double>(th, std::round(r.dy + r.dh)));
  } else {
    x0 = int(std::max(0.0, std::floor(r.dx)));
    y0 = int(std::max(0.0, std::floor(r.dy)));
    x1 = int(std::min<double>(tw, std::ceil(r.dx + r.rx * r.sw)));
    y1 = int(std::min<double>(th, std::ceil(r.dy + r.ry * r.sh)));
  }
  if (x1 <= x0 || y1 <= y0) return false;
  const auto fixed = nearest ? Fixed16Round : Fixed16;
  const int64_t stepX = std::max<int64_t>(0, fixed(1.0 / r.rx));
  const int64_t stepY = std::max<int64_t>(0, fixed(1.0 / r.ry));
  // The printer's picking honours the descriptor's 1/128-pixel shift.
  const int64_t bias = nearest && param.subPixel ? 512 : 0;
  const int64_t startX = fixed(r.sx) + bias, startY = fixed(r.sy) + bias;
  // The columns whose source pixel lies inside the source: the count is
  // worked out, not found by walking.
  // The requested rect's end, not the clipped one: after a clip on the left
  // the clipped span starts at a fraction, and truncating its end would drop
  // the partly shown last column.
  const int64_t lastSource = std::min<int64_t>(sw, int64_t(source.x) + source.width) - 1;
  int count = x1 - x0;
  if (stepX > 0) {
    const int64_t fit = ((lastSource << 16) + 0xFFFF - startX) / stepX + 1;
    count = int(std::clamp<int64_t>(fit, 0, count));
  }
  if (count <= 0 || (startX >> 16) < 0) return false;
  const int srcLeft = int(startX >> 16);
  const int srcSpan =
      int(std::min<int64_t>(sw - srcLeft, (((count - 1) * stepX + startX) >> 16) - srcLeft + 1));
  const bool skipEmpty = BltKindSkipsEmptySource(param.kind);
  const int64_t lastRow = std::min<int64_t>(sh, int64_t(source.y) + source.height) - 1;
  // The target rows and the source rows they show, then the rows painted
  // in bands over the threads and marked afterwards in order.
  std::vector<std::pair<int, int>> rows;
  int64_t posY = startY;
  for (int ty = y0; ty < y1; ++ty, posY += stepY) {
    const int64_t sy = posY >> 16;
    if (sy < 0) continue;
    if (sy > lastRow) break;
    rows.emplace_back(ty, int(sy));
  }
  const int n = int(rows.size());
  std::vector<char> drawn(size_t(n), 0);
  ParallelFor(0, n, RowsPerPiece(count), [&](int first, int last) {
    std::vector<uint32_t> buffer(size_t(tiles.RowBufferSize() + 3) / 4);
    uint8_t* row = reinterpret_cast<uint8_t*>(buffer.data());
    for (int k = first; k < last; ++k) {
      const bool loaded = blitrows::GatherRow(tiles, srcLeft, rows[k].second, srcSpan, row);
      if (!loaded && skipEmpty) continue;
      drawRow(row, target.RowAddress(rows[k].first), x0, count, startX, stepX);
      drawn[k] = 1;
    }
  });
  bool any = false;
  for (int k = 0; k < n; ++k) {
    if (!drawn[k]) continue;
    bounds.Union(NRECT(x0, rows[k].first, count, 1));
    any = true;
  }
  return any;
}

template <class Tiles>
bool BlitScaledTiles32Picking(CImage32& target, double x, double y, double w, double h,
                              Tiles& tiles, const NRECT& source, const TBltParam32& param,
                              TScaledPick pick) {
  TBltParam32 gather;
  gather.kind = BltKind::kCopy;
  return BlitScaled(
      target, x, y, w, h, tiles, source, param,
      [&](const uint8_t* src, uint32_t* dst, int dx, int count, int64_t pos, int64_t step) {
        thread_local std::vector<uint32_t> gathered;
        gathered.resize(size_t(count));
        GatherRowByStep(gather, reinterpret_cast<const uint32_t*>(src), gathered.data(), 0, count,
                        pos, step);
        CompositeRow32To32(param, gathered.data(), 0, dst, dx, count);
      },
      pick);
}

template <class Tiles>
bool BlitScaledTiles8Cover(CImage32& target, double x, double y, double w, double h, Tiles& tiles,
                           const NRECT& source, const TBltParam32& param) {
  return BlitScaled(target, x, y, w, h, tiles, source, param,
                    [&](const uint8_t* src, uint32_t* dst, int dx, int count, int64_t pos,
                        int64_t step) { ScaledRow8To32(param, src, dst, dx, count, pos, step); });
}

}  // namespace

bool BlitScaledTiles32(CImage32& target, double x, double y, double w, double h,
                       CImageTile32& tiles, const NRECT& source, const TBltParam32& param) {
  return BlitScaledTiles32Picking(target, x, y, w, h, tiles, source, param, TScaledPick::kCover);
}
bool BlitScaledTiles32(CImage32& target, double x, double y, double w, double h,
                       CLevelTile32& tiles, const NRECT& source, const TBltParam32& param) {
  return BlitScaledTiles32Picking(target, x, y, w, h, tiles, source, param, TScaledPick::kCover);
}

bool BlitScaledTiles8(CImage32& target, double x, double y, double w, double h, CImageTile8& tiles,
                      const NRECT& source, const TBltParam32& param) {
  return BlitScaledTiles8Cover(target, x, y, w, h, tiles, source, param);
}
bool BlitScaledTiles8(CImage32& target, double x, double y, double w, double h, CLevelTile8& tiles,
                      const NRECT& source, const TBltParam32& param) {
  return BlitScaledTiles8Cover(target, x, y, w, h, tiles, source, param);
}

bool BlitScaledTiles1(CImage32& target, double x, double y, double w, double h, CImageTile1& tiles,
                      const NRECT& source, const TBltParam32& param) {
  return BlitScaled(target, x, y, w, h, tiles, source, param,
                    [&](const uint8_t* src, uint32_t* dst, int dx, int count, int64_t pos,
                        int64_t step) { ScaledRow1To32(param, src, dst, dx, count, pos, step); });
}

bool ScaledBlitTile32(const TBltParam32& param, CImage32& target, double x, double y, double w,
                      double h, CImageTile32& tiles, const NRECT& source) {
  return BlitScaledTiles32Picking(target, x, y, w, h, tiles, source, param, TScaledPick::kNearest);
}

bool ScaledBlitTile32Whole(const TBltParam32& param, CImage32& target, double x, double y, double w,
                           double h, CImageTile32& tiles) {
  return ScaledBlitTile32(param, target, x, y, w, h, tiles,
                          NRECT(0, 0, tiles.Width(), tiles.Height()));
}

}  // namespace gesk
