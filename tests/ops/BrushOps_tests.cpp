#include "ops/BrushOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <type_traits>
#include <new>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "brush/BrushInfo.h"
#include "document/ToolState.h"
#include "image/AllocationLimit.h"
#include "image/MipLevels.h"
#include "image/TileBlit.h"
#include "ops/EditFrame.h"
#include "platform/Platform.h"
#include "support/DocumentFixture.h"
#include "support/FakeEditHost.h"
#include "support/LayerCaches.h"
#include "support/ReferenceRandom.h"
#include "support/TilePixels.h"

namespace gesk {
namespace {

using testing_doc::LanguageScope;
using testing_ops::Caches;
using testing_ops::FakeEditHost;
using testing_ops::Inked;
using testing_ops::LayerPixels;
using testing_ops::LookAtCaches;
using testing_ops::RebuiltCaches;
using testing_ops::TCaches;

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

// Every pixel of the before-edit copy of the layer's depth, as LayerPixels
// (appended to out).
void AppendCopyPixels(FakeEditHost& host, std::vector<uint32_t>& out) {
  CMangaLayer& layer = host.Layer();
  const int w = layer.GetWidth(), h = layer.GetHeight();
  if (layer.GetType() == kLayer32)
    testing_pixels::AppendTilePixels(host.engine.GetBeforeEditImage32(), w, h, out);
  else if (layer.GetType() == kLayer8)
    testing_pixels::AppendTilePixels(host.engine.GetBeforeEditImage8(), w, h, out);
  else
    testing_pixels::AppendTilePixels(host.engine.GetBeforeEditImage1(), w, h, out);
}

std::vector<uint32_t> CopyPixels(FakeEditHost& host) {
  std::vector<uint32_t> out;
  AppendCopyPixels(host, out);
  return out;
}

// The random tests look at the layer after every step. Fresh vectors for
// each look, filled under the sanitizers with fresh pages, cost more than
// the strokes; these looks reuse the storage of the last one.
const std::vector<uint32_t>& LookAtLayer(CMangaLayer& layer, std::vector<uint32_t>& kept) {
  kept.clear();
  testing_ops::AppendLayerPixels(layer, kept);
  return kept;
}
const std::vector<uint32_t>& LookAtCopy(FakeEditHost& host, std::vector<uint32_t>& kept) {
  kept.clear();
  AppendCopyPixels(host, kept);
  return kept;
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

// Whether the layer's caches equal a rebuild from its pixels (which the
// layer then holds), looked at through storage kept from look to look.
bool CachesAsRebuilt(CMangaLayer& layer, TCaches& kept, TCaches& keptRebuilt) {
  LookAtCaches(layer, kept);
  layer.RefreshAll();
  LookAtCaches(layer, keptRebuilt);
  return kept == keptRebuilt;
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

// The undo list as the random tests follow it: the layer's pixels when
// each step began and ended, and how many steps are not undone.
class CStepLog {
 public:
  CStepLog(FakeEditHost& host, CMangaLayer& layer) : host_(host), layer_(layer) {}

  // Runs edit, whose step, if it leaves one on the undo list, must give
  // back `start`; such a step (one pushed after an undo drops the redo tail
  // and keeps the count) is noted as Push does.
  template <class TEdit>
  void Edit(const std::vector<uint32_t>& start, TEdit&& edit) {
    const int32_t count = host_.undo.GetCount(), redoOffset = host_.undo.GetRedoOffset();
    edit();
    if (host_.undo.GetCount() != count || host_.undo.GetRedoOffset() != redoOffset)
      Push(start, LookAtLayer(layer_, look_));
  }
  // A step just pushed: the steps undone before it are gone.
  void Push(const std::vector<uint32_t>& start, const std::vector<uint32_t>& end) {
    before_.resize(done_);
    after_.resize(done_);
    before_.push_back(start);
    after_.push_back(end);
    ++done_;
  }
  // One undo or redo, expecting the layer back as the step began or ended;
  // false, doing nothing, when there is none.
  bool Undo(const char* what, int step) {
    if (done_ == 0) return false;
    host_.undo.UndoRedo(0, host_.engine, nullptr);
    --done_;
    EXPECT_EQ(LookAtLayer(layer_, look_), before_[done_]) << what << " at step " << step;
    return true;
  }
  bool Redo(int step) {
    if (done_ == after_.size()) return false;
    host_.undo.UndoRedo(1, host_.engine, nullptr);
    EXPECT_EQ(LookAtLayer(layer_, look_), after_[done_]) << "redo at step " << step;
    ++done_;
    return true;
  }
  // Every step undone, the layer as each began.
  void UndoAll() {
    int step = 0;
    while (Undo("undo all", step)) ++step;
  }

 private:
  FakeEditHost& host_;
  CMangaLayer& layer_;
  std::vector<std::vector<uint32_t>> before_, after_;  // per step on the undo list
  size_t done_ = 0;                                    // steps not undone
  std::vector<uint32_t> look_;                         // storage of the last look
};

// Straight strokes at random, mixed with plain rect edits, undo and redo:
// after every step the copy equals the layer, the caches equal a full
// rebuild, and undo and redo give back exactly the pixels each step began
// and ended with. Dots left on the layer since the copy was taken (as a
// preview leaves them) under the next stroke's reach are taken away.
TEST(DrawStraightBrush, RandomStrokesUndoRedoKeepTheBookkeepingExact) {
  refrandom::Rng rng(4817);
  const int cases = refrandom::Cases(18);
  std::vector<uint32_t> startLook, layerLook, copyLook;
  TCaches cachesLook, rebuiltLook;
  for (int c = 0; c < cases; ++c) {
    const int kind = std::array{kLayer32, kLayer8, kLayer1}[size_t(c % 3)];
    const int w = rng.Int(200, 700), h = rng.Int(200, 600);
    SCOPED_TRACE(testing::Message() << "case " << c << " kind " << kind << " " << w << "x" << h);
    FakeEditHost host(w, h, kind);
    CMangaLayer& layer = host.Layer();
    const int lw = w + rng.Int(0, 300), lh = h + rng.Int(0, 300);
    if (kind == kLayer32) layer.GetTile32().Resize(lw, lh);
    if (kind == kLayer8) layer.GetTile8().Resize(lw, lh);
    if (kind == kLayer1) layer.GetTile1().Resize(lw, lh);
    layer.SetSize(lw, lh);
    // Moved left and up, or right and down so part of the canvas has no layer.
    if (rng.Chance(0.6)) {
      const int offsetX = rng.Int(-(lw - w), 120);
      const int offsetY = rng.Int(-(lh - h), 120);
      layer.SetOffset(offsetX, offsetY);
    }
    const auto put = [&](int x, int y, uint32_t v) {
      if (x < 0 || y < 0 || x >= lw || y >= lh) return;
      if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, v);
      if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(v));
      if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, v & 1);
    };
    if (rng.Chance(0.6))
      for (int k = 0; k < 4000; ++k) {
        const int x = rng.Int(0, lw - 1);
        const int y = rng.Int(0, lh - 1);
        put(x, y, 0x80000001u | uint32_t(rng.Int(0, 1 << 20)));
      }
    if (kind == kLayer8 && rng.Chance(0.7)) layer.SetHalftone(1, 60, true);
    if (kind == kLayer32 && rng.Chance(0.3)) layer.GetProperties().protectAlpha = 1;
    if (rng.Chance(0.3)) {
      CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
      const int sx = rng.Int(0, w - 50), sy = rng.Int(0, h - 50);
      for (int y = sy; y < sy + rng.Int(20, 300) && y < h; ++y)
        for (int x = sx; x < sx + 150 && x < w; ++x) sel.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
    }
    host.Options().brushAA = rng.Int(0, 1);
    host.control.SetForeColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
    // The brush, the dot pen or the eraser, dithered or not.
    host.tool.brushTool = std::array{0, 1, 3}[size_t(rng.Int(0, 2))];
    host.Options().brushDither = uint8_t(rng.Int(0, 1));
    host.Options().eraseDither = uint8_t(rng.Int(0, 1));
    // The press sizes the pyramid for the resized store, empty; the caches
    // are built after it, as every resize of a layer builds them.
    Press(host);
    layer.RefreshAll();

    CStepLog log(host, layer);
    const auto check = [&](const char* what) {
      EXPECT_EQ(LookAtCopy(host, copyLook), LookAtLayer(layer, layerLook)) << what << ": copy";
      EXPECT_TRUE(CachesAsRebuilt(layer, cachesLook, rebuiltLook)) << what << ": caches";
    };
    check("setup");
    for (int step = 0; step < 14; ++step) {
      const int what = rng.Int(0, 9);
      if (what <= 4) {
        host.control.GetStroke().GetBrush()->width =
            rng.Chance(0.2) ? rng.Int(100, 300) : rng.Int(1, 40);
        const double x0 = rng.Real(-80, w + 80), y0 = rng.Real(-80, h + 80);
        const double x1 = rng.Real(-80, w + 80), y1 = rng.Real(-80, h + 80);
        if (rng.Chance(0.4)) {
          // A dot left behind by a preview, in reach of the stroke.
          put(int(x0) - layer.GetOffsetX(), int(y0) - layer.GetOffsetY(), 0xFFFFFFFFu);
          layer.RefreshAll();
        }
        log.Edit(LookAtCopy(host, startLook),
                 [&] { DrawStraightBrush(&host, nullptr, x0, y0, x1, y1); });
        check("stroke");
      } else if (what <= 5) {
        // A plain edit of a rect, recorded whole.
        TEditTarget t;
        ASSERT_TRUE(ResolveEditTarget(&host, t));
        const int rX = rng.Int(0, lw - 1);
        const int rY = rng.Int(0, lh - 1);
        const int rW = rng.Int(1, 300);
        const int rH = rng.Int(1, 300);
        const NRECT r(rX, rY, rW, rH);
        NRECT clipped;
        clipped.Intersect(r, NRECT(0, 0, lw, lh));
        const std::vector<uint32_t>& start = LookAtLayer(layer, startLook);
        if (kind == kLayer32) host.undo.PushRect32(layer.GetTile32(), clipped, t.layerIndex, "x");
        if (kind == kLayer8) host.undo.PushRect8(layer.GetTile8(), clipped, t.layerIndex, "x");
        if (kind == kLayer1) host.undo.PushRect1(layer.GetTile1(), clipped, t.layerIndex, "x");
        const uint32_t v = rng.Chance(0.5) ? 0u : 0xFF000000u | uint32_t(rng.Int(1, 1 << 24));
        for (int y = clipped.y; y < clipped.y + clipped.height; ++y)
          for (int x = clipped.x; x < clipped.x + clipped.width; ++x) put(x, y, v);
        host.engine.OnLayerRectChanged(&layer, clipped.x, clipped.y, clipped.width, clipped.height);
        check("edit");
        log.Push(start, LookAtLayer(layer, layerLook));
      } else if (what <= 7) {
        if (log.Undo("undo", step)) check("undo");
      } else {
        if (log.Redo(step)) check("redo");
      }
    }
  }
}

// The same strokes on one thread with the narrowest vectors and on every
// thread with the widest: the layer after each stroke and after each undo
// is the same bit for bit.
TEST(DrawStraightBrush, EveryVectorWidthAndThreadCountDrawsAndUndoesTheSame) {
  const auto run = [](int kind, uint32_t seed) {
    refrandom::Rng rng(seed);
    FakeEditHost host(640, 520, kind);
    CMangaLayer& layer = host.Layer();
    for (int k = 0; k < 3000; ++k) {
      const int x = rng.Int(0, 639), y = rng.Int(0, 519);
      if (kind == kLayer32)
        layer.GetTile32().SetPixel(x, y, 0x80000001u | uint32_t(rng.Int(0, 1 << 22)));
      if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(rng.Int(1, 255)));
      if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
    }
    if (kind == kLayer8) layer.SetHalftone(1, 60, true);
    layer.SetOffset(-40, 30);
    host.control.SetForeColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
    std::vector<std::vector<uint32_t>> seen;
    for (int i = 0; i < 6; ++i) {
      host.tool.brushTool = i % 3 == 2 ? 3 : 0;
      host.Options().brushAA = uint8_t(rng.Int(0, 1));
      host.Options().eraseDither = uint8_t(rng.Int(0, 1));
      Press(host);
      host.control.GetStroke().GetBrush()->width =
          rng.Chance(0.3) ? rng.Int(60, 200) : rng.Int(1, 30);
      const double x0 = rng.Real(-60, 700);
      const double y0 = rng.Real(-60, 580);
      const double x1 = rng.Real(-60, 700);
      const double y1 = rng.Real(-60, 580);
      DrawStraightBrush(&host, nullptr, x0, y0, x1,
                        y1);
      seen.push_back(LayerPixels(layer));
    }
    EXPECT_GE(host.undo.GetCount(), 4) << "strokes that drew";
    for (int steps = host.undo.GetCount(); steps > 0; --steps) {
      host.undo.UndoRedo(0, host.engine, nullptr);
      seen.push_back(LayerPixels(layer));
    }
    return seen;
  };
  for (const int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(kind);
    SetSimdCap(TSimdLevel::Sse2);
    SetThreadCap(1);
    const auto narrow = run(kind, 4870 + uint32_t(kind));
    SetSimdCap(MachineSimdLevel());
    SetThreadCap(0);
    const auto wide = run(kind, 4870 + uint32_t(kind));
    EXPECT_TRUE(narrow == wide);
  }
}

