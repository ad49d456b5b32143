// The drags the mouse dispatch runs: vector objects reshaped with the object
// tool, the free-transform box, and the move tools' drag with a text
// object's move. Indices kept from the press are checked
// against the lists before each use: an undo during a drag may have made a
// list shorter.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "image/WindowSurface.h"
#include "input/MangaEvent.h"
#include "input/WaitCursor.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

bool ValidIndex(int32_t i, size_t count) { return i >= 0 && size_t(i) < count; }

// Point kinds keep their vertices as points; strokes as samples.
size_t VertexCount(const CMangaVector& object) {
  return object.GetType() == 20 ? object.GetStrokePoints().size() : object.GetPoints().size();
}

}  // namespace

// ---- Vector objects -------------------------------------------------------

void CMangaEvent::ObjectPress(CWindowSurface* wnd) {
  CMangaEngine& engine = *view_->GetEngine();
  CMangaLayer* layer = nullptr;
  CMangaVector* object = ActiveObject(&layer);
  const TToolState& tool = *toolState_;
  const bool rotated = view_->GetViewInfo().IsRotatedOrMirrored();
  const int32_t layerIndex = engine.GetCurrentLayerIndex();
  const int32_t objectIndex = layer ? layer->GetVectorList().GetCurrentIndex() : -1;
  const auto record = [&](const char* label) {
    if (undo_ != nullptr && object != nullptr)
      undo_->PushVectorObject(*object, layerIndex, objectIndex, label);
  };
  const auto refresh = [&] {
    view_->UpdateVectorLayers(true, false, -1);
    RepaintView(wnd);
  };
  CAnchorInfo& a = anchorInfo_;

  if ((tool.IsPathAdd() || (keyState_->OnlyShift() && !rotated)) && a.segmentHit) {
    const int32_t kind = object ? object->GetType() : 0;
    const size_t count = object ? VertexCount(*object) : 0;
    // After the last vertex only where the outline closes back to the first.
    const bool closes = kind == 2 || kind == 5;
    if (object != nullptr && ValidIndex(a.insertIndex, count) &&
        (closes || size_t(a.insertIndex) + 1 < count)) {
      record("Anchor (Add)");
      const size_t at = size_t(a.insertIndex) + 1;
      if (kind == 20) {
        auto& s = object->GetStrokePoints();
        const double w =
            at < count ? (s[at - 1].pressure + s[at].pressure) * 0.5 : s[at - 1].pressure;
        s.insert(s.begin() + std::ptrdiff_t(at), CStrokePoint{a.insertX, a.insertY, w});
      } else if (TMangaVectorProp::IsPointPath(kind)) {
        auto& p = object->GetPoints();
        p.insert(p.begin() + std::ptrdiff_t(at), CVector2<double>(a.insertX, a.insertY));
      }
      a.edited = 1;
    }
    a.segmentHit = 0;
    a.hit = 0;
    refresh();
  }
  if (!a.hit || rotated || object == nullptr || a.objectIndex != objectIndex) return;
  const int32_t kind = object->GetType();
  const size_t count = VertexCount(*object);
  const bool removeKeys = tool.IsPathDelete() || keyState_->OnlyCtrl();
  // A Ctrl press on a path's vertex removes it rather than dragging it.
  const bool removing = removeKeys && TMangaVectorProp::IsPathKind(kind);
  if (tool.IsPathVertex() && IsPlainKeyState() && !removing) {
    a.anchorDrag = 1;
    if (TMangaVectorProp::IsBoxOr3D(kind)) {
      const NRECT& r = object->GetRect();
      a.pressRect[0] = r.x;
      a.pressRect[1] = r.y;
      a.pressRect[2] = r.x + r.width;
      a.pressRect[3] = r.y + r.height;
    } else if (TMangaVectorProp::IsPointPath(kind) && ValidIndex(a.index, count)) {
      a.pressVertex[0] = int32_t(object->GetPoints()[size_t(a.index)].x);
      a.pressVertex[1] = int32_t(object->GetPoints()[size_t(a.index)].y);
    }
    view_->SetEditedHandle(true, a.index);
    refresh();
    record("Anchor (Move)");
    a.edited = 1;
  }
  if (removing) {
    const size_t minimum = (kind == 20 || kind == 21) ? 2 : 3;
    if (count > minimum && ValidIndex(a.index, count)) {
      record("Remove Vertex");
      if (kind == 20)
        object->GetStrokePoints().erase(object->GetStrokePoints().begin() + a.index);
      else
        object->GetPoints().erase(object->GetPoints().begin() + a.index);
      refresh();
      a.edited = 1;
    }
  }
  if (tool.IsPathPick() && (kind == 20 || kind == 21)) {
    a.lineDrag = 1;
    record(kind == 20 ? "Transform (Stroke)" : "Transform (Line)");
    a.pressPoints.clear();
    if (kind == 20)
      for (const CStrokePoint& p : object->GetStrokePoints()) a.pressPoints.emplace_back(p.x, p.y);
    else
      a.pressPoints = object->GetPoints();
    a.edited = 1;
  }
  if ((tool.IsPathWidth() || keyState_->AltCtrl()) && kind == 20) {
    a.widthDrag = 1;
    record("Stroke Width");
    a.edited = 1;
  }
}

