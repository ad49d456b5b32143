// Snap guides placed and edited on the canvas: the press that places a
// point, the curve guide's panel, the moves that turn, shift or reshape a
// guide, the release and the double click that ends a curve.

#include "input/GuideEditDrag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/Scene3D.h"
#include "image/GuidePainter.h"
#include "image/NumericHelpers.h"
#include "image/WindowSurface.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Lets the pointer place a snap guide and later move, turn or reshape the curve guide. The state
// lives in CMangaAlign: editing is nonzero while a guide is being placed, curvePoints is the curve
// as shown and curveSaved the last kept version. Press and TakesPanelPress set up what a drag
// does, TakesMove passes a move to the placing or the curve drag, and Release clears the drag
// flags and keeps the result. Escape, or a double click with too few points, goes back to
// curveSaved.
bool CtrlHeld() { return IsKeyDown(VK_CONTROL); }

bool IsCurveIndex(int32_t i, size_t count) { return i >= 0 && size_t(i) < count; }

// The radial guide is being placed.
bool RadialGuideEdited(const CMangaAlign* align) {
  return align != nullptr && align->GetSnapMode() == CMangaAlign::kSnapRadial &&
         align->editing != 0;
}

// Ends the curve's editing, keeping the curve as it is now.
void KeepCurve(CMangaAlign& align, uint8_t ellipse) {
  align.editing = 0;
  align.panelDrag = 0;
  align.curveSaved = align.curvePoints;
  align.editTick = int32_t(GetTickMs());
  align.ellipseMade = ellipse;
  align.ellipseShape = ellipse;
}

}  // namespace

TRefreshFlags CGuideEditDrag::Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t /*x*/,
                                    int32_t /*y*/) {
  CMangaAlign& align = *ev.Align();
  const int mode = align.GetSnapMode();
  if (mode == CMangaAlign::kSnapCurve) {
    if (!CtrlHeld()) {
      if (button == 0) align.curvePoints.emplace_back(ev.GetCanvasX(), ev.GetCanvasY());
      if (button == 1 && !align.curvePoints.empty()) align.curvePoints.pop_back();
    } else {
      // A Ctrl press adds no point: it starts an ellipse that the moves preview and Release
      // builds. While ctrlEdit is set, a key going up throws the points away.
      align.ctrlEdit = 1;
    }
  } else if (mode == CMangaAlign::kSnapRadial && ev.IsOnlyCtrlHeld()) {
    // The count is the index of the next point, so it must lie within 0 to 3 before the array is
    // written. With three points placed, the press fills index 3, the count becomes 4 and placing
    // ends.
    align.vanishCount = std::clamp(align.vanishCount, 0, 3);
    if (button == 0) {
      align.vanishPoints[align.vanishCount] = CVector2<double>(ev.GetCanvasX(), ev.GetCanvasY());
      if (++align.vanishCount == 4) {
        align.editing = 0;
        align.perspectiveReady = 1;
      }
    } else if (button == 1 && align.vanishCount > 0) {
      --align.vanishCount;
    }
  } else {
    // The parallel, radial and concentric guides have followed the pointer already, so the press
    // only has to end placing.
    align.editing = 0;
  }
  ev.RepaintView(wnd);
  return RF_SNAP;
}

bool CGuideEditDrag::TakesPanelPress(CMangaEvent& ev, TRefreshFlags& flags) {
  CMangaAlign& align = *ev.Align();
  // A handle can be taken even outside the panel, so vertexDrag may be set although the method
  // returns false. The single points of an ellipse cannot be dragged.
  if (CtrlHeld() && !align.ellipseMade) {
    const int found = FindCurveHandleUnderPointer(ev);
    if (found >= 0) {
      align.vertexDrag = 1;
      align.vertexIndex = found;
    }
  }
  double distance = 0;
  align.nearPath = FindNearestCurvePoint(ev, distance) >= 0 ? 1 : 0;
  double vx = 0, vy = 0;
  ev.GetView()->CanvasToScreen(ev.GetCanvasX(), ev.GetCanvasY(), vx, vy);
  const int32_t sx = int32_t(vx), sy = int32_t(vy);
  const CMangaView::TDrawnCurveGuide& drawn = ev.GetView()->GetDrawnCurveGuide();
  if (!drawn.panelRect.Contains(sx, sy)) return false;
  if (drawn.closeButton.Contains(sx, sy)) {
    align.SetSnapMode(CMangaAlign::kSnapNone);
    flags = RF_SNAP;
  } else if (drawn.flipVButton.Contains(sx, sy)) {
    align.FlipCurveVertical();
    flags = RF_CANVAS;
  } else if (drawn.flipHButton.Contains(sx, sy)) {
    align.FlipCurveHorizontal();
    flags = RF_CANVAS;
  } else if (drawn.rotateButton.Contains(sx, sy)) {
    align.curveRotateDrag = 1;
    // The turn is computed from curveSaved, so that has to start as the curve shown now.
    align.curveSaved = align.curvePoints;
  } else if (sx >= drawn.flipHButton.x + drawn.flipHButton.width) {
    // The panel right of the third button, apart from the rotate button tested before it, moves
    // the whole curve.
    align.panelDrag = 1;
  }
  return true;
}

