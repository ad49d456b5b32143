#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "support/ViewDocument.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

constexpr uint32_t kGrey = 0xFF808080;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

// The base colour with a line of the colour blended over it.
uint32_t Over(uint32_t base, uint32_t colour, int opacity) {
  CImage32 p(1, 1);
  p.Fill(base);
  p.BlendVLine(0, 0, 0, colour, opacity);
  return p.GetPixel(0, 0);
}

// A view whose last render drew the canvas at render scale g from (0, 0) of
// a grey image covering the canvas, as a render at `zoom` does.
struct TGuidePage : TViewDocument {
  CImage32 image;

  TGuidePage(int w, int h, double zoom) : TViewDocument(w, h, 600, 400) {
    Info().SetZoom(zoom);
    const TRenderScales t = RenderScalesFor(zoom);
    view.SetRenderScales(t.g, t.l);
    view.SetCanvasOrigin(0, 0);
    image.Resize(int(w * t.g) + 2, int(h * t.g) + 2);
    image.Fill(kGrey);
  }
  TGridSettings& Grid() { return system.GetGridSettings(); }
  NRECT Whole() const { return NRECT(0, 0, image.Width(), image.Height()); }
};

TEST(CMangaViewGrid, PixelGridEmphasisesEveryPeriodAndItsSquare) {
  struct Case {
    int period, line, opacity;
  } cases[] = {
      {8, 1, 32},  {8, 7, 32}, {8, 8, 64},   {8, 16, 64},    {8, 64, 112},    {8, 128, 112},
      {1, 5, 112}, {0, 8, 32}, {-3, 64, 32}, {65536, 8, 32}, {46341, 64, 32},
  };
  for (const Case& c : cases) {
    // Zoom 6 draws at render scale 8: canvas pixel i at x = 8 i.
    TGuidePage page(130, 10, 6);
    page.Grid().SetShow(false);
    page.Grid().SetZoomEnabled(true);
    page.Grid().SetZoom(c.period);
    page.view.DrawGrid(page.image, page.Whole());
    SCOPED_TRACE(testing::Message() << "period " << c.period << " line " << c.line);
    EXPECT_EQ(page.image.GetPixel(8 * c.line, 3), Over(kGrey, kBlack, c.opacity));
    EXPECT_EQ(page.image.GetPixel(8 * c.line + 1, 3), Over(kGrey, kWhite, c.opacity));
    EXPECT_EQ(page.image.GetPixel(8 * c.line + 4, 3), kGrey);
    // Rows likewise, their twins below.
    if (c.line <= 10) {
      EXPECT_EQ(page.image.GetPixel(3, 8 * c.line), Over(kGrey, kBlack, c.opacity));
      EXPECT_EQ(page.image.GetPixel(3, 8 * c.line + 1), Over(kGrey, kWhite, c.opacity));
    }
  }
  // Below zoom 6 the pixel grid is not drawn.
  TGuidePage page(130, 10, 5);
  page.Grid().SetShow(false);
  page.view.DrawGrid(page.image, page.Whole());
  EXPECT_EQ(page.image.GetPixel(8 * 8, 3), kGrey);
}

TEST(CMangaViewGrid, SkipGridHidesTheGridWhileASnapModeIsOn) {
  for (int mode = 0; mode <= 6; ++mode)
    for (bool skip : {false, true}) {
      TGuidePage page(400, 300, 1);
      page.Grid().SetPixelSpacing(50, 50);
      page.system.SetSkipGrid(skip);
      page.align.SetSnapMode(mode);
      page.view.DrawGrid(page.image, page.Whole());
      const bool shown = !skip || mode == 0;
      EXPECT_EQ(page.image.GetPixel(50, 7) != kGrey, shown) << "mode " << mode << " skip " << skip;
    }
}

