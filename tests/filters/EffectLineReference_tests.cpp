// The three line generators against a plain, slow restatement of their
// geometry and their use of the 15-bit generator, on seeded random records:
// the lines of Walk (end points, widths, outlines), the generator's state
// after a render, and the pixels of Draw32 / Draw8 / Draw1 against the same
// outlines filled one by one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "filters/ConcentLine.h"
#include "filters/RyusenLine.h"
#include "filters/UniLine.h"
#include "image/ImageTile.h"
#include "image/Random.h"
#include "image/TileLines.h"
#include "image/TilePolyFill.h"
#include "tests/support/ReferenceRandom.h"

namespace gesk {
namespace {

// Each reference function restates one generator: it takes a record and a seed and returns the
// lines that pass the clip test, the truncated line count and the generator's final state. The
// tests build a record from a seeded source, compute that reference, reseed the shared generator
// with the same seed and compare Walk with it; every fourth case goes on to compare pixels through
// ComparePixels. The generator under test is global state, so it has to be reseeded before a walk
// or a drawing. Both sides must also take random values in the same order, because one extra or
// missing value changes every later line.
constexpr double kPi = std::numbers::pi;

// The recurrence written out: reseeding sets the state and throws one value
// away; a value is bits 16..30 of the state, divided by 32767.
struct RefRand {
  // Unsigned 32-bit arithmetic wraps modulo 2^32, which the recurrence relies on. Seed 0 becomes
  // state 1 in the constructor; the first value handed out comes from state 22695478, whose bits
  // 16 to 30 hold 346, giving 346 / 32767, about 0.0106. Both 0 and 1 can be returned.
  uint32_t state;
  explicit RefRand(uint32_t seed) : state(seed) { Next(); }
  double Next() {
    state = state * 22695477u + 1u;
    return double((state >> 16) & 0x7FFF) / 32767.0;
  }
};

struct RefLine {
  // The loop counter of the line, not its place in the list: lines dropped by the clip test leave
  // gaps in the indices.
  int index;
  // Ends after scaling, while the clip test is made on the unscaled ones.
  Vector2d a, b;
  // Distance from the axis to either edge, already scaled, so the wide part of an outline measures
  // 2 * w across.
  double w;
  std::vector<Vector2d> outline;
};

struct RefResult {
  int count = 0;  // trunc(N)
  std::vector<RefLine> lines;
  uint32_t state = 0;  // the generator after the render
};

// Both ends beyond one side of a non-empty rectangle.
bool RefSkip(const NRECT& c, const Vector2d& a, const Vector2d& b) {
  // An all-zero rectangle means no clipping. The comparisons below are strict, so an end exactly
  // on an edge counts as inside. The test is coarse: with a rectangle 0,0,10,10 the line from
  // (-6,5) to (5,-6) misses it, yet is kept because its ends are not both beyond the same side.
  if (c.x == 0 && c.y == 0 && c.width == 0 && c.height == 0) return false;
  if (a.x < c.x && b.x < c.x) return true;
  if (a.x > c.x + c.width && b.x > c.x + c.width) return true;
  if (a.y < c.y && b.y < c.y) return true;
  if (a.y > c.y + c.height && b.y > c.y + c.height) return true;
  return false;
}

Vector2d Normal(const Vector2d& a, const Vector2d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  // A zero-length line has no direction. The zero normal collapses its outline onto one point
  // instead of dividing by zero.
  if (len == 0) return {0, 0};
  // The direction turned by a quarter and scaled to length 1: from (0,0) to (3,4) it is (-0.8,
  // 0.6).
  return {-dy / len, dx / len};
}

std::vector<Vector2d> Wedge(const Vector2d& a, const Vector2d& b, double w) {
  // The base lies across a and the tip is b, so the order of the arguments decides which end is
  // pointed.
  const Vector2d n = Normal(a, b);
  return {{a.x + w * n.x, a.y + w * n.y}, {a.x - w * n.x, a.y - w * n.y}, b};
}

std::vector<Vector2d> Bar(const Vector2d& a, const Vector2d& b, double w) {
  const Vector2d n = Normal(a, b);
  // The corners run round the bar, both at a and then both at b starting on the same side;
  // swapping the last two would make the outline cross itself.
  return {{a.x + w * n.x, a.y + w * n.y},
          {a.x - w * n.x, a.y - w * n.y},
          {b.x - w * n.x, b.y - w * n.y},
          {b.x + w * n.x, b.y + w * n.y}};
}

std::vector<Vector2d> Diamond(const Vector2d& a, const Vector2d& b, double w, double t) {
  const Vector2d n = Normal(a, b);
  // The widest point lies the fraction t of the way from a to b: 0 puts it at a, 0.25 a quarter of
  // the way in.
  const Vector2d m{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  return {a, {m.x + w * n.x, m.y + w * n.y}, b, {m.x - w * n.x, m.y - w * n.y}};
}

NRECT Moved(NRECT clip, int ox, int oy) {
  // An unset rectangle must stay all zero. Shifting it would give it a position with no size, and
  // RefSkip would then treat it as a real clip and drop lines.
  if (!(clip.x == 0 && clip.y == 0 && clip.width == 0 && clip.height == 0)) {
    clip.x -= ox;
    clip.y -= oy;
  }
  return clip;
}

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

RefResult RefConcent(const CConcentLine& p, NRECT area, double scale, double cx, double cy,
                     uint32_t seed) {
  RefResult out;
  RefRand rnd(seed);
  if (p.mask) area = p.mask->GetContentRect();
  // The radius reaches the corner farthest from the centre. It is measured before the layer offset
  // is taken off, so moving the layer changes neither the radius nor the number of lines.
  double r = 0;
  const double xs[2] = {double(area.x), double(area.x) + area.width};
  const double ys[2] = {double(area.y), double(area.y) + area.height};
  for (double x : xs)
    for (double y : ys) r = std::max(r, std::hypot(x - cx, y - cy));
  const double ccx = cx - p.offsetX, ccy = cy - p.offsetY;
  const NRECT clip = Moved(p.clipRect, p.offsetX, p.offsetY);
  // For r = 44.72, half-width 10 and density 0.5 this is about 14.05. The count reported is then
  // 14, but the loop runs while i < 14.05 and makes 15 passes. A radius of 0 gives n = 0 and no
  // pass.
  const double n = (2 * kPi * r / p.halfWidth) * p.density;
  const double step = 2 * kPi / n;
  double sx = 1, sy = 1;
  // The sign picks the axis that shrinks, while r2 grows both. Aspect 1 gives sy = 0.5 and r2 =
  // 1.5 r, so the outer ellipse has semi-axes 1.5 r across and 0.75 r down; aspect -1 swaps them.
  if (p.aspect > 0) sy = 1 - 0.5 * p.aspect;
  if (p.aspect < 0) sx = 1 + 0.5 * p.aspect;
  const double r2 = r * (1 + 0.5 * std::fabs(p.aspect));
  out.count = int(n);
  for (int i = 0; i < n; ++i) {
    // Three values are taken per line, in the order angle, length, width. The jitter moves a line
    // forward by at most one step.
    const double angle = i * step + rnd.Next() * step * p.spacingRandom;
    double a = 1.0;
    // The inner end as a fraction of the radius. With length 0.5, lengthRandom 0.2 and a random
    // value of 1 it is 1 - 0.8 * 0.5 = 0.6.
    double b = 1 - (1 - rnd.Next() * p.lengthRandom) * p.length;
    // The cap has to come before the wave. With lengthRandom 2, length 0.5 and a random value of
    // 1, b is 1.5; capped, a wave depth of 0.5 brings it to 0.5, while uncapped it would end at 1.
    if (b > 1) b = 1;
    if (p.waveCount != 0)
      b = b - p.waveAmplitude * (std::sin(p.waveCount * (angle - p.wavePhase * 2 * kPi)) + 1);
    a = Clamp01(a) * r2;
    b = Clamp01(b) * r2;
    Vector2d A{ccx + std::cos(angle) * a * sx, ccy + std::sin(angle) * a * sy};
    Vector2d B{ccx + std::cos(angle) * b * sx, ccy + std::sin(angle) * b * sy};
    // The width value is taken before the clip test, so a dropped line uses up as many values as a
    // drawn one and the final state does not depend on the clip rectangle. The factor runs from 1
    // to 4 for widthRandom up to 1.
    const double w = scale * p.halfWidth * (1 + 3 * rnd.Next() * p.widthRandom);
    if (RefSkip(clip, A, B)) continue;
    A = {A.x * scale, A.y * scale};
    B = {B.x * scale, B.y * scale};
    out.lines.push_back({i, A, B, w, Wedge(A, B, w)});
  }
  out.state = rnd.state;
  return out;
}

RefResult RefRyusen(const CRyusenLine& p, NRECT area, double scale, uint32_t seed) {
  RefResult out;
  RefRand rnd(seed);
  if (p.mask) area = p.mask->GetContentRect();
  // Integer halves, so an odd width puts the centre nearer the left edge: width 81 gives 40, and
  // the right edge, 41 away, is the one that counts for the radius.
  const int cxi = area.x + area.width / 2, cyi = area.y + area.height / 2;
  double r = 0;
  const double xs[2] = {double(area.x), double(area.x) + area.width};
  const double ys[2] = {double(area.y), double(area.y) + area.height};
  for (double x : xs)
    for (double y : ys) r = std::max(r, std::hypot(x - cxi, y - cyi));
  const double d = 2 * r;
  const double ccx = double(cxi) - p.offsetX, ccy = double(cyi) - p.offsetY;
  NRECT clip = Moved(p.clipRect, p.offsetX, p.offsetY);
  const double n = (d / p.halfWidth) * p.density;
  const double spacing = d / n;
  // Decided before the rectangle is widened, since widening an all-zero one would turn it into a
  // real clip.
  const bool clipped = !(clip.x == 0 && clip.y == 0 && clip.width == 0 && clip.height == 0);
  if (clipped) {
    // The margin is two spacings on each side, cut to a whole number: a spacing of 20 widens the
    // rectangle by 40 all round.
    const int g = int(2 * spacing);
    clip = NRECT(clip.x - g, clip.y - g, clip.width + 2 * g, clip.height + 2 * g);
  }
  out.count = int(n);
  const double ca = std::cos(p.angle), sa = std::sin(p.angle);
  for (int i = 0; i < n; ++i) {
    // Values are taken in the order length, spacing, width. There is no cap here: a lengthRandom
    // above 1 can make len negative, and Q then lies behind P.
    const double len = (1 - rnd.Next() * p.lengthRandom) * p.length;
    // Lines are first laid out flat around the origin, starting at x = -r and stacked downwards
    // from y = -r, then turned by the angle and moved to the centre.
    Vector2d P{-r, -r + i * spacing};
    Vector2d Q{P.x + d * len, P.y};
    // Up to two spacings of shift, applied alike to both ends before the rotation so that the
    // lines stay parallel.
    const double jitter = p.spacingRandom * rnd.Next() * spacing * 2;
    P.y += jitter;
    Q.y += jitter;
    const Vector2d Pr{P.x * ca - P.y * sa, P.x * sa + P.y * ca};
    const Vector2d Qr{Q.x * ca - Q.y * sa, Q.x * sa + Q.y * ca};
    Vector2d A{ccx + Pr.x, ccy + Pr.y}, B{ccx + Qr.x, ccy + Qr.y};
    const double w = scale * p.halfWidth * (1 + 3 * rnd.Next() * p.widthRandom);
    if (clipped && RefSkip(clip, A, B)) continue;
    A = {A.x * scale, A.y * scale};
    B = {B.x * scale, B.y * scale};
    out.lines.push_back({i, A, B, w, p.taper ? Wedge(A, B, w) : Bar(A, B, w)});
  }
  out.state = rnd.state;
  return out;
}

RefResult RefUni(const CUniLine& p, NRECT area, double scale, double cx, double cy, uint32_t seed) {
  RefResult out;
  RefRand rnd(seed);
  if (p.mask) area = p.mask->GetContentRect();
  const double ccx = cx - p.offsetX, ccy = cy - p.offsetY;
  const NRECT clip = Moved(p.clipRect, p.offsetX, p.offsetY);
  const int hx = area.width / 2, hy = area.height / 2;
  // Half the diagonal of the area, from whole-number halves. Unlike the concentration lines, the
  // centre passed in has no influence on it or on the line count.
  const double r = std::sqrt(double(hx) * hx + double(hy) * hy);
  const double n = (2 * kPi * r / p.halfWidth) * p.density;
  const double step = 2 * kPi / n;
  out.count = int(n);
  for (int i = 0; i < n; ++i) {
    const double angle = i * step + rnd.Next() * step * p.spacingRandom;
    const double len = (1 - rnd.Next() * p.lengthRandom) * p.length;
    // Half of the lost length comes off at each end, and the random offset moves the whole spike
    // inwards. With length 0.5, lengthRandom 0.2, a random value of 1 and no offset, len is 0.4
    // and m is 0.05, so the spike runs from 0.95 to 0.55. The offset value is taken even when
    // offsetRandom is 0, which makes four values per line.
    const double m = (p.length - len) * 0.5 + p.offsetRandom * rnd.Next();
    double a = 1 - m, b = 1 - len - m;
    // The wave shifts both ends by the same amount, so the spike keeps its length until one of
    // them is clamped.
    if (p.waveCount != 0) {
      const double s = std::sin(p.waveCount * (angle - p.wavePhase * 2 * kPi));
      a -= p.waveAmplitude * (s + 1);
      b -= p.waveAmplitude * (s + 1);
    }
    a = Clamp01(a);
    b = Clamp01(b);
    Vector2d A{ccx + hx * a * std::cos(angle), ccy + hy * a * std::sin(angle)};
    Vector2d B{ccx + hx * b * std::cos(angle), ccy + hy * b * std::sin(angle)};
    const double w = scale * p.halfWidth * (1 + 3 * rnd.Next() * p.widthRandom);
    if (RefSkip(clip, A, B)) continue;
    A = {A.x * scale, A.y * scale};
    B = {B.x * scale, B.y * scale};
    std::vector<Vector2d> outline;
    // A is the outer end and B the inner one. Tapering the outer end alone is the same wedge with
    // the ends swapped; tapering both gives a diamond.
    if (!p.outerTaper && p.innerTaper)
      outline = Wedge(A, B, w);
    else if (p.outerTaper && !p.innerTaper)
      outline = Wedge(B, A, w);
    else if (!p.outerTaper && !p.innerTaper)
      outline = Bar(A, B, w);
    else
      outline = Diamond(A, B, w, p.taperCentre);
    out.lines.push_back({i, A, B, w, outline});
  }
  out.state = rnd.state;
  return out;
}

// Every reference point has a point of the outline within tol and the
// counts agree (the starting vertex and direction may differ).
bool SameOutline(const std::vector<Vector2d>& ref, const std::vector<Vector2d>& got, double tol) {
  if (ref.size() != got.size()) return false;
  for (const Vector2d& p : ref) {
    bool found = false;
    for (const Vector2d& q : got)
      if (std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol) found = true;
    if (!found) return false;
  }
  return true;
}

void CompareLines(const RefResult& ref, const TEffectLines& got, const std::string& what) {
  // The count is the truncated line number before clipping, so it can differ from the number of
  // items checked next.
  EXPECT_EQ(got.count, ref.count) << what;
  ASSERT_EQ(got.items.size(), ref.lines.size()) << what;
  for (size_t k = 0; k < ref.lines.size(); ++k) {
    const RefLine& r = ref.lines[k];
    const TEffectLineItem& g = got.items[k];
    // The tolerance grows with the coordinates: ends at (100,200) and (300,400) allow about 0.001.
    const double tol =
        1e-6 * (1 + std::fabs(r.a.x) + std::fabs(r.a.y) + std::fabs(r.b.x) + std::fabs(r.b.y));
    ASSERT_EQ(g.index, r.index) << what << " line " << k;
    ASSERT_NEAR(g.a.x, r.a.x, tol) << what << " line " << k;
    ASSERT_NEAR(g.a.y, r.a.y, tol) << what << " line " << k;
    ASSERT_NEAR(g.b.x, r.b.x, tol) << what << " line " << k;
    ASSERT_NEAR(g.b.y, r.b.y, tol) << what << " line " << k;
    ASSERT_NEAR(g.w, r.w, 1e-9 * (1 + r.w)) << what << " line " << k;
    ASSERT_TRUE(SameOutline(r.outline, g.outline.GetPoints(), tol + 1e-9 * r.w))
        << what << " line " << k;
  }
}

// Fast mode: one-pixel lines, anti-aliased between the truncated ends on
// 32 and 8 bits, stepped on 1 bit.
void FastLine(CImageTile8& t, const RefLine& l, uint8_t v) {
  // Truncation goes towards zero, so -3.7 becomes -3 and not -4.
  DrawLineAA(t, std::trunc(l.a.x), std::trunc(l.a.y), 255, std::trunc(l.b.x), std::trunc(l.b.y),
             255, v);
}
void FastLine(CImageTile32& t, const RefLine& l, uint32_t v) {
  DrawLineAA(t, std::trunc(l.a.x), std::trunc(l.a.y), 255, std::trunc(l.b.x), std::trunc(l.b.y),
             255, v);
}
void FastLine(CImageTile1& t, const RefLine& l, int v) {
  DrawLine(t, l.a.x, l.a.y, l.b.x, l.b.y, v, 255);
}

// The reference outlines filled one by one with the fill the drawing uses.
template <class TTile, class TValue>
void FillRef(TTile& tile, const RefResult& ref, TValue v, bool aa, bool fast) {
  // Fast mode takes precedence: the outlines and the anti-alias setting are then not used.
  if (fast) {
    for (const RefLine& l : ref.lines) FastLine(tile, l, v);
    return;
  }
  TPolyFillOptions options;
  InitPolyFillOptions(options);
  // Set after the initialisation, which would otherwise be free to overwrite them.
  options.fractionalEnds = aa;
  options.superSample = aa;
  for (const RefLine& l : ref.lines) FillPolygon(tile, l.outline, v, 255, options);
}

template <class TTile>
int CountDiff(const TTile& x, const TTile& y) {
  int diff = 0;
  for (int yy = 0; yy < x.Height(); ++yy)
    for (int xx = 0; xx < x.Width(); ++xx)
      if (x.GetPixel(xx, yy) != y.GetPixel(xx, yy)) ++diff;
  return diff;
}

// The random parts every generator shares.
void RandomCommon(refrandom::Rng& g, CEffectLine& p, NRECT& area, double& scale) {
  // Values are taken into named variables one statement at a time because C++ leaves the
  // evaluation order of function arguments open; taken inside the constructor call, one seed could
  // give different records on different compilers. Width and height may be 0.
  const int x = g.Int(-40, 40);
  const int y = g.Int(-40, 40);
  const int w = g.Int(0, 300);
  const int h = g.Int(0, 260);
  area = NRECT(x, y, w, h);
  scale = g.Chance(0.5) ? 1.0 : std::pow(0.5, g.Int(1, 3));
  p.length = g.Int(4, 100) * 0.01;
  p.halfWidth = g.Chance(0.1) ? g.Real(0.5, 200) : g.Int(4, 100) * 0.25;
  p.density = g.Int(1, 100) * 0.01;
  // Beyond the sliders' range too, where the cap of the inner end counts.
  p.lengthRandom = g.Chance(0.2) ? g.Real(1.0, 2.0) : g.Int(0, 100) * 0.01;
  p.spacingRandom = g.Int(0, 100) * 0.01;
  p.widthRandom = g.Int(0, 100) * 0.01;
  p.waveCount = g.Chance(0.5) ? 0 : g.Int(1, 40);
  p.waveAmplitude = g.Int(0, 50) * 0.01;
  p.wavePhase = g.Int(0, 100) * 0.01;
  p.antiAlias = g.Chance(0.7);
  p.fastMode = g.Chance(0.15);
  if (g.Chance(0.3)) {
    p.offsetX = g.Int(-30, 30);
    p.offsetY = g.Int(-30, 30);
  }
  if (g.Chance(0.5)) {
    const int x = g.Int(-20, 200);
    const int y = g.Int(-20, 200);
    // At least 1, so a chosen clip rectangle is never the all-zero one that means no clipping.
    const int w = g.Int(1, 150);
    const int h = g.Int(1, 150);
    p.clipRect = NRECT(x, y, w, h);
  }
}

constexpr int kTileW = 300, kTileH = 240;

// Draws through every depth and compares with the reference outlines filled
// by hand, and the generator's state after each render.
template <class TLine, class TDraw>
void ComparePixels(TLine& line, const RefResult& ref, uint32_t seed, TDraw draw,
                   const std::string& what) {
  {
    CImageTile8 got, want;
    got.Resize(kTileW, kTileH);
    want.Resize(kTileW, kTileH);
    ReseedRandom(seed);
    // Each depth draws from its own copy, so nothing a drawing changes in the record can reach the
    // next depth.
    TLine copy = line;
    draw(copy, &got, static_cast<CImageTile32*>(nullptr), static_cast<CImageTile1*>(nullptr));
    EXPECT_EQ(CrtRandState(), ref.state) << what;
    FillRef(want, ref, uint8_t(200), line.antiAlias, line.fastMode);
    EXPECT_EQ(CountDiff(got, want), 0) << what << " 8-bit";
  }
  {
    CImageTile32 got, want;
    got.Resize(kTileW, kTileH);
    want.Resize(kTileW, kTileH);
    ReseedRandom(seed);
    TLine copy = line;
    draw(copy, static_cast<CImageTile8*>(nullptr), &got, static_cast<CImageTile1*>(nullptr));
    FillRef(want, ref, uint32_t(0xFF2040C0), line.antiAlias, line.fastMode);
    EXPECT_EQ(CountDiff(got, want), 0) << what << " 32-bit";
  }
  {
    CImageTile1 got, want;
    got.Resize(kTileW, kTileH);
    want.Resize(kTileW, kTileH);
    ReseedRandom(seed);
    TLine copy = line;
    draw(copy, static_cast<CImageTile8*>(nullptr), static_cast<CImageTile32*>(nullptr), &got);
    FillRef(want, ref, 1, line.antiAlias, line.fastMode);
    EXPECT_EQ(CountDiff(got, want), 0) << what << " 1-bit";
  }
}

TEST(EffectLineReference, ConcentMatchesOnRandomRecords) {
  refrandom::Rng g(5501);
  for (int c = 0; c < refrandom::Cases(120); ++c) {
    CConcentLine p;
    NRECT area;
    double scale;
    RandomCommon(g, p, area, scale);
    p.aspect = g.Chance(0.3) ? 0.0 : g.Int(-100, 100) * 0.01;
    const double cx = g.Real(-50, 350), cy = g.Real(-50, 300);
    const uint32_t seed = uint32_t(g.Int(0, 1 << 30));
    const std::string what = "case " + std::to_string(c);
    const RefResult ref = RefConcent(p, area, scale, cx, cy, seed);
    // Walk can write the mask's bounds back into the area it is given, so it works on a copy and
    // the drawings below start from the original.
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, scale, cx, cy), what);
    EXPECT_EQ(CrtRandState(), ref.state) << what;
    if (c % 4 == 0 && !::testing::Test::HasFailure())
      ComparePixels(
          p, ref, seed,
          [&](CConcentLine& l, CImageTile8* t8, CImageTile32* t32, CImageTile1* t1) {
            NRECT ar = area;
            if (t8) l.Draw8(t8, &ar, scale, cx, cy, 200);
            if (t32) l.Draw32(t32, &ar, scale, cx, cy, 0xFF2040C0);
            if (t1) l.Draw1(t1, &ar, scale, cx, cy, 1);
          },
          what);
    // A failed ASSERT in CompareLines leaves only that helper, so the test has to look for
    // failures itself to stop at the first bad case.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(EffectLineReference, RyusenMatchesOnRandomRecords) {
  refrandom::Rng g(5502);
  for (int c = 0; c < refrandom::Cases(120); ++c) {
    CRyusenLine p;
    NRECT area;
    double scale;
    RandomCommon(g, p, area, scale);
    p.taper = g.Chance(0.6);
    // Whole degrees from -180 to 180, turned into radians.
    p.angle = g.Int(-180, 180) * kPi / 180;
    const uint32_t seed = uint32_t(g.Int(0, 1 << 30));
    const std::string what = "case " + std::to_string(c);
    const RefResult ref = RefRyusen(p, area, scale, seed);
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, scale), what);
    EXPECT_EQ(CrtRandState(), ref.state) << what;
    if (c % 4 == 0 && !::testing::Test::HasFailure())
      ComparePixels(
          p, ref, seed,
          [&](CRyusenLine& l, CImageTile8* t8, CImageTile32* t32, CImageTile1* t1) {
            NRECT ar = area;
            if (t8) l.Draw8(t8, &ar, scale, 200);
            if (t32) l.Draw32(t32, &ar, scale, 0xFF2040C0);
            if (t1) l.Draw1(t1, &ar, scale, 1);
          },
          what);
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(EffectLineReference, UniMatchesOnRandomRecords) {
  refrandom::Rng g(5503);
  for (int c = 0; c < refrandom::Cases(120); ++c) {
    CUniLine p;
    NRECT area;
    double scale;
    RandomCommon(g, p, area, scale);
    // The two independent flags reach all four outline choices.
    p.outerTaper = g.Chance(0.5);
    p.innerTaper = g.Chance(0.5);
    p.taperCentre = g.Int(0, 100) * 0.01;
    p.offsetRandom = g.Chance(0.5) ? 0.0 : g.Int(0, 100) * 0.01;
    const double cx = area.x + area.width / 2 + g.Int(-20, 20);
    const double cy = area.y + area.height / 2 + g.Int(-20, 20);
    const uint32_t seed = uint32_t(g.Int(0, 1 << 30));
    const std::string what = "case " + std::to_string(c);
    const RefResult ref = RefUni(p, area, scale, cx, cy, seed);
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, scale, cx, cy), what);
    EXPECT_EQ(CrtRandState(), ref.state) << what;
    if (c % 4 == 0 && !::testing::Test::HasFailure())
      ComparePixels(
          p, ref, seed,
          [&](CUniLine& l, CImageTile8* t8, CImageTile32* t32, CImageTile1* t1) {
            NRECT ar = area;
            if (t8) l.Draw8(t8, &ar, scale, cx, cy, 200);
            if (t32) l.Draw32(t32, &ar, scale, cx, cy, 0xFF2040C0);
            if (t1) l.Draw1(t1, &ar, scale, cx, cy, 1);
          },
          what);
    if (::testing::Test::HasFailure()) return;
  }
}

