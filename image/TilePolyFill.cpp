/*
 * Fills polygons on tiled images of three depths and holds the span and pixel writes that do the
 * drawing. A fill turns its outlines into one edge list, cuts the rows to the image and hands them
 * to FillRows, which draws each row through PlainRow or SampledRow. These collect and sort the
 * crossings, let the rule type pick the inside gaps and draw through TileFillOps, which leads to
 * the span and pixel functions at the end. The caller's options travel by reference and gather the
 * changed area in options.dirty.
 */
#include "image/TilePolyFill.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "image/BlendPixel.h"
#include "image/Image8.h"
#include "image/PolyCoverage.h"
#include "image/PolyScan.h"
#include "image/RowCompositors.h"

namespace gesk {

namespace {

// Serves the pixel functions of the other depths too. Their masks with kSide - 1 need it to be a
// power of two.
constexpr int kSide = CImageTile32::kTileSide;

bool RowInImage(int y, int height) {
  // A negative y turns into a huge unsigned value (-1 becomes 4294967295), so one comparison
  // checks both ends. The pixel functions use it for columns with the width.
  return static_cast<unsigned>(y) < static_cast<unsigned>(height);
}

// Orders the ends and holds them inside [0, width - 1]; false when the span
// lies wholly outside.
bool ClampWholeSpan(int width, int& x0, int& x1) {
  if (x1 < x0) std::swap(x0, x1);
  if (x1 < 0 || x0 >= width) return false;
  // With a width of 100, the ends 120 and -5 come out as 0..99.
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width - 1);
  return true;
}

// Loads pixels x0..x1 of row y into the row buffer, lets write change the
// buffer and stores the same pixels back.
template <class TTile, class WriteFn>
bool ThroughRowBuffer(TTile& image, int x0, int x1, int y, WriteFn&& write) {
  const int count = x1 - x0 + 1;
  // The writers blend with what the buffer holds, so the pixels are loaded first. Only x0..x1 are
  // valid in it, and write must stay within them.
  image.LoadRow(x0, y, count);
  write();
  image.StoreRow(x0, y, count);
  return true;
}

// Loads the whole pixels that a fractional span touches: 2.5..7.25 loads pixels 2..7. The span
// callback still gets the fractional ends, put in order but not cut to the image, because the end
// pixels are weighted by them.
template <class TTile, class SpanFn>
bool FractionalSpan(TTile& image, double x0, double x1, int y, SpanFn&& span) {
  if (!RowInImage(y, image.Height())) return false;
  if (x1 < x0) std::swap(x0, x1);
  const int w = image.Width();
  if (x1 < 0 || x0 >= w) return false;
  const int first = std::max(TruncToPixel(x0), 0);
  const int last = std::min(TruncToPixel(x1), w - 1);
  return ThroughRowBuffer(image, first, last, y, [&] { span(x0, x1); });
}

// What each depth draws with.
template <class TTile>
struct TileFillOps;

// Maps the fill's three drawing steps to the functions for one depth: Span takes fractional ends,
// WholeSpan takes inclusive pixel ends, and Pixel takes one pixel with its coverage.
template <>
struct TileFillOps<CImageTile32> {
  using Value = uint32_t;
  static bool Span(CImageTile32& im, double x0, double x1, int y, Value v, int op) {
    return BlendHSpanAA(im, x0, x1, y, v, op);
  }
  static bool WholeSpan(CImageTile32& im, int x0, int x1, int y, Value v, int op) {
    return BlendHSpan(im, x0, x1, y, v, op);
  }
  static void Pixel(CImageTile32& im, int x, int y, Value v, int coverage) {
    im.BlendPixel(x, y, v, static_cast<uint8_t>(coverage));
  }
};

template <>
struct TileFillOps<CImageTile8> {
  using Value = uint8_t;
  static bool Span(CImageTile8& im, double x0, double x1, int y, Value v, int op) {
    return DrawHSpan(im, x0, x1, y, v, op);
  }
  static bool WholeSpan(CImageTile8& im, int x0, int x1, int y, Value v, int op) {
    return LerpHSpan(im, x0, x1, y, v, op);
  }
  static void Pixel(CImageTile8& im, int x, int y, Value v, int coverage) {
    LerpPixel(im, x, y, v, coverage);
  }
};

// Plain rows write the bit whatever the opacity is. Sampled rows go through Pixel, where a
// coverage below 128 leaves the bit alone, so the edge stays hard.
template <>
struct TileFillOps<CImageTile1> {
  using Value = int;
  static bool Span(CImageTile1& im, double x0, double x1, int y, Value v, int op) {
    return SetHSpanD(im, x0, x1, y, v, op);
  }
  static bool WholeSpan(CImageTile1& im, int x0, int x1, int y, Value v, int op) {
    return SetHSpan(im, x0, x1, y, v, op);
  }
  static void Pixel(CImageTile1& im, int x, int y, Value v, int coverage) {
    SetBitIfOpaque(im, x, y, v, coverage);
  }
};

// Which gaps between sorted crossings are inside.
struct TEvenOddRule {
  template <class SpanFn>
  static void Spans(const TScanCrossings& c, SpanFn&& span) {
    ForEachEvenOddSpan(c, span);
  }
};
struct TNonZeroRule {
  template <class SpanFn>
  static void Spans(const TScanCrossings& c, SpanFn&& span) {
    ForEachNonZeroSpan(c, span);
  }
};

// Adds both ends of a span on row y, rounded outwards: 2.3..7.6 adds columns 2 and 8.
void GrowDirty(TPolyFillOptions& options, double left, double right, int y) {
  options.dirty.UnionPoint(FloorToPixel(left), y);
  options.dirty.UnionPoint(CeilToPixel(right), y);
}

// A row sampled once at its top edge. False when the scanline has 256
// crossings.
template <class Rule, class TTile>
bool PlainRow(TTile& image, const CPolySides& band, int y, typename TileFillOps<TTile>::Value value,
              int opacity, TPolyFillOptions& options) {
  using Ops = TileFillOps<TTile>;
  TScanCrossings c;
  if (!CollectCrossings(band, y, c)) return false;
  // Crossings of a closed outline come in pairs. A row with an odd count is left undrawn, yet the
  // fill goes on.
  if (c.count == 0 || (c.count & 1)) return true;
  // The rules look at the gaps between neighbouring crossings, so the order must be set first.
  SortCrossings(c);
  const double width = image.Width();
  Rule::Spans(c, [&](double x0, double x1) {
    // The right end is an edge position, not a pixel index, so it is held to the width and not to
    // width - 1: in a width of 100, -5..3.5 becomes 0..3.5.
    x0 = std::max(x0, 0.0);
    x1 = std::min(x1, width);
    if (!(x0 < x1)) return;  // wholly left or right of the image
    if (options.fractionalEnds) {
      Ops::Span(image, x0, x1, y, value, opacity);
    } else {
      int X0, X1;
      // X0 and X1 are whole pixels, and WholeSpan draws both of them.
      RoundSpan(x0, x1, X0, X1);
      Ops::WholeSpan(image, X0, X1, y, value, opacity);
    }
    GrowDirty(options, x0, x1, y);
  });
  return true;
}

// A row sampled on four sub-scanlines through the coverage image, then one
// pixel operation per covered pixel. False when a sub-scanline has 256
// crossings; an unpaired last crossing is left out.
template <class Rule, class TTile>
bool SampledRow(TTile& image, CImage8& coverage, const CPolySides& band, int y,
                typename TileFillOps<TTile>::Value value, int opacity, TPolyFillOptions& options) {
  // All the sub-rows are collected before any is drawn, so a failure here leaves the coverage
  // image and the target row untouched.
  TScanCrossings c[kPolySubRows];
  for (int i = 0; i < kPolySubRows; ++i) {
    if (!CollectCrossings(band, SubScanline(y, i), c[i])) return false;
    SortCrossings(c[i]);
  }
  TCoverageRange range;
  double left = 0, right = 0;
  for (int i = 0; i < kPolySubRows; ++i) {
    Rule::Spans(c[i], [&](double x0, double x1) {
      // Has to run before DrawCoverageSpan fills the range. While the range is empty a span
      // replaces both ends, since a minimum against the initial 0 would pin left to column 0.
      // Spans 10..20 and then 8..19 give 8..20.
      left = range.Empty() ? x0 : std::min(left, x0);
      right = range.Empty() ? x1 : std::max(right, x1);
      DrawCoverageSpan(coverage, i, x0, x1, opacity, options.fractionalEnds, range);
    });
  }
  // The callback runs per pixel with its column and resolved coverage. When nothing was covered,
  // the row counts as done and the dirty area stays as it is.
  const bool inside = ResolveCoverage<kPolySubRows>(
      coverage, range, [&](int x, int g) { TileFillOps<TTile>::Pixel(image, x, y, value, g); });
  if (!inside) return true;
  // Only ends at or beyond the width are pulled back to the last column, so
  // a right end inside it still reaches the cell at the width.
  const double width = image.Width();
  // With a width of 100, a right end of 100 becomes 99, while 99.4 stays and is rounded up to 100
  // by GrowDirty.
  const auto column = [&](double v) { return v < 0 ? 0.0 : v >= width ? width - 1 : v; };
  GrowDirty(options, column(left), column(right), y);
  return true;
}

template <class Rule, class TTile>
bool FillRows(TTile& image, const CPolySides& edges, typename TileFillOps<TTile>::Value value,
              int opacity, TPolyFillOptions& options, int first, int last) {
  // One buffer serves all rows, with a line for each sub-scanline. It is made even when
  // superSample is off, so plain fills can also end in the exception below. The minimum width of 1
  // keeps a zero-width image from asking for an empty buffer.
  CImage8 coverage(std::max(image.Width(), 1), kPolySubRows);
  // Without room for the coverage rows nothing can be drawn: that is running
  // out of memory, not a polygon with nothing to fill.
  if (!coverage.Bits()) throw std::bad_alloc();
  // The span functions narrow the opacity to 8 bits, where 256 would wrap to 0 and draw nothing
  // like full opacity.
  opacity = std::clamp(opacity, 0, 255);
  coverage.Fill(0);
  const int height = image.Height();
  // The callback's result tells whether the row succeeded; false stands for too many crossings.
  // Each row works on the band of edges it is given, not on the full list.
  return ForEachPolygonRow(edges, options, first, last, [&](const CPolySides& band, int y) {
    // The rows just above and below the image are visited but can draw
    // nothing there.
    if (!RowInImage(y, height)) return true;
    return options.superSample ? SampledRow<Rule>(image, coverage, band, y, value, opacity, options)
                               : PlainRow<Rule>(image, band, y, value, opacity, options);
  });
}

// The rows of the outlines: from one above the top to one below the
// bottom, inside the image. False when there is nothing to fill.
bool PlanRows(int height, int& top, int& bottom) {
  // For a height of 100, rows -20..150 become 0..99. The callers then widen this by one row at
  // each end, so FillRows is asked for -1..100.
  top = std::max(top, 0);
  if (top >= height || bottom < 0) return false;
  bottom = std::min(bottom, height - 1);
  return true;
}

// Common path of the single-outline fills. top and bottom hold values only once AddPolygonEdges
// has succeeded, so its result is tested before PlanRows reads them.
template <class Rule, class TTile>
bool Fill(TTile& image, const TPolygon& points, typename TileFillOps<TTile>::Value value,
          int opacity, TPolyFillOptions& options) {
  const int height = image.Height();
  CPolySides edges;
  int top, bottom;
  if (!AddPolygonEdges(points, height, edges, top, bottom)) return false;
  if (!PlanRows(height, top, bottom)) return false;
  return FillRows<Rule>(image, edges, value, opacity, options, top - 1, bottom + 1);
}

// Every path of 3 or more points in one edge list; shorter ones add nothing.
template <class TTile>
bool FillPathsNonZero(TTile& image, const std::vector<TPolygon>& paths,
                      typename TileFillOps<TTile>::Value value, int opacity,
                      TPolyFillOptions& options) {
  const int height = image.Height();
  // The edges of all paths share one list so that their windings add up on each scanline. Filling
  // path by path would paint over the holes.
  CPolySides edges;
  int top = 0, bottom = 0;
  bool any = false;
  for (const TPolygon& p : paths) {
    int t, b;
    if (!AddPolygonEdges(p, height, edges, t, b)) continue;
    // The first usable path sets the range, as a minimum against the initial 0 would always start
    // at row 0. Paths over rows 40..60 and 10..50 give 10..60.
    top = any ? std::min(top, t) : t;
    bottom = any ? std::max(bottom, b) : b;
    any = true;
  }
  if (!any || !PlanRows(height, top, bottom)) return false;
  return FillRows<TNonZeroRule>(image, edges, value, opacity, options, top - 1, bottom + 1);
}

}  // namespace

