#pragma once

// The coverage work image of the anti-aliased polygon rows: one row per
// sub-scanline, spans drawn into it at the fill's opacity, then resolved
// pixel by pixel into the target and cleared while read.

#include <algorithm>
#include <climits>

#include "image/Image8.h"
#include "image/PolyScan.h"

namespace gesk {

// Height of sub-scanline i of row y.
constexpr double SubScanline(int y, int i) { return y + (i + 0.5) * (1.0 / kPolySubRows); }

// The extent of what was drawn into the coverage rows, in pixels.
struct TCoverageRange {
  int lo = INT_MAX;
  int hi = INT_MIN;
  bool Empty() const { return lo > hi; }
  void Add(int a, int b) {
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  }
};

// Draws [x0, x1] into coverage row `row` at value `opacity`: with exact
// ends, or over the rounded whole pixels. The range grows by the pixels
// written, so that every byte set is read back (and cleared) later.
inline void DrawCoverageSpan(CImage8& coverage, int row, double x0, double x1, int opacity,
                             bool fractionalEnds, TCoverageRange& range) {
  const uint8_t value = static_cast<uint8_t>(opacity);
  if (fractionalEnds) {
    coverage.DrawHSpan(x0, x1, row, value, 255);
    range.Add(TruncToPixel(x0), TruncToPixel(x1));
  } else {
    int X0, X1;
    RoundSpan(x0, x1, X0, X1);
    coverage.LerpHSpan(X0, X1, row, value, 255);
    range.Add(X0, X1);
  }
}

// Clamps the range to the coverage width and calls pixel(x, g) with the
// mean g of the sub-rows for every pixel of it whose mean is not 0,
// clearing the bytes as they are read. False when nothing of the range
// lies in the image.
template <int kRows, class PixelFn>
bool ResolveCoverage(CImage8& coverage, TCoverageRange& range, PixelFn&& pixel) {
  range.lo = std::max(range.lo, 0);
  range.hi = std::min(range.hi, coverage.Width() - 1);
  if (range.Empty()) return false;
  uint8_t* rows[kRows];
  for (int i = 0; i < kRows; ++i) rows[i] = coverage.RowAddress(i);
  for (int x = range.lo; x <= range.hi; ++x) {
    int sum = 0;
    for (int i = 0; i < kRows; ++i) {
      sum += rows[i][x];
      rows[i][x] = 0;
    }
    const int g = kRows == 1 ? sum : sum / kRows;
    if (g != 0) pixel(x, g);
  }
  return true;
}

}  // namespace gesk
