// Plain, slow restatements of the stroke point filters and of the guide
// snapping arithmetic, compared with the controller on seeded random input.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/Scene3D.h"
#include "document/ToolState.h"
#include "image/Shape.h"
#include "input/MangaEvent.h"
#include "input/Shortcuts.h"
#include "input/StrokePoints.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "support/ControllerAccess.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---- reference -------------------------------------------------------------

double RefTurnAngle(const CStrokePoint& next, const CStrokePoint& cur, const CStrokePoint& prev) {
  // a1 is the heading out of cur and a2 the heading into it, so a straight run gives 0. A repeated
  // point makes atan2(0, 0), which is 0, so it counts as heading along +x.
  const double a1 = std::atan2(next.y - cur.y, next.x - cur.x);
  const double a2 = std::atan2(cur.y - prev.y, cur.x - prev.x);
  double d = std::fabs(a2 - a1);
  // Two headings can differ by almost a full turn across the seam: 3.1 and -3.1 differ by 6.2,
  // which folds to about 0.083. The result therefore lies in 0 to pi and has no sign.
  if (d >= kPi) d = 2 * kPi - d;
  return d;
}

// Averages x, y and pressure with the two neighbours. Lists of up to three points and both end
// points stay as they are. The weights add up to 1 for kinds 0 to 2; another kind would leave both
// weights at 0 and pull the interior points to the origin.
void RefSmooth(std::vector<CStrokePoint>& pts, int kind) {
  if (pts.size() <= 3) return;
  double side = 0, mid = 0;
  if (kind == 0) side = 0.15, mid = 0.7;
  if (kind == 1) side = 0.25, mid = 0.5;
  if (kind == 2) side = 0.3, mid = 0.4;
  // Results go to a copy so that a point is averaged with its neighbour's old value. Writing into
  // pts would let the smoothed point i - 1 leak into point i.
  std::vector<CStrokePoint> out = pts;
  // Written as i + 1 < size because size is unsigned. For x values 0, 10, 10 and kind 1 the middle
  // becomes 0.25 * 0 + 0.5 * 10 + 0.25 * 10 = 7.5.
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    out[i].x = side * pts[i - 1].x + mid * pts[i].x + side * pts[i + 1].x;
    out[i].y = side * pts[i - 1].y + mid * pts[i].y + side * pts[i + 1].y;
    out[i].pressure =
        side * pts[i - 1].pressure + mid * pts[i].pressure + side * pts[i + 1].pressure;
  }
  pts = out;
}

// Drops interior points while the turn summed since the last kept point stays below the threshold,
// and returns how many went. The first and last points are outside the loop and stay.
int RefThin(std::vector<CStrokePoint>& pts, double degrees) {
  const int n = int(pts.size());
  if (n <= 7) return 0;
  const double threshold = degrees * 0.017453292519943295;
  double accumulated = 0;
  int remaining = n, removed = 0;
  // Points are marked here and removed after the loop, so the turn at j is measured between its
  // original neighbours even when j - 1 has been dropped.
  std::vector<bool> drop(n, false);
  for (int j = 1; j <= n - 2; ++j) {
    accumulated += RefTurnAngle(pts[j + 1], pts[j], pts[j - 1]);
    // The sum runs across dropped points, so a slow curve still keeps some. With turns of 0.4
    // degrees and a threshold of 1, two points go, the third brings the sum to 1.2 and is kept,
    // and the sum starts again at 0.
    if (accumulated >= threshold) {
      accumulated = 0;
      continue;
    }
    drop[j] = true;
    ++removed;
    --remaining;
    // Stops once seven points are left. On a straight line of 20, points 1 to 13 go, and the first
    // point with points 14 to 19 stays.
    if (remaining < 8) break;
  }
  std::vector<CStrokePoint> out;
  for (int j = 0; j < n; ++j)
    if (!drop[j]) out.push_back(pts[j]);
  pts = out;
  return removed;
}

// Turns angle by pi when it points the same way as (dx, dy), so that it ends up pointing against
// that vector. Callers pass press minus pointer, which makes the angle point from the press
// towards the pointer's side. A zero vector gives a dot product of 0 and leaves the angle alone.
void RefTurnTowards(double dx, double dy, double& angle) {
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) dx /= len, dy /= len;
  if (std::cos(angle) * dx + std::sin(angle) * dy > 0) angle += kPi;
}

// Lays the full distance from press to pointer along the guide; this is not a projection. With the
// press at (0, 0), guide angle 0 and the pointer at (3, 4), the result is (5, 0); the pointer at
// (-3, 4) gives (-5, 0).
void RefSnapParallel(double px, double py, double guide, int perp, double x, double y, double& ox,
                     double& oy) {
  double angle = guide;
  if (perp == 1) {
    angle = angle - kPi / 2;
    // Brings a guide angle below a quarter turn back into 0 to 2 pi: 0 becomes -pi/2 and then 3
    // pi/2.
    if (angle < 0) angle += 2 * kPi;
  }
  const double vx = px - x, vy = py - y;
  const double d = std::sqrt(vx * vx + vy * vy);
  RefTurnTowards(vx, vy, angle);
  ox = px + d * std::cos(angle);
  oy = py + d * std::sin(angle);
}

