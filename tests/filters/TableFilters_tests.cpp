/*
 * Runs table-driven filters over tiled layers and checks both the pixels and the number of tiles
 * left afterwards. In 8-bit layers a missing tile reads as zeros, so a table that raises 0 has to
 * create tiles, and tiles that end up all zero are freed. In 32-bit layers no tiles are created,
 * and under a mask a pixel's alpha decides whether and how far its colour moves. Masks are read in
 * canvas space, at the layer position plus the mask offset.
 */
#include "filters/TableFilters.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// The area keeps only a pointer to the mask, so the mask must outlive it.
TFilterArea Area(int x, int y, int w, int h, const CImageTile8* mask = nullptr, int ox = 0,
                 int oy = 0) {
  TFilterArea a;
  a.rect = NRECT(x, y, w, h);
  a.mask = mask;
  a.maskOffsetX = ox;
  a.maskOffsetY = oy;
  return a;
}

TEST(ApplyTable8, RaisedFloorFillsEmptyAreasAndCreatesTheirTiles) {
  CImageTile8 layer;
  layer.Resize(300, 200);
  layer.SetPixel(10, 10, 100);
  TLevelParams p;
  p.outLow = 40;
  const TFilterArea area = Area(0, 0, 300, 200);
  FilterLevels8(&area, layer, p);
  EXPECT_EQ(layer.CountTiles(), layer.TileCols() * layer.TileRows());
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 300; x += 7) ASSERT_GE(layer.GetPixel(x, y), 40) << x << "," << y;
  // Output runs from 40 to 255, a span of 215: 40 + 21500 / 255 = 40 + 84 = 124.
  EXPECT_EQ(layer.GetPixel(10, 10), 40 + (215 * 100) / 255);
}

TEST(ApplyTable8, SelectionRaisesOnlyTheSelectedEmptyArea) {
  CImageTile8 layer, mask;
  layer.Resize(300, 200);
  mask.Resize(300, 200);
  for (int y = 20; y < 40; ++y)
    for (int x = 150; x < 170; ++x) mask.SetPixel(x, y, 255);
  // A partly selected pixel beside the block: 128 * 40 / 255 gives 20.
  mask.SetPixel(149, 20, 128);
  TLevelParams p;
  p.outLow = 40;
  const TFilterArea area = Area(0, 0, 300, 200, &mask);
  FilterLevels8(&area, layer, p);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x) {
      const int m = mask.GetPixel(x, y);
      ASSERT_EQ(layer.GetPixel(x, y), m == 255 ? 40 : m * 40 / 255) << x << "," << y;
    }
  // The selected pixels, x 149 to 169 and y 20 to 39, all lie in one tile.
  EXPECT_EQ(layer.CountTiles(), 1);  // tiles created for nothing are freed again
}

TEST(ApplyTable8, TilesTurnedToZeroAreFreedAndHomogenizeCreatesNone) {
  CImageTile8 layer;
  layer.Resize(256, 128);
  layer.SetPixel(5, 5, 90);
  layer.SetPixel(200, 5, 200);
  const TFilterArea area = Area(0, 0, 256, 128);
  // Every nonzero value becomes 170 while 0 stays 0, so empty areas need no tiles.
  FilterHomogenize8(&area, layer, 170);
  EXPECT_EQ(layer.CountTiles(), 2);
  EXPECT_EQ(layer.GetPixel(5, 5), 170);
  EXPECT_EQ(layer.GetPixel(6, 5), 0);
  TLevelParams cut;  // everything up to 200 goes to 0
  // Both pixels hold 170 by now, below the new low input, so both tiles turn to zero.
  cut.inLow = 200;
  FilterLevels8(&area, layer, cut);
  EXPECT_EQ(layer.CountTiles(), 0);
}

TEST(ApplyTable8, MaskWithOffsetSelectsInCanvasSpace) {
  CImageTile8 layer, mask;
  layer.Resize(200, 200);
  mask.Resize(400, 400);
  layer.SetPixel(50, 60, 10);
  mask.SetPixel(50 + 130, 60 + 7, 255);  // layer sits at (130, 7) on the canvas
  // Swapped output ends invert the values: 10 becomes 245, and an empty pixel would become 255 if
  // it were selected.
  TLevelParams inv;
  inv.outLow = 255;
  inv.outHigh = 0;
  const TFilterArea area = Area(0, 0, 200, 200, &mask, 130, 7);
  FilterLevels8(&area, layer, inv);
  EXPECT_EQ(layer.GetPixel(50, 60), 245);
  EXPECT_EQ(layer.GetPixel(51, 60), 0);
  EXPECT_EQ(layer.CountTiles(), 1);
}

