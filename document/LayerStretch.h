#pragma once

#include <cstdint>

#include "base/Progress.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// Scaled copies of tiled images. The whole source is scaled onto the whole
// target (source pixels per target pixel = source size / target size per
// axis, stepped in 16.16); only the target rectangle (x, y, w, h), clipped
// to the target, is written. Kind 0 takes the nearest source pixel, kind 1
// averages the covered source pixels weighting partly covered ones by their
// coverage, kind 3 takes the mean of six samples (three across, two down)
// per channel; other kinds write nothing. An enlargement by two or more
// always takes kind 0. Each row reports progress. Tile targets are written
// pixel by pixel, so zero results create no tiles. 16.16 products are
// 64-bit: large reductions (a 32760-wide layer into a thumbnail) overflow 32
// bits.

// 32bpp kind 1 weights colour by alpha, so transparent pixels add no colour.
void StretchRectFromTiles32(CImage32& target, const CImageTile32& source, int32_t x, int32_t y,
                            int32_t w, int32_t h, int32_t kind, TProgressCallback progress);
// Set bits count as 255.
void StretchRectFromBits8(CImage8& target, const CImageTile1& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, int32_t kind, TProgressCallback progress);
void StretchTileRectFrom32(CImageTile32& target, const CImageTile32& source, int32_t x, int32_t y,
                           int32_t w, int32_t h, int32_t kind, TProgressCallback progress);
void StretchTileRectFrom8(CImageTile8& target, const CImageTile8& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, int32_t kind, TProgressCallback progress);
// Nearest only.
void StretchTileRectFrom1(CImageTile1& target, const CImageTile1& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, TProgressCallback progress);

// The target rectangle that a source region maps onto: every target pixel
// whose footprint, stepped in 16.16 as the copies step it, meets the region,
// and no other (empty for an empty region), clipped to the target.
NRECT MapRegion(const NRECT& region, int32_t sourceW, int32_t sourceH, int32_t targetW,
                int32_t targetH);

// Scale the part of the source under `region` into the matching part of the
// target.
void StretchTileRegion32(CImageTile32& target, const CImageTile32& source, const NRECT& region,
                         int32_t kind, TProgressCallback progress);
void StretchTileRegion8(CImageTile8& target, const CImageTile8& source, const NRECT& region,
                        int32_t kind, TProgressCallback progress);
void StretchTileRegion1(CImageTile1& target, const CImageTile1& source, const NRECT& region,
                        TProgressCallback progress);
// The thumbnail forms: the same into plain images, from an image or a
// pyramid level (CImageTile32 or CLevelTile32, CImageTile8 or CLevelTile8).
template <class TTiles>
void StretchImageRegion32(CImage32& target, const TTiles& source, const NRECT& region,
                          int32_t kind);
template <class TTiles>
void StretchImageRegion8(CImage8& target, const TTiles& source, const NRECT& region, int32_t kind);
void StretchImageRegionBits(CImage8& target, const CImageTile1& source, const NRECT& region,
                            int32_t kind);

}  // namespace gesk
