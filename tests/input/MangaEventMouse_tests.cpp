#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoData.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "ops/FloodFill.h"
#include "ops/Gradation.h"
#include "ops/SelectOps.h"
#include "ops/ShapeOps.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/ControllerAccess.h"
#include "support/FakeProgressWindow.h"
#include "support/TilePixels.h"
#include "support/TwinCanvas.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {

// Points compare by value here.
inline bool operator==(const CVector2<double>& a, const CVector2<double>& b) {
  return a.x == b.x && a.y == b.y;
}

namespace {

// A controller on a 400 x 300 page of one 32-bit layer shown at zoom 1 with
// the canvas at the view's origin (view and canvas pixels agree), without a
// tablet, beside a twin page that takes the editing operations directly.
struct Mouse : ::testing::Test {
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{400, 300, 400, 300};
  TTwinCanvas twin{400, 300, 400, 300};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;
  // Counts the guide lines drawn over the view (the drag previews).
  struct CGuideCountingSurface : CFakeWindowSurface {
    using CFakeWindowSurface::CFakeWindowSurface;
    int guideLines = 0;
    void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override {
      ++guideLines;
      CFakeWindowSurface::DrawLine(x0, y0, x1, y1, colour);
    }
  } wnd{400, 300};

  Mouse() {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    doc.engine.GetCurrentLayer()->SetName("Layer1");
    control.GetCurrentBrush()->width = 6;
    ev.Attach(&doc.view, &tools, &undo, &control, nullptr);
    headless.tick.Set(1000);
  }
  void Tool(int32_t kind, int32_t sub) {
    tools.kind = kind;
    tools.SetSubTool(sub);
  }
  void Hold(int key) {
    headless.keys.SetKeyDown(key, true);
    ev.KeyDown(&wnd, key);
  }
  void Free(int key) {
    headless.keys.SetKeyDown(key, false);
    ev.KeyUp(&wnd, key);
  }
  TRefreshFlags Down(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseDown(&wnd, button, x, y);
  }
  TRefreshFlags Move(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseMove(&wnd, button, x, y);
  }
  TRefreshFlags Up(int x, int y, int button = 0) {
    headless.tick.Advance(30);
    return ev.MouseUp(&wnd, button, x, y);
  }
  // A press with the brush-size keys (Alt+Ctrl) held, after a hover there.
  void PressWithSizeKeys(int x, int y) {
    Hold(VK_MENU);
    Hold(VK_CONTROL);
    Move(x, y);
    Down(x, y);
  }
  // Hover, press, drag in steps of at most 10 pixels, release.
  TRefreshFlags Drag(int x0, int y0, int x1, int y1) {
    Move(x0, y0);
    TRefreshFlags flags = Down(x0, y0);
    const int steps = std::max(1, int(std::hypot(x1 - x0, y1 - y0) / 10));
    for (int i = 1; i <= steps; ++i)
      flags |= Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    return flags | Up(x1, y1);
  }
  std::string State() const { return testing_doc::StateOf(doc.engine); }
  // Whether the gesture left the page as the twin's direct call left it.
  bool LikeTwin() const { return State() == twin.State(); }
  // A black column at x = 45 on both pages' current layers, so that fills
  // and wand selections depend on the side of it the press lands.
  void Wall() {
    for (CMangaEngine* e : {&doc.engine, &twin.doc.engine})
      for (int y = 0; y < 300; ++y) e->GetCurrentLayer()->GetTile32().SetPixel(45, y, 0xFF000000);
  }
  CMangaLayer& AddVectorLayer() { return AddCanvasLayer(doc.engine, kLayerVector); }
  // An object of the kind, made current and selected.
  static CMangaVector& AddObject(CMangaLayer& layer, int32_t kind) {
    int32_t index = 0;
    CMangaVector* object = layer.GetVectorList().Add(index);
    object->GetProp().kind = kind;
    layer.GetVectorList().SetCurrent(index);
    return *object;
  }
};

TEST_F(Mouse, PressesThatActAtOnceReturnTheirFlags) {
  Wall();
  const TToolOptions& o = twin.control.GetOptions();
  const struct {
    int32_t kind, sub;
    TRefreshFlags flags;
    std::string progress;          // what the progress window was told
    std::function<void()> direct;  // the operation the press runs, on the twin
  } cases[] = {
      {TToolState::kShapeKind, 5, 0x23, "B+DE",
       [&] {
         FillBucket(twin.Host(), nullptr, 40, 50, twin.control.GetForeColor(), 255, o.bucketExtend,
                    nullptr);
       }},
      {TToolState::kSelectKind, 4, 0x220, "B+DE",
       [&] { SelectAuto(twin.Host(), nullptr, 40, 50, 0, o.wandExtend, nullptr); }},
      {TToolState::kSelectKind, 5, 0x40220, "B+E",
       [&] { PickColorRange(twin.Host(), nullptr, 40, 50, nullptr); }},
  };
  for (const auto& c : cases) {
    // A press inside the last case's selection would move it instead.
    doc.engine.GetCurrentSelection()->Clear();
    twin.doc.engine.GetCurrentSelection()->Clear();
    Tool(c.kind, c.sub);
    Move(40, 50);
    {
      FakeProgressWindow progress;
      EXPECT_EQ(Down(40, 50), c.flags) << c.kind << "/" << c.sub;
      EXPECT_EQ(progress.calls, c.progress) << c.kind << "/" << c.sub;
    }
    Up(40, 50);
    c.direct();
    EXPECT_TRUE(LikeTwin()) << c.kind << "/" << c.sub;
  }
  // The colour range is picked into the work mask, left of the wall only.
  const CImageTile8& work = doc.engine.GetMaskWorkTile();
  EXPECT_EQ(testing_pixels::TilePixels(work, 400, 300),
            testing_pixels::TilePixels(twin.doc.engine.GetMaskWorkTile(), 400, 300));
  EXPECT_NE(work.GetPixel(40, 50), work.GetPixel(50, 50));
  // Alt+Ctrl fails the key test: the bucket does nothing.
  Tool(TToolState::kShapeKind, 5);
  Hold(VK_MENU);
  Hold(VK_CONTROL);
  const std::string before = State();
  EXPECT_EQ(Down(40, 50), 0u);
  EXPECT_EQ(State(), before);
}

TEST_F(Mouse, HeldKeysPickTheLayerAndTheStampSource) {
  // A picks the topmost layer with a pixel under the press.
  CMangaLayer& top = AddCanvasLayer(doc.engine, kLayer32);
  top.GetTile32().SetPixel(20, 20, 0xFF000000);
  doc.engine.GetLayer(0)->GetTile32().SetPixel(40, 40, 0xFF000000);
  Hold('A');
  Move(40, 40);
  EXPECT_EQ(Down(40, 40), 0x100002u);
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 0);
  Up(40, 40);
  Move(60, 60);
  EXPECT_EQ(Down(60, 60), 0u);
  Up(60, 60);
  Free('A');
  // Alt with the stamp tool takes the source; the next plain press the
  // offset.
  Tool(TToolState::kBrushKind, 2);
  control.GetStroke().SetBrush(control.GetStampBrush());
  Hold(VK_MENU);
  Move(100, 80);
  EXPECT_EQ(Down(100, 80), RF_TOOL);
  Up(100, 80);
  Free(VK_MENU);
  Move(130, 90);
  Down(130, 90);
  EXPECT_EQ(control.GetStampBrush()->copyOffsetX, -30);
  EXPECT_EQ(control.GetStampBrush()->copyOffsetY, -10);
  Up(130, 90);
}