TEST(DrawStraightBrush, EveryBrushKindKeepsTheCopyAndTheStepsExact) {
  // Each kind on each depth, on a layer off the tile grid with content in
  // every tile, after a preview dot inside the stroke's box: kinds that
  // paint through the stroke masks and those that draw into the layer
  // leave the copy level with the layer, and undo and redo give back
  // exactly the pixels before and after.
  constexpr int kKinds[] = {kBrushPen,  kBrushErase,  kBrushWatercolorOld, kBrushAirOld,
                            kBrushEdge, kBrushBlur,   kBrushOffsetCopy,    kBrushWatercolor,
                            kBrushAir,  kBrushDotPen, kBrushDotErase,      kBrushPattern,
                            kBrushRound};
  refrandom::Rng rng(4818);
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (int brushKind : kKinds) {
      SCOPED_TRACE(testing::Message() << "layer " << kind << " brush " << brushKind);
      FakeEditHost host(400, 340, kind);
      CMangaLayer& layer = host.Layer();
      const int lw = 460, lh = 400;
      if (kind == kLayer32) layer.GetTile32().Resize(lw, lh);
      if (kind == kLayer8) layer.GetTile8().Resize(lw, lh);
      if (kind == kLayer1) layer.GetTile1().Resize(lw, lh);
      layer.SetSize(lw, lh);
      layer.SetOffset(-37, -91);
      const auto put = [&](int x, int y, uint32_t v) {
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, v);
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(v));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, v & 1);
      };
      for (int y = 3; y < lh; y += 41)
        for (int x = (y * 7) % 13; x < lw; x += 29) put(x, y, 0x90000001u | uint32_t(x * 131 + y));
      CBrushInfo* brush = host.control.GetCurrentBrush();
      brush->kind = brushKind;
      brush->pixelOption = 3;
      brush->copyOffsetX = 9;
      brush->copyOffsetY = -5;
      host.Options().brushAA = 1;
      host.control.SetForeColor(0xFF2040A0u);
      Press(host);
      layer.RefreshAll();

      for (int stroke = 0; stroke < 2; ++stroke) {
        brush->width = stroke == 0 ? 6 : rng.Int(20, 90);
        const double x0 = rng.Real(0, 100), y0 = rng.Real(0, 80);
        const double x1 = rng.Real(260, 400), y1 = rng.Real(250, 340);
        // A dot a preview left inside the stroke's box, on the layer alone.
        const int dotX = int(rng.Real(x0, x1)) + 37;
        const int dotY = int(rng.Real(y0, y1)) + 91;
        put(dotX, dotY, 0xFFFFFFFFu);
        layer.RefreshAll();
        const std::vector<uint32_t> start = CopyPixels(host);
        const int32_t steps = host.undo.GetCount();
        DrawStraightBrush(&host, nullptr, x0, y0, x1, y1);
        const std::vector<uint32_t> drawn = LayerPixels(layer);
        EXPECT_EQ(CopyPixels(host), drawn) << "stroke " << stroke;
        EXPECT_TRUE(Caches(layer) == RebuiltCaches(layer)) << "stroke " << stroke;
        if (host.undo.GetCount() == steps) continue;
        host.undo.UndoRedo(0, host.engine, nullptr);
        EXPECT_EQ(LayerPixels(layer), start) << "undo " << stroke;
        host.undo.UndoRedo(1, host.engine, nullptr);
        EXPECT_EQ(LayerPixels(layer), drawn) << "redo " << stroke;
        EXPECT_EQ(CopyPixels(host), drawn) << "redo " << stroke;
      }
    }
}

