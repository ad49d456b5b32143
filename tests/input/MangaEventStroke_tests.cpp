#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/Scene3D.h"
#include "document/ToolState.h"
#include "image/AllocationLimit.h"
#include "image/TileBlit.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/Tablet.h"
#include "ops/BrushOps.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/DebugPng.h"
#include "support/FakeEditHost.h"
#include "support/Scene3DFixture.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// A controller with a pen on a 256 x 192 page of one 32-bit layer "Layer1",
// shown at zoom 1 with the canvas at the view's origin.
struct Strokes : ::testing::Test {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{256, 192, 256, 192};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;
  CFakeWindowSurface wnd{256, 192};

  Strokes() {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    control.GetCurrentBrush()->width = 6;
    headless.tablet.present = true;
    tablet.Open(nullptr, 0);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
    headless.tick.Set(1000);
  }
  CMangaLayer& Layer() { return *doc.engine.GetCurrentLayer(); }
  // One pen packet at view (x, y); pressure of 8192.
  TRefreshFlags Pen(int32_t pressure, double x, double y) {
    headless.tick.Advance(30);
    TPenPacket p;
    p.x = int32_t(x);
    p.y = int32_t(y);
    p.pressure = pressure;
    p.altitude = 900;
    const uint32_t serial = headless.tablet.queue.Push(p);
    bool handled = false;
    return ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y, handled);
  }
  // Packets along the points at a pressure ramp, lift at the last.
  TRefreshFlags PenPath(const std::vector<std::pair<double, double>>& pts) {
    for (size_t i = 0; i < pts.size(); ++i)
      Pen(int32_t(2000 + 6000 * i / pts.size()), pts[i].first, pts[i].second);
    return Pen(0, pts.back().first, pts.back().second);
  }
  // Press, then the path.
  TRefreshFlags PenStroke(const std::vector<std::pair<double, double>>& pts) {
    TControllerTestAccess::BeginPress(ev, 0, pts[0].first, pts[0].second);
    return PenPath(pts);
  }
  static std::vector<std::pair<double, double>> Line(double x0, double y0, double x1, double y1,
                                                     int n) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < n; ++i)
      pts.emplace_back(x0 + (x1 - x0) * i / (n - 1), y0 + (y1 - y0) * i / (n - 1));
    return pts;
  }
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) out.push_back(Layer().GetTile32().GetPixel(x, y));
    return out;
  }
  // The layer's pixels, then the selection mask's.
  std::vector<uint32_t> PixelsAndMask(const CMangaSelect& selection) {
    std::vector<uint32_t> out = Pixels();
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) out.push_back(selection.GetMask().GetPixel(x, y));
    return out;
  }
  // A layer of the kind made current, with the box filled at every depth.
  CMangaLayer& AddFilledLayer(int kind, const NRECT& box) {
    CMangaLayer& layer = AddCanvasLayer(doc.engine, kind);
    FillRect(layer.GetTile32(), box.x, box.y, box.width, box.height, 0xFF8090A0u);
    FillRect(layer.GetTile8(), box.x, box.y, box.width, box.height, 120);
    FillRectValue(layer.GetTile1(), box.x, box.y, box.width, box.height, 1);
    layer.RefreshAll();
    return layer;
  }
  // What a stroke that runs out of memory leaves as it was: the history,
  // the stroke flag, the selection's kind, the modified mark, the mask and
  // the layer with their pyramids, and with `copies` their before-edit
  // copies.
  std::vector<uint32_t> OutOfMemoryState(CMangaLayer& layer, CMangaSelect& selection, bool copies) {
    std::vector<uint32_t> v{uint32_t(undo.GetCount()), uint32_t(ev.IsStrokeActive()),
                            uint32_t(selection.GetShapeKind()), uint32_t(doc.engine.IsModified())};
    const auto add = [&v](const auto& tiles) {
      for (int y = 0; y < tiles.Height(); ++y)
        for (int x = 0; x < tiles.Width(); ++x) v.push_back(uint32_t(tiles.GetPixel(x, y)));
    };
    add(selection.GetMask());
    if (copies) add(doc.engine.GetBeforeEditMask());
    for (int k = 0; k < 3; ++k)
      if (const CImageTile8* level = selection.GetMipmap().GetReducedLevel(k)) add(*level);
    if (layer.GetType() == kLayer32) {
      add(layer.GetTile32());
      if (copies) add(doc.engine.GetBeforeEditImage32());
      for (int k = 1; k <= 3; ++k) add(*layer.GetMipmap32().GetLevelTiles(k));
    } else if (layer.GetType() == kLayer8) {
      add(layer.GetTile8());
      if (copies) add(doc.engine.GetBeforeEditImage8());
      for (int k = 1; k <= 3; ++k) add(*layer.GetMipmap8().GetLevelTiles(k));
    } else {
      add(layer.GetTile1());
      if (copies) add(doc.engine.GetBeforeEditImage1());
      for (int k = 1; k <= 3; ++k) add(*layer.GetMipmap1().GetLevel8(k));
    }
    return v;
  }
  int CountInk() {
    int n = 0;
    for (uint32_t p : Pixels()) n += (p >> 24) != 0;
    return n;
  }
};

TEST_F(Strokes, HeldKeysBlockThePenAndLeaveAWarning) {
  const struct {
    std::vector<int> keys;
    int language;
    std::string text;
  } cases[] = {
      {{VK_SPACE}, 1, "[Space] key is pressed"},
      {{VK_SPACE, VK_SHIFT}, 1, "[Space][Shift] key is pressed"},
      {{VK_SHIFT, VK_MENU}, 1, "[Alt][Shift] key is pressed"},
      {{VK_SPACE}, 0, "[Space] " + MessageTextJa(10)},
  };
  const int32_t language = GetLanguageOption()->languageIndex;
  for (const auto& c : cases) {
    GetLanguageOption()->languageIndex = c.language;
    for (int k : c.keys) headless.keys.SetKeyDown(k, true);
    TControllerTestAccess::BeginPress(ev, 0, 40, 40);
    for (int i = 0; i < 6; ++i) Pen(4000, 40 + 10 * i, 40);
    EXPECT_EQ(ev.GetStrokePointCount(), 0);
    EXPECT_EQ(ev.GetKeyWarningText(), c.text);
    EXPECT_EQ(Pen(0, 90, 40), 0u);
    for (int k : c.keys) headless.keys.SetKeyDown(k, false);
  }
  GetLanguageOption()->languageIndex = language;
  EXPECT_EQ(CountInk(), 0);
  EXPECT_FALSE(undo.CanUndo());
}

TEST_F(Strokes, FirstPenSampleHasNoPressureUnlessPressureIsOff) {
  for (const bool press : {true, false}) {
    control.GetOptions().brushPress = press ? 1 : 0;
    TControllerTestAccess::BeginPress(ev, 0, 40, 40);
    Pen(8192, 40, 40);
    Pen(8192, 60, 40);
    ASSERT_EQ(ev.GetStrokePointCount(), 2);
    const auto& points = control.GetStroke().GetPoints();
    EXPECT_DOUBLE_EQ(points[0].pressure, press ? 0.0 : 1.0);
    EXPECT_DOUBLE_EQ(points[1].pressure, 1.0);
    ev.Reset(false);
  }
}

TEST_F(Strokes, LiftBeforeAnySampleCommitsNothing) {
  TControllerTestAccess::BeginPress(ev, 0, 40, 40);
  EXPECT_EQ(Pen(0, 40, 40), 0u);
  EXPECT_FALSE(ev.IsStrokeActive());
  EXPECT_FALSE(undo.CanUndo());
  // A commit outside a stroke is refused too.
  EXPECT_EQ(ev.CommitStroke(&wnd, TStrokePoint()), 0u);
  EXPECT_FALSE(undo.CanUndo());
}

