// The quad resamplers against a plain, slow model of the same drawing: each
// row's two edge crossings, clipping at the left, a 16.16 walk from the first
// pixel's centre, and per-pixel samples computed from the weight formulas
// directly. Random quads and pictures, three depths, both sampling modes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "image/QuadScan.h"
#include "ops/FreeTransform.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

int64_t Fix(double v) { return static_cast<int64_t>(v * 65536.0); }
// The shift rounds down rather than toward zero: a position just left of the picture, such as -1,
// gives pixel -1 and not pixel 0.
int Pix(int64_t f) { return static_cast<int>(f >> 16); }

// The top eight bits of the fraction steer the four neighbours. With fx = fy = 128 the weights are
// 63, 63, 64 and 65; with both 0 they are 255, 0, 0 and 0, so a position exactly on a pixel
// returns that pixel unchanged.
uint8_t RefSample8(const CImageTile8& s, int64_t U, int64_t V, bool smooth) {
  const int x = Pix(U), y = Pix(V);
  if (!smooth) return s.GetPixel(x, y);
  const int fx = static_cast<int>((U >> 8) & 255), fy = static_cast<int>((V >> 8) & 255);
  const int w00 = (256 - fx) * (255 - fy) >> 8, w10 = (fx + 1) * (255 - fy) >> 8;
  // The last weight takes what the others lost to rounding, so the four always total 255. It can't
  // go negative: before the shifts the first three add up to at most 65535, which is under 256 *
  // 256.
  const int w01 = (256 - fx) * fy >> 8, w11 = 255 - w00 - w10 - w01;
  const int sum = w00 * s.GetPixel(x, y) + w10 * s.GetPixel(x + 1, y) + w01 * s.GetPixel(x, y + 1) +
                  w11 * s.GetPixel(x + 1, y + 1);
  return static_cast<uint8_t>(sum / 255);
}

// Colours are weighted by alpha as well as by position, so a transparent neighbour lowers the
// alpha without tinting the result. One opaque red pixel at weight 64 beside three blank ones
// gives a = 16320, hence alpha 64 and red still 255.
uint32_t RefSample32(const CImageTile32& s, int64_t U, int64_t V, bool smooth) {
  const int x = Pix(U), y = Pix(V);
  if (!smooth) return s.GetPixel(x, y);
  const int fx = static_cast<int>((U >> 8) & 255), fy = static_cast<int>((V >> 8) & 255);
  const int w[4] = {(256 - fx) * (255 - fy) >> 8, (fx + 1) * (255 - fy) >> 8, (256 - fx) * fy >> 8,
                    0};
  // The 0 in the fourth slot of w is only a filler; the loop takes w3 for i == 3.
  const int w3 = 255 - w[0] - w[1] - w[2];
  const uint32_t p[4] = {s.GetPixel(x, y), s.GetPixel(x + 1, y), s.GetPixel(x, y + 1),
                         s.GetPixel(x + 1, y + 1)};
  int64_t a = 0, r = 0, g = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    const int64_t o = int64_t(p[i] >> 24) * (i == 3 ? w3 : w[i]);
    a += o;
    r += o * ((p[i] >> 16) & 255);
    g += o * ((p[i] >> 8) & 255);
    b += o * (p[i] & 255);
  }
  // Without any alpha there is no colour to average, and the divisions below would be by zero.
  if (a == 0) return 0;
  return uint32_t(a / 255) << 24 | uint32_t(r / a) << 16 | uint32_t(g / a) << 8 | uint32_t(b / a);
}