TEST_F(Mouse, GatesKeepLockedLayersAndMiddleDragsFromEditing) {
  // A press while the middle button is held neither fills nor selects.
  const std::string before = State();
  Tool(TToolState::kShapeKind, 5);
  Move(40, 50);
  Down(40, 50, 2);
  EXPECT_EQ(Down(40, 50), 0u);
  Up(40, 50, 2);
  Tool(TToolState::kSelectKind, 4);
  Down(40, 50, 2);
  EXPECT_EQ(Down(40, 50), 0u);
  Up(40, 50, 2);
  EXPECT_EQ(State(), before);
  // A locked layer is not filled; selecting still works.
  doc.engine.GetCurrentLayer()->GetProperties().locked = 1;
  Tool(TToolState::kShapeKind, 5);
  EXPECT_EQ(Down(40, 50), 0u);
  Up(40, 50);
  Tool(TToolState::kSelectKind, 4);
  EXPECT_EQ(Down(40, 50), 0x220u);
  Up(40, 50);
}

TEST_F(Mouse, PressOutsideTheViewDoesNothing) {
  Tool(TToolState::kShapeKind, 5);
  const std::string before = State();
  EXPECT_EQ(Down(-1, 10), 0u);
  EXPECT_EQ(Down(400, 10), 0u);
  EXPECT_FALSE(ev.IsMouseDown());
  EXPECT_EQ(State(), before);
}

TEST_F(Mouse, FillRectangleKeepsAspectFromTheCentre) {
  Tool(TToolState::kShapeKind, 0);
  control.GetOptions().fillAspect = 1;
  control.GetOptions().fillCenter = 1;
  EXPECT_EQ(Drag(100, 100, 130, 110), 0x8081u);
  FillOrAddRect(twin.Host(), nullptr, 70, 70, 60, 60, 60, 60, twin.control.GetForeColor(),
                uint8_t(twin.control.GetOptions().fillAlpha));
  EXPECT_TRUE(LikeTwin());
  EXPECT_GT(wnd.guideLines, 0);
}

TEST_F(Mouse, RectangleGeometryByOptions) {
  const struct {
    uint8_t aspect, centre;
    std::vector<double> box;  // x0, y0, w, h, sw, sh
  } cases[] = {
      {0, 0, {100, 100, 30, 10, 30, 10}},
      {1, 0, {100, 100, 30, 30, 30, 30}},
      {0, 1, {70, 90, 60, 20, 60, 20}},
  };
  for (const auto& c : cases) {
    doc.engine.GetCurrentSelection()->Clear();
    Tool(TToolState::kSelectKind, 0);
    control.GetOptions().selectAspect = c.aspect;
    control.GetOptions().selectCenter = c.centre;
    Drag(100, 100, 130, 110);
    const std::vector<double>& b = c.box;
    SelectRect(twin.Host(), nullptr, b[0], b[1], b[2], b[3], b[4], b[5], 0);
    EXPECT_TRUE(LikeTwin()) << int(c.aspect) << int(c.centre);
  }
}

TEST_F(Mouse, ClickInsideASelectionStillSelectsAnEmptyRectangle) {
  Tool(TToolState::kSelectKind, 0);
  CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
  mask.SetPixel(60, 60, 255);
  twin.doc.engine.GetCurrentSelection()->GetMask().SetPixel(60, 60, 255);
  Move(60, 60);
  Down(60, 60);
  EXPECT_TRUE(ev.IsDragging());
  Up(60, 60);
  SelectRect(twin.Host(), nullptr, 60, 60, 0, 0, 0, 0, 0);
  EXPECT_TRUE(LikeTwin());
  // The empty rectangle cleared the selection; a drag from inside a new one
  // moves it instead.
  EXPECT_EQ(mask.GetPixel(60, 60), 0);
  mask.SetPixel(60, 60, 255);
  Drag(60, 60, 80, 65);
  EXPECT_EQ(mask.GetPixel(60, 60), 0);
  EXPECT_EQ(mask.GetPixel(80, 65), 255);
}

TEST_F(Mouse, MovedSelectionLandsOnTheNearestWholePixel) {
  // At four times the size a view pixel is a quarter of a canvas pixel; the
  // release moves the selection by the offset rounded, halves upwards. The
  // page's middle stays in the middle of the view.
  const struct {
    int dx, dy;  // view pixels
    int mx, my;  // canvas pixels
  } cases[] = {
      {3, 0, 1, 0}, {0, -3, 0, -1}, {2, 0, 1, 0}, {-2, 0, 0, 0}, {1, 9, 0, 2}, {-7, 6, -2, 2},
  };
  doc.Info().SetZoom(4.0);
  Tool(TToolState::kSelectKind, 0);
  for (const auto& c : cases) {
    doc.engine.GetCurrentSelection()->Clear();
    CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
    mask.SetPixel(200, 150, 255);
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(200.5, 150.5, vx, vy);
    const int x = int(vx), y = int(vy);
    Drag(x, y, x + c.dx, y + c.dy);
    EXPECT_EQ(mask.GetPixel(200 + c.mx, 150 + c.my), 255) << c.dx << " " << c.dy;
    if (c.mx != 0 || c.my != 0) {
      EXPECT_EQ(mask.GetPixel(200, 150), 0) << c.dx << " " << c.dy;
    }
  }
}

TEST_F(Mouse, PolygonPointsAndTheDoubleClick) {
  Tool(TToolState::kShapeKind, 2);
  Move(10, 10);
  Down(10, 10);
  Up(10, 10);
  Down(10, 10);
  Up(10, 10);
  EXPECT_EQ(ev.GetPoints().size(), 1u);
  Move(50, 10);
  Down(50, 10);
  Up(50, 10);
  Move(50, 40);
  Down(50, 40);
  Up(50, 40);
  EXPECT_EQ(ev.GetPoints().size(), 3u);
  // A right press takes the last point away.
  Down(50, 40, 1);
  Up(50, 40, 1);
  ASSERT_EQ(ev.GetPoints().size(), 2u);
  EXPECT_EQ(ev.GetPoints().back().x, 50);
  // The window's double click: press, release, DoubleClick, then the press
  // it swallows and its release.
  Move(20, 40);
  Down(20, 40);
  Up(20, 40);
  TPointList points = ev.GetPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(ev.DoubleClick(&wnd), 0x8013u);
  FillOrAddPolygon(twin.Host(), nullptr, points, twin.control.GetForeColor(),
                   uint8_t(twin.control.GetOptions().fillAlpha));
  EXPECT_TRUE(LikeTwin());
  EXPECT_EQ(Down(20, 40), 0u);
  Up(20, 40);
  EXPECT_TRUE(ev.GetPoints().empty());
  // The next press starts a new polygon.
  Down(30, 30);
  EXPECT_EQ(ev.GetPoints().size(), 1u);
}

TEST_F(Mouse, PolygonPointsLeftOfAndAboveTheCanvasStayWherePressed) {
  // At half size the page sits inside the view with room around it.
  doc.Info().SetZoom(0.5);
  Tool(TToolState::kShapeKind, 2);
  double vx = 0, vy = 0;
  doc.view.CanvasToScreen(-8, -6, vx, vy);
  ASSERT_GE(vx, 0);
  ASSERT_GE(vy, 0);
  const int x = int(std::lround(vx)), y = int(std::lround(vy));
  Move(x, y);
  const double sx = ev.Pointer().snapX, sy = ev.Pointer().snapY;
  ASSERT_LT(sx, -1);
  ASSERT_LT(sy, -1);
  for (int i = 0; i < 2; ++i) {
    Down(x, y);
    Up(x, y);
  }
  // Two presses on one snapped point add one point, and it is that point.
  ASSERT_EQ(ev.GetPoints().size(), 1u);
  EXPECT_EQ(ev.GetPoints()[0].x, sx);
  EXPECT_EQ(ev.GetPoints()[0].y, sy);
}

TEST_F(Mouse, LassoDoubleClickClearsTheSelection) {
  Tool(TToolState::kSelectKind, 3);
  Move(10, 10);
  Down(10, 10);
  for (const auto& [x, y] : {std::pair{60, 10}, std::pair{60, 40}, std::pair{10, 40}}) Move(x, y);
  Up(10, 40);
  const CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
  EXPECT_GT(mask.CountTiles(), 0);
  EXPECT_EQ(ev.DoubleClick(&wnd), 0u);
  EXPECT_EQ(testing_pixels::TilePixels(mask, 400, 300), std::vector<uint32_t>(400 * 300, 0));
}

