// Shape outlines, line outlines and frames against the plain restatement in
// support/GeometryReference.h on seeded random input.
#include <gtest/gtest.h>

#include <random>

#include "image/LineOutline.h"
#include "image/Shape.h"
#include "support/GeometryReference.h"

namespace gesk {
namespace {

using ref::RPt;

// The fixed seed gives both tests the same stream on each run, so a failing case number can be run
// again. Draws must keep their order: an extra one shifts all the cases after it.
struct CRandom {
  std::mt19937 rng{1611};
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
  // Picks one of four kinds with equal chance: small whole numbers including 0, fractions, large
  // values up to 3000, and values that may be negative. Degenerate and mirrored figures thus turn
  // up next to plain ones.
  double Size() {
    switch (Int(0, 3)) {
      case 0:
        return Int(0, 40);
      case 1:
        return Real(0, 100);
      case 2:
        return Real(100, 3000);
      default:
        return Real(-50, 50);
    }
  }
  // Half the coordinates are small whole numbers, which makes exact zeros and equal coordinates
  // far more common than real draws would.
  double Coord() { return Int(0, 1) ? Int(-30, 30) : Real(-500, 500); }
};

// Positions are compared to a small share of the figure's size: the
// builders may turn points in a different order of rounding.
void ExpectSame(const std::vector<Vector2d>& got, const std::vector<RPt>& want, double scale,
                const char* what, int c) {
  // The ASSERT leaves this helper when the counts differ, which keeps the loop from reading past
  // the shorter list. The calling test itself goes on.
  ASSERT_EQ(got.size(), want.size()) << what << " case " << c;
  // The 1 keeps the tolerance above zero for a figure of size 0; at scale 999 it is 1e-6.
  const double tol = 1e-9 * (1 + scale);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, tol) << what << " case " << c << " point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << what << " case " << c << " point " << i;
  }
}

TEST(ShapeReference, BuildersMatch) {
  CRandom g;
  // One shape serves all cases, so a builder that kept points of the previous figure would fail
  // the count check.
  CShape s;
  for (int c = 0; c < 1500; ++c) {
    const double cx = g.Coord(), cy = g.Coord(), w = g.Size(), h = g.Size();
    // A third of the cases are not turned at all; the others go up to 7 radians, a little more
    // than a full turn, either way.
    const double angle = g.Int(0, 2) ? g.Real(-7, 7) : 0.0;
    const double scale = std::fabs(cx) + std::fabs(cy) + std::fabs(w) + std::fabs(h);
    s.SetRect(cx, cy, w, h, angle);
    ExpectSame(s.points, ref::Rect(cx, cy, w, h, angle), scale, "rect", c);
    s.SetRect8(cx, cy, w, h, angle);
    ExpectSame(s.points, ref::Rect8(cx, cy, w, h, angle), scale, "rect8", c);
    // One case in four takes exactly 0 or 1, the two ends of the range, which a real draw would
    // hardly hit.
    const double factor = g.Int(0, 3) ? g.Real(0, 1) : g.Int(0, 1);
    s.SetRoundRectUnrotated(cx, cy, w, h, factor);
    ExpectSame(s.points, ref::RoundRect(cx, cy, w, h, factor), scale, "round rect", c);
    s.SetRoundRect(cx, cy, w, h, angle, factor);
    std::vector<RPt> turned = ref::RoundRect(cx, cy, w, h, factor);
    // The expected outline is the unturned one with each point turned about the centre, so
    // rounding the corners and turning are checked as separate steps.
    for (RPt& p : turned) p = ref::TurnedAbout(p, cx, cy, angle);
    ExpectSame(s.points, turned, scale, "turned round rect", c);
    s.SetEllipse(cx, cy, w, h, angle);
    ExpectSame(s.points, ref::Ellipse(cx, cy, w, h, angle), scale, "ellipse", c);
    // Counts of -1 and 0 are drawn too, so both sides must agree on what a star without points is.
    const int n = g.Int(-1, 12);
    const double ratio = g.Real(0, 1);
    s.SetStar(cx, cy, w, ratio, n);
    ExpectSame(s.points, ref::Star(cx, cy, w, ratio, n), scale, "star", c);

    const double x1 = g.Coord(), y1 = g.Coord();
    // Each end coordinate copies the start one time in ten, giving upright and level segments and
    // now and then one of no length.
    const double x2 = g.Int(0, 9) ? g.Coord() : x1, y2 = g.Int(0, 9) ? g.Coord() : y1;
    // t runs past both ends of 0..1, which puts the kite's side points before the start or beyond
    // the end of the segment.
    const double half = g.Size(), t = g.Real(-0.5, 1.5), b = g.Size();
    const double lscale = std::fabs(x1) + std::fabs(y1) + std::fabs(x2) + std::fabs(y2) +
                          std::fabs(half) + std::fabs(b);
    s.SetTriangle(x1, y1, x2, y2, half);
    ExpectSame(s.points, ref::Triangle(x1, y1, x2, y2, half), lscale, "triangle", c);
    s.SetKite(x1, y1, x2, y2, half, t);
    ExpectSame(s.points, ref::Kite(x1, y1, x2, y2, half, t), lscale, "kite", c);
    s.SetLineQuad(x1, y1, half, x2, y2, b);
    ExpectSame(s.points, ref::LineQuad(x1, y1, half, x2, y2, b), lscale, "line quad", c);
  }
}

