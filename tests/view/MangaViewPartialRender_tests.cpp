// Partial renders, of painted rects as a live stroke asks for them and of
// any rect (inside the page, across its edge or off it), held against a
// fresh view's whole render of the same state: the picture, the window and
// the back image the same, pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "document/MangaAlign.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/TileBlit.h"
#include "platform/Platform.h"
#include "support/RandomDocument.h"
#include "support/ReferenceRandom.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using randomdoc::Rand;

// Where two images first differ, as text; empty when they are the same.
std::string Differs(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "size";
  for (int y = 0; y < a.Height(); ++y) {
    const uint32_t* p = a.RowAddress(y);
    const uint32_t* q = b.RowAddress(y);
    const uint32_t* m = std::mismatch(p, p + a.Width(), q).first;
    if (m == p + a.Width()) continue;
    const int x = int(m - p);
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d) %08x, fresh %08x", x, y, p[x], q[x]);
    return text;
  }
  return {};
}

// A document in a view of w x h.
struct TPartialView {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine doc{&align, &system};
  CMangaView view;
  CFakeWindowSurface window{1, 1};
  int vw = 0, vh = 0;
  int threads = 1;

  void Show(int w, int h, double zoom) {
    vw = w, vh = h;
    window.SetClientSize(w, h);
    view.SetEngine(&doc);
    view.Resize(w, h);
    view.GetViewInfo().SetZoom(zoom);
  }

  void Partial(const NRECT& r) { view.Render(&window, r.x, r.y, r.width, r.height, TPaintFlags()); }

  // What differs from a fresh view's whole render (at one thread); empty
  // when nothing.
  std::string Mismatch() {
    SetThreadCap(1);
    CMangaView fresh;
    fresh.SetRenderImagesReserved(false);
    fresh.SetFinishInBands(false);
    fresh.SetWorkBandRows(-1);
    CFakeWindowSurface freshWindow(vw, vh);
    fresh.SetEngine(&doc);
    fresh.Resize(vw, vh);
    const CMangaViewInfo& info = view.GetViewInfo();
    fresh.GetViewInfo().SetZoom(info.GetScale());
    fresh.GetViewInfo().SetScroll(info.GetScrollX(), info.GetScrollY());
    fresh.GetViewInfo().SetAngle(info.GetAngle());
    if (info.IsMirrored()) fresh.GetViewInfo().FlipMirror();
    fresh.Redraw(&freshWindow);
    SetThreadCap(threads);
    std::string d = Differs(view.GetCanvasImage(), fresh.GetCanvasImage());
    if (!d.empty()) return "picture " + d;
    d = Differs(window.Presented(), freshWindow.Presented());
    if (!d.empty()) return "window " + d;
    d = Differs(view.GetBackImage(), fresh.GetCanvasImage());
    return d.empty() ? d : "back image " + d;
  }
};

// A clear 32-bit layer of w x h at an offset, on top, its pyramids set up.
CMangaLayer& AddLayer(CMangaEngine& doc, int w, int h, int ofsx, int ofsy) {
  CMangaLayer& layer = *doc.GetLayers().Add();
  layer.SetDocument(&doc);
  layer.SetKind(kLayer32);
  layer.SetSize(w, h);
  layer.GetTile32().Resize(w, h);
  layer.GetMipmap32().SetSource(&layer.GetTile32());
  layer.GetProperties().ofsx = ofsx, layer.GetProperties().ofsy = ofsy;
  layer.RefreshAll();
  return layer;
}

