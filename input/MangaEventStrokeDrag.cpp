// The freehand stroke's mouse samples and release, and the snap guides'
// hold on the stroke's samples.

#include <cmath>

#include "base/SysHelpers.h"
#include "brush/Stroke.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/NumericHelpers.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "input/StrokeDrag.h"
#include "input/StrokeSnapDrag.h"
#include "input/Tablet.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Moves of at most this many view pixels below zoom 2 are averaged.
constexpr double kAverageDistance = 3.0;
constexpr double kAverageZoomLimit = 2.0;

// A line guide holds the stroke once it has gone this far (view pixels).
constexpr double kEngageDistance = 20.0;

// A range test on the enum, so the modes from kSnapParallel to kSnapPerspective must stay next to
// each other.
bool IsLineGuide(int mode) {
  return mode >= CMangaAlign::kSnapParallel && mode <= CMangaAlign::kSnapPerspective;
}

}  // namespace

TRefreshFlags CStrokeDrag::Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                                 int32_t y) {
  ev.AddMousePoint(wnd, button, x, y, false);
  return 0;
}

TRefreshFlags CStrokeDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y,
                                double /*dx*/, double /*dy*/) {
  TakesMove(ev, wnd, ev.GetButton(), x, y);
  return 0;
}

bool CStrokeDrag::TakesMove(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                            int32_t y) {
  double sx = x, sy = y;
  FollowPointer(sx, sy, ev.UsesMouseSampling(), ev.GetStrokePointCount(), ev.Zoom());
  ev.AddMousePoint(wnd, button, sx, sy, false);
  return active_;
}

// Smooths x and y in place. With pairs the point is averaged with the last one, otherwise with the
// last two, once the stroke has that many points. For x = 12, last 10 and previous 8 on a level
// line, pairs give 11 and the three-point mean gives 10. A longer move, or zoom 2 and above,
// leaves the point as it came.
void CStrokeDrag::FollowPointer(double& x, double& y, bool pairs, int count, double zoom) {
  const bool near =
      std::hypot(lastX_ - x, lastY_ - y) <= kAverageDistance && zoom < kAverageZoomLimit;
  if (pairs && count >= 1) {
    if (near) {
      x = (x + lastX_) / 2.0;
      y = (y + lastY_) / 2.0;
    }
  } else if (count >= 2 && near) {
    x = (x + lastX_ + prevX_) / 3.0;
    y = (y + lastY_ + prevY_) / 3.0;
  }
  // The smoothed position is stored, so each average feeds the next one. The previous point must
  // take the old last point before that is overwritten.
  prevX_ = lastX_;
  prevY_ = lastY_;
  lastX_ = x;
  lastY_ = y;
}

TRefreshFlags CStrokeDrag::Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                                   int32_t y) {
  // With the pen active and mouse sampling off, the mouse release must not commit the stroke.
  if (!active_ || (ev.IsPenActive() && !ev.UsesMouseSampling())) return 0;
  TStrokePoint release;
  release.x = x;
  release.y = y;
  release.pressure = 1.0;
  release.azimuth = 0;
  // The right button gives a negative altitude, the same sign that Cursor reads as the tablet
  // pen's eraser end.
  release.altitude = button == 1 ? -1.0 : 0.0;
  release.twist = 0;
  release.time = GetTickMs();
  return ev.CommitStroke(wnd, release);
}

TRefreshFlags CStrokeSnapDrag::Press(CMangaEvent& /*ev*/, CWindowSurface* /*wnd*/, int /*button*/,
                                     int32_t /*x*/, int32_t /*y*/) {
  // Each stroke starts free of a line guide; Engage or Finish sets the hold again.
  active_ = false;
  return 0;
}

TRefreshFlags CStrokeSnapDrag::Move(CMangaEvent& /*ev*/, CWindowSurface* /*wnd*/, int32_t /*x*/,
                                    int32_t /*y*/, double /*dx*/, double /*dy*/) {
  return 0;
}