// A mask replaces the area by the bounds of its non-zero pixels; the layer
// offset moves the centre and the clip rectangle.
TEST(EffectLineReference, MaskBoundsAndLayerOffset) {
  CImageTile8 mask;
  mask.Resize(kTileW, kTileH);
  // Columns 70 to 149 and rows 50 to 89 are set, so the bounds are 70,50 with size 80 by 40.
  for (int y = 50; y < 90; ++y)
    for (int x = 70; x < 150; ++x) mask.SetPixel(x, y, 255);
  const uint32_t seed = 777;
  const NRECT area(0, 0, kTileW, kTileH);
  {
    CConcentLine p;
    // The offset moves the centre from (110,70) to (103,75) and the clip corner from (60,40) to
    // (53,45), while the radius stays hypot(40, 20).
    p.SetMask(&mask, 7, -5);
    p.SetClipRect(60, 40, 100, 60);
    const RefResult ref = RefConcent(p, area, 1.0, 110, 70, seed);
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, 1.0, 110, 70), "concentration");
    EXPECT_EQ(a, NRECT(70, 50, 80, 40));
  }
  {
    CRyusenLine p;
    p.SetMask(&mask, -3, 9);
    p.SetClipRect(60, 40, 100, 60);
    p.angle = 0.7;
    // No centre is passed: it follows from the mask bounds as 70 + 40 and 50 + 20, the same
    // (110,70) the other two blocks pass in.
    const RefResult ref = RefRyusen(p, area, 1.0, seed);
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, 1.0), "speed");
  }
  {
    CUniLine p;
    p.SetMask(&mask, 11, 4);
    p.SetClipRect(60, 40, 100, 60);
    const RefResult ref = RefUni(p, area, 1.0, 110, 70, seed);
    NRECT a = area;
    ReseedRandom(seed);
    CompareLines(ref, p.Walk(&a, 1.0, 110, 70), "flash");
  }
}

}  // namespace
}  // namespace gesk
