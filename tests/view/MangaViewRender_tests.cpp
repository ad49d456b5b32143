#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "base/Parallel.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/AffineBlit.h"
#include "image/TileBlit.h"
#include "support/ReferenceRandom.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr uint32_t kAround = 0xFF707070;
constexpr double kDeg = std::numbers::pi / 180;

// A canvas of a colour per pixel (so that any misplaced pixel shows) in a
// 320 x 240 view, rulers and grid off unless a test turns them on.
struct TRenderPage : TViewDocument {
  CFakeWindowSurface window{320, 240};

  explicit TRenderPage(int w = 900, int h = 700) : TViewDocument(w, h, 320, 240) {
    system.SetRulerShow(false);
    system.SetCheckerBackground(false);
    system.GetGridSettings().SetShow(false);
    CImageTile32& tiles = engine.GetCurrentLayer()->GetTile32();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) tiles.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4099 + y * 97));
    engine.GetCurrentLayer()->RefreshAll();
  }
  // Paints a rect of the layer and refreshes its pyramid.
  void Paint(int x, int y, int w, int h, uint32_t colour) {
    FillRect(engine.GetCurrentLayer()->GetTile32(), x, y, w, h, colour);
    engine.GetCurrentLayer()->RefreshRect(x, y, w, h);
  }
  CImage32 Picture() { return CImage32(view.GetCanvasImage()); }
  CImage32 FullRender() {
    view.Redraw(&window);
    return Picture();
  }
  void Render(int x, int y, int w, int h, uint8_t cached = 0, uint8_t refresh = 0,
              uint8_t fast = 0) {
    TPaintFlags f;
    f.cached = cached, f.refresh = refresh, f.fast = fast;
    view.Render(&window, x, y, w, h, f);
  }
};

int CountDifferent(const CImage32& a, const CImage32& b, const NRECT& r) {
  int n = 0;
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, a.Height()); ++y)
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, a.Width()); ++x)
      n += a.GetPixel(x, y) != b.GetPixel(x, y);
  return n;
}

TEST(CMangaViewRender, ScalesOfTheZoom) {
  struct {
    double zoom;
    int level;
    double s, g, l;
  } const cases[] = {
      {3, 0, 1, 4, 0.75}, {64, 0, 1, 64, 1}, {0.3, 1, 0.5, 0.5, 0.6}, {1, 0, 1, 1, 1}};
  for (const auto& c : cases) {
    TRenderPage page(200, 150);
    page.Info().SetZoom(c.zoom);
    page.view.Redraw(&page.window);
    EXPECT_EQ(page.view.GetRenderLevel(), c.level) << c.zoom;
    EXPECT_DOUBLE_EQ(page.view.GetRenderMipScale(), c.s) << c.zoom;
    EXPECT_DOUBLE_EQ(page.view.GetRenderScale(), c.g) << c.zoom;
    EXPECT_DOUBLE_EQ(page.view.GetFinalScale(), c.l) << c.zoom;
  }
}

TEST(CMangaViewRender, FullRenderPlacesTheCanvasAndGreysTheRest) {
  TRenderPage page;
  // Canvas pixel (450, 350) lies under the view centre at zoom 1.
  const CImage32 p = page.FullRender();
  double px, py;
  page.view.CanvasToScreen(450, 350, px, py);
  EXPECT_EQ(p.GetPixel(int(px), int(py)),
            page.engine.GetCurrentLayer()->GetTile32().GetPixel(450, 350));
  EXPECT_EQ(page.window.Presented().GetPixel(int(px), int(py)), p.GetPixel(int(px), int(py)));
  EXPECT_EQ(page.window.LastPresent(), NRECT(0, 0, 320, 240));

  // Scrolled fully out, at any zoom and angle, only the colour around.
  for (double angle : {0.0, 30 * kDeg}) {
    page.Info().SetAngle(angle);
    page.Info().SetScroll(5000, 0);
    const CImage32 out = page.FullRender();
    EXPECT_TRUE(out.IsAll(kAround)) << angle;
  }
}