TEST_F(Strokes, RightButtonErasesAndWideBrushesTakeTheMouse) {
  headless.tablet.present = false;
  CTablet none;
  ev.Attach(&doc.view, &tools, &undo, &control, &none);
  TControllerTestAccess::BeginPress(ev, 1, 30, 30);
  ev.AddMousePoint(&wnd, 1, 30, 30, false);
  EXPECT_EQ(ev.GetBrush().GetKind(), kBrushErase);
  EXPECT_DOUBLE_EQ(control.GetStroke().GetPoints()[0].altitude, -1.0);
  ev.Reset(false);

  // With the brush wider than 100 pixels pen packets are ignored and the
  // mouse feeds the stroke.
  ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
  control.GetCurrentBrush()->width = 120;
  EXPECT_TRUE(ev.UsesMouseSampling());
  TControllerTestAccess::BeginPress(ev, 0, 30, 30);
  Pen(4000, 30, 30);
  Pen(4000, 50, 30);
  EXPECT_EQ(ev.GetStrokePointCount(), 0);
  ev.AddMousePoint(&wnd, 0, 30, 30, false);
  EXPECT_EQ(ev.GetStrokePointCount(), 1);
  EXPECT_EQ(ev.GetBrush().GetKind(), kBrushPen);
  control.GetCurrentBrush()->width = 100;
  EXPECT_FALSE(ev.UsesMouseSampling());
}

TEST_F(Strokes, PenClickGetsNoEndExtension) {
  // The same samples; lifting on the first one makes a click, lifting
  // elsewhere renders the extension beyond the last sample.
  const auto pts = Line(40, 60, 120, 60, 8);
  NRECT rects[2];
  for (int k = 0; k < 2; ++k) {
    TControllerTestAccess::BeginPress(ev, 0, 40, 60);
    for (size_t i = 0; i < pts.size(); ++i) Pen(6000, pts[i].first, pts[i].second);
    if (k == 0)
      Pen(0, 40, 60);
    else
      Pen(0, 121, 60);
    ASSERT_TRUE(undo.CanUndo());
    rects[k] = undo.PeekUndo()->rect;
    undo.UndoRedo(0, doc.engine, nullptr);
  }
  EXPECT_LT(rects[0].x + rects[0].width, rects[1].x + rects[1].width);
}

TEST_F(Strokes, CommitLeavesOneUndoStepThatRestoresEveryPixel) {
  const auto before = Pixels();
  const auto pts = Line(30, 40, 200, 150, 40);
  EXPECT_EQ(PenStroke(pts), 0u);
  const auto after = Pixels();
  ASSERT_NE(after, before);
  ASSERT_TRUE(undo.CanUndo());
  const TUndoData* step = undo.PeekUndo();
  EXPECT_EQ(step->label, "Brush (Layer1)");
  // Every changed pixel lies inside the rect, at least 8 pixels from its
  // edges.
  NRECT changed;
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      if (after[y * 256 + x] != before[y * 256 + x]) changed.UnionPoint(x, y);
  changed.Inflate(8, 8);
  EXPECT_TRUE(step->rect.ContainsRect(changed));
  EXPECT_FALSE(ev.IsStrokeActive());
  EXPECT_EQ(ev.GetStrokePointCount(), 0);
  EXPECT_TRUE(doc.engine.IsModified());
  EXPECT_TRUE(doc.engine.GetDirtyRect()->ContainsRect(step->rect));
  EXPECT_GT(wnd.PresentCount(), 0);

  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_EQ(Pixels(), before);
  undo.UndoRedo(1, doc.engine, nullptr);
  EXPECT_EQ(Pixels(), after);
}

// A layer whose clear pixels are protected keeps them clear under the pen's
// stroke and the straight brush alike, and still takes the ink where it has
// pixels.
TEST_F(Strokes, AProtectedLayerKeepsItsClearPixelsClearOnEveryBrushPath) {
  const NRECT box(96, 64, 64, 64);
  AddFilledLayer(kLayer32, box).GetProperties().protectAlpha = 1;
  const auto before = Pixels();
  const std::pair<const char*, std::function<void()>> paths[] = {
      {"pen", [&] { PenStroke(Line(20, 96, 236, 96, 40)); }},
      {"straight brush", [&] { DrawStraightBrush(&ev, nullptr, 20.5, 96.5, 236.5, 96.5); }},
  };
  for (const auto& [name, draw] : paths) {
    SCOPED_TRACE(name);
    draw();
    const auto after = Pixels();
    int inked = 0;
    for (size_t i = 0; i < after.size(); ++i) {
      if ((before[i] >> 24) == 0) {
        ASSERT_EQ(after[i] >> 24, 0u) << i % 256 << "," << i / 256;
      }
      inked += after[i] != before[i];
    }
    EXPECT_GT(inked, 0);
    undo.UndoRedo(0, doc.engine, nullptr);
    ASSERT_EQ(Pixels(), before);
  }
}

TEST_F(Strokes, StrokeAlongTheEdgeCommitsInsideTheLayer) {
  // The grown rect would reach 8 pixels past the top-left corner.
  const auto before = Pixels();
  PenStroke(Line(1, 1, 250, 1, 30));
  const auto after = Pixels();
  ASSERT_NE(after, before);
  ASSERT_TRUE(undo.CanUndo());
  const NRECT rect = undo.PeekUndo()->rect;
  EXPECT_GE(rect.x, 0);
  EXPECT_GE(rect.y, 0);
  EXPECT_LE(rect.x + rect.width, 256);
  EXPECT_LE(rect.y + rect.height, 192);
  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_EQ(Pixels(), before);
  EXPECT_FALSE(Layer().GetTile32().HasAnyTile());
  undo.UndoRedo(1, doc.engine, nullptr);
  EXPECT_EQ(Pixels(), after);
}

TEST_F(Strokes, StrokeAlongTheFarEdgesOfAnOffsetLayerUndoesExactly) {
  // A 200 x 150 layer at (40, 30): its right and bottom edges end inside
  // tiles, and the stroke's grown rect and end extension reach past them.
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    for (double zoom : {1.0, 0.5}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " zoom " << zoom);
      undo.Clear();
      CMangaLayer& layer = AddCanvasLayer(doc.engine, kind);
      layer.SetSize(200, 150);
      layer.GetTile32().Resize(200, 150);
      layer.GetTile8().Resize(200, 150);
      layer.GetTile1().Resize(200, 150);
      layer.SetOffset(40, 30);
      doc.Info().SetZoom(zoom);
      auto pixels = [&] {
        std::vector<uint32_t> v;
        for (int y = 0; y < 150; ++y)
          for (int x = 0; x < 200; ++x)
            v.push_back(kind == kLayer32  ? layer.GetTile32().GetPixel(x, y)
                        : kind == kLayer8 ? layer.GetTile8().GetPixel(x, y)
                                          : layer.GetTile1().GetPixel(x, y));
        return v;
      };
      const auto before = pixels();
      auto pts = Line(239 * zoom, 32 * zoom, 239 * zoom, 179 * zoom, 30);
      const auto bottom = Line(239 * zoom, 179 * zoom, 41 * zoom, 179 * zoom, 30);
      pts.insert(pts.end(), bottom.begin(), bottom.end());
      PenStroke(pts);
      const auto after = pixels();
      ASSERT_NE(after, before);
      ASSERT_TRUE(undo.CanUndo());
      EXPECT_TRUE(NRECT(0, 0, 200, 150).ContainsRect(undo.PeekUndo()->rect));
      undo.UndoRedo(0, doc.engine, nullptr);
      EXPECT_EQ(pixels(), before);
      EXPECT_FALSE(layer.GetTile32().HasAnyTile() || layer.GetTile8().HasAnyTile() ||
                   layer.GetTile1().HasAnyTile());
      undo.UndoRedo(1, doc.engine, nullptr);
      EXPECT_EQ(pixels(), after);
    }
  }
}