// Cases seen to differ: a dab past the page's right or bottom edge on a
// layer larger than the page shows in the mip pixels of that edge, which
// reach past it (and, on a layer whose mip grid lies off the page's, in the
// one before); a grid line whose place lies a hair below a pixel edge,
// drawn again over a partial render.
TEST(CMangaViewPartialRender, EdgeMipPixelsAndGridLinesShowWhatAFreshViewShows) {
  struct {
    const char* what;
    double zoom;
    int cw, ch, vw, vh;
    int ofsx, ofsy;          // the larger layer's offset
    NRECT dab;               // on the canvas; empty: nothing painted
    double angle;            // and mirrored when negative
    double scrollX, scrollY;  // or centred on the rect when both are 0
    int gridX, gridY;         // pixel grid spacing; 0: no grid
  } const cases[] = {
      {"past the right edge", 0.0415625, 100, 50, 41, 33, 0, 0, {104, 20, 4, 4}, 0, 0, 0, 0, 0},
      {"past the bottom edge", 0.0415625, 100, 50, 41, 33, 0, 0, {30, 52, 5, 3}, 0, 0, 0, 0, 0},
      {"past the corner, layer grid off the page's", 0.0207813, 100, 50, 27, 19, -7, -3,
       {101, 51, 20, 12}, 0, 0, 0, 0, 0},
      {"past the right edge, unreduced", 0.0625, 100, 50, 40, 30, 0, 0, {102, 10, 4, 4}, 0, 0, 0,
       0, 0},
      {"past the bottom edge, turned and mirrored", 0.083125, 150, 75, 33, 47, 0, 0,
       {40, 77, 6, 4}, -std::numbers::pi / 2, 0, 0, 0, 0},
      {"grid line a hair above a pixel edge", 0.665, 275, 245, 99, 113, 0, 0, {229, 39, 22, 22},
       0, -80.7975, 42.2275, 62, 20},
  };
  for (const auto& c : cases) {
    TPartialView v;
    v.doc.ResetDocument(c.cw, c.ch);
    v.system.SetRulerShow(false);
    v.system.GetGridSettings().SetShow(c.gridX > 0);
    if (c.gridX > 0) v.system.GetGridSettings().SetPixelSpacing(c.gridX, c.gridY);
    CMangaLayer& layer = AddLayer(v.doc, c.cw + 40, c.ch + 40, c.ofsx, c.ofsy);
    v.doc.SetCurrentLayer(v.doc.GetLayerCount() - 1);
    v.Show(c.vw, c.vh, c.zoom);
    CMangaViewInfo& info = v.view.GetViewInfo();
    if (c.scrollX != 0 || c.scrollY != 0)
      info.SetScroll(c.scrollX, c.scrollY);
    else
      v.view.CenterOn(c.dab.x + c.dab.width / 2.0, c.dab.y + c.dab.height / 2.0);
    info.SetAngle(std::abs(c.angle));
    if (c.angle < 0) info.FlipMirror();
    v.view.Redraw(&v.window);
    ASSERT_EQ(v.Mismatch(), "") << c.what << ": whole render";
    // Painted as a stroke's dab is: on the layer's pixels, its pyramid
    // refreshed, the canvas rect rendered.
    const NRECT on(c.dab.x - c.ofsx, c.dab.y - c.ofsy, c.dab.width, c.dab.height);
    if (c.gridX == 0) {
      FillRect(layer.GetTile32(), on.x, on.y, on.width, on.height, 0xFF000000u);
      layer.RefreshMipmapsRect(on.x, on.y, on.width, on.height);
    }
    v.Partial(c.dab);
    EXPECT_EQ(v.Mismatch(), "") << c.what;
  }
}

// A placed curve guide: its points, frame and button bar are drawn over the
// picture once, where a partial render's rect lies as elsewhere. (The rects
// keep off the curve itself.)
TEST(CMangaViewPartialRender, CurveGuideFrameAndBarShowWhatAFreshViewShows) {
  TPartialView v;
  v.doc.ResetDocument(300, 200);
  v.system.SetRulerShow(false);
  v.align.SetSnapMode(CMangaAlign::kSnapCurve);
  v.align.curvePoints = {{40, 60}, {150, 120}, {260, 50}};
  v.Show(170, 130, 0.5);
  v.view.CenterOn(150, 90);
  v.view.Redraw(&v.window);
  ASSERT_EQ(v.Mismatch(), "");
  // Across the button bar, across the frame's left side, below the frame.
  const NRECT rects[] = {{100, 0, 20, 10}, {4, 76, 12, 8}, {250, 170, 10, 10}};
  for (const NRECT& r : rects) {
    v.Partial(r);
    EXPECT_EQ(v.Mismatch(), "") << "rect " << r.x << "," << r.y;
  }
}

// A random document in a view of any small size, at a zoom, turn, mirror,
// grid and thread count of its own, rendered whole and then in parts as an
// artist's dabs ask (and for rects that changed nothing), each render held
// against a fresh view.
struct TPartialCase : TPartialView {
  Rand rnd;
  std::string about;

