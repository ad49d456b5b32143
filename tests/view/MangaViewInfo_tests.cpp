/*
 * Checks how a view maps canvas pixels to its own pixels and back through zoom, scroll, angle and
 * mirror. The state tests set these values directly and read back how they are limited or rounded.
 * The mapping tests change the state through the view, then convert a known canvas point or read
 * the view centre to see where it ended up. A shared sweep repeats the mapping checks over angles,
 * mirror states and table zooms, so that no check rests on the upright picture alone.
 */
#include "view/MangaViewInfo.h"

#include <gtest/gtest.h>

#include <numbers>

#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

// SetZoom limits the scale to 1/64 through 64 but does not round it to a table entry. A step goes
// to the nearest entry beyond the present scale: 1.2 lies between 1.0 and 1.5, so in gives 1.5 and
// out gives 1.0. At either end a further step changes nothing.
TEST(CMangaViewInfo, ZoomStepsFollowTheTable) {
  struct Case {
    double start;
    int step;  // +1 in, -1 out, 0 only SetZoom
    double expected;
  } cases[] = {
      {0.001, 0, 1.0 / 64},
      {1000, 0, 64},
      {1.2, +1, 1.5},
      {1.2, -1, 1.0},
      {1.0, +1, 1.5},
      {1.0, -1, 0.665},
      {64, +1, 64},
      {1.0 / 64, -1, 1.0 / 64},
      {0.6, +1, 0.665},
      {0.6, -1, 0.5},
      {1.0 / 64, +1, 1.33 / 64},
  };
  for (const Case& c : cases) {
    TViewDocument doc(100, 100, 100, 100);
    CMangaViewInfo& info = doc.Info();
    info.SetZoom(c.start);
    if (c.step > 0) info.ZoomIn();
    if (c.step < 0) info.ZoomOut();
    EXPECT_DOUBLE_EQ(info.GetScale(), c.expected) << c.start << " step " << c.step;
  }
}

// NaN fails every ordered comparison, so a plain range limit may let it through; the earlier scale
// has to survive instead.
TEST(CMangaViewInfo, NaNZoomIsIgnored) {
  TViewDocument doc(100, 100, 100, 100);
  doc.Info().SetZoom(2);
  doc.Info().SetZoom(std::nan(""));
  EXPECT_EQ(doc.Info().GetScale(), 2);
}

TEST(CMangaViewInfo, CanvasCentreLiesAtTheViewCentre) {
  TViewDocument doc(1000, 800, 600, 400);
  double px, py, x, y;
  doc.view.CanvasToScreen(500, 400, px, py);
  EXPECT_EQ(px, 300);
  EXPECT_EQ(py, 200);
  // The view's corner is 300 left of and 200 above its centre, so at zoom 1 it shows canvas point
  // (500 - 300, 400 - 200).
  doc.view.ScreenToCanvas(0, 0, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 200);
  // An odd canvas side has a half pixel in the middle.
  TViewDocument odd(1001, 801, 600, 400);
  odd.view.ScreenToCanvas(300, 200, x, y);
  EXPECT_EQ(x, 500.5);
  EXPECT_EQ(y, 400.5);
}

// The range is half open: a full turn comes back as 0, not 2 pi, and negative angles wrap upwards.
TEST(CMangaViewInfo, AnglesAreBroughtIntoOneTurn) {
  TViewDocument doc(100, 100, 100, 100);
  struct Case {
    double in, out;
  } cases[] = {{-kPi / 2, 3 * kPi / 2}, {2 * kPi, 0}, {kPi, kPi}, {-2 * kPi, 0}};
  for (const Case& c : cases) {
    doc.view.SetRotation(nullptr, c.in, false);
    EXPECT_NEAR(doc.Info().GetAngle(), c.out, 1e-12) << c.in;
    doc.view.SetTransformAngle(c.in);
    EXPECT_NEAR(doc.view.GetTransformAngle(), c.out, 1e-12) << c.in;
  }
}

