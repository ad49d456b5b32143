// Partial renders, of painted rects as a live stroke asks for them and of
// any rect (inside the page, across its edge or off it), held against a
// fresh view's whole render of the same state: the picture, the window and
// the back image the same, pixel for pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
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
    fresh.SetBasePointCursor(view.IsBasePointCursor());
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
// one before).
TEST(CMangaViewPartialRender, EdgeMipPixelsShowWhatAFreshViewShows) {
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

// A random document's layers made ready to show: pyramids built, screen
// bits made from the values as a stroke remakes them, and no object
// selected (handles are not what these look at).
void ReadyLayers(CMangaEngine& doc) {
  for (int i = 0; i < doc.GetLayerCount(); ++i) {
    CMangaLayer& l = *doc.GetLayer(i);
    l.GetMipmap32().SetSource(&l.GetTile32());
    l.GetMipmap8().SetSource(&l.GetTile8());
    l.GetMipmap1().SetSource(&l.GetTile1());
    if (l.GetType() == kLayer8 && l.GetHalftoneType() != 0)
      l.RebuildHalftoneRect(0, 0, l.GetWidth(), l.GetHeight());
    l.RefreshAll();
    l.GetVectorList().ClearFlags();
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
    ReadyLayers(doc);
    doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    system.SetRulerShow(rnd.Chance(20));
    system.SetCheckerBackground(rnd.Chance(25));
    TGridSettings& grid = system.GetGridSettings();
    grid.SetShow(rnd.Chance(50));
    if (rnd.Chance(50)) {
      const int pixelSpacingX = rnd.Int(3, 90);
      const int y = rnd.Int(3, 90);
      grid.SetPixelSpacing(pixelSpacingX, y);
    } else if (rnd.Chance(50)) {
      const double cmSpacingX = rnd.Int(1, 30) / 10.0;
      const double y = rnd.Int(1, 30) / 10.0;
      grid.SetCmSpacing(cmSpacingX, y);
    }
    const int w = rnd.Int(7, 140);
    const int h = rnd.Int(7, 140);
    Show(w, h, zoom);
    // Anywhere on the page or a little off it.
    const int centerOnX = rnd.Int(-60, doc.GetWidth() + 60);
    const int y = rnd.Int(-60, doc.GetHeight() + 60);
    view.CenterOn(centerOnX, y);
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
      case 0: {
        const int x = rnd.Chance(50) ? -w - rnd.Int(0, 50) : cw + rnd.Int(0, 50);
        const int y = rnd.Int(-50, ch);
        return NRECT(x, y, w, h);
      }
      case 1: {
        const int x = rnd.Chance(50) ? -rnd.Int(0, w) : cw - rnd.Int(0, w);
        const int y = rnd.Chance(50) ? rnd.Int(-h, ch) : ch - rnd.Int(0, h);
        return NRECT(x, y, w, h);
      }
      default: {
        const int x = rnd.Int(0, cw);
        const int y = rnd.Int(0, ch);
        return NRECT(x, y, w, h);
      }
    }
  }

  // A dab of a random value on a raster layer, its pyramids refreshed; the
  // canvas rect it painted, or an empty one.
  NRECT Dab() {
    CMangaLayer& layer = *doc.GetLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    if (!layer.IsRaster()) return NRECT();
    const int rX = rnd.Int(-10, std::max(1, layer.GetWidth()));
    const int rY = rnd.Int(-10, std::max(1, layer.GetHeight()));
    const int w = rnd.Int(1, 50);
    const int h = rnd.Int(1, 50);
    const NRECT r(rX,
                  rY, w, h);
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


// A random document in a small view with the grid, the rulers, the checker
// and one kind of snap or curve guide chosen at random, its objects left
// unselected (handles are drawn apart from the canvas).
struct TGuideScene : TPartialView {
  std::string what;

  TGuideScene(Rand& rnd, double zoom, int largest = 150) {
    system.SetRulerShow(rnd.Chance(30));
    system.SetCheckerBackground(rnd.Chance(30));
    TGridSettings& grid = system.GetGridSettings();
    grid.SetShow(rnd.Chance(60));
    if (rnd.Chance(50)) {
      const int pixelSpacingX = rnd.Int(3, 90);
      const int y = rnd.Int(3, 90);
      grid.SetPixelSpacing(pixelSpacingX, y);
    } else {
      const double cmSpacingX = rnd.Int(1, 20) / 10.0;
      const double y = rnd.Chance(50) ? 1.0 : rnd.Int(1, 20) / 10.0;
      grid.SetCmSpacing(cmSpacingX, y);
    }
    grid.SetZoomEnabled(rnd.Chance(50));
    // Above zoom 1 a small page, so that the view shows its edges.
    const int most = zoom > 1 ? std::max(8, int(240 / zoom)) : 420;
    randomdoc::MakeRandomDocument(rnd, doc, most, most * 4 / 5);
    ReadyLayers(doc);
    doc.SetCurrentLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    const int w = rnd.Int(7, largest);
    const int h = rnd.Int(7, largest);
    Show(w, h, zoom);
    CMangaViewInfo& info = view.GetViewInfo();
    const int centerOnX = rnd.Int(-20, doc.GetWidth() + 20);
    const int y = rnd.Int(-20, doc.GetHeight() + 20);
    view.CenterOn(centerOnX, y);
    // Scroll origins off whole pixels round lines either way.
    if (rnd.Chance(50)) {
      const double scrollX = info.GetScrollX() + rnd.Int(0, 999) / 1000.0;
      const double y = info.GetScrollY() + rnd.Int(0, 999) / 1000.0;
      info.SetScroll(scrollX, y);
    }
    const int turn = rnd.Int(0, 3);
    if (turn == 1) info.SetAngle(std::numbers::pi / 2);
    if (turn == 2) info.SetAngle(std::numbers::pi);
    if (turn == 3) info.SetAngle(rnd.Int(1, 628) / 100.0);
    if (rnd.Chance(30)) info.FlipMirror();
    Guides(rnd);
    what = "zoom " + std::to_string(zoom) + " turn " + std::to_string(turn) + " mirror " +
           std::to_string(info.IsMirrored()) + " view " + std::to_string(vw) + "x" +
           std::to_string(vh) + " grid " + std::to_string(grid.IsShown()) + "/" +
           std::to_string(grid.GetUnit()) + " snap " + std::to_string(align.GetSnapMode()) +
           " edited " + std::to_string(align.editing) + " base " +
           std::to_string(view.IsBasePointCursor());
  }

  void Guides(Rand& rnd) {
    const int mode = rnd.Int(0, 5);
    const auto canvasPoint = [&] {
      // Whole pixels and then quarters, x first.
      const int xPixels = rnd.Int(-30, doc.GetWidth() + 30);
      const double x = xPixels + rnd.Int(0, 3) / 4.0;
      const int yPixels = rnd.Int(-30, doc.GetHeight() + 30);
      const double y = yPixels + rnd.Int(0, 3) / 4.0;
      return CVector2<double>(x, y);
    };
    align.editing = uint8_t(rnd.Chance(30));
    align.centreX = rnd.Int(-30, doc.GetWidth() + 30);
    align.centreY = rnd.Int(-30, doc.GetHeight() + 30);
    align.parallelAngle = rnd.Int(0, 628) / 100.0;
    const CVector2<double> c = canvasPoint();
    align.parallelCentreX = int(c.x), align.parallelCentreY = int(c.y);
    const CVector2<double> pointer = canvasPoint();
    align.pointerX = pointer.x, align.pointerY = pointer.y;
    switch (mode) {
      case 0:
        align.SetSnapMode(CMangaAlign::kSnapAxis);
        break;
      case 1:
        align.SetSnapMode(CMangaAlign::kSnapParallel);
        break;
      case 2:
        align.SetSnapMode(CMangaAlign::kSnapRadial);
        break;
      case 3:
        align.SetSnapMode(CMangaAlign::kSnapConcentric);
        break;
      case 4: {
        align.SetSnapMode(CMangaAlign::kSnapCurve);
        align.curvePoints.clear();
        for (int k = rnd.Int(1, 4); k > 0; --k) align.curvePoints.push_back(canvasPoint());
        align.curveRotateDrag = uint8_t(rnd.Chance(30));
        break;
      }
      default:
        align.SetSnapMode(CMangaAlign::kSnapNone);
        break;
    }
    align.basePoint = canvasPoint();
    view.SetBasePointCursor(rnd.Chance(25));
  }

  // A dab on a raster layer, its pyramid refreshed, drawn by a partial
  // render of its canvas rect; false when the layer is not raster.
  bool Dab(Rand& rnd) {
    CMangaLayer& layer = *doc.GetLayer(rnd.Int(0, doc.GetLayerCount() - 1));
    if (!layer.IsRaster()) return false;
    const int lw = std::max(1, layer.GetWidth()), lh = std::max(1, layer.GetHeight());
    const int rX = rnd.Int(-20, lw + 5);
    const int rY = rnd.Int(-20, lh + 5);
    const int w = rnd.Int(1, 40);
    const int h = rnd.Int(1, 40);
    const NRECT r(rX, rY, w, h);
    randomdoc::PaintDab(rnd, layer, r);
    layer.RefreshMipmapsRect(r.x, r.y, r.width, r.height);
    if (layer.GetType() == kLayer8) layer.RebuildHalftoneRect(r.x, r.y, r.width, r.height);
    view.Render(&window, r.x + layer.GetOffsetX(), r.y + layer.GetOffsetY(), r.width, r.height,
                TPaintFlags());
    return true;
  }
};

// Snap guides (axis net, parallel lines, radial rays, concentric dashes,
// the base point's cross) and the curve guide (its points, line, frame and
// button bar), with the grid at pixel or centimetre spacings or hidden, at
// every zoom of the table, upright, turned or mirrored, from origins on or
// off whole pixels: partial renders of painted dabs (on layers larger than
// the page and offset ones) and of unchanged rects inside, across or off
// the page each leave what a fresh view's whole render draws, at one thread
// and at three.
TEST(CMangaViewPartialRender, PartialRendersUnderGuidesShowWhatAFreshViewShows) {
  const TToolState saved = GetToolState();
  GetToolState().kind = TToolState::kBrushKind;
  CMangaSystem table;
  const std::vector<double>& zooms = table.GetZoomTable();
  const int cases = refrandom::Cases(4);
  const char* from = std::getenv("KV_PROBE_SEED");
  const uint32_t first = from ? uint32_t(std::atoi(from)) : 1;
  int failures = 0;
  for (size_t z = 0; z < zooms.size(); ++z) {
    for (int c = 0; c < cases && failures < 20; ++c) {
      const uint32_t seed = first + uint32_t(z * 1000 + c);
      Rand rnd(seed * 2654435761u + 17);
      TGuideScene s(rnd, zooms[z]);
      const int threads = rnd.Chance(50) ? 1 : 3;
      s.threads = threads;
      SetThreadCap(threads);
      s.view.Redraw(&s.window);
      std::string failed;
      std::string step;
      for (int k = 0; failed.empty() && k < 8; ++k) {
        SetThreadCap(threads);
        if (rnd.Chance(60) && s.Dab(rnd)) {
          step = "dab " + std::to_string(k);
        } else {
          const int rX = rnd.Int(-60, s.doc.GetWidth() + 20);
          const int rY = rnd.Int(-60, s.doc.GetHeight() + 20);
          const int w = rnd.Int(1, 90);
          const int h = rnd.Int(1, 90);
          const NRECT r(rX, rY,
                        w, h);
          s.view.Render(&s.window, r.x, r.y, r.width, r.height, TPaintFlags());
          step = "rect " + std::to_string(k) + " " + std::to_string(r.x) + "," +
                 std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
                 std::to_string(r.height);
        }
        SetThreadCap(1);
        failed = s.Mismatch();
      }
      SetThreadCap(0);
      if (!failed.empty()) ++failures;
      EXPECT_EQ(failed, "") << "seed " << seed << " " << step << " threads " << threads << " "
                            << s.what;
    }
  }
  GetToolState() = saved;
}

// Pages narrower than the view above zoom 1, scrolled by a hair less than
// whole pixels, with grid spacings that put a line where rounding goes
// either way.
struct TRoundingGrid {
  int zoom, viewWidth, pageWidth;
  double scrollX;
  int spacing;
};
const TRoundingGrid kRoundingGrids[] = {
    {4, 108, 12, -4.0000000000000036, 3}, {4, 378, 94, 30.999999999999996, 5},
    {2, 72, 26, 10.999999999999996, 10},  {2, 106, 18, -9.000000000000004, 15},
    {2, 48, 35, 15.999999999999998, 1},   {2, 146, 55, -3.0000000000000036, 13},
    {4, 284, 72, 31.999999999999996, 5},  {4, 312, 63, -13.000000000000004, 5},
    {2, 198, 60, -22.000000000000004, 2}, {4, 254, 71, 26.999999999999996, 1},
    {8, 288, 32, 8.999999999999996, 1},   {8, 108, 18, 31.999999999999996, 1},
    {2, 118, 53, 1.9999999999999982, 5},  {2, 180, 96, 14.999999999999998, 2},
};
// A page narrower than the view above zoom 1, with the grid, scrolled by a
// hair less than whole pixels: a line's place rounds either way, and the
// whole render and the partial ones must round it alike. Partial renders of
// the whole page, of a rect across the first lines and of a column each
// leave what a fresh view's whole render draws.
TEST(CMangaViewPartialRender, GridLinesNearPixelEdgesAboveZoomOne) {
  for (const TRoundingGrid& c : kRoundingGrids) {
    TPartialView s;
    s.doc.NewCanvas(c.pageWidth, 30, kLayer32);
    s.system.SetRulerShow(false);
    s.system.GetGridSettings().SetShow(true);
    s.system.GetGridSettings().SetPixelSpacing(c.spacing, c.spacing);
    s.Show(c.viewWidth, 64, c.zoom);
    s.view.GetViewInfo().SetScroll(c.scrollX, 0);
    s.view.Redraw(&s.window);
    EXPECT_EQ(s.Mismatch(), "") << "whole, zoom " << c.zoom << " scroll " << c.scrollX;
    const NRECT rects[] = {
        {0, 0, c.pageWidth, 30}, {1, 2, 2 * c.spacing + 1, 5}, {c.spacing, 0, 1, 30}};
    for (const NRECT& r : rects) {
      s.view.Render(&s.window, r.x, r.y, r.width, r.height, TPaintFlags());
      EXPECT_EQ(s.Mismatch(), "") << "zoom " << c.zoom << " scroll " << c.scrollX << " rect " << r.x
                                  << "," << r.y << " " << r.width << "x" << r.height;
    }
  }
}

}  // namespace
}  // namespace gesk
