#pragma once

// The per-pixel plot callbacks the quad resamplers call once per covered
// pixel: (target, x, y, sampled value, plot record).

#include <cstdint>

#include "image/ImageTile.h"

namespace gesk {

struct TQuadPlot {
  uint32_t color = 0;
  uint8_t opacity = 255;
};

// Blends the value as a colour at the record's opacity.
void PlotColor(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot);
// Blends the record's colour with the value as its alpha.
void PlotAlpha(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot);
// Blends the record's colour, opaque for an odd value and clear otherwise.
void PlotBit(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot);
void PlotTileColor(CImageTile32& target, int x, int y, uint32_t value, const TQuadPlot& plot);
// Blends 255 with the value as opacity.
void PlotTileCoverage(CImageTile8& target, int x, int y, uint32_t value, const TQuadPlot& plot);
// Sets the bit where the value is odd.
void PlotTileBit(CImageTile1& target, int x, int y, uint32_t value, const TQuadPlot& plot);

}  // namespace gesk
