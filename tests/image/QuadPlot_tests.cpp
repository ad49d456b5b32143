/*
 * Checks the functions that write one source sample into a plain or tiled image. The plot settings
 * hold a colour, used when the source carries only alpha or a bit, and an opacity.
 */
#include "image/QuadPlot.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(QuadPlot, PlainTargets) {
  CImage32 im(4, 1);
  im.Fill(0);
  const TQuadPlot plot{0x80123456u, 255};
  PlotColor(im, 0, 0, 0xFF0000FFu, plot);
  // The sample replaces the alpha byte of the plot colour: 0x40 takes the place of 0x80.
  PlotAlpha(im, 1, 0, 0x40, plot);
  // The lowest bit decides: 3 draws and 2 does not.
  PlotBit(im, 2, 0, 3, plot);
  PlotBit(im, 3, 0, 2, plot);
  PlotColor(im, 9, 0, 0xFF0000FFu, plot);  // outside: ignored
  EXPECT_EQ(im.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(im.GetPixel(1, 0), 0x40123456u);
  EXPECT_EQ(im.GetPixel(2, 0), 0xFF123456u);
  EXPECT_EQ(im.GetPixel(3, 0) >> 24, 0u);
}

TEST(QuadPlot, TiledTargets) {
  const TQuadPlot plot{0, 128};
  CImageTile32 colour;
  colour.Resize(4, 1);
  PlotTileColor(colour, 1, 0, 0xFF00FF00u, plot);
  EXPECT_EQ(colour.GetPixel(1, 0) >> 24, 128u);
  CImageTile8 coverage;
  coverage.Resize(4, 1);
  // Coverage is stored as given; the opacity of 128 does not scale it, unlike the colour above.
  PlotTileCoverage(coverage, 2, 0, 100, plot);
  EXPECT_EQ(coverage.GetPixel(2, 0), 100);
  CImageTile1 bits;
  bits.Resize(4, 1);
  PlotTileBit(bits, 0, 0, 2, plot);
  PlotTileBit(bits, 3, 0, 5, plot);
  EXPECT_FALSE(bits.HasTile(0, 0) && bits.GetPixel(0, 0));
  EXPECT_EQ(bits.GetPixel(3, 0), 1);
}

}  // namespace
}  // namespace gesk
