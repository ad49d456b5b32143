#pragma once

// The tile walk of the per-pixel colour filters of 32-bit images, with the
// three mask paths chosen per tile: the new colour stored as it is without
// a mask, blended by the mask value under a mask. Filters give the new
// colour of a pixel and how it is blended.

#include <cstdint>

#include "base/Parallel.h"
#include "filters/TileWalk.h"

namespace gesk {

// One tile of the walk below: tile (col, row) of image, which must exist.
template <class NewColour, class Blend>
void FilterTile32(const TFilterArea& area, const CImageTile32& image, CImage32& tile, int col,
                  int row, bool skipTransparent, NewColour& newColour, Blend& blend) {
  constexpr int kSide = kFilterTileSide;
  const CImageTile8* mask = area.mask;
  if (mask == nullptr) {
    for (int y = 0; y < kSide; ++y) {
      uint32_t* px = tile.RowAddress(y);
      for (int x = 0; x < kSide; ++x) {
        if (skipTransparent && (px[x] >> 24) == 0) continue;
        px[x] = newColour(px[x]);
      }
    }
    return;
  }
  if (IsMaskAligned(area)) {
    const CImage8* m = mask->GetTile(col, row);
    if (m == nullptr) return;
    for (int y = 0; y < kSide; ++y) {
      uint32_t* px = tile.RowAddress(y);
      const uint8_t* mv = m->RowAddress(y);
      for (int x = 0; x < kSide; ++x) {
        if (mv[x] == 0 || (px[x] >> 24) == 0) continue;
        px[x] = blend(px[x], newColour(px[x]), mv[x]);
      }
    }
    return;
  }
  ForMaskedTilePositions(area, col, row, [&](int x, int y, int tx, int ty, uint8_t m) {
    if (x >= image.Width() || y >= image.Height()) return;
    uint32_t& p = tile.RowAddress(ty)[tx];
    if ((p >> 24) != 0) p = blend(p, newColour(p), m);
  });
}

// FilterTile32 with the new colours made a row at a time: rows(in, out, n)
// stores the new colour of in[i] in out[i] for i < n (in may be out). Without
// a mask every pixel of the tile is filtered, alpha 0 too; under a mask the
// new colours of a row are made whole and blended where the mask is not 0
// and the pixel not transparent.
template <class Rows, class Blend>
void FilterTileRows32(const TFilterArea& area, const CImageTile32& image, CImage32& tile, int col,
                      int row, Rows& rows, Blend& blend) {
  constexpr int kSide = kFilterTileSide;
  const CImageTile8* mask = area.mask;
  if (mask == nullptr) {
    for (int y = 0; y < kSide; ++y) rows(tile.RowAddress(y), tile.RowAddress(y), kSide);
    return;
  }
  if (IsMaskAligned(area)) {
    const CImage8* m = mask->GetTile(col, row);
    if (m == nullptr) return;
    uint32_t now[kSide];
    for (int y = 0; y < kSide; ++y) {
      uint32_t* px = tile.RowAddress(y);
      const uint8_t* mv = m->RowAddress(y);
      int any = 0;
      for (int x = 0; x < kSide; ++x) any |= mv[x];
      if (any == 0) continue;
      rows(px, now, kSide);
      for (int x = 0; x < kSide; ++x) {
        if (mv[x] == 0 || (px[x] >> 24) == 0) continue;
        px[x] = blend(px[x], now[x], mv[x]);
      }
    }
    return;
  }
  // The new colours of a tile row are made whole, once, at the row's first
  // pixel to change (a pixel's new colour depends on it alone, and each is
  // written after its row was made).
  uint32_t now[kSide];
  int madeRow = -1;
  ForMaskedTilePositions(area, col, row, [&](int x, int y, int tx, int ty, uint8_t m) {
    if (x >= image.Width() || y >= image.Height()) return;
    uint32_t* px = tile.RowAddress(ty);
    if ((px[tx] >> 24) == 0) return;
    if (ty != madeRow) {
      rows(px, now, kSide);
      madeRow = ty;
    }
    px[tx] = blend(px[tx], now[tx], m);
  });
}

// newColour(p) -> the filtered pixel; blend(old, new, m) -> the pixel under
// mask value m (1..255). Without a mask every pixel of an allocated tile is
// filtered, those with alpha 0 too unless skipTransparent; under a mask a
// pixel with alpha 0 is always left. The offset path writes only pixels
// inside the image.
template <class NewColour, class Blend>
void WalkPixels32(const TFilterArea* area, CImageTile32& image, bool skipTransparent,
                  NewColour newColour, Blend blend) {
  if (area == nullptr) return;
  WalkFilterTiles(*area, [&](int col, int row, double percent) {
    CImage32* tile = image.GetTile(col, row);
    if (tile == nullptr) return;
    ReportProgressPercent(area->progress, percent);
    FilterTile32(*area, image, *tile, col, row, skipTransparent, newColour, blend);
  });
}

// The allocated tiles of the area's range as filterTile(tile, col, row), for
// filters whose new colour depends on the pixel alone (no state carried from
// one pixel to the next): without a progress listener the tile rows are
// shared out over the cores, each piece with its own copy of filterTile;
// each tile comes out the same whichever thread does it. With a listener
// the walk stays in order, so the reports do.
template <class FilterTile>
void WalkTiles32Parallel(const TFilterArea* area, CImageTile32& image, FilterTile filterTile) {
  if (area == nullptr) return;
  if (area->progress != nullptr || ThreadCount() <= 1) {
    WalkFilterTiles(*area, [&](int col, int row, double percent) {
      CImage32* tile = image.GetTile(col, row);
      if (tile == nullptr) return;
      ReportProgressPercent(area->progress, percent);
      filterTile(*tile, col, row);
    });
    return;
  }
  const TTileRange range = GetFilterTileRange(area->rect);
  ParallelFor(range.firstRow, range.firstRow + range.rowCount, 1, [&](int first, int last) {
    FilterTile own = filterTile;
    for (int row = first; row < last; ++row)
      for (int col = range.firstCol; col < range.firstCol + range.colCount; ++col)
        if (CImage32* tile = image.GetTile(col, row)) own(*tile, col, row);
  });
}

// WalkPixels32 over the cores (WalkTiles32Parallel).
template <class NewColour, class Blend>
void WalkPixels32Parallel(const TFilterArea* area, CImageTile32& image, bool skipTransparent,
                          NewColour newColour, Blend blend) {
  if (area == nullptr) return;
  WalkTiles32Parallel(area, image,
                      [&area = *area, &image, skipTransparent, newColour, blend](
                          CImage32& tile, int col, int row) mutable {
                        FilterTile32(area, image, tile, col, row, skipTransparent, newColour,
                                     blend);
                      });
}

// FilterTileRows32 over the tiles of the area, over the cores as above.
template <class Rows, class Blend>
void WalkPixelRows32Parallel(const TFilterArea* area, CImageTile32& image, Rows rows, Blend blend) {
  if (area == nullptr) return;
  WalkTiles32Parallel(
      area, image, [&area = *area, &image, rows, blend](CImage32& tile, int col, int row) mutable {
        FilterTileRows32(area, image, tile, col, row, rows, blend);
      });
}

}  // namespace gesk
