// The mosaic filter, one cell row at a time: the sums of every cell of the
// row gathered while the source rows stream past, then each target row
// written once through the row buffer.

#include "filters/Mosaic.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace gesk {

namespace {

// Source row y over [x0, x1) (inside the image) into out[0 .. x1 - x0),
// zeros where a tile is missing.
template <class TTiles, class TPixel>
void ReadRow(const TTiles& tiles, int y, int x0, int x1, TPixel* out) {
  constexpr int kSide = TTiles::kTileSide;
  const int r = y / kSide, ty = y % kSide;
  for (int x = x0; x < x1;) {
    const int c = x / kSide, end = std::min(x1, (c + 1) * kSide);
    const auto* tile = tiles.GetTile(c, r);
    if (tile)
      std::memcpy(out + (x - x0), TTiles::Depth::Row(*tile, ty) + (x % kSide) * sizeof(TPixel),
                  size_t(end - x) * sizeof(TPixel));
    else
      std::memset(out + (x - x0), 0, size_t(end - x) * sizeof(TPixel));
    x = end;
  }
}

// One cell's gathered values.
struct TCell {
  uint64_t a = 0, r = 0, g = 0, b = 0;  // 32-bit: alpha and alpha-weighted colour sums
  uint64_t sum = 0;                     // 8-bit: the sum of the values
  int64_t mask = 0;                     // edge mode 1: the sum of the mask values
};

inline uint32_t BlendChannel(uint32_t c, uint32_t p, uint32_t s) {
  return (s * c + (255 - s) * p) / 255;
}

template <class TTiles>
void Mosaic(const TFilterArea* area, const TTiles& source, TTiles& target, int cw, int ch,
            int edgeMode) {
  constexpr bool k32 = std::is_same_v<TTiles, CImageTile32>;
  using TPixel = std::conditional_t<k32, uint32_t, uint8_t>;
  if (!area || cw < 1 || ch < 1) return;
  const NRECT& rect = area->rect;
  const CImageTile8* mask = area->mask;
  const int mx = area->maskOffsetX, my = area->maskOffsetY;
  const int width = std::min(source.Width(), target.Width());
  const int height = std::min(source.Height(), target.Height());
  // Cell starts: multiples of the cell size, truncating toward zero.
  const int64_t x0 = int64_t(cw) * (rect.x / cw), y0 = int64_t(ch) * (rect.y / ch);
  const int64_t xEnd = int64_t(rect.x) + rect.width + cw;
  const int64_t yEnd = int64_t(rect.y) + rect.height + ch;
  if (x0 >= xEnd || y0 >= yEnd) return;
  const int64_t cells = (xEnd - x0 + cw - 1) / cw;
  // The columns of the cells that lie inside the image.
  const int64_t xa = std::max<int64_t>(x0, 0), xb = std::min<int64_t>(x0 + cells * cw, width);
  std::vector<TCell> sums(static_cast<size_t>(cells));
  std::vector<TPixel> colour(static_cast<size_t>(cells));
  std::vector<uint8_t> strength(static_cast<size_t>(cells));
  std::vector<TPixel> row(size_t(std::max<int64_t>(xb - xa, 1)));
  std::vector<uint8_t> maskRow(size_t(std::max<int64_t>(xb - xa, 1)));

  for (int64_t cy = y0; cy < yEnd; cy += ch) {
    const int64_t ya = std::max<int64_t>(cy, 0), yb = std::min<int64_t>(cy + ch, height);
    // Positions counted: those right of or below the image are not.
    const int64_t rowsCounted = std::max<int64_t>(std::min<int64_t>(cy + ch, height) - cy, 0);
    if (rowsCounted > 0 && xa < xb) {
      std::fill(sums.begin(), sums.end(), TCell());
      for (int64_t y = ya; y < yb; ++y) {
        ReadRow(source, int(y), int(xa), int(xb), row.data());
        for (int64_t i = 0; i < cells; ++i) {
          const int64_t cx = x0 + i * cw;
          const int64_t a = std::max(cx, xa), b = std::min(cx + cw, xb);
          TCell& cell = sums[size_t(i)];
          for (int64_t x = a; x < b; ++x) {
            const TPixel p = row[size_t(x - xa)];
            if constexpr (k32) {
              const uint64_t alpha = p >> 24;
              if (!alpha) continue;
              cell.a += alpha;
              cell.r += alpha * ((p >> 16) & 0xFF);
              cell.g += alpha * ((p >> 8) & 0xFF);
              cell.b += alpha * (p & 0xFF);
            } else {
              cell.sum += p;
            }
          }
        }
      }
      // Edge mode 1: the mean mask value over all the cell's positions.
      if (mask && edgeMode == 1)
        for (int64_t i = 0; i < cells; ++i) {
          const int64_t cx = x0 + i * cw;
          int64_t s = 0;
          for (int64_t y = cy; y < cy + ch; ++y)
            for (int64_t x = cx; x < cx + cw; ++x) s += mask->GetPixel(int(x + mx), int(y + my));
          strength[size_t(i)] = s / (int64_t(cw) * ch) != 0 ? 255 : 0;
        }
      for (int64_t i = 0; i < cells; ++i) {
        const int64_t cx = x0 + i * cw;
        const int64_t count =
            std::max<int64_t>(std::min<int64_t>(cx + cw, width) - cx, 0) * rowsCounted;
        const TCell& cell = sums[size_t(i)];
        if constexpr (k32) {
          colour[size_t(i)] = cell.a == 0
                                  ? 0u
                                  : uint32_t(cell.a / uint64_t(count)) << 24 |
                                        uint32_t(cell.r / cell.a) << 16 |
                                        uint32_t(cell.g / cell.a) << 8 | uint32_t(cell.b / cell.a);
        } else {
          colour[size_t(i)] = count ? uint8_t(cell.sum / uint64_t(count)) : 0;
        }
      }
      // Writing: every position of every cell inside the image.
      for (int64_t y = ya; y < yb; ++y) {
        const bool blend = mask != nullptr;
        if (blend) {
          ReadRow(source, int(y), int(xa), int(xb), row.data());
          for (int64_t x = xa; x < xb; ++x)
            maskRow[size_t(x - xa)] = mask->GetPixel(int(x + mx), int(y + my));
        }
        target.LoadRow(int(xa), int(y), int(xb - xa));
        TPixel* out = reinterpret_cast<TPixel*>(target.RowBuffer());
        for (int64_t i = 0; i < cells; ++i) {
          const int64_t cx = x0 + i * cw;
          const int64_t a = std::max(cx, xa), b = std::min(cx + cw, xb);
          if (a >= b) continue;
          const TPixel c = colour[size_t(i)];
          if constexpr (!k32) {
            // A cell without a position inside the image has no mean.
            if (std::min<int64_t>(cx + cw, width) - cx <= 0) continue;
          }
          if (!blend || (edgeMode == 1 && strength[size_t(i)] == 255)) {
            std::fill(out + a, out + b, c);
            continue;
          }
          for (int64_t x = a; x < b; ++x) {
            const uint32_t s = edgeMode == 1 ? strength[size_t(i)] : maskRow[size_t(x - xa)];
            const TPixel p = row[size_t(x - xa)];
            if (s == 255) {
              out[x] = c;
            } else if (s == 0) {
              out[x] = p;
            } else if constexpr (k32) {
              out[x] = BlendChannel(c >> 24, p >> 24, s) << 24 |
                       BlendChannel((c >> 16) & 0xFF, (p >> 16) & 0xFF, s) << 16 |
                       BlendChannel((c >> 8) & 0xFF, (p >> 8) & 0xFF, s) << 8 |
                       BlendChannel(c & 0xFF, p & 0xFF, s);
            } else {
              out[x] = TPixel(BlendChannel(c, p, s));
            }
          }
        }
        target.StoreRow(int(xa), int(y), int(xb - xa));
      }
    }
    ReportProgressRatio(area->progress, int32_t(cy - y0), int32_t(yEnd - y0));
  }
}

}  // namespace

void MosaicTiles32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                   int cellW, int cellH, int edgeMode) {
  Mosaic(area, source, target, cellW, cellH, edgeMode);
}

void MosaicTiles8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                  int cellW, int cellH, int edgeMode) {
  Mosaic(area, source, target, cellW, cellH, edgeMode);
}

}  // namespace gesk
