// The tone curve worked out the plain way beside the editor: the path
// searches sample by sample, the table from the points, the mouse rules on
// a list of points, and the editor's picture pixel by pixel; random presses,
// drags and channel changes must leave the same points, tables and picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "filters/controls/PathSearch.h"
#include "filters/controls/ToneCurve.h"
#include "image/BezierSpline.h"
#include "image/BlendPixel.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

// Starting value for the searches, larger than any distance met here, so the first sample replaces
// it. A result still equal to it means that no sample was taken.
constexpr double kHuge = 1e300;

// Samples t = k / n, k = 0 .. n - 1, n = trunc(2 x length with 16 steps);
// f(t) is the squared or plain distance of the sample. A later sample wins
// ties. Returns false when the segment is too short for one sample.
template <class F>
bool FineSamples(const CBezierPath& path, int seg, double& best, double& bestT, F f) {
  // A segment 100 long gets 200 samples, half a unit apart. One shorter than 0.5 gets none, and
  // best and bestT keep the caller's values. t stops short of 1, so a segment's end point is not
  // sampled.
  const int n = int(std::trunc(2.0 * path.GetSegmentLength(seg, 16)));
  for (int k = 0; k < n; ++k) {
    const double t = double(k) / n;
    const double d = f(t);
    // best comes in holding the value to beat, so a search can carry on from an earlier pass.
    // Using < instead would let the earlier sample win ties.
    if (d <= best) {
      best = d;
      bestT = t;
    }
  }
  return n > 0;
}

// Picks the segment by its x range first and only then samples inside it. Without a match, segment
// 0 is searched, which gives its sample nearest to x.
double RefFindAtX(const CBezierPath& path, double x, int& seg, double& t) {
  seg = 0;
  for (int i = 0; i < path.GetSegmentCount(); ++i) {
    const CBezier* bx = path.GetSegmentX(i);
    // The range is half open, so an x exactly on a joint belongs to the segment that starts there.
    // A segment whose ends share one x, or that runs backwards, can't match.
    if (bx->p0 <= x && x < bx->p3) seg = i;
  }
  double best = kHuge;
  t = 0;
  FineSamples(path, seg, best, t, [&](double tt) {
    double px, py;
    path.GetPoint(seg, tt, px, py);
    return std::fabs(px - x);
  });
  return best;
}

// The fine pass goes on from the coarse pass's smallest squared distance.
double RefDistance(const CBezierPath& path, double x, double y, int& seg, double& t) {
  // Both passes compare squared distances, and the root is taken once at the end. Mixing in plain
  // distances would break the carry-over of best from the coarse to the fine pass.
  auto d2 = [&](int i, double tt) {
    double px, py;
    path.GetPoint(i, tt, px, py);
    return (px - x) * (px - x) + (py - y) * (py - y);
  };
  double best = kHuge;
  seg = 0;
  t = 0;
  for (int i = 0; i < path.GetSegmentCount(); ++i)
    for (int k = 0; k < 6; ++k) {
      const double d = d2(i, k / 6.0);
      if (d <= best) {
        best = d;
        seg = i;
        t = k / 6.0;
      }
    }
  // An empty path has no segment 0 to sample; it returns the root of kHuge, far beyond the
  // editor's limit of 7.
  if (path.GetSegmentCount() > 0)
    FineSamples(path, seg, best, t, [&](double tt) { return d2(seg, tt); });
  return std::sqrt(best);
}

// index stays -1 for an empty list, and the last of several equally near points is returned.
double RefNearestPoint(const std::vector<Vector2d>& pts, double x, double y, int& index) {
  double best = kHuge;
  index = -1;
  for (size_t i = 0; i < pts.size(); ++i) {
    const double d = (pts[i].x - x) * (pts[i].x - x) + (pts[i].y - y) * (pts[i].y - y);
    if (d <= best) {
      best = d;
      index = int(i);
    }
  }
  return std::sqrt(best);
}