// The window's first expose presents the view before anything painted it,
// and an expose after a resize before the next paint: either shows what a
// full render shows, never what the picture's memory held.
TEST(CMangaViewRender, APresentBeforeAnyPaintShowsAFullRender) {
  for (const bool resizedAfterAPaint : {false, true}) {
    TRenderPage page;
    if (resizedAfterAPaint) {
      page.FullRender();
      page.Info().SetAngle(30 * kDeg);
      page.view.Resize(300, 220);
    }
    page.view.Present(&page.window);
    // What a view of the same page and size shows after its first render.
    TRenderPage fresh;
    if (resizedAfterAPaint) {
      fresh.Info().SetAngle(30 * kDeg);
      fresh.view.Resize(300, 220);
    }
    fresh.view.Redraw(&fresh.window);
    // The window is larger than a resized view; outside it stays what it was.
    const NRECT shown = resizedAfterAPaint ? NRECT(0, 0, 300, 220) : NRECT(0, 0, 320, 240);
    EXPECT_EQ(CountDifferent(page.window.Presented(), fresh.window.Presented(), shown), 0)
        << (resizedAfterAPaint ? "resized after a paint" : "never painted");
  }
}

// A picture not drawn for the view's document reaches the window only as a
// full render of it: an expose or a partial render after the view was
// switched to another document of the same size, a hand press (a cached
// paint that keeps the picture on screen) after a resize; the picture's
// memory holds a marker.
TEST(CMangaViewRender, APictureNotDrawnForTheDocumentIsNeverShown) {
  constexpr uint32_t kMarker = 0xFFFF00FF;
  const struct {
    const char* name;
    bool switched;
    std::function<void(TRenderPage&)> show;
  } cases[] = {
      {"expose after a switch", true, [](TRenderPage& p) { p.view.Present(&p.window); }},
      {"partial render after a switch", true, [](TRenderPage& p) { p.Render(400, 300, 30, 20); }},
      {"hand press after a resize", false,
       [](TRenderPage& p) { p.Render(0, 0, 0, 0, /*cached=*/1, /*refresh=*/1); }},
  };
  for (const auto& c : cases) {
    TRenderPage page, other;
    other.Paint(0, 0, 900, 700, 0xFF2040C0);
    page.FullRender();
    if (c.switched) {
      page.view.SetEngine(&other.engine);
    } else {
      page.view.Resize(320, 240);
      page.view.GetCanvasImage().Fill(kMarker);
    }
    c.show(page);
    TRenderPage fresh;
    if (c.switched) fresh.Paint(0, 0, 900, 700, 0xFF2040C0);
    fresh.view.Redraw(&fresh.window);
    const NRECT all(0, 0, 320, 240);
    EXPECT_EQ(CountDifferent(page.window.Presented(), fresh.window.Presented(), all), 0) << c.name;
    // A later expose shows the same.
    page.view.Present(&page.window);
    EXPECT_EQ(CountDifferent(page.window.Presented(), fresh.window.Presented(), all), 0) << c.name;
  }
}

// While the document is reshaped a view never drawn shows the colour around
// the canvas, not its memory; the first expose after shows the full render.
TEST(CMangaViewRender, ANeverDrawnViewShowsTheSurroundWhileReshaped) {
  TRenderPage page;
  page.view.GetCanvasImage().Fill(0xFFFF00FF);
  page.engine.SetReshaping(true);
  page.view.Paint(&page.window, TPaintFlags());
  EXPECT_TRUE(page.window.Presented().IsAll(kAround));
  page.view.Present(&page.window);
  EXPECT_TRUE(page.window.Presented().IsAll(kAround));
  page.engine.SetReshaping(false);
  page.view.Present(&page.window);
  TRenderPage fresh;
  fresh.view.Redraw(&fresh.window);
  EXPECT_EQ(
      CountDifferent(page.window.Presented(), fresh.window.Presented(), NRECT(0, 0, 320, 240)), 0);
}

