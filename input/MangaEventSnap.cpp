// Guide snapping of stroke positions: the line guides (parallel, vertical or
// horizontal, perspective) that a stroke engages once it has a direction,
// the radial, circle and curve guides that bend every sample, and the
// queries of the curve and ellipse guides.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/SysHelpers.h"
#include "brush/BrushInfo.h"
#include "document/LayerTiles.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSelect.h"
#include "document/MangaVector.h"
#include "document/Scene3D.h"
#include "image/NumericHelpers.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The image as its before-edit copy holds it, in the rect.
template <class Tiles>
void RestoreFromCopy(Tiles& image, Tiles& copy, const NRECT& rect) {
  // The rectangle may reach past the image, for instance after being inflated, so it is clipped
  // before any row is touched.
  NRECT r;
  r.Intersect(rect, NRECT(0, 0, image.Width(), image.Height()));
  // A copy of another size does not match the image row for row, so the image is then left as it
  // is.
  if (r.IsEmpty() || copy.Width() != image.Width() || copy.Height() != image.Height()) return;
  for (int y = r.y; y < r.y + r.height; ++y) {
    // Pixels travel through the row buffers: the copy's row is loaded, its bytes are moved into
    // the image's buffer, and that is stored. Both share one Tiles type and one width, which lets
    // the image's buffer size serve for both.
    copy.LoadRow(r.x, y, r.width);
    std::memcpy(image.RowBuffer(), copy.RowBuffer(), size_t(image.RowBufferSize()));
    image.StoreRow(r.x, y, r.width);
  }
}

// Where the 3D guide choice keeps its parts.
enum : int { kGuideKind = 0, kGuideLayer, kGuideObject, kGuideLine, kGuidePoint, kGuideDirection };

// The 3D scene object at (layer, index), null when there is none.
CMangaVector* FindSceneObject(const CMangaEngine& engine, int32_t layerIndex, int32_t index) {
  // The indices come from an earlier choice, so the layer, its type, the range and the object's
  // type are all tested again before use.
  const CMangaLayer* layer = engine.GetLayer(layerIndex);
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  const CVectorList& list = layer->GetVectorList();
  if (index < 0 || index >= list.GetCount()) return nullptr;
  CMangaVector* object = list.GetItem(index);
  return object != nullptr && object->GetType() == 31 ? object : nullptr;
}

}  // namespace

// Adds half a turn when the angle points along (dx, dy), so the result points the opposite way.
// Callers pass press minus pointer, which makes the angle lead from the press to the pointer's
// side. With the press at 0 and the pointer at x = 10, dx is -10 and an angle of pi becomes 2 pi,
// which points to the right.
void CStrokeSnapDrag::TurnTowards(double dx, double dy, double& angle) {
  const double len = std::hypot(dx, dy);
  // Without a length there is no side to choose, and the division below would fail.
  if (len <= 0) return;
  if (std::cos(angle) * dx / len + std::sin(angle) * dy / len > 0) angle += std::numbers::pi;
}

// The pointer's distance from the press is laid off along the guide; this is not a perpendicular
// projection. With the press at (0, 0), the pointer at (3, 4) and the angle 0, the result is (5,
// 0). The inputs are taken by value, so a caller may pass the same variables as outputs.
void CStrokeSnapDrag::SnapParallel(const CMangaEvent& ev, double x, double y, double& ox,
                                   double& oy) const {
  const CMangaAlign* align = ev.Align();
  const TPointerPos& press = ev.PressPos();
  double angle = align->parallelAngle;
  // The perpendicular guide lies a quarter turn back; a negative angle is brought up by a full
  // turn.
  if (align->usePerpendicular == 1) {
    angle -= std::numbers::pi / 2;
    if (angle < 0) angle += 2 * std::numbers::pi;
  }
  const double vx = press.canvasX - x, vy = press.canvasY - y;
  const double d = std::hypot(vx, vy);
  TurnTowards(vx, vy, angle);
  ox = press.canvasX + d * std::cos(angle);
  oy = press.canvasY + d * std::sin(angle);
}

