#pragma once

// The move and rotate tools' drag: the current layer (with its link group)
// or the selected pixels moved, or the marked objects of a vector layer
// turned about their centre; the release commits it as one step.

#include "input/InputDrag.h"

namespace gesk {

class CMoveToolDrag : public CInputDrag {
 public:
  void OnPress(CMangaEvent& ev, TInputEvent& e) override;
  void OnMove(CMangaEvent& ev, TInputEvent& e) override;
  void OnRelease(CMangaEvent& ev, TInputEvent& e) override;
  // The move and rotate tools'.
  int32_t Cursor(const CMangaEvent& ev) const override;
  // The move tool's keys; the offset of the layer or of the selected pixels.
  void Hint(const CMangaEvent& ev, std::string& hint) const override;
  void MoveStatus(const CMangaEvent& ev, std::string& text) const override;
  // While the move tool's button is down, a key has the view drawn again.
  void OnKeyDown(CMangaEvent& ev, TKeyEvent& e) override;
  void OnKeyUp(CMangaEvent& ev, TKeyEvent& e) override { OnKeyDown(ev, e); }

  bool IsActive() const override { return layerMove_ || pixelMove_ || layerRotate_; }
  bool IsLayerMove() const { return layerMove_; }
  bool IsPixelMove() const { return pixelMove_; }
  double GetCentreX() const { return centreX_; }
  double GetCentreY() const { return centreY_; }

  TRefreshFlags Press(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                      int32_t y) override;
  // Only while the layer may be edited.
  TRefreshFlags Move(CMangaEvent& ev, CWindowSurface* wnd, int32_t x, int32_t y, double dx,
                     double dy) override;
  TRefreshFlags Release(CMangaEvent& ev, CWindowSurface* wnd, int button, int32_t x,
                        int32_t y) override;
  void Cancel() override;
  void SetForTest(bool layerMove, bool pixelMove) {
    layerMove_ = layerMove;
    pixelMove_ = pixelMove;
  }

 private:
  bool layerMove_ = false, pixelMove_ = false, layerRotate_ = false;
  // The marked objects' centre (canvas pixels), taken at the press.
  double centreX_ = 0, centreY_ = 0;
};

}  // namespace gesk