TEST(CMangaViewGrid, PixelSpacingsDarkenEveryTenthLineAndHoldToTheClip) {
  TGuidePage page(400, 300, 1);
  page.Grid().SetPixelSpacing(20, 30);
  page.view.DrawGrid(page.image, NRECT(0, 0, 300, 200));
  EXPECT_EQ(page.image.GetPixel(20, 7), Over(kGrey, kBlue, 32));
  EXPECT_EQ(page.image.GetPixel(200, 7), Over(kGrey, kBlue, 64));
  EXPECT_EQ(page.image.GetPixel(7, 30), Over(kGrey, kBlue, 32));
  EXPECT_EQ(page.image.GetPixel(21, 7), kGrey);
  // Columns right of the clip and rows below it are left out.
  EXPECT_EQ(page.image.GetPixel(320, 7), kGrey);
  EXPECT_EQ(page.image.GetPixel(7, 210), kGrey);
}

// Part of the grid drawn over a picture that already shows the whole grid
// but for that part (a changed part of the canvas put back): every pixel
// inside it as the whole grid draws it, none outside touched. Pixel and
// centimetre grids and the pixel grid with its white twins, the canvas
// placed off the image's corner, parts inside, across the edges, on a line
// and outside.
TEST(CMangaViewGrid, APartDrawsThePixelsOfTheWholeGridThere) {
  struct Grid {
    double zoom;
    int unit;  // 0 pixels, 1 centimetres
  } const grids[] = {{1, 0}, {0.5, 1}, {0.25, 1}, {6, 0}};
  const NRECT parts[] = {NRECT(0, 0, 1, 1),     NRECT(37, 21, 90, 60), NRECT(-15, 40, 60, 300),
                         NRECT(100, 0, 1, 400), NRECT(60, 100, 400, 1), NRECT(250, 150, 200, 200),
                         NRECT(500, 500, 20, 20)};
  for (const Grid& g : grids) {
    TGuidePage page(300, 200, g.zoom);
    if (g.unit == 0)
      page.Grid().SetPixelSpacing(20, 30);
    else
      page.Grid().SetCmSpacing(1.0, 1.0);
    page.view.SetCanvasOrigin(3.5, -2.25);
    CImage32 whole(page.image.Width(), page.image.Height());
    for (int y = 0; y < whole.Height(); ++y)
      for (int x = 0; x < whole.Width(); ++x)
        whole.RowAddress(y)[x] = 0xFF000000u | uint32_t(x * 7919 + y * 131);
    CImage32 base;
    base.CopyFrom(whole);
    const NRECT clip(2, 1, whole.Width() - 5, whole.Height() - 3);
    page.view.DrawGrid(whole, clip);
    for (const NRECT& part : parts) {
      // The picture with the whole grid, but the part's pixels from the base.
      CImage32 image;
      image.CopyFrom(whole);
      NRECT in;
      in.Intersect(part, NRECT(0, 0, image.Width(), image.Height()));
      if (in.width > 0 && in.height > 0)
        image.CopyRect(in.x, in.y, base, in.x, in.y, in.width, in.height);
      page.view.DrawGridPart(image, clip, part);
      int x = -1, y = 0;
      for (; y < image.Height() && x < 0; ++y) {
        const uint32_t* p = image.RowAddress(y);
        const uint32_t* q = whole.RowAddress(y);
        if (!std::equal(p, p + image.Width(), q))
          x = int(std::mismatch(p, p + image.Width(), q).first - p);
      }
      EXPECT_EQ(x, -1) << "zoom " << g.zoom << " part " << part.x << "," << part.y << " "
                       << part.width << "x" << part.height << " at " << x << "," << y - 1;
    }
  }
}