bool CGuideEditDrag::TakesMove(CMangaEvent& ev, CWindowSurface* wnd, double dx, double dy) {
  CMangaAlign* align = ev.Align();
  if (align == nullptr) return false;
  if (align->editing && (ev.NoKeyHeld() || ev.IsOnlyCtrlHeld())) return TakesPlacingMove(ev, wnd);
  if (align->editing || align->GetSnapMode() != CMangaAlign::kSnapCurve) return false;
  return TakesCurveDrag(ev, wnd, dx, dy);
}

bool CGuideEditDrag::TakesPlacingMove(CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaAlign& align = *ev.Align();
  const int mode = align.GetSnapMode();
  if (mode == CMangaAlign::kSnapParallel) {
    double a =
        AngleOf(ev.GetCanvasY() - align.parallelCentreY, ev.GetCanvasX() - align.parallelCentreX);
    // A line runs the same way in both directions, so the angle is folded into the range above -90
    // up to 90 degrees: 135 becomes -45, and -90 becomes 90.
    if (a >= std::numbers::pi / 2) a -= std::numbers::pi;
    if (a <= -std::numbers::pi / 2) a += std::numbers::pi;
    if (CtrlHeld()) {
      int d = int(a * 180.0 / std::numbers::pi);
      // Rounds to the nearest 15 degrees. The 360 keeps the dividend positive, so the division
      // rounds down for negative angles too, and the 7 is half a step: 53 gives 420 / 15 = 28,
      // then 420 - 360 = 60, while -50 gives 317 / 15 = 21, then 315 - 360 = -45.
      d = ((d + 367) / 15) * 15 - 360;
      a = d * std::numbers::pi / 180.0;
    }
    align.parallelAngle = a;
    // The repaint comes first because it would wipe out the line drawn straight onto the window
    // below.
    ev.RepaintView(wnd);
    double px = 0, py = 0, qx = 0, qy = 0;
    ev.GetView()->CanvasToScreen(align.parallelCentreX, align.parallelCentreY, px, py);
    ev.GetView()->CanvasToScreen(ev.GetCanvasX(), ev.GetCanvasY(), qx, qy);
    if (wnd != nullptr) DrawGuideLine(*wnd, int(px), int(py), int(qx), int(qy));
    return true;
  }
  if (mode == CMangaAlign::kSnapRadial || mode == CMangaAlign::kSnapConcentric) {
    align.centreX = int32_t(ev.GetCanvasX());
    align.centreY = int32_t(ev.GetCanvasY());
    ev.RepaintView(wnd);
    return true;
  }
  if (mode == CMangaAlign::kSnapCurve) {
    if (ev.IsInPress() && CtrlHeld()) {
      BuildEllipseGuide(ev, false);
      ev.RepaintView(wnd);
    }
    // Taken even when nothing was previewed, so OnMove stops the event while a curve is being
    // placed.
    return true;
  }
  if (mode == CMangaAlign::kSnapPerspective) {
    // The last scene object under the pointer answers which of its 3D
    // objects lies there.
    const CMangaEngine& engine = *ev.GetView()->GetEngine();
    CMangaVector* scene = nullptr;
    int32_t found = -1;
    const int32_t px = int32_t(ev.GetCanvasX()), py = int32_t(ev.GetCanvasY());
    for (int32_t l = 0; l < engine.GetLayerCount(); ++l) {
      const CMangaLayer* layer = engine.GetLayer(l);
      if (layer == nullptr || layer->GetType() != kLayerVector) continue;
      const CVectorList& list = layer->GetVectorList();
      for (int32_t i = 0; i < list.GetCount(); ++i) {
        CMangaVector* object = list.GetItem(i);
        if (object == nullptr || object->GetType() != 31 || !object->GetRect().Contains(px, py))
          continue;
        scene = object;
        found = object->GetCamera3D().Pick(object->GetRect(), px, py);
      }
    }
    CObjects3DList* objects = scene ? scene->GetObjects3D() : nullptr;
    // Without a change of object the move is not taken, which spares the vector layers an update
    // on each move.
    if (found != -1 && objects != nullptr && found != objects->GetActiveIndex()) {
      objects->SetCurrent(found);
      ev.GetView()->UpdateVectorLayers(true, false, -1);
      ev.RepaintView(wnd);
      return true;
    }
  }
  return false;
}