// Truncation is towards zero, so -3.6 becomes -3 where rounding down would give -4.
TEST(CMangaViewInfo, SnapScrollTruncatesOnlyBelowZoomOne) {
  TViewDocument doc(100, 100, 100, 100);
  doc.Info().SetScroll(10.7, -3.6);
  doc.Info().SetZoom(1);
  doc.Info().SnapScrollToPixels();
  EXPECT_EQ(doc.Info().GetScrollX(), 10.7);
  doc.Info().SetZoom(0.5);
  doc.Info().SnapScrollToPixels();
  EXPECT_EQ(doc.Info().GetScrollX(), 10);
  EXPECT_EQ(doc.Info().GetScrollY(), -3);
}

// Every angle in 15-degree steps, with and without the mirror, at every
// zoom of the table.
template <class Check>
void ForEachViewState(TViewDocument& doc, Check check) {
  const std::vector<double> zooms = doc.system.GetZoomTable();
  for (int degrees = 0; degrees < 360; degrees += 15)
    for (bool mirrored : {false, true})
      for (double zoom : zooms) {
        doc.Info().SetZoom(zoom);
        doc.Info().SetScroll(37.25, -81.5);
        doc.Info().SetAngle(degrees * kPi / 180);
        // The mirror can only be toggled here, so it is flipped just when it differs from the
        // wanted state.
        if (doc.Info().IsMirrored() != mirrored) doc.Info().FlipMirror();
        check(degrees, mirrored, zoom);
      }
}

TEST(CMangaView, ConversionsRoundTripAtEveryAngleMirrorAndZoom) {
  TViewDocument doc(1000, 800, 600, 400);
  ForEachViewState(doc, [&](int degrees, bool mirrored, double zoom) {
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {1000.0, 800.0}, {123.5, 777.25}}) {
      double px, py, bx, by;
      doc.view.CanvasToScreen(x, y, px, py);
      doc.view.ScreenToCanvas(px, py, bx, by);
      ASSERT_NEAR(bx, x, 1e-7) << degrees << " " << mirrored << " " << zoom;
      ASSERT_NEAR(by, y, 1e-7) << degrees << " " << mirrored << " " << zoom;
    }
  });
}

TEST(CMangaView, PlacedPointLiesUnderTheViewPoint) {
  TViewDocument doc(1000, 800, 600, 400);
  ForEachViewState(doc, [&](int degrees, bool mirrored, double zoom) {
    doc.view.PlaceCanvasPointAt(250, 600, 40, 370);
    double px, py;
    doc.view.CanvasToScreen(250, 600, px, py);
    ASSERT_NEAR(px, 40, 1e-6) << degrees << " " << mirrored << " " << zoom;
    ASSERT_NEAR(py, 370, 1e-6) << degrees << " " << mirrored << " " << zoom;
  });
}

TEST(CMangaView, ScreenDragMovesThePictureWithThePointer) {
  TViewDocument doc(1000, 800, 600, 400);
  ForEachViewState(doc, [&](int degrees, bool mirrored, double zoom) {
    double x, y, px, py;
    // The canvas point is taken before the drag; afterwards it must show at (100 + 30, 50 - 20),
    // whichever way the canvas is turned.
    doc.view.ScreenToCanvas(100, 50, x, y);
    doc.Info().ScrollByScreenDelta(30, -20);
    doc.view.CanvasToScreen(x, y, px, py);
    ASSERT_NEAR(px, 130, 1e-6) << degrees << " " << mirrored << " " << zoom;
    ASSERT_NEAR(py, 30, 1e-6) << degrees << " " << mirrored << " " << zoom;
  });
}

