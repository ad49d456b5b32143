#include "input/StrokePoints.h"

#include <cmath>
#include <numbers>

#include "image/NumericHelpers.h"
#include "view/MangaView.h"

namespace gesk {

bool IsNearPoint(const CMangaView& view, double x, double y, double px, double py,
                 double& distance) {
  double vx = 0, vy = 0;
  view.CanvasToScreen(px, py, vx, vy);
  distance = std::hypot(vx - x, vy - y);
  return distance < kHitDistance;
}

void SmoothStrokePoints(std::vector<CStrokePoint>& points, int kind) {
  if (points.size() <= 3) return;
  static constexpr double kSide[3] = {0.15, 0.25, 0.3};
  const double side = kSide[kind >= 0 && kind <= 2 ? kind : 0];
  const double centre = 1.0 - 2.0 * side;
  std::vector<CStrokePoint> out(points);
  for (size_t i = 1; i + 1 < points.size(); ++i) {
    const CStrokePoint &a = points[i - 1], &b = points[i], &c = points[i + 1];
    out[i].x = side * a.x + centre * b.x + side * c.x;
    out[i].y = side * a.y + centre * b.y + side * c.y;
    out[i].pressure = side * a.pressure + centre * b.pressure + side * c.pressure;
  }
  points.swap(out);
}

double TurnAngle(const CStrokePoint& next, const CStrokePoint& current,
                 const CStrokePoint& previous) {
  const double a1 = AngleOf(next.y - current.y, next.x - current.x);
  const double a2 = AngleOf(current.y - previous.y, current.x - previous.x);
  double d = std::fabs(a2 - a1);
  if (d >= std::numbers::pi) d = 2.0 * std::numbers::pi - d;
  return d;
}

int ThinStrokePoints(std::vector<CStrokePoint>& points, double degrees) {
  const size_t n = points.size();
  if (n <= 7) return 0;
  const double threshold = degrees * 0.017453292519943295;
  double accumulated = 0;
  size_t remaining = n;
  int removed = 0;
  std::vector<bool> drop(n, false);
  for (size_t j = 1; j + 1 < n; ++j) {
    accumulated += TurnAngle(points[j + 1], points[j], points[j - 1]);
    if (accumulated >= threshold) {
      accumulated = 0;
      continue;
    }
    drop[j] = true;
    ++removed;
    if (--remaining < 8) break;
  }
  std::vector<CStrokePoint> kept;
  kept.reserve(remaining);
  for (size_t i = 0; i < n; ++i)
    if (!drop[i]) kept.push_back(points[i]);
  points.swap(kept);
  return removed;
}

}  // namespace gesk