// Takes the distance from the centre out of the pointer and the direction out of the press, so the
// stroke stays on the ray through the press. With centre (0, 0) and press (10, 0), the pointers
// (3, 4) and (-3, 4) both give (5, 0).
void RefRadial(double cx, double cy, double px, double py, double x, double y, double& ox,
               double& oy) {
  const double d = std::sqrt((cx - x) * (cx - x) + (cy - y) * (cy - y));
  const double a = std::atan2(py - cy, px - cx);
  ox = cx + d * std::cos(a);
  oy = cy + d * std::sin(a);
}

// The reverse of the radial case: the pointer gives the angle and the radius is fixed, so the
// press plays no part. With centre (0, 0) and radius 10, the pointer (3, 4) gives (6, 8).
void RefCircle(double cx, double cy, double r, double x, double y, double& ox, double& oy) {
  const double a = std::atan2(y - cy, x - cx);
  ox = cx + r * std::cos(a);
  oy = cy + r * std::sin(a);
}

// Mode 3 on a chosen perspective guide; p is the vanishing point, a the
// direction, (l0, l1) the line, in canvas pixels.
enum { kRefPoint, kRefDirection, kRefLine };
void RefPerspective(int kind, double px, double py, double vx, double vy, double a, double l0x,
                    double l0y, double l1x, double l1y, double x, double y, double& ox,
                    double& oy) {
  // The vanishing point acts as the centre of a radial guide: the pointer's distance to it is
  // kept, on the ray from it through the press.
  if (kind == kRefPoint) {
    const double d = std::sqrt((vx - x) * (vx - x) + (vy - y) * (vy - y));
    const double t = std::atan2(py - vy, px - vx);
    ox = vx + d * std::cos(t);
    oy = vy + d * std::sin(t);
  } else if (kind == kRefDirection) {
    // The same arithmetic as the parallel snap, with the scene's direction as the guide angle.
    const double d = std::sqrt((px - x) * (px - x) + (py - y) * (py - y));
    RefTurnTowards(px - x, py - y, a);
    ox = px + d * std::cos(a);
    oy = py + d * std::sin(a);
  } else {
    // The nearest point of the segment: walk it finely, then refine.
    const double len = std::hypot(l1x - l0x, l1y - l0y);
    // The strict comparison below keeps the first of equal samples, so a line whose two ends
    // coincide gives t = 0 and the result is that point.
    double best = 1e300, bt = 0;
    for (int i = 0; i <= 4000; ++i) {
      const double t = i / 4000.0;
      const double d = std::hypot(l0x + t * (l1x - l0x) - x, l0y + t * (l1y - l0y) - y);
      if (d < best) best = d, bt = t;
    }
    if (len > 0) {
      const double t = ((x - l0x) * (l1x - l0x) + (y - l0y) * (l1y - l0y)) / (len * len);
      // The exact foot of the perpendicular replaces the best sample when it lies inside the
      // segment and within one step of that sample. A foot beyond an end is not taken, which
      // leaves the end point found by the walk.
      if (t > 0 && t < 1 && std::abs(t - bt) <= 1.0 / 4000) bt = t;
    }
    ox = l0x + bt * (l1x - l0x);
    oy = l0y + bt * (l1y - l0y);
  }
}

// Builds the ellipse inscribed in the box with corners p and q as 33 points, the last meeting the
// first again up to rounding. out is emptied even when the ellipse is refused.
bool RefEllipse(double px, double py, double qx, double qy, bool check,
                std::vector<CVector2<double>>& out) {
  out.clear();
  const double mx = (px + qx) / 2, my = (py + qy) / 2;
  const double hx = qx - mx, hy = qy - my;
  // The test is on the half extents. A drag of 6 by 6 gives 3 * 3 = 9 and is refused, while 8 by 6
  // gives 4 * 3 = 12 and is built.
  if (check && std::fabs(hx) * std::fabs(hy) <= 9) return false;
  for (int i = 0; i <= 32; ++i) {
    const double a = i * (1.0 / 32) * 2 * kPi;
    out.push_back({mx + hx * std::sin(a), my + hy * std::cos(a)});
  }
  return true;
}

// ---- comparisons -----------------------------------------------------------

std::vector<CStrokePoint> RandomStroke(std::mt19937& rng) {
  // Counts start at 0, so empty lists and those too short for the filters come up as well.
  std::uniform_int_distribution<int> count(0, 40), shape(0, 3);
  std::uniform_real_distribution<double> u(-1, 1);
  const int n = count(rng);
  const int s = shape(rng);
  std::vector<CStrokePoint> pts;
  double x = 100, y = 100, heading = u(rng) * kPi;
  for (int i = 0; i < n; ++i) {
    // Straight runs, gentle curves, wiggles and repeated points.
    if (s == 1) heading += 0.02 * u(rng);
    if (s == 2) heading += 0.8 * u(rng);
    // In shape 3 every third step is 0, so that point repeats the position before it; other steps
    // are between 2 and 10 long.
    const double step = s == 3 && i % 3 == 0 ? 0.0 : 2 + 4 * (u(rng) + 1);
    x += step * std::cos(heading);
    y += step * std::sin(heading);
    pts.push_back({std::round(x * 4) / 4, std::round(y * 4) / 4, (u(rng) + 1) / 2});
  }
  return pts;
}