TEST(CMangaView, ViewCentreSurvivesRotationResetAndMirror) {
  TViewDocument doc(1000, 800, 600, 400);
  CFakeWindowSurface window(600, 400);
  doc.Info().SetZoom(1.5);
  doc.Info().SetScroll(-120.5, 64.25);
  double cx, cy;
  // The centre is recorded once, before the loop, so small errors that add up over the repeated
  // turns and flips would show too.
  doc.view.GetViewCenter(cx, cy);
  auto expectCentre = [&](const char* what) {
    double x, y;
    doc.view.GetViewCenter(x, y);
    EXPECT_NEAR(x, cx, 1e-9) << what;
    EXPECT_NEAR(y, cy, 1e-9) << what;
  };
  for (int degrees = 0; degrees < 360; degrees += 15) {
    doc.view.SetRotation(&window, degrees * kPi / 180, false);
    expectCentre("rotation");
    doc.view.ToggleMirror(&window);
    expectCentre("mirror");
  }
  doc.view.ResetRotation(&window);
  expectCentre("reset");
  EXPECT_FALSE(doc.Info().IsRotatedOrMirrored());
  // Each of these repaints.
  EXPECT_EQ(window.PresentCount(), 24 * 2 + 1);
}

TEST(CMangaView, ZoomAtPointerKeepsTheNearestCanvasPointUnderIt) {
  // A 1000 x 800 canvas in a 600 x 400 view at zoom 1.
  struct Case {
    // Scroll shifts along the canvas's own axes, before mirror and turn. In the first case the
    // left edge shows at 300 - 500 + 400 = 200, to the right of the pointer at 50.
    double sx, sy;  // scroll
    int degrees;
    bool mirrored;
    double px, py;  // pointer
    // For a pointer off the canvas this is the nearest edge point, which the zoom brings to the
    // pointer. In the turned case the pointer is over (680, -200), which is held to (680, 0).
    double cx, cy;  // the canvas point that must stay under it
  } cases[] = {
      {400, 0, 0, false, 50, 200, 0, 400},      // left of the canvas
      {-400, 500, 0, false, 590, 10, 1000, 0},  // beyond the top right corner
      {0, 0, 0, false, 320, 215, 520, 415},     // inside
      {400, 0, 0, true, 550, 200, 0, 400},      // mirrored: the left edge is on the right
      {0, 600, 90, false, 300, 20, 680, 0},     // turned: the top edge runs down the view
  };
  for (const Case& c : cases) {
    for (int step : {+1, -1}) {
      // Each direction starts from a new document, so both steps leave from zoom 1.
      TViewDocument doc(1000, 800, 600, 400);
      doc.Info().SetScroll(c.sx, c.sy);
      doc.Info().SetAngle(c.degrees * kPi / 180);
      if (c.mirrored) doc.Info().FlipMirror();
      if (step > 0) {
        doc.view.ZoomInAt(nullptr, c.px, c.py);
      } else {
        doc.view.ZoomOutAt(nullptr, c.px, c.py);
      }
      EXPECT_EQ(doc.Info().GetScale(), step > 0 ? 1.5 : 0.665);
      double px, py;
      doc.view.CanvasToScreen(c.cx, c.cy, px, py);
      EXPECT_NEAR(px, c.px, 1e-6) << c.px << "," << c.py << " step " << step;
      EXPECT_NEAR(py, c.py, 1e-6) << c.px << "," << c.py << " step " << step;
    }
  }
}

TEST(CMangaView, ZoomCentredKeepsTheViewCentre) {
  TViewDocument doc(1000, 800, 600, 400);
  doc.Info().SetScroll(50, -30);
  double cx, cy, x, y;
  doc.view.GetViewCenter(cx, cy);
  doc.view.ZoomInCentred(nullptr);
  doc.view.GetViewCenter(x, y);
  EXPECT_EQ(doc.Info().GetScale(), 1.5);
  EXPECT_NEAR(x, cx, 1e-9);
  EXPECT_NEAR(y, cy, 1e-9);
  // The "ZoomCenter" setting makes zooming at the pointer centred too.
  doc.system.SetZoomCenter(true);
  // The corner is far from the centre on purpose: zooming from 1.5 to 1 about it would move the
  // view centre by 100 canvas pixels across and about 67 down.
  doc.view.ZoomOutAt(nullptr, 0, 0);
  doc.view.GetViewCenter(x, y);
  EXPECT_EQ(doc.Info().GetScale(), 1);
  EXPECT_NEAR(x, cx, 1e-9);
  EXPECT_NEAR(y, cy, 1e-9);
}

}  // namespace
}  // namespace gesk
