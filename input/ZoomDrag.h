#pragma once

// Zooming with the pointer: with Space+Ctrl (in) or Space+Ctrl+Alt (out)
// held, a drag up or down zooms a step about the press at every 60 view
// pixels, then every 30; a click without such a step zooms once at the
// pointer, and a click of the zoom tools once about the view's middle.

#include "input/InputDrag.h"

namespace gesk {

class CZoomDrag : public CInputDrag {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The zoom tools'.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The zoom keys'.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;

  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;

 private:
  // Where the last step (or the press) was.
  int32_t anchorY_ = 0;
};

}  // namespace gesk
