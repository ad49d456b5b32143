#pragma once

#include <cstdint>
#include <vector>

#include "document/GridSettings.h"
#include "filters/Dither.h"

namespace gesk {

class CMangaEngine;

// Application-wide display and editing settings that documents, views and
// tools read: zoom steps, selection and quick-mask display, grid, panel
// margins, view rotation step, thumbnail size, and the bookkeeping of the
// last layer copy. One instance lives as long as the main window.
class CMangaSystem {
 public:
  static constexpr int kZoomSteps = 25;

  CMangaSystem();
  ~CMangaSystem();
  CMangaSystem(const CMangaSystem&) = delete;
  CMangaSystem& operator=(const CMangaSystem&) = delete;

  TGridSettings& GetGridSettings() { return grid_; }
  CDither& GetDither() { return dither_; }

  // Background of the owner-drawn panel images: the window system's menu bar
  // colour as an opaque 0xAARRGGBB pixel.
  static uint32_t GetPanelColor();
  const std::vector<double>& GetZoomTable() const { return zoomTable_; }

  // The last layer copy: where its top-left pixel was, at which resolution
  // and from which document. A resolution of 0 is stored as 600.
  void SetCopyOrigin(int32_t x, int32_t y) { copyX_ = x, copyY_ = y; }
  void SetCopyDpi(int32_t dpi) { copyDpi_ = dpi == 0 ? 600 : dpi; }
  int32_t GetCopyDpi() const { return copyDpi_; }
  void SetCopySource(const CMangaEngine* document) { copySource_ = document; }
  const CMangaEngine* GetCopySource() const { return copySource_; }
  // Where a paste into `document` goes: the copy's origin when the copy came
  // from that document, else (0, 0).
  void GetPasteOrigin(const CMangaEngine* document, int32_t& x, int32_t& y) const;

  bool IsQuickMask() const { return quickMask_; }
  void SetQuickMask(bool flag) { quickMask_ = flag; }
  int32_t GetQuickMaskErase() const { return quickMaskErase_; }
  void SetQuickMaskErase(int32_t value) { quickMaskErase_ = value; }

  bool IsCheckerBackground() const { return checkerBackground_; }
  void SetCheckerBackground(bool v) { checkerBackground_ = v; }
  bool IsFitZoom() const { return fitZoom_; }
  void SetFitZoom(bool v) { fitZoom_ = v; }
  bool IsLayerPreview() const { return layerPreview_; }
  void SetLayerPreview(bool v) { layerPreview_ = v; }
  uint32_t GetQuickMaskColor() const { return quickMaskColor_; }
  void SetQuickMaskColor(uint32_t v) { quickMaskColor_ = v; }
  uint8_t GetQuickMaskAlpha() const { return quickMaskAlpha_; }
  void SetQuickMaskAlpha(uint8_t v) { quickMaskAlpha_ = v; }
  // Bit 0: marching ants; bit 1: coloured overlay.
  int32_t GetSelectionDisplay() const { return selectionDisplay_; }
  void SetSelectionDisplay(int32_t v) { selectionDisplay_ = v; }
  // Whether the selection outline may be drawn at all (commands that
  // reshape the selection switch it off while they run).
  bool IsAntsEnabled() const { return outlineAllowed_; }
  void SetAntsEnabled(bool v) { outlineAllowed_ = v; }
  uint32_t GetSelectColorValue() const { return selectColorValue_; }
  void SetSelectColorValue(uint32_t v) { selectColorValue_ = v; }
  uint8_t GetSelectColorAlpha() const { return selectColorAlpha_; }
  void SetSelectColorAlpha(uint8_t v) { selectColorAlpha_ = v; }
  bool IsRulerShow() const { return rulerShow_; }
  void SetRulerShow(bool v) { rulerShow_ = v; }
  bool IsBrushSizeShow() const { return brushSizeShow_; }
  void SetBrushSizeShow(bool v) { brushSizeShow_ = v; }
  bool IsSkipGrid() const { return skipGrid_; }
  void SetSkipGrid(bool v) { skipGrid_ = v; }
  int32_t GetRotateStep() const { return rotateStep_; }
  void SetRotateStep(int32_t v) { rotateStep_ = v; }
  int32_t GetFrameMarginX() const { return frameMarginX_; }
  void SetFrameMarginX(int32_t v) { frameMarginX_ = v; }
  int32_t GetFrameMarginY() const { return frameMarginY_; }
  void SetFrameMarginY(int32_t v) { frameMarginY_ = v; }
  int32_t GetFrameMarginUnit() const { return frameMarginUnit_; }
  void SetFrameMarginUnit(int32_t v) { frameMarginUnit_ = v; }
  int32_t GetThumbnailSize() const { return thumbnailSize_; }
  void SetThumbnailSize(int32_t v) { thumbnailSize_ = v; }
  // The layer list's thumbnails are the same setting.
  int32_t GetLayerThumbSize() const { return thumbnailSize_; }
  bool IsZoomCenter() const { return zoomCenter_; }
  void SetZoomCenter(bool v) { zoomCenter_ = v; }

 private:
  void BuildZoomTable();

  uint8_t reservedFlag0_ = 0;
  int32_t copyX_ = 0, copyY_ = 0;
  int32_t copyDpi_ = 600;
  const CMangaEngine* copySource_ = nullptr;
  bool checkerBackground_ = true;
  uint8_t reservedFlag1_ = 1;
  bool fitZoom_ = false;
  bool layerPreview_ = false;
  bool quickMask_ = false;
  int32_t quickMaskErase_ = 0;
  uint32_t quickMaskColor_ = 0xFFFF0000;
  uint8_t quickMaskAlpha_ = 96;
  int32_t selectionDisplay_ = 1;
  bool outlineAllowed_ = true;
  uint32_t selectColorValue_ = 0xFF0000FF;
  uint8_t selectColorAlpha_ = 96;
  bool rulerShow_ = true;
  int32_t reservedValue_ = 0;
  TGridSettings grid_;
  bool brushSizeShow_ = false;
  bool skipGrid_ = false;
  uint8_t reservedFlag2_ = 1;
  int32_t rotateStep_ = 30;
  int32_t frameMarginX_ = 2, frameMarginY_ = 6;
  int32_t frameMarginUnit_ = 0;
  int32_t thumbnailSize_ = 36;
  bool zoomCenter_ = false;
  std::vector<double> zoomTable_;
  CDither dither_;  // how colours are reduced to one bit
};

}  // namespace gesk
