// The per-tile source windows and result stores of the motion and radial
// blurs.

#include "filters/BlurWindow.h"

#include <algorithm>
#include <cstring>

namespace gesk {

namespace {

// Gathers the source pixels around a tile into a flat window of packed cells and copies finished
// blur results back into a target tile. Both FillBlurWindow overloads share ForWindowRuns, which
// clips and splits the rows, and differ only in how a pixel becomes a cell. Both StoreBlurTile
// overloads go through StoreTile. A window starts zeroed, so cells outside the image or on missing
// tiles add neither count nor value.
constexpr int kSide = CImageTile32::kTileSide;

// Calls put(window index, tile image or null, x inside the tile, count) for
// the runs of each window row that lie inside the image, one run per tile.
template <class TTile, class TCell, class Put>
void ForWindowRuns(const TTile& source, int col, int row, int reach, TBlurWindow<TCell>& window,
                   Put put) {
  window.reach = reach;
  window.side = kSide + 2 * reach;
  window.cells.assign(size_t(window.side) * window.side, TCell{});
  const int x0 = col * kSide - reach, y0 = row * kSide - reach;
  const int xa = std::max(x0, 0), xb = std::min(x0 + window.side, source.Width());
  for (int wy = 0; wy < window.side; ++wy) {
    const int y = y0 + wy;
    if (y < 0 || y >= source.Height() || xa >= xb) continue;
    // Splits the row at tile borders: with col 1 and reach 10 in an image 300 wide, x 118 to 127
    // comes from tile 0, 128 to 255 from tile 1 and 256 to 265 from tile 2.
    for (int x = xa; x < xb;) {
      const int tc = x / kSide, end = std::min(xb, (tc + 1) * kSide);
      put(size_t(wy) * window.side + (x - x0), source.TileSlot(tc, y / kSide), x - tc * kSide,
          y % kSide, end - x);
      x = end;
    }
  }
}

}  // namespace

void FillBlurWindow(const CImageTile32& source, int col, int row, int reach,
                    TBlurWindow<TBlurCell32>& window) {
  ForWindowRuns(source, col, row, reach, window,
                [&](size_t at, const CImage32* tile, int tx, int ty, int count) {
                  if (!tile) return;
                  const uint32_t* p = tile->RowAddress(ty) + tx;
                  TBlurCell32* cell = window.cells.data() + at;
                  for (int i = 0; i < count; ++i) {
                    const uint32_t v = p[i], a = v >> 24;
                    // The count bit is set even at alpha 0, so clear pixels of a present tile
                    // still lower the mean alpha. 2047 samples of alpha 255 sum to 521985, which
                    // fits the 21 bits above the count.
                    cell[i] = {1u | a << kBlurValueShift, a * ((v >> 16) & 255),
                               a * ((v >> 8) & 255), a * (v & 255)};
                  }
                });
}

void FillBlurWindow(const CImageTile8& source, int col, int row, int reach,
                    TBlurWindow<uint32_t>& window) {
  ForWindowRuns(source, col, row, reach, window,
                [&](size_t at, const CImage8* tile, int tx, int ty, int count) {
                  if (!tile) return;
                  const uint8_t* p = tile->RowAddress(ty) + tx;
                  uint32_t* cell = window.cells.data() + at;
                  for (int i = 0; i < count; ++i) cell[i] = 1u | uint32_t(p[i]) << kBlurValueShift;
                });
}

namespace {

template <class TTile, class TPixel>
void StoreTile(TTile& target, int col, int row, const TPixel* results) {
  const int x0 = col * kSide, y0 = row * kSide;
  if (x0 >= target.Width() || y0 >= target.Height() || x0 < 0 || y0 < 0) return;
  const int w = std::min(kSide, target.Width() - x0), h = std::min(kSide, target.Height() - y0);
  auto* tile = target.GetTile(col, row);
  // A present tile is overwritten even with zeros, which clears its old pixels; only a missing
  // tile can be left out.
  if (!tile) {
    bool any = false;
    for (int y = 0; y < h && !any; ++y)
      for (int x = 0; x < w; ++x)
        if (results[y * kSide + x] != 0) {
          any = true;
          break;
        }
    if (!any) return;
    tile = target.GetOrCreateTile(col, row);
  }
  // Copies w pixels a row, though results keeps a stride of kSide at the right edge too.
  for (int y = 0; y < h; ++y)
    std::memcpy(tile->RowAddress(y), results + y * kSide, size_t(w) * sizeof(TPixel));
}

}  // namespace

void StoreBlurTile(CImageTile32& target, int col, int row, const uint32_t* results) {
  StoreTile(target, col, row, results);
}

void StoreBlurTile(CImageTile8& target, int col, int row, const uint8_t* results) {
  StoreTile(target, col, row, results);
}

}  // namespace gesk