void CMangaEvent::ObjectMove(CWindowSurface* wnd, double dx) {
  CAnchorInfo& a = anchorInfo_;
  if (!a.anchorDrag && !a.lineDrag && !a.widthDrag) return;
  CMangaEngine& engine = *view_->GetEngine();
  const CMangaAlign* align = engine.GetAlign();
  const bool grid = align != nullptr && align->GetGridMode() != 0;
  const int32_t current = engine.GetCurrentLayerIndex();
  const auto refresh = [&] {
    view_->UpdateVectorLayers(true, false, current);
    RepaintView(wnd);
  };
  if (a.anchorDrag && IsPlainKeyState()) {
    const CMangaLayer* layer = engine.GetLayer(a.layerIndex);
    CMangaVector* object = layer != nullptr && a.layerIndex >= 0
                               ? layer->GetVectorList().GetItem(a.objectIndex)
                               : nullptr;
    if (object == nullptr || a.objectIndex < 0) return;
    int32_t mx = int32_t(snapX_ - downSnapX_), my = int32_t(snapY_ - downSnapY_);
    if (std::abs(mx) <= std::abs(my))
      mx = 0;
    else
      my = 0;
    const bool shift = IsKeyDown(VK_SHIFT);
    const int32_t kind = object->GetType();
    const size_t count = VertexCount(*object);
    if (TMangaVectorProp::IsBoxOr3D(kind)) {
      double l = a.pressRect[0], t = a.pressRect[1], r = a.pressRect[2], b = a.pressRect[3];
      const int h = a.index;
      if (shift && (h == 0 || h == 2 || h == 4 || h == 6)) {
        (h == 0 || h == 6 ? l : r) += mx;
        (h == 0 || h == 2 ? t : b) += my;
      } else {
        if (h == 0 || h == 6 || h == 7) l = snapX_;
        if (h == 0 || h == 1 || h == 2) t = snapY_;
        if (h == 2 || h == 3 || h == 4) r = snapX_;
        if (h == 4 || h == 5 || h == 6) b = snapY_;
      }
      NRECT rect(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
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
          shift ? CVector2<double>(a.pressVertex[0] + mx, a.pressVertex[1] + my)
                : CVector2<double>(snapX_, snapY_);
    } else if (kind == 20 && ValidIndex(a.index, count)) {
      CStrokePoint& p = object->GetStrokePoints()[size_t(a.index)];
      p.x = grid ? snapX_ : canvasX_;
      p.y = grid ? snapY_ : canvasY_;
    }
    refresh();
  }
  CMangaVector* object = ActiveObject();
  if (object == nullptr) return;
  const int32_t kind = object->GetType();
  if (a.lineDrag && NoKeyHeld() && (kind == 20 || kind == 21)) {
    const std::vector<CVector2<double>>& o = a.pressPoints;
    const size_t n = o.size();
    const size_t count = std::min(n, VertexCount(*object));
    if (n >= 2 && ValidIndex(a.index, n)) {
      const size_t k = size_t(a.index);
      const CVector2<double> t =
          grid ? CVector2<double>(snapX_, snapY_) : CVector2<double>(canvasX_, canvasY_);
      std::vector<CVector2<double>> moved(o);
      if (k == 0 || k == n - 1) {
        const size_t pivot = k == 0 ? n - 1 : 0;
        const CVector2<double> u(o[k].x - o[pivot].x, o[k].y - o[pivot].y);
        const double a0 = AngleOf(u.y, u.x);
        const double len = std::hypot(u.x, u.y);
        const double s = len == 0 ? 0.0 : std::hypot(t.x - o[pivot].x, t.y - o[pivot].y) / len;
        const double da = AngleOf(t.y - o[pivot].y, t.x - o[pivot].x) - a0;
        for (size_t i = 0; i < n; ++i) {
          CVector2<double> v(o[i].x - o[pivot].x, o[i].y - o[pivot].y);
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
          double w = 1.0;
          if (i < k) w = std::sin(double(i) / double(k) * half);
          if (i > k) w = std::sin((1.0 - double(i - k) / double(n - k)) * half);
          moved[i] = CVector2<double>(o[i].x + d.x * w, o[i].y + d.y * w);
        }
      }
      for (size_t i = 0; i < count; ++i) {
        if (kind == 20) {
          object->GetStrokePoints()[i].x = moved[i].x;
          object->GetStrokePoints()[i].y = moved[i].y;
        } else {
          object->GetPoints()[i] = moved[i];
        }
      }
    }
    refresh();
  }
  if (a.widthDrag && kind == 20) {
    if (ValidIndex(a.index, object->GetStrokePoints().size())) {
      double& w = object->GetStrokePoints()[size_t(a.index)].pressure;
      w = std::clamp(w + 0.01 * dx, 0.0, 1.0);
    }
    refresh();
  }
}

// ---- The free-transform box, the move and rotate tools' drags --------------

void CMangaEvent::TransformBoxMove(CWindowSurface* wnd, int32_t x, int32_t y, int32_t prevX,
                                   int32_t prevY, double dx, double dy) {
  const CMangaViewInfo& info = view_->GetViewInfo();
  const double z = info.GetScale(), va = info.GetAngle();
  const NRECT& box = view_->GetFloatingBox();
  const double w = box.width, h = box.height;
  const double ox = view_->GetTransformOffsetX(), oy = view_->GetTransformOffsetY();
  const double angle = view_->GetTransformAngle();
  double ex = 0, ey = 0;
  view_->CanvasToScreen(box.x + w / 2 + ox, box.y + h / 2 + oy, ex, ey);
  if (handleHit_.moveDrag) {
    CVector2<double> m(dx / z, dy / z);
    if (info.IsMirrored()) m.x = -m.x;
    m.Rotate(va);
    view_->SetTransformOffsetX(ox + m.x);
    view_->SetTransformOffsetY(oy + m.y);
    RepaintView(wnd);
  } else if (handleHit_.rotateDrag) {
    double d = AngleOf(y - ey, x - ex) - AngleOf(prevY - ey, prevX - ex);
    if (d != 0) {
      if (info.IsMirrored()) d = -d;
      view_->SetTransformAngle(angle + d);
      RepaintView(wnd);
    }
  } else if (handleHit_.scaleDrag && handleHit_.index != -1 && w > 0 && h > 0) {
    CVector2<double> q(x - ex, y - ey);
    q.Rotate(-angle);
    q.Rotate(va);
    const double sx = std::fabs(q.x / z / (w / 2)), sy = std::fabs(q.y / z / (h / 2));
    switch (handleHit_.index) {
      case 0:
      case 2:
      case 4:
      case 6:
        view_->SetTransformScaleX((sx + sy) / 2);
        view_->SetTransformScaleY((sx + sy) / 2);
        break;
      case 3:
      case 7:
        view_->SetTransformScaleX(sx);
        break;
      default:
        view_->SetTransformScaleY(sy);
        break;
    }
    RepaintView(wnd);
  }
  UpdateMoveStatus();
}

void CMangaEvent::MoveToolMove(CWindowSurface* wnd, double dx, double dy) {
  const TGates gates = ComputeGates();
  if (!gates.select || !mouseDown_) return;
  CMangaEngine& engine = *view_->GetEngine();
  CMangaLayer* layer = engine.GetCurrentLayer();
  if (layer == nullptr) return;
  if (gates.edit) moveDrag_.Move(*this, wnd, int32_t(mouseX_), int32_t(mouseY_), dx, dy);
  if (anchorInfo_.textMove && !view_->GetViewInfo().IsRotatedOrMirrored()) {
    const CVector2<double> v = CanvasDelta(dx, dy);
    layer->AddMoveOffset(v.x, v.y);
    view_->UpdateVectorLayers(true, false, engine.GetCurrentLayerIndex());
    RepaintView(wnd);
    UpdateMoveStatus();
  }
}

}  // namespace gesk
