#pragma once

// The settings of one brush: kind, name, width and pressure response,
// opacity and the kind's parameters. Brush lists, the tool state and the
// stroke being drawn hold them by value.

#include <cstdint>
#include <string>

#include "brush/BrushProperty.h"
#include "brush/ColourMix.h"

namespace gesk {

class CMangaBrushBitmap;

// Brush kinds. The settings carry 0, 1, 4, 5, 8, 9, 13, 14 and 15 (2 and 3
// are older codes of watercolour and airbrush); the renderer is given 7,
// 10, 11 and 12 for particular tools.
enum : int32_t {
  kBrushPen = 0,
  kBrushErase = 1,
  kBrushWatercolorOld = 2,
  kBrushAirOld = 3,
  kBrushEdge = 4,
  kBrushBlur = 5,
  kBrushOffsetCopy = 7,
  kBrushWatercolor = 8,
  kBrushAir = 9,
  kBrushDotPen = 10,
  kBrushDotErase = 11,
  kBrushPattern = 12,
  kBrushRound = 13,
  kBrushProgram = 14,
  kBrushBitmap = 15,
};

class CBrushInfo {
 public:
  int32_t kind = kBrushPen;
  CMangaBrushBitmap* bitmap = nullptr;  // tip of a bitmap brush; not owned
  std::string name = "NONAME";          // Shift_JIS
  double width = 10.0;                  // working diameter in pixels
  double R = 10.0;                      // stored diameter
  double alpha = 1.0;                   // opacity 0..1
  double minR = 0.0;                    // share of the width kept at zero pressure
  uint8_t pressWidth = 1;
  uint8_t pressTrans = 0;
  double control = 1.0;  // exponent of the pressure curve
  uint8_t softEdge = 0;  // meaningful for kinds 1, 2 and 8
  int32_t copyOffsetX = 0;
  int32_t copyOffsetY = 0;
  int32_t pixelOption = 1;
  ColourMix colourMix;
  CBrushProperty property;
  std::string scriptFile;  // Shift_JIS
  uint8_t useBase = 0;
  std::string bitmapFile;  // Shift_JIS
  // A script brush whose script was not asked for its parameters yet (a
  // brush-set load ran out of its time before it): they are asked when the
  // brush is chosen, and until then the values read for it are all kept.
  uint8_t scriptParamsPending = 0;

  CBrushInfo();
  // Copies leave colourMix as it was: only a stroke's pick-up sets it.
  CBrushInfo(const CBrushInfo& other) { CopyFrom(other); }
  CBrushInfo& operator=(const CBrushInfo& other) {
    CopyFrom(other);
    return *this;
  }
  void CopyFrom(const CBrushInfo& other);

  int32_t GetType() const { return kind; }
  CMangaBrushBitmap* GetBitmap() const { return bitmap; }

  // width and R both; no clamping.
  void SetBasics(double w, bool pressWidthOn, bool pressTransOn, double minRatio);
  // Clamped to [GetMinWidth(), GetMaxBrushRadius()]; R is left alone.
  void SetWidth(double w);
  void SetMinR(double m);  // clamped to [GetMinMinR(), 1]
  double GetMinWidth() const;
  double GetMinMinR() const;

  double PressureCurve(double p) const;
  // With pressWidth: (1 - minR) v p + v minR; otherwise v.
  double ScaleByPressure(double v, double p) const;
  double WidthAtPressure(double p) const { return ScaleByPressure(width, p); }

  bool HasSoftEdge() const;  // kinds whose file record carries "softEdge"
  bool IsSoftKind() const;
  bool IsPenOrEdge() const { return kind == kBrushPen || kind == kBrushEdge; }
  bool IsNotProgram() const { return kind != kBrushProgram; }
  bool IsBlur() const { return kind == kBrushBlur; }
  bool IsPlainOpaque() const { return !pressTrans && alpha == 1.0; }

  // Presets: nothing when the kind is already set; otherwise the kind, the
  // parameter count and the listed slot fields. Other slots and bounds keep
  // what they held; hints are never touched.
  void SetKindPen();
  void SetKindErase();
  void SetKindAir();
  void SetKindProgram();  // the slots come from the script
  void SetKindWatercolor();
  void SetKindEdge();
  void SetKindBlur();
  void SetKindBitmap();
  void SetKindRound();  // also raises width to 20 and minR to 0.6

 private:
  // Sets kind and count; false when the kind was already set.
  bool BeginKind(int32_t k, int32_t count);
  void SetSlot(int i, const char* name, int32_t value);
  void SetSlot(int i, const char* name, int32_t value, int32_t lo, int32_t hi);
};

}  // namespace gesk
