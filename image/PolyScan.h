#pragma once

// The scanline machinery shared by the polygon fills of the plain and the
// tiled images: crossing lists, span rules, span rounding and the 16-row
// band walk.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/PolySides.h"

namespace gesk {

// The crossings of one scanline, with +1 for a downward and -1 for an
// upward edge beside each.
struct TScanCrossings {
  int count = 0;
  double x[kPolyMaxCrossings];
  int8_t winding[kPolyMaxCrossings];
};

// Crossings of the prepared band edges at y + kPolyCrossOffset, in edge
// order. False when a 256th crossing turns up (the scanline is unusable).
bool CollectCrossings(const CPolySides& band, double y, TScanCrossings& c);
// Ascending, stable.
void SortCrossings(TScanCrossings& c);

// Integer part of a coordinate, toward zero; values far outside any image
// are held at +-2^30 so that the conversion is always defined.
inline int TruncToPixel(double v) {
  constexpr double kLimit = 1073741824.0;
  if (!(v > -kLimit)) return v != v ? 0 : -static_cast<int>(kLimit);
  if (v > kLimit) return static_cast<int>(kLimit);
  return static_cast<int>(v);
}
inline int FloorToPixel(double v) { return TruncToPixel(std::floor(v)); }
inline int CeilToPixel(double v) { return TruncToPixel(std::ceil(v)); }

// Adds the edges (i, i + 1 mod n) of a closed polygon, leaving out those
// with both ends above row 0 or both below the image height, and widens
// top and bottom (set from the first point) to the truncated extreme y
// values. False, nothing added, for fewer than 3 points.
bool AddPolygonEdges(const std::vector<Vector2d>& points, int height, CPolySides& edges, int& top,
                     int& bottom);

// Whether (x, y) lies inside the closed polygon by the even-odd rule; the
// left and right borders and the top edge count as inside.
bool PointInPolygon(const std::vector<Vector2d>& points, int x, int y);

// Whole-pixel span of a row without fractional ends: both ends rounded,
// the right one made exclusive unless that would empty the span.
inline void RoundSpan(double x0, double x1, int& X0, int& X1) {
  X0 = TruncToPixel(x0 + 0.5);
  X1 = TruncToPixel(x1 + 0.5);
  if (X1 > X0) --X1;
}

// Calls span(x0, x1) for the pairs (0, 1), (2, 3), ... of sorted crossings,
// leaving out pairs with equal ends. An unpaired last crossing is not used.
template <class SpanFn>
void ForEachEvenOddSpan(const TScanCrossings& c, SpanFn&& span) {
  for (int k = 1; k < c.count; k += 2) {
    if (c.x[k - 1] != c.x[k]) span(c.x[k - 1], c.x[k]);
  }
}

// Calls span(x0, x1) for the gaps between sorted crossings whose winding
// is not zero. A span that starts exactly where the previous drawn span
// ended starts at the whole pixel instead, so the shared pixel is covered
// by the second span in full rather than by two fractional ends.
template <class SpanFn>
void ForEachNonZeroSpan(const TScanCrossings& c, SpanFn&& span) {
  int winding = 0;
  double lastEnd = -999.9;
  for (int k = 0; k + 1 < c.count; ++k) {
    winding += c.winding[k];
    if (winding == 0) continue;
    double x0 = c.x[k];
    const double x1 = c.x[k + 1];
    if (x0 == x1) continue;
    if (x0 == lastEnd) x0 = std::trunc(x0);
    span(x0, x1);
    lastEnd = x1;
  }
}

// Walks rows first..last, refreshing the band of edges near the row on the
// first drawn row and on every row that is a multiple of 16, and calls
// row(band, y) for every drawn row. Stops with false as soon as a row
// returns false.
template <class RowFn>
bool ForEachPolygonRow(const CPolySides& edges, const TPolyFillOptions& options, int first,
                       int last, RowFn&& row) {
  CPolySides band;
  bool started = false;
  for (int y = first; y <= last; ++y) {
    if (options.skipOddRows && (y & 1)) continue;
    if (!started || y % kPolyBandHeight == 0) {
      band.Clear();
      edges.CollectBand(band, y, kPolyBandHeight);
      band.Prepare();
      started = true;
    }
    if (!row(band, y)) return false;
  }
  return true;
}

}  // namespace gesk
