#pragma once

// The free-transform box: what lies under the pointer (a handle, the inside
// or the outside), and the drag a press there starts: inside, the box moves
// by the pointer's change; outside, it turns by the angle the pointer sweeps
// about its middle; on a corner handle it scales both ways by the mean of
// the two, on a side handle one way. The status shows the box's offset
// whenever the box is up, so the drag sets none.

#include <cstdint>

#include "input/InputDrag.h"
#include "input/StrokePoints.h"

namespace gesk {

class CTransformBoxDrag : public CInputDrag {
 public:
  // While the box is up.
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // While the box is up, a key has the view drawn again.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void OnKeyUp(CMangaEvent& ev, TKeyEvent& e) override { OnKeyDown(ev, e); }

  bool IsActive() const override { return hit_.IsDragging(); }
  bool IsScaling() const { return hit_.scaleDrag; }
  bool IsMoving() const { return hit_.moveDrag; }
  bool IsRotating() const { return hit_.rotateDrag; }

  // The handle under view (x, y): kind 0 on a handle, 1 inside the box, 2
  // outside.
  void Hover(const CMangaEvent& ev, int32_t x, int32_t y);
  THandleHit& GetHit() { return hit_; }
  const THandleHit& GetHit() const { return hit_; }
  int32_t GetHitKind() const { return hitKind_; }
  void SetHitKind(int32_t kind) { hitKind_ = kind; }

  // The pointer moved from (prevX, prevY) to (x, y), by (dx, dy), while
  // the box is up: the hover follows it until a press starts a drag, and
  // the drag follows it while the button is down.
  void PointerMoved(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX, int32_t prevY, int32_t x,
                    int32_t y, double dx, double dy);
  // The hover at the press chooses the drag.
  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // The box moved by (dx, dy) view pixels, or scaled by the handle to view
  // (x, y).
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  // The box turned by the angle between the previous pointer position
  // (prevX, prevY) and (x, y) about its middle.
  void Turn(CMangaEvent& ev, CWindowSurface* wnd, int32_t prevX, int32_t prevY, int32_t x,
            int32_t y);
  // The hover tested again at the release while the box is up; the handle
  // is forgotten.
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  // While the box is up: the cursor of the hover's handle, inside or
  // outside; -1 for none.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // While the box is up: no hint, and the box's offset.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void MoveStatus(const CMangaEvent& ev, std::string& text) const override;
  void Cancel() override { hit_.scaleDrag = hit_.moveDrag = hit_.rotateDrag = false; }

 private:
  THandleHit hit_;
  int32_t hitKind_ = 2;
};

}  // namespace gesk