void CStrokeSnapDrag::SnapAxis(const CMangaEvent& ev, double x, double y, double& ox,
                               double& oy) const {
  const CMangaAlign* align = ev.Align();
  const TPointerPos& press = ev.PressPos();
  // A vertical guide holds x at the press and lets y follow the pointer; a horizontal one does the
  // reverse.
  if (align->vertical) {
    ox = press.canvasX;
    oy = y;
  } else {
    ox = x;
    oy = press.canvasY;
  }
}

void CStrokeSnapDrag::SnapPerspective(const CMangaEvent& ev, double x, double y, double& ox,
                                      double& oy) const {
  // The outputs start as the input, so a point passes through unchanged when no guide is chosen or
  // the chosen scene is gone.
  ox = x;
  oy = y;
  const CMangaAlign* align = ev.Align();
  const TPointerPos& press = ev.PressPos();
  const int32_t* chosen = align->guideSelection;
  if (chosen[kGuideKind] == -1) return;
  CMangaVector* scene =
      FindSceneObject(*ev.GetView()->GetEngine(), chosen[kGuideLayer], chosen[kGuideObject]);
  if (scene == nullptr) return;
  CScene3D& guides = scene->GetCamera3D();
  const auto& points = guides.GetVanishingPoints();
  const auto& directions = guides.GetDirections();
  const auto& lines = guides.GetLines();
  // The tests run in a fixed order: point, direction, line. An index of -1, or one beyond the
  // list's end, falls through to the next kind.
  if (const int32_t k = chosen[kGuidePoint]; k >= 0 && size_t(k) < points.size()) {
    // On the line from the vanishing point through the press, as far from
    // the vanishing point as the pointer is.
    const CVector2<double> p = scene->GuideToCanvas(points[size_t(k)]);
    // With the vanishing point at (0, 0), the press at (100, 0) and the pointer at (60, 80), d is
    // 100 and the result is (100, 0).
    const double d = std::hypot(p.x - x, p.y - y);
    const double a = std::atan2(press.canvasY - p.y, press.canvasX - p.x);
    ox = p.x + d * std::cos(a);
    oy = p.y + d * std::sin(a);
  } else if (const int32_t k = chosen[kGuideDirection]; k >= 0 && size_t(k) < directions.size()) {
    // The direction is copied because TurnTowards changes its argument, and the scene's own value
    // must stay.
    double a = directions[size_t(k)];
    const double vx = press.canvasX - x, vy = press.canvasY - y;
    const double d = std::hypot(vx, vy);
    TurnTowards(vx, vy, a);
    ox = press.canvasX + d * std::cos(a);
    oy = press.canvasY + d * std::sin(a);
  } else if (const int32_t k = chosen[kGuideLine]; k >= 0 && size_t(k) < lines.size()) {
    const CVector2<double> a = scene->GuideToCanvas(lines[size_t(k)].first);
    const CVector2<double> b = scene->GuideToCanvas(lines[size_t(k)].second);
    const double ex = b.x - a.x, ey = b.y - a.y, len2 = ex * ex + ey * ey;
    // The pointer is projected onto the segment and held between its ends. From (0, 0) to (10, 0),
    // a pointer at (13, 5) gives 1.3, clamped to 1, hence (10, 0). A segment without length gives
    // its first end.
    const double t =
        len2 > 0 ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / len2, 0.0, 1.0) : 0.0;
    ox = a.x + t * ex;
    oy = a.y + t * ey;
  }
}

// Records the guide in the align object, where SnapPerspective reads it for each point. It must
// therefore run before the stroke is reprojected.
void CStrokeSnapDrag::ChoosePerspectiveGuide(const CMangaEvent& ev, double dx, double dy,
                                             double lastX, double lastY) const {
  CMangaAlign* align = ev.GetView()->GetEngine()->GetAlign();
  // The old choice is cleared first, so when no scene or guide is found SnapPerspective leaves the
  // points alone.
  for (int32_t& index : align->guideSelection) index = -1;
  int32_t sceneLayer = -1, sceneIndex = -1;
  CMangaVector* scene = FindGuideScene(ev, sceneLayer, sceneIndex);
  if (scene == nullptr) return;
  int32_t point = -1, direction = -1;
  ChooseSceneGuide(*scene, dx, dy, lastX, lastY, point, direction);
  if (point == -1 && direction == -1) return;
  // Any value but -1 here tells SnapPerspective that a choice exists.
  align->guideSelection[kGuideKind] = 0;
  align->guideSelection[kGuideLayer] = sceneLayer;
  align->guideSelection[kGuideObject] = sceneIndex;
  align->guideSelection[kGuidePoint] = point;
  align->guideSelection[kGuideDirection] = direction;
}

