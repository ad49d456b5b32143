/*
 * These tests check how a document is reduced into a thumbnail and how the navigator panel draws
 * and uses it. The first two render straight into an image and compare pixels. The panel tests
 * share a fixture whose resize leaves the thumbnail in the engine's work image 1, over which Draw
 * then lays a red frame marking the visible part of the canvas. Mouse input travels the other way,
 * from panel pixels through the thumbnail to canvas coordinates, and ends in a fake controller
 * that records the requests without moving the view.
 */
#include "view/MangaNaviView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "image/TileBlit.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/NaviController.h"

namespace gesk {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;

// Logs each request under a one-letter code. The value holds the percent for 'z', and the fast
// flag as 1 or 0 for 'c'; 'r' has no arguments, so its numbers stay 0.
struct TFakeController : INaviController {
  struct TCall {
    char what;
    double x, y, value;
  };
  std::vector<TCall> calls;
  void CenterViewOn(CWindowSurface*, double x, double y, bool fast) override {
    calls.push_back({'c', x, y, fast ? 1.0 : 0.0});
  }
  void ZoomByPercentAt(CWindowSurface*, double x, double y, double percent) override {
    calls.push_back({'z', x, y, percent});
  }
  void RestoreFullView(CWindowSurface*) override { calls.push_back({'r', 0, 0, 0}); }
};

TEST(RenderDocumentImage, CompositesAtThePowerOfTwoAndKeepsTheThumbnail) {
  TViewDocument doc(4000, 3000, 320, 240);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillRect(layer.GetTile32(), 0, 0, 4000, 3000, 0xFF2040C0);
  layer.RefreshAll();
  // An odd size and colour serve as a marker: work image 1 holds the navigator's thumbnail, so
  // rendering elsewhere must neither resize nor repaint it.
  doc.engine.GetWorkImage1().Resize(7, 5);
  doc.engine.GetWorkImage1().Fill(0xFF123456);

  CImage32 target(200, 150);
  RenderDocumentImage(doc.engine, target);
  // The target needs 200 / 4000 = 1/20, and the composite is made at the next larger power of two,
  // 1/16. That gives 250 x 187, with 187.5 cut down, which is then reduced to 200 x 150.
  EXPECT_DOUBLE_EQ(doc.engine.GetPreviewScale(), 1.0 / 16);
  EXPECT_EQ(doc.engine.GetWorkImage2().Width(), 250);
  EXPECT_EQ(doc.engine.GetWorkImage2().Height(), 187);
  EXPECT_TRUE(target.IsAll(0xFF2040C0));
  EXPECT_EQ(doc.engine.GetWorkImage1().Width(), 7);
  EXPECT_TRUE(doc.engine.GetWorkImage1().IsAll(0xFF123456));

  // Wider than the canvas: at scale 1, enlarged.
  TViewDocument small(40, 30, 64, 64);
  CImage32 big(80, 60);
  RenderDocumentImage(small.engine, big);
  EXPECT_DOUBLE_EQ(small.engine.GetPreviewScale(), 1.0);
  EXPECT_TRUE(big.IsAll(0xFFFFFFFF));  // an empty layer over white
}

TEST(RenderDocumentAtScale, OffsetsScaleAndOnlyExactMipScalesShow) {
  TViewDocument doc(256, 256, 64, 64);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillRect(layer.GetTile32(), 0, 0, 32, 32, 0xFF00A000);
  layer.SetOffset(64, 32);
  layer.RefreshAll();
  CImage32 t(64, 64);
  RenderDocumentAtScale(doc.view, t, 0.25);
  EXPECT_EQ(t.GetPixel(16, 8), 0xFF00A000u);  // (64, 32) x 1/4
  // The 32-pixel square becomes 8 pixels wide at 1/4, covering x 16 to 23 and y 8 to 15, so the
  // neighbours at 24 and 15 stay white.
  EXPECT_EQ(t.GetPixel(23, 15), 0xFF00A000u);
  EXPECT_EQ(t.GetPixel(24, 8), 0xFFFFFFFFu);
  EXPECT_EQ(t.GetPixel(15, 8), 0xFFFFFFFFu);
  // No mip level has scale 0.3, so the layer is left out and only the white ground remains.
  RenderDocumentAtScale(doc.view, t, 0.3);
  EXPECT_TRUE(t.IsAll(0xFFFFFFFF));
}

// A 400 x 300 canvas in a 320 x 240 view; the navigator 100 x 100 under a
// 10-pixel button row, so the thumbnail is 100 x 75 at (0, 13).
struct TNaviPage : TViewDocument {
  CMangaNaviView navi;
  CFakeWindowSurface panelWindow{100, 110};
  CFakeWindowSurface canvasWindow{320, 240};
  TFakeController controller;

