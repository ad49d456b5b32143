#pragma once

#include <cstdint>

namespace gesk {

// The document grid: three spacing pairs (pixels, centimetres, a free pair),
// the unit in use, and the zoom grid drawn at high zoom factors.
class TGridSettings {
 public:
  TGridSettings();

  // Each setter also switches the unit to its pair: 0 pixels, 1 cm, 2 the
  // third pair. Pixel spacings are clamped to 5..1000, the others to 0.1..100.
  void SetPixelSpacing(int32_t x, int32_t y);
  void SetCmSpacing(double x, double y);
  void SetThirdSpacing(double x, double y);
  void SetZoom(int32_t n) { zoom_ = n; }
  void SetUnit(int32_t unit) { unit_ = unit; }
  void SetShow(bool show) { show_ = show; }
  void SetZoomEnabled(bool enabled) { zoomEnabled_ = enabled; }

  int32_t GetUnit() const { return unit_; }
  int32_t GetPixelX() const { return pixelX_; }
  int32_t GetPixelY() const { return pixelY_; }
  double GetCmX() const { return cmX_; }
  double GetCmY() const { return cmY_; }
  double GetSpacing2X() const { return spacing2X_; }
  double GetSpacing2Y() const { return spacing2Y_; }
  int32_t GetZoom() const { return zoom_; }
  bool IsShown() const { return show_; }
  bool IsZoomEnabled() const { return zoomEnabled_; }

 private:
  int32_t unit_ = 0;
  int32_t pixelX_ = 0, pixelY_ = 0;
  double cmX_ = 0.0, cmY_ = 0.0;
  double spacing2X_ = 0.0, spacing2Y_ = 0.0;
  int32_t zoom_ = 0;
  bool show_ = false;
  bool zoomEnabled_ = false;
};

}  // namespace gesk