// The press keeps the layer's reduced levels, so a view at a low zoom still
// shows the layer; a pyramid not yet bound to the layer is bound and built.
TEST_F(Strokes, PressKeepsTheLayersPyramid) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    for (bool bound : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " bound " << bound);
      CMangaLayer& layer = AddCanvasLayer(doc.engine, kind);
      for (int y = 20; y < 90; ++y)
        for (int x = 30; x < 150; ++x) {
          layer.GetTile32().SetPixel(x, y, 0xFF204060u);
          layer.GetTile8().SetPixel(x, y, 200);
          layer.GetTile1().SetPixel(x, y, 1);
        }
      layer.RefreshAll();
      auto levels = [&] {
        std::vector<uint32_t> v;
        for (int k = 1; k <= 3; ++k)
          for (int y = 0; y < (192 >> k); ++y)
            for (int x = 0; x < (256 >> k); ++x)
              v.push_back(kind == kLayer32  ? layer.GetMipmap32().GetLevelTiles(k)->GetPixel(x, y)
                          : kind == kLayer8 ? layer.GetMipmap8().GetLevelTiles(k)->GetPixel(x, y)
                                            : layer.GetMipmap1().GetLevel8(k)->GetPixel(x, y));
        return v;
      };
      const auto built = levels();
      ASSERT_NE(std::count(built.begin(), built.end(), 0u), std::ptrdiff_t(built.size()));
      if (!bound) {
        layer.GetMipmap32().SetSource(nullptr);
        layer.GetMipmap8().SetSource(nullptr);
        layer.GetMipmap1().SetSource(nullptr);
      }
      TControllerTestAccess::BeginPress(ev, 0, 40, 40);
      EXPECT_EQ(levels(), built);
      ev.Reset(false);
    }
  }
}

TEST_F(Strokes, OneBitLayerStrokeUndoesExactly) {
  CMangaLayer& layer = AddCanvasLayer(doc.engine, kLayer1);
  layer.SetName("Ink");
  TControllerTestAccess::BeginPress(ev, 0, 20, 20);
  for (const auto& p : Line(20, 20, 180, 100, 30)) Pen(6000, p.first, p.second);
  Pen(0, 181, 100);
  ASSERT_TRUE(undo.CanUndo());
  EXPECT_EQ(undo.PeekUndo()->label, "Brush (Ink)");
  EXPECT_TRUE(layer.GetTile1().HasAnyTile());
  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_FALSE(layer.GetTile1().HasAnyTile());
}

// The dot tool stamps squares of the dot size hanging below and right of
// the line. Squares of 24 pixels reach well past the margin the stroke's
// rect keeps around the line, here into the next row of tiles: they must
// come out whole on every depth and one undo must give back every pixel
// under them. The brush keeps its own width for the brush tool.
TEST_F(Strokes, DotToolSquaresComeOutWholeAndUndoExactly) {
  constexpr int kSide = 24, kLineY = 110;
  tools.brushTool = 1;
  control.GetOptions().dotSize = kSide;
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    for (bool erase : {false, true}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << (erase ? " erase" : " pen"));
      undo.Clear();
      CMangaLayer& layer = AddCanvasLayer(doc.engine, kind);
      auto at = [&](int x, int y) -> uint32_t {
        return kind == kLayer32  ? layer.GetTile32().GetPixel(x, y)
               : kind == kLayer8 ? layer.GetTile8().GetPixel(x, y)
                                 : layer.GetTile1().GetPixel(x, y);
      };
      auto pixels = [&] {
        std::vector<uint32_t> v;
        for (int y = 0; y < 192; ++y)
          for (int x = 0; x < 256; ++x) v.push_back(at(x, y));
        return v;
      };
      if (erase) {
        if (kind == kLayer32) FillRect(layer.GetTile32(), 0, 0, 256, 192, 0xFFB0B0B0u);
        if (kind == kLayer8) FillRect(layer.GetTile8(), 0, 0, 256, 192, 200);
        if (kind == kLayer1) FillRectValue(layer.GetTile1(), 0, 0, 256, 192, 1);
        layer.RefreshAll();
        ev.KeyDown(&wnd, 'Z');  // Z alone turns the dot pen into the dot eraser
      }
      // The pen lays black ink; the eraser leaves nothing (no alpha on 32 bits).
      auto inked = [&](int x, int y) {
        const uint32_t p = at(x, y);
        if (erase) return kind == kLayer32 ? (p >> 24) == 0 : p == 0;
        return p == (kind == kLayer32 ? 0xFF000000u : kind == kLayer8 ? 255u : 1u);
      };
      const auto before = pixels();
      PenStroke(Line(40, kLineY, 160, kLineY, 12));
      if (erase) ev.KeyUp(&wnd, 'Z');
      EXPECT_EQ(ev.GetBrush().GetKind(), erase ? kBrushDotErase : kBrushDotPen);
      EXPECT_EQ(control.GetCurrentBrush()->width, 6);
      const auto after = pixels();
      // Every column the line crosses has its whole square below it.
      for (int x = 40 + kSide; x <= 160; ++x)
        for (int y = kLineY - 5; y < kLineY + kSide + 5; ++y) {
          if (y >= kLineY && y < kLineY + kSide)
            ASSERT_TRUE(inked(x, y)) << x << "," << y;
          else
            ASSERT_EQ(at(x, y), before[size_t(y * 256 + x)]) << x << "," << y;
        }
      ASSERT_TRUE(undo.CanUndo());
      undo.UndoRedo(0, doc.engine, nullptr);
      EXPECT_EQ(pixels(), before);
      undo.UndoRedo(1, doc.engine, nullptr);
      EXPECT_EQ(pixels(), after);
    }
  }
}

// A stroke that runs out of memory at any point, live or at the commit, on
// each depth, with the live pyramid refresh (zoom below 1) and on the quick
// mask, with the document modified or not: either it is whole, or it ends
// with the layer or mask, its pyramid, its before-edit copy and the modified
// mark as before, no step, and the warning; the next stroke starts from
// there.
TEST_F(Strokes, OutOfMemoryEndsTheStrokeWithTheLayerAsItWas) {
  int32_t selectionIndex = -1;
  CMangaSelect& selection = *doc.engine.AddSelection(selectionIndex);
  selection.GetMask().Resize(256, 192);
  // The selection and the layer's pixels lie apart, so that the stroke
  // needs new tiles on either.
  FillRect(selection.GetMask(), 0, 0, 256, 100, 255);
  selection.SetShapeKind(CMangaSelect::kShapeOther);
  selection.RebuildCaches();
  doc.engine.TakeMaskCopy();
  const struct {
    int kind;
    double zoom;
    bool quick, marked;
  } cases[] = {{kLayer32, 1.0, false, false}, {kLayer8, 1.0, false, false},
               {kLayer1, 1.0, false, false},  {kLayer32, 0.5, false, false},
               {kLayer32, 1.0, true, false},  {kLayer8, 1.0, false, true},
               {kLayer32, 1.0, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " zoom " << c.zoom << " quick "
                                    << c.quick << " marked " << c.marked);
    // The mark as the document had it before the stroke.
    const auto mark = [&] {
      if (c.marked)
        doc.engine.SetModified();
      else
        doc.engine.ClearModified();
    };
    doc.Info().SetZoom(c.zoom);
    doc.system.SetQuickMask(c.quick);
    tools.kind = c.quick ? TToolState::kSelectKind : TToolState::kBrushKind;
    undo.Clear();
    CMangaLayer& layer = AddFilledLayer(c.kind, NRECT(140, 110, 100, 60));
    doc.engine.TakeLayerCopy();
    const auto state = [&] { return OutOfMemoryState(layer, selection, true); };
    const auto pts = Line(10, 20, 240, 170, 30);
    mark();
    const auto before = state();
    PenStroke(pts);
    const auto done = state();
    ASSERT_NE(done, before);
    undo.UndoRedo(0, doc.engine, nullptr);
    undo.Clear();
    mark();
    ASSERT_EQ(state(), before);

    bool whole = false;
    int refused = 0;
    for (int64_t allowed = 0; allowed < 2000 && !whole; ++allowed) {
      const size_t boxes = headless.messageBox.Calls().size();
      TControllerTestAccess::BeginPress(ev, 0, pts[0].first, pts[0].second);
      {
        CImageAllocationLimit limit(allowed);
        for (size_t i = 0; i < pts.size(); ++i)
          Pen(int32_t(2000 + 6000 * i / pts.size()), pts[i].first, pts[i].second);
        Pen(0, pts.back().first, pts.back().second);
      }
      const auto after = state();
      whole = after == done;
      if (whole) break;
      ++refused;
      ASSERT_EQ(after, before) << "allowed " << allowed;
      ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << "allowed " << allowed;
      EXPECT_EQ(headless.messageBox.Calls().back().text.rfind("Not enough memory\n\n", 0), 0u);
      ev.Reset(false);
    }
    EXPECT_TRUE(whole);
    EXPECT_GT(refused, 0);
  }
}

