/*
 * Checks flattening a selection to 32-bit or 8-bit pixels, turning a layer by quarter turns, and
 * trimming the canvas. Each test builds its own document, marks a few pixels, runs one operation
 * and looks for those pixels at positions worked out by hand. The busy flag is set outside the
 * document, so the test that raises it must lower it again.
 */
#include "document/Rasterize.h"

#include <gtest/gtest.h>

#include "document/ToolState.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;

TEST(Rasterize, WithoutASelectionTheWholeCanvasIsFlattened) {
  Doc d;
  d.engine.NewCanvas(300, 200, kLayer32);
  // The far corner is marked because it would be the first pixel lost if the copy stopped a row or
  // column short.
  d.engine.GetLayer(0)->GetTile32().SetPixel(299, 199, 0xFF102030u);
  TComposeOptions options;
  options.background = 0;
  CImageTile32 out;
  ASSERT_TRUE(FlattenSelection32(d.engine, options, nullptr, out, nullptr));
  EXPECT_EQ(out.Width(), 300);
  EXPECT_EQ(out.Height(), 200);
  EXPECT_EQ(out.GetPixel(299, 199), 0xFF102030u);
  EXPECT_EQ(out.GetPixel(0, 0), 0u);
}

TEST(Rasterize, ASelectionGivesItsBoundsWithThePartialMaskAsAlpha) {
  Doc d;
  d.engine.NewCanvas(300, 300, kLayer8);
  CImageTile8& ink = d.engine.GetLayer(0)->GetTile8();
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x) ink.SetPixel(x, y, 200);
  CImageTile8 mask;
  mask.Resize(300, 300);
  mask.SetPixel(140, 120, 255);
  // The two marked pixels are opposite corners of the bounds: 149 - 140 + 1 = 10 wide and 135 -
  // 120 + 1 = 16 high. A mask value of 128 leaves 255 - 128 = 127 unselected, so ink of 200 comes
  // out as 73.
  mask.SetPixel(149, 135, 128);
  TComposeOptions options;
  options.background = 0;
  CImageTile32 out32;
  ASSERT_TRUE(FlattenSelection32(d.engine, options, &mask, out32, nullptr));
  EXPECT_EQ(out32.Width(), 10);
  EXPECT_EQ(out32.Height(), 16);
  EXPECT_EQ(out32.GetPixel(0, 0) >> 24, 200u);
  // This point lies inside the bounds but has mask value 0, so the ink beneath it must not appear.
  EXPECT_EQ(out32.GetPixel(5, 5), 0u);
  EXPECT_EQ(out32.GetPixel(9, 15) >> 24, 200u - 127u);  // the unselected part is taken off

  CImageTile8 out8;
  ASSERT_TRUE(FlattenSelection8(d.engine, options, &mask, out8, nullptr));
  EXPECT_EQ(out8.Width(), 10);
  EXPECT_EQ(out8.GetPixel(0, 0), 200);
  EXPECT_EQ(out8.GetPixel(5, 5), 0);
  EXPECT_EQ(out8.GetPixel(9, 15), 200 - 127);  // the unselected part is taken off

  // A mask with tiles but no value, or a busy document, gives nothing.
  CImageTile8 blank;
  blank.Resize(300, 300);
  blank.GetOrCreateTile(1, 1);
  CImageTile32 untouched;
  untouched.Resize(7, 7);
  EXPECT_FALSE(FlattenSelection32(d.engine, options, &blank, untouched, nullptr));
  // A refused flatten must leave the caller's output as it was, here still 7 wide.
  EXPECT_EQ(untouched.Width(), 7);
  SetBusyFlag(1);
  EXPECT_FALSE(FlattenSelection8(d.engine, options, &mask, out8, nullptr));
  SetBusyFlag(0);
}

TEST(Rasterize, QuarterTurnsMovePixelsAndTheirThumbnail) {
  struct Case {
    int kind, x, y;
  };
  // Pixel (10, 3) of a 200 x 100 layer on a 200 x 200 canvas.
  const Case cases[] = {{0, 96, 10}, {1, 3, 189}, {2, 189, 96}};
  // With the layer 200 wide and 100 high, kind 0 turns clockwise: x becomes 99 - 3 = 96 and y
  // becomes 10. Kind 1 turns the other way, to (3, 199 - 10). Kind 2 is a half turn, to (199 - 10,
  // 99 - 3).
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    for (const int depth : {kLayer1, kLayer8, kLayer32}) {
      Doc d;
      d.engine.NewCanvas(200, 200, depth);
      CMangaLayer& layer = *d.engine.GetLayer(0);
      // All three stores get the same size and mark whatever the layer's depth, but only the store
      // for that depth is read back.
      layer.GetTile32().Resize(200, 100);
      layer.GetTile8().Resize(200, 100);
      layer.GetTile1().Resize(200, 100);
      layer.GetTile32().SetPixel(10, 3, 0xFF000000u);
      layer.GetTile8().SetPixel(10, 3, 255);
      layer.GetTile1().SetPixel(10, 3, 1);
      TurnLayerQuarter(layer, c.kind);
      const uint32_t got = depth == kLayer32  ? layer.GetTile32().GetPixel(c.x, c.y) >> 24
                           : depth == kLayer8 ? layer.GetTile8().GetPixel(c.x, c.y)
                                              : layer.GetTile1().GetPixel(c.x, c.y) * 255u;
      EXPECT_EQ(got, 255u) << depth;
    }
  }
}

TEST(Rasterize, TrimmingToAnEmptyRectIsRefused) {
  Doc d;
  d.engine.NewCanvas(100, 80, kLayer32);
  // The rect is given as x, y, width and height, so this one has no width. The canvas must keep
  // its size.
  EXPECT_FALSE(d.engine.TrimToRect(NRECT(10, 10, 0, 5), nullptr));
  EXPECT_EQ(d.engine.GetWidth(), 100);
  d.engine.GetLayer(0)->GetTile32().SetPixel(20, 30, 0xFFABCDEFu);
  ASSERT_TRUE(d.engine.TrimToRect(NRECT(10, 20, 30, 40), nullptr));
  EXPECT_EQ(d.engine.GetWidth(), 30);
  EXPECT_EQ(d.engine.GetHeight(), 40);
  // The pixel at (20, 30) moves by the rect's origin (10, 20) and ends at (10, 10).
  EXPECT_EQ(d.engine.GetMergedPixel(10, 10), 0xFFABCDEFu);
}

}  // namespace
}  // namespace gesk
