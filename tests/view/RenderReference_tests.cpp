// The canvas render's exact rules written out plainly and compared with the
// view on seeded random inputs: the scales of a zoom, the square view rect
// of a canvas rect, the right-angle test, the thumbnail scale and every
// pixel of the marching ants.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "image/Image32.h"
#include "image/TileBlit.h"
#include "support/ViewDocument.h"
#include "view/AntsDrawing.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

constexpr double kPi = std::numbers::pi;

struct TRefScales {
  int level;
  double s, r, g, l;
};

TRefScales RefScales(double z) {
  TRefScales o{0, 1.0, z, 1.0, 1.0};
  if (z <= 0.5) {
    for (int k = 1; k <= 6; ++k) {
      if (std::pow(0.5, k + 1) < z && z <= std::pow(0.5, k)) {
        o.level = k;
        o.s = std::pow(0.5, k);
        o.r = z / o.s;
      }
    }
  }
  if (z <= 1) {
    o.g = o.s;
    o.l = o.r;
  } else {
    double g = 2;
    if (z > 2) g = 4;
    if (z > 4) g = 8;
    if (z > 8) g = 16;
    if (z > 16) g = 32;
    if (z > 32) g = 64;
    if (z > 64) g = 128;
    o.g = g;
    o.l = z / g;
  }
  return o;
}

bool RefOffRightAngle(double angle) {
  if (angle == 0) return false;
  const double d = angle * 180.0 / kPi;
  for (double a : {90.0, 180.0, 270.0, 360.0})
    if (std::fabs(d - a) < 0.1) return false;
  return true;
}

// Start 1/16 when w is over a 32nd of the canvas, else 1/32; double up to
// four times while w is over the canvas at that scale.
double RefThumbScale(int w, int canvasW) {
  double e = (w > canvasW / 32.0) ? 1.0 / 16 : 1.0 / 32;
  for (int i = 0; i < 4; ++i)
    if (w > canvasW * e) e *= 2;
  return e;
}

struct TSeg {
  int x, y;
  bool vertical;
};

