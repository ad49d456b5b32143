// The mosaic filter, one cell row at a time: the sums of every cell of the
// row gathered while the source rows stream past, then each target row
// written once through the row buffer.

#include "filters/Mosaic.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/Parallel.h"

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

// Spans up to this long sum into 32 bits without overflow (255 x 255 a
// position).
constexpr int64_t kNarrowSpan = int64_t(UINT32_MAX) / (255 * 255);

// One cell's span of a source row added to its sums, in TSum first. A
// transparent pixel adds 0 to every sum, so no pixel is skipped and the
// loop runs without branches.
template <class TSum, class TPixel>
void AddSpan(const TPixel* p, int64_t n, TCell& cell) {
  if constexpr (std::is_same_v<TPixel, uint32_t>) {
    TSum a = 0, r = 0, g = 0, b = 0;
    for (int64_t x = 0; x < n; ++x) {
      const TSum alpha = p[x] >> 24;
      a += alpha;
      r += alpha * ((p[x] >> 16) & 0xFF);
      g += alpha * ((p[x] >> 8) & 0xFF);
      b += alpha * (p[x] & 0xFF);
    }
    cell.a += a;
    cell.r += r;
    cell.g += g;
    cell.b += b;
  } else {
    TSum sum = 0;
    for (int64_t x = 0; x < n; ++x) sum += p[x];
    cell.sum += sum;
  }
}

// The colour of every cell of the cell row from cy and, in edge mode 1,
// whether each is replaced. Reads the source and the mask only, so cell
// rows can be worked out on any thread in any order.
template <class TTiles, class TPixel>
void GatherCellRow(const TTiles& source, const CImageTile8* mask, int mx, int my, int cw, int ch,
                   int edgeMode, int64_t x0, int64_t cells, int64_t xa, int64_t xb, int width,
                   int height, int64_t cy, std::vector<TCell>& sums, std::vector<TPixel>& row,
                   TPixel* colour, uint8_t* strength) {
  constexpr bool k32 = std::is_same_v<TPixel, uint32_t>;
  const int64_t ya = std::max<int64_t>(cy, 0), yb = std::min<int64_t>(cy + ch, height);
  // Positions counted: those right of or below the image are not.
  const int64_t rowsCounted = std::max<int64_t>(std::min<int64_t>(cy + ch, height) - cy, 0);
  std::fill(sums.begin(), sums.end(), TCell());
  for (int64_t y = ya; y < yb; ++y) {
    ReadRow(source, int(y), int(xa), int(xb), row.data());
    for (int64_t i = 0; i < cells; ++i) {
      const int64_t cx = x0 + i * cw;
      const int64_t a = std::max(cx, xa), b = std::min(cx + cw, xb);
      TCell& cell = sums[size_t(i)];
      if (b - a <= kNarrowSpan)
        AddSpan<uint32_t>(row.data() + (a - xa), b - a, cell);
      else
        AddSpan<uint64_t>(row.data() + (a - xa), b - a, cell);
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
      colour[size_t(i)] =
          cell.a == 0 ? 0u
                      : uint32_t(cell.a / uint64_t(count)) << 24 | uint32_t(cell.r / cell.a) << 16 |
                            uint32_t(cell.g / cell.a) << 8 | uint32_t(cell.b / cell.a);
    } else {
      colour[size_t(i)] = count ? uint8_t(cell.sum / uint64_t(count)) : 0;
    }
  }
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
  const int64_t cellRows = (yEnd - y0 + ch - 1) / ch;
  // The columns of the cells that lie inside the image.
  const int64_t xa = std::max<int64_t>(x0, 0), xb = std::min<int64_t>(x0 + cells * cw, width);
  const size_t span = size_t(std::max<int64_t>(xb - xa, 1));
  std::vector<TPixel> row(span);
  std::vector<uint8_t> maskRow(span);
  // Cell rows are gathered a band at a time (over the cores when nobody
  // waits on the progress), then written in order on this thread.
  const bool parallel = area->progress == nullptr && ThreadCount() > 1;
  const int64_t band =
      std::clamp<int64_t>((int64_t(1) << 20) / std::max<int64_t>(cells, 1), 1, cellRows);
  std::vector<TPixel> colours(size_t(band * cells));
  std::vector<uint8_t> strengths(size_t(band * cells));

  for (int64_t first = 0; first < cellRows; first += band) {
    const int64_t count = std::min(band, cellRows - first);
    const auto gather = [&](int lo, int hi) {
      std::vector<TCell> sums(static_cast<size_t>(cells));
      std::vector<TPixel> buffer(span);
      for (int k = lo; k < hi; ++k) {
        const int64_t cy = y0 + (first + k) * ch;
        if (std::max<int64_t>(std::min<int64_t>(cy + ch, height) - cy, 0) <= 0 || xa >= xb)
          continue;
        GatherCellRow<TTiles, TPixel>(source, mask, mx, my, cw, ch, edgeMode, x0, cells, xa, xb,
                                      width, height, cy, sums, buffer,
                                      colours.data() + size_t(k) * size_t(cells),
                                      strengths.data() + size_t(k) * size_t(cells));
      }
    };
    if (parallel)
      ParallelFor(0, int(count), 1, gather);
    else
      gather(0, int(count));

    for (int64_t k = 0; k < count; ++k) {
      const int64_t cy = y0 + (first + k) * ch;
      const int64_t ya = std::max<int64_t>(cy, 0), yb = std::min<int64_t>(cy + ch, height);
      const int64_t rowsCounted = std::max<int64_t>(std::min<int64_t>(cy + ch, height) - cy, 0);
      if (rowsCounted > 0 && xa < xb) {
        const TPixel* colour = colours.data() + size_t(k) * size_t(cells);
        const uint8_t* strength = strengths.data() + size_t(k) * size_t(cells);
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
