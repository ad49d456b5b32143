// The object tool's drags: the press on a vertex, segment or handle, the
// reshaping moves, the objects moved whole, and the release. Indices kept
// from the press are checked against the lists before each use: an undo
// during a drag may have made a list shorter.

#include "input/ObjectMoveDrag.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/VectorLayerView.h"
#include "image/NumericHelpers.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/MangaKeyState.h"
#include "input/StrokePoints.h"
#include "input/WaitCursor.h"
#include "ops/MoveOps.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The current object of the current layer when it is a vector layer.
CMangaVector* ActiveObject(const CMangaEvent& ev, CMangaLayer** outLayer = nullptr) {
  CMangaLayer* layer = ev.GetView()->GetEngine()->GetCurrentLayer();
  // Handed out before the type test, so a caller gets the layer even when the result is null
  // because it is not a vector layer.
  if (outLayer) *outLayer = layer;
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetCurrent();
}

// With count 3 the indices 0 to 2 pass, while -1 and 3 fail; an empty list accepts none.
bool ValidIndex(int32_t i, size_t count) { return i >= 0 && size_t(i) < count; }

// Point kinds keep their vertices as points; strokes as samples.
size_t VertexCount(const CMangaVector& object) {
  return object.GetType() == 20 ? object.GetStrokePoints().size() : object.GetPoints().size();
}

// Every vector layer built again and the view drawn.
void RedrawVectorLayers(CMangaView& view, CWindowSurface* wnd) {
  view.UpdateVectorLayers(true, false, -1);
  view.Redraw(wnd);
}

}  // namespace

// Has to run before the object is altered, since the undo entry is made from the object as it
// stands at the call. Without an undo store or an object it does nothing, and the edit goes on
// unrecorded.
void CObjectMoveDrag::TPressObject::Record(const char* label) const {
  if (undo != nullptr && object != nullptr)
    undo->PushVectorObject(*object, layerIndex, objectIndex, label);
}

// Collects what a press works on in one place, so the edit and its undo entry name the same layer
// and object. The object is null on a layer that is not a vector layer, though objectIndex is
// still read from that layer's list.
CObjectMoveDrag::TPressObject CObjectMoveDrag::PressObject(const CMangaEvent& ev) {
  TPressObject target;
  CMangaLayer* layer = nullptr;
  target.object = ActiveObject(ev, &layer);
  target.layerIndex = ev.GetView()->GetEngine()->GetCurrentLayerIndex();
  target.objectIndex = layer ? layer->GetVectorList().GetCurrentIndex() : -1;
  target.undo = ev.GetUndo();
  return target;
}

// Works from what the last hover left in hover_, not from the press position. A segment hit may
// add a vertex; a vertex or handle hit then starts a drag or removes the vertex. Each edit is
// recorded once, at the press, so a whole drag is a single undo step.
TRefreshFlags CObjectMoveDrag::Press(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/,
                                     int32_t /*x*/, int32_t /*y*/) {
  CMangaView& view = *ev.GetView();
  const CMangaKeyState& keys = *ev.GetKeyState();
  const TPressObject target = PressObject(ev);
  const TToolState& tool = *ev.GetToolState();
  const bool rotated = view.GetViewInfo().IsRotatedOrMirrored();
  if ((tool.IsPathAdd() || (keys.OnlyShift() && !rotated)) && hover_.segmentHit) {
    AddVertexOnSegment(target);
    RedrawVectorLayers(view, wnd);
  }
  CMangaVector* object = target.object;
  // Stops here after a vertex was added too, because AddVertexOnSegment clears hover_.hit. An
  // object other than the current one is left alone: hover_.index would count in the wrong
  // object's vertices.
  if (!hover_.hit || rotated || object == nullptr || hover_.objectIndex != target.objectIndex)
    return 0;
  const int32_t kind = object->GetType();
  const bool removeKeys = tool.IsPathDelete() || keys.OnlyCtrl();
  // A Ctrl press on a path's vertex removes it rather than dragging it.
  const bool removing = removeKeys && TMangaVectorProp::IsPathKind(kind);
  if (tool.IsPathVertex() && ev.IsPlainKeyState() && !removing) BeginVertexDrag(view, wnd, target);
  if (removing) RemoveVertex(view, wnd, target);
  if (tool.IsPathPick() && (kind == 20 || kind == 21)) BeginLineDrag(target);
  if ((tool.IsPathWidth() || keys.AltCtrl()) && kind == 20) {
    // Arms the drag only; Move changes the pressure of the sample at hover_.index as the pointer
    // travels.
    hover_.widthDrag = 1;
    target.Record("Stroke Width");
    edited_ = true;
  }
  return 0;
}