TRefreshFlags CStrokeSnapDrag::Release(CMangaEvent& /*ev*/, CWindowSurface* /*wnd*/, int /*button*/,
                                       int32_t /*x*/, int32_t /*y*/) {
  return 0;
}

// Measures the straight distance in view pixels from the stroke's first point to the sample, not
// the length of the path. An offset of 12 by 16 gives exactly 20 and engages; a stroke that
// circles near its start does not. ox and oy turn the stroke's coordinates into canvas ones.
void CStrokeSnapDrag::Engage(CMangaEvent& ev, CWindowSurface* wnd, const CBrushStroke& stroke,
                             const TStrokePoint& sample, int ox, int oy, int mode) {
  if (!IsLineGuide(mode) || stroke.GetPoints().size() < 3 || active_) return;
  const TStrokePoint& start = stroke.GetPoints().front();
  double ax = 0, ay = 0, bx = 0, by = 0;
  ev.GetView()->CanvasToScreen(start.x + ox, start.y + oy, ax, ay);
  ev.GetView()->CanvasToScreen(sample.x + ox, sample.y + oy, bx, by);
  if (std::hypot(bx - ax, by - ay) >= kEngageDistance) {
    // Bend has left the samples alone under a line guide until now, so the part already drawn has
    // to be snapped afterwards.
    ev.ResnapStroke(wnd);
    active_ = true;
  }
}

void CStrokeSnapDrag::Bend(CMangaEvent& ev, TStrokePoint& sample, int ox, int oy, int mode) const {
  // Line guides wait for the hold, while the modes from kSnapRadial on bend the sample from the
  // first point. With other modes the sample stays as it is.
  if (!((IsLineGuide(mode) && active_) || mode >= CMangaAlign::kSnapRadial)) return;
  double cx = sample.x + ox, cy = sample.y + oy;
  switch (mode) {
    case CMangaAlign::kSnapParallel:
      SnapParallel(ev, cx, cy, cx, cy);
      break;
    case CMangaAlign::kSnapAxis:
      SnapAxis(ev, cx, cy, cx, cy);
      break;
    case CMangaAlign::kSnapPerspective:
      SnapPerspective(ev, cx, cy, cx, cy);
      break;
    default:
      SnapLivePosition(ev, mode, cx, cy);
      break;
  }
  sample.x = cx - ox;
  sample.y = cy - oy;
}

// Catches the stroke that ends before it has gone far enough for Engage, so that a short line
// follows the guide too. Setting active_ keeps a second call from snapping it again.
void CStrokeSnapDrag::Finish(CMangaEvent& ev, CWindowSurface* wnd, int mode) {
  if (active_ || !IsLineGuide(mode)) return;
  ev.ResnapStroke(wnd);
  active_ = true;
}

namespace {

bool IsStrokeTool(const CMangaEvent& ev) {
  return ev.GetToolState()->IsDrawTool() || ev.IsQuickMask();
}

}  // namespace

void CStrokeDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (IsStrokeTool(ev)) Press(ev, e.wnd, e.button, e.x, e.y);
}

// TakesMove has to stand last in the test, because it adds a sample to the stroke while it
// answers.
void CStrokeDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  // Short mouse moves at low zoom are averaged.
  if (IsStrokeTool(ev) && e.gates.edit && TakesMove(ev, e.wnd, e.button, e.x, e.y)) e.stop = true;
}

void CStrokeDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  // A stroke whose layer was hidden or locked meanwhile ends here too: the
  // commit records what it painted before.
  e.flags |= Release(ev, e.wnd, e.button, e.x, e.y);
}