// The size check stops this helper before it could read past the shorter list. An ASSERT returns
// from this function alone, so the calling test goes on.
void ExpectSame(const std::vector<CStrokePoint>& want, const std::vector<CStrokePoint>& got,
                int seed) {
  ASSERT_EQ(want.size(), got.size()) << "seed " << seed;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(want[i].x, got[i].x, 1e-9) << "seed " << seed << " point " << i;
    EXPECT_NEAR(want[i].y, got[i].y, 1e-9) << "seed " << seed << " point " << i;
    EXPECT_NEAR(want[i].pressure, got[i].pressure, 1e-9) << "seed " << seed << " point " << i;
  }
}

// The generator is seeded once and runs on through the rounds, so the number printed as seed is
// the round. Repeating a failing round needs the earlier draws too.
TEST(StrokePointReference, FiltersMatchOnRandomStrokes) {
  std::mt19937 rng(2811);
  for (int seed = 0; seed < 3000; ++seed) {
    const std::vector<CStrokePoint> pts = RandomStroke(rng);
    for (int kind = 0; kind < 3; ++kind) {
      std::vector<CStrokePoint> a = pts, b = pts;
      RefSmooth(a, kind);
      SmoothStrokePoints(b, kind);
      ExpectSame(a, b, seed);
    }
    // The commit's chain: two smoothing passes, then thinning at three angles.
    std::vector<CStrokePoint> a = pts, b = pts;
    RefSmooth(a, 1), RefSmooth(a, 0);
    SmoothStrokePoints(b, 1), SmoothStrokePoints(b, 0);
    // Each thinning works on what the one before it left, on both sides, so a difference in an
    // early pass carries into the later ones.
    for (double deg : {1.0, 2.5, 4.0}) {
      const int ra = RefThin(a, deg);
      const int rb = ThinStrokePoints(b, deg);
      ASSERT_EQ(ra, rb) << "seed " << seed << " at " << deg;
      ExpectSame(a, b, seed);
    }
    // j + 1 is compared instead of subtracting from the size, which would wrap around for an empty
    // stroke.
    for (size_t j = 1; j + 1 < pts.size(); ++j)
      ASSERT_NEAR(RefTurnAngle(pts[j + 1], pts[j], pts[j - 1]),
                  TurnAngle(pts[j + 1], pts[j], pts[j - 1]), 1e-12)
          << "seed " << seed;
  }
}

TEST(StrokePointReference, TurnAngleAcrossTheHalfTurn) {
  // Directions on both sides of the +-pi seam.
  const CStrokePoint prev{0, 0, 0}, cur{1, 0.001, 0};
  // These are offsets from cur, not positions. The first two turn nearly straight back, with
  // headings just below +pi and just above -pi, and both must give a turn slightly under pi.
  const double cases[][2] = {{-1, 0.002}, {-1, -0.002}, {2, 0.001}, {1, 5}, {1, -5}, {0, 0.001}};
  for (const auto& c : cases) {
    const CStrokePoint next{cur.x + c[0], cur.y + c[1], 0};
    const double got = TurnAngle(next, cur, prev);
    EXPECT_NEAR(got, RefTurnAngle(next, cur, prev), 1e-12) << c[0] << "," << c[1];
    EXPECT_GE(got, 0.0);
    EXPECT_LE(got, kPi);
  }
}

// A controller on a 512 x 512 page shown at zoom 1, so that view and canvas
// positions agree.
struct SnapReference : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the scope needs the platform to
  // exist, and ev, declared last, goes before the objects whose addresses Attach receives.
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{512, 512, 512, 512};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  CMangaEvent ev;

  SnapReference() {
    ResetShortcuts();
    doc.Info().SetZoom(1.0);
    doc.Info().SetScroll(0, 0);
    ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
  }
  CMangaAlign& Align() { return doc.align; }
};

TEST_F(SnapReference, TurnTowardsMatches) {
  std::mt19937 rng(28);
  std::uniform_real_distribution<double> u(-1, 1);
  for (int i = 0; i < 4000; ++i) {
    // Every fiftieth vector has no x part, which tests a purely vertical pull.
    const double dx = i % 50 == 0 ? 0 : u(rng) * 50, dy = u(rng) * 50;
    double a = u(rng) * 2 * kPi, b = a;
    RefTurnTowards(dx, dy, a);
    CStrokeSnapDrag::TurnTowards(dx, dy, b);
    // Angles are compared through cosine and sine because two that differ by a full turn name the
    // same direction.
    ASSERT_NEAR(std::cos(a), std::cos(b), 1e-12) << dx << "," << dy;
    ASSERT_NEAR(std::sin(a), std::sin(b), 1e-12) << dx << "," << dy;
  }
}

