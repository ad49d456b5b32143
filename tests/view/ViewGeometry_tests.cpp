// The canvas view's geometry at worked-out views: zoom steps and the table
// index they come from, conversions at turned and mirrored views, the view
// operations, the scroll bars at fractional zooms and odd canvas sides, the
// visible and preview rectangles, and the rectangles of a move and of the
// floating box. Every expected number below was worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "image/TileBlit.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

// The zoom table: 1/64, 1.33/64, 1/32, ..., 1/2, 0.665, 1, 1.5, 2, 3, ..., 48, 64
// (indices 0 to 24; 1 is index 12).
TEST(ViewGeometry, ZoomIndexAndStepsAroundTableEntries) {
  const double below1 = std::nextafter(1.0, 0.0), above1 = std::nextafter(1.0, 2.0);
  struct Case {
    double z;
    int index;
    bool exact;
    double zoomIn, zoomOut;  // after SetZoom(z)
  } cases[] = {
      {1.0, 12, true, 1.5, 0.665},
      {below1, 11, false, 1.0, 0.665},
      {above1, 12, false, 1.5, 1.0},
      {1.2, 12, false, 1.5, 1.0},
      {0.6, 10, false, 0.665, 0.5},
      {0.665, 11, true, 1.0, 0.5},
      {64, 24, true, 64, 48},
      {1e4, 24, false, 64, 48},  // held at 64 by SetZoom first
      {1.0 / 64, 0, true, 1.33 / 64, 1.0 / 64},
      {1e-4, 0, false, 1.33 / 64, 1.0 / 64},  // held at 1/64
  };
  for (const Case& c : cases) {
    TViewDocument doc(100, 100, 100, 100);
    CMangaViewInfo& info = doc.Info();
    int index = -1;
    bool exact = !c.exact;
    const double found = info.FindZoomIndex(c.z, index, exact);
    EXPECT_EQ(index, c.index) << c.z;
    EXPECT_EQ(exact, c.exact) << c.z;
    EXPECT_EQ(found, doc.system.GetZoomTable()[size_t(c.index)]) << c.z;
    info.SetZoom(c.z);
    info.ZoomIn();
    EXPECT_DOUBLE_EQ(info.GetScale(), c.zoomIn) << c.z;
    info.SetZoom(c.z);
    info.ZoomOut();
    EXPECT_DOUBLE_EQ(info.GetScale(), c.zoomOut) << c.z;
  }
  TViewDocument doc(100, 100, 100, 100);
  for (const auto& [i, z] : {std::pair{-3, 1.0 / 64},
                             {-1, 1.0 / 64},
                             {0, 1.0 / 64},
                             {12, 1.0},
                             {24, 64.0},
                             {25, 64.0},
                             {100, 64.0}})
    EXPECT_EQ(doc.Info().GetZoomAt(i), z) << i;
}

// A 1000 x 800 canvas in a 600 x 400 view at zoom 2, scroll (10, -20): canvas
// (600, 400) lies (210, -20) from the view centre before turning.
TEST(ViewGeometry, ConversionsAtTurnedAndMirroredViews) {
  struct Case {
    int degrees;
    bool mirrored;
    double px, py;  // where canvas (600, 400) shows
  } cases[] = {
      {0, false, 510, 180},    // (300 + 210, 200 - 20)
      {90, false, 280, -10},   // turned by -90 degrees: (-20, -210)
      {180, false, 90, 220},   // (-210, 20)
      {270, false, 320, 410},  // (20, 210)
      {0, true, 90, 180},      // x mirrored: (-210, -20)
      {90, true, 320, -10},    // turned, then mirrored: (20, -210)
  };
  for (const Case& c : cases) {
    TViewDocument doc(1000, 800, 600, 400);
    CMangaViewInfo& info = doc.Info();
    info.SetZoom(2);
    info.SetScroll(10, -20);
    info.SetAngle(c.degrees * kPi / 180);
    if (c.mirrored) info.FlipMirror();
    double px, py, x, y;
    doc.view.CanvasToScreen(600, 400, px, py);
    EXPECT_NEAR(px, c.px, 1e-9) << c.degrees << (c.mirrored ? " mirrored" : "");
    EXPECT_NEAR(py, c.py, 1e-9) << c.degrees << (c.mirrored ? " mirrored" : "");
    doc.view.ScreenToCanvas(c.px, c.py, x, y);
    EXPECT_NEAR(x, 600, 1e-9) << c.degrees << (c.mirrored ? " mirrored" : "");
    EXPECT_NEAR(y, 400, 1e-9) << c.degrees << (c.mirrored ? " mirrored" : "");
    // The record's own conversions ignore the turn and the mirror.
    info.CanvasToScreen(600, 400, px, py);
    EXPECT_EQ(px, 510);
    EXPECT_EQ(py, 180);
    info.ScreenToCanvas(510, 180, x, y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 400);
    // The view centre's canvas point does not depend on the turn or mirror.
    doc.view.GetViewCenter(x, y);
    EXPECT_NEAR(x, 495, 1e-9);
    EXPECT_NEAR(y, 410, 1e-9);
  }
}

