#include "ops/BrushOps.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/ToolState.h"
#include "image/MipLevels.h"
#include "support/DocumentFixture.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_doc::LanguageScope;
using testing_ops::FakeEditHost;
using testing_ops::Inked;
using testing_ops::LayerPixels;

// What the controller's press leaves: the stroke drawn with the tool's
// brush, the work images sized and the before-edit copy taken.
void Press(FakeEditHost& host) {
  CBrushInfo* brush = host.tool.IsEraserTool()  ? host.control.GetEraserBrush()
                      : host.tool.IsStampTool() ? host.control.GetStampBrush()
                                                : host.control.GetCurrentBrush();
  host.control.GetStroke().SetBrush(brush);
  host.engine.ResizeWorkTilesForLayer(host.Layer());
  host.engine.TakeLayerCopy();
}

TEST(DrawStraightBrush, LandsOnTheCanvasPointsAndUndoesExactly) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(256, 128, kind);
    CMangaLayer& layer = host.Layer();
    if (kind == kLayer32) layer.GetTile32().Resize(384, 128);
    if (kind == kLayer8) layer.GetTile8().Resize(384, 128);
    if (kind == kLayer1) layer.GetTile1().Resize(384, 128);
    layer.SetSize(384, 128);
    layer.SetOffset(-128, 0);
    // Something under the stroke, so that undo is seen to bring it back.
    for (int x = 100; x < 300; x += 3) {
      if (kind == kLayer32) layer.GetTile32().SetPixel(x, 60, 0x8000FF00);
      if (kind == kLayer8) layer.GetTile8().SetPixel(x, 60, 77);
      if (kind == kLayer1) layer.GetTile1().SetPixel(x, 60, 1);
    }
    host.control.GetCurrentBrush()->width = 9;
    host.Options().brushAA = 1;
    host.control.GetStroke().SetCorrection(5);
    Press(host);
    const std::vector<uint32_t> before = LayerPixels(layer);
    DrawStraightBrush(&host, nullptr, 20.5, 60.5, 200.5, 60.5);
    // Canvas x 20 .. 200 is layer x 148 .. 328.
    EXPECT_TRUE(Inked(layer, 128 + 100, 60)) << kind;
    EXPECT_TRUE(Inked(layer, 128 + 100, 63)) << kind;
    EXPECT_FALSE(Inked(layer, 100, 61)) << kind;
    EXPECT_FALSE(Inked(layer, 128 + 100, 75)) << kind;
    EXPECT_EQ(host.control.GetStroke().GetPointCounter(), 5);
    EXPECT_TRUE(host.control.GetStroke().GetPoints().empty());
    ASSERT_EQ(host.undo.GetCount(), 1);
    EXPECT_EQ(host.undo.PeekUndo()->label, "Brush (Straight)");
    EXPECT_GE(host.undo.PeekUndo()->rect.x, 128);
    EXPECT_FALSE(host.engine.GetStrokeMask().HasAnyTile());
    EXPECT_TRUE(host.engine.IsModified());
    // The copy matches the layer again, ready for the next stroke.
    if (kind == kLayer32) {
      EXPECT_EQ(host.engine.GetBeforeEditImage32().GetPixel(228, 61),
                layer.GetTile32().GetPixel(228, 61));
    }
    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), before) << kind;
  }
}

TEST(DrawStraightBrush, RestoresTheLayerAroundTheStrokeInLayerSpace) {
  // Pixels the before-edit copy does not hold (a preview drawn into the
  // layer alone) go back to the copy's near the stroke, on a layer at
  // (-128, 0) too; the same canvas place a layer's offset away is kept.
  FakeEditHost host(256, 128, kLayer8);
  CMangaLayer& layer = host.Layer();
  layer.GetTile8().Resize(384, 128);
  layer.SetSize(384, 128);
  layer.SetOffset(-128, 0);
  host.control.GetCurrentBrush()->width = 9;
  Press(host);
  // 11 pixels below the line: outside the stroke, inside its margin.
  layer.GetTile8().SetPixel(128 + 100, 71, 99);
  layer.GetTile8().SetPixel(100, 71, 55);
  DrawStraightBrush(&host, nullptr, 20.5, 60.5, 200.5, 60.5);
  EXPECT_EQ(layer.GetTile8().GetPixel(128 + 100, 71), 0);
  EXPECT_EQ(layer.GetTile8().GetPixel(100, 71), 55);
}