// Running out of memory as the press begins, while it binds and builds the
// layer's pyramid or takes the before-edit copies of a layer (or quick mask)
// just filled: the layer, its pyramid, the mask, the copies, the history and
// the modified mark are as before, the warning is shown once, and the rest
// of the press paints nothing, even with memory back. A press with room
// leaves what it leaves with memory to spare, and paints as usual.
TEST_F(Strokes, OutOfMemoryAsThePressBeginsPaintsNothing) {
  int32_t selectionIndex = -1;
  CMangaSelect& selection = *doc.engine.AddSelection(selectionIndex);
  selection.GetMask().Resize(256, 192);
  const struct {
    int kind;
    bool quick, bound, marked;
  } cases[] = {{kLayer32, false, true, false}, {kLayer8, false, true, false},
               {kLayer1, false, true, true},   {kLayer32, false, false, false},
               {kLayer8, false, false, true},  {kLayer1, false, false, false},
               {kLayer32, true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " quick " << c.quick << " bound "
                                    << c.bound << " marked " << c.marked);
    doc.system.SetQuickMask(c.quick);
    tools.kind = c.quick ? TToolState::kSelectKind : TToolState::kBrushKind;
    // Filled after the layer and the mask were copied: the press takes the
    // copies anew.
    const auto setUp = [&]() -> CMangaLayer& {
      undo.Clear();
      CMangaLayer& layer = AddFilledLayer(c.kind, NRECT(0, 0, 256, 192));
      if (!c.bound) {
        layer.GetMipmap32().SetSource(nullptr);
        layer.GetMipmap8().SetSource(nullptr);
        layer.GetMipmap1().SetSource(nullptr);
      }
      selection.GetMask().FreeAllTiles();
      doc.engine.TakeMaskCopy();
      FillRect(selection.GetMask(), 0, 0, 256, 192, 200);
      selection.RebuildCaches();
      if (c.marked)
        doc.engine.SetModified();
      else
        doc.engine.ClearModified();
      return layer;
    };
    const auto pts = Line(10, 20, 240, 170, 30);
    std::vector<uint32_t> before, pressed;
    {
      CMangaLayer& layer = setUp();
      before = OutOfMemoryState(layer, selection, true);
      TControllerTestAccess::BeginPress(ev, 0, pts[0].first, pts[0].second);
      pressed = OutOfMemoryState(layer, selection, true);
      ASSERT_NE(pressed, before);
      // With room the copies are the layer and the mask as they are.
      const auto same = [](const auto& a, const auto& b) {
        if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
        for (int y = 0; y < a.Height(); ++y)
          for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        return true;
      };
      EXPECT_TRUE(same(doc.engine.GetBeforeEditMask(), selection.GetMask()));
      if (c.kind == kLayer32)
        EXPECT_TRUE(same(doc.engine.GetBeforeEditImage32(), layer.GetTile32()));
      else if (c.kind == kLayer8)
        EXPECT_TRUE(same(doc.engine.GetBeforeEditImage8(), layer.GetTile8()));
      else
        EXPECT_TRUE(same(doc.engine.GetBeforeEditImage1(), layer.GetTile1()));
      ev.Reset(false);
    }
    bool done = false;
    int refused = 0;
    for (int64_t allowed = 0; allowed < 400 && !done; ++allowed) {
      CMangaLayer& layer = setUp();
      ASSERT_EQ(OutOfMemoryState(layer, selection, true), before);
      const size_t boxes = headless.messageBox.Calls().size();
      {
        CImageAllocationLimit limit(allowed);
        TControllerTestAccess::BeginPress(ev, 0, pts[0].first, pts[0].second);
      }
      done = headless.messageBox.Calls().size() == boxes;
      if (done) {
        ASSERT_EQ(OutOfMemoryState(layer, selection, true), pressed) << "allowed " << allowed;
        PenPath(pts);
        EXPECT_EQ(undo.GetCount(), 1);
        break;
      }
      ++refused;
      EXPECT_EQ(headless.messageBox.Calls().back().text.rfind("Not enough memory\n\n", 0), 0u);
      PenPath(pts);
      ASSERT_EQ(OutOfMemoryState(layer, selection, true), before) << "allowed " << allowed;
      ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << "allowed " << allowed;
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(done);
  }
}

// A layer made current while memory runs out, at every count of buffers
// its before-edit copy may take: nothing escapes, no layer changes, and the
// copies are marked not whole. A mouse stroke with memory still short
// paints nothing, records no step and warns; with memory back it takes the
// copies again, and its step undoes to exactly the layer as it was.
TEST_F(Strokes, CopiesMemoryLeftEmptyAreTakenAgainByTheNextStroke) {
  control.GetOptions().tabletMouse = 1;  // the mouse paints
  const auto pts = Line(10, 20, 240, 170, 12);
  const auto mouseStroke = [&] {
    ev.MouseMove(&wnd, 0, int32_t(pts[0].first), int32_t(pts[0].second));
    ev.MouseDown(&wnd, 0, int32_t(pts[0].first), int32_t(pts[0].second));
    for (const auto& [x, y] : pts) {
      headless.tick.Advance(30);
      ev.MouseMove(&wnd, 0, int32_t(x), int32_t(y));
    }
    ev.MouseUp(&wnd, 0, int32_t(pts.back().first), int32_t(pts.back().second));
  };
  const auto pixels = testing_ops::LayerPixels;
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    CMangaLayer& layer = AddFilledLayer(kind, NRECT(20, 30, 200, 120));
    const int32_t index = doc.engine.GetCurrentLayerIndex();
    CMangaLayer& first = *doc.engine.GetLayer(0);
    const auto firstBefore = pixels(first), before = pixels(layer);
    int refused = 0;
    for (int64_t allowed = 0; allowed < 100; ++allowed) {
      undo.Clear();
      doc.engine.SetCurrentLayer(0);
      {
        CImageAllocationLimit limit(allowed);
        ASSERT_NO_THROW(doc.engine.SetCurrentLayer(index));
      }
      if (doc.engine.EditCopiesWhole()) break;
      ++refused;
      ASSERT_EQ(pixels(layer), before) << "allowed " << allowed;
      ASSERT_EQ(pixels(first), firstBefore) << "allowed " << allowed;

      const size_t boxes = headless.messageBox.Calls().size();
      {
        CImageAllocationLimit limit(0);
        mouseStroke();
      }
      EXPECT_FALSE(ev.IsStrokeActive());
      EXPECT_EQ(undo.GetCount(), 0) << "allowed " << allowed;
      EXPECT_EQ(pixels(layer), before) << "allowed " << allowed;
      ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << "allowed " << allowed;
      EXPECT_EQ(headless.messageBox.Calls().back().text.rfind("Not enough memory\n\n", 0), 0u);
      EXPECT_FALSE(doc.engine.EditCopiesWhole());

      mouseStroke();
      EXPECT_TRUE(doc.engine.EditCopiesWhole());
      ASSERT_EQ(undo.GetCount(), 1) << "allowed " << allowed;
      EXPECT_NE(pixels(layer), before) << "allowed " << allowed;
      undo.UndoRedo(0, doc.engine, nullptr);
      ASSERT_EQ(pixels(layer), before) << "allowed " << allowed;
      EXPECT_EQ(headless.messageBox.Calls().size(), boxes + 1);
    }
    EXPECT_GT(refused, 0);
    EXPECT_TRUE(doc.engine.EditCopiesWhole());
  }
}

