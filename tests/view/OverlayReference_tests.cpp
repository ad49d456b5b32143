// Plain, slow restatements of the view's overlay drawing (guide lines,
// circle outlines) and of the free-transform quad, compared with the real
// ones on random inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "image/Image32.h"
#include "image/ImageTile.h"
#include "view/FloatingTransform.h"
#include "view/OverlayDrawing.h"

namespace gesk {
namespace {

// Index of the first differing pixel, or -1.
long FirstDifference(const CImage32& a, const CImage32& b) {
  // A size mismatch is reported as a difference at pixel 0, so -1 means the same size and the same
  // pixels.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
  // The index runs row by row, so with a width of 100 index 250 is the pixel (50, 2); the circle
  // test takes its failing index apart that way.
  const long n = long(a.Width()) * a.Height();
  for (long i = 0; i < n; ++i)
    if (a.Pixels()[i] != b.Pixels()[i]) return i;
  return -1;
}

void RefGuideLine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t c1,
                  uint32_t c2, int opacity) {
  image.DrawLine(x0, y0, x1, y1, c1, opacity);
  // The second line lies one pixel across the main direction: (0,0)-(10,4) gets its twin a row
  // below. A tie, such as an exact diagonal, goes to the other branch and shifts right.
  if (std::abs(x1 - x0) > std::abs(y1 - y0))
    image.DrawLine(x0, y0 + 1, x1, y1 + 1, c2, opacity);
  else
    image.DrawLine(x0 + 1, y0, x1 + 1, y1, c2, opacity);
}

// Points every 2 pi / n about the centre, each truncated to its pixel. The
// steepness of a step is that of the exact positions (the first point's is
// taken from the origin). A pixel is blended when the step to it keeps its
// steepness and moves to a new pixel along the fast axis, or when the
// steepness changes; the first point's pixel is never blended again.
void RefCircleOutline(CImage32& image, double cx, double cy, double r, uint32_t colour,
                      int opacity) {
  // The circumference is 2 pi r, so 3 pi r points lie about two thirds of a pixel apart: r = 10
  // gives 94.
  const int n = static_cast<int>(r * 3 * M_PI);
  // A radius under about 0.106 gives n = 0; the guard avoids the division and the loop then blends
  // just the one pixel of i = 0.
  const double step = n > 0 ? 2 * M_PI / n : 0;
  int firstX = 0, firstY = 0, prevX = 0, prevY = 0;
  double prevPx = 0, prevPy = 0;
  bool prevSteep = false;
  for (int i = 0; i <= n; ++i) {
    const double a = i * step;
    const double px = cx + 0.5 + r * std::cos(a), py = cy + 0.5 + r * std::sin(a);
    // The cast cuts towards zero, so -0.7 lands in pixel 0 just as 0.7 does. Rounding down instead
    // would move points left of or above the picture.
    const int x = static_cast<int>(px), y = static_cast<int>(py);
    const bool steep = std::abs(py - prevPy) > std::abs(px - prevPx);
    if (i == 0) {
      image.BlendPixel(x, y, colour, opacity);
      firstX = x, firstY = y;
    } else if (x == firstX && y == firstY) {
      // Skipping also leaves the prev values alone, so the next point's steepness and pixel are
      // measured from the last point that got past this test, not from the skipped one.
      continue;
    } else {
      bool draw;
      // Two flat steps in a row from (10,5) to (10,6) blend nothing, as x stays the same, yet
      // (10,6) still becomes the previous pixel.
      if (steep == prevSteep)
        draw = steep ? y != prevY : x != prevX;
      else
        draw = true;
      if (draw) image.BlendPixel(x, y, colour, opacity);
    }
    prevSteep = steep;
    prevX = x, prevY = y, prevPx = px, prevPy = py;
  }
}

TEST(OverlayReference, GuideLinesMatchTwoPlainLines) {
  std::mt19937 rng(24);
  // The range passes the 64 x 48 picture on all sides, so clipped lines are compared too.
  std::uniform_real_distribution<double> pos(-20, 80);
  for (int k = 0; k < 1000; ++k) {
    CImage32 got(64, 48), want(64, 48);
    got.Fill(0xFF808080), want.Fill(0xFF808080);
    const double x0 = pos(rng), y0 = pos(rng), x1 = pos(rng), y1 = pos(rng);
    const int opacity = int(rng() % 256);
    DrawGuideLine(got, x0, y0, x1, y1, kOverlayRed, kOverlayWhite, opacity);
    RefGuideLine(want, x0, y0, x1, y1, kOverlayRed, kOverlayWhite, opacity);
    ASSERT_EQ(FirstDifference(got, want), -1) << x0 << "," << y0 << " " << x1 << "," << y1;
  }
}

TEST(OverlayReference, CircleOutlinesMatchThePointWalk) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> radius(0, 60);
  std::uniform_real_distribution<double> centre(-30, 130);
  for (int k = 0; k < 1000; ++k) {
    CImage32 got(100, 100), want(100, 100);
    got.Fill(0xFFFFFFFF), want.Fill(0xFFFFFFFF);
    // Whole and fractional centres and radii; a low opacity shows a pixel
    // blended once more or less.
    double cx = centre(rng), cy = centre(rng), r = radius(rng);
    // Every third case is snapped to whole numbers, which also lets the radius be exactly 0.
    if (k % 3 == 0) cx = std::floor(cx), cy = std::floor(cy), r = std::floor(r);
    DrawCircleOutline(got, cx, cy, r, kOverlayBlack, 70);
    RefCircleOutline(want, cx, cy, r, kOverlayBlack, 70);
    const long d = FirstDifference(got, want);
    // The message is built only on failure, so the pixels are not indexed with -1.
    ASSERT_EQ(d, -1) << "centre " << cx << "," << cy << " r " << r << " pixel " << d % 100 << ","
                     << d / 100 << " got " << std::hex << got.Pixels()[d] << " want "
                     << want.Pixels()[d];
  }
}