TEST_F(Mouse, ZoomKeysDragZoomsInStepsAndTheReleaseDoesNot) {
  Hold(VK_SPACE);
  Hold(VK_CONTROL);
  const double z0 = doc.Info().GetScale();
  Move(200, 100);
  Down(200, 100);
  EXPECT_EQ(Move(200, 160), 0u);
  EXPECT_EQ(doc.Info().GetScale(), z0);
  EXPECT_EQ(Move(200, 161) & kZoomRefresh, kZoomRefresh);
  const double z1 = doc.Info().GetScale();
  EXPECT_GT(z1, z0);
  EXPECT_EQ(Move(200, 191), 0u);
  EXPECT_EQ(Move(200, 192) & kZoomRefresh, kZoomRefresh);
  const double z2 = doc.Info().GetScale();
  EXPECT_GT(z2, z1);
  EXPECT_EQ(Up(200, 192) & kZoomRefresh, 0u);
  EXPECT_EQ(doc.Info().GetScale(), z2);
  // A click without a drag zooms on release.
  Down(200, 100);
  EXPECT_EQ(Up(200, 100) & kZoomRefresh, kZoomRefresh);
  EXPECT_GT(doc.Info().GetScale(), z2);
}

TEST_F(Mouse, SpaceDragScrollsTheView) {
  Hold(VK_SPACE);
  double x0 = 0, y0 = 0;
  doc.view.ScreenToCanvas(200, 150, x0, y0);
  Move(100, 100);
  Down(100, 100);
  Move(110, 104);
  Move(120, 108);
  double x1 = 0, y1 = 0;
  doc.view.ScreenToCanvas(200, 150, x1, y1);
  EXPECT_DOUBLE_EQ(x0 - x1, 20);  // the picture follows the pointer
  EXPECT_DOUBLE_EQ(y0 - y1, 8);
  EXPECT_EQ(Up(120, 108), RF_NAVI);
}

TEST_F(Mouse, HandRotateWaitsAfterADoubleClickReset) {
  Tool(TToolState::kViewKind, 1);
  doc.view.SetRotation(&wnd, 0.5, true);
  Move(300, 150);
  Down(300, 150);
  Up(300, 150);
  EXPECT_EQ(ev.DoubleClick(&wnd) & RF_NAVI, RF_NAVI);
  EXPECT_EQ(doc.Info().GetAngle(), 0);
  Down(300, 150);
  Move(200, 250);  // a quarter turn about the view centre, 60 ms later
  EXPECT_EQ(doc.Info().GetAngle(), 0);
  headless.tick.Advance(500);
  Move(100, 150);
  EXPECT_NE(doc.Info().GetAngle(), 0);
  Up(100, 150);
}

TEST_F(Mouse, BrushSizeDragAndClick) {
  CBrushInfo& brush = *control.GetCurrentBrush();
  brush.R = 10;
  Hold(VK_MENU);
  Hold(VK_CONTROL);
  Move(100, 100);
  Down(100, 100);
  EXPECT_TRUE(ev.GetSizeDrag().IsActive());
  EXPECT_EQ(Up(100, 100), 0x404u);
  EXPECT_EQ(brush.width, 10);  // a click sets the stored width back
  brush.width = 6;
  Down(100, 100);
  EXPECT_EQ(Move(140, 100), 0x4u);  // 40 px at zoom 1: 10 pixels wider
  EXPECT_EQ(Up(140, 100), 0x404u);
  EXPECT_DOUBLE_EQ(brush.width, 16);
}

// Alt let go during a size drag leaves Ctrl alone, which does not keep the
// brush from painting: the next move starts a stroke, which takes that move
// and the ones after it, and the release commits the stroke and then ends the
// size drag (unmoved, so the width goes back to the brush's own).
TEST_F(Mouse, AStrokeStartedInASizeDragTakesItsMovesAndBothEndAtTheRelease) {
  CBrushInfo& brush = *control.GetCurrentBrush();
  brush.R = 10;
  brush.width = 6;
  PressWithSizeKeys(100, 100);
  ASSERT_TRUE(ev.GetSizeDrag().IsActive());
  EXPECT_FALSE(ev.IsStrokeActive());
  Free(VK_MENU);
  EXPECT_EQ(Move(140, 100), 0u);
  EXPECT_TRUE(ev.IsStrokeActive());
  EXPECT_TRUE(ev.GetSizeDrag().IsActive());
  EXPECT_EQ(brush.width, 6);
  for (int i = 1; i <= 6; ++i) Move(140 + 10 * i, 100 + 5 * i);
  EXPECT_EQ(brush.width, 6);
  EXPECT_EQ(Up(200, 130), RF_BRUSH_CONTROL | RF_BRUSH_LAYOUT);
  EXPECT_FALSE(ev.IsStrokeActive());
  EXPECT_FALSE(ev.GetSizeDrag().IsActive());
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Brush (Layer1)");
  EXPECT_EQ(brush.width, 10);
}

TEST_F(Mouse, ShortMouseMovesAverageBelowZoomTwo) {
  // The pen path is off: each sample after the second is the mean of the
  // last three pointer positions, at zoom 1 and only for moves of 3 px or
  // less; with the mouse-coordinates option the mean of the last two.
  const struct {
    double zoom;
    int32_t tabletMouse;
    int step;
    double expected;  // view x of the third sample
  } cases[] = {
      {1.0, 0, 2, 102.0}, {1.0, 0, 3, 103.0}, {1.0, 0, 4, 108.0},
      {2.0, 0, 2, 104.0}, {1.0, 1, 2, 102.5},
  };
  for (const auto& c : cases) {
    doc.Info().SetZoom(c.zoom);
    control.GetOptions().tabletMouse = c.tabletMouse;
    Move(100, 100);
    Move(100, 100);
    Down(100, 100);
    Move(100 + c.step, 100);
    Move(100 + 2 * c.step, 100);
    const auto& points = control.GetStroke().GetPoints();
    ASSERT_EQ(points.size(), 3u) << c.zoom << " " << c.step;
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(points.back().x, points.back().y, vx, vy);
    EXPECT_NEAR(vx, c.expected, 1e-9) << c.zoom << " " << c.tabletMouse << " " << c.step;
    Up(100 + 2 * c.step, 100);
    undo.UndoRedo(0, doc.engine, nullptr);
  }
}

TEST_F(Mouse, MouseStrokeCommitsOnRelease) {
  Move(20, 20);
  Down(20, 20);
  for (int i = 1; i <= 10; ++i) Move(20 + 10 * i, 20 + 5 * i);
  EXPECT_TRUE(ev.IsStrokeActive());
  Up(120, 70);
  EXPECT_FALSE(ev.IsStrokeActive());
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Brush (Layer1)");
  EXPECT_GT(doc.engine.GetCurrentLayer()->GetTile32().CountTiles(), 0);
}

TEST_F(Mouse, GradationAndPanelDivisionKeepToAnAxisWithShift) {
  Tool(TToolState::kMaterialKind, 0);
  EXPECT_EQ(Drag(10, 10, 50, 20), 0x8291u);
  DrawGradation(twin.Host(), nullptr, 10, 10, 50, 20, nullptr);
  EXPECT_TRUE(LikeTwin());
  headless.keys.SetKeyDown(VK_SHIFT, true);
  Drag(10, 10, 50, 20);
  DrawGradation(twin.Host(), nullptr, 10, 10, 50, 10, nullptr);
  EXPECT_TRUE(LikeTwin());
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector* panel = doc.engine.InsertVectorObject(&layer, 0);
  panel->SetFrameRect(0, 20, 100, 20, 1);
  doc.system.SetFrameMarginUnit(1);
  doc.system.SetFrameMarginX(4);
  Tool(TToolState::kPathKind, 5);
  // Held to the vertical x = 10: the panel is cut into a left and a right.
  EXPECT_EQ(Drag(10, 10, 20, 50), 0x80A1u);
  CVectorList& objects = layer.GetVectorList();
  ASSERT_EQ(objects.GetCount(), 2);
  const NRECT left = objects.GetItem(0)->GetRect(), right = objects.GetItem(1)->GetRect();
  EXPECT_EQ(left, NRECT(0, 20, 8, 20));
  EXPECT_EQ(right, NRECT(12, 20, 88, 20));
}

