// The free-transform box: the hover over its handles, the press that
// chooses the drag, the move, scale and turn, the release and the cursor.

#include "input/TransformBoxDrag.h"

#include <cmath>

#include "base/SysHelpers.h"
#include "image/NumericHelpers.h"
#include "input/CursorKinds.h"
#include "input/MangaEvent.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The box's middle in view pixels.
void BoxMiddle(const CMangaView& view, double& ex, double& ey) {
  // The middle is taken in canvas pixels, moved by the transform's offset and only then mapped to
  // the view, so it follows the view's zoom and turn. Dividing by 2.0 keeps the half pixel: x 10
  // and width 5 give 12.5.
  const NRECT& box = view.GetFloatingBox();
  view.CanvasToScreen(box.x + box.width / 2.0 + view.GetTransformOffsetX(),
                      box.y + box.height / 2.0 + view.GetTransformOffsetY(), ex, ey);
}

}  // namespace

void CTransformBoxDrag::Hover(const CMangaEvent& ev, int32_t x, int32_t y) {
  hitKind_ = HitTestTransformHandles(*ev.GetView(), x, y, hit_);
}

void CTransformBoxDrag::PointerMoved(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX,
                                     int32_t prevY, int32_t x, int32_t y, double dx, double dy) {
  // While a drag is active the hit stays as the press found it; testing again would swap the
  // handle as the pointer passes over another one.
  if (!IsActive()) Hover(ev, x, y);
  if (!ev.IsMouseDown()) return;
  // Both are called on each move, but each checks its own flag, and Press sets at most one of the
  // three.
  Move(ev, wnd, x, y, dx, dy);
  Turn(ev, wnd, prevX, prevY, x, y);
}

TRefreshFlags CTransformBoxDrag::Press(CMangaEvent& ev, CWindowSurface* /*wnd*/, int /*button*/,
                                       int32_t x, int32_t y) {
  Hover(ev, x, y);
  // hitKind_ picks the drag: 0 scales, 1 moves, 2 turns, and any other value starts none. Cursor
  // reads the same numbers.
  hit_.scaleDrag = hitKind_ == 0;
  hit_.moveDrag = hitKind_ == 1;
  hit_.rotateDrag = hitKind_ == 2;
  return 0;
}

TRefreshFlags CTransformBoxDrag::Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y,
                                      double dx, double dy) {
  CMangaView& view = *ev.GetView();
  const CMangaViewInfo& info = view.GetViewInfo();
  const double z = info.GetScale(), va = info.GetAngle();
  const NRECT& box = view.GetFloatingBox();
  const double w = box.width, h = box.height;
  if (hit_.moveDrag) {
    // The pointer's change is brought to canvas pixels: at scale 2 on an unturned view, 10 view
    // pixels move the box by 5. The mirror is undone before the turn, since after it x would
    // already hold part of y.
    CVector2<double> m(dx / z, dy / z);
    if (info.IsMirrored()) m.x = -m.x;
    m.Rotate(va);
    view.SetTransformOffsetX(view.GetTransformOffsetX() + m.x);
    view.SetTransformOffsetY(view.GetTransformOffsetY() + m.y);
    view.Redraw(wnd);
  } else if (hit_.scaleDrag && hit_.index != -1 && w > 0 && h > 0) {
    double ex = 0, ey = 0;
    BoxMiddle(view, ex, ey);
    CVector2<double> q(x - ex, y - ey);
    // The two turns bring the pointer's distance from the middle into the box's own axes, so that
    // x compares with its width and y with its height.
    q.Rotate(-view.GetTransformAngle());
    q.Rotate(va);
    // The scale is the pointer's distance from the middle over half the box's size. With width 100
    // and view scale 2, a pointer 150 view pixels away gives 75 / 50 = 1.5. The absolute value
    // keeps the scale from going negative when the pointer crosses the middle.
    const double sx = std::fabs(q.x / z / (w / 2)), sy = std::fabs(q.y / z / (h / 2));
    switch (hit_.index) {
      // Even indices are the corners. Both axes take the mean, so 1.5 and 0.5 give 1.0 for each
      // and the two scales stay equal.
      case 0:
      case 2:
      case 4:
      case 6:
        view.SetTransformScaleX((sx + sy) / 2);
        view.SetTransformScaleY((sx + sy) / 2);
        break;
      case 3:
      case 7:
        view.SetTransformScaleX(sx);
        break;
      default:
        view.SetTransformScaleY(sy);
        break;
    }
    view.Redraw(wnd);
  }
  return 0;
}

void CTransformBoxDrag::Turn(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX, int32_t prevY,
                             int32_t x, int32_t y) {
  if (!hit_.rotateDrag) return;
  CMangaView& view = *ev.GetView();
  double ex = 0, ey = 0;
  BoxMiddle(view, ex, ey);
  // The turn is the change of the pointer's direction as seen from the box's middle, so the
  // distance from the middle doesn't matter.
  double d = AngleOf(y - ey, x - ex) - AngleOf(prevY - ey, prevX - ex);
  if (d == 0) return;
  // A mirrored view shows turns the other way round, so the sign is swapped to keep the box
  // following the pointer.
  if (view.GetViewInfo().IsMirrored()) d = -d;
  view.SetTransformAngle(view.GetTransformAngle() + d);
  view.Redraw(wnd);
}

TRefreshFlags CTransformBoxDrag::Release(CMangaEvent& ev, CWindowSurface* /*wnd*/, int /*button*/,
                                         int32_t x, int32_t y) {
  // Only the hover needs a running transform; the clearing below it happens even if the transform
  // ended while the button was down.
  if (ev.GetView()->IsTransforming()) Hover(ev, x, y);
  hit_.Clear();
  Cancel();
  return 0;
}

int32_t CTransformBoxDrag::Cursor(const CMangaEvent& ev) const {
  if (!ev.GetView()->IsTransforming()) return -1;
  switch (hitKind_) {
    case 0: {
      const int32_t i = hit_.index;
      // The choice matches Move: 1 and 5 change the height, 3 and 7 the width, the remaining
      // handles both.
      return (i == 1 || i == 5)   ? kCursorSideHandleY
             : (i == 3 || i == 7) ? kCursorSideHandleX
                                  : kCursorCornerHandle;
    }
    case 1:
      return kCursorMove;
    case 2:
      return kCursorRotate;
    default:
      return -1;
  }
}

void CTransformBoxDrag::OnPress(CMangaEvent& ev, TInputEvent& e) {
  if (ev.GetView()->IsTransforming()) Press(ev, e.wnd, e.button, e.x, e.y);
}

void CTransformBoxDrag::OnMove(CMangaEvent& ev, TInputEvent& e) {
  if (!ev.GetView()->IsTransforming()) return;
  // With Space down the box stays where it is, but the move status is still updated.
  if (!IsKeyDown(VK_SPACE)) PointerMoved(ev, e.wnd, e.prevX, e.prevY, e.x, e.y, e.dx, e.dy);
  ev.UpdateMoveStatus();
}

void CTransformBoxDrag::OnRelease(CMangaEvent& ev, TInputEvent& e) {
  Release(ev, e.wnd, e.button, e.x, e.y);
}

void CTransformBoxDrag::OnKeyDown(CMangaEvent& ev, TKeyEvent& e) {
  if (ev.GetView() != nullptr && ev.GetView()->IsTransforming()) e.repaint = true;
}

}  // namespace gesk
