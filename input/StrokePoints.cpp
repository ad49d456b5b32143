/*
 * Answers where the pointer lies relative to vector objects and the transform box, and filters the
 * samples of a stroke. The anchor and handle tests carry canvas geometry into view pixels and
 * compare it there, so their tolerance does not grow or shrink with zoom; the object search goes
 * the other way and takes the pointer into cache pixels. Results land in structs the caller owns,
 * where some older fields survive a test, so read the flags or the return value first. The two
 * filters rewrite a point list in place and share no state with the tests.
 */
#include "input/StrokePoints.h"

#include <cmath>
#include <numbers>

#include "document/MangaEngine.h"
#include "image/NearestPoint.h"
#include "image/NumericHelpers.h"
#include "image/PolyScan.h"
#include "image/Shape.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {

bool IsNearPoint(const CMangaView& view, double x, double y, double px, double py,
                 double& distance) {
  double vx = 0, vy = 0;
  view.CanvasToScreen(px, py, vx, vy);
  // Written even when the answer is false; callers compare it with their own best distance.
  distance = std::hypot(vx - x, vy - y);
  return distance < kHitDistance;
}

// Leaves kind, layerIndex, objectIndex and index as they were, so those four mean something only
// while a hit or drag flag is set.
void CAnchorInfo::Clear() {
  hit = segmentHit = textHit = 0;
  anchorDrag = lineDrag = textMove = widthDrag = 0;
  insertIndex = -1;
  insertX = insertY = 0;
}

namespace {

// The 8 placement handles of a rect, numbered as the transform box's.
std::vector<Vector2d> RectHandles(const NRECT& r) {
  // A rect at (10, 20) of 100 by 50 has handle 3 at (110, 45).
  const double x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
  const double mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
  return {{x0, y0}, {mx, y0}, {x1, y0}, {x1, my}, {x1, y1}, {mx, y1}, {x0, y1}, {x0, my}};
}

}  // namespace

bool HitTestAnchors(const CMangaView& view, double x, double y, CAnchorInfo& info) {
  // The drag flags and the insert fields are not reset here; insertIndex and its point are valid
  // only when segmentHit is set.
  info.hit = info.segmentHit = info.textHit = 0;
  info.layerIndex = info.objectIndex = -1;
  const CMangaEngine* engine = view.GetEngine();
  CMangaLayer* layer = engine ? engine->GetCurrentLayer() : nullptr;
  if (layer == nullptr || layer->GetType() != kLayerVector) return false;
  const CVectorList& list = layer->GetVectorList();
  const int32_t layerIndex = engine->GetCurrentLayerIndex();
  const int32_t current = list.GetCurrentIndex();
  double best = 99999999.0;
  bool result = false;
  // `best` is shared by all the objects tested, so a later point replaces an earlier one only when
  // strictly nearer; at equal distance the first stays.
  const auto tryPoint = [&](double px, double py, int32_t n, uint8_t& flag) {
    double d = 0;
    if (IsNearPoint(view, x, y, px, py, d) && d < best) {
      info.Set(0, layerIndex, current, n);
      flag = 1;
      best = d;
      result = true;
    }
  };
  // Measured on view-pixel copies so that the tolerance matches the vertices'. The nearest point
  // found is taken back to the canvas, where a new vertex would go. `result` stays false, so a
  // caller must look at segmentHit itself.
  const auto trySegments = [&](const std::vector<Vector2d>& canvas, bool closed) {
    std::vector<Vector2d> screen(canvas.size());
    for (size_t i = 0; i < canvas.size(); ++i)
      view.CanvasToScreen(canvas[i].x, canvas[i].y, screen[i].x, screen[i].y);
    int segment = -1;
    double fx = 0, fy = 0;
    const double d = NearestPolylineSegment(screen, closed, x, y, segment, fx, fy);
    if (segment >= 0 && d < kHitDistance) {
      info.segmentHit = 1;
      info.insertIndex = segment;
      view.ScreenToCanvas(fx, fy, info.insertX, info.insertY);
    }
  };
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const CMangaVector* object = list.GetItem(i);
    if (object == nullptr || !list.IsFlagged(i) || !object->IsVisible()) continue;
    const int32_t kind = object->GetType();
    if (kind == 1 || kind == 3 || kind == 6 || kind == 31 || kind == 11 || kind == 12) {
      const auto handles = RectHandles(object->GetRect());
      // Near a handle of kinds 11 and 12 the press moves the object instead of dragging that
      // handle.
      uint8_t& flag = (kind == 11 || kind == 12) ? info.textHit : info.hit;
      for (int32_t n = 0; n < 8; ++n) tryPoint(handles[n].x, handles[n].y, n, flag);
    } else if (kind == 2 || kind == 5 || kind == 21) {
      const auto& points = object->GetPoints();
      for (size_t n = 0; n < points.size(); ++n)
        tryPoint(points[n].x, points[n].y, int32_t(n), info.hit);
      // Kind 21 is searched as an open line, kinds 2 and 5 as closed ones, whose last point also
      // joins the first.
      if (i == current) trySegments(points, kind != 21);
    } else if (kind == 20) {
      std::vector<Vector2d> points;
      for (const CStrokePoint& p : object->GetStrokePoints()) points.emplace_back(p.x, p.y);
      for (size_t n = 0; n < points.size(); ++n)
        tryPoint(points[n].x, points[n].y, int32_t(n), info.hit);
      if (i == current) trySegments(points, false);
    }
  }
  // A vertex also lies on its segments, so both flags can be set together; the vertex wins, or a
  // press on it could insert a point.
  if (info.hit) info.segmentHit = 0;
  if (info.hit && list.CountFlagged() > 1) {
    info.hit = 0;
    info.textHit = 1;
  }
  return result;
}

