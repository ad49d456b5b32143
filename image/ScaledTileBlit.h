#pragma once

// Whole tiled images drawn scaled into a flat 32-bit image, row by row in
// 16.16 steps: the image and text objects of vector layers draw with them.

#include "image/BltParam.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

// Draws the source rect of the tiles into the target rect (x, y, w, h),
// clipped against both images. Each target row takes the source row its
// 16.16 position reaches; rows whose tiles are all missing are skipped when
// the kind lets an empty source be skipped. 8- and 1-bit sources are
// coverage painted in the descriptor colour. The blit bounds (GetBltBounds)
// are reset and grown by every row written. False when nothing is left
// after clipping.
bool BlitScaledTiles32(CImage32& target, double x, double y, double w, double h,
                       CImageTile32& tiles, const NRECT& source, const TBltParam32& param);
bool BlitScaledTiles8(CImage32& target, double x, double y, double w, double h, CImageTile8& tiles,
                      const NRECT& source, const TBltParam32& param);
bool BlitScaledTiles1(CImage32& target, double x, double y, double w, double h, CImageTile1& tiles,
                      const NRECT& source, const TBltParam32& param);
// From pyramid levels.
bool BlitScaledTiles32(CImage32& target, double x, double y, double w, double h,
                       CLevelTile32& tiles, const NRECT& source, const TBltParam32& param);
bool BlitScaledTiles8(CImage32& target, double x, double y, double w, double h, CLevelTile8& tiles,
                      const NRECT& source, const TBltParam32& param);

// The same under the names the printer's band loop uses: the source rect of
// the tiles into the target rect, and the whole tiled image into it.
bool ScaledBlitTile32(const TBltParam32& param, CImage32& target, double x, double y, double w,
                      double h, CImageTile32& tiles, const NRECT& source);
bool ScaledBlitTile32Whole(const TBltParam32& param, CImage32& target, double x, double y, double w,
                           double h, CImageTile32& tiles);

}  // namespace gesk