TEST_F(SnapReference, PositionSnapsMatch) {
  std::mt19937 rng(2828);
  std::uniform_real_distribution<double> pos(0, 512), ang(0, 2 * kPi);
  std::uniform_int_distribution<int> bit(0, 1), ipos(0, 512), irad(0, 300);
  for (int i = 0; i < 2000; ++i) {
    const double px = std::round(pos(rng)), py = std::round(pos(rng));
    TControllerTestAccess::BeginPress(ev, 0, px, py);
    // Every 97th round puts the pointer on the press itself, where the drag has length 0 and the
    // parallel snap must give back the press.
    const double x = i % 97 == 0 ? px : pos(rng), y = i % 97 == 0 ? py : pos(rng);
    double wx, wy, gx, gy;

    // Mode 1.
    Align().parallelAngle = i % 10 == 0 ? 0.0 : ang(rng);
    Align().usePerpendicular = bit(rng);
    RefSnapParallel(px, py, Align().parallelAngle, Align().usePerpendicular, x, y, wx, wy);
    ev.GetSnapDrag().SnapParallel(ev, x, y, gx, gy);
    ASSERT_NEAR(wx, gx, 1e-9) << i;
    ASSERT_NEAR(wy, gy, 1e-9) << i;

    // Mode 2.
    Align().vertical = bit(rng);
    ev.GetSnapDrag().SnapAxis(ev, x, y, gx, gy);
    // Compared exactly, since one coordinate comes from the press and the other from the pointer
    // without arithmetic. A vertical axis keeps the press's x.
    ASSERT_EQ(gx, Align().vertical ? px : x) << i;
    ASSERT_EQ(gy, Align().vertical ? y : py) << i;

    // Mode 3 without a chosen guide.
    ev.GetSnapDrag().SnapPerspective(ev, x, y, gx, gy);
    ASSERT_EQ(gx, x);
    ASSERT_EQ(gy, y);

    // Modes 4 and 5.
    Align().centreX = ipos(rng);
    Align().centreY = ipos(rng);
    Align().radius = irad(rng);
    RefRadial(Align().centreX, Align().centreY, px, py, x, y, wx, wy);
    // SnapLivePosition changes the position in place, so the pointer has to be loaded before each
    // call, unlike the snaps above with separate outputs.
    gx = x, gy = y;
    ev.GetSnapDrag().SnapLivePosition(ev, CMangaAlign::kSnapRadial, gx, gy);
    ASSERT_NEAR(wx, gx, 1e-9) << i;
    ASSERT_NEAR(wy, gy, 1e-9) << i;
    RefCircle(Align().centreX, Align().centreY, Align().radius, x, y, wx, wy);
    gx = x, gy = y;
    ev.GetSnapDrag().SnapLivePosition(ev, CMangaAlign::kSnapConcentric, gx, gy);
    ASSERT_NEAR(wx, gx, 1e-9) << i;
    ASSERT_NEAR(wy, gy, 1e-9) << i;
  }
}

// A 3D scene object drawn by the view at zoom 0.5 with its left part off
// the picture, so that its guides come back to the canvas through the
// scale, the scene's place and the shift of its drawing.
struct PerspectiveReference : SnapReference {
  CMangaVector* scene = nullptr;
  // Must equal the zoom set in the constructor, because Canvas() divides by it.
  double s = 0.5;

  PerspectiveReference() {
    doc.Info().SetZoom(0.5);
    doc.Info().SetScroll(0, 0);
    CMangaLayer& vectors = AddCanvasLayer(doc.engine, kLayerVector);
    scene = doc.engine.InsertVectorObject(&vectors, 0);
    scene->Set3DScene("scene");
    // The rectangle runs from x = -2000 to 300 on the canvas, so most of it lies left of the
    // picture and its drawing gets a negative shift.
    scene->GetRect() = NRECT(-2000, 30, 2300, 200);
    // No window is painted in this fixture, so the work image is given its size by hand before the
    // vector layers are drawn into it.
    doc.view.GetWorkImage().Resize(512, 512);
    doc.view.RenderVectorLayers(false, -1);
    doc.engine.SetCurrentLayer(0);
    Align().SetSnapMode(CMangaAlign::kSnapPerspective);
  }
  // Canvas position of a point the scene recorded.
  CVector2<double> Canvas(const CVector2<double>& p) const {
    // Undoes the drawing in reverse: take off the shift, divide by the zoom, add the scene's
    // place. With a shift of (-1000, 0) and the scene at (-2000, 30), the recorded point (100, 50)
    // becomes (1100 / 0.5 - 2000, 50 / 0.5 + 30) = (200, 130).
    const CVector2<double> shift = scene->Get3DViewOffset(), at = scene->GetCanvasOrigin();
    return {(p.x - shift.x) / s + at.x, (p.y - shift.y) / s + at.y};
  }
};

