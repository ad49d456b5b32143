#pragma once

// The bucket fill and the flood-fill family it shares with the wand, the
// selection commands and the layer extension: seed fills of equal colour
// into a coverage mask, the square widening of a mask and the smoothing of
// its stair-step edges.

#include <cstdint>

#include "base/Progress.h"
#include "image/ImageTile.h"
#include "image/NRect.h"

namespace gesk {

class CEditHost;
class CMangaEngine;
class IWindow;

// Fills the region of the clicked colour (canvas pixels) with the colour,
// made opaque, through the bucket's options: reference image, widening by
// `extension` pixels, edge smoothing, line protection (Ctrl held skips it).
// `unused` is not read; nor is the window.
void FillBucket(CEditHost* host, IWindow* window, int32_t x, int32_t y, uint32_t color,
                uint8_t unused, int32_t extension, TProgressCallback progress);

// Seed fills: every pixel four-connected to the seed through pixels exactly
// equal to it gets `value` in the mask (of the reference's size); nothing
// else is written. With a clip rect the fill stays inside it. False when
// the seed lies outside the reference (for the merged fill: its row is not
// to be had) and when value is 0 (no pixel could ever count as done).
bool SeedFillMerged(CMangaEngine& document, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
                    bool tintSelection, const NRECT* clip);
bool SeedFill32(const CImageTile32& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
                const NRECT* clip);
bool SeedFill8(const CImageTile8& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
               const NRECT* clip);
bool SeedFill1(const CImageTile1& image, CImageTile8& mask, int32_t x, int32_t y, uint8_t value,
               const NRECT* clip);

// Every pixel becomes the largest value of the (2n + 1) x (2n + 1) square
// around it, the area outside the mask counting as 0. n beyond the larger
// side works as that side; n <= 0 changes nothing. False when the progress
// listener asked to stop; the mask is then as it was.
bool DilateMask(CImageTile8& mask, int32_t n, TProgressCallback progress);

// Softens the stair steps of a 0/255 mask inside the rect: beside each step
// the empty pixels get a ramp of partial values leading up to it. Straight
// edges and one-pixel plateaus with no step on either side get none.
bool SmoothMaskEdges(CImageTile8& mask, const NRECT& rect);

// The mask value of a full pixel.
constexpr uint8_t FullMaskValue() { return 255; }

}  // namespace gesk
