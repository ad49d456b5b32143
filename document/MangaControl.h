#pragma once

// The drawing state the whole program shares: the current brush, the
// foreground and background colours and the options of every tool, as the
// tool option panel writes them. The main window owns the one instance.

#include <cstdint>

namespace gesk {

class CBrushInfo;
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

class CMangaControl {
 public:
  CMangaControl() = default;
  CMangaControl(const CMangaControl&) = delete;
  CMangaControl& operator=(const CMangaControl&) = delete;

  // The brush the brush tools draw with; not owned.
  CBrushInfo* GetCurrentBrush() const { return currentBrush_; }
  void SetCurrentBrush(CBrushInfo* brush) { currentBrush_ = brush; }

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
  CBrushInfo* currentBrush_ = nullptr;
  uint32_t foreColor_ = 0xFF000000u;
  uint32_t backColor_ = 0xFFFFFFFFu;
  TToolOptions options_;
};

}  // namespace gesk