// One channel's curve. table and path are derived from pts, so every change to pts must be
// followed by Update before either is read.
struct RefCurve {
  std::vector<Vector2d> pts{{0, 0}, {255, 255}};
  std::array<double, 256> table{};
  CBezierPath path;

  RefCurve() { Update(); }

  void Update() {
    const size_t n = pts.size();
    path.Clear();
    BuildSmoothCurve(path, pts, 1.0);
    // The untouched diagonal gets exact whole values, which sampling the path might miss slightly.
    // The path is built before this early return because presses are measured against it.
    if (n == 2 && pts[0].x == 0 && pts[0].y == 0 && pts[1].x == 255 && pts[1].y == 255) {
      for (int i = 0; i < 256; ++i) table[size_t(i)] = i;
      return;
    }
    for (int i = 0; i < 256; ++i)
      if (i < pts[0].x) table[size_t(i)] = pts[0].y;
    // Flat parts outside the points come first, and the loop below then overwrites the entries it
    // shares with them. With the last point at x = 200.5, entry 200 is set here and then replaced
    // by the curve's value.
    for (int i = int(std::trunc(pts[n - 1].x)); i <= 255; ++i) table[size_t(i)] = pts[n - 1].y;
    for (int i = int(std::trunc(pts[0].x)); i < pts[n - 1].x; ++i) {
      int seg;
      double t, px, py;
      RefFindAtX(path, i, seg, t);
      path.GetPoint(seg, t, px, py);
      // The smooth curve can swing past the box between points, so y is held to 0..255.
      table[size_t(i)] = std::clamp(py, 0.0, 255.0);
    }
  }
};

// Plain model of the editor: four channel curves, of which active takes the mouse input. grabbed
// is an index into the active curve's points and has meaning only while dragging is true.
struct RefEditor {
  std::array<RefCurve, 4> curves;
  bool dragging = false;
  int grabbed = 0;
  int active = 0;

  RefCurve& cur() { return curves[size_t(active)]; }
  // The first and last points don't count as inner, so neither a press nor a drag can remove them.
  bool Inner(int k) { return k != 0 && k != int(cur().pts.size()) - 1; }

  void Down(double x, double y, int button) {
    int s, k;
    double t;
    // A press must lie within 7 of the curve before the points are looked at, so one close to a
    // point but too far from the curve does nothing.
    if (RefDistance(cur().path, x, y, s, t) < 7.0) {
      if (RefNearestPoint(cur().pts, x, y, k) < 7.0) {
        if (button == 0) {
          dragging = true;
          grabbed = k;
          // Moving at once puts the point under the mouse and applies the neighbour and box rules.
          // A press outside the box therefore removes an inner point straight away and ends the
          // drag.
          Move(x, y);
        } else if (Inner(k)) {
          cur().pts.erase(cur().pts.begin() + k);
        }
      } else if (button == 0) {
        // Segment s joins points s and s + 1, so the new point goes in between. On a two-point
        // curve s is 0 and the new point gets index 1.
        cur().pts.insert(cur().pts.begin() + s + 1, Vector2d(x, y));
        dragging = true;
        grabbed = s + 1;
        Move(x, y);
      }
    }
    // Needed for the removal branch, which changes the points without going through Move.
    cur().Update();
  }

  void Move(double x, double y) {
    if (!dragging) return;
    auto& p = cur().pts;
    const int k = grabbed;
    // Dragging an inner point out of the box deletes it and ends the drag, since grabbed would now
    // name another point. End points are held at the box edge instead.
    if ((x < 0 || x > 255 || y < 0 || y > 255) && Inner(k)) {
      p.erase(p.begin() + k);
      cur().Update();
      dragging = false;
      return;
    }
    x = std::clamp(x, 0.0, 255.0);
    y = std::clamp(y, 0.0, 255.0);
    // Keeps the points in x order. With neighbours at 50 and 80, a point dragged too far left
    // lands on trunc(50.1) = 50 and one dragged too far right on trunc(79.9) = 79.
    if (k > 0 && x <= p[size_t(k) - 1].x) x = std::trunc(p[size_t(k) - 1].x + 0.1);
    if (k + 1 < int(p.size()) && x >= p[size_t(k) + 1].x) x = std::trunc(p[size_t(k) + 1].x - 0.1);
    p[size_t(k)] = Vector2d(x, y);
    cur().Update();
  }
};