bool CGuideEditDrag::TakesCurveDrag(CMangaEvent& ev, CWindowSurface* wnd, double dx,
                                    double dy) const {
  CMangaAlign& align = *ev.Align();
  const double zoom = ev.Zoom();
  double mx = 1, my = 1;
  ev.GetView()->GetViewInfo().GetMirror(mx, my);
  // Turns the screen movement into canvas movement: the mirror is undone first, then the rotation,
  // then the zoom. At zoom 2 in an upright, unmirrored view, 10 across moves the curve by 5.
  CVector2<double> v(dx * mx, dy * my);
  v.Rotate(ev.GetView()->GetViewInfo().GetAngle());
  v.x /= zoom;
  v.y /= zoom;
  if (align.panelDrag) {
    for (CVector2<double>& p : align.curvePoints) p.Add(v.x, v.y);
    ev.RepaintView(wnd);
    return true;
  }
  if (align.vertexDrag) {
    if (IsCurveIndex(align.vertexIndex, align.curvePoints.size()))
      align.curvePoints[size_t(align.vertexIndex)].Add(v.x, v.y);
    ev.RepaintView(wnd);
    return true;
  }
  // Unlike the two drags above, which add each step to curvePoints, the turn works the points out
  // afresh from curveSaved, so rounding errors do not build up in them and the mean of the saved
  // points stays put as the centre.
  if (align.curveRotateDrag) {
    CVector2<double> c = align.fixedCentre;
    if (!align.useFixedCentre && !align.curveSaved.empty()) {
      c = CVector2<double>(0, 0);
      for (const CVector2<double>& p : align.curveSaved) c.Add(p.x, p.y);
      c.x /= double(align.curveSaved.size());
      c.y /= double(align.curveSaved.size());
    }
    double ex = 0, ey = 0;
    ev.GetView()->CanvasToScreen(c.x, c.y, ex, ey);
    align.curveAngle += AngleOf(ev.Pointer().viewY - ey, ev.Pointer().viewX - ex) -
                        AngleOf(ev.Pointer().viewY - dy - ey, ev.Pointer().viewX - dx - ex);
    const double to = std::hypot(c.x - ev.GetCanvasX(), c.y - ev.GetCanvasY());
    const double from = std::hypot(c.x - ev.PressPos().canvasX, c.y - ev.PressPos().canvasY);
    // Pulling away from the centre enlarges the curve: a press 50 from it and a pointer at 75 give
    // 1.5. A press exactly on the centre has no ratio to offer, so the size stays.
    double scale = from == 0 ? 1.0 : to / from;
    if (CtrlHeld() || align.keepSize) scale = 1.0;
    align.curvePoints.resize(align.curveSaved.size());
    for (size_t i = 0; i < align.curveSaved.size(); ++i) {
      CVector2<double> p(align.curveSaved[i].x - c.x, align.curveSaved[i].y - c.y);
      p.Rotate(align.curveAngle);
      align.curvePoints[i] = CVector2<double>(p.x * scale + c.x, p.y * scale + c.y);
    }
    ev.RepaintView(wnd);
    return true;
  }
  return false;
}

TRefreshFlags CGuideEditDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int /*button*/,
                                      int32_t /*x*/, int32_t /*y*/) {
  vertexDragEnded_ = false;
  CMangaAlign* alignPtr = ev.Align();
  if (alignPtr == nullptr) return 0;
  CMangaAlign& align = *alignPtr;
  if (align.panelDrag) {
    align.panelDrag = 0;
    align.curveSaved = align.curvePoints;
    ev.RepaintView(wnd);
  }
  if (align.curveRotateDrag) {
    align.curveRotateDrag = 0;
    align.curveSaved = align.curvePoints;
    // curveSaved now holds the turned points, so an angle left here would be applied a second time
    // by the next drag.
    align.curveAngle = 0;
    ev.RepaintView(wnd);
  }
  vertexDragEnded_ = align.vertexDrag != 0;
  align.vertexDrag = 0;
  align.vertexIndex = -1;
  // Cleared while Ctrl may still be down, so that letting the key go afterwards does not empty the
  // curve in OnKeyUp.
  align.ctrlEdit = 0;
  if (align.editing && CtrlHeld() && align.GetSnapMode() == CMangaAlign::kSnapCurve) {
    if (BuildEllipseGuide(ev, true)) KeepCurve(align, 1);
    ev.RepaintView(wnd);
    return RF_SNAP;
  }
  return 0;
}