bool FillPolygon(CImageTile32& image, const TPolygon& points, uint32_t color, int opacity,
                 TPolyFillOptions& options) {
  return Fill<TEvenOddRule>(image, points, color, opacity, options);
}
bool FillPolygon(CImageTile8& image, const TPolygon& points, uint8_t value, int opacity,
                 TPolyFillOptions& options) {
  return Fill<TEvenOddRule>(image, points, value, opacity, options);
}
bool FillPolygon(CImageTile1& image, const TPolygon& points, int bit, int opacity,
                 TPolyFillOptions& options) {
  return Fill<TEvenOddRule>(image, points, bit, opacity, options);
}

// Skips the planning that Fill does: first and last are used as given, and rows outside the image
// draw nothing.
bool FillPolygonRows(CImageTile32& image, const CPolySides& edges, uint32_t color, int opacity,
                     TPolyFillOptions& options, int first, int last) {
  return FillRows<TEvenOddRule>(image, edges, color, opacity, options, first, last);
}
bool FillPolygonRows(CImageTile8& image, const CPolySides& edges, uint8_t value, int opacity,
                     TPolyFillOptions& options, int first, int last) {
  return FillRows<TEvenOddRule>(image, edges, value, opacity, options, first, last);
}
bool FillPolygonRows(CImageTile1& image, const CPolySides& edges, int bit, int opacity,
                     TPolyFillOptions& options, int first, int last) {
  return FillRows<TEvenOddRule>(image, edges, bit, opacity, options, first, last);
}

