// The tone curve and its four-curve editor.
#include "filters/controls/ToneCurve.h"

#include <algorithm>
#include <cmath>

#include "filters/controls/PathSearch.h"
#include "image/BezierSpline.h"
#include "image/BlendPixel.h"

namespace gesk {

namespace {

// Exact comparison, so end points dragged back to the corners count as the identity again.
bool IsIdentity(const std::vector<Vector2d>& p) {
  return p.size() == 2 && p[0].x == 0 && p[0].y == 0 && p[1].x == 255 && p[1].y == 255;
}

void StraightPath(CBezierPath& path) {
  path.Clear();
  BuildSmoothCurve(path, {Vector2d(0, 0), Vector2d(255, 255)}, 1.0);
}

// Truncation held inside the box.
int BoxCell(double v) {
  // The negated test sends NaN to 0 too, before the cast.
  if (!(v > 0)) return 0;
  return v >= 255 ? 255 : static_cast<int>(v);
}

}  // namespace

void CToneCurveData::Reset() {
  points_ = {Vector2d(0, 0), Vector2d(255, 255)};
  for (int i = 0; i < 256; ++i) table_[size_t(i)] = i;
  StraightPath(path_);
}

void CToneCurveData::UpdateTable() {
  // Too few points for a curve leave the old table and path standing.
  if (points_.size() < 2) return;
  if (IsIdentity(points_)) {
    for (int i = 0; i < 256; ++i) table_[size_t(i)] = i;
    StraightPath(path_);
    return;
  }
  const Vector2d first = points_.front(), last = points_.back();
  // The flat ends are written before the curve, which overwrites where they meet. With first.x =
  // 10.5 and last.x = 200.5, entries 0 to 10 and 200 to 255 are set flat, then 10 to 200 are
  // sampled. With last.x = 200 the sampling ends at 199.
  for (int i = 0; i < 256 && i < first.x; ++i) table_[size_t(i)] = first.y;
  for (int i = std::max(0, static_cast<int>(last.x)); i < 256; ++i) table_[size_t(i)] = last.y;
  path_.Clear();
  BuildSmoothCurve(path_, points_, 1.0);
  for (int i = std::max(0, static_cast<int>(first.x)); i < 256 && i < last.x; ++i) {
    int segment = 0;
    double t = 0, x = 0, y = 0;
    FindPathParameterAtX(path_, i, segment, t);
    path_.GetPoint(segment, t, x, y);
    // A smooth curve can swing beyond its points, so the output is held in range here.
    table_[size_t(i)] = std::clamp(y, 0.0, 255.0);
  }
}

bool CToneCurveData::HitPoint(double x, double y, int& index) const {
  return NearestPointIndex(points_, x, y, index) < kHitDistance;
}

bool CToneCurveData::HitCurve(double x, double y, int& segment, double& t) const {
  return DistanceToPath(path_, x, y, segment, t) < kHitDistance;
}

void CToneCurve::Reset() {
  changed_ = dragging_ = false;
  grabbed_ = 0;
  active_ = 0;
  for (CToneCurveData& curve : curves_) curve.Reset();
}

void CToneCurve::SetChannel(int index) {
  if (index >= 0 && index < 4) active_ = index;
}

void CToneCurve::MouseDown(double x, double y, int button) {
  CToneCurveData& curve = GetActive();
  std::vector<Vector2d>& points = curve.Points();
  int segment = 0;
  double t = 0;
  // The curve is tested first, so a press away from it only rebuilds the table, and points are
  // looked for only near the curve.
  if (curve.HitCurve(x, y, segment, t)) {
    int k = 0;
    if (curve.HitPoint(x, y, k)) {
      if (button == 0) {
        dragging_ = true;
        grabbed_ = k;
        // Moves the point to the cursor at once, under the same limits as a later drag.
        MouseMove(x, y);
      } else if (k > 0 && k + 1 < int(points.size())) {
        points.erase(points.begin() + k);
      }
    } else if (button == 0) {
      // Segment i runs from point i to point i + 1, so a hit on segment 1 puts the new point at
      // index 2.
      points.insert(points.begin() + segment + 1, Vector2d(x, y));
      dragging_ = true;
      grabbed_ = segment + 1;
      MouseMove(x, y);
    }
  }
  curve.UpdateTable();
  changed_ = true;
}

void CToneCurve::MouseMove(double x, double y) {
  if (!dragging_) return;
  CToneCurveData& curve = GetActive();
  std::vector<Vector2d>& points = curve.Points();
  const int k = grabbed_;
  // SetChannel does not end a drag, so the index may belong to a curve with more points than the
  // one now active.
  if (k < 0 || k >= int(points.size())) return;
  const bool inner = k > 0 && k + 1 < int(points.size());
  if (inner && (x < 0 || x > 255 || y < 0 || y > 255)) {
    points.erase(points.begin() + k);
    curve.UpdateTable();
    // After the erase the grabbed index names another point, so the drag has to end here.
    dragging_ = false;
    return;
  }
  x = std::clamp(x, 0.0, 255.0);
  y = std::clamp(y, 0.0, 255.0);
  // With whole coordinates, a point dragged left past a neighbour at 100 lands on 100, and one
  // dragged right past a neighbour at 120 lands on 119.
  if (k > 0 && x <= points[size_t(k) - 1].x) x = std::trunc(points[size_t(k) - 1].x + 0.1);
  if (k + 1 < int(points.size()) && x >= points[size_t(k) + 1].x)
    x = std::trunc(points[size_t(k) + 1].x - 0.1);
  points[size_t(k)] = Vector2d(x, y);
  curve.UpdateTable();
}

void CToneCurve::Draw(CImage32& image) const {
  image.Fill(0xFFFFFFFFu);
  image.BlendRect(128, 0, 1, 256, 0xFF000000u, 32);
  image.BlendRect(0, 128, 256, 1, 0xFF000000u, 32);
  static constexpr uint32_t kColours[4] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
  for (int c = 0; c < 4; ++c) {
    const int opacity = c == active_ ? 255 : 32;
    const std::array<double, 256>& table = curves_[size_t(c)].GetTable();
    for (int i = 0; i < 256; ++i) {
      // The curve's y goes up and the image's goes down: output 0 lies in row 255.
      const int y = 255 - BoxCell(table[size_t(i)]);
      // The pixel is written through a raw row address below, so a smaller image has to be checked
      // for here.
      if (i >= image.Width() || y >= image.Height()) continue;
      uint32_t& p = image.RowAddress(y)[i];
      p = BlendPixelOverOpaque(p, kColours[c], opacity);
    }
  }
  // Point by point: an end point's white mark lies under the black square
  // of a neighbour drawn after it.
  const std::vector<Vector2d>& points = curves_[size_t(active_)].Points();
  for (size_t i = 0; i < points.size(); ++i) {
    const int x = static_cast<int>(points[i].x), y = static_cast<int>(255 - points[i].y);
    image.FillRect(x - 3, y - 3, 6, 6, 0xFF000000u);
    if (i == 0 || i + 1 == points.size()) image.FillRect(x - 1, y - 1, 2, 2, 0xFFFFFFFFu);
  }
}

}  // namespace gesk
