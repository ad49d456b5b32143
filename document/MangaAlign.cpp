#include "document/MangaAlign.h"

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "document/GridSettings.h"
#include "image/Units.h"

namespace gesk {

namespace {

// Thousandths of a pixel beyond this do not fit the integer arithmetic.
constexpr double kMaxThousandths = 9.0e15;

// The nearest whole pixel, halves away from zero on both sides of the origin:
// adding a half and truncating would move -1.2 and even -10 toward zero.
double WholePixel(double value) { return RoundToNearestInt(value); }

// Mirrors one coordinate of every point within the points' own extent.
template <class Get>
void MirrorCurve(std::vector<CVector2<double>>& points, Get coord) {
  if (points.size() < 2) return;
  double lo = coord(points[0]), hi = lo;
  for (CVector2<double>& p : points) {
    lo = std::min(lo, coord(p));
    hi = std::max(hi, coord(p));
  }
  for (CVector2<double>& p : points) coord(p) = lo + (hi - coord(p));
}

}  // namespace

double RoundToStep(double value, double step) {
  const double cv = value * 1000.0, ce = step * 1000.0;
  if (!(std::fabs(cv) < kMaxThousandths) || !(std::fabs(ce) < kMaxThousandths))
    return WholePixel(value);
  const int64_t c = static_cast<int64_t>(cv);
  const int64_t e = static_cast<int64_t>(ce);
  // A step of 0 in thousandths would divide by zero; a negative one has no
  // grid to snap to.
  if (e <= 0) return WholePixel(value);
  const int64_t q = c / e, r = c % e, half = e / 2;
  const int64_t m = r > half ? e * (q + 1) : e * q;
  // The multiple back in pixels, to the nearest whole pixel, so a point at
  // -10 stays on a 10-pixel grid.
  return WholePixel(static_cast<double>(m) / 1000.0);
}

CMangaAlign::CMangaAlign() { ResetPoints(); }

void CMangaAlign::SetGridMode(int32_t mode) {
  if (mode >= kGridOff && mode <= kGridRulerMm) gridMode_ = mode;
}

void CMangaAlign::SetSnapMode(int32_t mode) {
  if (mode >= kSnapNone && mode <= kSnapCurve) snapMode_ = mode;
}

void CMangaAlign::ResetPoints() {
  basePoint = CVector2<double>(-1.0, -1.0);
  scriptPointer = CVector2<double>(-1.0, -1.0);
}

void CMangaAlign::FlipCurveVertical() {
  if (curvePoints.size() < 2) return;
  MirrorCurve(curvePoints, [](CVector2<double>& p) -> double& { return p.y; });
  curveSaved = curvePoints;
}

void CMangaAlign::FlipCurveHorizontal() {
  if (curvePoints.size() < 2) return;
  MirrorCurve(curvePoints, [](CVector2<double>& p) -> double& { return p.x; });
  curveSaved = curvePoints;
}

void CMangaAlign::SnapToGrid(const CMangaAlign* align, const TGridSettings* grid, int32_t dpi,
                             double x, double y, double& outX, double& outY) {
  if (!align || !grid) return;
  outX = WholePixel(x);
  outY = WholePixel(y);
  switch (align->GetGridMode()) {
    case kGridGrid:
      if (!grid->IsShown()) break;
      if (grid->GetUnit() == 0) {
        outX = RoundToStep(x, grid->GetPixelX());
        outY = RoundToStep(y, grid->GetPixelY());
      } else if (grid->GetUnit() == 1) {
        outX = RoundToStep(x, CmToPixel(grid->GetCmX(), dpi));
        outY = RoundToStep(y, CmToPixel(grid->GetCmY(), dpi));
      }
      break;
    case kGridRulerCm:
      outX = RoundToStep(x, CmToPixel(1.0, dpi));
      outY = RoundToStep(y, CmToPixel(1.0, dpi));
      break;
    case kGridRulerMm:
      outX = RoundToStep(x, CmToPixel(0.1, dpi));
      outY = RoundToStep(y, CmToPixel(0.1, dpi));
      break;
    default:
      break;
  }
}

}  // namespace gesk
