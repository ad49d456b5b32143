// Bezier paths, their sampling and the smooth curves through points,
// against the plain restatement in support/GeometryReference.h on seeded
// random input.
#include <gtest/gtest.h>

#include <random>

#include "image/BezierPath.h"
#include "image/BezierSpline.h"
#include "support/GeometryReference.h"

namespace gesk {
namespace {

using ref::RPath;
using ref::RPt;

// Coordinates that hit every step regime (below 4, 4..15, 15..30, 30..40
// and beyond 40 pixels), with repeats and whole numbers common.
class CRandomGeometry {
 public:
  // A fixed seed lets a failing case number be reproduced. The distributions are not specified
  // down to their algorithm, so another standard library may draw other cases.
  explicit CRandomGeometry(uint32_t seed) : rng_(seed) {}

  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
  double Coord() {
    // Each kind has one chance in four. The last yields just 0, 10 or 20, so coincident points and
    // collinear chords turn up often instead of almost never.
    switch (Int(0, 3)) {
      case 0:
        return Int(-20, 20);
      case 1:
        return Real(-30, 30);
      case 2:
        return Real(-400, 400);
      default:
        return Int(0, 2) * 10;
    }
  }
  std::vector<RPt> Points(int n) {
    std::vector<RPt> p;
    for (int i = 0; i < n; ++i) {
      // About one point in ten copies its predecessor, giving a chord of zero length. The test on
      // i comes first because back() needs a non-empty list.
      if (i > 0 && Int(0, 9) == 0)
        p.push_back(p.back());  // a repeat
      else
        p.push_back({Coord(), Coord()});
    }
    return p;
  }