void CObjectMoveDrag::AddVertexOnSegment(const TPressObject& target) {
  CMangaVector* object = target.object;
  const CAnchorInfo& a = hover_;
  const int32_t kind = object ? object->GetType() : 0;
  const size_t count = object ? VertexCount(*object) : 0;
  // After the last vertex only where the outline closes back to the first.
  const bool closes = kind == 2 || kind == 5;
  // insertIndex names the vertex before the new one. An open path of 4 vertices accepts 0 to 2;
  // index 3, the segment from the last vertex back to the first, counts only for the closing kinds
  // 2 and 5.
  if (object != nullptr && ValidIndex(a.insertIndex, count) &&
      (closes || size_t(a.insertIndex) + 1 < count)) {
    target.Record("Anchor (Add)");
    const size_t at = size_t(a.insertIndex) + 1;
    if (kind == 20) {
      auto& s = object->GetStrokePoints();
      // The new sample gets the mean pressure of its neighbours, so the width passes smoothly
      // through it: between 0.4 and 0.8 it becomes 0.6.
      const double w =
          at < count ? (s[at - 1].pressure + s[at].pressure) * 0.5 : s[at - 1].pressure;
      s.insert(s.begin() + std::ptrdiff_t(at), CStrokePoint{a.insertX, a.insertY, w});
    } else if (TMangaVectorProp::IsPointPath(kind)) {
      auto& p = object->GetPoints();
      p.insert(p.begin() + std::ptrdiff_t(at), CVector2<double>(a.insertX, a.insertY));
    }
    edited_ = true;
  }
  // Cleared whether or not a vertex went in. After an insertion the indices found by the hover no
  // longer match the list, and the zero in hit makes Press return before it uses them.
  hover_.segmentHit = 0;
  hover_.hit = 0;
}

void CObjectMoveDrag::BeginVertexDrag(CMangaView& view, CWindowSurface* wnd,
                                      const TPressObject& target) {
  const CMangaVector& object = *target.object;
  const int32_t kind = object.GetType();
  const int32_t index = hover_.index;
  hover_.anchorDrag = 1;
  // Boxes are kept as four edges (left, top, right, bottom) rather than position and size, so
  // MoveVertex can shift one edge and leave the opposite one where it was.
  if (TMangaVectorProp::IsBoxOr3D(kind)) {
    const NRECT& r = object.GetRect();
    pressRect_[0] = r.x;
    pressRect_[1] = r.y;
    pressRect_[2] = r.x + r.width;
    pressRect_[3] = r.y + r.height;
  } else if (TMangaVectorProp::IsPointPath(kind) && ValidIndex(index, VertexCount(object))) {
    // Start position for a Shift drag, cut to whole units. MoveVertex adds the locked displacement
    // to it, so an index that is out of range must not be read here.
    pressVertex_[0] = int32_t(object.GetPoints()[size_t(index)].x);
    pressVertex_[1] = int32_t(object.GetPoints()[size_t(index)].y);
  }
  view.SetEditedHandle(true, index);
  RedrawVectorLayers(view, wnd);
  // Recorded while the object still has its shape from before the drag; the moves that follow add
  // no further entries.
  target.Record("Anchor (Move)");
  edited_ = true;
}