TEST(DrawStraightBrush, WithoutMemoryTheLineIsRefusedWhole) {
  // A line from tiles with content into empty ones, after a recorded
  // stroke, for every count of image buffers and packer blocks it may
  // have: each refusal leaves the layer, its copy, its caches (an 8-bit
  // layer's screen too) and the history as they were; the first run with
  // room enough draws what a run without any limit does.
  // The dot kinds' squares reach past the line's rect.
  constexpr int kKinds[] = {kBrushPen,  kBrushErase,      kBrushDotPen,
                            kBrushDotErase, kBrushWatercolor, kBrushBlur};
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (int brushKind : kKinds) {
      SCOPED_TRACE(testing::Message() << "layer " << kind << " brush " << brushKind);
      const auto made = [&](FakeEditHost& host) {
        CMangaLayer& layer = host.Layer();
        for (int y = 0; y < 256; y += 3)
          for (int x = y % 5; x < 256; x += 4) {
            if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xC0000001u | uint32_t(x * 77 + y));
            if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(40 + x + y));
            if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
          }
        if (kind == kLayer8) layer.SetHalftone(1, 60, true);
        CBrushInfo* brush = host.control.GetCurrentBrush();
        brush->kind = brushKind;
        brush->width = 14;
        brush->pixelOption = brushKind == kBrushDotPen || brushKind == kBrushDotErase ? 28 : 3;
        host.Options().brushAA = 1;
        host.control.SetForeColor(0xFF2040A0u);
        Press(host);
        layer.RefreshAll();
        DrawStraightBrush(&host, nullptr, 10.5, 20.5, 120.5, 30.5);
      };
      const auto line = [](FakeEditHost& host) {
        DrawStraightBrush(&host, nullptr, 30.5, 200.5, 470.5, 330.5);
      };
      FakeEditHost free(500, 400, kind);
      made(free);
      line(free);
      const std::vector<uint32_t> unlimited = LayerPixels(free.Layer());

      FakeEditHost host(500, 400, kind);
      made(host);
      CMangaLayer& layer = host.Layer();
      const std::vector<uint32_t> pixels = LayerPixels(layer), copy = CopyPixels(host);
      const TCaches caches = Caches(layer);
      const int32_t steps = host.undo.GetCount();
      ASSERT_EQ(steps, 1);
      host.engine.ClearModified();
      int refused = 0;
      for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 300 ? 1 : allowed / 4) {
        try {
          CImageAllocationLimit limit(allowed, true);
          line(host);
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(host.undo.GetCount(), steps) << allowed;
          ASSERT_EQ(LayerPixels(layer), pixels) << allowed;
          ASSERT_EQ(CopyPixels(host), copy) << allowed;
          ASSERT_FALSE(host.engine.IsModified()) << allowed;
          ASSERT_TRUE(Caches(layer) == caches) << allowed;
          ASSERT_FALSE(host.engine.GetStrokeMask().HasAnyTile()) << allowed;
        }
      }
      EXPECT_GT(refused, 0);
      EXPECT_EQ(host.undo.GetCount(), steps + 1);
      EXPECT_EQ(LayerPixels(layer), unlimited);
      EXPECT_TRUE(Caches(layer) == RebuiltCaches(layer));
    }
}


