/*
 * Runs texture fills on a fake edit host and checks the pixels, the undo step and the parameter
 * record afterwards. Three of the tests put a 384-wide layer at (-128, 0) under a 256-wide canvas,
 * so canvas column x lands in layer column x + 128 and a mix-up of the two spaces shows in the
 * pixels and the undo rect. One of them also rebuilds the expected layer by calling the texture
 * mappers directly. The last covers a call that records a step without painting and calls that are
 * refused.
 */
#include "ops/TextureFill.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/ToolState.h"
#include "image/TextureMap.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// An 8 x 8 texture of one colour.
void SolidTexture(CImageTile32& texture, uint32_t colour) {
  // With one colour throughout, the result does not depend on how the texture is placed, so tests
  // can look at the covered area alone.
  texture.Resize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture.SetPixel(x, y, colour);
}

// A 256 x 256 canvas over a 384-wide 32-bit layer placed at (-128, 0).
void OffsetLayer(FakeEditHost& host) {
  CMangaLayer& layer = host.Layer();
  layer.GetTile32().Resize(384, 256);
  layer.SetSize(384, 256);
  layer.SetOffset(-128, 0);
  // Comes last, so that the copy is taken of the layer at its new size and place.
  host.engine.TakeLayerCopy();
}

TEST(FillTexture, WholeCanvasWithoutSelectionInLayerSpace) {
  FakeEditHost host(256, 256, kLayer32);
  OffsetLayer(host);
  CImageTile32 texture;
  SolidTexture(texture, 0xFF00C000);
  TTextureMapParam param;
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  ASSERT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Texture)");
  // Canvas columns 0 to 255 are layer columns 128 to 383, so the step's rect starts at 128 and
  // column 127 stays untouched.
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 0, 256, 256));
  CImageTile32& tiles = host.Layer().GetTile32();
  EXPECT_EQ(tiles.GetPixel(128, 0), 0xFF00C000u);
  EXPECT_EQ(tiles.GetPixel(383, 255), 0xFF00C000u);
  EXPECT_EQ(tiles.GetPixel(127, 10), 0u) << "left of the canvas";
  host.undo.UndoRedo(0, host.engine, nullptr);
  // Undo leaves no tile behind, not merely transparent ones.
  EXPECT_FALSE(tiles.HasAnyTile());
}

TEST(FillTexture, SelectionConfinesAndTheRecordTakesTheLayerOffset) {
  FakeEditHost host(256, 256, kLayer32);
  OffsetLayer(host);
  CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
  for (int y = 140; y < 150; ++y)
    for (int x = 20; x < 30; ++x) sel.SetPixel(x, y, 255);
  CImageTile32 texture;
  SolidTexture(texture, 0xFFC00000);
  TTextureMapParam param;
  param.maskOffsetX = 999;  // whatever the caller left there
  param.maskOffsetY = -7;
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  // The record is the caller's own and is written to: the layer's offset replaces whatever mask
  // offset was there.
  EXPECT_EQ(param.maskOffsetX, -128);
  EXPECT_EQ(param.maskOffsetY, 0);
  // The selection's pixels sit in the mask tile that starts at (0, 128), which the layer's offset
  // moves to (128, 128).
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 128, 129, 129));
  CImageTile32& tiles = host.Layer().GetTile32();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 384; ++x) {
      // Selected columns 20 to 29 become layer columns 148 to 157; rows do not move.
      const bool inside = x >= 148 && x < 158 && y >= 140 && y < 150;
      ASSERT_EQ(tiles.GetPixel(x, y), inside ? 0xFFC00000u : 0u) << x << "," << y;
    }
}