TEST(DrawStraightBrush, EraserDithersByItsOwnOption) {
  // A solid layer erased along a thick line: dithered erasing keeps some
  // pixels inside the line whole.
  const auto erase = [](uint8_t brushDither, uint8_t eraseDither) {
    FakeEditHost host(200, 100, kLayer32);
    host.Layer().GetTile32().FillAll(0xFF336699);
    host.tool.brushTool = 3;
    host.control.GetEraserBrush()->width = 30;
    host.Options().brushDither = brushDither;
    host.Options().eraseDither = eraseDither;
    Press(host);
    DrawStraightBrush(&host, nullptr, 20, 50, 180, 50);
    return LayerPixels(host.Layer());
  };
  const std::vector<uint32_t> plain = erase(0, 0);
  const std::vector<uint32_t> dithered = erase(0, 1);
  EXPECT_EQ(plain[50 * 200 + 100] >> 24, 0u);
  EXPECT_NE(dithered, plain);
  EXPECT_EQ(erase(1, 0), plain) << "the brush's option does not dither the eraser";
}

TEST(DrawStraightBrush, BusyHiddenAndLockedDrawNothing) {
  FakeEditHost host(100, 100, kLayer32);
  host.control.GetStroke().SetCorrection(3);
  Press(host);
  TStrokePoint p;
  p.x = 5;
  host.control.GetStroke().GetPoints().push_back(p);
  SetBusyFlag(1);
  DrawStraightBrush(&host, nullptr, 10, 10, 90, 90);
  SetBusyFlag(0);
  EXPECT_EQ(host.control.GetStroke().GetPoints().size(), 1u) << "busy: the stroke is untouched";
  for (int guard = 0; guard < 2; ++guard) {
    host.Layer().GetProperties().visible = guard == 0 ? 0 : 1;
    host.Layer().GetProperties().locked = guard == 1 ? 1 : 0;
    host.control.GetStroke().GetPoints().push_back(p);
    DrawStraightBrush(&host, nullptr, 10, 10, 90, 90);
    EXPECT_TRUE(host.control.GetStroke().GetPoints().empty());
    EXPECT_EQ(host.control.GetStroke().GetPointCounter(), 3);
  }
  EXPECT_FALSE(host.Layer().GetTile32().HasAnyTile());
  EXPECT_EQ(host.undo.GetCount(), 0);
}

// Every pixel of the before-edit copy of the layer's depth, as LayerPixels.
std::vector<uint32_t> CopyPixels(FakeEditHost& host) {
  CMangaLayer& layer = host.Layer();
  std::vector<uint32_t> out;
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = 0; x < layer.GetWidth(); ++x)
      out.push_back(layer.GetType() == kLayer32 ? host.engine.GetBeforeEditImage32().GetPixel(x, y)
                    : layer.GetType() == kLayer8
                        ? host.engine.GetBeforeEditImage8().GetPixel(x, y)
                        : host.engine.GetBeforeEditImage1().GetPixel(x, y));
  return out;
}

TEST(DrawStraightBrush, StrokesInARowOnAMovedLayerUndoAndRedoStepByStep) {
  // A layer larger than the canvas on both axes, at (-128, -128), with
  // scattered content; the second stroke runs past the canvas's edges.
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(256, 256, kind);
    CMangaLayer& layer = host.Layer();
    if (kind == kLayer32) layer.GetTile32().Resize(512, 512);
    if (kind == kLayer8) layer.GetTile8().Resize(512, 512);
    if (kind == kLayer1) layer.GetTile1().Resize(512, 512);
    layer.SetSize(512, 512);
    layer.SetOffset(-128, -128);
    for (int y = 0; y < 512; y += 5)
      for (int x = (y * 3) % 7; x < 512; x += 7) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0x80000000u | uint32_t(x * 977 + y));
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(1 + (x + y) % 200));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
    host.control.GetCurrentBrush()->width = 12;
    host.control.SetForeColor(0xFF0000FFu);
    host.Options().brushAA = 1;
    Press(host);
    const std::vector<uint32_t> start = LayerPixels(layer);

    DrawStraightBrush(&host, nullptr, 10.3, 20.7, 250.2, 240.9);
    const std::vector<uint32_t> first = LayerPixels(layer);
    EXPECT_NE(first, start) << kind;
    EXPECT_TRUE(Inked(layer, 130 + 128, 130 + 128)) << kind;
    EXPECT_EQ(CopyPixels(host), first) << kind << ": the copy follows the layer";

    DrawStraightBrush(&host, nullptr, -40.5, 300.25, 290.5, -30.75);
    const std::vector<uint32_t> second = LayerPixels(layer);
    EXPECT_NE(second, first) << kind;
    EXPECT_TRUE(Inked(layer, 100 + 128, 160 + 128)) << kind;
    EXPECT_EQ(CopyPixels(host), second) << kind;
    ASSERT_EQ(host.undo.GetCount(), 2) << kind;

    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), first) << kind;
    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), start) << kind;
    host.undo.UndoRedo(1, host.engine, nullptr);
    host.undo.UndoRedo(1, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), second) << kind;
  }
}