bool FillPolygonNonZero(CImageTile32& image, const TPolygon& points, uint32_t color, int opacity,
                        TPolyFillOptions& options) {
  return Fill<TNonZeroRule>(image, points, color, opacity, options);
}
bool FillPolygonNonZero(CImageTile8& image, const TPolygon& points, uint8_t value, int opacity,
                        TPolyFillOptions& options) {
  return Fill<TNonZeroRule>(image, points, value, opacity, options);
}
bool FillPolygonNonZero(CImageTile1& image, const TPolygon& points, int bit, int opacity,
                        TPolyFillOptions& options) {
  return Fill<TNonZeroRule>(image, points, bit, opacity, options);
}

bool FillPolygonsNonZero(CImageTile32& image, const std::vector<TPolygon>& paths, uint32_t color,
                         int opacity, TPolyFillOptions& options) {
  return FillPathsNonZero(image, paths, color, opacity, options);
}
bool FillPolygonsNonZero(CImageTile8& image, const std::vector<TPolygon>& paths, uint8_t value,
                         int opacity, TPolyFillOptions& options) {
  return FillPathsNonZero(image, paths, value, opacity, options);
}
bool FillPolygonsNonZero(CImageTile1& image, const std::vector<TPolygon>& paths, int bit,
                         int opacity, TPolyFillOptions& options) {
  return FillPathsNonZero(image, paths, bit, opacity, options);
}