TEST_F(PerspectiveReference, PositionSnapsMatch) {
  // The scene lies where its rectangle says, and its drawing began left of
  // the picture.
  ASSERT_EQ(scene->GetCanvasOrigin().x, -2000);
  ASSERT_EQ(scene->GetCanvasOrigin().y, 30);
  ASSERT_LT(scene->Get3DViewOffset().x, 0);
  std::mt19937 rng(2830);
  std::uniform_real_distribution<double> pos(-300, 800), ang(-kPi, kPi);
  std::uniform_int_distribution<int> pick(0, 3);
  CScene3D& guides = scene->GetCamera3D();
  for (int i = 0; i < 3000; ++i) {
    guides.GetVanishingPoints().assign({{pos(rng), pos(rng)}, {pos(rng), pos(rng)}});
    guides.GetDirections().assign({ang(rng), ang(rng)});
    guides.GetLines().assign({{{pos(rng), pos(rng)}, {pos(rng), pos(rng)}}});
    // Every fiftieth line shrinks to one point, which must not lead to a division by its zero
    // length.
    if (i % 50 == 0) guides.GetLines()[0].second = guides.GetLines()[0].first;
    const double beginPressX = std::round(pos(rng));
    const double beginPressY = std::round(pos(rng));
    TControllerTestAccess::BeginPress(ev, 0, beginPressX, beginPressY);
    // The press is read back in canvas pixels because at zoom 0.5 it no longer equals the view
    // position handed to BeginPress.
    const double px = ev.PressPos().canvasX, py = ev.PressPos().canvasY;
    const double x = pos(rng), y = pos(rng);
    const int kind = pick(rng);
    int32_t* chosen = Align().guideSelection;
    // -1 means nothing chosen. Slot 1 holds the layer and slot 2 the object in its list; slots 3,
    // 4 and 5 hold the index of a line, a vanishing point or a direction.
    std::fill(chosen, chosen + 6, -1);
    if (kind < 3) {
      chosen[0] = 0;
      chosen[1] = 1;
      chosen[2] = 0;
      chosen[kind == kRefPoint ? 4 : kind == kRefDirection ? 5 : 3] = kind == kRefPoint ? i % 2 : 0;
    }
    // For kind 3 no guide is chosen, and the expected result stays the pointer itself.
    double wx = x, wy = y, gx = 0, gy = 0;
    if (kind < 3) {
      const CVector2<double> v = Canvas(guides.GetVanishingPoints()[size_t(i % 2)]);
      const CVector2<double> l0 = Canvas(guides.GetLines()[0].first);
      const CVector2<double> l1 = Canvas(guides.GetLines()[0].second);
      // Points and line ends go through Canvas(), but the direction is passed as it is: a shift
      // and an equal scale on both axes do not change an angle.
      RefPerspective(kind, px, py, v.x, v.y, guides.GetDirections()[0], l0.x, l0.y, l1.x, l1.y, x,
                     y, wx, wy);
    }
    ev.GetSnapDrag().SnapPerspective(ev, x, y, gx, gy);
    ASSERT_NEAR(wx, gx, 1e-6) << i << " kind " << kind;
    ASSERT_NEAR(wy, gy, 1e-6) << i << " kind " << kind;
  }
  // A choice naming no scene object, or an index past the lists, leaves
  // the position alone.
  const int32_t stale[][6] = {{0, 0, 0, -1, 0, -1}, {0, 1, 1, -1, 0, -1}, {0, 1, 0, -1, 7, -1},
                              {0, 1, 0, 3, -1, -1}, {0, 1, 0, -1, -1, 9}, {0, 5, 0, -1, 0, -1}};
  for (const auto& c : stale) {
    std::copy(c, c + 6, Align().guideSelection);
    double gx = 0, gy = 0;
    ev.GetSnapDrag().SnapPerspective(ev, 12.5, 40.25, gx, gy);
    EXPECT_EQ(gx, 12.5);
    EXPECT_EQ(gy, 40.25);
  }
}

TEST_F(PerspectiveReference, GuideChoiceMatches) {
  std::mt19937 rng(2831);
  std::uniform_real_distribution<double> pos(-300, 800), ang(-kPi, kPi);
  std::uniform_int_distribution<int> count(0, 4);
  CScene3D& guides = scene->GetCamera3D();
  for (int i = 0; i < 3000; ++i) {
    auto& points = guides.GetVanishingPoints();
    auto& directions = guides.GetDirections();
    points.clear();
    directions.clear();
    for (int k = count(rng); k > 0; --k) {
      // The two draws get their own variables because the order in which function arguments are
      // evaluated is not fixed; written inside the call, x and y could swap between compilers.
      const auto first = pos(rng);
      const auto second = pos(rng);
      points.emplace_back(first, second);
    }
    for (int k = count(rng); k > 0; --k) directions.push_back(ang(rng));
    const double a = ang(rng), dx = std::cos(a), dy = std::sin(a);
    const double lx = pos(rng), ly = pos(rng);
    // The plain choice: the largest |dot| of the stroke's direction with the
    // way from each vanishing point to the last sample, then with each
    // direction; a direction must beat the best point.
    double best = -1;
    int wantPoint = -1, wantDirection = -1;
    for (size_t k = 0; k < points.size(); ++k) {
      const CVector2<double> v = Canvas(points[k]);
      const double len = std::hypot(lx - v.x, ly - v.y);
      const double dot = std::fabs(((lx - v.x) * dx + (ly - v.y) * dy) / len);
      // Strictly greater keeps the first of equal candidates, and best starts at -1 so that even a
      // dot product of 0 can win.
      if (dot > best) best = dot, wantPoint = int(k);
    }
    for (size_t k = 0; k < directions.size(); ++k) {
      const double dot = std::fabs(std::cos(directions[k]) * dx + std::sin(directions[k]) * dy);
      // Clearing wantPoint keeps the two choices exclusive: a winning direction replaces the point
      // found before it.
      if (dot > best) best = dot, wantDirection = int(k), wantPoint = -1;
    }
    ev.GetSnapDrag().ChoosePerspectiveGuide(ev, dx, dy, lx, ly);
    const int32_t* chosen = Align().guideSelection;
    // False when both random lists came out empty; then the layer and object slots must be -1 too.
    const bool any = wantPoint != -1 || wantDirection != -1;
    ASSERT_EQ(chosen[0], any ? 0 : -1) << i;
    ASSERT_EQ(chosen[1], any ? 1 : -1) << i;
    ASSERT_EQ(chosen[2], any ? 0 : -1) << i;
    ASSERT_EQ(chosen[3], -1) << i;
    ASSERT_EQ(chosen[4], wantPoint) << i;
    ASSERT_EQ(chosen[5], wantDirection) << i;
  }
}