  TPartialCase(uint32_t seed, double zoom) : rnd(seed) {
    randomdoc::MakeRandomDocument(rnd, doc, 520, 360);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
      CMangaLayer& l = *doc.GetLayer(i);
      l.GetMipmap32().SetSource(&l.GetTile32());
      l.GetMipmap8().SetSource(&l.GetTile8());
      l.GetMipmap1().SetSource(&l.GetTile1());
      // Screen bits made from the layer's values, as a stroke remakes them.
      if (l.GetType() == kLayer8 && l.GetHalftoneType() != 0)
        l.RebuildHalftoneRect(0, 0, l.GetWidth(), l.GetHeight());
      l.RefreshAll();
      // No object selected: handles are not what this looks at.
      l.GetVectorList().ClearFlags();
    }
    doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    system.SetRulerShow(rnd.Chance(20));
    system.SetCheckerBackground(rnd.Chance(25));
    TGridSettings& grid = system.GetGridSettings();
    grid.SetShow(rnd.Chance(50));
    if (rnd.Chance(50))
      grid.SetPixelSpacing(rnd.Int(3, 90), rnd.Int(3, 90));
    else if (rnd.Chance(50))
      grid.SetCmSpacing(rnd.Int(1, 30) / 10.0, rnd.Int(1, 30) / 10.0);
    Show(rnd.Int(7, 140), rnd.Int(7, 140), zoom);
    // Anywhere on the page or a little off it.
    view.CenterOn(rnd.Int(-60, doc.GetWidth() + 60), rnd.Int(-60, doc.GetHeight() + 60));
    CMangaViewInfo& info = view.GetViewInfo();
    const int turn = rnd.Int(0, 9);
    if (turn >= 6)
      info.SetAngle(turn == 6   ? std::numbers::pi / 2
                    : turn == 7 ? std::numbers::pi
                                : rnd.Int(1, 628) / 100.0);
    if (rnd.Chance(25)) info.FlipMirror();
    threads = rnd.Chance(50) ? 1 : 3;
    about = "seed " + std::to_string(seed) + " zoom " + std::to_string(zoom) + " view " +
            std::to_string(vw) + "x" + std::to_string(vh) + " canvas " +
            std::to_string(doc.GetWidth()) + "x" + std::to_string(doc.GetHeight()) + " angle " +
            std::to_string(info.GetAngle()) + " mirror " + std::to_string(info.IsMirrored()) +
            " grid " + std::to_string(grid.IsShown()) + " threads " + std::to_string(threads);
  }

  // A snap guide of the kinds drawn over the canvas, or a curve guide,
  // placed or being edited, anywhere on the page or off it.
  void Guides() {
    const int modes[] = {CMangaAlign::kSnapAxis, CMangaAlign::kSnapParallel,
                         CMangaAlign::kSnapConcentric, CMangaAlign::kSnapRadial,
                         CMangaAlign::kSnapCurve};
    const int mode = modes[rnd.Int(0, 4)];
    align.SetSnapMode(mode);
    align.editing = rnd.Chance(30) ? 1 : 0;
    align.parallelAngle = rnd.Int(0, 628) / 100.0;
    align.centreX = rnd.Int(-60, doc.GetWidth() + 60);
    align.centreY = rnd.Int(-60, doc.GetHeight() + 60);
    // Canvas points between pixels, in hundredths.
    const auto at = [&](int side) { return rnd.Int(-2000, (side + 20) * 100) / 100.0; };
    align.pointerX = at(doc.GetWidth());
    align.pointerY = at(doc.GetHeight());
    align.curvePoints.clear();
    for (int i = rnd.Int(2, 4); i > 0; --i)
      align.curvePoints.push_back({at(doc.GetWidth()), at(doc.GetHeight())});
    about += " guide " + std::to_string(mode) + " edited " + std::to_string(align.editing);
  }

  // A canvas rect inside the page, across its edge or wholly off it.
  NRECT AnyRect() {
    const int cw = doc.GetWidth(), ch = doc.GetHeight();
    const int w = rnd.Int(1, rnd.Chance(70) ? 60 : 300), h = rnd.Int(1, rnd.Chance(70) ? 60 : 300);
    switch (rnd.Int(0, 5)) {
      case 0:
        return NRECT(rnd.Chance(50) ? -w - rnd.Int(0, 50) : cw + rnd.Int(0, 50), rnd.Int(-50, ch),
                     w, h);
      case 1:
        return NRECT(rnd.Chance(50) ? -rnd.Int(0, w) : cw - rnd.Int(0, w),
                     rnd.Chance(50) ? rnd.Int(-h, ch) : ch - rnd.Int(0, h), w, h);
      default:
        return NRECT(rnd.Int(0, cw), rnd.Int(0, ch), w, h);
    }
  }

  // A dab of a random value on a raster layer, its pyramids refreshed; the
  // canvas rect it painted, or an empty one.
  NRECT Dab() {
    CMangaLayer& layer = *doc.GetLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    if (!layer.IsRaster()) return NRECT();
    const NRECT r(rnd.Int(-10, std::max(1, layer.GetWidth())),
                  rnd.Int(-10, std::max(1, layer.GetHeight())), rnd.Int(1, 50), rnd.Int(1, 50));
    randomdoc::PaintDab(rnd, layer, r);
    layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
    if (layer.GetType() == kLayer8) layer.RebuildHalftoneRect(r.x, r.y, r.width, r.height);
    return NRECT(r.x + layer.GetOffsetX(), r.y + layer.GetOffsetY(), r.width, r.height);
  }

  // A whole render, then partial ones, each checked; the first mismatch.
  std::string Run(int partials) {
    SetThreadCap(threads);
    view.Redraw(&window);
    std::string d = Mismatch();
    if (!d.empty()) return about + ": whole render: " + d;
    for (int i = 0; i < partials; ++i) {
      const bool painted = rnd.Chance(40);
      const NRECT r = painted ? Dab() : AnyRect();
      if (painted && r.IsEmpty()) continue;
      Partial(r);
      d = Mismatch();
      if (!d.empty())
        return about + ": " + (painted ? "painted " : "") + "partial " + std::to_string(i) +
               " of " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
               std::to_string(r.width) + "x" + std::to_string(r.height) + ": " + d;
    }
    return {};
  }
};

