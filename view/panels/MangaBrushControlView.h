#pragma once

// The brush-control panel's body: a preview of the current brush's tip at
// full and zero pressure, sliders for its width, minimum-width ratio and
// opacity, and a row per brush parameter (a value bar, or a switch for
// parameters that are only off or on). It edits the brush of the tool
// state's stroke directly.

#include "brush/BrushInfo.h"
#include "filters/MultiTrackBar.h"
#include "image/ImageView.h"
#include "image/NRect.h"

namespace gesk {

class CMangaControl;
class CWindowSurface;

class CMangaBrushControlView {
 public:
  CMangaBrushControlView();

  // The images are the form's and must outlive the view; any may be null.
  void Setup(CImage32* widthCaption, CImage32* minRCaption, CImage32* alphaCaption,
             CImage32* offImage, CImage32* onImage, CMangaControl* control);
  static bool IsSwitchParam(const CBrushInfo& brush, int i);
  static NRECT ParamBarRect(int i) { return NRECT(77, 16 * i + 65, 100, 14); }
  NRECT SwitchRect(int i) const;

  void Draw(CWindowSurface& window, double zoom);
  // Paints the surface without presenting it.
  void Render(double zoom);
  void MouseDown(int x, int y, int button);
  void MouseMove(int x, int y, int button);
  void MouseUp(int x, int y);
  void Resize(int w, int h) { surface_.Resize(w, h); }

  bool IsPressed() const { return pressed_; }
  const CImageView& Surface() const { return surface_; }
  const CImageView& Preview() const { return preview_; }
  const CMultiTrackBar& WidthBar() const { return widthBar_; }
  // The sliders, for the panel that binds them to the brush in use.
  CMultiTrackBar& WidthBar() { return widthBar_; }
  CMultiTrackBar& MinRBar() { return minRBar_; }
  CMultiTrackBar& AlphaBar() { return alphaBar_; }

 private:
  CBrushInfo* Brush() const;

  CImageView surface_;
  CImageView preview_{64, 64};
  CMultiTrackBar widthBar_, minRBar_, alphaBar_;
  CImage32* widthCaption_ = nullptr;
  CImage32* minRCaption_ = nullptr;
  CImage32* alphaCaption_ = nullptr;
  CImage32* offImage_ = nullptr;
  CImage32* onImage_ = nullptr;
  CMangaControl* control_ = nullptr;
  bool pressed_ = false;
  int hoverX_ = -1, hoverY_ = -1;
  int dragParam_ = 0;
  bool draggingParam_ = false;
};

}  // namespace gesk