// Later tests overwrite earlier ones, so the order is the priority: a right-button drag under a
// snap guide shows the guide cursor, not the eraser. A result of -1 means that no test here chose
// a cursor.
int32_t CStrokeDrag::Cursor(const CMangaEvent& ev) const {
  const TToolState& tool = *ev.GetToolState();
  const CMangaEngine& engine = *ev.GetView()->GetEngine();
  const CMangaLayer* layer = engine.GetCurrentLayer();
  const CMangaKeyState& keys = *ev.GetKeyState();
  const CMangaAlign* align = engine.GetAlign();
  const CMangaSystem* settings = engine.GetSystem();
  const bool quick = ev.IsQuickMask();
  const bool vector = layer->GetType() == kLayerVector;
  int32_t kind = -1;
  if (ev.IsBrushTool() || ev.IsDotTool()) {
    const CTablet* tablet = ev.GetTablet();
    const bool eraserEnd = tablet && tablet->IsAvailable() && tablet->GetAltitude() < 0;
    kind = eraserEnd ? kCursorEraser : kCursorPen;
  }
  if (tool.IsEraserTool()) kind = kCursorEraser;
  if (tool.IsStampTool()) {
    if (ev.GetControl() && ev.GetControl()->GetOptions().stampMode == 1)
      kind = kCursorPatternStamp;
    else
      kind = keys.OnlyAlt() ? kCursorStampSource : kCursorStamp;
  }
  if (quick) kind = settings && settings->GetQuickMaskErase() != 0 ? kCursorEraser : kCursorPen;
  if (tool.IsDrawTool() || quick) {
    if (keys.OnlyZ()) kind = kCursorStraightLine;
    if (vector && !quick) kind = kCursorVectorDraw;
  }
  if (ev.IsPaintingTool() && !(align != nullptr && align->editing != 0)) {
    if (ev.IsMouseDown() && ev.GetButton() == 1) kind = kCursorEraser;
    if (align && align->GetSnapMode() != CMangaAlign::kSnapNone) kind = kCursorGuideSnap;
    // The quick-mask pen paints the selection itself, unclipped and without
    // the layer's protect-alpha: the straight line, the selection and the
    // layer's alpha matter only to layer strokes.
    if (!quick) {
      if (ev.GetTempTool() == kTempStraightLine)
        kind = vector ? kCursorRefused : kCursorStraightLine;
      if (ev.GetSelectionUnderPointer() == 0) kind = kCursorOutside;
      if (layer->GetType() == kLayer32 && layer->IsProtectAlpha()) {
        // The tile is read in the layer's own coordinates: canvas x 105.7 with a layer offset of
        // 100 reads column 5. A zero top byte is a transparent pixel, which protect-alpha keeps
        // from being painted.
        const int32_t lx = TruncToInt32Saturated(ev.GetCanvasX() - layer->GetOffsetX());
        const int32_t ly = TruncToInt32Saturated(ev.GetCanvasY() - layer->GetOffsetY());
        if ((layer->GetTile32().GetPixel(lx, ly) >> 24) == 0) kind = kCursorOutside;
      }
    }
    // Stands last so that a layer that cannot be painted overrides every other cursor.
    if (!ev.CanPaintCurrentLayer()) kind = kCursorRefused;
  }
  return kind;
}

void CStrokeDrag::OnKeyDown(CMangaEvent& /*ev*/, TKeyEvent& /*e*/) {
  if (IsActive()) SetKeyDuringStroke(true);
}

void CStrokeDrag::OnKeyUp(CMangaEvent& ev, TKeyEvent& /*e*/) {
  // The stroke masks outlive the stroke while Ctrl is held; they are freed at the first key
  // release that finds Ctrl up and no stroke active.
  if (!KeepsMask() || IsActive() || ev.GetKeys().HeldKeysBack(0)[VK_CONTROL] != 0) return;
  if (CMangaEngine* engine = ev.GetView() ? ev.GetView()->GetEngine() : nullptr) {
    engine->GetStrokeMask().FreeAllTiles();
    engine->GetStrokeMask2().FreeAllTiles();
  }
  SetKeepsMask(false);
}

}  // namespace gesk