// The grid drawn through a copy of a work-image rect (in place when the rect
// is the whole image) where the canvas's last grid line falls on the
// image's last column and row: the same pixels as the grid drawn over the
// rect alone in a larger image, where that line is not the last.
TEST(CMangaViewGrid, GridThroughACopyEndingOnItsLastLineDrawsThePlainGrid) {
  struct TThroughCopy : CMangaView {
    using TDraw = void (CMangaView::*)(const NRECT&, bool, const NRECT&, bool);
    static TDraw Draw() { return &TThroughCopy::DrawOverlaysOver; }
  };
  struct Grid {
    double zoom;
    int spacing;  // canvas pixels; the pixel grid with its white twins at zoom 8
  } const grids[] = {{2, 10}, {1, 20}, {8, 1}};
  for (const Grid& g : grids) {
    TGuidePage page(60, 40, g.zoom);
    page.Grid().SetPixelSpacing(g.spacing, g.spacing);
    page.Grid().SetZoomEnabled(true);
    page.Grid().SetZoom(5);
    const double ox = 3.5, oy = 2.25;
    page.view.SetCanvasOrigin(ox, oy);
    const double scale = RenderScalesFor(g.zoom).g;
    const int w = int(std::floor(60 * scale + ox)) + 1, h = int(std::floor(40 * scale + oy)) + 1;
    CImage32 base(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        base.RowAddress(y)[x] = 0xFF000000u | uint32_t(x * 7919 + y * 131);
    for (const NRECT& r : {NRECT(0, 0, w, h), NRECT(5, 3, w - 5, h - 3), NRECT(w - 1, 0, 1, h),
                           NRECT(0, h - 1, w, 1)}) {
      CImage32 larger(w + 3, h + 3);
      larger.Fill(0xFF202020);
      larger.CopyRect(0, 0, base, 0, 0, w, h);
      page.view.DrawGridPart(larger, r, r);
      CImage32 want(w, h);
      want.CopyRect(0, 0, larger, 0, 0, w, h);
      CImage32& work = page.view.GetWorkImage();
      ASSERT_TRUE(work.Resize(w, h));
      work.CopyRect(0, 0, base, 0, 0, w, h);
      (page.view.*TThroughCopy::Draw())(r, false, r, true);
      bool lastLines = false;
      for (int y = 0; y < h; ++y) lastLines |= want.GetPixel(w - 1, y) != base.GetPixel(w - 1, y);
      for (int x = 0; x < w; ++x) lastLines |= want.GetPixel(x, h - 1) != base.GetPixel(x, h - 1);
      EXPECT_TRUE(lastLines) << "zoom " << g.zoom;
      int mismatches = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) mismatches += work.GetPixel(x, y) != want.GetPixel(x, y);
      EXPECT_EQ(mismatches, 0) << "zoom " << g.zoom << " rect " << r.x << "," << r.y << " "
                               << r.width << "x" << r.height;
    }
  }
}

TEST(CMangaViewGrid, CentimetreGridAddsMillimetresPastAHundredViewPixels) {
  // 600 dpi: 236.2 canvas pixels a centimetre; at zoom 0.5 and 0.4 the
  // canvas is drawn at render scale 0.5 (118.1 work pixels a centimetre).
  for (double zoom : {0.5, 0.4}) {
    TGuidePage page(1000, 600, zoom);
    page.Grid().SetCmSpacing(1.0, 1.0);
    page.view.DrawGrid(page.image, page.Whole());
    const bool mm = zoom == 0.5;
    SCOPED_TRACE(zoom);
    EXPECT_EQ(page.image.GetPixel(11, 5), mm ? Over(kGrey, kBlue, 32) : kGrey);
    EXPECT_EQ(page.image.GetPixel(59, 5), mm ? Over(kGrey, kBlue, 48) : kGrey);
    const uint32_t cm = Over(kGrey, kBlue, 64);
    EXPECT_EQ(page.image.GetPixel(118, 5), mm ? Over(cm, kBlue, 32) : cm);
    EXPECT_EQ(page.image.GetPixel(5, 118), mm ? Over(cm, kBlue, 32) : cm);
  }
}