// Which tiles of the layer's image exist, tile by tile, row by row.
std::vector<bool> LayerTiles(CMangaLayer& layer) {
  std::vector<bool> out;
  const auto look = [&](const auto& image) {
    constexpr int kSide = std::decay_t<decltype(image)>::kTileSide;
    for (int y = 0; y < image.Height(); y += kSide)
      for (int x = 0; x < image.Width(); x += kSide) out.push_back(image.TileAtPixel(x, y) != nullptr);
  };
  if (layer.GetType() == kLayer32) look(layer.GetTile32());
  else if (layer.GetType() == kLayer8) look(layer.GetTile8());
  else look(layer.GetTile1());
  return out;
}

TEST(DrawStraightBrush, RefusedLinesAndStepsOnALayerPastTheCanvasKeepUndoAndRedo) {
  // A layer reaching past the canvas on every side, a line crossing two
  // canvas edges over scattered content and over a lone dot that an eraser
  // takes whole (its tile empties). Every refusal of the line leaves the
  // layer (tile by tile), the copy and the history as they were, and undo
  // and redo still give the pages they gave before; the first line let
  // through is the line drawn without a limit, drops the step that waited
  // to be redone, and undoes to the page before. Refused undos and redos of
  // it change nothing either.
  struct TCase {
    int brushKind;
    bool eraserTool;
  };
  const TCase kCases[] = {{kBrushPen, false},        {kBrushErase, false}, {kBrushDotPen, false},
                          {kBrushDotErase, false},   {kBrushWatercolor, false},
                          {kBrushBlur, false},       {kBrushPen, true}};
  for (int kind : {kLayer32, kLayer8, kLayer1})
    for (const TCase& c : kCases) {
      SCOPED_TRACE(testing::Message() << "layer " << kind << " brush " << c.brushKind << " eraser tool "
                                      << c.eraserTool);
      const auto made = [&](FakeEditHost& host) {
        CMangaLayer& layer = host.Layer();
        if (kind == kLayer32) layer.GetTile32().Resize(400, 330);
        if (kind == kLayer8) layer.GetTile8().Resize(400, 330);
        if (kind == kLayer1) layer.GetTile1().Resize(400, 330);
        layer.SetSize(400, 330);
        layer.SetOffset(-70, -37);
        const auto set = [&](int x, int y) {
          if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, 0xFF000001u | uint32_t(x * 131 + y) << 8);
          if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(1 + (x * 7 + y) % 250));
          if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
        };
        for (int y = 0; y < 150; y += 4)
          for (int x = y % 3; x < 400; x += 5) set(x, y);
        // The lone dot, on the line, alone in its tile: canvas (190, 251).
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) set(190 + 70 + dx, 251 + 37 + dy);
        if (kind == kLayer8) layer.SetHalftone(1, 60, true);
        host.tool.brushTool = c.eraserTool ? 3 : 0;
        CBrushInfo* brush = c.eraserTool ? host.control.GetEraserBrush() : host.control.GetCurrentBrush();
        brush->kind = c.brushKind;
        brush->width = 16;
        brush->pixelOption =
            c.brushKind == kBrushDotPen || c.brushKind == kBrushDotErase ? 24 : 3;
        host.Options().brushAA = 1;
        host.control.SetForeColor(0xFF30A050u);
        Press(host);
        layer.RefreshAll();
        DrawStraightBrush(&host, nullptr, 5.5, 5.5, 200.5, 40.5);
        Press(host);
        // A second line undone, waiting to be redone.
        DrawStraightBrush(&host, nullptr, 150.5, 10.5, 180.5, 90.5);
        host.undo.UndoRedo(0, host.engine, nullptr);
        Press(host);
      };
      // Canvas 256 x 256; the line runs from past the left edge, through
      // (190, 251), out past the bottom.
      const auto line = [](FakeEditHost& host) {
        DrawStraightBrush(&host, nullptr, -30.5, 126.5, 238.5, 278.5);
      };
      FakeEditHost free(256, 256, kind);
      made(free);
      line(free);
      const std::vector<uint32_t> unlimited = LayerPixels(free.Layer());
      const std::vector<bool> unlimitedTiles = LayerTiles(free.Layer());

      FakeEditHost host(256, 256, kind);
      made(host);
      CMangaLayer& layer = host.Layer();
      const std::vector<uint32_t> page = LayerPixels(layer);
      std::vector<bool> tiles = LayerTiles(layer);
      std::vector<uint32_t> copy = CopyPixels(host);
      host.undo.UndoRedo(0, host.engine, nullptr);
      const std::vector<uint32_t> blank = LayerPixels(layer);
      host.undo.UndoRedo(1, host.engine, nullptr);
      ASSERT_EQ(LayerPixels(layer), page);
      Press(host);
      // Caches from the pixels, so that a refusal that refreshes some of
      // them must give the same again.
      TCaches caches = RebuiltCaches(layer);
      host.engine.ClearModified();
      ASSERT_EQ(host.undo.GetCount(), 2);
      ASSERT_EQ(host.undo.GetRedoOffset(), -1);
      int refused = 0;
      for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 300 ? 1 : allowed / 4) {
        try {
          CImageAllocationLimit limit(allowed, true);
          line(host);
          break;
        } catch (const std::bad_alloc&) {
          ++refused;
          ASSERT_EQ(host.undo.GetCount(), 2) << allowed;
          ASSERT_EQ(host.undo.GetRedoOffset(), -1) << allowed;
          ASSERT_EQ(LayerPixels(layer), page) << allowed;
          ASSERT_EQ(LayerTiles(layer), tiles) << allowed;
          ASSERT_EQ(CopyPixels(host), copy) << allowed;
          ASSERT_TRUE(Caches(layer) == caches) << allowed;
          ASSERT_FALSE(host.engine.IsModified()) << allowed;
          ASSERT_FALSE(host.engine.GetStrokeMask().HasAnyTile()) << allowed;
          if (allowed % 7 == 0) {
            host.undo.UndoRedo(0, host.engine, nullptr);
            ASSERT_EQ(LayerPixels(layer), blank) << allowed;
            host.undo.UndoRedo(1, host.engine, nullptr);
            ASSERT_EQ(LayerPixels(layer), page) << allowed;
            Press(host);
            host.engine.ClearModified();
            tiles = LayerTiles(layer);
            copy = CopyPixels(host);
            caches = RebuiltCaches(layer);
          }
        }
      }
      EXPECT_GT(refused, 0);
      ASSERT_EQ(host.undo.GetCount(), 2);
      EXPECT_FALSE(host.undo.CanRedo());
      const std::vector<uint32_t> drawn = LayerPixels(layer);
      EXPECT_EQ(drawn, unlimited);
      EXPECT_EQ(LayerTiles(layer), unlimitedTiles);
      if (kind != kLayer1 || c.brushKind != kBrushBlur) {
        EXPECT_NE(drawn, page);  // blur leaves bits
      }
      // Refused undos, then refused redos, change nothing.
      for (int direction : {0, 1}) {
        for (int64_t allowed = 0; allowed < 100000; allowed += allowed < 300 ? 1 : allowed / 4) {
          const int32_t position = host.undo.GetPosition(), redo = host.undo.GetRedoOffset();
          const std::vector<uint32_t> now = LayerPixels(layer);
          try {
            CImageAllocationLimit limit(allowed, true);
            host.undo.UndoRedo(direction, host.engine, nullptr);
            break;
          } catch (const std::bad_alloc&) {
            ASSERT_EQ(host.undo.GetPosition(), position) << direction << " " << allowed;
            ASSERT_EQ(host.undo.GetRedoOffset(), redo) << direction << " " << allowed;
            ASSERT_EQ(LayerPixels(layer), now) << direction << " " << allowed;
          }
        }
        EXPECT_EQ(LayerPixels(layer), direction == 0 ? page : drawn) << direction;
      }
      host.undo.UndoRedo(0, host.engine, nullptr);
      host.undo.UndoRedo(0, host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), blank);
      host.undo.UndoRedo(1, host.engine, nullptr);
      host.undo.UndoRedo(1, host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), drawn);
    }
}
TEST(DrawStraightBrush, DotSquaresWiderThanTheLineRectAreDrawnAndRecordedWhole) {
  // Squares of 12 pixels hang below a level line by more than a margin
  // around it. On 32 and 8 bits they must be finished whole, not cut off
  // at the line's rect; on 1 bit they are drawn straight into the layer and
  // the copy must take all of them, or the next stroke's restore wipes
  // their lower rows off the layer without a step that brings them back.
  const NRECT squares(20, 40, 150 + 12 - 20, 12);
  for (int depth : {kLayer32, kLayer8, kLayer1}) {
    for (int brushKind : {kBrushDotPen, kBrushDotErase}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " kind " << brushKind);
      FakeEditHost host(200, 120, depth);
      CMangaLayer& layer = host.Layer();
      if (brushKind == kBrushDotErase) {
        if (depth == kLayer32) FillRect(layer.GetTile32(), 0, 0, 200, 120, 0xFF808080u);
        if (depth == kLayer8) FillRect(layer.GetTile8(), 0, 0, 200, 120, 200);
        if (depth == kLayer1) FillRectValue(layer.GetTile1(), 0, 0, 200, 120, 1);
      }
      layer.RefreshAll();
      CBrushInfo* brush = host.control.GetCurrentBrush();
      brush->kind = brushKind;
      brush->pixelOption = 12;
      host.control.SetForeColor(0xFF000000u);
      Press(host);
      const std::vector<uint32_t> start = LayerPixels(layer);
      DrawStraightBrush(&host, nullptr, 20.5, 40.5, 150.5, 40.5);
      const std::vector<uint32_t> drawn = LayerPixels(layer);
      for (int y = 30; y < 60; ++y)
        for (int x = 10; x < 180; ++x)
          ASSERT_EQ(drawn[size_t(y * 200 + x)] != start[size_t(y * 200 + x)],
                    squares.Contains(x, y))
              << x << "," << y;
      EXPECT_EQ(CopyPixels(host), drawn) << "the copy follows the layer";
      host.undo.UndoRedo(0, host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), start);
      host.undo.UndoRedo(1, host.engine, nullptr);
      EXPECT_EQ(LayerPixels(layer), drawn);
    }
  }
}