void CObjectMoveDrag::RemoveVertex(CMangaView& view, CWindowSurface* wnd,
                                   const TPressObject& target) {
  CMangaVector& object = *target.object;
  const int32_t kind = object.GetType();
  const size_t count = VertexCount(object);
  // Strokes and lines (kinds 20 and 21) keep at least 2 vertices, other paths at least 3, so a
  // triangle refuses the removal.
  const size_t minimum = (kind == 20 || kind == 21) ? 2 : 3;
  if (count <= minimum || !ValidIndex(hover_.index, count)) return;
  // Comes after the checks, so a refused removal leaves no empty undo step.
  target.Record("Remove Vertex");
  if (kind == 20)
    object.GetStrokePoints().erase(object.GetStrokePoints().begin() + hover_.index);
  else
    object.GetPoints().erase(object.GetPoints().begin() + hover_.index);
  RedrawVectorLayers(view, wnd);
  edited_ = true;
}

void CObjectMoveDrag::BeginLineDrag(const TPressObject& target) {
  const CMangaVector& object = *target.object;
  const bool stroke = object.GetType() == 20;
  hover_.lineDrag = 1;
  target.Record(stroke ? "Transform (Stroke)" : "Transform (Line)");
  // BendLine works out each position from this copy instead of from the last result. Errors
  // therefore do not build up, and moving the pointer back to where the line was grabbed brings
  // back the old shape.
  pressPoints_.clear();
  if (stroke)
    for (const CStrokePoint& p : object.GetStrokePoints()) pressPoints_.emplace_back(p.x, p.y);
  else
    pressPoints_ = object.GetPoints();
  edited_ = true;
}

TRefreshFlags CObjectMoveDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/,
                                    int32_t /*y*/, double dx, double /*dy*/) {
  if (!IsReshaping()) return 0;
  CMangaView& view = *ev.GetView();
  const int32_t current = view.GetEngine()->GetCurrentLayerIndex();
  // Passes the current layer's index for the rebuild, where the press and the release pass -1.
  const auto refresh = [&] {
    view.UpdateVectorLayers(true, false, current);
    view.Redraw(wnd);
  };
  // A key that breaks the plain state suspends the vertex drag without ending it:
  // hover_.anchorDrag stays set, and the next move in a plain state goes on.
  if (hover_.anchorDrag && ev.IsPlainKeyState()) {
    if (!MoveVertex(ev)) return 0;
    refresh();
  }
  CMangaVector* object = ActiveObject(ev);
  if (object == nullptr) return 0;
  const int32_t kind = object->GetType();
  if (hover_.lineDrag && ev.NoKeyHeld() && (kind == 20 || kind == 21)) {
    BendLine(ev, *object);
    refresh();
  }
  if (hover_.widthDrag && kind == 20) {
    if (ValidIndex(hover_.index, object->GetStrokePoints().size())) {
      double& w = object->GetStrokePoints()[size_t(hover_.index)].pressure;
      // 100 pixels of horizontal travel cover the whole range: from 0.5, 30 pixels to the right
      // give 0.8. As steps are added to the clamped value, travel beyond 0 or 1 is lost, and
      // turning back takes effect at once.
      w = std::clamp(w + 0.01 * dx, 0.0, 1.0);
    }
    refresh();
  }
  return 0;
}