// The scroll each operation leaves on a 1000 x 800 canvas in a 600 x 400
// view, from zoom 2 and scroll (0, 0).
TEST(ViewGeometry, ScrollAfterEachViewOperation) {
  enum Op { kCenterOn, kPlace, kDrag };
  struct Case {
    Op op;
    int degrees;
    bool mirrored;
    double sx, sy;
  } cases[] = {
      // canvas (250, 600) to the centre: ((500 - 250) * 2, (400 - 600) * 2)
      {kCenterOn, 0, false, 500, -400},
      {kCenterOn, 90, true, 500, -400},
      // then the view point (40, 370), (-260, 170) from the centre, added
      // turned by +a; mirrored, the point is first taken to (560, 370)
      {kPlace, 0, false, 240, -230},
      {kPlace, 90, false, 330, -660},
      {kPlace, 0, true, 760, -230},
      {kPlace, 90, true, 330, -140},
      // a drag of (30, -20): mirrored in x, then turned by +a
      {kDrag, 0, false, 30, -20},
      {kDrag, 90, false, 20, 30},
      {kDrag, 0, true, -30, -20},
      {kDrag, 90, true, 20, -30},
  };
  for (const Case& c : cases) {
    TViewDocument doc(1000, 800, 600, 400);
    doc.Info().SetZoom(2);
    doc.Info().SetAngle(c.degrees * kPi / 180);
    if (c.mirrored) doc.Info().FlipMirror();
    if (c.op == kCenterOn) doc.view.CenterOn(250, 600);
    if (c.op == kPlace) doc.view.PlaceCanvasPointAt(250, 600, 40, 370);
    if (c.op == kDrag) doc.Info().ScrollByScreenDelta(30, -20);
    EXPECT_NEAR(doc.Info().GetScrollX(), c.sx, 1e-9)
        << c.op << " " << c.degrees << (c.mirrored ? " mirrored" : "");
    EXPECT_NEAR(doc.Info().GetScrollY(), c.sy, 1e-9)
        << c.op << " " << c.degrees << (c.mirrored ? " mirrored" : "");
  }
}

TEST(ViewGeometry, CentredZoomsKeepTheCentreHeldOnTheCanvas) {
  struct Case {
    double sx, sy;
    int step;     // +1 in, -1 out, 0 set to 1000
    double zoom;  // after
    double ex, ey;
  } cases[] = {
      // the centre at canvas (400, 350) stays there: scroll (100, 50) * zoom
      {100, 50, 0, 64, 6400, 3200},
      {100, 50, +1, 1.5, 150, 75},
      {100, 50, -1, 0.665, 66.5, 33.25},
      // the centre at canvas (-200, 400) is held at the left edge (0, 400)
      {700, 0, +1, 1.5, 750, 0},
      {700, 0, -1, 0.665, 332.5, 0},
  };
  for (const Case& c : cases) {
    TViewDocument doc(1000, 800, 600, 400);
    doc.Info().SetScroll(c.sx, c.sy);
    if (c.step > 0) doc.view.ZoomInCentred(nullptr);
    if (c.step < 0) doc.view.ZoomOutCentred(nullptr);
    if (c.step == 0) doc.view.SetZoomCentred(nullptr, 1000);
    EXPECT_EQ(doc.Info().GetScale(), c.zoom) << c.sx << " step " << c.step;
    EXPECT_NEAR(doc.Info().GetScrollX(), c.ex, 1e-9) << c.sx << " step " << c.step;
    EXPECT_NEAR(doc.Info().GetScrollY(), c.ey, 1e-9) << c.sx << " step " << c.step;
  }
}