// Every outline pixel in drawing order into `image`. The start of each
// segment is tested against the clip rect; the pixels of a segment that
// starts inside are kept inside it as well, so that no pixel reaches over
// the rulers.
void RefAnts(CImage32& image, const std::vector<TSeg>& segs, int maskW, int maskH, double angle,
             double scale, bool mirrored, int clipX, int clipY, int clipW, int clipH, int phase,
             int ox, int oy) {
  const int L = int(std::ceil(scale));
  const int S = int(scale * 65536);
  double a = std::fmod(angle, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  const int d = int(a * 180 / kPi) % 360;
  const bool alongX = (d > 44 && d <= 135) || (d > 224 && d <= 315);
  const double ca = std::cos(a), sa = std::sin(a);
  const auto inside = [&](int x, int y) {
    return x >= clipX && y >= clipY && x < clipX + clipW && y < clipY + clipH;
  };
  const auto put = [&](int x, int y) {
    if (!inside(x, y)) return;
    const int c = alongX ? x : y;
    image.SetPixel(x, y, ((phase + c) & 4) != 0 ? 0xFF000000u : 0xFFFFFFFFu);
  };
  // (e, i) turned by the angle, x negated when mirrored, truncated.
  const auto turned = [&](int px, int py, double u, double v) {
    double rx = u * ca - v * sa;
    const double ry = u * sa + v * ca;
    if (mirrored) rx = -rx;
    put(px + int(rx), py + int(ry));
  };
  for (const TSeg& sg : segs) {
    int sx, sy;
    if (a != 0) {
      const double vx = sg.x * scale, vy = sg.y * scale;
      sx = int(vx * ca - vy * sa);
      sy = int(vx * sa + vy * ca);
    } else if (scale <= 1) {
      sx = int((int64_t(sg.x) * S) >> 16);
      sy = int((int64_t(sg.y) * S) >> 16);
    } else {
      sx = int(sg.x * scale);
      sy = int(sg.y * scale);
    }
    const int px = ox + (mirrored ? -sx : sx);
    const int py = oy + sy;
    if (!inside(px, py)) continue;
    if (sg.vertical) {
      const int e = sg.x == maskW ? -1 : 0;
      // Mirrored, the right border lies on the other side of px, so the
      // step inside is taken the other way (as the turned case does).
      const int me = mirrored ? -e : e;
      if (scale >= 1) {
        for (int i = 0; i < L; ++i) {
          if (a == 0)
            put(px + me, py + i);
          else
            turned(px, py, e, i);
        }
      } else {
        put(px + me, py);
      }
    } else {
      const int e = sg.y == maskH ? -1 : 0;
      if (scale >= 1) {
        for (int i = 0; i < L; ++i) {
          if (a == 0)
            put(mirrored ? px - i : px + i, py + e);
          else
            turned(px, py, i, e);
        }
      } else {
        put(px, py + e);
      }
    }
  }
}

TEST(RenderReference, ScalesOfRandomZooms) {
  std::mt19937 rng(2501);
  std::uniform_real_distribution<double> logZoom(std::log(1.0 / 127), std::log(200.0));
  std::vector<double> zooms = {1.0 / 64, 1.0 / 32, 0.125, 0.25, 0.5, 0.5000001, 1,   2,  2.0000001,
                               4,        8,        16,    32,   64,  64.5,      128, 190};
  for (int i = 0; i < 5000; ++i) zooms.push_back(std::exp(logZoom(rng)));
  for (double z : zooms) {
    const TRefScales want = RefScales(z);
    const TRenderScales got = RenderScalesFor(z);
    ASSERT_EQ(got.level, want.level) << z;
    ASSERT_EQ(got.s, want.s) << z;
    ASSERT_DOUBLE_EQ(got.r, want.r) << z;
    ASSERT_EQ(got.g, want.g) << z;
    ASSERT_DOUBLE_EQ(got.l, want.l) << z;
  }
}

TEST(RenderReference, RightAnglesAndThumbnailScales) {
  std::mt19937 rng(2502);
  std::uniform_real_distribution<double> degrees(-400, 400);
  std::vector<double> angles = {0, 89.9, 89.95, 90, 90.05, 90.1, 179.91, 270.2, 359.95, 360.1};
  for (int i = 0; i < 5000; ++i) angles.push_back(degrees(rng));
  for (double deg : angles) {
    const double a = deg * kPi / 180;
    ASSERT_EQ(CMangaView::IsOffRightAngle(a), RefOffRightAngle(a)) << deg;
  }

  for (const int cw : {1, 31, 100, 4000, 4001}) {
    TViewDocument doc(cw, 40, 64, 64);
    std::vector<int> widths = {1, 2, cw / 32, cw / 32 + 1, cw / 16, cw / 2, cw - 1, cw, cw + 1};
    for (int i = 0; i < 200; ++i) widths.push_back(1 + int(rng() % uint32_t(2 * cw + 10)));
    for (const int w : widths) {
      if (w < 1) continue;
      doc.engine.ResizePreview(w, 5);
      ASSERT_EQ(doc.engine.GetPreviewScale(), RefThumbScale(w, cw)) << cw << " " << w;
    }
  }
}

TEST(RenderReference, ScreenRectOfCanvasRect) {
  std::mt19937 rng(2503);
  TViewDocument doc(900, 700, 320, 240);
  for (int i = 0; i < 3000; ++i) {
    const double zoom = std::exp(std::uniform_real_distribution<double>(-3, 3)(rng));
    doc.Info().SetZoom(zoom);
    const double angle = (rng() % 3 == 0) ? 0.0 : int(rng() % 360) * kPi / 180;
    doc.Info().SetAngle(angle);
    const int scrollX = int(rng() % 400) - 200;
    const int scrollY = int(rng() % 400) - 200;
    doc.Info().SetScroll(scrollX, scrollY);
    const int x = int(rng() % 1000) - 50, y = int(rng() % 800) - 50;
    const int w = int(rng() % 300), h = int(rng() % 300);
    const double g = RefScales(doc.Info().GetScale()).g;
    double cx, cy;
    doc.view.CanvasToScreen(x + w / 2.0, y + h / 2.0, cx, cy);
    double side = (w > h ? w : h) * g;
    if (angle != 0) side *= std::sqrt(2.0);
    const int r = int(side + 2);
    NRECT got;
    doc.view.GetScreenRectOfCanvasRect(x, y, w, h, angle, g, got);
    ASSERT_EQ(got.x, int(cx - r / 2)) << i;
    ASSERT_EQ(got.y, int(cy - r / 2)) << i;
    ASSERT_EQ(got.width, r) << i;
    ASSERT_EQ(got.height, r) << i;
  }
}

TEST(RenderReference, AntsPixelsOfRandomOutlines) {
  std::mt19937 rng(2504);
  constexpr uint32_t kBack = 0xFF336699;
  for (int round = 0; round < 1000; ++round) {
    // A mask of a few random rectangles, often touching the canvas edges.
    const int W = 4 + int(rng() % 40), H = 4 + int(rng() % 40);
    CImageTile8 mask;
    mask.Resize(W, H);
    const int rects = 1 + int(rng() % 4);
    for (int k = 0; k < rects; ++k) {
      const int x0 = int(rng() % uint32_t(W)), y0 = int(rng() % uint32_t(H));
      const int x1 = (rng() % 3 == 0) ? W : x0 + 1 + int(rng() % uint32_t(W - x0));
      const int y1 = (rng() % 3 == 0) ? H : y0 + 1 + int(rng() % uint32_t(H - y0));
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) mask.SetPixel(x, y, 255);
    }
    CSelectionAnts ants;
    ants.Build(mask);
    std::vector<TSeg> segs;
    for (const TAntsData& s : ants.GetSegments()) segs.push_back({s.x, s.y, s.direction == 1});

    static const double kScales[] = {0.25, 0.3, 0.5, 0.77, 1, 1.5, 2, 3, 4, 6.5};
    const double scale = kScales[rng() % 10];
    double angle = 0;
    switch (rng() % 4) {
      case 0:
        break;
      case 1:
        angle = int(rng() % 4) * kPi / 2;
        break;
      default:
        angle = std::uniform_real_distribution<double>(-2 * kPi, 2 * kPi)(rng);
    }
    const bool mirrored = rng() % 2 == 0;
    const int ox = 60 + int(rng() % 80) - 40, oy = 60 + int(rng() % 80) - 40;
    const int clipX = int(rng() % 30), clipY = int(rng() % 30);
    const int clipW = 160 - clipX - int(rng() % 30), clipH = 160 - clipY - int(rng() % 30);
    const int phase = int(rng() % 1000);
    ants.SetPlacement(0, 0, angle, scale, mirrored);
    ants.SetClip(clipX, clipY, clipW, clipH);

    CImage32 got(160, 160), want(160, 160);
    got.Fill(kBack);
    want.Fill(kBack);
    DrawAntsToImage(ants, got, phase, 0xFFFFFFFF, 0xFF000000, ox, oy);
    RefAnts(want, segs, W, H, angle, scale, mirrored, clipX, clipY, clipW, clipH, phase, ox, oy);
    for (int y = 0; y < 160; ++y) {
      if (std::memcmp(got.RowAddress(y), want.RowAddress(y), 160 * 4) == 0) continue;
      for (int x = 0; x < 160; ++x)
        ASSERT_EQ(got.GetPixel(x, y), want.GetPixel(x, y))
            << "round " << round << " at " << x << "," << y << " scale " << scale << " angle "
            << angle << " mirrored " << mirrored;
    }
  }
}