TEST(FillTexture, ThreeTexturesGoInDepthOrderAtTheLayerOffset) {
  // Textures of every depth through a round selection on a layer at
  // (-128, 0): the layer ends as the mappers leave it when run 32, 8, 1 on
  // the same pixels with the layer's offset, and another order differs.
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(256, 256, kind);
    // The e images collect the expected result and the r images the one from the reversed order.
    // They get the layer's size so that the three can be compared at the same coordinates.
    CMangaLayer& layer = host.Layer();
    CImageTile32 e32;
    CImageTile8 e8;
    CImageTile1 e1;
    CImageTile32 r32;
    CImageTile8 r8;
    CImageTile1 r1;
    layer.GetTile32().Resize(384, 256);
    layer.GetTile8().Resize(384, 256);
    layer.GetTile1().Resize(384, 256);
    for (auto* t : {&e32, &r32}) t->Resize(384, 256);
    for (auto* t : {&e8, &r8}) t->Resize(384, 256);
    for (auto* t : {&e1, &r1}) t->Resize(384, 256);
    layer.SetSize(384, 256);
    layer.SetOffset(-128, 0);
    host.engine.TakeLayerCopy();
    CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // An ellipse around (150, 120), 60 pixels to the sides and 40 up and down, with full
        // coverage within five sixths of that and 100 in the ring around it. In the ring an
        // earlier texture is only partly covered by a later one.
        const int dx = x - 150, dy = y - 120, d = dx * dx * 4 + dy * dy * 9;
        if (d < 60 * 60 * 4) sel.SetPixel(x, y, d < 50 * 50 * 4 ? 255 : 100);
      }
    CImageTile32 t32;
    t32.Resize(9, 7);
    CImageTile8 t8;
    t8.Resize(5, 6);
    CImageTile1 t1;
    t1.Resize(8, 8);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 9; ++x) {
        t32.SetPixel(x, y, (x + y) % 3 ? 0xFFC03010u : 0x80102030u);
        t8.SetPixel(x, y, uint8_t(x * 40 + y * 7));
        t1.SetPixel(x, y, (x ^ y) & 1);
      }
    TTextureMapParam param;
    param.scale = 1.5;
    param.angle = 0.3;
    param.offsetX = 3;
    param.maskOffsetX = 77;  // the operation puts the layer's offset here
    param.maskOffsetY = 5;
    FillTexture(&host, nullptr, &t32, &t8, &t1, param);

    // The offset is set by hand, so the expected pixels do not rest on what the operation wrote
    // into param.
    TTextureMapParam placed = param;
    placed.maskOffsetX = -128;
    placed.maskOffsetY = 0;
    NRECT rect = sel.GetTileBounds();
    // The mask's bounds are in canvas space; the mappers take the rect in layer space.
    rect.x += 128;
    // Just one of the three targets is set, the one of the layer's depth.
    CImageTile32* a32 = kind == kLayer32 ? &e32 : nullptr;
    CImageTile8* a8 = kind == kLayer8 ? &e8 : nullptr;
    CImageTile1* a1 = kind == kLayer1 ? &e1 : nullptr;
    // The host's own dither table is needed here, since another one could change single pixels and
    // break the exact comparison.
    const CDitherRef dither(host.system.GetDither());
    MapTexture32(a32, a8, a1, rect, &sel, t32, 9, 7, placed, dither);
    MapTexture8(a32, a8, a1, rect, &sel, t8, 5, 6, placed, dither);
    MapTexture1(a32, a8, a1, rect, &sel, t1, 8, 8, placed);
    CImageTile32* b32 = kind == kLayer32 ? &r32 : nullptr;
    CImageTile8* b8 = kind == kLayer8 ? &r8 : nullptr;
    CImageTile1* b1 = kind == kLayer1 ? &r1 : nullptr;
    // The same three calls backwards, with everything else equal.
    MapTexture1(b32, b8, b1, rect, &sel, t1, 8, 8, placed);
    MapTexture8(b32, b8, b1, rect, &sel, t8, 5, 6, placed, dither);
    MapTexture32(b32, b8, b1, rect, &sel, t32, 9, 7, placed, dither);

    // Guards the comparison itself: if both orders gave the same pixels, a match with the expected
    // layer would say nothing about order. One differing pixel is enough.
    bool reversedDiffers = false;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 384; ++x) {
        const uint32_t got = kind == kLayer32  ? layer.GetTile32().GetPixel(x, y)
                             : kind == kLayer8 ? layer.GetTile8().GetPixel(x, y)
                                               : layer.GetTile1().GetPixel(x, y);
        const uint32_t want = kind == kLayer32  ? e32.GetPixel(x, y)
                              : kind == kLayer8 ? e8.GetPixel(x, y)
                                                : e1.GetPixel(x, y);
        const uint32_t other = kind == kLayer32  ? r32.GetPixel(x, y)
                               : kind == kLayer8 ? r8.GetPixel(x, y)
                                                 : r1.GetPixel(x, y);
        ASSERT_EQ(got, want) << kind << " at " << x << "," << y;
        reversedDiffers |= other != want;
      }
    EXPECT_TRUE(reversedDiffers) << kind;
    // Three textures in one call make a single undo step.
    EXPECT_EQ(host.undo.GetCount(), 1);
    EXPECT_EQ(host.undo.PeekUndo()->rect, rect);
  }
}

TEST(FillTexture, NoTextureRecordsAndRefusalsDoNot) {
  FakeEditHost host(100, 100, kLayer8);
  TTextureMapParam param;
  FillTexture(&host, nullptr, nullptr, nullptr, nullptr, param);
  // A call without textures still records a step, though it paints nothing.
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile());

  CImageTile32 texture;
  SolidTexture(texture, 0xFF000000);
  // Set and cleared by hand around the one call, so the refusals after it come from the lock and
  // from the vector layer and not from the flag.
  SetBusyFlag(1);
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  SetBusyFlag(0);
  host.Layer().GetProperties().locked = 1;
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  FakeEditHost vector(100, 100, kLayerVector);
  FillTexture(&vector, nullptr, &texture, nullptr, nullptr, param);
  // The one step is still that of the first call; neither the busy nor the locked call added
  // another.
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(vector.undo.GetCount(), 0);
  EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile());
}

}  // namespace
}  // namespace gesk
