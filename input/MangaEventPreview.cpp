// Rubber-band guides of drags: the last presented picture is shown again and
// two-tone guides go over it on the window, so a preview never renders the
// document. The script brushes' crosshair is drawn into the back image. Each
// is drawn by the state whose drag it shows; the controller's preview
// members hand over to them.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/SysHelpers.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "image/GuidePainter.h"
#include "image/NumericHelpers.h"
#include "image/Shape.h"
#include "input/DragConstraints.h"
#include "input/MangaEvent.h"
#include "input/ToolStates.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

// Each guide preview presents the last picture first, which wipes the guide of the previous move,
// and then draws the new guide straight onto the window. Canvas positions go through ToView to
// become view pixels, while snapped pointer positions already held in view pixels are only
// truncated. Rectangle and ellipse drags share BoxOfDrag, which settles the corner and vector
// before a shape is chosen. The states are const here and read the press, pointer and tool from
// the controller at each call. The crosshair takes another path: it is composed in the back image
// and needs no window until the final present.
struct TViewPoint {
  int x = 0;
  int y = 0;
};

// The view position of a canvas point, truncated.
TViewPoint ToView(const CMangaView& view, double x, double y) {
  double px = 0, py = 0;
  view.CanvasToScreen(x, y, px, py);
  return {TruncToInt32Saturated(px), TruncToInt32Saturated(py)};
}

// b - a held in int's range.
int Diff(int b, int a) {
  // Both ends may sit at the limits of int after saturation, so the subtraction is done in long
  // long. With b = INT32_MAX and a = -1 the true difference no longer fits an int and is held at
  // INT32_MAX.
  const long long d = (long long)b - a;
  return d > INT32_MAX ? INT32_MAX : d < INT32_MIN ? INT32_MIN : int(d);
}

int Clamped(long long v) { return int(std::clamp(v, (long long)INT32_MIN, (long long)INT32_MAX)); }

// The box of a rectangle or ellipse drag in view pixels: the corner where
// the drag started and the vector to the other corner, after the keep-aspect
// and from-centre options of the tool.
void BoxOfDrag(const CMangaView& view, const TToolState* tool, const CMangaControl* control,
               bool objectTool, double downX, double downY, double x, double y, TViewPoint& p0,
               TViewPoint& v) {
  p0 = ToView(view, downX, downY);
  const TViewPoint p1 = ToView(view, x, y);
  v = {Diff(p1.x, p0.x), Diff(p1.y, p0.y)};
  // The plain box is already stored at this point, so a path tool, or a missing tool or control,
  // gets a valid box without the options.
  if (objectTool || tool == nullptr || control == nullptr) return;
  const TToolOptions& options = control->GetOptions();
  bool aspect = false, centre = false;
  if (tool->IsFillTool()) {
    aspect = options.fillAspect != 0;
    centre = options.fillCenter != 0;
  } else if (tool->IsSelectTool()) {
    aspect = options.selectAspect != 0;
    centre = options.selectCenter != 0;
  }
  // Aspect comes before centre because centring mirrors and doubles the vector: the sides must
  // already be equal by then.
  if (aspect) EqualiseMagnitudes(v.x, v.y);
  // The press becomes the middle of the box. A press at (100, 100) with v = (30, 10) gives the
  // corner (70, 90) and v = (60, 20), so the pointer's corner stays at (130, 110).
  if (centre) {
    p0 = {Diff(p0.x, v.x), Diff(p0.y, v.y)};
    v = {Clamped(2LL * v.x), Clamped(2LL * v.y)};
  }
}

}  // namespace

void CStraightLineState::Preview(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr || wnd == nullptr) return;
  view->Present(wnd);
  const CMangaAlign* align = view->GetEngine() ? view->GetEngine()->GetAlign() : nullptr;
  // The picture has been presented by now, so while the guide is being edited any earlier line
  // disappears and no new one is drawn.
  if (align != nullptr && align->editing != 0) return;
  const CStrokeDrag& stroke = ev.GetStrokeDrag();
  // The line starts where the stroke drag ended, not at the press.
  const TViewPoint a = ToView(*view, stroke.EndX(), stroke.EndY());
  const TViewPoint b = ToView(*view, ev.Pointer().canvasX, ev.Pointer().canvasY);
  DrawGuideLine(*wnd, a.x, a.y, b.x, b.y);
}

void CShapeToolState::PreviewRect(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr || wnd == nullptr || !ev.IsShapeAllowed()) return;
  view->Present(wnd);
  // The return follows the present, so the guide of an earlier move does not linger on the window.
  if (ev.IsDragging()) return;
  const TToolState* tool = ev.GetToolState();
  const CMangaControl* control = ev.GetControl();
  const TPointerPos& press = ev.PressPos();
  const TPointerPos& pointer = ev.Pointer();
  // Path tools keep the raw canvas positions. The other tools use the snapped positions cut to
  // whole canvas pixels, so 12.8 becomes 12.
  const bool objectTool = tool && tool->IsPathTool();
  TViewPoint p0, v;
  if (objectTool)
    BoxOfDrag(*view, tool, control, true, press.canvasX, press.canvasY, pointer.canvasX,
              pointer.canvasY, p0, v);
  else
    BoxOfDrag(*view, tool, control, false, std::trunc(press.snapX), std::trunc(press.snapY),
              std::trunc(pointer.snapX), std::trunc(pointer.snapY), p0, v);
  const TToolOptions* options = control ? &control->GetOptions() : nullptr;
  const bool fillRound = tool && tool->IsFillRect() && options && options->fillRound;
  const bool selectRound = tool && tool->IsSelectRect() && options && options->selectRound;
  // Either flag implies that options is not null, so the rate can be read without another test.
  if (fillRound || selectRound) {
    const double rate = fillRound ? options->fillRoundRate : options->selectRoundRate;
    CShape shape;
    // The centre is taken from the signed vector and the size from its magnitude, so a drag in any
    // direction works: p0 = (50, 40) with v = (-20, 10) gives the centre (40, 45) and the size 20
    // by 10.
    shape.SetRoundRect(p0.x + v.x / 2.0, p0.y + v.y / 2.0, std::fabs(double(v.x)),
                       std::fabs(double(v.y)), 0.0, rate);
    DrawGuidePolyline(*wnd, shape.GetPoints());
    return;
  }
  DrawGuideRect(*wnd, p0.x, p0.y, v.x, v.y);
}