TEST(CMangaViewRender, PartialRenderMatchesAFullRenderInItsRect) {
  // Zoom 1 and 0.5, the grid and the screen-fixed guide net on, the rulers
  // shown over a rect that reaches under them; and enlarged (2, and 8 with
  // the pixel grid), where the partial render draws grid and guides over a
  // copy of its rect and the full one over the whole work image.
  const TToolState saved = GetToolState();
  GetToolState().kind = TToolState::kBrushKind;
  for (double zoom : {1.0, 0.5, 2.0, 8.0}) {
    TRenderPage page;
    page.system.SetRulerShow(true);
    page.system.GetGridSettings().SetShow(true);
    page.system.GetGridSettings().SetPixelSpacing(10, 10);
    page.system.GetGridSettings().SetZoomEnabled(true);
    page.align.SetSnapMode(CMangaAlign::kSnapAxis);
    page.Info().SetZoom(zoom);
    page.view.Redraw(&page.window);
    const CImage32 rulersBefore = page.Picture();

    double x0, y0;
    page.view.ScreenToCanvas(10, 10, x0, y0);
    // Within the view at every zoom.
    const NRECT edit(int(x0) + 2, int(y0) + 3, zoom > 1 ? 25 : 61, zoom > 1 ? 18 : 45);
    page.Paint(edit.x, edit.y, edit.width, edit.height, 0xFF10C020);
    const int presents = page.window.PresentCount();
    page.Render(edit.x, edit.y, edit.width, edit.height);
    const CImage32 partial = page.Picture();
    NRECT V;
    page.view.GetScreenRectOfCanvasRect(edit.x, edit.y, edit.width, edit.height, 0,
                                        page.view.GetRenderScale(), V);
    EXPECT_EQ(page.window.PresentCount(), presents + 1);
    EXPECT_TRUE(page.window.LastPresent().ContainsRect(V)) << zoom;
    if (zoom >= 1) {
      EXPECT_EQ(page.window.LastPresent(), V) << zoom;
    }
    V = page.window.LastPresent();
    EXPECT_EQ(CountDifferent(rulersBefore, partial, NRECT(0, 0, 320, 20)), 0) << zoom;
    EXPECT_EQ(CountDifferent(rulersBefore, partial, NRECT(0, 0, 20, 240)), 0) << zoom;
    EXPECT_GT(CountDifferent(rulersBefore, partial, V), 0) << zoom;

    const CImage32 full = page.FullRender();
    EXPECT_EQ(CountDifferent(partial, full, V), 0) << zoom;
  }
  GetToolState() = saved;
}

// Upright and smooth, the picture is what the general transform draws
// from the work image: reduced and enlarged zooms, the canvas larger than
// the view and inside it, bare, with the grid, with the screen-fixed guide
// net, which lies on the colour around the canvas too, and with the base
// point's cross at the canvas corner, whose squares reach past the canvas.
TEST(CMangaViewRender, AnUprightSmoothPictureIsTheGeneralTransformOfTheWorkImage) {
  const TToolState saved = GetToolState();
  GetToolState().kind = TToolState::kBrushKind;
  for (const int side : {900, 120})
    for (const double zoom : {0.665, 0.3325, 0.0831, 1.5, 3.0})
      for (const int overlay : {0, 1, 2, 3}) {
        TRenderPage page(side, side * 3 / 4);
        page.system.GetGridSettings().SetShow(overlay == 1);
        page.system.GetGridSettings().SetPixelSpacing(10, 10);
        if (overlay == 2) page.align.SetSnapMode(CMangaAlign::kSnapAxis);
        if (overlay == 3) {
          page.align.basePoint = {0.0, 0.0};
          page.view.SetBasePointCursor(true);
        }
        page.Info().SetZoom(zoom);
        const CImage32 picture = page.FullRender();
        const CImage32& work = page.view.GetWorkImage();
        CImage32 want(picture);
        TransformImageRect(want, NRECT(0, 0, 320, 240), work, 0, page.view.GetFinalScale(), true,
                           1, 1, work.Width() / 2, work.Height() / 2);
        EXPECT_EQ(CountDifferent(picture, want, NRECT(0, 0, 320, 240)), 0)
            << "canvas " << side << " zoom " << zoom << " overlay " << overlay;
      }
  GetToolState() = saved;
}