TEST(CMangaViewGuides, ConcentricRingsLieStepTimesRenderScaleApart) {
  // Zoom 3 renders at scale 4 and reduces by 0.75: rings 4 x 30 work
  // pixels apart are 3 x 30 view pixels apart.
  TGuidePage page(300, 200, 3);
  page.align.SetSnapMode(CMangaAlign::kSnapConcentric);
  page.align.centreX = 100;
  page.align.centreY = 100;
  page.view.DrawSnapGuides(page.image, page.Whole(), false);
  for (int k = 1; k <= 3; ++k) {
    const int x = 400 + 120 * k;
    EXPECT_EQ(page.image.GetPixel(x, 400), Over(kGrey, kRed, 128)) << "ring " << k;
    EXPECT_EQ(page.image.GetPixel(x + 1, 400), Over(kGrey, kWhite, 128)) << "ring " << k;
    EXPECT_EQ(page.image.GetPixel(x - 60, 400), kGrey) << "ring " << k;
  }
  // The centre is a small cross.
  EXPECT_NE(page.image.GetPixel(400, 397), kGrey);
  EXPECT_NE(page.image.GetPixel(397, 400), kGrey);
}

TEST(CMangaViewGuides, SnapGuidesOnlyForStrokeToolsCurveGuideForEveryTool) {
  const TToolState saved = GetToolState();
  for (int tool : {TToolState::kBrushKind, TToolState::kTransformKind}) {
    GetToolState().kind = tool;
    TGuidePage page(300, 200, 1);
    page.align.SetSnapMode(CMangaAlign::kSnapAxis);
    page.view.DrawSnapGuides(page.image, page.Whole(), false);
    const bool stroke = tool == TToolState::kBrushKind;
    EXPECT_EQ(page.image.GetPixel(100, 5) != kGrey, stroke);
    // Never in a cached paint.
    page.image.Fill(kGrey);
    page.view.DrawSnapGuides(page.image, page.Whole(), true);
    EXPECT_EQ(page.image.GetPixel(100, 5), kGrey);

    page.align.SetSnapMode(CMangaAlign::kSnapCurve);
    page.align.curvePoints = {{20, 20}, {100, 60}, {180, 20}};
    CImage32& view = page.view.GetCanvasImage();
    view.Fill(kGrey);
    page.view.DrawCurveGuides(view, NRECT(0, 0, view.Width(), view.Height()), false);
    EXPECT_GT(page.view.GetDrawnCurveGuide().curvePath.size(), 2u);
    EXPECT_FALSE(page.view.GetDrawnCurveGuide().panelRect.IsEmpty());
  }
  GetToolState() = saved;
}

// Another view of the document, at another zoom, draws the curve guide in
// its own pixels: the path and the button bar the first view drew stay
// where it drew them.
TEST(CMangaViewGuides, EachViewKeepsTheCurveGuideItDrew) {
  TGuidePage page(300, 200, 1);
  page.align.SetSnapMode(CMangaAlign::kSnapCurve);
  page.align.curvePoints = {{20, 20}, {100, 60}, {180, 20}};
  CImage32& picture = page.view.GetCanvasImage();
  page.view.DrawCurveGuides(picture, NRECT(0, 0, picture.Width(), picture.Height()), false);
  const CMangaView::TDrawnCurveGuide first = page.view.GetDrawnCurveGuide();
  ASSERT_FALSE(first.curvePath.empty());
  const auto same = [](const std::vector<CVector2<double>>& a,
                       const std::vector<CVector2<double>>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const auto& p, const auto& q) { return p.x == q.x && p.y == q.y; });
  };

  CMangaView other;
  other.SetEngine(&page.engine);
  other.Resize(200, 150);
  other.GetViewInfo().SetZoom(2);
  other.GetViewInfo().SetAngle(0.5);
  CImage32& otherPicture = other.GetCanvasImage();
  other.DrawCurveGuides(otherPicture, NRECT(0, 0, otherPicture.Width(), otherPicture.Height()),
                        false);
  const CMangaView::TDrawnCurveGuide& second = other.GetDrawnCurveGuide();
  ASSERT_FALSE(second.curvePath.empty());
  EXPECT_FALSE(same(second.curvePath, first.curvePath));
  EXPECT_NE(second.panelRect, first.panelRect);

  const CMangaView::TDrawnCurveGuide& kept = page.view.GetDrawnCurveGuide();
  EXPECT_TRUE(same(kept.curvePath, first.curvePath));
  EXPECT_EQ(kept.panelRect, first.panelRect);
  EXPECT_EQ(kept.rotateButton, first.rotateButton);
}