// One addition and one subtraction of a full turn at most: -3 pi stays
// negative in the record (the rotation wraps it once more first), and a tiny
// negative angle rounds up to a full turn, which then comes down to 0.
TEST(ViewGeometry, AnglesWrapOnceIntoOneTurn) {
  const double twoPi = 2 * kPi;
  struct Case {
    double in, stored, rotated;
  } cases[] = {
      {-1e-17, 0, 0},
      {3 * kPi, 3 * kPi - twoPi, 3 * kPi - twoPi},
      {-3 * kPi, -3 * kPi + twoPi, -3 * kPi + twoPi + twoPi},
      {std::nextafter(twoPi, 0.0), std::nextafter(twoPi, 0.0), std::nextafter(twoPi, 0.0)},
      {std::nextafter(twoPi, 10.0), std::nextafter(twoPi, 10.0) - twoPi,
       std::nextafter(twoPi, 10.0) - twoPi},
  };
  for (const Case& c : cases) {
    TViewDocument doc(100, 100, 100, 100);
    doc.Info().SetAngle(c.in);
    EXPECT_EQ(doc.Info().GetAngle(), c.stored) << c.in;
    doc.view.SetTransformAngle(c.in);
    EXPECT_EQ(doc.view.GetTransformAngle(), c.stored) << c.in;
    doc.view.SetRotation(nullptr, c.in, false);
    EXPECT_EQ(doc.Info().GetAngle(), c.rotated) << c.in;
  }
}

// A 333 x 777 canvas in a 600 x 400 view at zoom 1.5: the canvas is
// 499.5 x 1165.5 view pixels, so the bars' numbers have fractions to drop.
TEST(ViewGeometry, ScrollBarsTruncateFractions) {
  TViewDocument doc(333, 777, 600, 400);
  CHeadlessScrollBar h, v;
  doc.view.SetScrollBars(&h, &v);
  doc.Info().SetZoom(1.5);
  doc.Info().SetScroll(0.5, -10.5);
  doc.view.UpdateScrollRange();
  EXPECT_EQ(h.Maximum(), 1699);  // 499.5 + 1200
  EXPECT_EQ(v.Maximum(), 1965);  // 1165.5 + 800
  EXPECT_EQ(h.Position(), 549);  // 600 + 249.75 - 0.5 - 300
  EXPECT_EQ(v.Position(), 793);  // 400 + 582.75 + 10.5 - 200
  doc.view.ScrollFromBars();
  EXPECT_EQ(doc.Info().GetScrollX(), 0.75);
  EXPECT_EQ(doc.Info().GetScrollY(), -10.25);
  h.SetPosition(0);
  v.SetPosition(1565);  // the last, maximum less page
  doc.view.ScrollFromBars();
  EXPECT_EQ(doc.Info().GetScrollX(), 549.75);
  EXPECT_EQ(doc.Info().GetScrollY(), -782.25);
}