// Pixels outside the image are skipped, so callers needn't clip.
void Blend(CImage32& im, int x, int y, uint32_t c, int op) {
  if (x < 0 || y < 0 || x >= im.Width() || y >= im.Height()) return;
  uint32_t& p = im.Pixels()[size_t(y) * size_t(im.Width()) + size_t(x)];
  p = BlendPixelOverOpaque(p, c, op);
}

// Clips to a fixed 256 by 256 picture and overwrites without blending. The image must have that
// size, as it is also the row stride.
void Square(CImage32& im, int x0, int y0, int side, uint32_t c) {
  for (int y = y0; y < y0 + side; ++y)
    for (int x = x0; x < x0 + side; ++x)
      if (x >= 0 && y >= 0 && x < 256 && y < 256) im.Pixels()[size_t(y) * 256 + size_t(x)] = c;
}

// Paints in layers, and the order shows in the result: white ground, the two middle lines, the
// curves in channel order, then the active curve's points on top.
void RefDraw(RefEditor& e, CImage32& im) {
  im.Resize(256, 256);
  im.Fill(0xFFFFFFFF);
  for (int i = 0; i < 256; ++i) Blend(im, 128, i, 0xFF000000, 32);
  for (int i = 0; i < 256; ++i) Blend(im, i, 128, 0xFF000000, 32);
  const uint32_t colours[4] = {0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < 256; ++i) {
      // Rows count downwards, so table value 255 lands on row 0. The value is truncated before the
      // flip: 10.5 gives row 245.
      const int y = std::clamp(255 - int(std::trunc(e.curves[size_t(c)].table[size_t(i)])), 0, 255);
      Blend(im, i, y, colours[c], c == e.active ? 255 : 32);
    }
  const auto& p = e.cur().pts;
  for (size_t i = 0; i < p.size(); ++i) {
    // Here the flip comes before truncation, so a point at y = 10.5 is marked at row 244, one
    // above the curve's pixel for the same value.
    const int x = int(std::trunc(p[i].x)), y = int(std::trunc(255 - p[i].y));
    Square(im, x - 3, y - 3, 6, 0xFF000000);
    // The black square covers x - 3 to x + 2; the end points also get a white 2 by 2 centre at x -
    // 1 and x.
    if (i == 0 || i + 1 == p.size()) Square(im, x - 1, y - 1, 2, 0xFFFFFFFF);
  }
}

// Compares exactly, without tolerance. A failed ASSERT leaves only this helper, so a caller that
// must stop has to check for failure itself.
void ExpectSameCurve(const RefCurve& r, const CToneCurveData& c, const char* where) {
  ASSERT_EQ(r.pts.size(), c.Points().size()) << where;
  for (size_t i = 0; i < r.pts.size(); ++i) {
    EXPECT_EQ(r.pts[i].x, c.Points()[i].x) << where << " point " << i;
    EXPECT_EQ(r.pts[i].y, c.Points()[i].y) << where << " point " << i;
  }
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(r.table[size_t(i)], c.GetTable()[size_t(i)]) << where << " entry " << i;
}

// A random smooth curve through 2..7 points with rising x (sometimes equal
// neighbours, sometimes fractional values).
std::vector<Vector2d> RandomPoints(refrandom::Rng& rng) {
  std::vector<Vector2d> p;
  const int n = rng.Int(2, 7);
  double x = rng.Chance(0.5) ? 0 : rng.Int(0, 80);
  for (int i = 0; i < n; ++i) {
    const double y = rng.Chance(0.3) ? rng.Real(0, 255) : rng.Int(0, 255);
    p.emplace_back(x, y);
    // Drawing the two values in separate statements fixes their order. As operands of one sum they
    // could be drawn in either order, and a seed would then give different points on different
    // compilers.
    const double first = x + (rng.Chance(0.1) ? 0 : rng.Int(1, 90));
    const double second = (rng.Chance(0.2) ? 0.5 : 0);
    // Capping at 255 can leave several last points sharing that x.
    x = std::min(255.0, first + second);
  }
  return p;
}