// A partial render after an edit gives the view the pixels a full render
// gives, in the view rect it redraws, whatever the zoom, turn and mirror.
TEST(RenderReference, PartialRenderOfATurnedViewMatchesAFullRender) {
  struct {
    double zoom, degrees;
    bool mirror;
  } const cases[] = {{1, 30, false},    {1, 0, true},     {3, 30, true},
                     {0.3, 200, false}, {2.5, 90, false}, {0.5, 45, true}};
  for (const auto& c : cases) {
    TViewDocument doc(700, 600, 320, 240);
    doc.system.SetRulerShow(false);
    doc.system.SetCheckerBackground(false);
    doc.system.GetGridSettings().SetShow(false);
    CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 700; ++x)
        layer.GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(x * 4099 + y * 97));
    layer.RefreshAll();
    doc.Info().SetZoom(c.zoom);
    doc.Info().SetAngle(c.degrees * kPi / 180);
    if (c.mirror) doc.Info().FlipMirror();
    doc.view.Resize(320, 240);
    CFakeWindowSurface window(320, 240);
    doc.view.Redraw(&window);

    double cx, cy;
    doc.view.ScreenToCanvas(150, 110, cx, cy);
    const NRECT edit(int(cx) - 7, int(cy) - 5, 23, 17);
    FillRect(layer.GetTile32(), edit.x, edit.y, edit.width, edit.height, 0xFF10C020);
    layer.RefreshRect(edit.x, edit.y, edit.width, edit.height);
    doc.view.Render(&window, edit.x, edit.y, edit.width, edit.height, TPaintFlags());
    const CImage32 partial(doc.view.GetCanvasImage());
    NRECT V;
    doc.view.GetScreenRectOfCanvasRect(edit.x, edit.y, edit.width, edit.height,
                                       doc.Info().GetAngle(), doc.view.GetRenderScale(), V);
    // The presented rect holds that square; below the first level it reaches
    // further, over the mip pixels and the filter's reach next to the edit,
    // and from it on where the filter smooths (off the right angles, between
    // the whole-pixel zooms).
    const NRECT shown = window.LastPresent();
    ASSERT_TRUE(shown.ContainsRect(V)) << c.zoom << " " << c.degrees;
    const bool sharp =
        std::fmod(c.degrees, 90) == 0 && c.zoom == std::exp2(std::round(std::log2(c.zoom)));
    if (c.zoom >= 1 && sharp) {
      ASSERT_EQ(shown, V) << c.zoom << " " << c.degrees;
    }
    V = shown;
    doc.view.Redraw(&window);
    const CImage32& full = doc.view.GetCanvasImage();
    int differ = 0, changed = 0;
    for (int y = std::max(V.y, 0); y < std::min(V.y + V.height, 240); ++y)
      for (int x = std::max(V.x, 0); x < std::min(V.x + V.width, 320); ++x) {
        differ += partial.GetPixel(x, y) != full.GetPixel(x, y);
        changed += full.GetPixel(x, y) == 0xFF10C020;
      }
    EXPECT_GT(changed, 0) << c.zoom << " " << c.degrees;
    EXPECT_EQ(differ, 0) << c.zoom << " " << c.degrees << " mirror " << c.mirror;
  }
}

}  // namespace
}  // namespace gesk