TEST(CMangaViewRender, PartialRendersFallBackToFull) {
  TRenderPage page(4000, 3200);
  page.view.Redraw(&page.window);
  // From 2048 x 2048 mip pixels.
  page.Render(0, 0, 3000, 3000);
  EXPECT_EQ(page.window.LastPresent(), NRECT(0, 0, 320, 240));
  page.Render(1900, 1500, 100, 100);
  EXPECT_NE(page.window.LastPresent(), NRECT(0, 0, 320, 240));
  // After the view moved since the last full render.
  page.Info().ScrollBy(7, 0);
  page.Render(1900, 1500, 100, 100);
  EXPECT_EQ(page.window.LastPresent(), NRECT(0, 0, 320, 240));
  // Outside the canvas a partial render draws nothing.
  const int presents = page.window.PresentCount();
  page.Render(5000, 0, 10, 10);
  EXPECT_EQ(page.window.PresentCount(), presents);
}

// The hand tool: a press builds the scroll image where the view shows it,
// moves under 256 pixels shift it, compositing no more than the strips they
// bring into view, from 256 pixels it is made anew. Every cached picture
// equals a full render of the same scroll, so the picture follows the drag
// whichever way the view is turned or mirrored.
TEST(CMangaViewRender, HandDragShiftsTheScrollImage) {
  struct {
    double angle;
    bool mirror;
  } const cases[] = {{0, false}, {0, true}, {90 * kDeg, false}, {180 * kDeg, true}};
  for (const auto& c : cases) {
    TRenderPage page(1400, 1100);
    page.Info().SetAngle(c.angle);
    if (c.mirror) page.Info().FlipMirror();
    page.view.Resize(320, 240);
    page.view.Redraw(&page.window);
    for (const int d : {40, 255}) {
      page.Info().SetScroll(0, 0);
      page.Render(0, 0, 0, 0, 1, 1, 0);  // press
      const int64_t composites = page.view.GetComposeCount();
      const int originX = page.view.GetScrollImageOriginX();
      const int originY = page.view.GetScrollImageOriginY();
      page.Info().SetScroll(d, -d / 2);
      page.Render(0, 0, 0, 0, 1);
      EXPECT_LE(page.view.GetComposeCount() - composites, 2) << c.angle << " " << d;
      // Shifted, not made anew.
      EXPECT_EQ(page.view.GetScrollImageOriginX(), originX) << c.angle << " " << d;
      EXPECT_EQ(page.view.GetScrollImageOriginY(), originY) << c.angle << " " << d;
      const CImage32 cached = page.Picture();

      const CImage32 full = page.FullRender();

      EXPECT_EQ(CountDifferent(cached, full, NRECT(0, 0, 320, 240)), 0)
          << c.angle << " mirror " << c.mirror << " shift " << d;
    }
    const int64_t composites = page.view.GetComposeCount();
    page.Info().SetScroll(256, 0);
    page.Render(0, 0, 0, 0, 1);
    EXPECT_GT(page.view.GetComposeCount(), composites);
    EXPECT_GT(page.view.GetCacheHitPercent(), 0);
    page.Render(0, 0, 0, 0, 1);  // shows the new scroll image
    const CImage32 cached = page.Picture();
    const CImage32 full = page.FullRender();
    EXPECT_EQ(CountDifferent(cached, full, NRECT(0, 0, 320, 240)), 0) << c.angle;
  }
}

// Smoothing shows as mixed colours on a canvas of black and white pixels.
TEST(CMangaViewRender, SmoothingByAngleAndPaint) {
  const auto mixes = [](const CImage32& p) {
    for (int y = 0; y < p.Height(); ++y)
      for (int x = 0; x < p.Width(); ++x) {
        const uint32_t v = p.GetPixel(x, y);
        if (v != 0xFF000000 && v != 0xFFFFFFFF && v != kAround) return true;
      }
    return false;
  };
  TRenderPage page(600, 500);
  CImageTile32& tiles = page.engine.GetCurrentLayer()->GetTile32();
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 600; ++x) tiles.SetPixel(x, y, (x + y) % 2 ? 0xFF000000 : 0xFFFFFFFF);
  page.engine.GetCurrentLayer()->RefreshAll();

  page.Info().SetAngle(90 * kDeg);
  EXPECT_FALSE(mixes(page.FullRender()));
  page.Info().SetAngle(45 * kDeg);
  EXPECT_TRUE(mixes(page.FullRender()));
  page.view.FastPaint(&page.window);
  EXPECT_FALSE(mixes(page.Picture()));
  page.Render(0, 0, 0, 0, 1, 1, 0);
  page.Info().ScrollBy(3, 0);
  page.Render(0, 0, 0, 0, 1);
  EXPECT_FALSE(mixes(page.Picture()));
}