// The quad of a w x h source scaled, turned about its centre and placed
// with the centre at (cx, cy). Each row meets the edges a hair below its
// middle (y + 0.5 + 0.00123456789), and the source position runs in 16.16
// along the row.
template <class Sample, class Plot>
void RefFloating(CImage32& target, int cx, int cy, double angle, double sx, double sy, int w, int h,
                 Sample sample, Plot plot) {
  struct V {
    double x, y, u, v;
  } q[4];
  // The corners go round the quad, so each one and the next bound a side; the source positions
  // below must keep the same order.
  const double cs[4][2] = {
      {-w / 2.0, -h / 2.0}, {w / 2.0, -h / 2.0}, {w / 2.0, h / 2.0}, {-w / 2.0, h / 2.0}};
  const double uv[4][2] = {{0, 0}, {double(w), 0}, {double(w), double(h)}, {0, double(h)}};
  const double ca = std::cos(angle), sa = std::sin(angle);
  double minY = 1e300, maxY = -1e300;
  for (int i = 0; i < 4; ++i) {
    const double x = cs[i][0] * sx, y = cs[i][1] * sy;
    // Scaled first, then turned: a 4 x 2 source at scale 1, turned by pi / 2 about (10,10), has
    // its corner (-2,-1) at (11,8).
    q[i] = {x * ca - y * sa + cx, x * sa + y * ca + cy, uv[i][0], uv[i][1]};
    minY = std::min(minY, q[i].y), maxY = std::max(maxY, q[i].y);
  }
  int top = std::max(0, int(minY)), bottom = std::min(target.Height() - 1, int(maxY));
  for (int j = top; j <= bottom; ++j) {
    const double y = j + 0.5;
    double px[2], pu[2], pv[2];
    int found = 0;
    for (int e = 0; e < 4 && found < 2; ++e) {
      const V& a = q[e];
      const V& b = q[(e + 1) % 4];
      // A level edge has no single crossing and would divide by zero below.
      if (a.y == b.y) continue;
      const double yy = y + 0.00123456789;
      // Both ends count, so a corner exactly on the row would be found by both edges that meet
      // there; the small offset makes that unlikely.
      if (yy < std::min(a.y, b.y) || yy > std::max(a.y, b.y)) continue;
      const double t = (yy - a.y) / (b.y - a.y);
      px[found] = a.x + (b.x - a.x) * t;
      pu[found] = a.u + (b.u - a.u) * t;
      pv[found] = a.v + (b.v - a.v) * t;
      ++found;
    }
    // Two crossings at the same x span nothing and would make the steps below divide by zero.
    if (found < 2 || px[0] == px[1]) continue;
    if (px[1] < px[0]) std::swap(px[0], px[1]), std::swap(pu[0], pu[1]), std::swap(pv[0], pv[1]);
    const double du = (pu[1] - pu[0]) / (px[1] - px[0]);
    const double dv = (pv[1] - pv[0]) / (px[1] - px[0]);
    double left = px[0], right = px[1], u = pu[0], v = pv[0];
    // The source position must advance before left is reset: left = -4 with du = 0.5 moves u on by
    // 2.
    if (left < 0) u += -left * du, v += -left * dv, left = 0;
    if (right > target.Width()) right = target.Width();
    const int l = int(left);
    // Moves the source position to the middle of pixel l. For left = 3.75 that is a quarter step
    // back, so u can fall just below 0 and the sampler be asked for column -1.
    u += (0.5 - (left - l)) * du, v += (0.5 - (left - l)) * dv;
    // Start and step are both cut to 16.16 and then summed, so the small loss per pixel builds up
    // along the row. Working out each position afresh could pick other source pixels.
    int64_t fu = int64_t(u * 65536), fv = int64_t(v * 65536);
    const int64_t fdu = int64_t(du * 65536), fdv = int64_t(dv * 65536);
    // The end is exclusive: a span from 3.25 to 7.9 fills pixels 3 to 6.
    for (int x = l; x < int(right); ++x, fu += fdu, fv += fdv)
      plot(target, x, j, sample(int(fu >> 16), int(fv >> 16)));
  }
}