TEST_F(Strokes, QuickMaskStrokePaintsTheSelectionAndUndoesIt) {
  int32_t index = -1;
  CMangaSelect* selection = doc.engine.AddSelection(index);
  ASSERT_NE(selection, nullptr);
  selection->GetMask().Resize(256, 192);
  doc.system.SetQuickMask(true);
  tools.kind = TToolState::kSelectKind;  // any tool paints the mask
  PenStroke(Line(20, 20, 200, 120, 25));
  EXPECT_TRUE(selection->GetMask().HasAnyTile());
  EXPECT_EQ(CountInk(), 0);
  ASSERT_TRUE(undo.CanUndo());
  EXPECT_EQ(undo.PeekUndo()->label, "SelectPen");
  EXPECT_EQ(selection->GetShapeKind(), CMangaSelect::kShapeOther);
  // The step names the selection it was drawn on, so undo finds it.
  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_FALSE(selection->GetMask().HasAnyTile());
  undo.UndoRedo(1, doc.engine, nullptr);
  EXPECT_TRUE(selection->GetMask().HasAnyTile());
  doc.system.SetQuickMaskErase(1);
  PenStroke(Line(20, 20, 200, 120, 25));
  EXPECT_EQ(undo.PeekUndo()->label, "SelectErase");
}

// A stroke ends as it would without what a shortcut changed during it: with
// another tool chosen before the pen lifts, the pen's run-out is drawn as
// the stroke's own tool draws it; with the quick mask switched either way
// in the middle, the rest of the stroke and its step still go to the image
// it began on (the layer, or the quick mask's selection).
TEST_F(Strokes, AStrokeEndsAsItWouldWithoutAShortcutsChange) {
  int32_t index = -1;
  CMangaSelect* selection = doc.engine.AddSelection(index);
  ASSERT_NE(selection, nullptr);
  selection->GetMask().Resize(256, 192);
  CTablet none;
  const auto pts = Line(30, 40, 200, 150, 30);
  const int lift = int(pts.size());
  const auto eyedropper = [](TToolState& t, CMangaSystem&) { t.kind = TToolState::kViewKind; };
  const auto selectionPen = [](TToolState& t, CMangaSystem& s) {
    t.kind = TToolState::kSelectKind;
    t.SetSubTool(6);
    s.SetQuickMask(true);
  };
  const auto maskOn = [](TToolState&, CMangaSystem& s) { s.SetQuickMask(true); };
  const auto maskOff = [](TToolState& t, CMangaSystem& s) {
    t.kind = TToolState::kBrushKind;
    s.SetQuickMask(false);
  };
  const struct {
    const char* name;
    bool pen, quickMask;  // the selection pen at the press, else the brush
    int at;               // the change comes before this sample; lift for the release
    std::function<void(TToolState&, CMangaSystem&)> change;
    const char* step;
  } cases[] = {
      {"pen, eyedropper before the lift", true, false, lift, eyedropper, "Brush (Layer1)"},
      {"pen, selection pen before the lift", true, false, lift, selectionPen, "Brush (Layer1)"},
      {"pen, quick mask on midway", true, false, 15, maskOn, "Brush (Layer1)"},
      {"pen, quick mask off midway", true, true, 15, maskOff, "SelectPen"},
      {"mouse, quick mask on midway", false, false, 15, maskOn, "Brush (Layer1)"},
      {"mouse, quick mask off midway", false, true, 15, maskOff, "SelectPen"},
  };
  const auto image = [&] {
    std::vector<uint32_t> v = Pixels();
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) v.push_back(selection->GetMask().GetPixel(x, y));
    return v;
  };
  const std::vector<uint32_t> blank = image();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ev.Attach(&doc.view, &tools, &undo, &control, c.pen ? &tablet : &none);
    std::vector<uint32_t> results[2];
    for (const bool changed : {false, true}) {
      tools = TToolState();
      if (c.quickMask) selectionPen(tools, doc.system);
      doc.system.SetQuickMask(c.quickMask);
      ASSERT_FALSE(undo.CanUndo());  // every stroke before was undone
      const auto at = [&](size_t i) {
        if (changed && int(i) == c.at) c.change(tools, doc.system);
      };
      if (c.pen) {
        TControllerTestAccess::BeginPress(ev, 0, pts[0].first, pts[0].second);
        for (size_t i = 0; i < pts.size(); ++i) {
          at(i);
          Pen(6000, pts[i].first, pts[i].second);
        }
        at(pts.size());
        Pen(0, pts.back().first + 1, pts.back().second);
      } else {
        ev.MouseDown(&wnd, 0, int32_t(pts[0].first), int32_t(pts[0].second));
        for (size_t i = 1; i < pts.size(); ++i) {
          at(i);
          headless.tick.Advance(30);
          ev.MouseMove(&wnd, 0, int32_t(pts[i].first), int32_t(pts[i].second));
        }
        at(pts.size());
        ev.MouseUp(&wnd, 0, int32_t(pts.back().first), int32_t(pts.back().second));
      }
      EXPECT_FALSE(ev.IsStrokeActive());
      ASSERT_TRUE(undo.CanUndo()) << changed;
      EXPECT_EQ(undo.PeekUndo()->label, c.step) << changed;
      results[changed] = image();
      undo.UndoRedo(0, doc.engine, nullptr);
      EXPECT_TRUE(image() == blank) << changed;
    }
    EXPECT_NE(results[0], blank);
    EXPECT_TRUE(results[1] == results[0]);
  }
  doc.system.SetQuickMask(false);
}

