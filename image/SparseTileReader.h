#pragma once

// Reading a tiled image where it may hold something. Missing tiles, and the
// pages of lazily committed tiles that were never written, read as zeros:
// the reader answers 0 for them without touching their memory (a read of
// such a page would take a page of zeros from the system and make it look
// held). Present rows are read through the tile's row address.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/AreaAverage.h"
#include "image/TileBlocks.h"

namespace gesk {

template <class Tiles>
class CSparseTileReader {
 public:
  using Image = typename Tiles::Image;
  using Depth = typename Tiles::Depth;
  using Pixel = typename Tiles::Pixel;
  static constexpr int kSide = Tiles::kTileSide;

  explicit CSparseTileReader(const Tiles& tiles)
      : tiles_(tiles),
        width_(tiles.Width()),
        height_(tiles.Height()),
        cols_(tiles.TileCols()),
        held_(size_t(tiles.TileCols()) * size_t(tiles.TileRows())),
        known_(held_.size(), 0) {}

  // 0 outside the image, over a missing tile or over a page never written.
  Pixel Get(int x, int y) const {
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width_) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(height_))
      return Pixel(0);
    const uint8_t* row = HeldRow(x / kSide, y);
    return row ? Read(row, x & (kSide - 1)) : Pixel(0);
  }

  // Whether some pixel of columns [x0, x1] x rows [y0, y1] may be non-zero.
  bool AnyHeld(int x0, int x1, int y0, int y1) const {
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 >= width_) x1 = width_ - 1;
    if (y1 >= height_) y1 = height_ - 1;
    if (x0 > x1 || y0 > y1) return false;
    for (int c = x0 / kSide; c <= x1 / kSide; ++c)
      for (int r = y0 / kSide; r <= y1 / kSide; ++r) {
        const Image* tile = tiles_.TileSlot(c, r);
        if (!tile) continue;
        const int ly0 = std::max(y0 - r * kSide, 0), ly1 = std::min(y1 - r * kSide, kSide - 1);
        if (Pages(c, r, *tile) & TileRowPages(size_t(tile->Stride()), ly0, ly1)) return true;
      }
    return false;
  }

  // Calls f(sx, sy, coverage, value) for the footprint's covered pixels as
  // ForEachCovered does, reading each row through its tile row; f also sees
  // the pixels that read as zeros.
  template <class F>
  void ForEachCoveredPixel(const TCoveredSpan& cols, const TCoveredSpan& rows, F f) const {
    for (int32_t sy = rows.first; sy <= rows.last; ++sy) {
      const int32_t wy = rows.Weight(sy);
      if (wy <= 0) continue;
      const bool rowIn = static_cast<unsigned>(sy) < static_cast<unsigned>(height_);
      for (int32_t sx = cols.first; sx <= cols.last;) {
        const int32_t c = sx >= 0 ? sx / kSide : -1;
        const int32_t end = sx >= 0 ? std::min(cols.last, c * kSide + kSide - 1) : sx;
        const uint8_t* row = rowIn && sx >= 0 && sx < width_ ? HeldRow(c, sy) : nullptr;
        for (; sx <= end; ++sx) {
          const int32_t wx = cols.Weight(sx);
          if (wx <= 0) continue;
          const Pixel v = row && sx < width_ ? Read(row, sx & (kSide - 1)) : Pixel(0);
          f(sx, sy, wx * wy / 255, v);
        }
      }
    }
  }

  // The same footprint as ForEachCoveredPixel, taken tile by tile (the
  // rows of one tile before the next tile), with the columns of whole
  // weight (255) within a tile row going to run(pixels, n, wy) in one call:
  // `pixels` the address of the first of n pixels of the row, or null where
  // they read as zeros, each covered by wy (255 x wy / 255). The other
  // columns go to f one by one as there. For sums, whose order does not
  // matter.
  template <class F, class Run>
  void ForEachCoveredRun(const TCoveredSpan& cols, const TCoveredSpan& rows, F f, Run run) const {
    static_assert(!Depth::kIsBits, "runs hold whole pixels");
    for (int32_t y0 = rows.first; y0 <= rows.last;) {
      const int32_t y1 = y0 >= 0 ? std::min(rows.last, (y0 / kSide) * kSide + kSide - 1) : y0;
      for (int32_t x0 = cols.first; x0 <= cols.last;) {
        const int32_t c = x0 >= 0 ? x0 / kSide : -1;
        const int32_t x1 = x0 >= 0 ? std::min(cols.last, c * kSide + kSide - 1) : x0;
        for (int32_t sy = y0; sy <= y1; ++sy) {
          const int32_t wy = rows.Weight(sy);
          if (wy <= 0) continue;
          const bool rowIn = static_cast<unsigned>(sy) < static_cast<unsigned>(height_);
          const uint8_t* row = rowIn && x0 >= 0 && x0 < width_ ? HeldRow(c, sy) : nullptr;
          for (int32_t sx = x0; sx <= x1;) {
            if (cols.first == cols.last || sx == cols.first || sx == cols.last) {
              const int32_t wx = cols.Weight(sx);
              if (wx > 0)
                f(sx, sy, wx * wy / 255,
                  row && sx < width_ ? Read(row, sx & (kSide - 1)) : Pixel(0));
              ++sx;
              continue;
            }
            const int32_t stop = std::min(x1, cols.last - 1);
            int32_t zeros = sx;
            if (row) {
              const int32_t last = std::min(stop, width_ - 1);
              if (last >= sx) {
                run(row + sizeof(Pixel) * size_t(sx & (kSide - 1)), last - sx + 1, wy);
                zeros = last + 1;
              }
            }
            if (stop >= zeros) run(static_cast<const uint8_t*>(nullptr), stop - zeros + 1, wy);
            sx = stop + 1;
          }
        }
        x0 = x1 + 1;
      }
      y0 = y1 + 1;
    }
  }

 private:
  static Pixel Read(const uint8_t* row, int x) {
    if constexpr (Depth::kIsBits) {
      return Pixel((row[x >> 3] >> (x & 7)) & 1);
    } else if constexpr (sizeof(Pixel) == 4) {
      uint32_t p;
      std::memcpy(&p, row + 4 * x, 4);
      return p;
    } else {
      return row[x];
    }
  }

  // The row address of row y (in the image) of tile column c, or null when
  // the tile is missing or the row's pages were never written.
  const uint8_t* HeldRow(int c, int y) const {
    const int r = y / kSide;
    const Image* tile = tiles_.TileSlot(c, r);
    if (!tile) return nullptr;
    const int ly = y & (kSide - 1);
    if (!(Pages(c, r, *tile) & TileRowPages(size_t(tile->Stride()), ly, ly))) return nullptr;
    return Depth::Row(*tile, ly);
  }

  uint64_t Pages(int c, int r, const Image& tile) const {
    const size_t i = size_t(c) + size_t(r) * size_t(cols_);
    if (!known_[i]) {
      held_[i] = HeldTilePages(Depth::Row(tile, 0), size_t(tile.Stride()) * size_t(tile.Height()));
      known_[i] = 1;
    }
    return held_[i];
  }

  const Tiles& tiles_;
  int width_, height_, cols_;
  mutable std::vector<uint64_t> held_;
  mutable std::vector<uint8_t> known_;
};

// AverageValue over a reader of 8- or 1-bit tiles (a set bit counts as
// `scale`), the same number without reading where nothing is held.
template <class Tiles>
uint8_t AverageHeldValue(const TCoveredSpan& cols, const TCoveredSpan& rows,
                         const CSparseTileReader<Tiles>& reader, int32_t scale) {
  if (!reader.AnyHeld(cols.first, cols.last, rows.first, rows.last)) return 0;
  int64_t sum = 0, weight = 0;
  reader.ForEachCoveredPixel(cols, rows, [&](int32_t, int32_t, int32_t coverage, auto v) {
    sum += int32_t(v) * scale * coverage / 255;
    weight += coverage;
  });
  return sum == 0 || weight == 0 ? 0 : uint8_t(std::min<int64_t>(sum * 255 / weight, 255));
}

}  // namespace gesk