  TNaviPage() : TViewDocument(400, 300, 320, 240) {
    navi.SetTopOffset(10);
    // The height passed includes the 10-pixel button row, which leaves 100 x 100 for the
    // thumbnail.
    navi.Resize(&view, 100, 110, false);
  }
};

// Searches the 3 x 3 pixels around a point, since a slanted line may be blended and its computed
// corner is rounded. A match needs full alpha and red with green and blue low, which rules out the
// white page.
bool HasRed(const CImage32& p, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if ((p.GetPixel(x + dx, y + dy) & 0xFFFF0000u) == kRed &&
          (p.GetPixel(x + dx, y + dy) & 0xFFFF) < 0x8080)
        return true;
  return false;
}

TEST(CMangaNaviView, FrameFollowsTheViewTurnedButNotMirrored) {
  TNaviPage page;
  EXPECT_EQ(page.engine.GetWorkImage1().Width(), 100);
  EXPECT_EQ(page.engine.GetWorkImage1().Height(), 75);
  int ox, oy;
  page.navi.GetThumbOrigin(&page.view, ox, oy);
  EXPECT_EQ(ox, 0);
  EXPECT_EQ(oy, 13);

  // Zoom 1, centred: the view shows canvas (40, 30)-(360, 270), a quarter
  // of that in the thumbnail.
  page.navi.Draw(&page.panelWindow, &page.view);
  const CImage32& p = page.navi.GetPanelImage();
  EXPECT_EQ(p.GetPixel(10, 13 + 7), kRed);
  // The right edge, canvas x 360, falls at 90 in the thumbnail, so 89 is the last column inside;
  // the row is 30 below the top edge, part way down the side.
  EXPECT_EQ(p.GetPixel(10 + 79, 13 + 7 + 30), kRed);
  // The presented rect is in window coordinates and starts below the button row, while the panel
  // image has its own origin there.
  EXPECT_EQ(page.panelWindow.LastPresent(), NRECT(0, 10, 100, 100));

  // Turned by 30 degrees: the corners turn about the centre.
  page.Info().SetAngle(30 * std::numbers::pi / 180);
  page.navi.Draw(&page.panelWindow, &page.view);
  // Copied so that the mirrored Draw below cannot change the picture it is compared with.
  const CImage32 turned(page.navi.GetPanelImage());
  // Half of the 320 x 240 view, as an offset from the canvas centre (200, 150). Dividing by 4 and
  // adding 13 rows takes the turned corner to the panel.
  Vector2d corner(-160, -120);
  corner.Rotate(30 * std::numbers::pi / 180);
  EXPECT_TRUE(HasRed(turned, int((200 + corner.x) / 4), int(13 + (150 + corner.y) / 4)));
  EXPECT_FALSE(HasRed(turned, 10, 13 + 7));

  page.Info().FlipMirror();
  page.navi.Draw(&page.panelWindow, &page.view);
  const CImage32& mirrored = page.navi.GetPanelImage();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(mirrored.GetPixel(x, y), turned.GetPixel(x, y));
}

TEST(CMangaNaviView, NothingWhileTheDocumentIsReshaped) {
  TNaviPage page;
  page.engine.SetReshaping(true);
  page.navi.Draw(&page.panelWindow, &page.view);
  EXPECT_EQ(page.panelWindow.PresentCount(), 0);
}

TEST(CMangaNaviView, DragsAskTheController) {
  TNaviPage page;
  // Left: centre on the canvas point under the pointer.
  page.navi.MouseDown(&page.panelWindow, &page.canvasWindow, &page.view, &page.controller, 50,
                      10 + 13 + 20, CMangaNaviView::kLeftButton);
  ASSERT_EQ(page.controller.calls.size(), 1u);
  EXPECT_EQ(page.controller.calls[0].what, 'c');
  EXPECT_EQ(page.controller.calls[0].x, 200);
  EXPECT_EQ(page.controller.calls[0].y, 80);
  page.navi.MouseUp(&page.panelWindow, &page.canvasWindow, &page.view, &page.controller);
  EXPECT_EQ(page.controller.calls.back().what, 'r');
  EXPECT_FALSE(page.navi.IsDragging());

  // Right: 10 pixels down zooms in by 10 % about the centre at the press.
  page.controller.calls.clear();
  page.navi.MouseDown(&page.panelWindow, &page.canvasWindow, &page.view, &page.controller, 50, 40,
                      CMangaNaviView::kRightButton);
  page.navi.MouseMove(&page.panelWindow, &page.canvasWindow, &page.view, &page.controller, 50, 50,
                      CMangaNaviView::kRightButton);
  ASSERT_EQ(page.controller.calls.size(), 2u);
  const auto& zoom = page.controller.calls[1];
  EXPECT_EQ(zoom.what, 'z');
  // Dragging down gives a negative percent: -10 makes the factor 1 + 0.1 = 1.1.
  EXPECT_DOUBLE_EQ(1 - zoom.value * 0.01, 1.1);
  EXPECT_EQ(zoom.x, 200);
  EXPECT_EQ(zoom.y, 150);
}

TEST(CMangaNaviView, PanelToCanvasWithoutAThumbnail) {
  TViewDocument doc(400, 300, 64, 64);
  CMangaNaviView navi;
  doc.engine.GetWorkImage1().Free();
  // Starting from -1 shows that the outputs are really written as 0 when there is no thumbnail to
  // divide by.
  double x = -1, y = -1;
  navi.PanelToCanvas(&doc.view, 10, 10, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  navi.PanelToCanvas(nullptr, 10, 10, x, y);
  EXPECT_EQ(x, 0);
}

}  // namespace
}  // namespace gesk