std::vector<RPt> RandomPolyline(CRandom& g, int n) {
  std::vector<RPt> p;
  for (int i = 0; i < n; ++i) {
    const int kind = g.Int(0, 9);
    // The index checks come first because back() on an empty list is undefined, and going straight
    // on needs two earlier points.
    if (i >= 1 && kind == 1) {
      p.push_back(p.back());  // a repeated point
    } else if (i >= 2 && kind == 0) {
      // Straight on from the last two: collinear on a slope.
      const RPt a = p[size_t(i - 2)], b = p[size_t(i - 1)];
      // From (0, 0) and (2, 1), k = 2 gives (6, 3). If the last two points are equal, the new one
      // repeats them again.
      const double k = g.Int(1, 3);
      p.push_back({b.x + k * (b.x - a.x), b.y + k * (b.y - a.y)});
    } else {
      p.push_back({g.Coord(), g.Coord()});
    }
  }
  return p;
}

std::vector<Vector2d> ToVec(const std::vector<RPt>& p) {
  std::vector<Vector2d> v;
  for (const RPt& q : p) v.emplace_back(q.x, q.y);
  return v;
}

// The size of the input, the scale of the tolerance.
double JointScale(const std::vector<RPt>& p, double width) {
  // Size() may be negative, hence fabs; a negative scale could push the tolerance below zero.
  double s = std::fabs(width);
  for (const RPt& q : p) s += std::fabs(q.x) + std::fabs(q.y);
  return s;
}

TEST(ShapeReference, LineOutlinesAndFramesMatch) {
  CRandom g;
  for (int c = 0; c < 3000; ++c) {
    const std::vector<RPt> p = RandomPolyline(g, g.Int(0, 9));
    const std::vector<Vector2d> v = ToVec(p);
    const double width = g.Size();
    // Both lists start with the same leftover point, so clearing it on one side and keeping it on
    // the other shows up as a difference.
    std::vector<Vector2d> out = {{7, 7}};
    std::vector<RPt> rout = {{7, 7}};
    BuildLineOutline(out, v, width);
    ref::BuildLineOutline(rout, p, width);
    ExpectSame(out, rout, JointScale(p, width), "line outline", c);

    EXPECT_EQ(PolygonOrientation(v), ref::Orientation(p)) << c;
    for (bool inner : {false, true}) {
      CShape2 frame;
      frame.SetFrame(v, width, inner);
      std::vector<std::vector<RPt>> rframe;
      ref::SetFrame(rframe, p, width, inner);
      // Stops the test before outlines[0] and outlines[1] are read from a list of another size.
      ASSERT_EQ(frame.outlines.size(), 2u);
      ExpectSame(frame.outlines[0], rframe[0], JointScale(p, width), "frame 0", c);
      ExpectSame(frame.outlines[1], rframe[1], JointScale(p, width), "frame 1", c);
    }
  }
}

}  // namespace
}  // namespace gesk