// A 1000 x 800 canvas in a 600 x 400 view; the preview rectangle is of a
// layer at offset (-30, 45).
TEST(ViewGeometry, VisibleAndPreviewRects) {
  struct Case {
    double zoom, sx, sy;
    NRECT visible, preview;
    double previewScale;
  } cases[] = {
      {1, 0, 0, NRECT(200, 200, 600, 400), NRECT(230, 155, 728, 528), 1},
      {2, 0, 0, NRECT(350, 300, 300, 200), NRECT(380, 255, 428, 328), 1},
      // 266.67 down to 266 on both counts
      {1.5, 0, 0, NRECT(300, 266, 400, 266), NRECT(330, 221, 528, 394), 1},
      // the left edge right of the view's: x -250.5 is truncated to -250
      {1, 450.5, 0, NRECT(0, 200, 350, 400), NRECT(30, 155, 478, 528), 1},
      // the canvas wholly right of the view
      {1, 1200, 0, NRECT(0, 200, 0, 400), NRECT(30, 155, 128, 528), 1},
      // level 1: halves, truncated toward zero
      {0.5, 0, 0, NRECT(0, 0, 1000, 800), NRECT(15, -22, 564, 464), 0.5},
      // level 2 at a quarter
      {0.25, 0, 0, NRECT(0, 0, 1000, 800), NRECT(7, -11, 282, 232), 0.25},
  };
  for (const Case& c : cases) {
    TViewDocument doc(1000, 800, 600, 400);
    doc.engine.GetCurrentLayer()->SetOffset(-30, 45);
    doc.Info().SetZoom(c.zoom);
    doc.Info().SetScroll(c.sx, c.sy);
    EXPECT_EQ(doc.view.GetVisibleCanvasRect(), c.visible) << c.zoom << " " << c.sx;
    EXPECT_EQ(doc.view.GetPreviewRect(), c.preview) << c.zoom << " " << c.sx;
    EXPECT_EQ(doc.view.GetPreviewScale(), c.previewScale) << c.zoom;
    // Without selected tiles the selection's rectangle is the same.
    EXPECT_EQ(doc.view.GetPreviewSelectionRect(), c.preview) << c.zoom << " " << c.sx;
  }
}

// A block at layer (10, 12), 5 x 4, on a layer at offset (3, -2).
TEST(ViewGeometry, MoveChangedRects) {
  struct Case {
    bool cut;
    double dx, dy;
    NRECT changed;
  } cases[] = {
      // grown by (7, 3), then by 2
      {true, -7.5, 3.25, NRECT(1, 7, 23, 14)},
      // shifted by (-7, 3), then grown by 2
      {false, -7.5, 3.25, NRECT(1, 13, 9, 8)},
      {true, 0, 0, NRECT(8, 10, 9, 8)},
      {false, 0.9, -0.9, NRECT(8, 10, 9, 8)},
  };
  for (const Case& c : cases) {
    TViewDocument doc(64, 64, 64, 64);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    layer.SetOffset(3, -2);
    FillRect(layer.GetTile32(), 10, 12, 5, 4, 0xFF102030u);
    doc.view.BeginMove(c.cut);
    EXPECT_EQ(doc.view.GetFloatingBox(), NRECT(13, 10, 5, 4));
    doc.view.MoveBy(c.dx, c.dy);
    EXPECT_EQ(doc.view.GetMoveChangedRect(), c.changed) << c.cut << " " << c.dx << "," << c.dy;
    doc.view.RestoreFloatingSource();
    doc.view.EndMove();
  }
}

// The lifted box of a layer's content (alpha 1 counts) at a layer offset: as
// it is for a move; grown by 1 and aligned outward to even canvas edges for
// a transform. The box origin is in layer coordinates.
TEST(ViewGeometry, FloatingBoxesAtLayerOffsets) {
  struct Case {
    int ox, oy;
    bool transform;
    NRECT box;
    int originX, originY;
  } cases[] = {
      {-7, 5, false, NRECT(13, 35, 3, 3), 20, 30},
      // (12, 34, 5, 5) aligned to (12, 34)-(18, 40)
      {-7, 5, true, NRECT(12, 34, 6, 6), 19, 29},
      // above and left of the canvas: (-6, -12, 5, 5), right edge -1 to 0
      {-25, -41, true, NRECT(-6, -12, 6, 6), 19, 29},
      {0, 0, true, NRECT(18, 28, 6, 6), 18, 28},
  };
  for (const Case& c : cases) {
    TViewDocument doc(64, 64, 64, 64);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    layer.SetOffset(c.ox, c.oy);
    FillRect(layer.GetTile32(), 20, 30, 3, 3, 0x01000000u);
    if (c.transform)
      doc.view.BeginTransform();
    else
      doc.view.BeginMove(false);
    EXPECT_EQ(doc.view.GetFloatingBox(), c.box) << c.ox << "," << c.oy << " " << c.transform;
    EXPECT_EQ(doc.view.GetBoxOriginX(), c.originX) << c.ox << "," << c.oy;
    EXPECT_EQ(doc.view.GetBoxOriginY(), c.originY) << c.ox << "," << c.oy;
    doc.view.RestoreFloatingSource();
    if (c.transform)
      doc.view.EndTransform();
    else
      doc.view.EndMove();
  }
}

}  // namespace
}  // namespace gesk