// Calls put(x, y, U, V) for every pixel the quad covers, in the plain way.
template <class F>
void RefWalk(const TQuadPoints& q, int W, int H, bool halfBack, F&& put) {
  if (q.Count() < 3) return;
  double lo = q.GetVertex(0).y, hi = lo;
  for (int i = 1; i < q.Count(); ++i) {
    lo = std::min(lo, q.GetVertex(i).y);
    hi = std::max(hi, q.GetVertex(i).y);
  }
  // The clamp only bounds the loop. A quad wholly above or below the picture still visits one
  // border row, which is dropped further down because fewer than two edges cross it.
  const int ymin = std::clamp(static_cast<int>(std::trunc(lo)), 0, H - 1);
  const int ymax = std::clamp(static_cast<int>(std::trunc(hi)), 0, H - 1);
  TQuadEdges edges;
  // The modulo closes the outline: three vertices give the edges 0-1, 1-2 and 2-0.
  for (int i = 0; i < q.Count(); ++i) edges.Add(&q.GetVertex(i), &q.GetVertex((i + 1) % q.Count()));
  for (int j = ymin; j <= ymax; ++j) {
    double x[2], u[2], v[2];
    int n = 0;
    // Rows are tested at their centre, j + 0.5. The search stops at two crossings, which also
    // keeps n inside the arrays; on an outline that crosses itself, the first two in edge order
    // count.
    for (int e = 0; e < edges.Count() && n < 2; ++e)
      if (edges.CrossScanline(e, j + 0.5, x[n], u[n], v[n])) ++n;
    // Equal crossings enclose no pixels and would make the divisor of du and dv zero.
    if (n < 2 || x[0] == x[1]) continue;
    const int a = x[0] < x[1] ? 0 : 1, b = 1 - a;
    double xa = x[a], ua = u[a], va = v[a], xb = x[b];
    const double du = (u[b] - ua) / (xb - xa), dv = (v[b] - va) / (xb - xa);
    // Clipping must move the source position along with the edge. With xa = -30, ua = 0 and du =
    // 1, column 0 starts at source position 30.
    if (xa < 0) {
      ua += -xa * du;
      va += -xa * dv;
      xa = 0;
    }
    // The right end needs no source correction, because du and dv were already taken from the
    // unclipped crossings.
    if (xb > W) xb = W;
    const int p = static_cast<int>(xa);
    // Moves the source position from the crossing to the centre of pixel p: half a step minus the
    // part of p already passed. For xa = 2.25 that is 0.25 of a step forward, for 2.75 it is 0.25
    // back.
    ua += (0.5 - (xa - p)) * du;
    va += (0.5 - (xa - p)) * dv;
    // The end is exclusive: xb = 5.9 makes column 4 the last one drawn. A quad wholly to the left
    // has xb below 0 and draws nothing, as p is 0 by then.
    const int last = static_cast<int>(xb);
    int64_t U = Fix(ua), V = Fix(va);
    const int64_t dU = Fix(du), dV = Fix(dv);
    // Filtering blends between pixel centres, so positions shift by half a pixel: the centre of
    // source pixel 2, at 2.5, becomes 2.0 and puts its whole weight on that pixel.
    if (halfBack) {
      U -= 0x8000;
      V -= 0x8000;
    }
    // The truncated steps are added up rather than recomputed per column, so their rounding error
    // grows along the row; a model that multiplied instead would drift from this walk.
    for (int i = p; i < last; ++i) {
      put(i, j, U, V);
      U += dU;
      V += dV;
    }
  }
}