TEST(ApplyTables32, ColourMapsAndAlphaDecidesTheMaskedShare) {
  CImageTile32 layer, mask;
  layer.Resize(128, 128);
  mask.Resize(128, 128);
  layer.SetPixel(0, 0, 0x00123456u);  // transparent with colour
  layer.SetPixel(1, 0, 0xFF102030u);
  layer.SetPixel(2, 0, 0x80102030u);
  TLookupTable inv;
  TLevelParams p;
  p.outLow = 255;
  p.outHigh = 0;
  BuildLevelsTable(p, inv);

  CImageTile32 masked;
  // The copy must be taken before the unmasked run below rewrites layer.
  masked.Assign(layer);
  const TFilterArea none = Area(0, 0, 128, 128);
  ApplyTables32(&none, layer, inv, inv, inv);
  EXPECT_EQ(layer.GetPixel(0, 0), 0x00EDCBA9u);  // rewritten, alpha stays 0
  EXPECT_EQ(layer.GetPixel(1, 0), 0xFFEFDFCFu);
  EXPECT_EQ(layer.GetPixel(2, 0), 0x80EFDFCFu);

  CImageTile8 sel;
  sel.Resize(128, 128);
  for (int x = 0; x < 3; ++x) sel.SetPixel(x, 0, 255);
  const TFilterArea area = Area(0, 0, 128, 128, &sel);
  ApplyTables32(&area, masked, inv, inv, inv);
  EXPECT_EQ(masked.GetPixel(0, 0), 0x00123456u);  // left alone under a mask
  EXPECT_EQ(masked.GetPixel(1, 0), 0xFFEFDFCFu);
  const uint32_t half = masked.GetPixel(2, 0);  // weight 128 of 255 toward the inverse
  EXPECT_EQ(half >> 24, 0x80u);
  // Blue: (48 * 127 + 207 * 128) / 255 = 127, with 1 allowed for rounding.
  EXPECT_NEAR(int(half & 0xFF), (0x30 * 127 + 0xCF * 128) / 255, 1);
}

TEST(ApplyTables32, MaskWithOffsetChangesExactlyTheSelectedPixels) {
  CImageTile32 layer;
  CImageTile8 mask;
  layer.Resize(200, 200);
  mask.Resize(400, 400);
  for (int x = 0; x < 4; ++x) layer.SetPixel(60 + x, 70, x == 3 ? 0x00FFFFFFu : 0xFF204060u);
  // Layer pixel 60 is unselected and 61 to 63 are fully selected; 63 is the transparent one.
  for (int x = 0; x < 4; ++x) mask.SetPixel(60 + x + 130, 70 + 7, x == 0 ? 0 : 255);
  TLookupTable zero;
  BuildChannelScaleTable(0, zero);
  const TFilterArea area = Area(0, 0, 200, 200, &mask, 130, 7);
  ApplyTables32(&area, layer, zero, zero, zero);
  EXPECT_EQ(layer.GetPixel(60, 70), 0xFF204060u);  // mask 0
  EXPECT_EQ(layer.GetPixel(61, 70), 0xFF000000u);
  EXPECT_EQ(layer.GetPixel(62, 70), 0xFF000000u);
  EXPECT_EQ(layer.GetPixel(63, 70), 0x00FFFFFFu);  // transparent: left alone
}

TEST(ApplyTables32, NeverCreatesTiles) {
  CImageTile32 layer;
  layer.Resize(300, 300);
  TLookupTable t;
  BuildPosterizeTable(2, t);
  // With 0 mapped to 255, any empty area that was processed would show up as new tiles.
  t[0] = 255;
  const TFilterArea area = Area(0, 0, 300, 300);
  ApplyTables32(&area, layer, t, t, t);
  EXPECT_EQ(layer.CountTiles(), 0);
}

}  // namespace
}  // namespace gesk