// Finds the object through the indices in hover_, not through the current object, and returns
// false when it no longer exists so that Move skips the redraw. How the pointer acts depends on
// the kind: box edges, path points and stroke samples are handled separately.
bool CObjectMoveDrag::MoveVertex(CMangaEvent& ev) {
  const CAnchorInfo& a = hover_;
  CMangaEngine& engine = *ev.GetView()->GetEngine();
  const double snapX = ev.Pointer().snapX, snapY = ev.Pointer().snapY;
  const double canvasX = ev.GetCanvasX(), canvasY = ev.GetCanvasY();
  const CMangaAlign* align = engine.GetAlign();
  const bool grid = align != nullptr && align->GetGridMode() != 0;
  const CMangaLayer* layer = engine.GetLayer(a.layerIndex);
  CMangaVector* object = layer != nullptr && a.layerIndex >= 0
                             ? layer->GetVectorList().GetItem(a.objectIndex)
                             : nullptr;
  if (object == nullptr || a.objectIndex < 0) return false;
  // Shift locks the drag to one axis. The displacement is measured from the press, not from the
  // last move, and the smaller part is dropped; on a tie the vertical part stays, so (5, -5)
  // becomes (0, -5).
  int32_t mx = int32_t(snapX - ev.PressPos().snapX), my = int32_t(snapY - ev.PressPos().snapY);
  if (std::abs(mx) <= std::abs(my))
    mx = 0;
  else
    my = 0;
  const bool shift = IsKeyDown(VK_SHIFT);
  const int32_t kind = object->GetType();
  const size_t count = VertexCount(*object);
  if (TMangaVectorProp::IsBoxOr3D(kind)) {
    double l = pressRect_[0], t = pressRect_[1], r = pressRect_[2], b = pressRect_[3];
    // Handles run round the box from the top left: 0, 2, 4 and 6 are the corners, 1 top, 3 right,
    // 5 bottom and 7 left.
    const int h = a.index;
    // Shift matters only for corners. As one of mx and my is zero, a single edge moves: handle 4
    // with mx 12 and my 0 shifts the right edge by 12 and leaves the bottom.
    if (shift && (h == 0 || h == 2 || h == 4 || h == 6)) {
      (h == 0 || h == 6 ? l : r) += mx;
      (h == 0 || h == 2 ? t : b) += my;
    } else {
      if (h == 0 || h == 6 || h == 7) l = snapX;
      if (h == 0 || h == 1 || h == 2) t = snapY;
      if (h == 2 || h == 3 || h == 4) r = snapX;
      if (h == 4 || h == 5 || h == 6) b = snapY;
    }
    NRECT rect(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
    // An edge dragged past its opposite gives a negative size, which is turned round: left 50 and
    // right 30 give x 50 and width -20, then x 30 and width 20. The edges start from pressRect_ at
    // each move, so the handle keeps its edge after crossing.
    if (rect.width < 0) {
      rect.x += rect.width;
      rect.width = -rect.width;
    }
    if (rect.height < 0) {
      rect.y += rect.height;
      rect.height = -rect.height;
    }
    object->GetRect() = rect;
  } else if (TMangaVectorProp::IsPointPath(kind) && ValidIndex(a.index, count)) {
    object->GetPoints()[size_t(a.index)] =
        shift ? CVector2<double>(pressVertex_[0] + mx, pressVertex_[1] + my)
              : CVector2<double>(snapX, snapY);
  } else if (kind == 20 && ValidIndex(a.index, count)) {
    // Samples take the snapped position only when a grid mode is set, and Shift has no effect on
    // them. The pressure stays as it was.
    CStrokePoint& p = object->GetStrokePoints()[size_t(a.index)];
    p.x = grid ? snapX : canvasX;
    p.y = grid ? snapY : canvasY;
  }
  return true;
}

// Dragging an end turns and stretches the whole line about its other end; dragging an inner vertex
// bends the line while both ends stay put. Both cases read pressPoints_ and write the result into
// the object.
void CObjectMoveDrag::BendLine(CMangaEvent& ev, CMangaVector& object) {
  const CAnchorInfo& a = hover_;
  const CMangaEngine& engine = *ev.GetView()->GetEngine();
  const double snapX = ev.Pointer().snapX, snapY = ev.Pointer().snapY;
  const double canvasX = ev.GetCanvasX(), canvasY = ev.GetCanvasY();
  const CMangaAlign* align = engine.GetAlign();
  const bool grid = align != nullptr && align->GetGridMode() != 0;
  const int32_t kind = object.GetType();
  const std::vector<CVector2<double>>& o = pressPoints_;
  const size_t n = o.size();
  // The object may have fewer vertices now than at the press. The shape is computed for all n
  // saved points, but no more than the object holds are written back.
  const size_t count = std::min(n, VertexCount(object));
  if (n >= 2 && ValidIndex(a.index, n)) {
    const size_t k = size_t(a.index);
    const CVector2<double> t =
        grid ? CVector2<double>(snapX, snapY) : CVector2<double>(canvasX, canvasY);
    std::vector<CVector2<double>> moved(o);
    if (k == 0 || k == n - 1) {
      const size_t pivot = k == 0 ? n - 1 : 0;
      const CVector2<double> u(o[k].x - o[pivot].x, o[k].y - o[pivot].y);
      const double a0 = AngleOf(u.y, u.x);
      const double len = std::hypot(u.x, u.y);
      // s is the stretch, the new distance to the pivot over the old one. When both ends coincide
      // the old distance is zero, and 0 is used in place of a division by zero.
      const double s = len == 0 ? 0.0 : std::hypot(t.x - o[pivot].x, t.y - o[pivot].y) / len;
      const double da = AngleOf(t.y - o[pivot].y, t.x - o[pivot].x) - a0;
      for (size_t i = 0; i < n; ++i) {
        CVector2<double> v(o[i].x - o[pivot].x, o[i].y - o[pivot].y);
        // The chord is laid along the x axis, stretched there and turned back before da is added,
        // so distances across the chord keep their size. With ends (0, 0) and (10, 0), dragging
        // the second to (20, 0) takes a middle point (5, 2) to (10, 2).
        v.Rotate(-a0);
        v.x *= s;
        v.Rotate(a0);
        v.Rotate(da);
        moved[i] = CVector2<double>(o[pivot].x + v.x, o[pivot].y + v.y);
      }
    } else {
      const CVector2<double> d(t.x - o[k].x, t.y - o[k].y);
      const double half = std::numbers::pi / 2;
      for (size_t i = 1; i + 1 < n; ++i) {
        // The share of the pull each inner vertex takes: 1 at the dragged one, falling off along a
        // sine towards the ends. With n 5 and k 2, vertex 1 takes sin 45°, about 0.71, and vertex
        // 3 takes sin 60°, about 0.87.
        double w = 1.0;
        if (i < k) w = std::sin(double(i) / double(k) * half);
        if (i > k) w = std::sin((1.0 - double(i - k) / double(n - k)) * half);
        moved[i] = CVector2<double>(o[i].x + d.x * w, o[i].y + d.y * w);
      }
    }
    for (size_t i = 0; i < count; ++i) {
      // For strokes x and y are set one by one, so each sample keeps its pressure.
      if (kind == 20) {
        object.GetStrokePoints()[i].x = moved[i].x;
        object.GetStrokePoints()[i].y = moved[i].y;
      } else {
        object.GetPoints()[i] = moved[i];
      }
    }
  }
}

// Shifts the layer's move offset and leaves the objects' own coordinates alone. Release makes the
// move permanent through CommitLayerMove, and Abandon drops it through ClearLayerMoveOffsets.
void CObjectMoveDrag::MoveObjects(CMangaEvent& ev, CWindowSurface* wnd, double dx, double dy) {
  CMangaView& view = *ev.GetView();
  if (!hover_.textMove || view.GetViewInfo().IsRotatedOrMirrored()) return;
  CMangaEngine& engine = *view.GetEngine();
  CMangaLayer* layer = engine.GetCurrentLayer();
  if (layer == nullptr) return;
  const CVector2<double> v = ev.CanvasDelta(dx, dy);
  layer->AddMoveOffset(v.x, v.y);
  view.UpdateVectorLayers(true, false, engine.GetCurrentLayerIndex());
  view.Redraw(wnd);
  ev.UpdateMoveStatus();
}

TRefreshFlags CObjectMoveDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/,
                                       int32_t x, int32_t y) {
  CMangaView& view = *ev.GetView();
  CMangaEngine& engine = *view.GetEngine();
  TRefreshFlags flags = 0;
  CMangaLayer* layer = nullptr;
  CMangaVector* object = ActiveObject(ev, &layer);
  // The moves have already changed the object itself, so nothing is applied here: the engine is
  // told of the edit, the edited handle is switched off and the lists and navigator are flagged
  // for refresh.
  if (IsReshaping()) {
    if (object != nullptr) {
      engine.NotifyVectorEditWithPreview(dynamic_cast<CVectorLayerView*>(&view), layer, object);
      view.SetEditedHandle(false, -1);
      view.UpdateVectorLayers(true, false, -1);
      view.Redraw(wnd);
      flags |= RF_LAYER_LIST | RF_OBJECT_LIST | RF_NAVI;
    }
    Hover(ev, x, y);
  }
  if (hover_.textMove) {
    CWaitCursorScope wait;
    flags |= CommitLayerMove(&ev, nullptr, 1);
    Hover(ev, x, y);
  }
  // Has to follow both branches above, which read the drag flags it clears.
  Cancel();
  hover_.Clear();
  return flags;
}