TQuadPoints RandomQuad(refrandom::Rng& r, int W, int H, int w, int h) {
  TQuadPoints q;
  if (r.Chance(0.5)) {
    // A turned and scaled source rectangle, as the transform makes.
    const double a = r.Real(-3.2, 3.2), sx = r.Real(0.2, 3), sy = r.Real(0.2, 3);
    const double cx = r.Real(-W * 0.3, W * 1.3), cy = r.Real(-H * 0.3, H * 1.3);
    // Corners are measured from the middle of the source, so scaling and turning leave (cx, cy) in
    // place.
    const double cu[4] = {-w / 2.0, w / 2.0, w / 2.0, -w / 2.0};
    const double cv[4] = {-h / 2.0, -h / 2.0, h / 2.0, h / 2.0};
    const double su[4] = {0, double(w), double(w), 0}, sv[4] = {0, 0, double(h), double(h)};
    for (int i = 0; i < 4; ++i) {
      const double x = cu[i] * sx, y = cv[i] * sy;
      q.Add(x * std::cos(a) - y * std::sin(a) + cx, x * std::sin(a) + y * std::cos(a) + cy, su[i],
            sv[i]);
    }
    return q;
  }
  const int n = r.Int(3, 4);
  for (int i = 0; i < n; ++i) {
    // Each draw has its own statement because C++ doesn't fix the order in which arguments are
    // evaluated; inside the call the sequence could differ between compilers.
    const double x = r.Real(-W * 0.5, W * 1.5);
    const double y = r.Real(-H * 0.3, H * 1.3);
    const double u = r.Real(-5, w + 5);
    const double v = r.Real(-5, h + 5);
    q.Add(x, y, u, v);
  }
  return q;
}

TEST(FillQuadReference, EveryPixelMatchesThePlainModelAtAllDepths) {
  refrandom::Rng r(4901);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    const int W = r.Int(1, 300), H = r.Int(1, 300), w = r.Int(1, 300), h = r.Int(1, 300);
    const TQuadPoints q = RandomQuad(r, W, H, w, h);
    const bool smooth = r.Chance(0.5);
    TTransformParam param;
    param.interpolate = smooth ? 1 : 0;
    SCOPED_TRACE(testing::Message() << "case " << c << " smooth " << smooth);

    CImageTile8 s8, d8, e8;
    CImageTile32 s32, d32, e32;
    CImageTile1 s1, d1, e1;
    s8.Resize(w, h);
    s32.Resize(w, h);
    s1.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // A skipped pixel is skipped in all three sources alike.
        if (r.Chance(0.1)) continue;  // some holes and missing corners
        s8.SetPixel(x, y, static_cast<uint8_t>(r.Int(0, 255)));
        const uint32_t alpha = r.Chance(0.3) ? (r.Chance(0.5) ? 0 : 255) : r.Int(0, 255);
        s32.SetPixel(x, y, alpha << 24 | uint32_t(r.Int(0, 0xFFFFFF)));
        s1.SetPixel(x, y, r.Int(0, 1));
      }
    for (auto* d : {&d8, &e8}) d->Resize(W, H);
    for (auto* d : {&d32, &e32}) d->Resize(W, H);
    for (auto* d : {&d1, &e1}) d->Resize(W, H);
    // The same sparse backdrop goes into the drawn and the expected pictures, so drawing is
    // checked over blank and over filled pixels.
    for (int y = 0; y < H; y += 3)
      for (int x = 0; x < W; x += 2) {
        const uint8_t g = static_cast<uint8_t>(r.Int(1, 255));
        const uint32_t p = 0xFF000000u | uint32_t(r.Int(0, 0xFFFFFF));
        const int bit = r.Int(0, 1);
        d8.SetPixel(x, y, g), e8.SetPixel(x, y, g);
        d32.SetPixel(x, y, p), e32.SetPixel(x, y, p);
        d1.SetPixel(x, y, bit), e1.SetPixel(x, y, bit);
      }

    ASSERT_EQ(FillQuad8(d8, s8, q, param), 1);
    ASSERT_EQ(FillQuad32(d32, s32, q, param), 1);
    ASSERT_EQ(FillQuad1(d1, s1, q, param), 1);
    RefWalk(q, W, H, smooth, [&](int x, int y, int64_t U, int64_t V) {
      // The depths combine differently: 8 bits overwrite the backdrop even with a 0 sample, 32
      // bits blend over it.
      e8.SetPixel(x, y, RefSample8(s8, U, V, smooth));
      e32.BlendPixel(x, y, RefSample32(s32, U, V, smooth), 255);
    });
    // The 1 bit walk never shifts by half a pixel, whatever smooth says, and a 0 sample leaves the
    // backdrop bit alone.
    RefWalk(q, W, H, false, [&](int x, int y, int64_t U, int64_t V) {
      if (s1.GetPixel(Pix(U), Pix(V)) & 1) e1.SetPixel(x, y, 1);
    });
    int bad8 = 0, bad32 = 0, bad1 = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        // The counter rises only on a mismatch, so at most three pixels per depth are reported.
        if (d8.GetPixel(x, y) != e8.GetPixel(x, y) && bad8++ < 3)
          ADD_FAILURE() << "8 bits at " << x << "," << y << ": " << int(d8.GetPixel(x, y))
                        << " expected " << int(e8.GetPixel(x, y));
        if (d32.GetPixel(x, y) != e32.GetPixel(x, y) && bad32++ < 3)
          ADD_FAILURE() << "32 bits at " << x << "," << y << ": " << std::hex << d32.GetPixel(x, y)
                        << " expected " << e32.GetPixel(x, y);
        if (d1.GetPixel(x, y) != e1.GetPixel(x, y) && bad1++ < 3)
          ADD_FAILURE() << "1 bit at " << x << "," << y;
      }
    if (bad8 + bad32 + bad1) return;
  }
}

