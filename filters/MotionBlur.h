#pragma once

// Motion blur: every pixel becomes the alpha-weighted mean of 2n + 1 samples
// half a pixel apart along one direction, n = trunc(2 x strength), s pixels
// on each side. Samples outside the image or on missing tiles do not count;
// tiles farther than the reach from any present tile are skipped whole.

#include <vector>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// Strength in pixels, angle in radians (0 to the right, pi / 2 down). The
// source and target are different images of the same size. Every pixel of a
// processed tile inside the image is written (a tile created only for a
// non-zero value); with a mask, m = mask value, the result is
// (m x blurred + (255 - m) x source) / 255 per channel.
void MotionBlurFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                      double strength, double angle);
void MotionBlurFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                     double strength, double angle);

// The target blurred in place from a copy of itself (std::bad_alloc when
// the copy cannot be had).
void MotionBlurTiles32(const TFilterArea* area, CImageTile32& target, double strength,
                       double angle);
void MotionBlurTiles8(const TFilterArea* area, CImageTile8& target, double strength, double angle);

// The sample offsets of one direction: ((i x dx) >> 16, (i x dy) >> 16) for
// i = -n .. n, dx = trunc(cos(angle) x 32768), dy likewise with the sine.
struct TBlurOffset {
  int x, y;
};
void MotionBlurOffsets(double strength, double angle, std::vector<TBlurOffset>& offsets);

// The reach in tiles of the skip test for n samples each side: 1, 2 from
// 128, 3 from 256.
int BlurTileReach(int n);

}  // namespace gesk
