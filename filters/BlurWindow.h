#pragma once

// The source pixels around one tile, gathered once per tile so that the
// motion and radial blurs read each sample with an add instead of a tile
// lookup. A cell of the window packs what one sample adds to the sums:
// whether it counts (inside the image on a present tile) and, for 32 bits,
// its alpha and alpha-weighted colour.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/Progress.h"
#include "filters/FilterArea.h"
#include "filters/TileWalk.h"
#include "image/ImageTile.h"
#include "image/TileNeighbours.h"

namespace gesk {

// Sums are packed as count | value << kBlurValueShift in one word: up to
// kBlurMaxSamples samples fit.
inline constexpr int kBlurValueShift = 11;
inline constexpr int kBlurMaxSamples = (1 << kBlurValueShift) - 1;
// The widest reach (pixels beyond the tile on each side) the window serves.
inline constexpr int kBlurMaxWindowReach = 1024;

struct TBlurCell32 {    // four words in this order, read as one vector
  uint32_t countAlpha;  // 1 when the sample counts, plus alpha << kBlurValueShift
  uint32_t r, g, b;     // alpha x channel
};

// One tile's window: (128 + 2 reach)^2 cells, the tile's top-left pixel at
// (reach, reach).
template <class TCell>
struct TBlurWindow {
  int reach = 0;
  int side = 0;
  std::vector<TCell> cells;
  int Base(int tx, int ty) const { return (ty + reach) * side + tx + reach; }
};

void FillBlurWindow(const CImageTile32& source, int col, int row, int reach,
                    TBlurWindow<TBlurCell32>& window);
void FillBlurWindow(const CImageTile8& source, int col, int row, int reach,
                    TBlurWindow<uint32_t>& window);

// What one depth adds per sample and makes of the sums: the sums of the
// counted samples, the packed sums read from a window, the result and the
// mask blend with the source pixel.
struct TBlurDepth32 {
  using Tile = CImageTile32;
  using Pixel = uint32_t;
  using Cell = TBlurCell32;
  struct Sums {
    uint64_t count = 0, a = 0, r = 0, g = 0, b = 0;
    void Add(Pixel p) {
      const uint64_t alpha = p >> 24;
      ++count;
      a += alpha;
      r += alpha * ((p >> 16) & 255);
      g += alpha * ((p >> 8) & 255);
      b += alpha * (p & 255);
    }
  };
  // The four words of a cell added as one vector: the sample loops then
  // keep their step and position in registers.
  typedef uint32_t Lanes __attribute__((vector_size(16)));
  struct Packed {
    Lanes sums = {0, 0, 0, 0};
    void Add(const Cell& c) {
      Lanes v;
      std::memcpy(&v, &c, sizeof v);
      sums += v;
    }
    Sums Unpack() const {
      return {sums[0] & uint32_t(kBlurMaxSamples), sums[0] >> kBlurValueShift, sums[1], sums[2],
              sums[3]};
    }
  };
  // The alpha-weighted mean: 0 when no sample counted or all were clear.
  static Pixel Result(const Sums& s) {
    if (s.count == 0 || s.a == 0) return 0;
    return uint32_t((s.a / s.count) << 24 | (s.r / s.a) << 16 | (s.g / s.a) << 8 | (s.b / s.a));
  }
  // (m x result + (255 - m) x source) / 255 in each channel.
  static Pixel Blend(Pixel result, Pixel source, uint32_t m) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const uint32_t a = (result >> shift) & 255, b = (source >> shift) & 255;
      out |= ((m * a + (255 - m) * b) / 255) << shift;
    }
    return out;
  }
};