// A shortcut that chooses a tool whose release acts, during a stroke's
// drag, leaves that release alone: the stroke's step is the only one and
// the layer and the selection are as without the shortcut.
TEST_F(Strokes, AToolChosenDuringAStrokeDoesNotActAtItsRelease) {
  CTablet none;
  const auto pts = Line(30, 40, 200, 150, 30);
  int32_t index = -1;
  CMangaSelect* selection = doc.engine.AddSelection(index);
  ASSERT_NE(selection, nullptr);
  selection->GetMask().Resize(256, 192);
  const struct {
    const char* name;
    int32_t kind, sub;
  } tools_[] = {
      {"select rect", TToolState::kSelectKind, 0}, {"select ellipse", TToolState::kSelectKind, 1},
      {"lasso", TToolState::kSelectKind, 3},       {"fill rect", TToolState::kShapeKind, 0},
      {"fill ellipse", TToolState::kShapeKind, 1}, {"rect frame", TToolState::kShapeKind, 7},
      {"gradation", TToolState::kMaterialKind, 0},
  };
  const auto image = [&] { return PixelsAndMask(*selection); };
  const std::vector<uint32_t> blank = image();
  // The stroke, with the tool (kind, sub-tool) chosen before the release;
  // what it leaves, then taken back.
  const auto stroke = [&](bool pen, int32_t kind, int32_t sub) {
    tools = TToolState();
    ev.MouseDown(&wnd, 0, int32_t(pts[0].first), int32_t(pts[0].second));
    for (size_t i = 1; i < pts.size(); ++i) {
      headless.tick.Advance(30);
      if (pen) Pen(6000, pts[i].first, pts[i].second);
      ev.MouseMove(&wnd, 0, int32_t(pts[i].first), int32_t(pts[i].second));
    }
    tools.kind = kind;
    tools.SetSubTool(sub);
    if (pen) Pen(0, pts.back().first, pts.back().second);
    ev.MouseUp(&wnd, 0, int32_t(pts.back().first), int32_t(pts.back().second));
    EXPECT_FALSE(ev.IsStrokeActive());
    EXPECT_EQ(undo.GetCount(), 1);
    if (undo.CanUndo()) {
      EXPECT_EQ(undo.PeekUndo()->label, "Brush (Layer1)");
    }
    const std::vector<uint32_t> left = image();
    while (undo.CanUndo()) undo.UndoRedo(0, doc.engine, nullptr);
    undo.Clear();
    selection->GetMask().FreeAllTiles();
    EXPECT_TRUE(image() == blank);
    return left;
  };
  for (const bool pen : {false, true}) {
    SCOPED_TRACE(pen ? "pen" : "mouse");
    ev.Attach(&doc.view, &tools, &undo, &control, pen ? &tablet : &none);
    // The first stroke after the change of input warms the pointer's
    // history up; the second is the reference.
    stroke(pen, TToolState::kBrushKind, 0);
    const std::vector<uint32_t> reference = stroke(pen, TToolState::kBrushKind, 0);
    EXPECT_NE(reference, blank);
    for (const auto& t : tools_) {
      SCOPED_TRACE(t.name);
      EXPECT_TRUE(stroke(pen, t.kind, t.sub) == reference);
    }
  }
}

// A stroke whose layer is locked or hidden before the release records
// nothing but ends there: the next stroke starts afresh, with its own step
// and nothing drawn between the two.
// A layer hidden or locked, or a brush its depth refuses, during the drag:
// the stroke ends at the release, and what it painted before is its own
// step, which the next stroke's step leaves alone.
TEST_F(Strokes, AStrokeEndsAtItsReleaseWhenItsLayerCanNoLongerTakeIt) {
  CTablet none;
  const auto first = Line(30, 40, 90, 40, 12);
  const auto second = Line(160, 150, 220, 150, 12);
  const auto stroke = [&](bool pen, const std::vector<std::pair<double, double>>& pts,
                          const std::function<void()>& beforeRelease) {
    ev.MouseDown(&wnd, 0, int32_t(pts[0].first), int32_t(pts[0].second));
    for (size_t i = 1; i < pts.size(); ++i) {
      headless.tick.Advance(30);
      if (pen) Pen(6000, pts[i].first, pts[i].second);
      ev.MouseMove(&wnd, 0, int32_t(pts[i].first), int32_t(pts[i].second));
    }
    beforeRelease();
    if (pen) Pen(0, pts.back().first, pts.back().second);
    ev.MouseUp(&wnd, 0, int32_t(pts.back().first), int32_t(pts.back().second));
  };
  // The current layer's pixels at its depth.
  const auto picture = [&] {
    const CMangaLayer& layer = Layer();
    std::vector<uint32_t> out;
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x)
        out.push_back(layer.GetType() == kLayer1 ? uint32_t(layer.GetTile1().GetPixel(x, y))
                                                 : layer.GetTile32().GetPixel(x, y));
    return out;
  };
  // After a stroke over `under`: the stroke ended, its step is the newest
  // of `steps`, and undo and redo give `under` and the stroke back.
  const auto ownStep = [&](int steps, const std::string& label,
                           const std::vector<uint32_t>& under) {
    EXPECT_FALSE(ev.IsStrokeActive());
    const auto painted = picture();
    EXPECT_NE(painted, under);
    EXPECT_EQ(undo.GetCount(), steps);
    if (undo.GetCount() != steps) return painted;
    EXPECT_EQ(undo.PeekUndo()->label, label);
    undo.UndoRedo(0, doc.engine, nullptr);
    EXPECT_EQ(picture(), under);
    undo.UndoRedo(1, doc.engine, nullptr);
    EXPECT_EQ(picture(), painted);
    return painted;
  };
  CBrushInfo& brush = *control.GetCurrentBrush();
  const int32_t kept = brush.kind;
  const struct {
    const char* name;
    int kind;
    std::function<void(CMangaLayer&, bool)> refuse;
  } cases[] = {
      {"locked", kLayer32, [](CMangaLayer& l, bool on) { l.GetProperties().locked = on; }},
      {"hidden", kLayer32, [](CMangaLayer& l, bool on) { l.GetProperties().visible = !on; }},
      {"brush refused on 1-bit", kLayer1,
       [&](CMangaLayer&, bool on) { brush.kind = on ? kBrushBlur : kept; }},
  };
  for (const auto& c : cases) {
    if (c.kind != Layer().GetType()) AddCanvasLayer(doc.engine, c.kind).SetName("Line art");
    CMangaLayer& layer = Layer();
    const std::string label = "Brush (" + layer.GetNameString() + ")";
    for (const bool pen : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (pen ? ", pen" : ", mouse"));
      ev.Attach(&doc.view, &tools, &undo, &control, pen ? &tablet : &none);
      const auto before = picture();
      stroke(pen, first, [&] { c.refuse(layer, true); });
      c.refuse(layer, false);
      const auto painted = ownStep(1, label, before);
      if (HasFailure()) return;
      stroke(pen, second, [] {});
      ownStep(2, label, painted);
      if (HasFailure()) return;
      undo.UndoRedo(0, doc.engine, nullptr);
      undo.UndoRedo(0, doc.engine, nullptr);
      EXPECT_EQ(picture(), before);
      undo.Clear();
    }
  }
}

TEST_F(Strokes, VectorLayerKeepsDistantPointsAndMakesAnObject) {
  const CMangaLayer& layer = AddCanvasLayer(doc.engine, kLayerVector);
  doc.Info().SetZoom(2.0);
  // 3.5 / 2 = 1.75 canvas pixels apart at least.
  EXPECT_TRUE(ev.AddStrokePoint(10, 10, 1, false));
  EXPECT_FALSE(ev.AddStrokePoint(11, 11, 1, false));  // 1.41
  EXPECT_FALSE(ev.AddStrokePoint(10, 10, 1, true));   // the same point, even forced
  EXPECT_TRUE(ev.AddStrokePoint(10, 11.75, 1, false));
  EXPECT_EQ(ev.GetStrokeDrag().Samples().size(), 2u);
  doc.Info().SetZoom(1.0);
  doc.Info().SetScroll(0, 0);

  // A dot leaves fewer than two points: no object, still 0x8080.
  TControllerTestAccess::BeginPress(ev, 0, 50, 50);
  Pen(6000, 50, 50);
  Pen(6000, 50, 50);
  EXPECT_EQ(Pen(0, 50, 50), 0x8080u);
  EXPECT_EQ(layer.GetVectorList().GetCount(), 0);
  EXPECT_TRUE(ev.GetStrokeDrag().Samples().empty());

  EXPECT_EQ(PenStroke(Line(20, 20, 200, 120, 25)), 0x8080u);
  EXPECT_TRUE(ev.GetStrokeDrag().Samples().empty());
  // The stroke became one object, its step the only one.
  ASSERT_EQ(layer.GetVectorList().GetCount(), 1);
  EXPECT_EQ(layer.GetVectorList().GetItem(0)->GetType(), 20);
  EXPECT_GE(layer.GetVectorList().GetItem(0)->GetStrokePoints().size(), 2u);
  ASSERT_TRUE(undo.CanUndo());
  EXPECT_EQ(undo.PeekUndo()->label, "Add (Brush)");
}