TEST(CMangaViewRender, CacheTilesLeastRecentlyUsedAndClearedOnChange) {
  TRenderPage page(1200, 1200);
  page.view.AllocCacheEntries(2);
  bool hit = false;
  const auto tile = [&](int x) {
    page.view.GetCacheTile(NRECT(x, 0, 256, 256), 0, 1.0, hit, true);
    return hit;
  };
  EXPECT_FALSE(tile(0));
  EXPECT_FALSE(tile(256));
  EXPECT_TRUE(tile(0));
  EXPECT_FALSE(tile(512));  // replaces the tile at 256, used longest ago
  EXPECT_TRUE(tile(0));
  EXPECT_FALSE(tile(256));

  // The same change counter keeps the tiles; any other one empties them.
  page.view.ClearScrollCacheOnChange(0);
  EXPECT_TRUE(tile(256));
  page.view.ClearScrollCacheOnChange(1);
  EXPECT_FALSE(tile(256));
  page.view.ClearScrollCacheOnChange(1);
  EXPECT_TRUE(tile(256));

  page.view.AllocCacheEntries(0);
  EXPECT_EQ(page.view.GetCacheTile(NRECT(0, 0, 256, 256), 0, 1.0, hit, true), nullptr);
}

TEST(CMangaViewRender, ReshapingOnlyPresents) {
  TRenderPage page;
  page.view.Redraw(&page.window);
  const int64_t composites = page.view.GetComposeCount();
  page.engine.SetReshaping(true);
  page.view.Redraw(&page.window);
  page.engine.SetReshaping(false);
  EXPECT_EQ(page.view.GetComposeCount(), composites);
}

// The free-transform box: its handles after a full render and over a
// partial one's rect as a full render draws them there, with or without
// the quick mask, the rest of the picture left as it was (the box's edges
// blend, and are not drawn over themselves); none after a cached one.
TEST(CMangaViewRender, TransformBoxAfterFullRenders) {
  TRenderPage page;
  FillRect(page.engine.GetCurrentSelection()->GetMask(), 420, 320, 60, 40, 255);
  page.view.BeginTransform();
  const NRECT box = page.view.GetFloatingBox();
  double x, y;
  page.view.CanvasToScreen(box.x, box.y, x, y);
  const auto handle = [&] {
    const CImage32& p = page.view.GetCanvasImage();
    return p.GetPixel(int(x), int(y)) == 0xFFFFFFFF &&
           p.GetPixel(int(x) - 2, int(y) - 2) == 0xFF000000;
  };
  page.view.Redraw(&page.window);
  EXPECT_TRUE(handle());
  const CImage32 whole = page.Picture();
  // The box's bottom edge, far from the rect drawn again.
  const NRECT far(int(x) + 8, int(y) + box.height - 4, box.width - 16, 8);
  for (const bool quickMask : {false, true}) {
    page.system.SetQuickMask(quickMask);
    page.Render(box.x - 4, box.y - 4, 8, 8);
    EXPECT_TRUE(handle()) << quickMask;
    EXPECT_EQ(CountDifferent(page.Picture(), whole, far), 0) << quickMask;
  }
  page.view.FastPaint(&page.window);
  EXPECT_FALSE(handle());
}

