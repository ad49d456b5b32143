// Temporary bodies of the mouse dispatch and the cursor choice, enough for
// freehand drawing with the brush tools: a left press starts a stroke, moves
// add mouse samples and render them, the release commits the stroke. The
// mouse dispatch and the cursor choice replace this file.

#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "view/MangaView.h"

namespace gesk {

TRefreshFlags CMangaEvent::MouseDown(CWindowSurface* wnd, int button, int x, int y) {
  if (view_ == nullptr || view_->GetEngine() == nullptr) return 0;
  downMouseX_ = x;
  downMouseY_ = y;
  view_->ScreenToCanvas(x, y, downCanvasX_, downCanvasY_);
  view_->SetMousePosition(x, y);
  SetPointer(x, y, downCanvasX_, downCanvasY_);
  if (button != 0 || toolState_ == nullptr || !toolState_->IsDrawTool() ||
      view_->GetEngine()->GetCurrentLayer() == nullptr)
    return 0;
  BeginPressForTest(button, x, y);
  AddMousePoint(wnd, button, x, y, true);
  return 0;
}

TRefreshFlags CMangaEvent::MouseMove(CWindowSurface* wnd, int /*button*/, int x, int y) {
  if (view_ == nullptr || view_->GetEngine() == nullptr) return 0;
  if (ignoreNextMove_) {
    ignoreNextMove_ = false;
    mouseDown_ = false;
    return 0;
  }
  double cx = 0, cy = 0;
  view_->ScreenToCanvas(x, y, cx, cy);
  view_->SetMousePosition(x, y);
  SetPointer(x, y, cx, cy);
  if (mouseDown_) AddMousePoint(wnd, button_, x, y, false);
  return 0;
}

TRefreshFlags CMangaEvent::MouseUp(CWindowSurface* wnd, int /*button*/, int x, int y) {
  if (view_ == nullptr || !mouseDown_) return 0;
  TStrokePoint release;
  release.x = x;
  release.y = y;
  const TRefreshFlags flags = strokeActive_ ? CommitStroke(wnd, release) : 0;
  mouseDown_ = false;
  button_ = 0;
  return flags;
}

TRefreshFlags CMangaEvent::DoubleClick(CWindowSurface* /*wnd*/) { return 0; }

TRefreshFlags CMangaEvent::FinishPolygon(CWindowSurface* /*wnd*/) { return 0; }

void CMangaEvent::IgnoreNextMove() { ignoreNextMove_ = true; }

int32_t CMangaEvent::GetCursorKind() const { return 0; }

}  // namespace gesk
