#include "view/AntsDrawing.h"

#include <gtest/gtest.h>

#include <numbers>

#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kBack = 0xFF336699;
constexpr double kDeg = std::numbers::pi / 180;

// The outline of a whole w x h mask drawn at `scale` and `angle` with the
// canvas origin at (ox, oy) of a 120 x 100 image.
CImage32 DrawWhole(int w, int h, double scale, double angle, int ox, int oy, int phase = 0) {
  CImageTile8 mask;
  mask.Resize(w, h);
  CSelectionAnts ants;
  ants.BuildFull(mask);
  ants.SetPlacement(0, 0, angle, scale, false);
  ants.SetClip(0, 0, 120, 100);
  CImage32 image(120, 100);
  image.Fill(kBack);
  DrawAntsToImage(ants, image, phase, kWhite, kBlack, ox, oy);
  return image;
}

bool Drawn(const CImage32& image, int x, int y) { return image.GetPixel(x, y) != kBack; }

TEST(AntsDrawing, RightAndBottomEdgesLieOnePixelInside) {
  const CImage32 p = DrawWhole(20, 10, 1, 0, 5, 5);
  for (int y = 5; y < 15; ++y) {
    EXPECT_TRUE(Drawn(p, 5, y)) << y;
    EXPECT_TRUE(Drawn(p, 24, y)) << y;
    EXPECT_FALSE(Drawn(p, 25, y)) << y;
  }
  for (int x = 5; x < 25; ++x) {
    EXPECT_TRUE(Drawn(p, x, 5)) << x;
    EXPECT_TRUE(Drawn(p, x, 14)) << x;
    EXPECT_FALSE(Drawn(p, x, 15)) << x;
  }
}

TEST(AntsDrawing, SegmentLengthFollowsTheZoom) {
  CImageTile8 mask;
  mask.Resize(10, 10);
  struct {
    double scale;
    int pixels;
  } const cases[] = {{4, 12}, {1, 3}, {0.25, 2}, {2.5, 9}};
  for (const auto& c : cases) {
    // Vertical segments at x = 1, 2 and 5; at zoom 0.25 the first two fall
    // on the same pixel.
    CSelectionAnts ants;
    ants.BuildRect(mask, 0, 0, 0, 0);
    for (const int x : {1, 2, 5}) ants.AddSegment(x, 2, 1);
    ants.SetPlacement(0, 0, 0, c.scale, false);
    CImage32 image(60, 60);
    image.Fill(kBack);
    DrawAntsToImage(ants, image, 0, kWhite, kBlack, 10, 10);
    int n = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 60; ++x) n += Drawn(image, x, y);
    EXPECT_EQ(n, c.pixels) << c.scale;
  }
}

// Four white, four black along the outline, shifted by the phase; still so
// with the view turned a quarter.
TEST(AntsDrawing, DashesAlternateAndMarch) {
  for (const double angle : {0.0, -90 * kDeg}) {
    for (const int phase : {0, 1, 5}) {
      const CImage32 p = DrawWhole(1, 40, 1, angle, 50, 50, phase);
      // The left edge: down the view unturned, along it turned.
      std::vector<uint32_t> run;
      for (int i = 0; i < 40; ++i) {
        const uint32_t v = angle == 0 ? p.GetPixel(50, 50 + i) : p.GetPixel(50 + i, 50);
        ASSERT_NE(v, kBack) << angle << " " << i;
        run.push_back(v);
      }
      for (int i = 0; i < 40; ++i) {
        const int c = 50 + i;
        EXPECT_EQ(run[i], ((phase + c) & 4) ? kBlack : kWhite) << angle << " " << phase << " " << i;
      }
    }
  }
}

// The view's outline: straight into the window's overlay, never over the
// rulers, none during a free transform or quick mask.
struct TAntsPage : TViewDocument {
  CFakeWindowSurface window{160, 120};
  TAntsPage() : TViewDocument(200, 150, 160, 120) {
    system.SetRulerShow(true);
    FillRect(engine.GetCurrentSelection()->GetMask(), 0, 0, 200, 150, 255);
    engine.GetCurrentSelection()->GetAnts().Build(engine.GetCurrentSelection()->GetMask());
    view.Redraw(&window);
  }
  int OverlayPixels(const NRECT& r) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
      for (int x = r.x; x < r.x + r.width; ++x)
        n += window.PixelAt(x, y) != window.Presented().GetPixel(x, y);
    return n;
  }
};

