/*
 * Fills polygons into a 32-bit image row by row, under the even-odd or the nonzero rule. PlanFill
 * collects the edges and the row range, RunRows supplies the coverage image and visits the rows,
 * and one of four row functions turns sorted crossings into spans. Spans are blended straight into
 * the image or gathered in the coverage rows and blended once per pixel. The coverage image is
 * zeroed once per fill, after which each row relies on the resolve step to clear what was drawn.
 * What a row touches is added to options.dirty.
 */
#include "image/PolyFill.h"

#include <algorithm>
#include <cmath>

#include "image/BlendPixel.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/PolyCoverage.h"
#include "image/PolyScan.h"

namespace gesk {

namespace {

// The edges of the outlines and the rows to visit: from one above the top
// to one below the bottom, inside the image. False when there is nothing
// to fill.
bool PlanFill(const CImage32& image, const std::vector<const TPolygon*>& paths, CPolySides& edges,
              int& first, int& last) {
  // Checked for all outlines before any edge is added: a single one with fewer than three points
  // refuses the whole fill.
  for (const TPolygon* p : paths) {
    if (p->size() < 3) return false;
  }
  const int h = image.Height();
  int top = 0, bottom = 0;
  bool any = false;
  for (const TPolygon* p : paths) {
    int t, b;
    AddPolygonEdges(*p, h, edges, t, b);
    // The first outline sets the range outright; merging it with the initial 0 would stretch the
    // fill up to row 0.
    top = any ? std::min(top, t) : t;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  // For top 10, bottom 20 and a height of 15 the rows visited are 9 to 14.
  first = std::max(top - 1, 0);
  last = bottom + 1;
  if (first >= h || last < 0) return false;
  last = std::min(last, h - 1);
  return true;
}

// Grows dirty by the cells at both ends of a drawn span, clamped to
// [0, width] first.
void GrowBySpan(TPolyFillOptions& options, int width, double x0, double x1, int y) {
  x0 = std::max(x0, 0.0);
  x1 = std::min(x1, static_cast<double>(width));
  // Two single-pixel unions are enough, since the rectangle also covers everything between them. A
  // point at (0, 0) still counts because its width and height are 1.
  options.dirty.UnionPoint(FloorToPixel(x0), y);
  options.dirty.UnionPoint(CeilToPixel(x1), y);
}

// Draws [x0, x1] of row y straight into the image.
void DrawImageSpan(CImage32& image, double x0, double x1, int y, uint32_t color, int opacity,
                   bool fractionalEnds) {
  if (fractionalEnds) {
    image.BlendHSpanAA(x0, x1, y, color, opacity);
  } else {
    int X0, X1;
    RoundSpan(x0, x1, X0, X1);
    image.BlendHLine(X0, X1, y, color, opacity);
  }
}

// Crossings of the four sub-scanlines of row y, sorted; false when any of
// them has 256 or an odd number of crossings.
bool CollectSubScanlines(const CPolySides& band, int y, TScanCrossings (&c)[kPolySubRows]) {
  for (int i = 0; i < kPolySubRows; ++i) {
    // With four sub-rows, row 10 is sampled at 10.125, 10.375, 10.625 and 10.875. An odd count
    // would leave a span without an end, so one bad sub-scanline drops the whole row, before any
    // sorting is done.
    if (!CollectCrossings(band, SubScanline(y, i), c[i]) || (c[i].count & 1)) return false;
  }
  for (TScanCrossings& s : c) SortCrossings(s);
  return true;
}

// Crossings of the centre scanline of row y, sorted; false when the row is
// not to be drawn.
bool CollectCentreScanline(const CPolySides& band, int y, TScanCrossings& c) {
  // Unlike the sub-scanline version, a row without crossings already stops here.
  if (!CollectCrossings(band, y + 0.5, c) || c.count == 0 || (c.count & 1)) return false;
  SortCrossings(c);
  return true;
}

// Blends the colour once per pixel with the mean of its sub-rows. Opacity is already part of the
// coverage bytes: at opacity 200, a pixel covered in two of four sub-rows sums to 400 and is
// blended at 100.
void ResolveIntoImage(CImage32& image, CImage8& coverage, TCoverageRange& range, int y,
                      uint32_t color, TPolyFillOptions& options) {
  uint32_t* row = image.RowAddress(y);
  if (!row) return;
  if (!ResolveCoverage<kPolySubRows>(
          coverage, range, [&](int x, int g) { row[x] = BlendPixelNormal(row[x], color, g); })) {
    return;
  }
  // ResolveCoverage has clamped the range to the image width by now, so both points lie inside the
  // image.
  options.dirty.UnionPoint(range.lo, y);
  options.dirty.UnionPoint(range.hi, y);
}

// One coverage image serves all rows of a fill. If it has no memory, the result is false and
// nothing has been drawn.
template <class RowFn>
bool RunRows(CImage32& image, const CPolySides& edges, TPolyFillOptions& options, int first,
             int last, RowFn&& row) {
  CImage8 coverage(image.Width(), kPolySubRows);
  if (!coverage.Bits()) return false;
  // Resolving sums whatever bytes it finds, so leftovers would show up as coverage in the first
  // rows.
  coverage.Fill(0);
  return ForEachPolygonRow(edges, options, first, last, [&](const CPolySides& band, int y) {
    // Row functions return nothing, so a row they skip for unusable crossings still reports true
    // and does not show in the result.
    row(coverage, band, y);
    return true;
  });
}

}  // namespace

// Samples the row once, at its centre, and blends each span directly. The unused coverage
// parameter keeps the signature equal to that of FillRowEvenOddAA, so that FillPolygonRows can
// choose between them with one function pointer.
void FillRowEvenOdd(CImage32& image, CImage8&, int y, uint32_t color, int opacity,
                    TPolyFillOptions& options, const CPolySides& band) {
  TScanCrossings c;
  if (!CollectCentreScanline(band, y, c)) return;
  ForEachEvenOddSpan(c, [&](double x0, double x1) {
    DrawImageSpan(image, x0, x1, y, color, opacity, options.fractionalEnds);
    GrowBySpan(options, image.Width(), x0, x1, y);
  });
}

// Each sub-scanline draws into its own coverage row, while all of them share one range. That lets
// a single resolve at the end read and clear everything drawn for this row.
void FillRowEvenOddAA(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                      TPolyFillOptions& options, const CPolySides& band) {
  TScanCrossings c[kPolySubRows];
  if (!CollectSubScanlines(band, y, c)) return;
  TCoverageRange range;
  for (int i = 0; i < kPolySubRows; ++i) {
    ForEachEvenOddSpan(c[i], [&](double x0, double x1) {
      DrawCoverageSpan(coverage, i, x0, x1, opacity, options.fractionalEnds, range);
    });
  }
  ResolveIntoImage(image, coverage, range, y, color, options);
}

void FillRowNonZero(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                    TPolyFillOptions& options, const CPolySides& band) {
  TScanCrossings c;
  if (!CollectCentreScanline(band, y, c)) return;
  // Below full opacity the spans go through one coverage row, so a pixel
  // shared by two spans is blended once.
  const bool direct = opacity >= 255;
  TCoverageRange range;
  ForEachNonZeroSpan(c, [&](double x0, double x1) {
    if (direct) {
      DrawImageSpan(image, x0, x1, y, color, 255, options.fractionalEnds);
    } else {
      DrawCoverageSpan(coverage, 0, x0, x1, opacity, options.fractionalEnds, range);
    }
    GrowBySpan(options, image.Width(), x0, x1, y);
  });
  if (direct) return;
  uint32_t* row = image.RowAddress(y);
  // With one row the mean is the byte itself. This step also clears the coverage row for the next
  // scanline.
  ResolveCoverage<1>(coverage, range,
                     [&](int x, int g) { row[x] = BlendPixelOver(row[x], color, g); });
}

// Works like FillRowEvenOddAA with the nonzero span rule, but also grows dirty by the ends of each
// span, besides the resolved range.
void FillRowNonZeroAA(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                      TPolyFillOptions& options, const CPolySides& band) {
  TScanCrossings c[kPolySubRows];
  if (!CollectSubScanlines(band, y, c)) return;
  TCoverageRange range;
  for (int i = 0; i < kPolySubRows; ++i) {
    ForEachNonZeroSpan(c[i], [&](double x0, double x1) {
      DrawCoverageSpan(coverage, i, x0, x1, opacity, options.fractionalEnds, range);
      options.dirty.UnionPoint(FloorToPixel(x0), y);
      options.dirty.UnionPoint(CeilToPixel(x1), y);
    });
  }
  ResolveIntoImage(image, coverage, range, y, color, options);
}

bool FillPolygonRows(CImage32& image, const CPolySides& edges, uint32_t color, int opacity,
                     TPolyFillOptions& options, int first, int last) {
  const auto row = options.superSample ? FillRowEvenOddAA : FillRowEvenOdd;
  // Coverage bytes are made by a cast to uint8_t, where 256 would turn into 0.
  opacity = std::clamp(opacity, 0, 255);
  return RunRows(image, edges, options, first, last,
                 [&](CImage8& coverage, const CPolySides& band, int y) {
                   row(image, coverage, y, color, opacity, options, band);
                 });
}

bool FillPolygonRowsNonZero(CImage32& image, const CPolySides& edges, uint32_t color, int opacity,
                            TPolyFillOptions& options, int first, int last) {
  const auto row = options.superSample ? FillRowNonZeroAA : FillRowNonZero;
  // Clamping also means that anything from 255 up takes the direct path of FillRowNonZero.
  opacity = std::clamp(opacity, 0, 255);
  return RunRows(image, edges, options, first, last,
                 [&](CImage8& coverage, const CPolySides& band, int y) {
                   row(image, coverage, y, color, opacity, options, band);
                 });
}

// Even-odd fill of one outline. False when it has fewer than three points or its rows miss the
// image.
bool FillPolygon(CImage32& image, const TPolygon& points, uint32_t color, int opacity,
                 TPolyFillOptions& options) {
  CPolySides edges;
  int first, last;
  if (!PlanFill(image, {&points}, edges, first, last)) return false;
  return FillPolygonRows(image, edges, color, opacity, options, first, last);
}

// All outlines share one edge list, so the even-odd rule works across them: with an outer square
// over 0..30 and an inner one over 10..20, a row through both crosses at 0, 10, 20 and 30 and
// fills 0..10 and 20..30, leaving a hole.
bool FillPolygons(CImage32& image, const std::vector<TPolygon>& paths, uint32_t color, int opacity,
                  TPolyFillOptions& options) {
  // PlanFill would accept an empty list and plan rows from 0 on without any edges.
  if (paths.empty()) return false;
  std::vector<const TPolygon*> list;
  for (const TPolygon& p : paths) list.push_back(&p);
  CPolySides edges;
  int first, last;
  if (!PlanFill(image, list, edges, first, last)) return false;
  return FillPolygonRows(image, edges, color, opacity, options, first, last);
}

// Differs from FillPolygon where an outline overlaps itself: the centre of a five-pointed star
// drawn in one stroke is filled here and left open there.
bool FillPolygonNonZero(CImage32& image, const TPolygon& points, uint32_t color, int opacity,
                        TPolyFillOptions& options) {
  CPolySides edges;
  int first, last;
  if (!PlanFill(image, {&points}, edges, first, last)) return false;
  return FillPolygonRowsNonZero(image, edges, color, opacity, options, first, last);
}

}  // namespace gesk