// Every level of the layer's pyramid and, on an 8-bit layer, its screen and
// the screen's pyramid, each flattened with its size in front.
std::vector<std::vector<uint32_t>> Caches(CMangaLayer& layer) {
  std::vector<std::vector<uint32_t>> out;
  const auto add = [&out](const auto* image) {
    std::vector<uint32_t> v;
    if (image) {
      v = {uint32_t(image->Width()), uint32_t(image->Height())};
      for (int y = 0; y < image->Height(); ++y)
        for (int x = 0; x < image->Width(); ++x) v.push_back(uint32_t(image->GetPixel(x, y)));
    }
    out.push_back(std::move(v));
  };
  for (int k = 1; k <= kMipLevels; ++k) {
    if (layer.GetType() == kLayer32) add(layer.GetMipmap32().GetLevel(k));
    if (layer.GetType() == kLayer8) add(layer.GetMipmap8().GetLevel(k));
    if (layer.GetType() != kLayer32) add(layer.GetMipmap1().GetLevel8(k));
  }
  if (layer.GetType() == kLayer8) add(&layer.GetTile1());
  return out;
}

// The caches rebuilt from the pixels alone.
std::vector<std::vector<uint32_t>> RebuiltCaches(CMangaLayer& layer) {
  layer.RefreshAll();
  return Caches(layer);
}

TEST(DrawStraightBrush, DiagonalStrokeLeavesTheCachesAsAFullRebuild) {
  // Six by five tiles with content in every one; the diagonal meets only
  // some of them. A dot left on the layer (and in its caches) since the
  // copy was taken, as a preview might leave it, lies in a tile the stroke
  // misses: the restore takes it away, and the caches must follow.
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(kind);
    FakeEditHost host(768, 640, kind);
    CMangaLayer& layer = host.Layer();
    for (int y = 3; y < 640; y += 37)
      for (int x = (y * 5) % 11; x < 768; x += 11) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0x80000000u | uint32_t(x * 131 + y));
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(1 + (x * 7 + y) % 250));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
    if (kind == kLayer8) layer.SetHalftone(1, 60, true);
    host.control.GetCurrentBrush()->width = 9;
    host.control.SetForeColor(0xFF2040C0u);
    host.Options().brushAA = 1;
    Press(host);
    RebuiltCaches(layer);
    const std::vector<uint32_t> start = LayerPixels(layer);
    const auto startCaches = Caches(layer);
    if (kind == kLayer32) layer.GetTile32().SetPixel(700, 40, 0xFFFFFFFFu);
    if (kind == kLayer8) layer.GetTile8().SetPixel(700, 40, 255);
    if (kind == kLayer1) layer.GetTile1().SetPixel(700, 41, 1);
    layer.RefreshAll();

    DrawStraightBrush(&host, nullptr, 5.5, 3.25, 760.75, 630.5);
    const std::vector<uint32_t> drawn = LayerPixels(layer);
    EXPECT_NE(drawn, start);
    EXPECT_TRUE(Inked(layer, 383, 317));
    EXPECT_EQ(drawn[40 * 768 + 700], start[40 * 768 + 700]);
    EXPECT_EQ(CopyPixels(host), drawn) << "the copy follows the layer";
    const auto after = Caches(layer);
    EXPECT_TRUE(after == RebuiltCaches(layer)) << "after the stroke";

    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), start);
    EXPECT_TRUE(Caches(layer) == startCaches) << "after undo";
    host.undo.UndoRedo(1, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), drawn);
    EXPECT_TRUE(Caches(layer) == after) << "after redo";
  }
}