struct TBlurDepth8 {
  using Tile = CImageTile8;
  using Pixel = uint8_t;
  using Cell = uint32_t;
  struct Sums {
    uint64_t count = 0, sum = 0;
    void Add(Pixel p) {
      ++count;
      sum += p;
    }
  };
  struct Packed {
    uint32_t packed = 0;
    void Add(Cell c) { packed += c; }
    Sums Unpack() const { return {packed & uint32_t(kBlurMaxSamples), packed >> kBlurValueShift}; }
  };
  static Pixel Result(const Sums& s) { return s.count ? Pixel(s.sum / s.count) : 0; }
  static Pixel Blend(Pixel result, Pixel source, uint32_t m) {
    return Pixel((m * result + (255 - m) * source) / 255);
  }
};

// The blurs' tile walk: the tiles of the area's range whose neighbourhood
// of c cells holds a present source tile, with the progress of each, as
// visit(col, row) for those inside the grid.
template <class TTile, class Visit>
void WalkBlurTiles(const TFilterArea& area, const TTile& source, int c, Visit visit) {
  WalkFilterTiles(area, [&](int col, int row, double percent) {
    if (!HasTileNear(source, col, row, c)) return;
    ReportProgressPercent(area.progress, percent);
    if (col >= 0 && row >= 0 && col < source.TileCols() && row < source.TileRows()) visit(col, row);
  });
}

// Writes the tile's results (128 x 128, row-major) into the target at tile
// (col, row): only positions inside the target, a missing tile created only
// when a written value is not 0.
void StoreBlurTile(CImageTile32& target, int col, int row, const uint32_t* results);
void StoreBlurTile(CImageTile8& target, int col, int row, const uint8_t* results);

}  // namespace gesk

namespace gesk {

// The blur both kinds share: for each processed tile, each pixel inside the
// image takes the samples ray gives it (ray.Begin(x, y), then
// ray.ForEach(f) calling f(dx, dy) per sample, or, inside a window,
// ray.SumCells<Packed>(window side, cell of the pixel) adding up the cells
// of its samples), their
// result is blended by the mask and the tile is stored into the target.
// ray.TileBound(col, row, reach, samples) bounds the distance and the count
// of every sample of the tile's pixels; a tile beyond what one window serves
// looks its samples up one by one.
template <class TDepth, class TRay>
void RunLineBlur(const TFilterArea& area, const typename TDepth::Tile& source,
                 typename TDepth::Tile& target, int c, TRay& ray) {
  using Pixel = typename TDepth::Pixel;
  constexpr int kSide = CImageTile32::kTileSide;
  TBlurWindow<typename TDepth::Cell> window;
  std::vector<Pixel> results(size_t(kSide) * kSide);
  WalkBlurTiles(area, source, c, [&](int col, int row) {
    int reach = 0;
    int64_t samples = 0;
    ray.TileBound(col, row, reach, samples);
    const bool windowed = reach <= kBlurMaxWindowReach && samples <= kBlurMaxSamples;
    if (windowed) FillBlurWindow(source, col, row, reach, window);
    std::fill(results.begin(), results.end(), Pixel(0));
    const int w = std::min(kSide, source.Width() - col * kSide);
    const int h = std::min(kSide, source.Height() - row * kSide);
    for (int ty = 0; ty < h; ++ty) {
      const int y = row * kSide + ty;
      for (int tx = 0; tx < w; ++tx) {
        const int x = col * kSide + tx;
        ray.Begin(x, y);
        typename TDepth::Sums sums;
        if (windowed) {
          const typename TDepth::Cell* base = window.cells.data() + window.Base(tx, ty);
          sums = ray.template SumCells<typename TDepth::Packed>(window.side, base).Unpack();
        } else {
          ray.ForEach([&](int dx, int dy) {
            Pixel p;
            if (GetPixelIfTile(source, x + dx, y + dy, p)) sums.Add(p);
          });
        }
        Pixel result = TDepth::Result(sums);
        if (area.mask) {
          const uint32_t m = area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
          if (m != 255) result = TDepth::Blend(result, source.GetPixel(x, y), m);
        }
        results[size_t(ty) * kSide + tx] = result;
      }
    }
    StoreBlurTile(target, col, row, results.data());
  });
}

}  // namespace gesk