CMangaVector* CStrokeSnapDrag::FindGuideScene(const CMangaEvent& ev, int32_t& sceneLayer,
                                              int32_t& sceneIndex) {
  // The scene under the middle of the view, else the one whose rectangle
  // centre lies nearest to it; hidden layers and objects offer none, as
  // their guides are not on screen.
  const CMangaEngine& engine = *ev.GetView()->GetEngine();
  double cx = 0, cy = 0;
  ev.GetView()->GetViewCenter(cx, cy);
  CMangaVector* scene = nullptr;
  // Distances are compared strictly, so of two equally near scenes the first one met stays, and a
  // scene farther away than this start value is not taken.
  double best = 999999.99;
  // A distance of 0 cannot be beaten: the inner break leaves the object list and the test on best
  // ends the walk over the layers.
  for (int32_t l = 0; l < engine.GetLayerCount() && best > 0; ++l) {
    const CMangaLayer* layer = engine.GetLayer(l);
    if (layer == nullptr || layer->GetType() != kLayerVector || !layer->IsVisible()) continue;
    const CVectorList& list = layer->GetVectorList();
    for (int32_t i = 0; i < list.GetCount(); ++i) {
      CMangaVector* object = list.GetItem(i);
      if (object == nullptr || object->GetType() != 31 || !object->IsVisible()) continue;
      const NRECT& r = object->GetRect();
      double d = 0;
      // The left and top edges count as inside, the right and bottom ones do not. The sums are
      // made in double, so a large rectangle cannot overflow int.
      if (!(cx >= r.x && cx < double(r.x) + r.width && cy >= r.y && cy < double(r.y) + r.height))
        d = std::hypot(r.x + r.width / 2.0 - cx, r.y + r.height / 2.0 - cy);
      if (d < best) {
        best = d;
        scene = object;
        sceneLayer = l;
        sceneIndex = i;
        if (d == 0) break;
      }
    }
  }
  return scene;
}

void CStrokeSnapDrag::ChooseSceneGuide(CMangaVector& scene, double dx, double dy, double lastX,
                                       double lastY, int32_t& point, int32_t& direction) {
  // The vanishing point the stroke heads towards or away from, unless one
  // of the scene's parallel directions runs closer along it.
  CScene3D& guides = scene.GetCamera3D();
  const auto& points = guides.GetVanishingPoints();
  const auto& directions = guides.GetDirections();
  // Scores run from 0 to 1 for a direction of unit length, so starting below 0 lets the first
  // vanishing point win even when it lies square to the stroke.
  double bestDot = -1.0;
  for (size_t k = 0; k < points.size(); ++k) {
    const CVector2<double> p = scene.GuideToCanvas(points[k]);
    const double ux = lastX - p.x, uy = lastY - p.y, len = std::hypot(ux, uy);
    // The absolute value makes heading towards the point and away from it equal. A stroke end
    // exactly on the point has no direction to it and scores 0.
    const double dot = len > 0 ? std::fabs((ux * dx + uy * dy) / len) : 0.0;
    if (dot > bestDot) {
      bestDot = dot;
      point = int32_t(k);
    }
  }
  for (size_t k = 0; k < directions.size(); ++k) {
    const double dot = std::fabs(std::cos(directions[k]) * dx + std::sin(directions[k]) * dy);
    // With a vanishing point at (0, 0), the stroke's end at (10, 0) and the motion (0.6, 0.8), the
    // point scores 0.6. A direction of pi / 2 scores 0.8 and replaces it; point then returns to
    // -1, so just one of the two is set.
    if (dot > bestDot) {
      bestDot = dot;
      direction = int32_t(k);
      point = -1;
    }
  }
}

