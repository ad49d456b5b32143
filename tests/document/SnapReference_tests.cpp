// The grid snap, the curve flips and the saved snaps, restated plainly and
// compared with CMangaAlign and CSnapData on seeded random input.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "document/GridSettings.h"
#include "document/MangaAlign.h"
#include "document/SnapData.h"

namespace gesk {
namespace {

// Nearest whole number, halves away from zero on both sides.
double RefWhole(double v) {
  // The cast truncates toward zero, so negatives are negated first and take the same path: 2.5
  // gives 3 and -2.5 gives -3.
  return v < 0 ? -(double)(long long)(-v + 0.5) : (double)(long long)(v + 0.5);
}

// Works in whole thousandths of a pixel. For 8 by 5, c is 8000 and e is 5000, so q is 1 and r is
// 3000, which is over half, giving 10. An exact half goes down: 7.5 by 5 gives 5. Integer division
// truncates toward zero, so a negative v has a remainder of zero or less and takes the lower
// multiple in size: -9 by 5 gives -5.
double RefRoundToStep(double v, double s) {
  long long c = (long long)(v * 1000.0);
  long long e = (long long)(s * 1000.0);
  // Steps under a thousandth truncate to 0 and negative ones stay at or below it; both fall back
  // to whole pixels, which also keeps the division below from dividing by zero.
  if (e <= 0) return RefWhole(v);
  long long q = c / e;
  long long r = c % e;
  long long half = e / 2;
  long long m = r > half ? e * (q + 1) : e * q;
  return RefWhole((double)m / 1000.0);
}

// Centimetres to pixels through inches: 1 cm at 254 dpi is about 100 pixels. The results are
// compared exactly, so the order of the multiplications matters.
double RefCm(double cm, int dpi) { return cm * dpi * 0.39370078740157480; }

void RefSnap(int mode, const TGridSettings& g, int dpi, double x, double y, double& ox,
             double& oy) {
  // Whole pixels are the fallback. They stand for mode 0, and for mode 1 when the grid is hidden
  // or its unit is neither 0 nor 1. Modes 2 and 3 use fixed steps of 1 cm and 1 mm and ignore the
  // grid settings.
  ox = RefWhole(x);
  oy = RefWhole(y);
  if (mode == 1 && g.IsShown() && g.GetUnit() == 0) {
    ox = RefRoundToStep(x, g.GetPixelX());
    oy = RefRoundToStep(y, g.GetPixelY());
  } else if (mode == 1 && g.IsShown() && g.GetUnit() == 1) {
    ox = RefRoundToStep(x, RefCm(g.GetCmX(), dpi));
    oy = RefRoundToStep(y, RefCm(g.GetCmY(), dpi));
  } else if (mode == 2) {
    ox = RefRoundToStep(x, RefCm(1, dpi));
    oy = RefRoundToStep(y, RefCm(1, dpi));
  } else if (mode == 3) {
    ox = RefRoundToStep(x, RefCm(0.1, dpi));
    oy = RefRoundToStep(y, RefCm(0.1, dpi));
  }
}

double RandomPosition(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_real_distribution<double> wide(-40000.0, 40000.0);
  std::uniform_int_distribution<int> whole(-5000, 5000);
  switch (kind(rng)) {
    case 0:
      return wide(rng);
    case 1:
      return whole(rng);  // on a pixel
    case 2:
      return whole(rng) + 0.5;  // a half
    default: {
      const int first = whole(rng) * 10;
      // Gives -0.0015, -0.0005, 0.0005 or 0.0015, so positions fall just either side of a multiple
      // of 10, close to where the cut to thousandths changes the result.
      const double second = (kind(rng) - 1.5) * 0.001;
      return first + second;
    }  // near a grid line
  }
}

TEST(SnapReference, GridSnapMatchesForRandomPointsStepsAndResolutions) {
  std::mt19937 rng(2323);
  std::uniform_int_distribution<int> modeD(0, 3), unitD(0, 2), pxD(5, 1000), coin(0, 1);
  std::uniform_real_distribution<double> cmD(0.1, 100.0);
  const int kDpis[] = {72, 96, 127, 150, 254, 300, 350, 400, 600, 1200, 2400};
  // Index 11 is one past the end of kDpis and means that any resolution from 1 to 4800 is drawn
  // instead.
  std::uniform_int_distribution<int> dpiPick(0, 11), anyDpi(1, 4800);
  for (int i = 0; i < 8000; ++i) {
    TGridSettings grid;
    // Drawn into locals first because C++ leaves the evaluation order of function arguments open;
    // otherwise one seed could give different cases on different compilers.
    const auto pixelSpacingX = pxD(rng);
    const auto pixelSpacingY = pxD(rng);
    grid.SetPixelSpacing(pixelSpacingX, pixelSpacingY);
    const auto cmSpacingX = cmD(rng);
    const auto cmSpacingY = cmD(rng);
    grid.SetCmSpacing(cmSpacingX, cmSpacingY);
    grid.SetUnit(unitD(rng));
    grid.SetShow(coin(rng));
    const int p = dpiPick(rng);
    const int dpi = p < 11 ? kDpis[p] : anyDpi(rng);
    CMangaAlign align;
    align.SetGridMode(modeD(rng));
    const double x = RandomPosition(rng), y = RandomPosition(rng);
    // The outputs start at a value no snap here can reach, so one that SnapToGrid left unwritten
    // would fail the comparison.
    double gotX = 1e9, gotY = 1e9, wantX = 0, wantY = 0;
    CMangaAlign::SnapToGrid(&align, &grid, dpi, x, y, gotX, gotY);
    RefSnap(align.GetGridMode(), grid, dpi, x, y, wantX, wantY);
    ASSERT_EQ(gotX, wantX) << "x " << x << " mode " << align.GetGridMode() << " unit "
                           << grid.GetUnit() << " dpi " << dpi;
    ASSERT_EQ(gotY, wantY) << "y " << y << " mode " << align.GetGridMode() << " unit "
                           << grid.GetUnit() << " dpi " << dpi;
  }
}

TEST(SnapReference, RoundToStepMatchesForRandomValuesAndSteps) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> stepD(-2.0, 1200.0), tiny(-0.002, 0.002);
  std::uniform_int_distribution<int> coin(0, 3);
  for (int i = 0; i < 20000; ++i) {
    const double v = RandomPosition(rng);
    // About one step in four is within 0.002 of zero, which exercises the whole-pixel fallback and
    // the smallest step of one thousandth.
    const double s = coin(rng) == 0 ? tiny(rng) : stepD(rng);
    ASSERT_EQ(RoundToStep(v, s), RefRoundToStep(v, s)) << v << " by " << s;
  }
}

std::vector<CVector2<double>> RandomCurve(std::mt19937& rng) {
  // Zero and one are included so that the flips also meet curves too short to change.
  std::uniform_int_distribution<int> n(0, 12);
  std::uniform_real_distribution<double> c(-3000.0, 3000.0);
  std::vector<CVector2<double>> pts(n(rng));
  for (auto& p : pts) {
    const auto x = c(rng);
    const auto y = c(rng);
    p = CVector2<double>(x, y);
  }
  return pts;
}

TEST(SnapReference, CurveFlipsMatch) {
  std::mt19937 rng(9);
  for (int i = 0; i < 2000; ++i) {
    CMangaAlign align;
    align.curvePoints = RandomCurve(rng);
    align.curveSaved = RandomCurve(rng);
    const bool vertical = i % 2 == 0;
    // Both lists are copied before the flip, since the flip changes align in place.
    std::vector<CVector2<double>> want = align.curvePoints, wantSaved = align.curveSaved;
    // With fewer than two points, neither the curve nor its saved copy may change.
    if (want.size() >= 2) {
      double lo = vertical ? want[0].y : want[0].x, hi = lo;
      for (auto& p : want) {
        double c = vertical ? p.y : p.x;
        if (c < lo) lo = c;
        if (c > hi) hi = c;
      }
      // Mirrors within the curve's own extent, so lo and hi swap and the box stays put: y values
      // 2, 5, 10 become 10, 7, 2. The other coordinate is untouched. The comparison is exact, so
      // regrouping this sum could change the last bit and fail.
      for (auto& p : want) (vertical ? p.y : p.x) = lo + (hi - (vertical ? p.y : p.x));
      // A flip that happens also replaces the saved curve, whatever it held before, with the
      // flipped points.
      wantSaved = want;
    }
    if (vertical)
      align.FlipCurveVertical();
    else
      align.FlipCurveHorizontal();
    ASSERT_EQ(align.curvePoints.size(), want.size());
    ASSERT_EQ(align.curveSaved.size(), wantSaved.size());
    for (size_t k = 0; k < want.size(); ++k) {
      ASSERT_EQ(align.curvePoints[k].x, want[k].x);
      ASSERT_EQ(align.curvePoints[k].y, want[k].y);
    }
    for (size_t k = 0; k < wantSaved.size(); ++k) {
      ASSERT_EQ(align.curveSaved[k].x, wantSaved[k].x);
      ASSERT_EQ(align.curveSaved[k].y, wantSaved[k].y);
    }
  }
}

// Fills the guide fields whatever the snap mode, so a Store or Restore that touches a field
// belonging to another guide has a differing value to give it away.
void Randomise(CMangaAlign& a, std::mt19937& rng) {
  std::uniform_int_distribution<int> i32(-50000, 50000), n4(0, 4), b(0, 1), g(0, 3), m(0, 6);
  std::uniform_real_distribution<double> d(-10.0, 10.0);
  a.SetGridMode(g(rng));
  a.SetSnapMode(m(rng));
  a.centreX = i32(rng);
  a.centreY = i32(rng);
  a.radius = i32(rng);
  a.perspectiveReady = b(rng);
  for (auto& p : a.vanishPoints) {
    const double x = d(rng) * 100;
    const double y = d(rng) * 100;
    p = CVector2<double>(x, y);
  }
  a.vanishCount = n4(rng);
  a.parallelAngle = d(rng);
  a.curvePoints = RandomCurve(rng);
  a.curveSaved = RandomCurve(rng);
  a.ellipseMade = b(rng);
  a.editing = b(rng);
}

bool SamePoints(const std::vector<CVector2<double>>& a, const std::vector<CVector2<double>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

TEST(SnapReference, StoreAndRestoreMatchForEveryModeAndKind) {
  std::mt19937 rng(4242);
  for (int i = 0; i < 1500; ++i) {
    CMangaAlign source;
    Randomise(source, rng);
    CSnapData snap;
    // A record that already holds something: modes without a guide keep it.
    CMangaAlign other;
    Randomise(other, rng);
    // For i from 0 to 3 this gives 2, 4, 1 and 5. Mode 2 has no guide, so in that case the record
    // is still fresh when the source is stored.
    other.SetSnapMode(1 + 3 * (i % 2) + (i % 3 == 0));  // 1, 2, 4 or 5
    snap.Store(other);
    const CSnapData before = snap;
    snap.Store(source);
    // Only the fields of the source's own guide are replaced. The rest must survive from the
    // earlier Store, so a curve stored over a radial guide keeps the old centre and points.
    CSnapData want = before;
    switch (source.GetSnapMode()) {
      case 1:
        want.kind = 0;
        want.angle = source.parallelAngle;
        break;
      case 4:
        want.kind = 1;
        want.radialKind = source.perspectiveReady;
        want.centreX = source.centreX;
        want.centreY = source.centreY;
        // All four points are copied, however many vanishCount says are placed.
        for (int k = 0; k < 4; ++k) want.points[k] = source.vanishPoints[k];
        want.placedPoints = source.vanishCount;
        break;
      case 5:
        want.kind = 2;
        want.centreX = source.centreX;
        want.centreY = source.centreY;
        break;
      case 6:
        want.kind = 3;
        want.curvePoints = source.curvePoints;
        want.ellipse = source.ellipseMade;
        break;
      default:
        break;
    }
    ASSERT_EQ(snap.kind, want.kind);
    ASSERT_EQ(snap.angle, want.angle);
    ASSERT_EQ(snap.radialKind, want.radialKind);
    ASSERT_EQ(snap.centreX, want.centreX);
    ASSERT_EQ(snap.centreY, want.centreY);
    ASSERT_EQ(snap.placedPoints, want.placedPoints);
    ASSERT_EQ(snap.ellipse, want.ellipse);
    ASSERT_TRUE(SamePoints(snap.curvePoints, want.curvePoints));
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(snap.points[k].x, want.points[k].x);
      ASSERT_EQ(snap.points[k].y, want.points[k].y);
    }

    // Restore into a random target: only the record's guide and the editing
    // flag change.
    CMangaAlign target;
    Randomise(target, rng);
    // Restore overwrites the target in place, so its earlier values are kept here for the fields
    // that must not change.
    const int grid = target.GetGridMode(), radius = target.radius;
    const double angle = target.parallelAngle;
    const int cx = target.centreX, cy = target.centreY, rk = target.perspectiveReady,
              vc = target.vanishCount;
    const auto curve = target.curvePoints, saved = target.curveSaved;
    const uint8_t ell = target.ellipseMade;
    snap.Restore(target);
    ASSERT_EQ(target.editing, 0);
    ASSERT_EQ(target.GetGridMode(), grid);
    ASSERT_EQ(target.radius, radius);
    // Inverts the switch above, indexed by kind. Modes 0, 2 and 3 never come back from a record.
    const int kindToMode[] = {1, 4, 5, 6};
    ASSERT_EQ(target.GetSnapMode(), kindToMode[snap.kind]);
    ASSERT_EQ(target.parallelAngle, snap.kind == 0 ? snap.angle : angle);
    // Radial and concentric guides share the centre fields; the other kinds leave the target's
    // centre alone.
    const bool centred = snap.kind == 1 || snap.kind == 2;
    ASSERT_EQ(target.centreX, centred ? snap.centreX : cx);
    ASSERT_EQ(target.centreY, centred ? snap.centreY : cy);
    ASSERT_EQ(target.perspectiveReady, snap.kind == 1 ? snap.radialKind : rk);
    ASSERT_EQ(target.vanishCount, snap.kind == 1 ? snap.placedPoints : vc);
    ASSERT_TRUE(SamePoints(target.curvePoints, snap.kind == 3 ? snap.curvePoints : curve));
    // The record holds one curve, and both of the target's lists are set from it; the source's own
    // curveSaved is not carried over.
    ASSERT_TRUE(SamePoints(target.curveSaved, snap.kind == 3 ? snap.curvePoints : saved));
    ASSERT_EQ(target.ellipseMade, snap.kind == 3 ? snap.ellipse : ell);
  }
}

}  // namespace
}  // namespace gesk
