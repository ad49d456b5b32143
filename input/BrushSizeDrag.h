#pragma once

// The brush-size drag (Alt+Ctrl with a brush tool): moving right or left
// widens or narrows the brush; a click without a move sets the width back to
// the brush's own.

#include "input/InputDrag.h"

namespace gesk {

class CBrushSizeDrag : public CInputDrag {
 public:
  // Started by a draw tool's press with the brush-size keys held.
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The brush-size keys' (with any tool but the object tool).
  int32_t Cursor(const CMangaEvent& ev) const override;

  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  // The reset hint while the drag runs, else the brush tool's keys.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void Cancel() override;
  void SetActiveForTest(bool active) { active_ = active; }

 private:
  bool moved_ = false;
  int32_t lastX_ = 0;
};

}  // namespace gesk