void CObjectMoveDrag::Hover(const CMangaEvent& ev, int32_t x, int32_t y) {
  HitTestAnchors(*ev.GetView(), x, y, hover_);
}

// Ends a drag without a release. A reshaped object keeps the shape it has reached, and the engine
// is told of it; objects moved whole go back, because their offsets were not yet committed.
void CObjectMoveDrag::Abandon(CMangaEvent& ev) {
  if (!IsActive()) return;
  CMangaView* view = ev.GetView();
  CMangaEngine* engine = view != nullptr ? view->GetEngine() : nullptr;
  if (engine != nullptr) {
    CMangaLayer* layer = nullptr;
    CMangaVector* object = ActiveObject(ev, &layer);
    // Without memory for the caches the view shows the objects as they are
    // at its next drawing; the document is right either way.
    try {
      if (IsReshaping()) {
        view->SetEditedHandle(false, -1);
        if (object != nullptr)
          engine->NotifyVectorEditWithPreview(dynamic_cast<CVectorLayerView*>(view), layer, object);
        view->UpdateVectorLayers(true, false, -1);
      }
      if (hover_.textMove) {
        ClearLayerMoveOffsets(&ev);
        view->UpdateVectorLayers(true, false, engine->GetCurrentLayerIndex());
      }
    } catch (const std::bad_alloc&) {
    }
  }
  Cancel();
  hover_.Clear();
}