// A mirrored full render writes every view pixel, at any zoom and turn,
// cached or not: the view's picture is filled with a marker first. At
// zooms whose pixels fall on whole source pixels and at right angles it is
// the unmirrored picture flipped left to right.
TEST(CMangaViewRender, MirroredRenderCoversTheViewAndFlipsIt) {
  constexpr uint32_t kMarker = 0xFFFF00FF;
  struct {
    double zoom, angle;
    bool flipsExactly;
  } const cases[] = {{1, 0, true},          {0.5, 0, true},          {0.25, 0, true},
                     {2, 0, true},          {0.5, 90 * kDeg, true},  {1, 180 * kDeg, true},
                     {0.3, 0, false},       {3, 0, false},           {1, 30 * kDeg, false},
                     {2, 45 * kDeg, false}, {0.3, 270 * kDeg, false}};
  for (const auto& c : cases) {
    for (const uint8_t cached : {0, 1}) {
      TRenderPage page;
      page.Info().SetZoom(c.zoom);
      page.Info().SetAngle(c.angle);
      page.Info().SetScroll(7, -5);
      const auto render = [&] {
        if (cached) {
          page.Render(0, 0, 0, 0, 1, 1, 0);  // renders the scroll image
          page.view.GetCanvasImage().Fill(kMarker);
          page.Render(0, 0, 0, 0, 1);  // shows it
        } else {
          page.view.GetCanvasImage().Fill(kMarker);
          page.view.Redraw(&page.window);
        }
        return page.Picture();
      };
      const CImage32 plain = render();
      page.Info().FlipMirror();
      const CImage32 mirrored = render();
      int markers = 0, unflipped = 0;
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) {
          markers += mirrored.GetPixel(x, y) == kMarker;
          unflipped += mirrored.GetPixel(x, y) != plain.GetPixel(319 - x, y);
        }
      EXPECT_EQ(markers, 0) << c.zoom << " " << c.angle << " cached " << int(cached);
      if (c.flipsExactly) {
        EXPECT_EQ(unflipped, 0) << c.zoom << " " << c.angle << " cached " << int(cached);
      }
    }
  }
}