// Bends one sample in place, without needing a stroke direction. Modes not listed leave the
// position as it is.
void CStrokeSnapDrag::SnapLivePosition(const CMangaEvent& ev, int mode, double& x,
                                       double& y) const {
  const CMangaAlign* align = ev.Align();
  const TPointerPos& press = ev.PressPos();
  const double cx = align->centreX, cy = align->centreY;
  switch (mode) {
    // The sample stays on the ray from the centre through the press, at the pointer's own distance
    // from the centre. With the centre at (0, 0), the press at (0, 50) and the pointer at (30,
    // 40), the distance is 50 and the sample lands on (0, 50).
    case CMangaAlign::kSnapRadial: {
      const double d = std::hypot(cx - x, cy - y);
      const double a = AngleOf(press.canvasY - cy, press.canvasX - cx);
      x = cx + d * std::cos(a);
      y = cy + d * std::sin(a);
      break;
    }
    // Here the pointer gives the angle and the guide gives the radius, the reverse of the radial
    // case.
    case CMangaAlign::kSnapConcentric: {
      const double a = AngleOf(y - cy, x - cx);
      x = cx + align->radius * std::cos(a);
      y = cy + align->radius * std::sin(a);
      break;
    }
    // The sample jumps to the nearest point of the drawn path, with nothing interpolated between
    // points. The path is in view pixels, so each point is taken back to the canvas before
    // measuring. An empty path leaves the position unchanged.
    case CMangaAlign::kSnapCurve: {
      double best = 99999.0, bx = x, by = y;
      for (const CVector2<double>& p : ev.GetView()->GetDrawnCurveGuide().curvePath) {
        double px = 0, py = 0;
        ev.GetView()->ScreenToCanvas(p.x, p.y, px, py);
        const double d = std::hypot(px - x, py - y);
        if (d < best) {
          best = d;
          bx = px;
          by = py;
        }
      }
      x = bx;
      y = by;
      break;
    }
    default:
      break;
  }
}

void CMangaEvent::ResnapStroke(CWindowSurface* wnd) { snapDrag_.Resnap(*this, wnd); }

void CMangaEvent::ReprojectStroke(CStroke& stroke, int mode) {
  snapDrag_.Reproject(*this, stroke, mode);
}

// Moves each stored point onto the guide in the given mode; other modes leave the points where
// they were, apart from rounding.
void CStrokeSnapDrag::Reproject(CMangaEvent& ev, CStroke& stroke, int mode) {
  const CMangaEngine* engine = ev.GetView()->GetEngine();
  const CMangaLayer* layer = ev.IsQuickMask() ? nullptr : engine->GetCurrentLayer();
  const int ox = layer ? layer->GetOffsetX() : 0, oy = layer ? layer->GetOffsetY() : 0;
  for (TStrokePoint& p : stroke.GetPoints()) {
    // Stroke points are relative to the layer while the guides and the press are on the canvas, so
    // the offset is added before snapping and taken off afterwards. The quick mask has no offset.
    double x = p.x + ox, y = p.y + oy;
    if (mode == CMangaAlign::kSnapParallel)
      SnapParallel(ev, x, y, x, y);
    else if (mode == CMangaAlign::kSnapAxis)
      SnapAxis(ev, x, y, x, y);
    else if (mode == CMangaAlign::kSnapPerspective)
      SnapPerspective(ev, x, y, x, y);
    p.x = x - ox;
    p.y = y - oy;
  }
}

