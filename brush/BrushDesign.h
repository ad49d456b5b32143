#pragma once

// The arithmetic of the brush designer: its nine styles and their kinds, the
// size arrows' steps, the pressure graph's exponent under the pointer and
// the graph itself.

#include <cstdint>

#include "brush/BrushInfo.h"
#include "image/Image32.h"

namespace gesk {

inline constexpr int kBrushStyleCount = 9;
// The kind of style 0..8 (pen, eraser, watercolour, airbrush, edge pen,
// round brush, blur, script, bitmap); pen for any other index.
int32_t KindOfBrushStyle(int style);
// The style of a kind; 0 (pen) for a kind without a style.
int BrushStyleOfKind(int32_t kind);
// Runs the style's preset on the brush (nothing when it is of that kind).
void ApplyBrushStylePreset(CBrushInfo& brush, int style);

// One click of the size arrows (direction +1 or -1) from v: half steps below
// 10, then 1, 2 (even), 5 and 10 (multiples) from 10, 30, 100 and 200,
// held to [minWidth, 500].
double StepBrushSize(double v, int direction, double minWidth);
// A size typed into the box, held to [minWidth, 500].
double ClampBrushSize(double v, double minWidth);

// The curve exponent at x on a graph w pixels wide: the left half gives
// x / half (at least 0.01), the right half 1 up to just below 4.
double CurveControlAt(int x, int w);

// The pressure graph of the brush's curve, square, the size of the image,
// with its exponent written in the top left.
void DrawPressureGraph(CImage32& image, const CBrushInfo& brush);

}  // namespace gesk