TEST(ToneCurveReference, PathSearchesMatchPlainSampling) {
  refrandom::Rng rng(561);
  for (int c = 0; c < refrandom::Cases(400); ++c) {
    CBezierPath path;
    BuildSmoothCurve(path, RandomPoints(rng), 1.0);
    for (int q = 0; q < 20; ++q) {
      const double x = rng.Chance(0.3) ? rng.Int(-5, 260) : rng.Real(-5, 260);
      const double y = rng.Real(-20, 275);
      int s1, s2;
      double t1, t2;
      const double d1 = RefFindAtX(path, x, s1, t1);
      const double d2 = FindPathParameterAtX(path, x, s2, t2);
      ASSERT_EQ(s1, s2) << "case " << c << " x " << x;
      if (d1 < kHuge) {  // a segment too short for a sample has no distance to compare
        ASSERT_EQ(t1, t2) << "case " << c << " x " << x;
        ASSERT_EQ(d1, d2) << "case " << c << " x " << x;
      }
      const double e1 = RefDistance(path, x, y, s1, t1);
      const double e2 = DistanceToPath(path, x, y, s2, t2);
      ASSERT_EQ(s1, s2) << "case " << c << " at " << x << "," << y;
      ASSERT_EQ(t1, t2) << "case " << c << " at " << x << "," << y;
      ASSERT_EQ(e1, e2) << "case " << c << " at " << x << "," << y;
    }
  }
}

// A segment drawn twice over ties at every sample: the later copy wins the
// coarse pass, for any point.
TEST(ToneCurveReference, CoarsePassLaterSegmentWinsTies) {
  // The two points give a single segment, so its copy has index 1, the index both searches must
  // return.
  CBezierPath path;
  BuildSmoothCurve(path, {Vector2d(10, 20), Vector2d(90, 200)}, 1.0);
  path.xSegments.push_back(path.xSegments[0]);
  path.ySegments.push_back(path.ySegments[0]);
  refrandom::Rng rng(565);
  for (int c = 0; c < 50; ++c) {
    int s1, s2;
    double t1, t2;
    const double x = rng.Real(0, 255), y = rng.Real(0, 255);
    RefDistance(path, x, y, s1, t1);
    DistanceToPath(path, x, y, s2, t2);
    ASSERT_EQ(s1, 1);
    ASSERT_EQ(s2, 1);
  }
}

TEST(ToneCurveReference, NearestPointLaterWinsTies) {
  refrandom::Rng rng(562);
  for (int c = 0; c < refrandom::Cases(2000); ++c) {
    std::vector<Vector2d> pts;
    const int n = rng.Int(1, 6);
    // Up to six points on a 9 by 9 grid, with the query on the same grid, make equal distances
    // common.
    for (int i = 0; i < n; ++i) {
      const int first = rng.Int(0, 8);
      const int second = rng.Int(0, 8);
      pts.emplace_back(first, second);
    }  // many ties
    const double x = rng.Int(0, 8), y = rng.Int(0, 8);
    int k1, k2;
    const double d1 = RefNearestPoint(pts, x, y, k1);
    const double d2 = NearestPointIndex(pts, x, y, k2);
    ASSERT_EQ(k1, k2) << "case " << c;
    ASSERT_EQ(d1, d2) << "case " << c;
  }
}

TEST(ToneCurveReference, TableFromRandomPoints) {
  refrandom::Rng rng(563);
  for (int c = 0; c < refrandom::Cases(500); ++c) {
    RefCurve ref;
    ref.pts = RandomPoints(rng);
    ref.Update();
    CToneCurveData data;
    data.Points() = ref.pts;
    // Points() hands out the list for direct editing, so the table has to be refreshed by hand.
    data.UpdateTable();
    ExpectSameCurve(ref, data, "table");
    ASSERT_EQ(ref.path.GetSegmentCount(), data.GetPath().GetSegmentCount());
  }
}