// The transform's own corner placement: the same quad handed to FillQuad
// draws the same pixels as TransformImageRect.
TEST(FillQuadReference, TransformImageRectPlacesTheTurnedScaledCorners) {
  refrandom::Rng r(4902);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    const int W = r.Int(20, 260), H = r.Int(20, 260), w = r.Int(1, 200), h = r.Int(1, 200);
    const int sx = r.Int(0, w - 1), sy = r.Int(0, h - 1);
    // The part always fits the source: it is at least one pixel and ends at w and h at the latest.
    const int rw = r.Int(1, w - sx), rh = r.Int(1, h - sy);
    const int cx = r.Int(-40, W + 40), cy = r.Int(-40, H + 40);
    const double a = r.Real(-7, 7), kx = r.Real(0.1, 3), ky = r.Real(0.1, 3);
    TTransformParam param;
    param.interpolate = r.Int(0, 1);
    CImageTile8 src, got, want;
    src.Resize(w, h);
    // Source values start at 1, so an unfiltered drawn pixel can't be mistaken for the blank
    // destination.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) src.SetPixel(x, y, static_cast<uint8_t>(r.Int(1, 255)));
    got.Resize(W, H);
    want.Resize(W, H);
    EXPECT_EQ(TransformImageRect8(got, cx, cy, a, kx, ky, src, param, sx, sy, rw, rh), 1);
    TQuadPoints q;
    const double px[4] = {-rw / 2.0, rw / 2.0, rw / 2.0, -rw / 2.0};
    const double py[4] = {-rh / 2.0, -rh / 2.0, rh / 2.0, rh / 2.0};
    const double u[4] = {double(sx), double(sx + rw), double(sx + rw), double(sx)};
    const double v[4] = {double(sy), double(sy), double(sy + rh), double(sy + rh)};
    for (int i = 0; i < 4; ++i) {
      // Scaling comes before turning; with kx and ky different, the reverse order would skew the
      // rectangle.
      const double x = px[i] * kx, y = py[i] * ky;
      q.Add(x * std::cos(a) - y * std::sin(a) + cx, x * std::sin(a) + y * std::cos(a) + cy, u[i],
            v[i]);
    }
    // Both pictures come from the code under test, so this compares corner placement only, not the
    // sampling itself.
    FillQuad8(want, src, q, param);
    int bad = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (got.GetPixel(x, y) != want.GetPixel(x, y) && bad++ < 3)
          ADD_FAILURE() << "case " << c << " at " << x << "," << y;
    if (bad) return;
  }
}

}  // namespace
}  // namespace gesk