// The drag flags share hover_ with the hit results. Only the flags are cleared here, so callers
// that also want the hits gone call hover_.Clear() afterwards.
void CObjectMoveDrag::Cancel() {
  hover_.anchorDrag = hover_.lineDrag = hover_.textMove = hover_.widthDrag = 0;
  edited_ = false;
}

void CObjectMoveDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  // textHit comes from an earlier hover, and this start does not ask for the edit gate, unlike the
  // two below. Space held leaves the press to others.
  if (hover_.textHit && !IsKeyDown(VK_SPACE)) BeginObjectMove();
  if (e.gates.edit && ev.GetToolState()->IsPathTool()) Press(ev, e.wnd, e.button, e.x, e.y);
  // The text tool's press on a text object moves it.
  int32_t textIndex = -1;
  if (e.gates.edit && ev.FindTextObjectAtPointer(textIndex)) {
    // Made current first, so that the object list, refreshed through the flags below, shows the
    // object that was pressed.
    ev.GetView()->GetEngine()->GetCurrentLayer()->GetVectorList().SetCurrent(textIndex);
    BeginObjectMove();
    e.flags |= RF_OBJECT_LIST | RF_CANVAS;
  }
}

// Either the hover follows the pointer or a drag runs: never both.
void CObjectMoveDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  // A hover test during a drag would overwrite hover_.index and the object indices that the drag
  // relies on.
  if (ev.GetToolState()->IsPathTool() && !IsActive()) Hover(ev, e.x, e.y);
  if (e.gates.select && !ev.GetView()->GetViewInfo().IsRotatedOrMirrored())
    Move(ev, e.wnd, e.x, e.y, e.dx, e.dy);
}

void CObjectMoveDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
}

namespace {

// Objects placed by a box or drawn from a bitmap: no vertices to edit.
bool HasNoVertices(int32_t kind) {
  return kind == 1 || kind == 3 || kind == 6 || kind == 11 || kind == 12 || kind == 31;
}

bool IsPathObject(int32_t kind) { return TMangaVectorProp::IsPathKind(kind); }

}  // namespace

// Returns -1 for tools this state does not serve. The choice is built up by overriding: a vertex
// hit beats a segment hit, a text hit beats both, and a rotated or mirrored view beats everything.
// The order of the tests is therefore part of the result. A current layer must exist.
int32_t CObjectMoveDrag::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  if (!tool.IsText() && !tool.IsPathTool()) return -1;
  const CMangaLayer& layer = *ev.GetView()->GetEngine()->GetCurrentLayer();
  const bool vector = layer.GetType() == kLayerVector;
  const bool turned = ev.GetView()->GetViewInfo().IsRotatedOrMirrored();
  if (!vector) return kCursorRefused;
  if (tool.IsText()) {
    if (ev.CanPlaceText(ev.GetCanvasX(), ev.GetCanvasY())) return kCursorText;
    return turned ? kCursorRefused : kCursorMove;
  }
  const CMangaKeyState& keys = *ev.GetKeyState();
  int32_t kind = kCursorObject;
  const CMangaVector* object = layer.GetVectorList().GetCurrent();
  const CAnchorInfo& anchor = hover_;
  if (object != nullptr) {
    const int32_t k = object->GetType();
    if (anchor.segmentHit) {
      if (HasNoVertices(k))
        kind = kCursorRefused;
      else if (tool.IsPathAdd() || keys.OnlyShift())
        kind = kCursorSegment;
      else
        kind = kCursorObject;
    }
    // Tool first, then held keys, then the refusals. On a stroke (kind 20) the width tool gives
    // kCursorWidth, but with only Ctrl held it becomes kCursorVertex, matching the removal that
    // Press would do.
    if (anchor.hit) {
      kind = kCursorAddVertex;
      if (tool.IsPathDelete()) kind = IsPathObject(k) ? kCursorVertex : kCursorRefused;
      if (tool.IsPathPick()) kind = (k == 20 || k == 21) ? kCursorAddVertex : kCursorRefused;
      if (tool.IsPathWidth()) kind = k == 20 ? kCursorWidth : kCursorRefused;
      if (keys.OnlyCtrl()) kind = HasNoVertices(k) ? kCursorRefused : kCursorVertex;
      if (keys.AltCtrl() && k == 20) kind = kCursorWidth;
      if ((tool.IsPathAdd() || tool.IsPathDelete() || tool.IsPathPick() || tool.IsPathWidth()) &&
          HasNoVertices(k))
        kind = kCursorRefused;
      if (k == 11 || k == 12) kind = kCursorRefused;
    }
    if (anchor.textHit) kind = kCursorMove;
  }
  // The key cursors show only with nothing under the pointer, so they cannot hide what a press on
  // a hit would do.
  if (!anchor.hit && !anchor.segmentHit && !anchor.textHit) {
    if (keys.OnlyCtrl()) kind = kCursorObjectCtrl;
    if (keys.OnlyShift()) kind = kCursorObjectShift;
  }
  if (tool.IsPathDivide()) kind = kCursorObject;
  // Last, so that no earlier choice survives: OnMove does not reshape in a rotated or mirrored
  // view.
  if (turned) kind = kCursorRefused;
  return kind;
}

}  // namespace gesk