// Every SIMD level the machine has.
std::vector<TSimdLevel> SimdLevels() {
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) levels.push_back(TSimdLevel(l));
  return levels;
}

// Random straight strokes of every brush kind on every depth, with what
// changes where a kind writes: odd offsets either way, layers larger and
// smaller than the page, strokes running off the layer, dabs wider than a
// tile, protected alpha, a selection, a halftone screen, grain, the eraser
// tool, soft edges, patterns and copy offsets reaching off the layer. After
// every stroke the copy equals the layer and the caches a full rebuild,
// undo and redo give back exactly the pixels before and after, and every
// vector width and one thread or all give the same bits throughout.
TEST(DrawStraightBrush, EveryKindAtRandomKeepsTheStepsExactOnEveryPathAndThreadCount) {
  constexpr int kKinds[] = {kBrushPen,  kBrushErase,  kBrushWatercolorOld, kBrushAirOld,
                            kBrushEdge, kBrushBlur,   kBrushOffsetCopy,    kBrushWatercolor,
                            kBrushAir,  kBrushDotPen, kBrushDotErase,      kBrushPattern,
                            kBrushRound};
  constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
  refrandom::Rng seeds(4819);
  const int cases = refrandom::Cases(3 * kKindCount);  // each kind on each depth
  std::vector<uint32_t> startLook, layerLook, copyLook;
  TCaches cachesLook, rebuiltLook;
  for (int c = 0; c < cases; ++c) {
    const uint32_t seed = uint32_t(seeds.Int(0, 1 << 30));
    const int depth = std::array{kLayer32, kLayer8, kLayer1}[size_t(c % 3)];
    const int brushKind = kKinds[(c / 3) % kKindCount];
    // Layer pixels and copy pixels after every step, from the first run.
    std::vector<std::vector<uint32_t>> trace0;
    bool firstRun = true;
    // Each vector width on all threads, and the widest on one thread.
    std::vector<std::pair<TSimdLevel, int>> runs;
    for (const TSimdLevel level : SimdLevels()) runs.emplace_back(level, 0);
    runs.emplace_back(MachineSimdLevel(), 1);
    for (const auto& [level, threads] : runs) {
      SetSimdCap(level);
      SetThreadCap(threads);
      refrandom::Rng rng(seed);
      const int w = rng.Int(120, 320), h = rng.Int(120, 300);
      SCOPED_TRACE(testing::Message()
                   << "case " << c << " depth " << depth << " brush " << brushKind << " simd "
                   << SimdLevelName(level) << " threads " << threads << " " << w << "x" << h);
      FakeEditHost host(w, h, depth);
      CMangaLayer& layer = host.Layer();
      const int lw = std::max(40, w + rng.Int(-80, 200));
      const int lh = std::max(40, h + rng.Int(-80, 200));
      if (depth == kLayer32) layer.GetTile32().Resize(lw, lh);
      if (depth == kLayer8) layer.GetTile8().Resize(lw, lh);
      if (depth == kLayer1) layer.GetTile1().Resize(lw, lh);
      layer.SetSize(lw, lh);
      const int ox = 2 * rng.Int(-std::max(lw - w, 0) / 2 - 20, 20) + 1;
      const int oy = 2 * rng.Int(-std::max(lh - h, 0) / 2 - 20, 20) - 1;
      layer.SetOffset(ox, oy);
      const auto put = [&](int x, int y, uint32_t v) {
        if (x < 0 || y < 0 || x >= lw || y >= lh) return;
        if (depth == kLayer32) layer.GetTile32().SetPixel(x, y, v);
        if (depth == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(v));
        if (depth == kLayer1) layer.GetTile1().SetPixel(x, y, v & 1);
      };
      const int fill = rng.Chance(0.1) ? 0 : rng.Chance(0.3) ? 1 : 2;  // none, dots, blocks
      if (fill == 1)
        for (int k = 0; k < 3000; ++k) {
          const int x = rng.Int(0, lw - 1);
          const int y = rng.Int(0, lh - 1);
          put(x, y, 0x40000001u | uint32_t(rng.Int(0, 1 << 24)));
        }
      if (fill == 2)
        for (int y = 0; y < lh; ++y)
          for (int x = 0; x < lw; ++x)
            if ((x / 50 + y / 70) % 2) put(x, y, 0xFF102030u + uint32_t(x * 3 + y));
      if (depth == kLayer8 && rng.Chance(0.6)) layer.SetHalftone(1, 60, true);
      if (rng.Chance(0.35)) layer.GetProperties().protectAlpha = 1;
      if (rng.Chance(0.35)) {
        CImageTile8& sel = host.engine.GetCurrentSelection()->GetMask();
        const int sx = rng.Int(0, w - 40), sy = rng.Int(0, h - 40);
        const int sw = rng.Int(20, 300), sh = rng.Int(20, 300);
        for (int y = sy; y < sy + sh && y < h; ++y)
          for (int x = sx; x < sx + sw && x < w; ++x)
            sel.SetPixel(x, y, uint8_t(rng.Chance(0.7) ? 255 : rng.Int(0, 255)));
      }
      // The eraser tool erases with a brush of its own.
      if (brushKind == kBrushErase && rng.Chance(0.5)) host.tool.brushTool = 3;
      CBrushInfo* brush =
          host.tool.IsEraserTool() ? host.control.GetEraserBrush() : host.control.GetCurrentBrush();
      brush->kind = brushKind;
      brush->softEdge = uint8_t(rng.Int(0, 1));
      brush->alpha = rng.Chance(0.5) ? 1.0 : rng.Real(0.2, 1.0);
      brush->pixelOption = rng.Int(1, 9);
      brush->copyOffsetX = rng.Int(-300, 300);
      brush->copyOffsetY = rng.Int(-300, 300);
      for (int s = 0; s < 3; ++s) brush->property.values[size_t(s)] = rng.Int(0, 100);
      host.Options().brushAA = uint8_t(rng.Int(0, 1));
      host.Options().brushDither = uint8_t(rng.Chance(0.25));
      host.Options().eraseDither = uint8_t(rng.Chance(0.5));
      host.control.SetForeColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
      host.control.SetBackColor(0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
      CImage32 pattern32(7, 5);
      CImage8 pattern8;
      CImage1 pattern1;
      pattern8.Resize(6, 9);
      pattern1.Resize(5, 3);
      for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x) {
          pattern32.SetPixel(x, y, uint32_t(rng.Int(0, 1 << 30)) * 4u + 3u);
          pattern8.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
          pattern1.SetBit(x, y, rng.Int(0, 1));
        }
      if (brushKind == kBrushPattern) {
        const int which = rng.Int(0, 2);
        host.brush.SetPattern(which == 0 ? &pattern32 : nullptr, which == 1 ? &pattern8 : nullptr,
                              which == 2 ? &pattern1 : nullptr);
      }
      Press(host);
      layer.RefreshAll();

      // The first run keeps its trace; later ones hold each look against
      // it as they go, and must end where it ended.
      std::vector<std::vector<uint32_t>> trace;
      size_t traced = 0;
      bool sameAsFirst = true;
      CStepLog log(host, layer);
      const auto trail = [&](const std::vector<uint32_t>& look) {
        if (firstRun)
          trace.push_back(look);
        else
          sameAsFirst = sameAsFirst && traced < trace0.size() && look == trace0[traced];
        ++traced;
      };
      const auto note = [&](const char* what) {
        const std::vector<uint32_t>& pixels = LookAtLayer(layer, layerLook);
        const std::vector<uint32_t>& copy = LookAtCopy(host, copyLook);
        trail(pixels);
        trail(copy);
        if (!firstRun) return;
        EXPECT_EQ(copy, pixels) << what << ": copy";
        EXPECT_TRUE(CachesAsRebuilt(layer, cachesLook, rebuiltLook)) << what << ": caches";
      };
      for (int step = 0; step < 5; ++step) {
        const int what = step < 2 ? 0 : rng.Int(0, 9);
        if (what <= 6) {
          brush->width = rng.Chance(0.25) ? rng.Int(130, 280) : rng.Int(1, 40);
          const double x0 = rng.Real(-80, w + 80), y0 = rng.Real(-80, h + 80);
          const double x1 = rng.Real(-80, w + 80), y1 = rng.Real(-80, h + 80);
          if (rng.Chance(0.5)) {
            // A dot a preview left on the layer alone, inside the stroke's box.
            const int dotX = int(rng.Real(std::min(x0, x1), std::max(x0, x1))) - ox;
            const int dotY = int(rng.Real(std::min(y0, y1), std::max(y0, y1))) - oy;
            put(dotX, dotY, 0xFFFFFFFFu);
            layer.RefreshAll();
          }
          DefaultHeadlessPlatform().tick.Set(uint32_t(rng.Int(0, 1 << 20)));
          log.Edit(LookAtCopy(host, startLook),
                   [&] { DrawStraightBrush(&host, nullptr, x0, y0, x1, y1); });
          note("stroke");
        } else if (what == 7) {
          if (log.Undo("undo", step)) note("undo");
        } else {
          if (log.Redo(step)) note("redo");
        }
      }
      // Everything undone gives back the layer as it began.
      log.UndoAll();
      note("all undone");
      if (firstRun) {
        trace0 = std::move(trace);
        firstRun = false;
      } else {
        EXPECT_TRUE(sameAsFirst && traced == trace0.size()) << "differs from the first run";
      }
    }
  }
  SetThreadCap(0);
  ClearSimdCap();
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
