/*
 * Turns the brush designer's controls into brush settings and draws the pressure graph. A style is
 * an index into one table, which is searched in both directions to get from style to kind and
 * back. Size steps end in the same clamp as typed sizes, so both obey the same limits. The graph
 * plots the brush's own PressureCurve, whose exponent CurveControlAt derives from a pointer
 * position.
 */
#include "brush/BrushDesign.h"

#include <algorithm>

#include "base/TextHelpers.h"
#include "image/AALine.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {

namespace {

// The position is the style number; ApplyBrushStylePreset's cases must keep the same order.
constexpr int32_t kStyleKinds[kBrushStyleCount] = {kBrushPen,  kBrushErase,   kBrushWatercolor,
                                                   kBrushAir,  kBrushEdge,    kBrushRound,
                                                   kBrushBlur, kBrushProgram, kBrushBitmap};
constexpr double kLargestSize = 500.0;

}  // namespace

int32_t KindOfBrushStyle(int style) {
  return style >= 0 && style < kBrushStyleCount ? kStyleKinds[style] : kBrushPen;
}

int BrushStyleOfKind(int32_t kind) {
  for (int i = 0; i < kBrushStyleCount; ++i)
    if (kStyleKinds[i] == kind) return i;
  return 0;
}

void ApplyBrushStylePreset(CBrushInfo& brush, int style) {
  switch (style) {
    case 1:
      brush.SetKindErase();
      break;
    case 2:
      brush.SetKindWatercolor();
      break;
    case 3:
      brush.SetKindAir();
      break;
    case 4:
      brush.SetKindEdge();
      break;
    case 5:
      brush.SetKindRound();
      break;
    case 6:
      brush.SetKindBlur();
      break;
    case 7:
      brush.SetKindProgram();
      break;
    case 8:
      brush.SetKindBitmap();
      break;
    default:
      brush.SetKindPen();
      break;
  }
}

double ClampBrushSize(double v, double minWidth) {
  // The inner max keeps the upper bound from falling below minWidth, a case in which std::clamp is
  // undefined.
  return std::clamp(v, minWidth, std::max(minWidth, kLargestSize));
}

double StepBrushSize(double v, int d, double minWidth) {
  // Far above the largest size one step ends at the largest size anyway;
  // held here so that a typed "1e300" never reaches the integer steps.
  if (!(v < 1000)) v = 1000;
  // The value before the step picks the band, and the integer division snaps to a multiple: 31
  // goes up to 33 / 2 * 2 = 32 and down to 29 / 2 * 2 = 28.
  if (v < 10)
    v += 0.5 * d;
  else if (v < 30)
    v = int(v + d);
  else if (v < 100)
    v = int(v + 2 * d) / 2 * 2;
  else if (v < 200)
    v = int(v + 5 * d) / 5 * 5;
  else
    v = int(v + 10 * d) / 10 * 10;
  return ClampBrushSize(v, minWidth);
}

double CurveControlAt(int x, int w) {
  const int half = w / 2;
  // A width of 0 or 1 has no half to divide by.
  if (half <= 0) return 1.0;
  if (x < half) {
    const double c = double(x) / half;
    return c <= 0 ? 0.01 : c;
  }
  // For w = 200, x = 100 gives 1, x = 150 gives 2.5 and x = 199 gives 3.97.
  return double(x - half) / half * 3 + 1;
}

void DrawPressureGraph(CImage32& image, const CBrushInfo& brush) {
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return;
  image.Fill(0xFFFFFFFFu);
  image.DrawRectFrame(0, 0, w, h, 0xFF000000u, 128);
  image.DrawLine(w / 2, 0, w / 2, h, 0xFF0000FFu, 64);
  image.DrawLine(0, h / 2, w, h / 2, 0xFF0000FFu, 64);
  // The curve starts in the bottom left corner; y grows downwards, so pressure 0 lies at w.
  double y0 = w;
  for (int i = 0; i <= w; i += 4) {
    // Each segment spans 4 pixels and ends at the curve's value for its right end, i + 4.
    const double p = double(i + 4) / w;
    const double y = w - w * brush.PressureCurve(p);
    DrawAALine(image, int(i + 0.5), int(y0 + 0.5), int(i + 4.5), int(y + 0.5), 0xFF000000u, 255);
    y0 = y;
  }
  CTextTarget dc(image);
  CTextRender text;
  NRECT cell;
  text.DrawString(dc, RealToFixedString(brush.control, 2), 3, 3, cell, true);
}

}  // namespace gesk