TEST(AddBrushVector, KeepsThePointsWithTheBrushWidth) {
  LanguageScope english(1);
  FakeEditHost host(200, 200, kLayerVector);
  CBrushInfo& brush = *host.control.GetCurrentBrush();
  brush.width = 7.8;
  brush.minR = 0.25;
  brush.pressWidth = 0;
  host.Options().brushAA = 1;
  const std::vector<CStrokePoint> given = {{1.5, 2.25, 0.1}, {40, 50.75, 0.5}, {90, 10, 1.0}};
  std::vector<CStrokePoint> points = given;
  AddBrushVector(&host, nullptr, points, 0xFF123456, 200);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(host.redraws, 1);
  const CVectorList& list = host.Layer().GetVectorList();
  ASSERT_EQ(list.GetCount(), 1);
  const CMangaVector& object = *list.GetItem(0);
  EXPECT_EQ(object.GetType(), 20);
  EXPECT_EQ(object.GetName(), "1 Stroke");
  ASSERT_EQ(object.GetStrokePoints().size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ(object.GetStrokePoints()[i].x, given[i].x);
    EXPECT_EQ(object.GetStrokePoints()[i].y, given[i].y);
    EXPECT_EQ(object.GetStrokePoints()[i].pressure, given[i].pressure);
  }
  EXPECT_EQ(object.GetProp().width, 7);
  EXPECT_EQ(object.GetProp().minRatio, 0.25);
  EXPECT_EQ(object.GetProp().pressWidth, 0);
  EXPECT_EQ(object.GetColor(), 0xFF123456u);
  EXPECT_EQ(object.GetAlpha(), 200);
  EXPECT_EQ(object.GetAntiAlias(), 1);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Add (Brush)");
  EXPECT_EQ(host.vectorUpdates, 1);

  LanguageScope japanese(0);
  points = given;
  AddBrushVector(&host, nullptr, points, 0xFF000000, 255);
  EXPECT_EQ(list.GetItem(1)->GetName(), "2 \x83X\x83g\x83\x8D\x81[\x83N");
}

TEST(AddBrushVector, OneStepTakesTheObjectAwayAndBringsItBack) {
  FakeEditHost host(200, 200, kLayerVector);
  host.control.GetCurrentBrush()->width = 4;
  const std::vector<CStrokePoint> given = {{10, 20, 0.5}, {30, 40, 1}, {55.5, 60.25, 0.75}};
  std::vector<CStrokePoint> points = given;
  AddBrushVector(&host, nullptr, points, 0xFF00FF00, 128);
  ASSERT_EQ(host.undo.GetCount(), 1);
  const CVectorList& list = host.Layer().GetVectorList();
  ASSERT_EQ(list.GetCount(), 1);
  host.undo.UndoRedo(0, host.engine, nullptr);
  EXPECT_EQ(list.GetCount(), 0);
  host.undo.UndoRedo(1, host.engine, nullptr);
  ASSERT_EQ(list.GetCount(), 1);
  const CMangaVector& object = *list.GetItem(0);
  EXPECT_EQ(object.GetType(), 20);
  ASSERT_EQ(object.GetStrokePoints().size(), given.size());
  for (size_t i = 0; i < given.size(); ++i) {
    EXPECT_EQ(object.GetStrokePoints()[i].x, given[i].x);
    EXPECT_EQ(object.GetStrokePoints()[i].y, given[i].y);
    EXPECT_EQ(object.GetStrokePoints()[i].pressure, given[i].pressure);
  }
  EXPECT_EQ(object.GetColor(), 0xFF00FF00u);
  EXPECT_EQ(object.GetAlpha(), 128);
}

TEST(AddBrushVector, RefusalsStillEmptyTheListButBusyDoesNot) {
  FakeEditHost host(200, 200, kLayerVector);
  const std::vector<CStrokePoint> given = {{1, 2, 1}, {3, 4, 1}};
  std::vector<CStrokePoint> points = given;
  SetBusyFlag(1);
  AddBrushVector(&host, nullptr, points, 0xFF000000, 255);
  SetBusyFlag(0);
  EXPECT_EQ(points.size(), 2u);
  EXPECT_EQ(host.redraws, 0);

  // A full list: no object and no step, the list still emptied.
  CMangaLayer& layer = host.Layer();
  for (int i = 0; i < 1024; ++i) host.engine.InsertVectorObject(&layer, i);
  ASSERT_EQ(layer.GetVectorList().GetCount(), 1024);
  AddBrushVector(&host, nullptr, points, 0xFF000000, 255);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(host.redraws, 1);
  EXPECT_EQ(host.undo.GetCount(), 0);

  // A hidden vector layer, and a raster layer: nothing added, emptied.
  layer.GetProperties().visible = 0;
  points = given;
  AddBrushVector(&host, nullptr, points, 0xFF000000, 255);
  EXPECT_TRUE(points.empty());
  FakeEditHost raster(50, 50, kLayer32);
  points = given;
  AddBrushVector(&raster, nullptr, points, 0xFF000000, 255);
  EXPECT_TRUE(points.empty());
  EXPECT_EQ(raster.redraws, 1);
  EXPECT_EQ(raster.undo.GetCount(), 0);
}

}  // namespace
}  // namespace gesk