TEST_F(Mouse, EyedropperPicksAtThePress) {
  doc.engine.GetCurrentLayer()->GetTile32().SetPixel(30, 30, 0xFF123456);
  Tool(TToolState::kViewKind, 2);
  Move(30, 30);
  EXPECT_EQ(Down(30, 30), RF_COLOR_FROM_TOOL);
  EXPECT_EQ(control.GetForeColor(), 0xFF123456u);
  // Off the canvas (by the last move) nothing is picked.
  Up(30, 30);
  Move(-5, 30);
  EXPECT_EQ(Down(0, 30), 0u);
}

// ---- Snap guides ------------------------------------------------------------

TEST_F(Mouse, ParallelGuideWithCtrlKeepsToFifteenDegrees) {
  const struct {
    double degrees, stored;
  } cases[] = {{52.5, 45}, {53.5, 60}, {-7.5, 0}, {-8.5, -15}};
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapParallel);
  align.parallelCentreX = 200;
  align.parallelCentreY = 150;
  Hold(VK_CONTROL);
  for (const auto& c : cases) {
    align.editing = 1;
    const double a = c.degrees * std::numbers::pi / 180;
    EXPECT_EQ(
        Move(int(std::lround(200 + 100 * std::cos(a))), int(std::lround(150 + 100 * std::sin(a)))),
        0u);
    EXPECT_NEAR(align.parallelAngle * 180 / std::numbers::pi, c.stored, 1e-9) << c.degrees;
  }
}

// A brush press made with Shift held gets past the guide being placed (and
// paints nothing: Shift blocks the sample); once Shift is let go, the drag
// belongs to the guide, and the brush must not start a stroke under it.
TEST_F(Mouse, AGuideBeingPlacedTakesTheDragBeforeTheBrush) {
  const int32_t modes[] = {CMangaAlign::kSnapParallel, CMangaAlign::kSnapRadial,
                           CMangaAlign::kSnapConcentric};
  CMangaAlign& align = doc.align;
  Tool(TToolState::kBrushKind, 0);
  const std::string before = State();
  for (const int32_t mode : modes) {
    align.SetSnapMode(mode);
    align.editing = 1;
    align.parallelCentreX = 200;
    align.parallelCentreY = 150;
    align.parallelAngle = 0;
    align.centreX = align.centreY = 0;
    Move(100, 100);
    Hold(VK_SHIFT);
    Down(100, 100);
    EXPECT_TRUE(ev.IsMouseDown()) << mode;
    Free(VK_SHIFT);
    EXPECT_EQ(Move(120, 130), 0u) << mode;
    EXPECT_FALSE(ev.IsStrokeActive()) << mode;
    if (mode == CMangaAlign::kSnapParallel) {
      EXPECT_NEAR(align.parallelAngle, std::atan2(-20.0, -80.0) + std::numbers::pi, 1e-12);
    } else {
      EXPECT_EQ(align.centreX, 120) << mode;
      EXPECT_EQ(align.centreY, 130) << mode;
    }
    Up(120, 130);
    EXPECT_EQ(State(), before) << mode;
    EXPECT_EQ(undo.GetCount(), 0) << mode;
  }
}

TEST_F(Mouse, RadialGuideTakesFourCtrlClicks) {
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapRadial);
  align.editing = 1;
  Hold(VK_CONTROL);
  // Two lines that meet: (10, 20)-(60, 40) and (10, 100)-(60, 80).
  const int clicks[4][2] = {{10, 20}, {60, 40}, {10, 100}, {60, 80}};
  for (int i = 0; i < 4; ++i) {
    Move(clicks[i][0], clicks[i][1]);
    EXPECT_EQ(Down(clicks[i][0], clicks[i][1]), RF_SNAP);
    Up(clicks[i][0], clicks[i][1]);
    EXPECT_EQ(align.editing, i < 3 ? 1 : 0);
  }
  EXPECT_EQ(align.vanishCount, 4);
  EXPECT_EQ(align.perspectiveReady, 1);
  EXPECT_EQ(align.vanishPoints[3], (CVector2<double>{60, 80}));
  // A right Ctrl-click after two clicks leaves one point.
  align.editing = 1;
  align.vanishCount = 0;
  Down(10, 10);
  Up(10, 10);
  Down(20, 10);
  Up(20, 10);
  Down(20, 10, 1);
  Up(20, 10, 1);
  EXPECT_EQ(align.vanishCount, 1);
  EXPECT_EQ(align.editing, 1);
  // Without Ctrl a click ends the editing.
  Free(VK_CONTROL);
  EXPECT_EQ(Down(20, 10), RF_SNAP);
  EXPECT_EQ(align.editing, 0);
  EXPECT_EQ(align.vanishCount, 1);
}

TEST_F(Mouse, CurveGuideEditing) {
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapCurve);
  const std::vector<CVector2<double>> saved = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  // A double click with two points brings the saved curve back.
  align.curveSaved = saved;
  align.curvePoints = {{1, 1}, {2, 2}};
  align.editing = 1;
  EXPECT_EQ(ev.DoubleClick(&wnd), RF_SNAP);
  EXPECT_EQ(align.curvePoints, saved);
  EXPECT_EQ(align.editing, 0);
  Down(30, 30);  // the press the double click swallows
  Up(30, 30);
  EXPECT_EQ(align.curvePoints, saved);
  // A 2 x 4 Ctrl-drag shows the ellipse but is refused at the release.
  align.editing = 1;
  Hold(VK_CONTROL);
  Move(100, 100);
  Down(100, 100);
  Move(102, 104);
  EXPECT_EQ(align.curvePoints.size(), 33u);
  EXPECT_EQ(Up(102, 104), RF_SNAP);
  EXPECT_EQ(align.editing, 1);
  EXPECT_EQ(align.curveSaved, saved);
  EXPECT_EQ(align.curvePoints.size(), 33u);
  // A larger one replaces the curve and ends the editing.
  Down(100, 100);
  Move(140, 120);
  EXPECT_EQ(Up(140, 120), RF_SNAP);
  EXPECT_EQ(align.editing, 0);
  EXPECT_EQ(align.ellipseMade, 1);
  EXPECT_EQ(align.curveSaved.size(), 33u);
}

TEST_F(Mouse, StaleCurveVertexIndexWritesNothing) {
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapCurve);
  align.curvePoints = {{10, 10}, {20, 20}};
  align.vertexDrag = 1;
  align.vertexIndex = 5;  // the list became shorter since the press
  Move(30, 30);
  EXPECT_EQ(align.curvePoints, (std::vector<CVector2<double>>{{10, 10}, {20, 20}}));
}

TEST_F(Mouse, CurveVertexDragDrawsNoShapeAtItsRelease) {
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapCurve);
  align.curvePoints = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
  align.curveSaved = align.curvePoints;
  Tool(TToolState::kShapeKind, 0);
  const std::string before = State();
  // Ctrl picks the vertex under the pointer; letting go of Ctrl before the
  // button leaves a plain release, which must not fill the dragged box.
  Hold(VK_CONTROL);
  Move(100, 100);
  Down(100, 100);
  Move(130, 120);
  Free(VK_CONTROL);
  Up(130, 120);
  EXPECT_EQ(align.curvePoints[0], (CVector2<double>(130, 120)));
  EXPECT_EQ(State(), before);
  // The next plain drag fills its box again.
  Drag(100, 100, 130, 120);
  EXPECT_NE(State(), before);
}

