#include "ops/TextureFill.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/ToolState.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// An 8 x 8 texture of one colour.
void SolidTexture(CImageTile32& texture, uint32_t colour) {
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
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 0, 256, 256));
  CImageTile32& tiles = host.Layer().GetTile32();
  EXPECT_EQ(tiles.GetPixel(128, 0), 0xFF00C000u);
  EXPECT_EQ(tiles.GetPixel(383, 255), 0xFF00C000u);
  EXPECT_EQ(tiles.GetPixel(127, 10), 0u) << "left of the canvas";
  host.undo.UndoRedo(0, host.engine, nullptr);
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
  EXPECT_EQ(param.maskOffsetX, -128);
  EXPECT_EQ(param.maskOffsetY, 0);
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(128, 128, 129, 129));
  CImageTile32& tiles = host.Layer().GetTile32();
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 384; ++x) {
      const bool inside = x >= 148 && x < 158 && y >= 140 && y < 150;
      ASSERT_EQ(tiles.GetPixel(x, y), inside ? 0xFFC00000u : 0u) << x << "," << y;
    }
}

TEST(FillTexture, NoTextureRecordsAndRefusalsDoNot) {
  FakeEditHost host(100, 100, kLayer8);
  TTextureMapParam param;
  FillTexture(&host, nullptr, nullptr, nullptr, nullptr, param);
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile());

  CImageTile32 texture;
  SolidTexture(texture, 0xFF000000);
  SetBusyFlag(1);
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  SetBusyFlag(0);
  host.Layer().GetProperties().locked = 1;
  FillTexture(&host, nullptr, &texture, nullptr, nullptr, param);
  FakeEditHost vector(100, 100, kLayerVector);
  FillTexture(&vector, nullptr, &texture, nullptr, nullptr, param);
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(vector.undo.GetCount(), 0);
  EXPECT_FALSE(host.Layer().GetTile8().HasAnyTile());
}

}  // namespace
}  // namespace gesk
