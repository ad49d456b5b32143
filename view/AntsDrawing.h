#pragma once

// Marching ants: the selection outline's segments placed in view pixels and
// dashed four pixels white, four black, the dashes moving one pixel per
// phase step.

#include <cstdint>

#include "document/Ants.h"
#include "image/ImageTile.h"

namespace gesk {

class CImage32;
class CWindowSurface;

using CSelectionAnts = CAnts<CImageTile8>;

// Every segment of the outline with the placement and clip stored in it,
// the canvas origin at view point (ox, oy): colour 2 where
// ((phase + c) & 4) != 0, colour 1 elsewhere, c the pixel's view
// coordinate along the dashes. Pixels outside the clip rect are left alone.
void DrawAntsToWindow(const CSelectionAnts& ants, CWindowSurface& window, int phase,
                      uint32_t colour1, uint32_t colour2, int ox, int oy);
void DrawAntsToImage(const CSelectionAnts& ants, CImage32& image, int phase, uint32_t colour1,
                     uint32_t colour2, int ox, int oy);

}  // namespace gesk