// The rotate button's drag scales the curve by the pointer's distance from
// the curve's centre against the press's, both in canvas pixels: at zoom 2
// a drag straight away from the centre to twice the press's distance
// doubles the curve about its centre and turns it not at all.
TEST_F(Mouse, CurveRotateButtonScalesByCanvasDistances) {
  CMangaAlign& align = doc.align;
  align.SetSnapMode(CMangaAlign::kSnapCurve);
  const std::vector<CVector2<double>> square = {{180, 150}, {220, 150}, {220, 190}, {180, 190}};
  const CVector2<double> centre(200, 170);
  align.curvePoints = square;
  align.curveSaved = square;
  doc.Info().SetZoom(2.0);
  doc.view.Redraw(&wnd);  // lays out the curve's panel
  const CMangaView::TDrawnCurveGuide& drawn = doc.view.GetDrawnCurveGuide();
  const NRECT& button = drawn.rotateButton;
  ASSERT_GT(drawn.panelRect.width, 0);
  ASSERT_GE(drawn.panelRect.y, 0);
  const int bx = button.x + button.width / 2, by = button.y + button.height / 2;
  double ex = 0, ey = 0;
  doc.view.CanvasToScreen(centre.x, centre.y, ex, ey);
  ASSERT_EQ(ex, std::round(ex));
  ASSERT_EQ(ey, std::round(ey));
  const int tx = int(2 * bx - ex), ty = int(2 * by - ey);
  Move(bx, by);
  Down(bx, by);
  ASSERT_EQ(align.curveRotateDrag, 1);
  Move(tx, ty);
  ASSERT_EQ(align.curvePoints.size(), square.size());
  for (size_t i = 0; i < square.size(); ++i) {
    EXPECT_NEAR(align.curvePoints[i].x, centre.x + 2 * (square[i].x - centre.x), 1e-6) << i;
    EXPECT_NEAR(align.curvePoints[i].y, centre.y + 2 * (square[i].y - centre.y), 1e-6) << i;
  }
  // The release keeps the doubled curve.
  Up(tx, ty);
  EXPECT_EQ(align.curveRotateDrag, 0);
  EXPECT_EQ(align.curveSaved, align.curvePoints);
}

// ---- Vector objects ---------------------------------------------------------

TEST_F(Mouse, VertexInsertionTakesTheMeanWidth) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& stroke = AddObject(layer, 20);
  stroke.GetStrokePoints() = {{10, 100, 0.2}, {110, 100, 0.6}};
  Tool(TToolState::kPathKind, 1);
  Move(60, 101);
  Down(60, 101);
  Up(60, 101);
  ASSERT_EQ(stroke.GetStrokePoints().size(), 3u);
  EXPECT_NEAR(stroke.GetStrokePoints()[1].pressure, 0.4, 1e-12);
  EXPECT_NEAR(stroke.GetStrokePoints()[1].x, 60, 1e-9);
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Anchor (Add)");
}

TEST_F(Mouse, InnerVertexOfALineBendsItsNeighbours) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& line = AddObject(layer, 21);
  line.GetPoints() = {{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}};
  Tool(TToolState::kPathKind, 3);
  Move(50, 50);
  Down(50, 50);
  Move(50, 70);
  EXPECT_EQ(undo.PeekUndo()->label, "Transform (Line)");
  const auto& p = line.GetPoints();
  EXPECT_DOUBLE_EQ(p[0].y, 50);
  EXPECT_NEAR(p[1].y, 50 + 20 * std::sin(std::numbers::pi / 4), 1e-9);
  EXPECT_NEAR(p[2].y, 70, 1e-9);
  EXPECT_NEAR(p[3].y, 50 + 20 * std::sin(std::numbers::pi / 3), 1e-9);
  EXPECT_DOUBLE_EQ(p[4].y, 50);
  EXPECT_EQ(Up(50, 70), 0x13u);
}

TEST_F(Mouse, EndVertexStretchesTheLineAboutTheOtherEnd) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& line = AddObject(layer, 21);
  line.GetPoints() = {{10, 50}, {30, 60}, {50, 50}};
  Tool(TToolState::kPathKind, 3);
  Move(50, 50);
  Down(50, 50);
  Move(90, 50);
  const auto& p = line.GetPoints();
  EXPECT_NEAR(p[1].x, 50, 1e-9);  // twice as far along the line
  EXPECT_NEAR(p[1].y, 60, 1e-9);  // the same distance across it
  EXPECT_NEAR(p[2].x, 90, 1e-9);
  Up(90, 50);
}

TEST_F(Mouse, HandleZeroPastTheRightEdgeGivesAPositiveWidth) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& rect = AddObject(layer, 1);
  rect.GetRect() = NRECT(10, 10, 100, 50);
  Tool(TToolState::kPathKind, 0);
  Move(10, 10);
  Down(10, 10);
  EXPECT_EQ(undo.PeekUndo()->label, "Anchor (Move)");
  Move(150, 10);
  EXPECT_EQ(rect.GetRect(), NRECT(110, 10, 40, 50));
  EXPECT_EQ(Up(150, 10), 0x13u);
}

TEST_F(Mouse, CtrlClickRemovesAVertexDownToTheMinimum) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& polygon = AddObject(layer, 2);
  polygon.GetPoints() = {{10, 10}, {100, 10}, {100, 100}, {10, 100}};
  Tool(TToolState::kPathKind, 0);
  Hold(VK_CONTROL);
  Move(100, 100);
  Down(100, 100);
  Up(100, 100);
  EXPECT_EQ(polygon.GetPoints().size(), 3u);
  EXPECT_EQ(undo.PeekUndo()->label, "Remove Vertex");
  Move(100, 10);
  Down(100, 10);
  Up(100, 10);
  EXPECT_EQ(polygon.GetPoints().size(), 3u);  // a triangle keeps its corners
}

TEST_F(Mouse, StaleVertexIndexAfterAnUndoWritesNothing) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& polygon = AddObject(layer, 2);
  polygon.GetPoints() = {{10, 10}, {100, 10}, {100, 100}, {50, 120}, {10, 100}};
  Tool(TToolState::kPathKind, 0);
  Move(10, 100);
  Down(10, 100);                  // vertex 4
  polygon.GetPoints().resize(3);  // an undo key in the drag shortened the list
  Move(30, 130);
  EXPECT_EQ(polygon.GetPoints().size(), 3u);
  EXPECT_EQ(polygon.GetPoints()[2], (CVector2<double>{100, 100}));
  Up(30, 130);
  // The same for a line reshape.
  CMangaVector& line = AddObject(layer, 21);
  line.GetPoints() = {{10, 200}, {30, 200}, {50, 200}, {70, 200}};
  Tool(TToolState::kPathKind, 3);
  Move(70, 200);
  Down(70, 200);
  line.GetPoints().resize(2);
  Move(90, 210);
  EXPECT_EQ(line.GetPoints().size(), 2u);
  Up(90, 210);
}

TEST_F(Mouse, RubberBandSelectsObjectsByKeys) {
  CMangaLayer& layer = AddVectorLayer();
  AddObject(layer, 1).GetRect() = NRECT(20, 30, 10, 10);
  AddObject(layer, 1).GetRect() = NRECT(100, 100, 10, 10);
  CVectorList& objects = layer.GetVectorList();
  Tool(TToolState::kPathKind, 0);
  EXPECT_EQ(Drag(10, 20, 60, 80), 0x8080u);
  EXPECT_TRUE(objects.IsFlagged(0));
  EXPECT_FALSE(objects.IsFlagged(1));
  headless.keys.SetKeyDown(VK_SHIFT, true);
  ev.KeyDown(&wnd, VK_SHIFT);
  Drag(95, 95, 115, 115);
  EXPECT_TRUE(objects.IsFlagged(0));
  EXPECT_TRUE(objects.IsFlagged(1));
}