// Presses near the points or the curve (and now and then far away), drags
// that wander past neighbours and out of the box, channel changes.
TEST(ToneCurveReference, RandomMouseSessionsMatch) {
  refrandom::Rng rng(564);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    RefEditor ref;
    CToneCurve ed;
    for (int step = 0; step < 25; ++step) {
      const int what = rng.Int(0, 9);
      // About one step in ten only switches the channel, in both editors, and skips the mouse
      // part.
      if (what == 0) {
        const int ch = rng.Int(0, 3);
        ref.active = ch;
        ed.SetChannel(ch);
        continue;
      }
      // Aim at a point or a table entry, off by a little.
      double x, y;
      if (rng.Chance(0.5)) {
        // Targets come from the reference curve, which matched the editor after the previous mouse
        // step.
        const auto& p = ref.cur().pts[size_t(rng.Int(0, int(ref.cur().pts.size()) - 1))];
        x = p.x + rng.Int(-8, 8);
        y = p.y + rng.Int(-8, 8);
      } else {
        x = rng.Int(0, 255);
        y = ref.cur().table[size_t(x)] + rng.Int(-9, 9);
      }
      if (rng.Chance(0.2)) y = rng.Int(-10, 265);
      const int button = rng.Chance(0.8) ? 0 : 1;
      ref.Down(x, y, button);
      ed.MouseDown(x, y, button);
      const int moves = rng.Int(0, 4);
      for (int m = 0; m < moves; ++m) {
        const double mx = rng.Chance(0.15) ? rng.Int(-20, 275) : x + rng.Int(-60, 60);
        const double my = rng.Chance(0.15) ? rng.Int(-20, 275) : y + rng.Int(-60, 60);
        ref.Move(mx, my);
        ed.MouseMove(mx, my);
        ASSERT_EQ(ref.dragging, ed.IsDragging()) << "case " << c << " step " << step;
      }
      // The reference has no release method, so the test clears the flag where the editor gets
      // MouseUp.
      ref.dragging = false;
      ed.MouseUp();
      // All four channels are compared, so an edit that leaks into an inactive curve is caught
      // too.
      for (int k = 0; k < 4; ++k) {
        ExpectSameCurve(ref.curves[size_t(k)], ed.GetCurve(k), "session");
        // FAIL returns from the test here, so a mismatch isn't carried into later steps.
        if (HasFatalFailure() || HasFailure()) FAIL() << "case " << c << " step " << step;
      }
    }
    CImage32 want, got(256, 256);
    RefDraw(ref, want);
    ed.Draw(got);
    for (int i = 0; i < 256 * 256; ++i)
      ASSERT_EQ(want.Pixels()[i], got.Pixels()[i])
          << "case " << c << " pixel " << i % 256 << "," << i / 256;
  }
}

// Points close together: each is marked in turn, so the first point's white
// mark lies under its neighbour's black square.
TEST(ToneCurveReference, DrawMarksPointByPoint) {
  RefEditor ref;
  CToneCurve ed;
  // The second point's square covers x 0 to 5 and rows 250 to 255, and so hides the first point's
  // white centre at column 0, rows 254 and 255.
  ref.cur().pts = {{0, 0}, {3, 2}, {250, 251}, {255, 255}};
  ref.cur().Update();
  ed.GetCurve(0).Points() = ref.cur().pts;
  ed.GetCurve(0).UpdateTable();
  CImage32 want, got(256, 256);
  RefDraw(ref, want);
  ed.Draw(got);
  EXPECT_EQ(got.GetPixel(0, 254), 0xFF000000u);  // under the second point's square
  EXPECT_EQ(got.GetPixel(254, 0), 0xFFFFFFFFu);  // the last point's mark on top
  for (int i = 0; i < 256 * 256; ++i)
    ASSERT_EQ(want.Pixels()[i], got.Pixels()[i]) << "pixel " << i % 256 << "," << i / 256;
}

}  // namespace
}  // namespace gesk
