/*
 * Keeps a brush's settings consistent as its kind, size and parameters change. Each kind preset
 * goes through BeginKind, which reports whether the kind really changed, and only then are the
 * parameter slots filled with that kind's defaults. The limits for width and minR follow the
 * current kind, so the kind has to be set before SetWidth or SetMinR. At drawing time the pressure
 * functions turn a pen pressure into a curve value or a scaled size.
 */
#include "brush/BrushInfo.h"

#include <algorithm>
#include <cmath>

#include "image/BrushLimits.h"

namespace gesk {

namespace {

// Slot labels of the presets, in Shift_JIS.
constexpr const char* kSpread = "\216\374\225\323\211\145\213\277";      // 周辺影響
constexpr const char* kRefill = "\220\106\225\342\217\133";              // 色補充
constexpr const char* kRimWidth = "\202\323\202\277\225\235";            // ふち幅
constexpr const char* kBlurAmount = "\202\332\202\251\202\265\227\312";  // ぼかし量
constexpr const char* kSpacing = "\225\140\211\346\212\324\212\165";     // 描画間隔
constexpr const char* kRotate = "\211\361\223\135";                      // 回転
constexpr const char* kDensity = "\226\247\223\170";                     // 密度
constexpr const char* kThickness = "\221\276\202\263";                   // 太さ
constexpr const char* kDepth = "\224\132\202\263";                       // 濃さ

}  // namespace

void CBrushProperty::Clear() {
  count = 0;
  for (int i = 0; i < kSlots; ++i) ResetSlot(i);
}

void CBrushProperty::ResetSlot(int i) {
  if (i < 0 || i >= kSlots) return;
  names[size_t(i)] = "name";
  hints[size_t(i)] = "hint";
  values[size_t(i)] = 50;
  mins[size_t(i)] = 0;
  maxs[size_t(i)] = 100;
}

void CBrushProperty::ClampValues() {
  for (size_t i = 0; i < size_t(kSlots); ++i) {
    // The order decides crossed bounds: value 50 with bounds 60 and 40 becomes 60, then 40.
    values[i] = std::max(values[i], mins[i]);
    values[i] = std::min(values[i], maxs[i]);
  }
}

CBrushInfo::CBrushInfo() { SetKindPen(); }

// Copy constructor and assignment both end here, so a new field must be added to this list or
// copies will silently lack it. The bitmap tip is shared, not duplicated.
void CBrushInfo::CopyFrom(const CBrushInfo& o) {
  if (&o == this) return;
  kind = o.kind;
  bitmap = o.bitmap;
  name = o.name;
  width = o.width;
  R = o.R;
  alpha = o.alpha;
  minR = o.minR;
  pressWidth = o.pressWidth;
  pressTrans = o.pressTrans;
  control = o.control;
  softEdge = o.softEdge;
  copyOffsetX = o.copyOffsetX;
  copyOffsetY = o.copyOffsetY;
  pixelOption = o.pixelOption;
  property = o.property;
  scriptFile = o.scriptFile;
  useBase = o.useBase;
  bitmapFile = o.bitmapFile;
  scriptParamsPending = o.scriptParamsPending;
}

void CBrushInfo::SetBasics(double w, bool pressWidthOn, bool pressTransOn, double minRatio) {
  width = R = w;
  pressWidth = pressWidthOn;
  pressTrans = pressTransOn;
  minR = minRatio;
}

void CBrushInfo::SetWidth(double w) { width = std::clamp(w, GetMinWidth(), GetMaxBrushRadius()); }

void CBrushInfo::SetMinR(double m) { minR = std::clamp(m, GetMinMinR(), 1.0); }

double CBrushInfo::GetMinWidth() const { return kind == kBrushRound ? 20.0 : 1.0; }

double CBrushInfo::GetMinMinR() const { return kind == kBrushRound ? 0.6 : 0.0; }

// Exponent 1 is linear; at p = 0.5 an exponent of 2 gives 0.25 and one of 0.5 about 0.71.
double CBrushInfo::PressureCurve(double p) const { return std::pow(p, control); }

double CBrushInfo::ScaleByPressure(double v, double p) const {
  if (!pressWidth) return v;
  // With v = 20 and minR = 0.3, pressure 0 gives 6, 0.5 gives 7 + 6 = 13 and 1 gives the full 20.
  return (1 - minR) * v * p + v * minR;
}

bool CBrushInfo::HasSoftEdge() const {
  return kind == kBrushErase || kind == kBrushWatercolorOld || kind == kBrushWatercolor;
}

bool CBrushInfo::IsSoftKind() const {
  switch (kind) {
    case kBrushAirOld:
    case kBrushBlur:
    case 6:  // a kind no preset makes; the renderer draws nothing with it
    case kBrushAir:
      return true;
    default:
      // The softEdge flag counts only for kinds that have the setting, so a value left over from
      // another kind has no effect.
      return HasSoftEdge() && softEdge;
  }
}

bool CBrushInfo::BeginKind(int32_t k, int32_t count) {
  // Choosing the current kind again must not reset parameters the user has changed; false makes
  // the presets skip their slots.
  if (kind == k) return false;
  kind = k;
  property.count = count;
  return true;
}

// The index is not checked here; the presets pass 0 to 2, well below kSlots.
void CBrushInfo::SetSlot(int i, const char* label, int32_t value) {
  property.names[size_t(i)] = label;
  property.values[size_t(i)] = value;
}

void CBrushInfo::SetSlot(int i, const char* label, int32_t value, int32_t lo, int32_t hi) {
  SetSlot(i, label, value);
  property.mins[size_t(i)] = lo;
  property.maxs[size_t(i)] = hi;
}

void CBrushInfo::SetKindPen() { BeginKind(kBrushPen, 0); }

void CBrushInfo::SetKindErase() { BeginKind(kBrushErase, 0); }

void CBrushInfo::SetKindAir() { BeginKind(kBrushAir, 0); }

void CBrushInfo::SetKindProgram() { BeginKind(kBrushProgram, 0); }

void CBrushInfo::SetKindWatercolor() {
  if (!BeginKind(kBrushWatercolor, 2)) return;
  SetSlot(0, kSpread, 55);
  SetSlot(1, kRefill, 50);
}

void CBrushInfo::SetKindEdge() {
  if (!BeginKind(kBrushEdge, 1)) return;
  SetSlot(0, kRimWidth, 25, 5, 80);
}

void CBrushInfo::SetKindBlur() {
  if (!BeginKind(kBrushBlur, 1)) return;
  SetSlot(0, kBlurAmount, 40);
}

void CBrushInfo::SetKindBitmap() {
  if (!BeginKind(kBrushBitmap, 2)) return;
  SetSlot(0, kSpacing, 50, 1, 100);
  // Bounds 0 and 1 make this slot an on/off switch, on by default.
  SetSlot(1, kRotate, 1, 0, 1);
}

void CBrushInfo::SetKindRound() {
  if (!BeginKind(kBrushRound, 3)) return;
  SetSlot(0, kDensity, 60, 5, 100);
  SetSlot(1, kThickness, 35, 20, 100);
  SetSlot(2, kDepth, 20);
  // These two floors must match GetMinWidth and GetMinMinR for the round kind. A pen of width 10
  // becomes 20 here, while 80 stays 80; changing to another kind later does not bring the 10 back.
  width = std::max(width, 20.0);
  minR = std::max(minR, 0.6);
}

}  // namespace gesk