TEST_F(Mouse, TextToolPicksAndMovesTextObjects) {
  CMangaLayer& layer = AddVectorLayer();
  AddObject(layer, 1).GetRect() = NRECT(0, 0, 10, 10);
  CMangaVector& text = AddObject(layer, 12);
  text.GetRect() = NRECT(100, 100, 50, 20);
  layer.GetVectorList().SetCurrent(0);
  Tool(TToolState::kMaterialKind, 2);
  Move(120, 110);
  int32_t index = -1;
  ASSERT_TRUE(ev.FindTextObjectAtPointer(index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Down(120, 110), 0x102u);
  EXPECT_EQ(layer.GetVectorList().GetCurrentIndex(), 1);
  Move(130, 115);
  EXPECT_DOUBLE_EQ(layer.GetMoveOffsetX(), 10);
  Up(130, 115);
  EXPECT_EQ(text.GetRect(), NRECT(110, 105, 50, 20));
  EXPECT_DOUBLE_EQ(layer.GetMoveOffsetX(), 0);
  // The window's double click opened the text dialog: the next move only
  // ends the press.
  Down(120, 110);
  ev.IgnoreNextMove();
  EXPECT_EQ(Move(125, 110), 0u);
  EXPECT_FALSE(ev.IsMouseDown());
}

// A reset in the middle of an object drag (a tool or layer change, the
// program brought back) ends it: the pointer moves nothing afterwards, with
// or without a release. A reshaping drag, recorded at its press, keeps the
// object as the drag left it and one undo gives back the object before the
// press; a move of objects whole, recorded only at a release, is taken back.
TEST_F(Mouse, AResetEndsTheObjectDragsWhereTheyStand) {
  const struct {
    const char* name;
    int32_t kind, tool, sub;  // the object; the tool and its sub-tool
    std::function<void(CMangaVector&)> shape;
    int x, y;       // the press
    bool recorded;  // the press records a step
  } cases[] = {
      {"vertex", 2, TToolState::kPathKind, 0,
       [](CMangaVector& o) {
         o.GetPoints() = {{10, 10}, {100, 10}, {100, 100}, {10, 100}};
       },
       100, 100, true},
      {"box handle", 1, TToolState::kPathKind, 0,
       [](CMangaVector& o) { o.GetRect() = NRECT(10, 10, 100, 50); }, 10, 10, true},
      {"line bent", 21, TToolState::kPathKind, 3,
       [](CMangaVector& o) {
         o.GetPoints() = {{10, 50}, {30, 50}, {50, 50}, {70, 50}};
       },
       30, 50, true},
      {"width", 20, TToolState::kPathKind, 4,
       [](CMangaVector& o) {
         o.GetStrokePoints() = {{10, 100, 0.2}, {60, 100, 0.5}, {110, 100, 0.6}};
       },
       60, 100, true},
      {"text moved", 12, TToolState::kMaterialKind, 2,
       [](CMangaVector& o) { o.GetRect() = NRECT(100, 100, 50, 20); }, 120, 110, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMangaLayer& layer = AddVectorLayer();
    c.shape(AddObject(layer, c.kind));
    Tool(c.tool, c.sub);
    const std::string before = State();
    const int32_t steps = undo.GetCount();
    Move(c.x, c.y);
    Down(c.x, c.y);
    Move(c.x + 20, c.y + 15);
    Move(c.x + 30, c.y + 25);
    ASSERT_TRUE(ev.GetObjectDrag().IsActive());
    ev.Reset(true);
    EXPECT_FALSE(ev.GetObjectDrag().IsActive());
    const std::string reset = State();
    EXPECT_EQ(reset != before, c.recorded);
    EXPECT_EQ(layer.GetMoveOffsetX(), 0);
    // No button: nothing follows the pointer, and the late release commits
    // nothing.
    Move(c.x + 60, c.y + 40);
    Move(c.x + 90, c.y + 10);
    Up(c.x + 90, c.y + 10);
    EXPECT_EQ(State(), reset);
    EXPECT_EQ(undo.GetCount(), steps + (c.recorded ? 1 : 0));
    if (c.recorded) {
      undo.UndoRedo(0, doc.engine, nullptr);
      EXPECT_EQ(State(), before);
      undo.UndoRedo(1, doc.engine, nullptr);
      EXPECT_EQ(State(), reset);
    }
  }
}

// ---- The free-transform box, the move and rotate tools ----------------------

struct TransformBox : Mouse {
  NRECT box;
  double cx = 0, cy = 0;  // the box centre, view pixels
  TransformBox() {
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    layer.GetTile32().SetPixel(100, 100, 0xFF000000);
    layer.GetTile32().SetPixel(199, 149, 0xFF000000);
    doc.view.BeginTransform();
    box = doc.view.GetFloatingBox();
    doc.view.CanvasToScreen(box.x + box.width / 2.0, box.y + box.height / 2.0, cx, cy);
  }
};

TEST_F(TransformBox, CornerHandleScalesBothSidesByTheMean) {
  ASSERT_TRUE(doc.view.IsTransforming());
  const double hw = box.width / 2.0, hh = box.height / 2.0;
  Move(int(cx + hw), int(cy + hh));
  Down(int(cx + hw), int(cy + hh));
  EXPECT_EQ(TControllerTestAccess::Get<CTransformBoxDrag>(ev).GetHit().index, 4);
  Move(int(cx + 2 * hw), int(cy + hh));
  EXPECT_DOUBLE_EQ(doc.view.GetTransformScaleX(), 1.5);
  EXPECT_DOUBLE_EQ(doc.view.GetTransformScaleY(), 1.5);
  Up(int(cx + 2 * hw), int(cy + hh));
  EXPECT_FALSE(ev.GetBoxDrag().IsActive());
}

// A reset in the middle of a drag of the box ends it with the box where the
// drag took it, as a release does; the pointer then only hovers.
TEST_F(TransformBox, AResetEndsTheDragWithTheBoxWhereItIs) {
  const double hw = box.width / 2.0, hh = box.height / 2.0;
  Move(int(cx + hw), int(cy + hh));
  Down(int(cx + hw), int(cy + hh));
  Move(int(cx + 2 * hw), int(cy + hh));
  ASSERT_DOUBLE_EQ(doc.view.GetTransformScaleX(), 1.5);
  ev.Reset(true);
  EXPECT_FALSE(ev.GetBoxDrag().IsActive());
  Move(int(cx + 3 * hw), int(cy + 2 * hh));
  Move(int(cx), int(cy));
  EXPECT_EQ(ev.GetBoxDrag().GetHitKind(), 1);  // inside the box
  Up(int(cx), int(cy));
  EXPECT_DOUBLE_EQ(doc.view.GetTransformScaleX(), 1.5);
  EXPECT_DOUBLE_EQ(doc.view.GetTransformScaleY(), 1.5);
  EXPECT_EQ(doc.view.GetTransformOffsetX(), 0);
  EXPECT_TRUE(doc.view.IsTransforming());
}

// With a brush and Alt+Ctrl held, one press inside the box starts both the
// box's move and the size drag, and every move then acts on both.
TEST_F(TransformBox, ThePressThatMovesTheBoxCanAlsoSizeTheBrush) {
  CBrushInfo& brush = *control.GetCurrentBrush();
  brush.width = 6;
  PressWithSizeKeys(int(cx), int(cy));
  ASSERT_TRUE(ev.GetBoxDrag().IsMoving());
  ASSERT_TRUE(ev.GetSizeDrag().IsActive());
  EXPECT_EQ(Move(int(cx) + 40, int(cy)), RF_BRUSH_CONTROL);
  EXPECT_EQ(doc.view.GetTransformOffsetX(), 40);
  EXPECT_DOUBLE_EQ(brush.width, 16);
  EXPECT_EQ(Up(int(cx) + 40, int(cy)), RF_BRUSH_CONTROL | RF_BRUSH_LAYOUT);
  EXPECT_FALSE(ev.GetBoxDrag().IsActive());
  EXPECT_FALSE(ev.GetSizeDrag().IsActive());
  EXPECT_EQ(doc.view.GetTransformOffsetX(), 40);
  EXPECT_TRUE(doc.view.IsTransforming());
}

// Nonconvert held during a drag of the box turns the view by the same move,
// and the box then moves along the turned view.
TEST_F(TransformBox, TheBoxMovesAlongTheViewTheHandTurnsInTheSameMove) {
  Move(int(cx), int(cy));
  Down(int(cx), int(cy));
  ASSERT_TRUE(ev.GetBoxDrag().IsMoving());
  Hold(VK_NONCONVERT);
  Move(int(cx) + 30, int(cy));
  const double angle = doc.Info().GetAngle();
  ASSERT_NE(angle, 0);
  CVector2<double> along(30, 0);  // zoom 1
  along.Rotate(angle);
  EXPECT_NEAR(doc.view.GetTransformOffsetX(), along.x, 1e-9);
  EXPECT_NEAR(doc.view.GetTransformOffsetY(), along.y, 1e-9);
  Up(int(cx) + 30, int(cy));
  EXPECT_FALSE(ev.GetBoxDrag().IsActive());
}

TEST_F(TransformBox, MoveFollowsTheMirroredView) {
  const struct {
    bool mirrored;
    double offsetX;
  } cases[] = {{false, 20}, {true, -20}};
  for (const auto& c : cases) {
    if (doc.Info().IsMirrored() != c.mirrored) doc.Info().FlipMirror();
    doc.view.SetTransformOffsetX(0);
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(box.x + box.width / 2.0, box.y + box.height / 2.0, vx, vy);
    Move(int(vx), int(vy));
    Down(int(vx), int(vy));
    EXPECT_EQ(ev.GetBoxDrag().GetHitKind(), 1);
    Move(int(vx) + 20, int(vy));
    EXPECT_DOUBLE_EQ(doc.view.GetTransformOffsetX(), c.offsetX) << c.mirrored;
    Up(int(vx) + 20, int(vy));
  }
}

TEST_F(TransformBox, RotateZoneTurnsTheBox) {
  Move(int(cx) + 150, int(cy));
  Down(int(cx) + 150, int(cy));
  EXPECT_EQ(ev.GetBoxDrag().GetHitKind(), 2);
  Move(int(cx), int(cy) + 150);
  EXPECT_NEAR(doc.view.GetTransformAngle(), std::numbers::pi / 2, 1e-9);
  Up(int(cx), int(cy) + 150);
}

TEST_F(Mouse, LinkedLayersMoveTogether) {
  CMangaLayer& a = *doc.engine.GetCurrentLayer();
  CMangaLayer& b = AddCanvasLayer(doc.engine, kLayer32);
  CMangaLayer& c = AddCanvasLayer(doc.engine, kLayer32);
  a.SetGroup(3);
  c.SetGroup(3);
  doc.engine.SetCurrentLayer(0);
  Tool(TToolState::kTransformKind, 0);
  Move(50, 50);
  Down(50, 50);
  Move(60, 55);
  Move(70, 60);
  EXPECT_DOUBLE_EQ(a.GetMoveOffsetX(), 20);
  EXPECT_DOUBLE_EQ(c.GetMoveOffsetY(), 10);
  EXPECT_DOUBLE_EQ(b.GetMoveOffsetX(), 0);
  Up(70, 60);
  ASSERT_NE(undo.PeekUndo(), nullptr);
  EXPECT_EQ(undo.PeekUndo()->label, "Move Layers");
  EXPECT_DOUBLE_EQ(a.GetMoveOffsetX(), 0);
  EXPECT_DOUBLE_EQ(c.GetMoveOffsetY(), 0);
}

// Space held during a drag of the move tool or of the selection scrolls
// nothing. At the release the selection's move ends before the hand is
// asked, which then refreshes the navigator; the move tool's ends after it.
TEST_F(Mouse, SpaceDuringAMoveOrSelectionDragScrollsNothing) {
  CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
  for (int y = 40; y < 80; ++y)
    for (int x = 40; x < 80; ++x) mask.SetPixel(x, y, 255);
  const struct {
    int32_t kind, sub;
    int x;  // the press, off the selection for the move tool's layer move
    const char* step;
    bool navigator;
  } cases[] = {
      {TToolState::kTransformKind, 0, 20, "Move Layer", false},
      {TToolState::kSelectKind, 0, 50, nullptr, true},
  };
  for (const auto& c : cases) {
    Tool(c.kind, c.sub);
    const int32_t steps = undo.GetCount();
    const double scrollX = doc.Info().GetScrollX(), scrollY = doc.Info().GetScrollY();
    Move(c.x, 50);
    Down(c.x, 50);
    EXPECT_EQ(ev.IsDragging(), c.kind == TToolState::kSelectKind);
    Hold(VK_SPACE);
    Move(60, 60);
    Move(70, 65);
    EXPECT_EQ(doc.Info().GetScrollX(), scrollX) << c.kind;
    EXPECT_EQ(doc.Info().GetScrollY(), scrollY) << c.kind;
    EXPECT_EQ((Up(70, 65) & RF_NAVI) != 0, c.navigator) << c.kind;
    Free(VK_SPACE);
    EXPECT_FALSE(ev.IsDragging());
    if (c.step != nullptr) {
      ASSERT_EQ(undo.GetCount(), steps + 1);
      EXPECT_EQ(undo.PeekUndo()->label, c.step);
    }
  }
}

// A shortcut that chooses another tool in the middle of a drag: the drag
// still ends at the release and records what it would have recorded with
// its own tool, and a rectangle selected afterwards records only itself.
TEST_F(Mouse, ADragEndsAtItsReleaseAfterAShortcutChoseAnotherTool) {
  const struct {
    const char* name;
    int32_t kind, sub;  // the tool of the press
    std::vector<int> keys;
    int x, y;             // the press; the drag goes 20 right and 10 down
    const char* step;     // the step the release records, if any
    TRefreshFlags flags;  // flags the release returns (among others)
    bool maskMoves;       // the selection moves along
  } cases[] = {
      {"selection moved", TToolState::kSelectKind, 0, {}, 50, 50, "Select (Move)", 0, true},
      {"layer moved", TToolState::kTransformKind, 0, {}, 20, 50, "Move Layer", 0, false},
      {"selected pixels moved",
       TToolState::kTransformKind,
       0,
       {},
       50,
       50,
       "Move Selected",
       0,
       true},
      {"stroke", TToolState::kBrushKind, 0, {}, 120, 120, "Brush (Layer1)", 0, false},
      {"hand", TToolState::kViewKind, 0, {}, 120, 120, nullptr, RF_NAVI, false},
      {"brush size",
       TToolState::kBrushKind,
       0,
       {VK_MENU, VK_CONTROL},
       120,
       120,
       nullptr,
       RF_BRUSH_LAYOUT,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
    mask.FreeAllTiles();
    for (int y = 40; y < 80; ++y)
      for (int x = 40; x < 80; ++x) mask.SetPixel(x, y, 255);
    doc.engine.GetCurrentLayer()->GetTile32().SetPixel(60, 60, 0xFF102030);
    Tool(c.kind, c.sub);
    for (int key : c.keys) Hold(key);
    const int32_t steps = undo.GetCount();
    Move(c.x, c.y);
    Down(c.x, c.y);
    for (int i = 1; i <= 5; ++i) Move(c.x + 2 * i, c.y + i);
    ASSERT_TRUE(ev.IsDragging() || ev.IsStrokeActive() || ev.GetSizeDrag().IsActive() ||
                ev.IsHandScrolling() || doc.view.IsMoving() ||
                doc.engine.GetCurrentLayer()->GetMoveOffsetX() != 0);
    Tool(TToolState::kViewKind, 2);  // what the shortcut chose: the eyedropper
    Move(c.x + 20, c.y + 10);
    EXPECT_EQ(Up(c.x + 20, c.y + 10) & c.flags, c.flags);
    for (int key : c.keys) Free(key);
    doc.Info().SetScroll(0, 0);
    EXPECT_FALSE(ev.IsDragging());
    EXPECT_FALSE(ev.IsStrokeActive());
    EXPECT_FALSE(ev.GetSizeDrag().IsActive());
    EXPECT_FALSE(ev.IsFastViewShown());
    EXPECT_EQ(doc.engine.GetCurrentLayer()->GetMoveOffsetX(), 0);
    EXPECT_FALSE(doc.view.IsMoving());
    ASSERT_EQ(undo.GetCount(), steps + (c.step != nullptr ? 1 : 0));
    if (c.step != nullptr) {
      EXPECT_EQ(undo.PeekUndo()->label, c.step);
    }
    EXPECT_EQ(mask.GetPixel(40, 40) == 0, c.maskMoves);
    // A later rectangle selection records one step and moves nothing.
    Tool(TToolState::kSelectKind, 0);
    Drag(200, 200, 240, 230);
    EXPECT_EQ(undo.GetCount(), steps + (c.step != nullptr ? 2 : 1));
    EXPECT_EQ(mask.GetPixel(60, 60), 0);
    EXPECT_EQ(mask.GetPixel(220, 215), 255);
    EXPECT_EQ(mask.GetPixel(70, 70), 0);
  }
}

// A drag whose tool a shortcut changes just before the release ends as it
// would have with its own tool: the same steps, the same page, the same
// view state; and a rectangle selected afterwards leaves both alike.
TEST_F(Mouse, AReleaseAfterAShortcutChangedTheToolRecordsWhatItsOwnToolWould) {
  // The tool of the press and the keys it holds; the press, from which the
  // drag goes 20 right and 10 down; what puts an object on a vector layer
  // for the drags that act on objects.
  struct Case {
    const char* name;
    int32_t kind, sub;
    std::vector<int> keys;
    int x, y;
    std::function<void(Mouse&)> setup;
  };
  const auto triangle = [](Mouse& m) {
    m.AddObject(m.AddVectorLayer(), 2).GetPoints() = {{100, 100}, {200, 100}, {150, 200}};
  };
  const auto text = [](Mouse& m) {
    m.AddObject(m.AddVectorLayer(), 12).GetRect() = NRECT(100, 100, 50, 20);
  };
  const Case cases[] = {
      {"selection moved", TToolState::kSelectKind, 0, {}, 50, 50, {}},
      {"layer moved", TToolState::kTransformKind, 0, {}, 20, 50, {}},
      {"selected pixels moved", TToolState::kTransformKind, 0, {}, 50, 50, {}},
      {"stroke", TToolState::kBrushKind, 0, {}, 120, 120, {}},
      {"hand", TToolState::kViewKind, 0, {}, 120, 120, {}},
      {"brush size", TToolState::kBrushKind, 0, {VK_MENU, VK_CONTROL}, 120, 120, {}},
      {"layer turned", TToolState::kTransformKind, 1, {}, 100, 250, triangle},
      {"vector layer moved", TToolState::kTransformKind, 0, {}, 150, 150, triangle},
      {"text moved", TToolState::kMaterialKind, 2, {}, 120, 110, text},
  };
  struct Run : Mouse {
    void TestBody() override {}
    // The drag with or without the eyedropper chosen before the release,
    // then a rectangle selection: what each left.
    std::vector<std::string> Gesture(const Case& c, bool shortcut) {
      CImageTile8& mask = doc.engine.GetCurrentSelection()->GetMask();
      for (int y = 40; y < 80; ++y)
        for (int x = 40; x < 80; ++x) mask.SetPixel(x, y, 255);
      doc.engine.GetCurrentLayer()->GetTile32().SetPixel(60, 60, 0xFF102030);
      if (c.setup) c.setup(*this);
      Tool(c.kind, c.sub);
      for (int key : c.keys) Hold(key);
      Move(c.x, c.y);
      Down(c.x, c.y);
      for (int i = 1; i <= 10; ++i) Move(c.x + 2 * i, c.y + i);
      if (shortcut) Tool(TToolState::kViewKind, 2);
      const TRefreshFlags flags = Up(c.x + 20, c.y + 10);
      for (int key : c.keys) Free(key);
      std::vector<std::string> out;
      const auto note = [&](const std::string& when) {
        const std::string steps = undo.PeekUndo() ? undo.PeekUndo()->label : "";
        out.push_back(when + " steps " + std::to_string(undo.GetCount()) + " last '" + steps +
                      "' dragging " + std::to_string(ev.IsDragging()) + " stroke " +
                      std::to_string(ev.IsStrokeActive()) + " size " +
                      std::to_string(ev.GetSizeDrag().IsActive()) + " fast " +
                      std::to_string(ev.IsFastViewShown()) + " moving " +
                      std::to_string(doc.view.IsMoving()) + " scroll " +
                      std::to_string(doc.Info().GetScrollX()) + "," +
                      std::to_string(doc.Info().GetScrollY()) + "\n" + State());
      };
      note("release flags " + std::to_string(flags & (RF_NAVI | RF_BRUSH_LAYOUT)));
      Tool(TToolState::kSelectKind, 0);
      Drag(200, 200, 240, 230);
      note("rectangle");
      return out;
    }
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> own = Run().Gesture(c, false);
    const std::vector<std::string> changed = Run().Gesture(c, true);
    ASSERT_EQ(own.size(), changed.size());
    for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(changed[i], own[i]);
  }
}

TEST_F(Mouse, RotateToolTurnsOneRadianPerHundredPixels) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& polygon = AddObject(layer, 2);
  polygon.GetPoints() = {{100, 100}, {200, 100}, {150, 200}};
  Tool(TToolState::kTransformKind, 1);
  Move(100, 250);
  Down(100, 250);
  for (int i = 1; i <= 10; ++i) Move(100 + 10 * i, 250);
  EXPECT_NEAR(polygon.GetPendingRotation(), 1.0, 1e-12);
  Up(200, 250);
  const TUndoData* rotate = undo.PeekUndo();
  ASSERT_NE(rotate, nullptr);
  EXPECT_EQ(rotate->label, "Rotate Layer");
  EXPECT_NEAR(rotate->b, 150, 1e-9);
  EXPECT_NEAR(rotate->c, 150, 1e-9);
  EXPECT_EQ(polygon.GetPendingRotation(), 0.0);
}

TEST_F(Mouse, CtrlPressWithTheMoveToolPicksTheImageDrawnThere) {
  CMangaLayer& layer = AddVectorLayer();
  CMangaVector& image = AddObject(layer, 11);
  CImage32 picture(60, 40);
  picture.Fill(0xFF204060);
  image.SetDocument(&doc.engine);
  image.SetImage(picture, 11);
  image.SetPosition(200, 100);
  AddObject(layer, 1).SetRect(20, 20, 50, 50);  // current and selected
  CVectorList& list = layer.GetVectorList();
  doc.view.RenderVectorLayers(false, -1);
  // The navigator's picture of the layer is drawn after the view's: the
  // outlines are left in its pixels.
  doc.engine.ResizePreview(100, 75);
  Tool(TToolState::kTransformKind, 0);
  Move(220, 110);
  Down(220, 110);
  Up(220, 110);
  EXPECT_EQ(list.GetCurrentIndex(), 1);  // not without Ctrl
  Hold(VK_CONTROL);
  Down(220, 110);
  Up(220, 110);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  EXPECT_TRUE(list.IsFlagged(0));
  EXPECT_FALSE(list.IsFlagged(1));
  // A rectangle under the pointer is found but not taken.
  Down(40, 40);
  Up(40, 40);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  Free(VK_CONTROL);
}

}  // namespace
}  // namespace gesk