TEST(CMangaViewAnts, OverlayOutsideTheRulers) {
  // The canvas's top-left at (10, 10), its edges running under the rulers;
  // at zoom 4 turned, segments that start inside reach back over them.
  struct {
    double angle, zoom, sx, sy;
  } const cases[] = {{0, 0.5, -20, -12.5},
                     {30 * kDeg, 0.5, -20, -12.5},
                     {90 * kDeg, 4, 330, 250},
                     {240 * kDeg, 4, 330, 250},
                     {320 * kDeg, 4, 330, 250}};
  for (const auto& c : cases) {
    TAntsPage page;
    page.Info().SetAngle(c.angle);
    page.Info().SetZoom(c.zoom);
    page.Info().SetScroll(c.sx, c.sy);
    page.view.Redraw(&page.window);
    page.view.DrawAnts(&page.window, 3, 0, 0, false, false);
    EXPECT_GT(page.OverlayPixels(NRECT(20, 20, 140, 100)), 0) << c.angle << " " << c.zoom;
    EXPECT_EQ(page.OverlayPixels(NRECT(0, 0, 160, 20)), 0) << c.angle << " " << c.zoom;
    EXPECT_EQ(page.OverlayPixels(NRECT(0, 0, 20, 120)), 0) << c.angle << " " << c.zoom;
  }
}

TEST(CMangaViewAnts, WhenTheOutlineShows) {
  struct {
    const char* name;
    int display;
    bool forced, transform, quickMask, allowed;
    bool shown;
  } const cases[] = {
      {"ants", 1, false, false, false, true, true},
      {"ants and tint", 3, false, false, false, true, true},
      {"tint only", 2, false, false, false, true, false},
      {"tint only, dragging", 2, true, false, false, true, true},
      {"free transform", 1, true, true, false, true, false},
      {"quick mask", 1, true, false, true, true, false},
      {"not allowed", 1, true, false, false, false, false},
  };
  for (const auto& c : cases) {
    TAntsPage page;
    page.view.SetZoomCentred(&page.window, 0.5);
    page.system.SetSelectionDisplay(c.display);
    page.system.SetQuickMask(c.quickMask);
    page.system.SetAntsEnabled(c.allowed);
    if (c.transform) page.view.BeginTransform();
    page.view.DrawAnts(&page.window, 0, 0, 0, c.forced, false);
    EXPECT_EQ(page.OverlayPixels(NRECT(0, 0, 160, 120)) > 0, c.shown) << c.name;
  }
}

TEST(CMangaViewAnts, LongOutlinesGoThroughAPicture) {
  TAntsPage page;
  CSelectionAnts& ants = page.engine.GetCurrentSelection()->GetAnts();
  for (int i = 0; i < 20000; ++i) ants.AddSegment(100, 75, 1);
  const int presents = page.window.PresentCount();
  CImage32 back(page.view.GetBackImage());

  // Through the back image, which takes the picture and the outline.
  page.view.DrawAnts(&page.window, 0, 0, 0, false, false);
  EXPECT_EQ(page.window.PresentCount(), presents + 1);
  EXPECT_TRUE(page.window.Overlay().IsEmpty());
  EXPECT_NE(page.window.Presented().GetPixel(80, 60), back.GetPixel(80, 60));
  EXPECT_EQ(page.view.GetBackImage().GetPixel(80, 60), page.window.Presented().GetPixel(80, 60));

  // Through a copy of the back image (the layer preview), which stays.
  page.view.GetBackImage().Fill(0xFF00FF00);
  page.view.DrawAnts(&page.window, 0, 0, 0, false, true);
  EXPECT_TRUE(page.view.GetBackImage().IsAll(0xFF00FF00));
  EXPECT_EQ(page.window.Presented().GetPixel(10, 10), 0xFF00FF00u);
  EXPECT_NE(page.window.Presented().GetPixel(80, 60), 0xFF00FF00u);
}

}  // namespace
}  // namespace gesk