TEST(CMangaViewGuides, AxisNetContinuesAcrossPartialImages) {
  TGuidePage page(400, 300, 1);
  page.align.SetSnapMode(CMangaAlign::kSnapAxis);
  page.view.DrawSnapGuides(page.image, page.Whole(), false);
  // A partial render draws into a temporary image of its rect.
  const int qx = 130, qy = 70;
  CImage32 part(150, 120);
  part.Fill(kGrey);
  page.view.SetSubImageOffset(qx, qy);
  page.view.DrawSnapGuides(part, NRECT(0, 0, 150, 120), false);
  int differ = 0;
  for (int y = 0; y < 119; ++y)
    for (int x = 0; x < 149; ++x)
      differ += part.GetPixel(x, y) != page.image.GetPixel(qx + x, qy + y);
  EXPECT_EQ(differ, 0);
}

TEST(CMangaViewGuides, FourPlacedPointsSetTheVanishingPoint) {
  struct Case {
    CVector2<double> p[4];
    int count, x, y;
  } cases[] = {
      {{{0, 0}, {10, 10}, {0, 40}, {10, 30}}, 4, 20, 20},
      {{{0, 0}, {10, 10}, {0, 5}, {10, 15}}, 0, 7, 7},  // parallel: placing starts again
  };
  for (const Case& c : cases) {
    TGuidePage page(300, 200, 1);
    page.align.SetSnapMode(CMangaAlign::kSnapRadial);
    page.align.perspectiveReady = 1;
    page.align.vanishCount = 4;
    page.align.centreX = page.align.centreY = 7;
    for (int k = 0; k < 4; ++k) page.align.vanishPoints[k] = c.p[k];
    page.view.DrawSnapGuides(page.image, page.Whole(), false);
    EXPECT_EQ(page.align.vanishCount, c.count);
    EXPECT_EQ(page.align.perspectiveReady, c.count ? 1 : 0);
    EXPECT_EQ(page.align.centreX, c.x);
    EXPECT_EQ(page.align.centreY, c.y);
  }
}

// The layer's objects' outlines built, then their selected ones' handles
// drawn on a grey picture of the 200 x 200 view.
CImage32& HandlesDrawn(TViewDocument& doc, CMangaLayer& layer) {
  doc.view.GetWorkImage().Resize(200, 200);
  doc.view.RenderVectorLayers(false, -1);
  CImage32& picture = doc.view.GetCanvasImage();
  picture.Fill(kGrey);
  doc.view.DrawSelectedObjectHandles(&layer);
  return picture;
}

TEST(CMangaViewGuides, SelectedObjectsGetHandlesSwappedWhenSeveral) {
  TViewDocument doc(200, 200, 200, 200, kLayerVector);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  CMangaVector& a = *doc.engine.InsertVectorObject(&layer, 0);
  a.GetProp().kind = 1;
  a.GetRect() = NRECT(40, 40, 60, 20);
  CMangaVector& b = *doc.engine.InsertVectorObject(&layer, 1);
  b.SetLine({{20, 120}, {120, 120}, {120, 160}}, false, 1.0, 1);  // its handles are joined
  layer.GetVectorList().SetCurrent(0);
  CImage32& picture = HandlesDrawn(doc, layer);
  // Zoom 1, centred: canvas and view coincide. A handle is a black 6 x 6
  // square with a white 4 x 4 one inside.
  EXPECT_EQ(picture.GetPixel(38, 38), kBlack);
  EXPECT_EQ(picture.GetPixel(40, 40), kWhite);
  EXPECT_EQ(picture.GetPixel(43, 43), kBlack);
  EXPECT_EQ(picture.GetPixel(70, 40), kWhite);  // the top edge's middle
  EXPECT_EQ(picture.GetPixel(55, 40), kGrey);   // rectangles show no edges
  EXPECT_EQ(picture.GetPixel(20, 120), kGrey);  // not selected

  layer.GetVectorList().SetFlag(1, true);
  picture.Fill(kGrey);
  doc.view.DrawSelectedObjectHandles(&layer);
  EXPECT_EQ(picture.GetPixel(40, 40), kBlack);
  EXPECT_EQ(picture.GetPixel(38, 38), kWhite);
  EXPECT_NE(picture.GetPixel(45, 120), kGrey);  // the line's handles joined
}