TEST_F(PerspectiveReference, SceneUnderTheViewCentreElseTheNearestCentreIsChosen) {
  // Three more scenes; each has one direction so that a choice shows.
  CMangaLayer& vectors = *doc.engine.GetLayer(1);
  for (int k = 1; k <= 3; ++k) doc.engine.InsertVectorObject(&vectors, k)->Set3DScene("scene");
  CVectorList& list = vectors.GetVectorList();
  // With a single direction per scene and no vanishing points, slot 5 is 0 as soon as a scene is
  // chosen.
  for (int k = 0; k < 4; ++k) list.GetItem(k)->GetCamera3D().GetDirections().assign({0.0});
  double cx = 0, cy = 0;
  doc.view.GetViewCenter(cx, cy);
  // Rounding down makes a rectangle that starts at x + 1 begin right of the centre, and one that
  // starts at x - 1 with width 3 contain it.
  const int x = int(std::floor(cx)), y = int(std::floor(cy));
  // When no rectangle holds the view centre, distances go to rectangle centres, not edges. In the
  // third case the last one's centre is (11, 11) away, about 15.6, and beats (25, 5). In the
  // fourth its 90-pixel size moves that centre to (46, 46), so the second, 17 away, wins although
  // the last one's corner is nearer.
  const struct {
    NRECT rects[4];
    int chosen;
  } cases[] = {
      // Only the last holds the centre.
      {{{x + 50, y, 10, 10}, {x + 20, y, 10, 10}, {x - 900, y, 10, 10}, {x - 5, y - 5, 10, 10}}, 3},
      // Two hold it: the first found is taken.
      {{{x + 50, y, 10, 10}, {x - 5, y - 5, 10, 10}, {x - 900, y, 10, 10}, {x - 1, y - 1, 3, 3}},
       1},
      // None holds it: the nearest rectangle centre.
      {{{x + 50, y, 10, 10}, {x + 20, y, 10, 10}, {x - 30, y - 30, 10, 10}, {x + 1, y + 1, 20, 20}},
       3},
      {{{x + 50, y, 10, 10},
        {x + 12, y - 5, 10, 10},
        {x - 30, y - 30, 10, 10},
        {x + 1, y + 1, 90, 90}},
       1},
      // Further than the bound: none.
      {{{x + 2000000, y, 10, 10},
        {x - 2000000, y, 10, 10},
        {x, y + 2000000, 10, 10},
        {x, y - 2000000, 10, 10}},
       -1},
  };
  for (const auto& c : cases) {
    for (int k = 0; k < 4; ++k) list.GetItem(k)->GetRect() = c.rects[k];
    // The sample lies 40 pixels right of the view centre, so a choice made by distance to the
    // stroke instead of the centre would show up as another scene.
    ev.GetSnapDrag().ChoosePerspectiveGuide(ev, 1, 0, cx + 40, cy);
    EXPECT_EQ(Align().guideSelection[2], c.chosen);
    EXPECT_EQ(Align().guideSelection[5], c.chosen == -1 ? -1 : 0);
  }
}