bool FindObjectUnderPoint(const CMangaView& view, double x, double y, int32_t& layerIndex,
                          int32_t& objectIndex) {
  layerIndex = objectIndex = -1;
  const CMangaEngine* engine = view.GetEngine();
  if (engine == nullptr) return false;
  double cx = 0, cy = 0;
  view.ScreenToCanvas(x, y, cx, cy);
  const double s = RenderScalesFor(view.GetViewInfo().GetScale()).s;
  // With the origin at 100 and s at 0.5, canvas x 150 falls on cache pixel 25.
  const int px = TruncToInt32Saturated((cx - view.GetVectorCacheOriginX()) * s);
  const int py = TruncToInt32Saturated((cy - view.GetVectorCacheOriginY()) * s);
  for (int32_t l = engine->GetLayerCount() - 1; l >= 0; --l) {
    const CMangaLayer* layer = engine->GetLayer(l);
    if (layer == nullptr || layer->GetType() != kLayerVector || !layer->IsVisible()) continue;
    const CVectorList& list = layer->GetVectorList();
    for (int32_t i = list.GetCount() - 1; i >= 0; --i) {
      const CMangaVector* object = list.GetItem(i);
      if (object == nullptr || !object->IsVisible()) continue;
      if (PointInPolygon(object->GetFillOutline(), px, py)) {
        layerIndex = l;
        objectIndex = i;
        return true;
      }
    }
  }
  return false;
}

int HitTestTransformHandles(const CMangaView& view, double x, double y, THandleHit& hit) {
  const NRECT& box = view.GetFloatingBox();
  const double angle = view.GetTransformAngle();
  const double sx = view.GetTransformScaleX(), sy = view.GetTransformScaleY();
  const double cx = box.x + box.width / 2.0 + view.GetTransformOffsetX();
  const double cy = box.y + box.height / 2.0 + view.GetTransformOffsetY();
  CShape shape;
  shape.SetRect8(cx, cy, box.width * sx, box.height * sy, angle);
  hit.index = -1;
  // Starting at the tolerance changes nothing for the first handle and lets nearer ones replace
  // it. The press position is stored only with a handle hit.
  double best = kHitDistance;
  for (int n = 0; n < 8 && n < int(shape.GetPoints().size()); ++n) {
    double d = 0;
    if (IsNearPoint(view, x, y, shape.GetPoints()[n].x, shape.GetPoints()[n].y, d) && d < best) {
      best = d;
      hit.index = n;
      hit.pressX = int32_t(x);
      hit.pressY = int32_t(y);
    }
  }
  if (hit.index >= 0) return 0;
  double vx = 0, vy = 0;
  view.CanvasToScreen(cx, cy, vx, vy);
  double dx = x - vx, dy = y - vy;
  // Turns the pointer's offset from the box centre into the box's own axes, so that the inside
  // test becomes two plain comparisons with half the width and height.
  const double turn = -angle + view.GetViewInfo().GetAngle();
  const double u = dx * std::cos(turn) - dy * std::sin(turn);
  const double v = dx * std::sin(turn) + dy * std::cos(turn);
  const double zoom = view.GetViewInfo().GetScale();
  const double hw = box.width / 2.0 * zoom * sx, hh = box.height / 2.0 * zoom * sy;
  // With a width of 200, zoom 0.5 and sx 1, hw is 50, so u = 40 gives 0.8 and is inside. Checking
  // the half sizes first avoids dividing by zero; an empty box answers 2.
  if (hw > 0 && hh > 0 && std::fabs(u / hw) <= 1 && std::fabs(v / hh) <= 1) return 1;
  return 2;
}

void SmoothStrokePoints(std::vector<CStrokePoint>& points, int kind) {
  if (points.size() <= 3) return;
  static constexpr double kSide[3] = {0.15, 0.25, 0.3};
  const double side = kSide[kind >= 0 && kind <= 2 ? kind : 0];
  // The three weights add up to 1, so evenly spaced points on a straight line and a constant
  // pressure are unchanged.
  const double centre = 1.0 - 2.0 * side;
  // Results go to a copy so that each mean reads unsmoothed neighbours. The copy also keeps the
  // end points and the fields not averaged here. For kind 1, x values 0, 10, 12 turn the middle
  // one into 8.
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
  // Takes the shorter way round where the angles wrap: a difference of 6.0 becomes about 0.28.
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
    // Turns are measured between neighbours of the original list, dropped ones included, so a slow
    // curve still adds up. At 10 degrees with turns of 4 each, two points go (4, 8), the third is
    // kept at 12 and the sum restarts.
    accumulated += TurnAngle(points[j + 1], points[j], points[j - 1]);
    if (accumulated >= threshold) {
      accumulated = 0;
      continue;
    }
    drop[j] = true;
    ++removed;
    // Stops once 7 points remain; everything after this one is kept, however straight. A list of 8
    // can lose one point.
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
