// Rubber-band guides of drags: the last presented picture is shown again and
// two-tone guides go over it on the window, so a preview never renders the
// document. The script brushes' crosshair is drawn into the back image.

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
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"
#include "view/OverlayDrawing.h"

namespace gesk {

namespace {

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
  if (aspect) EqualiseMagnitudes(v.x, v.y);
  if (centre) {
    p0 = {Diff(p0.x, v.x), Diff(p0.y, v.y)};
    v = {Clamped(2LL * v.x), Clamped(2LL * v.y)};
  }
}

}  // namespace

void CMangaEvent::PreviewStraightLine(CWindowSurface* wnd) {
  if (view_ == nullptr || wnd == nullptr) return;
  view_->Present(wnd);
  const CMangaAlign* align = view_->GetEngine() ? view_->GetEngine()->GetAlign() : nullptr;
  if (align != nullptr && align->editing != 0) return;
  const TViewPoint a = ToView(*view_, strokeDrag_.EndX(), strokeDrag_.EndY());
  const TViewPoint b = ToView(*view_, pointer_.canvasX, pointer_.canvasY);
  DrawGuideLine(*wnd, a.x, a.y, b.x, b.y);
}

void CMangaEvent::PreviewRect(CWindowSurface* wnd) {
  if (view_ == nullptr || wnd == nullptr || !IsShapeAllowed()) return;
  view_->Present(wnd);
  if (selectionDrag_.IsActive()) return;
  const bool objectTool = toolState_ && toolState_->IsPathTool();
  TViewPoint p0, v;
  if (objectTool)
    BoxOfDrag(*view_, toolState_, control_, true, press_.canvasX, press_.canvasY, pointer_.canvasX,
              pointer_.canvasY, p0, v);
  else
    BoxOfDrag(*view_, toolState_, control_, false, std::trunc(press_.snapX),
              std::trunc(press_.snapY), std::trunc(pointer_.snapX), std::trunc(pointer_.snapY), p0,
              v);
  const TToolOptions* options = control_ ? &control_->GetOptions() : nullptr;
  const bool fillRound = toolState_ && toolState_->IsFillRect() && options && options->fillRound;
  const bool selectRound =
      toolState_ && toolState_->IsSelectRect() && options && options->selectRound;
  if (fillRound || selectRound) {
    const double rate = fillRound ? options->fillRoundRate : options->selectRoundRate;
    CShape shape;
    shape.SetRoundRect(p0.x + v.x / 2.0, p0.y + v.y / 2.0, std::fabs(double(v.x)),
                       std::fabs(double(v.y)), 0.0, rate);
    DrawGuidePolyline(*wnd, shape.GetPoints());
    return;
  }
  DrawGuideRect(*wnd, p0.x, p0.y, v.x, v.y);
}

void CMangaEvent::PreviewEllipse(CWindowSurface* wnd) {
  if (view_ == nullptr || wnd == nullptr || !IsShapeAllowed()) return;
  view_->Present(wnd);
  if (selectionDrag_.IsActive()) return;
  TViewPoint p0, v;
  BoxOfDrag(*view_, toolState_, control_, false, std::trunc(press_.snapX), std::trunc(press_.snapY),
            std::trunc(pointer_.snapX), std::trunc(pointer_.snapY), p0, v);
  DrawGuideEllipse(*wnd, p0.x, p0.y, Clamped((long long)p0.x + v.x),
                   Clamped((long long)p0.y + v.y));
}

void CMangaEvent::PreviewPolyline(CWindowSurface* wnd) {
  if (view_ == nullptr || wnd == nullptr) return;
  view_->Present(wnd);
  const std::vector<CVector2<double>>& points = polyline_.Points();
  if (selectionDrag_.IsActive() || points.empty()) return;
  TViewPoint previous = ToView(*view_, points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) {
    const TViewPoint p = ToView(*view_, points[i].x, points[i].y);
    DrawGuideLine(*wnd, previous.x, previous.y, p.x, p.y);
    previous = p;
  }
  DrawGuideLine(*wnd, previous.x, previous.y, TruncToInt32Saturated(pointer_.snapViewX),
                TruncToInt32Saturated(pointer_.snapViewY));
}

void CMangaEvent::PreviewDragLine(CWindowSurface* wnd) {
  if (view_ == nullptr || wnd == nullptr) return;
  view_->Present(wnd);
  const TViewPoint p0 = ToView(*view_, press_.snapX, press_.snapY);
  TViewPoint p1{TruncToInt32Saturated(pointer_.snapViewX),
                TruncToInt32Saturated(pointer_.snapViewY)};
  if (IsKeyDown(VK_SHIFT) && toolState_ && toolState_->IsLineDragTool()) {
    if (std::llabs((long long)p0.x - p1.x) > std::llabs((long long)p0.y - p1.y))
      p1.y = p0.y;
    else
      p1.x = p0.x;
  }
  DrawGuideLine(*wnd, p0.x, p0.y, p1.x, p1.y);
}

void CMangaEvent::DrawCrosshair(CWindowSurface* wnd) {
  if (view_ == nullptr) return;
  view_->CopyViewToBack();
  CImageView& back = view_->GetBackImage();
  const double w = back.Width(), h = back.Height();
  DrawGuideLine(back, 0, pointer_.viewY, w, pointer_.viewY, kOverlayRed, kOverlayWhite, 128);
  DrawGuideLine(back, pointer_.viewX, 0, pointer_.viewX, h, kOverlayRed, kOverlayWhite, 128);
  if (wnd != nullptr) view_->PresentImage(wnd, back);
}

}  // namespace gesk