// Which selected objects join their handles with edges: paths and curved
// polygons do; rectangles, frames and straight polygons show them alone.
// Each object starts at (20, 120) and runs right along y = 120 to x = 120,
// so an edge passes (45, 120), clear of every handle.
TEST(CMangaViewGuides, OnlyPathsAndCurvedPolygonsJoinTheirHandles) {
  const std::vector<CVector2<double>> points = {{20, 120}, {120, 120}, {120, 160}};
  const struct {
    const char* what;
    void (*make)(CMangaVector&, const std::vector<CVector2<double>>&);
    bool joined;
  } cases[] = {
      {"line", [](CMangaVector& v, const auto& p) { v.SetLine(p, false, 1.0, 1); }, true},
      {"curved polygon", [](CMangaVector& v, const auto& p) { v.SetPolygon(p, true, 1.0); }, true},
      {"straight polygon", [](CMangaVector& v, const auto& p) { v.SetPolygon(p, false, 1.0); },
       false},
      {"frame path", [](CMangaVector& v, const auto& p) { v.SetFramePath(p, 1); }, false},
      {"frame rect", [](CMangaVector& v, const auto&) { v.SetFrameRect(20, 120, 100, 40, 1); },
       false},
  };
  for (const auto& c : cases) {
    TViewDocument doc(200, 200, 200, 200, kLayerVector);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    c.make(*doc.engine.InsertVectorObject(&layer, 0), points);
    layer.GetVectorList().SetCurrent(0);
    const CImage32& picture = HandlesDrawn(doc, layer);
    EXPECT_EQ(picture.GetPixel(20, 120), kWhite) << c.what;  // a handle
    EXPECT_EQ(picture.GetPixel(45, 120) != kGrey, c.joined) << c.what;
  }
}

TEST(OverlayDrawing, GuideLineTwinLiesAlongTheMinorAxisAndClips) {
  CImage32 image(20, 20);
  image.Fill(kGrey);
  DrawGuideLine(image, 2, 5, 12, 7, kRed, kWhite, 255);
  EXPECT_EQ(image.GetPixel(2, 5), kRed);
  EXPECT_EQ(image.GetPixel(2, 6), kWhite);
  DrawGuideLine(image, 15, 2, 16, 12, kRed, kWhite, 255);
  EXPECT_EQ(image.GetPixel(15, 2), kRed);
  EXPECT_EQ(image.GetPixel(16, 2), kWhite);

  image.Fill(kGrey);
  DrawGuideLineClipped(image, NRECT(5, 0, 5, 20), -100, 10, 100, 10, kRed, kWhite, 255);
  EXPECT_EQ(image.GetPixel(4, 10), kGrey);
  EXPECT_EQ(image.GetPixel(5, 10), kRed);
  EXPECT_EQ(image.GetPixel(9, 10), kRed);
  EXPECT_EQ(image.GetPixel(10, 10), kGrey);
  DrawGuideLineClipped(image, NRECT(5, 0, 5, 5), -100, 10, 100, 10, kBlue, kWhite, 255);
  EXPECT_EQ(image.GetPixel(7, 10), kRed);
}

}  // namespace
}  // namespace gesk