// Once a stroke has a direction, this picks the guide that fits it, moves the points already
// recorded onto it, wipes the ink drawn so far and renders the whole stroke again. The guide must
// be chosen before the points move, as the choice rests on their original direction.
void CStrokeSnapDrag::Resnap(CMangaEvent& ev, CWindowSurface* wnd) {
  CBrushStroke& stroke = ev.GetControl()->GetStroke();
  const auto& points = stroke.GetPoints();
  if (points.empty()) return;
  CMangaEngine* engine = ev.GetView()->GetEngine();
  CMangaAlign* align = engine->GetAlign();
  // The bounds are taken before the points move, so the area covers the ink that has to be wiped.
  NRECT area = stroke.bounds;
  area.Inflate(8, 8);
  double dx = points.back().x - points.front().x, dy = points.back().y - points.front().y;
  const double len = std::hypot(dx, dy);
  // A stroke that ends where it began keeps the direction (0, 0), which the choices below accept
  // without dividing.
  if (len > 0) {
    dx /= len;
    dy /= len;
  }
  SetMotion(CVector2<double>(dx, dy));
  const int mode = align->GetSnapMode();
  if (mode == CMangaAlign::kSnapPerspective) {
    const CMangaLayer* current = ev.IsQuickMask() ? nullptr : engine->GetCurrentLayer();
    const int ox = current ? current->GetOffsetX() : 0, oy = current ? current->GetOffsetY() : 0;
    // The last point is shifted to canvas coordinates because the vanishing points are compared
    // there.
    ChoosePerspectiveGuide(ev, dx, dy, points.back().x + ox, points.back().y + oy);
  } else if (mode == CMangaAlign::kSnapAxis) {
    // The steeper component decides, and a tie goes to vertical.
    align->vertical = std::fabs(dy) >= std::fabs(dx) ? 1 : 0;
  } else if (mode == CMangaAlign::kSnapParallel) {
    // A dot product of 0.5 means 60 degrees. For a guide at angle 0, a stroke at 50 degrees gives
    // about 0.64 and stays parallel, while one at 70 degrees gives about 0.34 and takes the
    // perpendicular.
    const double dot = dx * std::cos(align->parallelAngle) + dy * std::sin(align->parallelAngle);
    align->usePerpendicular = std::fabs(dot) < 0.5 ? 1 : 0;
  } else {
    // The radial, circle and curve guides act on single samples in SnapLivePosition, so they need
    // no redrawing here.
    return;
  }
  ev.ReprojectStroke(stroke, mode);

  // The stroke drawn again along the guide.
  engine->GetStrokeMask().FreeAllTiles();
  engine->GetStrokeMask2().FreeAllTiles();
  engine->GetStrokeImage32().FreeAllTiles();
  engine->GetEffectImage32().FreeAllTiles();
  engine->GetEffectImage8().FreeAllTiles();
  const bool quick = ev.IsQuickMask();
  CMangaLayer* layer = quick ? nullptr : engine->GetCurrentLayer();
  CMangaSelect* selection = engine->GetCurrentSelection();
  if (quick) {
    if (selection == nullptr) return;
    // The pixels under the old stroke go back to their state before the edit; otherwise the
    // unsnapped stroke would stay beside the new one.
    RestoreFromCopy(selection->GetMask(), engine->GetBeforeEditMask(), area);
  } else if (layer != nullptr && layer->IsRaster()) {
    // The visitor supplies the layer's own tile type, and the before-edit copy is looked up by
    // that type so that both sides match.
    VisitLayerTiles(*layer, [&](auto& tiles) {
      RestoreFromCopy(tiles, LayerTilesOf<decltype(tiles)>::BeforeEdit(*engine), area);
    });
  } else {
    return;
  }
  if (!ev.GetStrokeDrag().AimRenderer(ev)) return;
  // The selection cannot be null when quick is set, as that case has already returned.
  if (quick && selection->GetMask().HasAnyTile())
    ev.GetBrush().target8.selection = &selection->GetMask();
  const TBrushDrawParams params = ev.GetStrokeDrag().MakeDrawParams(ev);
  NRECT drawn;
  // The segment spans the first to the last point, since the earlier ink is gone and a part would
  // not do.
  if (!ev.GetBrush().RenderSegment(stroke, drawn, params, 0, int(points.size()) - 1)) return;
  // The union covers the wiped ink and the new ink, so both are refreshed and repainted.
  area.Union(drawn);
  if (layer) layer->RefreshRect(area.x, area.y, area.width, area.height);
  if (selection && quick) selection->RefreshRect(area.x, area.y, area.width, area.height);
  TPaintFlags flags;
  flags.Clear();
  const int ox = layer ? layer->GetOffsetX() : 0, oy = layer ? layer->GetOffsetY() : 0;
  // The area is relative to the layer, so the offset is added to reach the canvas position for the
  // view.
  ev.GetView()->Render(wnd, area.x + ox, area.y + oy, area.width, area.height, flags);
}