TRefreshFlags CGuideEditDrag::DoubleClick(CMangaEvent& ev, CWindowSurface* wnd) {
  CMangaAlign* alignPtr = ev.Align();
  if (alignPtr == nullptr) return 0;
  CMangaAlign& align = *alignPtr;
  if (!align.editing || !ev.NoKeyHeld() || align.GetSnapMode() != CMangaAlign::kSnapCurve ||
      CtrlHeld())
    return 0;
  if (align.curvePoints.size() < 3) {
    align.editing = 0;
    align.panelDrag = 0;
    align.curvePoints = align.curveSaved;  // too few points: the edit is dropped
  } else {
    KeepCurve(align, 0);
  }
  ev.RepaintView(wnd);
  return RF_SNAP;
}

TRefreshFlags CGuideEditDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t /*x*/,
                                   int32_t /*y*/, double dx, double dy) {
  TakesMove(ev, wnd, dx, dy);
  return 0;
}

void CGuideEditDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  if (TakesMove(ev, e.wnd, e.dx, e.dy)) e.stop = true;
}

int32_t CGuideEditDrag::Cursor(const CMangaEvent& ev) const {
  const CMangaAlign* align = ev.Align();
  if (!align || align->editing != 0 || align->GetSnapMode() != CMangaAlign::kSnapCurve) return -1;
  int32_t kind = -1;
  double distance = 0;
  // The checks run from weakest to strongest, each overriding the one before, so a handle under
  // the pointer wins even over the panel.
  if (ev.IsPaintingTool() && FindNearestCurvePoint(ev, distance) == -1) kind = kCursorOutside;
  const int32_t sx = TruncToInt32Saturated(ev.Pointer().viewX);
  const int32_t sy = TruncToInt32Saturated(ev.Pointer().viewY);
  const CMangaView::TDrawnCurveGuide& drawn = ev.GetView()->GetDrawnCurveGuide();
  if (drawn.panelRect.Contains(sx, sy)) {
    const NRECT& third = drawn.flipHButton;
    if ((long long)sx >= (long long)third.x + third.width) kind = kCursorMove;
    if (drawn.closeButton.Contains(sx, sy) || drawn.flipVButton.Contains(sx, sy) ||
        third.Contains(sx, sy))
      kind = kCursorCurvePanel;
    if (drawn.rotateButton.Contains(sx, sy)) kind = kCursorRotate;
  }
  if (FindCurveHandleUnderPointer(ev) >= 0) kind = kCursorAddVertex;
  return kind;
}

void CGuideEditDrag::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  if (RadialGuideEdited(ev.Align())) ev.RepaintView(e.wnd);
}

void CGuideEditDrag::OnKeyUp(CMangaEvent& ev, TKeyEvent& e) {
  CMangaAlign* align = ev.Align();
  if (RadialGuideEdited(align)) ev.RepaintView(e.wnd);
  // ctrlEdit is still set when a key goes up before the mouse button does, and the unfinished
  // ellipse is then dropped.
  if (align != nullptr && align->GetSnapMode() == CMangaAlign::kSnapCurve && align->ctrlEdit != 0) {
    align->curvePoints.clear();
    align->ctrlEdit = 0;
    ev.RepaintView(e.wnd);
  }
}

void CGuideEditDrag::OnEscape(CMangaEvent& ev, TKeyEvent& e) {
  CMangaAlign* align = ev.Align();
  if (align == nullptr || align->editing == 0) return;
  // The points and the ellipse mark go back to the values last kept. The repaint is left to
  // RunShortcutCommands, which draws the view once the states have seen Escape.
  align->curvePoints = align->curveSaved;
  align->ellipseMade = uint8_t(align->ellipseShape);
  align->editing = 0;
  e.flags |= RF_SNAP;
}

}  // namespace gesk