// Up to zoom 1 the grid is drawn over the work image in place; over an
// enlarged canvas, into a copy of the work image's rect of the canvas, its
// lines found from the canvas origin moved by that rect (which rounds a line
// that lies a hair off a pixel edge as the copy sees it). Whole renders
// keep both, at random origins, sizes, pixel and centimetre spacings, turns,
// mirrors and thread counts: the work image is the same render without the
// grid with the grid drawn so over it.
TEST(CMangaViewRender, WholeRendersPlaceTheGridWhereItsCopyPutsIt) {
  const CMangaSystem settings;
  const std::vector<double>& table = settings.GetZoomTable();
  std::vector<double> enlarged, other;
  for (const double z : table) (z > 1 ? enlarged : other).push_back(z);
  std::mt19937 rnd(2417);
  const auto below = [&](int n) { return int(rnd() % uint32_t(n)); };
  const int cases = refrandom::Cases(160);
  int failed = 0;
  for (int c = 0; c < cases && failed < 5; ++c) {
    // Every other case above zoom 1.
    const std::vector<double>& zooms = c % 2 == 0 ? enlarged : other;
    const double z = zooms[size_t(below(int(zooms.size())))];
    const int cw = 20 + below(140), ch = 20 + below(140);
    const int vw = 8 + below(120), vh = 8 + below(120);
    TViewDocument d(cw, ch, vw, vh);
    CFakeWindowSurface window(vw, vh);
    d.system.SetRulerShow(false);
    CImageTile32& tiles = d.engine.GetCurrentLayer()->GetTile32();
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) tiles.SetPixel(x, y, 0xFF000000u | uint32_t(x * 4099 + y * 97));
    d.engine.GetCurrentLayer()->RefreshAll();
    // At 254 dpi a millimetre is 10 pixels, and its lines' places are
    // products that miss whole numbers by a hair.
    d.engine.SetDpi(below(2) == 0 ? 254 * (1 + below(2)) : 72 + below(600));
    TGridSettings& grid = d.system.GetGridSettings();
    if (below(2) == 0) {
      const int pixelSpacingX = 1 + below(40);
      const int pixelSpacingY = 1 + below(40);
      grid.SetPixelSpacing(pixelSpacingX, pixelSpacingY);
    } else {
      grid.SetUnit(1);
      const double cmSpacingX = below(3) == 0 ? 1.0 : (1 + below(30)) / 10.0;
      const double cmSpacingY = below(3) == 0 ? 1.0 : (1 + below(30)) / 10.0;
      grid.SetCmSpacing(cmSpacingX,
                        cmSpacingY);
    }
    grid.SetZoomEnabled(below(2) == 0);
    grid.SetZoom(below(12));
    CMangaViewInfo& info = d.Info();
    info.SetZoom(z);
    // Scrolls of a few decimals, or ones that place the canvas a hair off
    // a whole work pixel (as steps of a tenth summed up do).
    d.view.Redraw(&window);
    const double l = z / d.view.GetRenderScale();
    const auto scroll = [&] {
      const int k = below(4001) - 2000;
      return below(2) == 0 ? k / 4.0 : k * 0.1 * 10 * l;
    };
    const double scrollX = scroll();
    const double scrollY = scroll();
    info.SetScroll(scrollX, scrollY);
    const int turn = below(8);
    if (turn >= 5)
      info.SetAngle(turn == 5 ? std::numbers::pi / 2 : turn == 6 ? std::numbers::pi : 0.3);
    if (below(4) == 0) info.FlipMirror();
    const int threads = below(2) == 0 ? 1 : 3;
    SetThreadCap(threads);
    const std::string about = "case " + std::to_string(c) + " zoom " + std::to_string(z) +
                              " canvas " + std::to_string(cw) + "x" + std::to_string(ch) +
                              " view " + std::to_string(vw) + "x" + std::to_string(vh) +
                              " threads " + std::to_string(threads);

    grid.SetShow(false);
    const bool pixelGrid = z >= 6 && grid.IsZoomEnabled();
    if (pixelGrid) grid.SetZoomEnabled(false);
    d.view.Redraw(&window);
    CImage32 expected(d.view.GetWorkImage());
    grid.SetShow(true);
    grid.SetZoomEnabled(pixelGrid || grid.IsZoomEnabled());
    d.view.Redraw(&window);
    const CImage32& work = d.view.GetWorkImage();

    const NRECT I = d.view.GetFullRenderCanvasRect();
    const double g = d.view.GetRenderScale();
    const double s = z > 1 ? 1 : g;
    const double ox = d.view.GetCanvasOriginX(), oy = d.view.GetCanvasOriginY();
    NRECT r;
    if (I.width > 0 && I.height > 0) {
      const NRECT placed(int(I.x * g) + int(std::floor(ox)), int(I.y * g) + int(std::floor(oy)),
                         std::max(1, int(I.width * s)), std::max(1, int(I.height * s)));
      if (z <= 1) {
        d.view.DrawGrid(expected, placed);
      } else {
        const NRECT grown(placed.x, placed.y, int(placed.width * g), int(placed.height * g));
        r.Intersect(grown, NRECT(0, 0, expected.Width(), expected.Height()));
      }
    }
    if (r.width > 0 && r.height > 0) {
      CImage32 copy(r.width, r.height);
      copy.CopyRect(0, 0, expected, r.x, r.y, r.width, r.height);
      d.view.SetCanvasOrigin(ox - r.x, oy - r.y);
      d.view.DrawGrid(copy, NRECT(0, 0, r.width, r.height));
      d.view.SetCanvasOrigin(ox, oy);
      expected.CopyImage(r.x, r.y, copy);
    }
    const int differ =
        work.Width() == expected.Width() && work.Height() == expected.Height()
            ? CountDifferent(work, expected, NRECT(0, 0, work.Width(), work.Height()))
            : -1;
    if (differ != 0) {
      ADD_FAILURE() << about << ": " << differ << " pixels differ";
      ++failed;
    }
  }
  SetThreadCap(0);
}

TEST(CMangaViewRender, RightAnglesAndScreenRects) {
  EXPECT_FALSE(CMangaView::IsOffRightAngle(0));
  EXPECT_FALSE(CMangaView::IsOffRightAngle(90.05 * kDeg));
  EXPECT_FALSE(CMangaView::IsOffRightAngle(360 * kDeg));
  EXPECT_TRUE(CMangaView::IsOffRightAngle(90.2 * kDeg));
  EXPECT_TRUE(CMangaView::IsOffRightAngle(45 * kDeg));

  TRenderPage page(200, 200);
  NRECT r;
  page.view.GetScreenRectOfCanvasRect(90, 90, 20, 10, 0, 1, r);
  EXPECT_EQ(r, NRECT(149, 104, 22, 22));  // centre (160, 115), side 22
  page.view.GetScreenRectOfCanvasRect(90, 90, 20, 10, 30 * kDeg, 1, r);
  EXPECT_EQ(r.width, int(20 * std::sqrt(2.0) + 2));
}

}  // namespace
}  // namespace gesk