// Replaces the curve points with an ellipse whose box has the press and the pointer at opposite
// corners.
bool CGuideEditDrag::BuildEllipseGuide(const CMangaEvent& ev, bool checkSize) const {
  CMangaAlign* align = ev.Align();
  const TPointerPos& press = ev.PressPos();
  const double mx = (press.canvasX + align->pointerX) / 2.0;
  const double my = (press.canvasY + align->pointerY) / 2.0;
  // These are signed half sizes. A negative one changes where the outline starts or which way it
  // runs, not its shape. The size test multiplies their magnitudes, so 3 by 3 is refused and 4 by
  // 3 is accepted.
  const double hx = align->pointerX - mx, hy = align->pointerY - my;
  // A refused ellipse leaves the curve as it was.
  if (checkSize && std::fabs(hx) * std::fabs(hy) <= 9.0) return false;
  align->curvePoints.clear();
  // The last step repeats the starting angle to close the outline, giving 33 points. Step 0 lies
  // at (mx, my + hy) and step 8 at (mx + hx, my).
  for (int i = 0; i <= 32; ++i) {
    const double a = i * (1.0 / 32.0) * 2.0 * std::numbers::pi;
    align->curvePoints.emplace_back(mx + hx * std::sin(a), my + hy * std::cos(a));
  }
  return true;
}

// Returns an index into curvePoints, or -1 when no handle is near or handles are not on offer, as
// with an ellipse or with Ctrl up.
int CGuideEditDrag::FindCurveHandleUnderPointer(const CMangaEvent& ev) const {
  const CMangaAlign* align = ev.Align();
  CMangaView* view = ev.GetView();
  if (align->GetSnapMode() != CMangaAlign::kSnapCurve || align->editing || align->ellipseMade ||
      !IsKeyDown(VK_CONTROL))
    return -1;
  double px = 0, py = 0;
  view->CanvasToScreen(align->pointerX, align->pointerY, px, py);
  // Distances are measured in view pixels, so the reach is the same at every zoom. A handle
  // exactly 8 pixels away is not taken, and the earlier of two equally near ones wins.
  double best = 8.0;
  int found = -1;
  for (size_t i = 0; i < align->curvePoints.size(); ++i) {
    double vx = 0, vy = 0;
    view->CanvasToScreen(align->curvePoints[i].x, align->curvePoints[i].y, vx, vy);
    const double d = std::hypot(vx - px, vy - py);
    if (d < best) {
      best = d;
      found = int(i);
    }
  }
  return found;
}

int CGuideEditDrag::FindNearestCurvePoint(const CMangaEvent& ev, double& distance) const {
  // Set before the early return, so the caller gets 100 together with -1 whenever nothing is
  // found. It is also the limit of the search.
  distance = 100.0;
  const CMangaAlign* align = ev.Align();
  CMangaView* view = ev.GetView();
  if (align->GetSnapMode() != CMangaAlign::kSnapCurve || align->editing) return -1;
  double px = 0, py = 0;
  view->CanvasToScreen(align->pointerX, align->pointerY, px, py);
  // This path is already in view pixels and needs no conversion, unlike the handles. The returned
  // index belongs to the drawn path and must not be used on curvePoints.
  const std::vector<CVector2<double>>& path = view->GetDrawnCurveGuide().curvePath;
  int found = -1;
  for (size_t i = 0; i < path.size(); ++i) {
    const double d = std::hypot(path[i].x - px, path[i].y - py);
    if (d < distance) {
      distance = d;
      found = int(i);
    }
  }
  return found;
}

}  // namespace gesk