// Every zoom of the table, the deep levels reduced by 0.665 first.
TEST(CMangaViewPartialRender, RandomPartialRendersShowWhatAFreshViewShows) {
  const int cases = refrandom::Cases(3);
  const CMangaSystem system;
  const std::vector<double>& table = system.GetZoomTable();
  std::vector<double> zooms = {table[1], table[3], table[5], table[7], table[9]};
  for (const double z : table)
    if (std::find(zooms.begin(), zooms.end(), z) == zooms.end()) zooms.push_back(z);
  int failed = 0;
  for (size_t k = 0; k < zooms.size() && failed < 10; ++k) {
    for (int c = 0; c < cases && failed < 10; ++c) {
      TPartialCase probe(uint32_t(1 + k * 100000 + c), zooms[k]);
      const std::string d = probe.Run(12);
      if (!d.empty()) {
        ADD_FAILURE() << d;
        ++failed;
      }
    }
  }
  SetThreadCap(0);
}

// The same with a snap guide (the screen-fixed net, parallel lines,
// concentric rings, rays) or a curve guide over the canvas: their lines are
// those of the whole picture inside each partial render's rect, to the
// pixel, and the rest of the picture is left as it is.
TEST(CMangaViewPartialRender, RandomPartialRendersWithGuidesShowWhatAFreshViewShows) {
  const TToolState saved = GetToolState();
  GetToolState().kind = TToolState::kBrushKind;
  const int cases = refrandom::Cases(2);
  const CMangaSystem system;
  const std::vector<double>& table = system.GetZoomTable();
  int failed = 0;
  for (size_t k = 0; k < table.size() && failed < 10; ++k) {
    for (int c = 0; c < cases && failed < 10; ++c) {
      TPartialCase probe(uint32_t(7 + k * 100000 + c), table[k]);
      probe.Guides();
      const std::string d = probe.Run(12);
      if (!d.empty()) {
        ADD_FAILURE() << d;
        ++failed;
      }
    }
  }
  GetToolState() = saved;
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