// Winding counterpart of FillPolygonRows, with the same treatment of first and last.
bool FillPolygonRowsNonZero(CImageTile32& image, const CPolySides& edges, uint32_t color,
                            int opacity, TPolyFillOptions& options, int first, int last) {
  return FillRows<TNonZeroRule>(image, edges, color, opacity, options, first, last);
}
bool FillPolygonRowsNonZero(CImageTile8& image, const CPolySides& edges, uint8_t value, int opacity,
                            TPolyFillOptions& options, int first, int last) {
  return FillRows<TNonZeroRule>(image, edges, value, opacity, options, first, last);
}
bool FillPolygonRowsNonZero(CImageTile1& image, const CPolySides& edges, int bit, int opacity,
                            TPolyFillOptions& options, int first, int last) {
  return FillRows<TNonZeroRule>(image, edges, bit, opacity, options, first, last);
}

bool BlendHSpanAA(CImageTile32& image, double x0, double x1, int y, uint32_t color, int opacity) {
  // The opacity is narrowed here without a clamp, so direct callers must keep it within 0..255.
  const TBltParamColor32 param{2, static_cast<uint8_t>(opacity), color};
  return FractionalSpan(image, x0, x1, y, [&](double a, double b) {
    BlendSpan32(param, image.RowBuffer32(), image.Width(), a, b);
  });
}

bool BlendHSpan(CImageTile32& image, int x0, int x1, int y, uint32_t color, int opacity) {
  // ClampWholeSpan changes x0 and x1 in place, so the load, the compositing and the store below
  // all use the same clamped ends. The row buffer is indexed by image column.
  if (!RowInImage(y, image.Height()) || !ClampWholeSpan(image.Width(), x0, x1)) return false;
  const TBltParamColor32 param{2, static_cast<uint8_t>(opacity), color};
  return ThroughRowBuffer(
      image, x0, x1, y, [&] { CompositeColorRow32(param, image.RowBuffer32(), x0, x1 - x0 + 1); });
}