TEST_F(SnapReference, EllipseGuideMatches) {
  Align().SetSnapMode(CMangaAlign::kSnapCurve);
  std::mt19937 rng(2829);
  std::uniform_int_distribution<int> pos(0, 511), small(-8, 8);
  for (int i = 0; i < 1500; ++i) {
    const double px = pos(rng), py = pos(rng);
    TControllerTestAccess::BeginPress(ev, 0, px, py);
    // Small drags exercise the size check on both sides of 9.
    const double qx = i % 2 ? px + small(rng) : pos(rng);
    const double qy = i % 2 ? py + small(rng) : pos(rng);
    Align().pointerX = qx;
    Align().pointerY = qy;
    // Without the check, which is every third round, even a flat drag with a product of 0 must
    // build its points.
    const bool check = i % 3 != 0;
    std::vector<CVector2<double>> want;
    // The reference is built before the controller runs, since a refusal is compared with the
    // curve as it stood beforehand.
    const bool built = RefEllipse(px, py, qx, qy, check, want);
    // A refused ellipse leaves the curve as it was.
    if (!built) want = Align().curvePoints;
    ASSERT_EQ(ev.GetGuideDrag().BuildEllipseGuide(ev, check), built)
        << px << "," << py << " to " << qx << "," << qy;
    ASSERT_EQ(Align().curvePoints.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_NEAR(Align().curvePoints[k].x, want[k].x, 1e-9) << i << " point " << k;
      ASSERT_NEAR(Align().curvePoints[k].y, want[k].y, 1e-9) << i << " point " << k;
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// The inside test of the free-transform box must agree with where its
// handles are drawn, whatever the view's and the box's rotation.
TEST(TransformBoxReference, InsideAndOutsideFollowTheRotatedBox) {
  const struct {
    double viewAngle, boxAngle, scale, zoom;
  } cases[] = {{0, 0, 1, 1},        {0, 0.5, 1, 1},   {0.7, 0, 1, 1},  {0.7, -0.4, 1.5, 0.5},
               {-1.2, 2.0, 0.8, 2}, {3.0, 1.0, 1, 1}, {0.3, 0.3, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.viewAngle << " box " << c.boxAngle);
    TViewDocument doc{400, 300, 400, 300};
    doc.Info().SetZoom(c.zoom);
    doc.Info().SetAngle(c.viewAngle);
    doc.engine.SetCurrentLayer(0);
    CMangaLayer& raster = *doc.engine.GetCurrentLayer();
    // Two opaque pixels at opposite corners are enough to give the floating box an extent; the
    // transform is set after the floating starts.
    raster.GetTile32().SetPixel(100, 90, 0xFF000000);
    raster.GetTile32().SetPixel(299, 209, 0xFF000000);
    doc.view.BeginFloating(false, false);
    doc.view.SetTransformAngle(c.boxAngle);
    doc.view.SetTransformScaleX(c.scale);
    doc.view.SetTransformScaleY(c.scale);
    const NRECT box = doc.view.GetFloatingBox();
    ASSERT_FALSE(box.IsEmpty());
    const double cx = box.x + box.width / 2.0, cy = box.y + box.height / 2.0;
    CShape shape;
    // The floating box itself is neither turned nor scaled, so the scale and angle are applied
    // here to get the eight handle positions on the canvas.
    shape.SetRect8(cx, cy, box.width * c.scale, box.height * c.scale, c.boxAngle);
    ASSERT_EQ(shape.GetPoints().size(), 8u);
    for (int n = 0; n < 8; ++n) {
      const double hx = shape.GetPoints()[n].x, hy = shape.GetPoints()[n].y;
      // Points are placed on the line from the centre through a handle, short of it and beyond it.
      // For a handle 60 away they lie at 45 and 78, far enough from it not to be taken for the
      // handle, which would return 0.
      for (double f : {0.75, 1.3}) {
        double vx = 0, vy = 0;
        doc.view.CanvasToScreen(cx + f * (hx - cx), cy + f * (hy - cy), vx, vy);
        THandleHit hit;
        EXPECT_EQ(HitTestTransformHandles(doc.view, vx, vy, hit), f < 1 ? 1 : 2)
            << "handle " << n << " at " << f;
      }
    }
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// ---- object under the pointer ------------------------------------------------

// The filler's inside test: crossings of the closed outline with the line
// y + 0.00123456789, paired after sorting, both ends of a pair inside.
bool RefInsideOutline(const std::vector<CVector2<double>>& pts, int x, int y) {
  if (pts.size() < 3) return false;
  // The small offset keeps the scan line off corners at whole y. For a corner at y = 10 and row
  // 10, the edge ending there is left out and the one starting there counts, so the corner is
  // crossed once.
  const double e = y + 0.00123456789;
  std::vector<double> xs;
  for (size_t i = 0; i < pts.size(); ++i) {
    const CVector2<double>& a = pts[i];
    const CVector2<double>& b = pts[(i + 1) % pts.size()];
    // A level edge has no single crossing and would divide by zero below.
    if (a.y == b.y) continue;
    const CVector2<double>& top = a.y < b.y ? a : b;
    const CVector2<double>& bottom = a.y < b.y ? b : a;
    if (e < top.y || e > bottom.y) continue;
    xs.push_back((bottom.x - top.x) / (bottom.y - top.y) * (e - top.y) + top.x);
  }
  // An outline with 256 or more crossings on the row, or an odd number of them, counts as not hit
  // there.
  if (xs.size() >= 256 || xs.size() % 2 != 0) return false;
  std::sort(xs.begin(), xs.end());
  // Crossings at 2, 5, 9 and 12 make the spans 2 to 5 and 9 to 12: x = 5 is inside and x = 7 is in
  // the gap.
  for (size_t k = 0; k + 1 < xs.size(); k += 2)
    if (xs[k] <= x && x <= xs[k + 1]) return true;
  return false;
}

// Top layer first, last object first: the view point less the integer
// offset of the caches' top-left in the view (zoom 1, no turn: a plain shift).
bool RefFindObject(const CMangaView& view, int x, int y, int32_t& layer, int32_t& object) {
  // Both outputs are set before the search, so a miss leaves -1 in each.
  layer = object = -1;
  double ox = 0, oy = 0;
  view.CanvasToScreen(view.GetVectorCacheOriginX(), view.GetVectorCacheOriginY(), ox, oy);
  // trunc rounds towards zero, so a difference of -0.5 becomes column 0, where rounding down would
  // give -1.
  const int px = int(std::trunc(x - ox)), py = int(std::trunc(y - oy));
  const CMangaEngine& engine = *view.GetEngine();
  for (int32_t l = engine.GetLayerCount() - 1; l >= 0; --l) {
    const CMangaLayer* L = engine.GetLayer(l);
    if (L->GetType() != kLayerVector || !L->IsVisible()) continue;
    for (int32_t i = L->GetVectorList().GetCount() - 1; i >= 0; --i) {
      const CMangaVector* o = L->GetVectorList().GetItem(i);
      if (o->IsVisible() && RefInsideOutline(o->GetFillOutline(), px, py)) {
        layer = l;
        object = i;
        return true;
      }
    }
  }
  return false;
}

TEST(ObjectUnderPointReference, RandomObjectsAtRandomScrolls) {
  std::mt19937 rng(28105);
  // A new distribution is made for each call, so no state is carried over between ranges and the
  // draws depend on rng alone.
  const auto real = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(rng);
  };
  const auto whole = [&](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  int hits = 0, total = 0;
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    TViewDocument doc{600, 400, 320, 240};
    doc.Info().SetZoom(1.0);
    const auto scrollX = whole(-200, 200);
    const auto scrollY = whole(-150, 150);
    doc.Info().SetScroll(scrollX, scrollY);
    for (int l = 0; l < 3; ++l) {
      // The middle layer is not a vector layer, so the search has to step over it to reach the
      // objects below.
      CMangaLayer& layer = AddCanvasLayer(doc.engine, l == 1 ? kLayer8 : kLayerVector);
      if (layer.GetType() != kLayerVector) continue;
      if (whole(0, 5) == 0) layer.GetProperties().visible = 0;
      for (int n = whole(6, 14); n > 0; --n) {
        int32_t index = 0;
        CMangaVector& o = *layer.GetVectorList().Add(index);
        o.SetDocument(&doc.engine);
        const double x = real(-40, 560), y = real(-40, 360);
        const double w = real(8, 300), h = real(8, 240);
        std::vector<CVector2<double>> pts;
        // The points are drawn even for shapes that do not use them, such as the rectangle.
        for (int k = whole(3, 8); k > 0; --k) {
          const double first = x + real(0, w);
          const double second = y + real(0, h);
          pts.emplace_back(first, second);
        }
        switch (whole(0, 7)) {
          case 0:
            o.SetRect(x, y, w, h);
            if (whole(0, 1)) o.SetRotation(real(-3, 3));
            break;
          case 1:
            o.SetEllipse(x, y, w, h);
            o.SetRotation(real(-3, 3));
            break;
          case 2: {
            const bool polygonRound = whole(0, 1) != 0;
            const auto roundRate = real(0.2, 1.0);
            o.SetPolygon(pts, polygonRound, roundRate);
            break;
          }
          case 3:
            o.SetLine(pts, false, 1.0, real(1, 20));
            break;
          case 4: {
            std::vector<CStrokePoint> samples;
            for (const auto& p : pts) samples.push_back({p.x, p.y, real(0, 1)});
            // Separate variables fix the order of the random draws here too, as they do for the
            // polygon and the picture size.
            const auto width = real(2, 30);
            const auto minRatio = real(0, 0.5);
            o.SetStroke(samples, width, minRatio, true);
            break;
          }
          case 5: {
            const auto width = whole(4, 90);
            const auto height = whole(4, 90);
            CImage32 picture(width, height);
            picture.Fill(0xFF808080);
            o.SetImage(picture, 11);
            o.SetPosition(int32_t(x), int32_t(y));
            break;
          }
          case 6:
            o.SetFrameRect(x, y, w, h, real(1, 10));
            break;
          default:
            o.SetFramePath(pts, real(1, 10));
            break;
        }
        if (whole(0, 6) == 0) o.SetVisible(false);
      }
    }
    CFakeWindowSurface window{320, 240};
    // The objects have to be drawn before the queries, because both searches work on the outlines
    // and cache origin of the rendered view.
    doc.view.Render(&window, 0, 0, 320, 240, TPaintFlags());
    for (int k = 0; k < 500; ++k) {
      // The points reach ten pixels beyond the 320 by 240 window on each side, so misses outside
      // it are compared as well.
      const int x = whole(-10, 330), y = whole(-10, 250);
      int32_t layer = 0, object = 0, refLayer = 0, refObject = 0;
      const bool found = FindObjectUnderPoint(doc.view, x, y, layer, object);
      ASSERT_EQ(found, RefFindObject(doc.view, x, y, refLayer, refObject)) << x << "," << y;
      ASSERT_EQ(layer, refLayer) << x << "," << y;
      ASSERT_EQ(object, refObject) << x << "," << y;
      hits += found;
      ++total;
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(hits, total / 10);
  // Six rounds of 500 points make 3000, so the hits must lie above 300 and below 2700.
  EXPECT_LT(hits, total * 9 / 10);
}

}  // namespace
}  // namespace gesk