// Guide snapping. The press is at canvas (100, 100).
struct Snapping : Strokes {
  CMangaAlign& Align() { return doc.align; }
  void Press() { TControllerTestAccess::BeginPress(ev, 0, 100, 100); }
};

TEST_F(Snapping, AxisModeChoosesTheAxisByTheStrokesDirection) {
  Align().SetSnapMode(CMangaAlign::kSnapAxis);
  const struct {
    double dx, dy;
    int vertical;
  } cases[] = {{30, 10, 0}, {10, 10, 1}, {-5, 40, 1}};
  for (const auto& c : cases) {
    // Under 20 view pixels long the guide engages only at the commit.
    Press();
    for (int i = 0; i <= 5; ++i) Pen(6000, 100 + c.dx * i / 5, 100 + c.dy * i / 5);
    EXPECT_EQ(ev.GetSnapDrag().IsActive(), std::hypot(c.dx, c.dy) >= 20);
    Pen(0, 100 + c.dx, 100 + c.dy);
    EXPECT_EQ(Align().vertical, c.vertical) << c.dx << "," << c.dy;
    undo.UndoRedo(0, doc.engine, nullptr);
    // Three times as long: engaged while drawing, every sample on the axis
    // through the press.
    Press();
    for (int i = 0; i <= 10; ++i) Pen(6000, 100 + 3 * c.dx * i / 10, 100 + 3 * c.dy * i / 10);
    EXPECT_TRUE(ev.GetSnapDrag().IsActive());
    EXPECT_EQ(Align().vertical, c.vertical) << c.dx << "," << c.dy;
    for (const TStrokePoint& p : control.GetStroke().GetPoints())
      EXPECT_DOUBLE_EQ(c.vertical ? p.x : p.y, 100.0);
    Pen(0, 100 + 3 * c.dx, 100 + 3 * c.dy);
  }
}

// The guide's two entry points called by name. ReprojectStroke puts every
// sample on the press's axis in canvas pixels, whatever the layer's offset.
// ResnapStroke, on a stroke too short to have engaged, chooses the axis by
// the stroke's direction, moves the samples onto it and draws the stroke
// again there only.
TEST_F(Snapping, ResnapAndReprojectStrokeByName) {
  Align().SetSnapMode(CMangaAlign::kSnapAxis);
  Align().vertical = 0;
  Layer().SetOffset(5, -3);
  Press();
  CStroke samples;
  samples.GetPoints() = {TStrokePoint{}, TStrokePoint{}};
  samples.GetPoints()[0].x = 20, samples.GetPoints()[0].y = 40;
  samples.GetPoints()[1].x = 70, samples.GetPoints()[1].y = 110;
  ev.ReprojectStroke(samples, CMangaAlign::kSnapAxis);
  EXPECT_EQ(samples.GetPoints()[0].x, 20);
  EXPECT_EQ(samples.GetPoints()[1].x, 70);
  for (const TStrokePoint& p : samples.GetPoints()) EXPECT_EQ(p.y, 103);  // 100 on the canvas
  Layer().SetOffset(0, 0);

  Press();
  for (int i = 0; i <= 5; ++i) Pen(6000, 100 + 3 * i, 100 + 2 * i);
  ASSERT_FALSE(ev.GetSnapDrag().IsActive());
  EXPECT_NE(Layer().GetTile32().GetPixel(106, 104) >> 24, 0u);
  ev.ResnapStroke(&wnd);
  EXPECT_EQ(Align().vertical, 0);
  const CVector2<double> motion = ev.GetSnapDrag().Motion();
  EXPECT_NEAR(std::hypot(motion.x, motion.y), 1.0, 1e-9);
  EXPECT_GT(motion.x, motion.y);
  EXPECT_GT(motion.y, 0.0);
  for (const TStrokePoint& p : control.GetStroke().GetPoints()) EXPECT_DOUBLE_EQ(p.y, 100.0);
  EXPECT_EQ(Layer().GetTile32().GetPixel(106, 104) >> 24, 0u);
  EXPECT_NE(Layer().GetTile32().GetPixel(106, 100) >> 24, 0u);
}

TEST_F(Snapping, ParallelModeTakesThePerpendicularForAStrokeAcrossTheGuide) {
  Align().SetSnapMode(CMangaAlign::kSnapParallel);
  Align().parallelAngle = 0;
  Press();
  for (int i = 0; i <= 10; ++i) Pen(6000, 100 + i * 0.3, 100 + 4 * i);
  EXPECT_EQ(Align().usePerpendicular, 1);
  for (const TStrokePoint& p : control.GetStroke().GetPoints()) {
    EXPECT_NEAR(p.x, 100.0, 1e-9);
    EXPECT_GE(p.y, 100.0 - 1e-9);
  }
}

TEST_F(Snapping, PerspectiveWithoutGuideObjectChangesNothing) {
  Align().SetSnapMode(CMangaAlign::kSnapPerspective);
  Press();
  for (int i = 0; i <= 10; ++i) Pen(6000, 100 + 3 * i, 100 + 2 * i);
  EXPECT_TRUE(ev.GetSnapDrag().IsActive());
  const auto& points = control.GetStroke().GetPoints();
  EXPECT_DOUBLE_EQ(points.back().x, 130);
  EXPECT_DOUBLE_EQ(points.back().y, 120);
}

TEST_F(Snapping, CircleModePutsEverySampleOnTheCircle) {
  Align().SetSnapMode(CMangaAlign::kSnapConcentric);
  Align().centreX = 128;
  Align().centreY = 96;
  Align().radius = 50;
  TControllerTestAccess::BeginPress(ev, 0, 10, 10);
  for (int i = 0; i < 12; ++i) Pen(6000, 10 + 15 * i, 10 + 7 * i);
  ASSERT_GT(ev.GetStrokePointCount(), 5);
  for (const TStrokePoint& p : control.GetStroke().GetPoints())
    EXPECT_NEAR(std::hypot(p.x - 128, p.y - 96), 50.0, 1e-9);
}

TEST_F(Snapping, EllipseGuideNeedsMoreThanATinyDrag) {
  Align().SetSnapMode(CMangaAlign::kSnapCurve);
  const struct {
    double w, h;
    bool built;
  } cases[] = {{6, 6, false}, {6, 8, true}, {-6, 8, true}};
  for (const auto& c : cases) {
    Press();
    Align().pointerX = 100 + c.w;
    Align().pointerY = 100 + c.h;
    EXPECT_EQ(ev.GetGuideDrag().BuildEllipseGuide(ev, true), c.built);
    ASSERT_EQ(Align().curvePoints.size(), c.built ? 33u : 0u);
    if (c.built) {
      EXPECT_DOUBLE_EQ(Align().curvePoints[0].x, 100 + c.w / 2);
      EXPECT_DOUBLE_EQ(Align().curvePoints[0].y, 100 + c.h);
      EXPECT_NEAR(Align().curvePoints[32].x, Align().curvePoints[0].x, 1e-9);
    }
    ev.Reset(false);
  }
  EXPECT_TRUE(ev.GetGuideDrag().BuildEllipseGuide(ev, false));
}