bool DrawHSpan(CImageTile8& image, double x0, double x1, int y, uint8_t value, int opacity) {
  const TBltParamColor8 param{2, static_cast<uint8_t>(opacity), value};
  return FractionalSpan(image, x0, x1, y, [&](double a, double b) {
    BlendSpan8(param, image.RowBuffer(), image.Width(), a, b);
  });
}

bool LerpHSpan(CImageTile8& image, int x0, int x1, int y, uint8_t value, int opacity) {
  if (!RowInImage(y, image.Height()) || !ClampWholeSpan(image.Width(), x0, x1)) return false;
  const TBltParamColor8 param{2, static_cast<uint8_t>(opacity), value};
  return ThroughRowBuffer(image, x0, x1, y,
                          [&] { CompositeColorRow8(param, image.RowBuffer(), x0, x1 - x0 + 1); });
}

bool SetHSpanD(CImageTile1& image, double x0, double x1, int y, int bit, int /*opacity*/) {
  if (!RowInImage(y, image.Height())) return false;
  if (x1 < x0) std::swap(x0, x1);
  // The bit covers trunc(x1 - x0 + 1) pixels from trunc(x0); a span that
  // ends at the image's width would reach one pixel past the row, so the
  // pixels are held inside it as the 8- and 32-bit spans are.
  const int first = TruncToPixel(x0);
  // Ends 2.7 and 5.2 give trunc(3.5) = 3 pixels from column 2, which are columns 2..4.
  const int64_t count = TruncToPixel(x1 - x0 + 1);
  // The sum is made in 64 bits and capped before it is narrowed, so a far right end cannot wrap to
  // a negative column.
  int a = first, b = static_cast<int>(std::min<int64_t>(first + count - 1, INT32_MAX));
  // The count is tested first, because ClampWholeSpan would swap the reversed ends of an empty
  // span and make it a real one.
  if (count < 1 || !ClampWholeSpan(image.Width(), a, b)) return false;
  const TBltParam param{0, 255, static_cast<uint8_t>(bit & 1)};
  return ThroughRowBuffer(image, a, b, y,
                          [&] { WriteBitSpan(param, image.RowBuffer(), a, b - a + 1); });
}

bool SetHSpan(CImageTile1& image, int x0, int x1, int y, int bit, int /*opacity*/) {
  if (!RowInImage(y, image.Height()) || !ClampWholeSpan(image.Width(), x0, x1)) return false;
  // Only the lowest bit of the argument counts, so a value of 2 stores 0.
  const TBltParam param{2, 255, static_cast<uint8_t>(bit & 1)};
  return ThroughRowBuffer(image, x0, x1, y,
                          [&] { WriteBitSpan(param, image.RowBuffer(), x0, x1 - x0 + 1); });
}

void LerpPixel(CImageTile8& image, int x, int y, uint8_t value, int opacity) {
  if (!RowInImage(x, image.Width()) || !RowInImage(y, image.Height())) return;
  CImage8* tile = image.TileAtPixel(x, y);
  if (!tile) {
    // A missing tile reads 0: it is made only when the pixel becomes non-zero.
    if (BlendValue8(0, value, opacity) == 0) return;
    tile = image.GetOrCreateTile(x / kSide, y / kSide);
    // Without a tile the pixel is dropped silently.
    if (!tile) return;
  }
  // Column 300 lies in tile 300 / 128 = 2, at local column 300 & 127 = 44.
  tile->LerpPixel(x & (kSide - 1), y & (kSide - 1), value, opacity);
}

void SetBitIfOpaque(CImageTile1& image, int x, int y, int bit, int opacity) {
  if (opacity < 128) return;  // nothing is stored, so no tile is made either
  if (!RowInImage(x, image.Width()) || !RowInImage(y, image.Height())) return;
  CImage1* tile = image.TileAtPixel(x, y);
  if (!tile) {
    // A missing tile already reads as 0, so clearing a bit there needs no tile.
    if ((bit & 1) == 0) return;
    tile = image.GetOrCreateTile(x / kSide, y / kSide);
    if (!tile) return;
  }
  tile->SetBitIfOpaque(x & (kSide - 1), y & (kSide - 1), bit, opacity);
}

}  // namespace gesk