TEST(OverlayReference, FloatingTransformMatchesTheQuadWalk) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0, 1);
  int mismatchedPixels = 0, casesWithMismatch = 0;
  for (int k = 0; k < 600; ++k) {
    const int w = 1 + int(rng() % 40), h = 1 + int(rng() % 40);
    CImageTile32 src32;
    CImageTile8 src8;
    CImageTile1 src1;
    src32.Resize(w, h), src8.Resize(w, h), src1.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t c = rng();
        src32.SetPixel(x, y, c | 0xFF000000u);
        src8.SetPixel(x, y, uint8_t(c >> 8));
        src1.SetPixel(x, y, (c >> 20) & 1);
      }
    const int cx = int(rng() % 120) - 10, cy = int(rng() % 100) - 10;
    // Every fourth case is a multiple of a right angle. As the depth goes by k % 3, each depth
    // gets 50 of these.
    const double angle = k % 4 == 0 ? M_PI / 2 * (rng() % 4) : unit(rng) * 2 * M_PI;
    const double sx = 0.2 + unit(rng) * 3, sy = 0.2 + unit(rng) * 3;
    TQuadPlot plot;
    plot.color = 0xFF3060C0;
    plot.opacity = uint8_t(128 + rng() % 128);
    const int depth = k % 3;
    CImage32 got(100, 80), want(100, 80);
    got.Fill(0xFFFFFFFF), want.Fill(0xFFFFFFFF);
    if (depth == 0) {
      DrawFloatingTransformed32(got, cx, cy, angle, sx, sy, src32, plot);
      RefFloating(
          want, cx, cy, angle, sx, sy, w, h, [&](int u, int v) { return src32.GetPixel(u, v); },
          [&](CImage32& t, int x, int y, uint32_t s) { t.BlendPixel(x, y, s, plot.opacity); });
    } else if (depth == 1) {
      DrawFloatingTransformed8(got, cx, cy, angle, sx, sy, src8, plot);
      RefFloating(
          want, cx, cy, angle, sx, sy, w, h,
          [&](int u, int v) { return uint32_t(src8.GetPixel(u, v)); },
          [&](CImage32& t, int x, int y, uint32_t s) {
            // The 8-bit sample becomes the alpha of the plot's colour: 0x80 gives 0x803060C0,
            // which is then blended at the plot's opacity.
            t.BlendPixel(x, y, (plot.color & 0xFFFFFF) | (s << 24), plot.opacity);
          });
    } else {
      DrawFloatingTransformed1(got, cx, cy, angle, sx, sy, src1, plot);
      RefFloating(
          want, cx, cy, angle, sx, sy, w, h,
          [&](int u, int v) { return uint32_t(src1.GetPixel(u, v)); },
          [&](CImage32& t, int x, int y, uint32_t s) {
            // A set bit is the colour at full alpha, a clear one the colour at alpha 0.
            t.BlendPixel(x, y, (plot.color & 0xFFFFFF) | (s ? 0xFF000000u : 0), plot.opacity);
          });
    }
    int bad = 0;
    for (int i = 0; i < 100 * 80; ++i) bad += got.Pixels()[i] != want.Pixels()[i];
    mismatchedPixels += bad;
    casesWithMismatch += bad != 0;
    if (bad)
      ADD_FAILURE() << "case " << k << " depth " << depth << " " << w << "x" << h << " at " << cx
                    << "," << cy << " angle " << angle << " scale " << sx << "," << sy << ": "
                    << bad << " pixels";
    // Failures do not end the test at once, so up to six bad cases are reported before it stops.
    if (casesWithMismatch > 5) break;
  }
  EXPECT_EQ(mismatchedPixels, 0);
}

}  // namespace
}  // namespace gesk