// A 3D scene (the stage and a turned box, the box selected) on a vector
// layer under the page's layer, drawn by the view so that it holds the
// box's vanishing points.
struct PerspectiveSnapping : Snapping {
  CMangaVector* scene = nullptr;
  PerspectiveSnapping() {
    CMangaLayer& vectors = AddCanvasLayer(doc.engine, kLayerVector);
    scene = doc.engine.InsertVectorObject(&vectors, 0);
    scene->Set3DScene("scene");
    scene->GetRect() = NRECT(0, 0, 256, 192);
    scene3d_test::AddStage(*scene->GetObjects3D());
    scene3d_test::AddRedBox(*scene->GetObjects3D()).ry = 0.6;
    scene->GetObjects3D()->SetCurrent(1);
    scene->GetCamera3D().GetCamera().Reset();
    doc.view.GetWorkImage().Resize(256, 192);
    doc.view.RenderVectorLayers(false, -1);
    doc.engine.SetCurrentLayer(0);
    Align().SetSnapMode(CMangaAlign::kSnapPerspective);
  }
  // The scene's vanishing points on the canvas (drawn at zoom 1, inside the
  // page: the recorded points are canvas points).
  std::vector<CVector2<double>> VanishingPoints() {
    return scene->GetCamera3D().GetVanishingPoints();
  }
  // A stroke from the press that heads towards v, wobbling off the line.
  void StrokeTowards(double px, double py, const CVector2<double>& v, double length) {
    const double len = std::hypot(v.x - px, v.y - py);
    const double ux = (v.x - px) / len, uy = (v.y - py) / len;
    TControllerTestAccess::BeginPress(ev, 0, px, py);
    for (int i = 0; i <= 12; ++i) {
      const double t = length * i / 12, off = 4 * std::sin(i * 1.3);
      Pen(6000, px + ux * t - uy * off, py + uy * t + ux * off);
    }
  }
};

TEST_F(PerspectiveSnapping, StrokeRunsOnTheLineFromTheVanishingPointThroughThePress) {
  const std::vector<CVector2<double>> points = VanishingPoints();
  ASSERT_GE(points.size(), 2u);
  for (const CVector2<double>& aim : points) {
    StrokeTowards(100, 100, aim, 60);
    ASSERT_TRUE(ev.GetSnapDrag().IsActive());
    const int32_t* chosen = Align().guideSelection;
    EXPECT_EQ(chosen[0], 0);
    EXPECT_EQ(chosen[1], 1);
    EXPECT_EQ(chosen[2], 0);
    EXPECT_EQ(chosen[5], -1);
    ASSERT_GE(chosen[4], 0);
    // The faces share vanishing points: the one taken lies where the stroke
    // was aimed (or on the same ray from the press).
    const CVector2<double> v = points[size_t(chosen[4])];
    const double len = std::hypot(100 - v.x, 100 - v.y);
    EXPECT_NEAR(((aim.x - 100) * (v.y - 100) - (aim.y - 100) * (v.x - 100)) / len /
                    std::hypot(aim.x - 100, aim.y - 100),
                0.0, 0.01);
    // Every sample on the line through it and the press.
    for (const TStrokePoint& p : control.GetStroke().GetPoints())
      EXPECT_NEAR(((p.x - v.x) * (100 - v.y) - (p.y - v.y) * (100 - v.x)) / len, 0.0, 1e-6);
    Pen(0, 100, 100);
    undo.UndoRedo(0, doc.engine, nullptr);
  }
}

TEST_F(PerspectiveSnapping, ParallelEdgesGiveADirectionTheStrokeFollows) {
  // Looking straight along the box's side, its front edges stay parallel
  // on the picture: those give directions instead of points.
  scene->GetObjects3D()->GetCurrent()->ry = 0;
  doc.view.RenderVectorLayers(false, -1);
  const std::vector<double> directions = scene->GetCamera3D().GetDirections();
  ASSERT_FALSE(directions.empty());
  const double a = directions[0];
  TControllerTestAccess::BeginPress(ev, 0, 60, 60);
  for (int i = 0; i <= 12; ++i)
    Pen(6000, 60 + 5 * i * std::cos(a) + (i % 3), 60 + 5 * i * std::sin(a) - (i % 2));
  ASSERT_TRUE(ev.GetSnapDrag().IsActive());
  EXPECT_EQ(Align().guideSelection[4], -1);
  ASSERT_GE(Align().guideSelection[5], 0);
  const double b = directions[size_t(Align().guideSelection[5])];
  for (const TStrokePoint& p : control.GetStroke().GetPoints())
    EXPECT_NEAR((p.x - 60) * std::sin(b) - (p.y - 60) * std::cos(b), 0.0, 1e-6);
}

// Strokes towards each vanishing point over the scene, for review by eye.
TEST_F(PerspectiveSnapping, SheetOfStrokesTowardsTheVanishingPoints) {
  const std::vector<CVector2<double>> points = VanishingPoints();
  const int margin = 320;
  CImage32 sheet(256 + 2 * margin, 192 + 2 * margin);
  sheet.Fill(0xFFE0E0E0);
  sheet.CopyImage(margin, margin, doc.engine.GetLayer(1)->GetViewCache());
  const double starts[][2] = {{60, 150}, {200, 40}, {128, 170}};
  for (size_t k = 0; k < points.size(); ++k)
    for (const auto& st : starts) {
      StrokeTowards(st[0], st[1], points[k], 50);
      Pen(0, st[0], st[1]);
      sheet.DrawLine(margin + points[k].x, margin + points[k].y, margin + st[0], margin + st[1],
                     0xFF40A0FF, 110);
    }
  for (int y = 0; y < 192; ++y)
    for (int x = 0; x < 256; ++x)
      if (const uint32_t p = Layer().GetTile32().GetPixel(x, y); (p >> 24) != 0)
        sheet.BlendPixel(margin + x, margin + y, 0xFF000000, int(p >> 24));
  for (const auto& v : points)
    for (int d = -8; d <= 8; ++d) {
      sheet.BlendPixel(margin + int(v.x) + d, margin + int(v.y), 0xFF0060FF, 255);
      sheet.BlendPixel(margin + int(v.x), margin + int(v.y) + d, 0xFF0060FF, 255);
    }
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/strokes_perspective.png", sheet));
  }
}

// Strokes of the five modes side by side, for review by eye.
TEST_F(Snapping, SheetOfSnappedStrokes) {
  control.GetCurrentBrush()->width = 5;
  const int modes[] = {0, 1, 2, 4, 5};
  CImage32 sheet(5 * 260, 196);
  sheet.Fill(0xFF808080);
  for (int m = 0; m < 5; ++m) {
    Align().SetSnapMode(modes[m]);
    Align().parallelAngle = 0.5;
    Align().centreX = 128;
    Align().centreY = 96;
    Align().radius = 60;
    Layer().GetTile32().FreeAllTiles();
    std::vector<std::pair<double, double>> wave;
    for (int i = 0; i < 60; ++i) wave.emplace_back(40 + 3 * i, 100 + 30 * std::sin(i / 8.0) + i);
    TControllerTestAccess::BeginPress(ev, 0, wave[0].first, wave[0].second);
    for (size_t i = 0; i < wave.size(); ++i)
      Pen(int32_t(1000 + 7000 * i / wave.size()), wave[i].first, wave[i].second);
    Pen(0, wave.back().first, wave.back().second);
    for (int y = 0; y < 192; ++y)
      for (int x = 0; x < 256; ++x) {
        const uint32_t p = Layer().GetTile32().GetPixel(x, y);
        const uint32_t a = p >> 24, v = 255 - a;  // black ink over white
        sheet.SetPixel(2 + m * 260 + x, 2 + y, 0xFF000000u | v << 16 | v << 8 | v);
      }
  }
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/strokes_snapped.png", sheet));
  }
}

}  // namespace
}  // namespace gesk
