/*
 * Turns each sampled value into one write on the target, treating it as a colour, an alpha, an
 * opacity or a single bit.
 */
#include "image/QuadPlot.h"

namespace gesk {

void PlotColor(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot) {
  target.BlendPixel(x, y, value, plot.opacity);
}

void PlotAlpha(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot) {
  // The shift keeps only the low 8 bits of value, and the mask drops the colour's own top byte:
  // value 0x80 with colour 0x112233 blends 0x80112233.
  target.BlendPixel(x, y, (value << 24) | (plot.color & 0x00FFFFFFu), plot.opacity);
}

void PlotBit(CImage32& target, int x, int y, uint32_t value, const TQuadPlot& plot) {
  const uint32_t alpha = (value & 1) ? 0xFF000000u : 0;
  target.BlendPixel(x, y, alpha | (plot.color & 0x00FFFFFFu), plot.opacity);
}

void PlotTileColor(CImageTile32& target, int x, int y, uint32_t value, const TQuadPlot& plot) {
  target.BlendPixel(x, y, value, plot.opacity);
}

void PlotTileCoverage(CImageTile8& target, int x, int y, uint32_t value, const TQuadPlot&) {
  target.BlendPixel(x, y, 255, static_cast<uint8_t>(value));
}

void PlotTileBit(CImageTile1& target, int x, int y, uint32_t value, const TQuadPlot&) {
  // An even value leaves the existing bit as it is instead of clearing it.
  if (value & 1) target.SetPixel(x, y, 1);
}

}  // namespace gesk