void CShapeToolState::PreviewEllipse(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr || wnd == nullptr || !ev.IsShapeAllowed()) return;
  view->Present(wnd);
  if (ev.IsDragging()) return;
  const TPointerPos& press = ev.PressPos();
  const TPointerPos& pointer = ev.Pointer();
  TViewPoint p0, v;
  BoxOfDrag(*view, ev.GetToolState(), ev.GetControl(), false, std::trunc(press.snapX),
            std::trunc(press.snapY), std::trunc(pointer.snapX), std::trunc(pointer.snapY), p0, v);
  // The ellipse takes two opposite corners where the rectangle takes a corner and a vector. The
  // sum is made in long long and clamped, as corner plus vector can leave int's range.
  DrawGuideEllipse(*wnd, p0.x, p0.y, Clamped((long long)p0.x + v.x),
                   Clamped((long long)p0.y + v.y));
}

void CPolylineState::Preview(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr || wnd == nullptr) return;
  view->Present(wnd);
  // An empty list must end here, because the first point is read next.
  if (ev.IsDragging() || points_.empty()) return;
  TViewPoint previous = ToView(*view, points_[0].x, points_[0].y);
  for (size_t i = 1; i < points_.size(); ++i) {
    const TViewPoint p = ToView(*view, points_[i].x, points_[i].y);
    DrawGuideLine(*wnd, previous.x, previous.y, p.x, p.y);
    previous = p;
  }
  // The last segment runs from the newest placed point to the pointer. With one point placed, the
  // loop draws nothing and this is the whole guide.
  DrawGuideLine(*wnd, previous.x, previous.y, TruncToInt32Saturated(ev.Pointer().snapViewX),
                TruncToInt32Saturated(ev.Pointer().snapViewY));
}

void CLineToolState::Preview(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr || wnd == nullptr) return;
  view->Present(wnd);
  const TViewPoint p0 = ToView(*view, ev.PressPos().snapX, ev.PressPos().snapY);
  TViewPoint p1{TruncToInt32Saturated(ev.Pointer().snapViewX),
                TruncToInt32Saturated(ev.Pointer().snapViewY)};
  const TToolState* tool = ev.GetToolState();
  // The longer axis wins: from (10, 10) to (40, 25) the distances are 30 and 15, so y becomes 10
  // and the line is horizontal. Equal distances give a vertical line.
  if (IsKeyDown(VK_SHIFT) && tool && tool->IsLineDragTool()) {
    if (std::llabs((long long)p0.x - p1.x) > std::llabs((long long)p0.y - p1.y))
      p1.y = p0.y;
    else
      p1.x = p0.x;
  }
  DrawGuideLine(*wnd, p0.x, p0.y, p1.x, p1.y);
}

void CScriptBaseState::DrawCrosshair(const CMangaEvent& ev, CWindowSurface* wnd) const {
  CMangaView* view = ev.GetView();
  if (view == nullptr) return;
  // The fresh copy of the view removes the previous crosshair from the back image; without it the
  // lines would pile up.
  view->CopyViewToBack();
  CImageView& back = view->GetBackImage();
  const double w = back.Width(), h = back.Height();
  const TPointerPos& pointer = ev.Pointer();
  DrawGuideLine(back, 0, pointer.viewY, w, pointer.viewY, kOverlayRed, kOverlayWhite, 128);
  DrawGuideLine(back, pointer.viewX, 0, pointer.viewX, h, kOverlayRed, kOverlayWhite, 128);
  // A null window still leaves the crosshair in the back image; only showing it is skipped.
  if (wnd != nullptr) view->PresentImage(wnd, back);
}

// The controller's previews are drawn by the states whose drags they show.
void CMangaEvent::PreviewStraightLine(CWindowSurface* wnd) { straightLine_.Preview(*this, wnd); }

void CMangaEvent::PreviewRect(CWindowSurface* wnd) { shapes_.PreviewRect(*this, wnd); }

void CMangaEvent::PreviewEllipse(CWindowSurface* wnd) { shapes_.PreviewEllipse(*this, wnd); }

void CMangaEvent::PreviewPolyline(CWindowSurface* wnd) { polyline_.Preview(*this, wnd); }

void CMangaEvent::PreviewDragLine(CWindowSurface* wnd) { lineTool_.Preview(*this, wnd); }

void CMangaEvent::DrawCrosshair(CWindowSurface* wnd) { scriptBase_.DrawCrosshair(*this, wnd); }

}  // namespace gesk
