#pragma once

// Small pieces the row-by-row blits share.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/BlendKinds.h"
#include "image/BlitClip.h"
#include "image/BltParam.h"
#include "image/NRect.h"
#include "image/RowCompositors.h"

namespace gesk::blitrows {

template <class T>
TSize SizeOf(const T& image) {
  return {image.Width(), image.Height()};
}

// A written row marks columns dx through dx + w + 1 of the blit bounds.
inline void MarkRow(NRECT& bounds, int dx, int y, int w) {
  bounds.UnionPoint(dx, y);
  bounds.UnionPoint(dx + w + 1, y);
}

// Whether a zero source pixel leaves the target pixel as it was, per row
// compositor. Only then may a blit whose row has source tiles work on the
// runs of present tiles alone; otherwise the whole span is composited, zeros
// included (an AND clears, the 8-bit value blend and colour key pull towards
// 0, a palette gives 0 a colour), exactly as if the row were dense.
constexpr bool ZeroKeepsTarget32(int kind) { return kind != BltKind::kAnd; }
constexpr bool ZeroKeepsTarget8(int kind) {
  return kind != BltKind::kAnd && kind != BltKind::kNormalKeep && kind != BltKind::kColorKey;
}
constexpr bool ZeroKeepsTarget1(int kind) { return kind != BltKind::kAnd; }
constexpr bool ZeroKeepsTarget8To32(int kind) { return kind != BltKind::kPalette; }
constexpr bool ZeroKeepsTarget1To32(int) { return true; }

// Calls run(x, n) for each stretch [x, x + n) of [sx, sx + w) on row y whose
// source tiles are present; returns whether there was any. Blits whose kind
// leaves the target alone under a zero source work only on these runs, so a
// sparse layer costs in proportion to its tiles, not to its rows.
template <class TTiles, class Run>
bool ForEachTileRun(const TTiles& src, int sx, int y, int w, Run run) {
  constexpr int kSide = TTiles::kTileSide;
  const int r = y / kSide, end = sx + w;
  bool any = false;
  for (int c = sx / kSide; c * kSide < end;) {
    if (!src.TileSlot(c, r)) {
      ++c;
      continue;
    }
    int c1 = c + 1;
    while (c1 * kSide < end && src.TileSlot(c1, r)) ++c1;
    const int x0 = c * kSide > sx ? c * kSide : sx;
    const int x1 = c1 * kSide < end ? c1 * kSide : end;
    run(x0, x1 - x0);
    any = true;
    c = c1;
  }
  return any;
}

inline const uint32_t* Px32(const uint8_t* row) { return reinterpret_cast<const uint32_t*>(row); }
inline uint32_t* Px32(uint8_t* row) { return reinterpret_cast<uint32_t*>(row); }

// Row compositors over raw row bytes: compose(src, sx, dst, dx, count). The
// ones onto 32-bit rows pick their row once, here.
inline auto Compose32(const TBltParam32& p) {
  return [row = PickRow32To32(p)](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
    row(Px32(s), sx, Px32(d), dx, n);
  };
}
inline auto Compose8(const TBltParam8& p) {
  return [&p](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
    CompositeRow8To8(p, s, sx, d, dx, n);
  };
}
inline auto Compose1(const TBltParam1& p) {
  return [&p](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
    CompositeRow1To1(p, s, sx, d, dx, n);
  };
}
// A coverage (8-bit) or ink (1-bit) row in the descriptor colour onto a
// 32-bit row.
inline auto Compose8To32(const TBltParam32& p) {
  return [row = PickRow8To32(p)](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
    row(s, sx, Px32(d), dx, n);
  };
}
inline auto Compose1To32(const TBltParam32& p) {
  return [row = PickRow1To32(p)](const uint8_t* s, int sx, uint8_t* d, int dx, int n) {
    row(s, sx, Px32(d), dx, n);
  };
}

// What tiles.LoadRow(x, y, w) gathers and answers, into a buffer laid out
// as the tiles' row buffer, so several threads can gather rows at once.
template <class Tiles>
bool GatherRow(const Tiles& tiles, int x, int y, int w, uint8_t* buffer) {
  constexpr int kSide = Tiles::kTileSide, kBytes = Tiles::kTileRowBytes;
  if (x < 0) {
    w += x;
    if (w < 1) return false;
    x = 0;
  }
  if (x + w >= tiles.Width()) w = tiles.Width() - x;
  if (tiles.Width() <= 0 || static_cast<unsigned>(y) >= static_cast<unsigned>(tiles.Height()))
    return false;
  const int cols = tiles.TileCols();
  const int first = std::min(std::max(0, x / kSide), cols - 1);
  const int last = std::min(std::max(0, (x + w) / kSide), cols - 1);
  const int r = y / kSide, ty = y & (kSide - 1);
  bool any = false;
  for (int c = first; c <= last; ++c) {
    uint8_t* seg = buffer + c * kBytes;
    if (const auto* tile = tiles.TileSlot(c, r)) {
      std::memcpy(seg, Tiles::Depth::Row(*tile, ty), kBytes);
      any = true;
    } else {
      std::memset(seg, 0, kBytes);
    }
  }
  return any;
}

}  // namespace gesk::blitrows