 private:
  std::mt19937 rng_;
};

std::vector<Vector2d> ToVec(const std::vector<RPt>& p) {
  std::vector<Vector2d> v;
  for (const RPt& q : p) v.emplace_back(q.x, q.y);
  return v;
}

// The tolerance grows with the reference value: about 1e-9 near zero and 4e-7 near 400. NaN needs
// its own branch because it compares unequal to everything, so a matching pair of NaNs would fail
// EXPECT_NEAR.
void ExpectNear(double a, double b, const char* what, int c) {
  const double tol = 1e-9 * (1 + std::fabs(b));
  if (std::isnan(b))
    EXPECT_TRUE(std::isnan(a)) << what << " case " << c;
  else
    EXPECT_NEAR(a, b, tol) << what << " case " << c;
}

void ExpectSame(const std::vector<Vector2d>& got, const std::vector<RPt>& want, const char* what,
                int c) {
  // The fatal check guards the indexing below, but it leaves just this helper; the calling test
  // goes on with its next statement.
  ASSERT_EQ(got.size(), want.size()) << what << " case " << c;
  for (size_t i = 0; i < got.size(); ++i) {
    ExpectNear(got[i].x, want[i].x, what, c);
    ExpectNear(got[i].y, want[i].y, what, c);
  }
}

void ExpectSamePath(const CBezierPath& got, const RPath& want, int c) {
  // The x and y parts live in separate arrays, so both sizes must agree with the reference before
  // one index may be used for both.
  ASSERT_EQ(got.GetSegmentCount(), want.Count()) << c;
  ASSERT_EQ(got.ySegments.size(), want.ys.size()) << c;
  for (int i = 0; i < want.Count(); ++i) {
    const CBezier &x = got.xSegments[size_t(i)], &y = got.ySegments[size_t(i)];
    const ref::RBez &rx = want.xs[size_t(i)], &ry = want.ys[size_t(i)];
    // Writing std::pair on the first entry lets the compiler deduce the list's type; the bare
    // braces after it convert to that type.
    for (auto [a, b] : {std::pair{x.p0, rx.p0},
                        {x.c1, rx.c1},
                        {x.c2, rx.c2},
                        {x.p3, rx.p3},
                        {y.p0, ry.p0},
                        {y.c1, ry.c1},
                        {y.c2, ry.c2},
                        {y.p3, ry.p3}})
      ExpectNear(a, b, "control", c);
  }
}

// The same random operators applied to both paths.
void BuildBoth(CRandomGeometry& g, CBezierPath& path, RPath& r) {
  // Zero operators is a wanted case: it leaves an empty path, on which later loops over segments
  // do nothing.
  const int ops = g.Int(0, 7);
  // In about half the cases no point is set, which also compares the current points the two paths
  // start with.
  if (g.Int(0, 1)) {
    const double x = g.Coord(), y = g.Coord();
    path.SetCurrentPoint(x, y);
    r.cx = x, r.cy = y;
  }
  for (int k = 0; k < ops; ++k) {
    // The values are drawn once into variables so that both paths receive the same numbers;
    // drawing inside each call would advance the generator between them.
    const double a = g.Coord(), b = g.Coord(), c = g.Coord(), d = g.Coord(), e = g.Coord(),
                 f = g.Coord();
    // Draws 4 and 5 both end in the default, so a line is twice as likely as any other operator.
    switch (g.Int(0, 5)) {
      case 0:
        path.MoveTo(a, b), r.MoveTo(a, b);
        break;
      case 1:
        path.CurveTo(a, b, c, d, e, f), r.CurveTo(a, b, c, d, e, f);
        break;
      case 2:
        path.CurveToV(a, b, c, d), r.CurveToV(a, b, c, d);
        break;
      case 3:
        path.CurveToY(a, b, c, d), r.CurveToY(a, b, c, d);
        break;
      default:
        path.LineTo(a, b), r.LineTo(a, b);
        break;
    }
  }
  const int q = g.Int(0, 3) == 0 ? 1 : 0;
  path.SetQuality(q);
  r.quality = q;
}

TEST(BezierPathReference, OperatorsSamplingAndFlatteningMatch) {
  CRandomGeometry g(1601);
  for (int c = 0; c < 3000; ++c) {
    CBezierPath path;
    RPath r;
    BuildBoth(g, path, r);
    ExpectSamePath(path, r, c);
    ASSERT_EQ(path.subpathStarts, r.starts) << c;
    // Compared exactly, unlike the controls, so not even a rounding difference in the tracked
    // current point passes.
    EXPECT_EQ(path.currentX, r.cx) << c;
    EXPECT_EQ(path.currentY, r.cy) << c;
    EXPECT_EQ(path.HasSubpaths(),
              std::find(r.starts.begin(), r.starts.end(), true) != r.starts.end());
    for (int i = 0; i < r.Count(); ++i) {
      EXPECT_EQ(path.SegmentSteps(i), r.Steps(i)) << c;
      const int def = g.Int(1, 6);
      EXPECT_EQ(path.SegmentStepsCoarse(i, def), r.StepsCoarse(i, def)) << c;
      EXPECT_EQ(path.GetSegmentBounds(i), r.Bounds(i)) << c;
      // Half of the parameters are quarters, so the exact ends 0 and 1 are hit regularly; a random
      // real would practically never land on them.
      const double t = g.Int(0, 1) ? g.Real(0, 1) : g.Int(0, 4) / 4.0;
      double x, y;
      ASSERT_TRUE(path.GetPoint(i, t, x, y));
      ExpectNear(x, r.At(i, t).x, "point", c);
      ExpectNear(y, r.At(i, t).y, "point", c);
    }
    std::vector<Vector2d> flat;
    std::vector<RPt> rflat;
    path.Flatten(flat);
    r.Flatten(rflat);
    ExpectSame(flat, rflat, "flatten", c);
    // The list starts with a stray entry while the reference starts empty, so the sizes agree only
    // if FlattenSubpaths drops the old content.
    std::vector<std::vector<Vector2d>> subs = {{{1, 1}}};
    std::vector<std::vector<RPt>> rsubs;
    path.FlattenSubpaths(subs);
    r.FlattenSubpaths(rsubs);
    ASSERT_EQ(subs.size(), rsubs.size()) << c;
    for (size_t k = 0; k < subs.size(); ++k) ExpectSame(subs[k], rsubs[k], "subpaths", c);
  }
}

TEST(BezierPathReference, OffsetPointsMatchWithTheEndTangent) {
  CRandomGeometry g(1602);
  int mended = 0;
  for (int c = 0; c < 3000; ++c) {
    CBezierPath path;
    RPath r;
    BuildBoth(g, path, r);
    for (int i = 0; i < r.Count(); ++i) {
      // The parameters crowd around 1: a little below, the nearest doubles on either side, 1
      // itself and values past it up to 1.5. That is where the choice of tangent changes.
      for (double t : {0.0, g.Real(0, 1), 0.9995, 0.9999999999999999, 1.0, 1.0000000000000002,
                       g.Real(1, 1.5)}) {
        const double d = g.Real(-20, 20);
        double x, y;
        ASSERT_TRUE(path.GetOffsetPoint(i, t, d, x, y));
        const RPt want = r.OffsetPoint(i, t, d, RPath::kEndStep);
        ExpectNear(x, want.x, "offset", c);
        ExpectNear(y, want.y, "offset", c);
        // Asks the reference again without its end rule. Counting the cases where the two answers
        // differ shows that the random input really reaches that rule; otherwise the comparison
        // above could pass without testing it.
        const RPt plain = r.OffsetPoint(i, t, d, RPath::kNoMend);
        if (std::fabs(plain.x - want.x) + std::fabs(plain.y - want.y) > 1e-6) ++mended;
      }
    }
  }
  EXPECT_GT(mended, 0);  // the end tangent did change something
}

TEST(BezierPathReference, CopyClearAndTransformsMatch) {
  CRandomGeometry g(1603);
  for (int c = 0; c < 1000; ++c) {
    CBezierPath path;
    RPath r;
    BuildBoth(g, path, r);
    path.SetClipRect(NRECT(1, 2, 3, 4));
    // Fractional values make the truncation in CopyFrom visible. The reference keeps its old
    // current point, which does no harm because ExpectSamePath compares controls only.
    path.currentX = g.Real(-50, 50), path.currentY = g.Real(-50, 50);
    CBezierPath copy;
    // A marker value: still finding 7 after the copy shows that CopyFrom did not write the
    // quality.
    copy.SetQuality(7);
    copy.CopyFrom(path);
    EXPECT_EQ(copy.currentX, std::trunc(path.currentX));
    EXPECT_EQ(copy.currentY, std::trunc(path.currentY));
    EXPECT_EQ(copy.quality, 7);
    EXPECT_EQ(copy.clipRect, NRECT(1, 2, 3, 4));
    EXPECT_EQ(copy.subpathStarts, path.subpathStarts);
    ExpectSamePath(copy, r, c);

    const double dx = g.Real(-9, 9), dy = g.Real(-9, 9), sx = g.Real(-2, 2), sy = g.Real(-2, 2);
    const double angle = g.Real(-7, 7);
    // The order matters, since these steps do not commute. The reference below mirrors it: add the
    // shift, multiply by the scale, then turn.
    path.Translate(dx, dy);
    path.Scale(sx, sy);
    path.Rotate(angle);
    for (size_t i = 0; i < r.xs.size(); ++i) {
      // Pairs the x and y of each control through pointers, because a rotation mixes the two
      // coordinates. The turned point is complete before either one is overwritten.
      ref::RBez* parts[2] = {&r.xs[i], &r.ys[i]};
      double* xs[4] = {&parts[0]->p0, &parts[0]->c1, &parts[0]->c2, &parts[0]->p3};
      double* ys[4] = {&parts[1]->p0, &parts[1]->c1, &parts[1]->c2, &parts[1]->p3};
      for (int k = 0; k < 4; ++k) {
        const RPt p = ref::Turned({(*xs[k] + dx) * sx, (*ys[k] + dy) * sy}, angle);
        *xs[k] = p.x, *ys[k] = p.y;
      }
    }
    ExpectSamePath(path, r, c);
    path.CenterOnOrigin();
    // The centre is the mean of all control points, four per segment, so the sums must be finished
    // before any control is moved.
    double mx = 0, my = 0;
    for (size_t i = 0; i < r.xs.size(); ++i) {
      mx += r.xs[i].p0 + r.xs[i].c1 + r.xs[i].c2 + r.xs[i].p3;
      my += r.ys[i].p0 + r.ys[i].c1 + r.ys[i].c2 + r.ys[i].p3;
    }
    for (size_t i = 0; i < r.xs.size(); ++i) {
      // Dividing inside the loop keeps an empty path from dividing by zero, as the body then never
      // runs.
      const double ox = mx / (4.0 * double(r.xs.size())), oy = my / (4.0 * double(r.xs.size()));
      for (double* v : {&r.xs[i].p0, &r.xs[i].c1, &r.xs[i].c2, &r.xs[i].p3}) *v -= ox;
      for (double* v : {&r.ys[i].p0, &r.ys[i].c1, &r.ys[i].c2, &r.ys[i].p3}) *v -= oy;
    }
    ExpectSamePath(path, r, c);
    path.Clear();
    EXPECT_EQ(path.GetSegmentCount(), 0);
    EXPECT_TRUE(path.subpathStarts.empty());
    EXPECT_EQ(path.quality, 0);
  }
}

TEST(BezierPathReference, SmoothCurvesThroughPointsMatch) {
  CRandomGeometry g(1604);
  for (int c = 0; c < 3000; ++c) {
    // Counts from 0 to 8 include lists too short to form a curve.
    const std::vector<RPt> pts = g.Points(g.Int(0, 8));
    const double tension = g.Int(0, 2) ? g.Real(0, 1.5) : 1.0;
    const std::vector<Vector2d> v = ToVec(pts);

    CBezierPath closed;
    closed.MoveTo(5, 5);  // flags stay as they are
    RPath rclosed;
    rclosed.MoveTo(5, 5);
    EXPECT_EQ(closed.SetClosedSpline(v, tension), ref::SetClosedSpline(rclosed, pts, tension));
    ExpectSamePath(closed, rclosed, c);
    // Only the flag from MoveTo remains, however many segments the spline has put in.
    EXPECT_EQ(closed.subpathStarts.size(), 1u);

    CBezierPath open;
    RPath ropen;
    BuildSmoothCurve(open, v, tension);
    // One reference function serves both builders: a null last argument stands for the plain
    // curve, a flag list for the cornered one.
    ref::BuildSmoothCurve(ropen, pts, tension, nullptr);
    ExpectSamePath(open, ropen, c);

    CBezierPath cornered;
    RPath rcornered;
    // The flags start with two stale entries and the reference list starts empty, so equality also
    // shows that old flags do not survive.
    std::vector<bool> flags = {true, true}, rflags;
    BuildSmoothCurveCorners(cornered, v, tension, flags);
    ref::BuildSmoothCurve(rcornered, pts, tension, &rflags);
    ExpectSamePath(cornered, rcornered, c);
    if (pts.size() >= 2) {
      EXPECT_EQ(flags, rflags) << c;
    }

    // Runs from three places before the first point to three places past the last, covering real
    // indices and both extrapolated sides. The emptiness test in the condition skips the loop when
    // there are no points.
    for (int i = -3; i < int(pts.size()) + 3 && !pts.empty(); ++i) {
      const Vector2d e = ExtrapolatePoint(v, i);
      const RPt re = ref::ExtrapolatePoint(pts, i);
      ExpectNear(e.x, re.x, "extrapolate", c);
      ExpectNear(e.y, re.y, "extrapolate", c);
    }
    if (pts.size() >= 3) {
      EXPECT_EQ(TurnAngle(v[0], v[1], v[2]), ref::TurnAngle(pts[0], pts[1], pts[2])) << c;
      EXPECT_EQ(DirectionAngle(v[0], v[1]), ref::DirectionAngle(pts[0], pts[1])) << c;
    }
  }
}

}  // namespace
}  // namespace gesk
