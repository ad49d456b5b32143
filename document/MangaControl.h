#pragma once

// The drawing state the whole program shares: the current brush, the stroke
// being drawn, the built-in brush and the eraser's and stamp's own brushes,
// the foreground and background colours and the options of every tool, as
// the tool option panel writes them. The main window owns the one instance.

#include <cstdint>

#include "brush/BrushInfo.h"
#include "brush/Stroke.h"

namespace gesk {

class CImage1;
class CImage32;
class CImage8;

// The options of the tools, in the order the option panel lists them.
struct TToolOptions {
  // Brush tools.
  uint8_t brushAA = 1;
  uint8_t brushPress = 1;
  uint8_t brushDither = 0;
  uint8_t eraseDither = 0;
  int32_t bezier = 1;  // curve interpolation
  int32_t reserved0 = 0;
  int32_t reserved1 = 0;
  int32_t brushBuffer = 0;  // 0..20
  int32_t tabletMouse = 0;  // the pen read as a mouse
  int32_t dotSize = 1;
  int32_t stampMode = 0;  // 0 copy, 1 pattern
  int32_t stampType = 0;  // 0 solid, 1 smooth, 2 dither blend
  // The texture panel's pattern in stamp pattern mode, one set by its depth.
  CImage32* pattern32 = nullptr;
  CImage8* pattern8 = nullptr;
  CImage1* pattern1 = nullptr;
  // Colour picker.
  uint8_t spoitIgnore = 1;  // ignores the colour of 1- and 8-bit layers
  uint8_t spoitDraft = 0;   // leaves draft layers out
  // Shapes.
  uint8_t fillAA = 0;
  uint8_t fillCenter = 0;
  double fillWidth = 10.0;  // line width in pixels
  int32_t fillAlpha = 255;
  uint8_t fillOddEven = 0;
  uint8_t fillAspect = 0;
  uint8_t fillRound = 0;
  double fillRoundRate = 1.0;
  // Bucket fill.
  uint8_t bucketAA = 0;
  int32_t bucketType = 0;  // 0 merged image, 1 active layer
  int32_t bucketExtend = 0;
  uint8_t bucketProtect = 1;
  // Gradation.
  int32_t gradType = 0;  // 0 linear, 1 circular, 2 circular 2
  int32_t gradWrap = 0;  // 0 clamp, 1 repeat, 2 mirror
  int32_t gradFill = 1;  // 0 foreground to background, 1 foreground only
  // Selection tools.
  uint8_t selectAA = 1;
  uint8_t selectCenter = 0;
  int32_t wandType = 0;  // 0 merged image, 1 active layer
  int32_t wandExtend = 0;
  uint8_t wandRef = 1;  // the wand refers to the selection
  uint8_t wandAA = 0;
  uint8_t selectOddEven = 0;
  uint8_t selectAspect = 0;
  uint8_t selectRound = 0;
  double selectRoundRate = 1.0;
  int32_t range = 1;  // colour range
  uint8_t reservedFlag0 = 0;
  uint8_t selectPenAA = 1;
  uint8_t reservedFlag1 = 1;
};

// Holds pointers into itself (the current brush and the stroke's brush start
// at the built-in brush), so it is neither copied nor moved.
class CMangaControl {
 public:
  CMangaControl();
  CMangaControl(const CMangaControl&) = delete;
  CMangaControl& operator=(const CMangaControl&) = delete;

  // The brush the brush tools draw with: the built-in brush or one of the
  // brush panel's, which must outlive its use; not owned.
  CBrushInfo* GetCurrentBrush() const { return currentBrush_; }
  void SetCurrentBrush(CBrushInfo* brush) { currentBrush_ = brush; }
  // The stroke being drawn. Before a stroke the brush panel attaches the
  // current brush, or the eraser's or the stamp's for those tools.
  CBrushStroke& GetStroke() { return stroke_; }
  const CBrushStroke& GetStroke() const { return stroke_; }
  // The built-in brush, current while no brush of a set is chosen.
  CBrushInfo* GetDefaultBrush() { return &brush_; }
  CBrushInfo* GetEraserBrush() { return &eraser_; }
  CBrushInfo* GetStampBrush() { return &stamp_; }
  // The width a stroke draws at full pressure: the dot size for the dot
  // pen's squares (the brush keeps its own width), else the width of the
  // stroke's brush; 1 without one.
  double GetStrokeWidth(bool dotTool) const;

  uint32_t GetForeColor() const { return foreColor_; }
  uint32_t GetBackColor() const { return backColor_; }
  // The foreground colour is always opaque.
  void SetForeColor(uint32_t color) { foreColor_ = color | 0xFF000000u; }
  void SetBackColor(uint32_t color) { backColor_ = color; }
  void SwapColors();
  void ResetColors();
  // The ink density 8-bit layers store for a colour: 255 minus the mean of
  // red, green and blue.
  int32_t GetForeDensity() const;
  int32_t GetBackDensity() const;
  // The ink of 1-bit layers: 1 from a density of 128.
  int32_t GetForeBit() const { return GetForeDensity() >= 128 ? 1 : 0; }

  TToolOptions& GetOptions() { return options_; }
  const TToolOptions& GetOptions() const { return options_; }

 private:
  CBrushInfo* currentBrush_;
  CBrushStroke stroke_;
  CBrushInfo brush_;
  CBrushInfo eraser_;
  CBrushInfo stamp_;
  uint32_t foreColor_ = 0xFF000000u;
  uint32_t backColor_ = 0xFFFFFFFFu;
  TToolOptions options_;
};

}  // namespace gesk
