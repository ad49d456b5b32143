#pragma once

// Polygon fill, spans and pixel operations on tiled images. Rows are
// sampled at their top edge (y + 0.00123456789), or on four sub-scanlines
// with anti-aliasing; tiles are created only where something is drawn.

#include <cstdint>
#include <vector>

#include "image/ImageTile.h"
#include "image/PolyFill.h"

namespace gesk {

// Even-odd fills. False for fewer than 3 points, an outline wholly above or
// below the image, or a scanline with 256 crossings (rows drawn before it
// stay drawn); std::bad_alloc when memory for the coverage rows runs out.
bool FillPolygon(CImageTile32& image, const TPolygon& points, uint32_t color, int opacity,
                 TPolyFillOptions& options);
bool FillPolygon(CImageTile8& image, const TPolygon& points, uint8_t value, int opacity,
                 TPolyFillOptions& options);
bool FillPolygon(CImageTile1& image, const TPolygon& points, int bit, int opacity,
                 TPolyFillOptions& options);

// Row drivers over rows first..last of a full edge list (for callers that
// fill several sub-paths at once).
bool FillPolygonRows(CImageTile32& image, const CPolySides& edges, uint32_t color, int opacity,
                     TPolyFillOptions& options, int first, int last);
bool FillPolygonRows(CImageTile8& image, const CPolySides& edges, uint8_t value, int opacity,
                     TPolyFillOptions& options, int first, int last);
bool FillPolygonRows(CImageTile1& image, const CPolySides& edges, int bit, int opacity,
                     TPolyFillOptions& options, int first, int last);

// Non-zero winding fills: the gaps between crossings where the count of
// downward minus upward edges to the left is not 0 are inside, so a
// self-crossing outline is solid. A gap that starts exactly where the
// previous filled one ended starts at its whole pixel. Otherwise as the
// even-odd fills (the same rows, 256-crossing limit and options).
bool FillPolygonNonZero(CImageTile32& image, const TPolygon& points, uint32_t color, int opacity,
                        TPolyFillOptions& options);
bool FillPolygonNonZero(CImageTile8& image, const TPolygon& points, uint8_t value, int opacity,
                        TPolyFillOptions& options);
bool FillPolygonNonZero(CImageTile1& image, const TPolygon& points, int bit, int opacity,
                        TPolyFillOptions& options);
// Several outlines filled together by the winding rule (an inner outline
// running the other way round cuts a hole). Outlines of fewer than 3 points
// are left out; false when none is left or all lie above or below.
bool FillPolygonsNonZero(CImageTile32& image, const std::vector<TPolygon>& paths, uint32_t color,
                         int opacity, TPolyFillOptions& options);
bool FillPolygonsNonZero(CImageTile8& image, const std::vector<TPolygon>& paths, uint8_t value,
                         int opacity, TPolyFillOptions& options);
bool FillPolygonsNonZero(CImageTile1& image, const std::vector<TPolygon>& paths, int bit,
                         int opacity, TPolyFillOptions& options);
bool FillPolygonRowsNonZero(CImageTile32& image, const CPolySides& edges, uint32_t color,
                            int opacity, TPolyFillOptions& options, int first, int last);
bool FillPolygonRowsNonZero(CImageTile8& image, const CPolySides& edges, uint8_t value, int opacity,
                            TPolyFillOptions& options, int first, int last);
bool FillPolygonRowsNonZero(CImageTile1& image, const CPolySides& edges, int bit, int opacity,
                            TPolyFillOptions& options, int first, int last);

// Spans of row y through the image's row buffer; false when y is outside
// the image or the span misses it. Fractional ends weight the end pixels
// by their covered part; whole-pixel spans cover x0..x1 (either order).
bool BlendHSpanAA(CImageTile32& image, double x0, double x1, int y, uint32_t color, int opacity);
bool BlendHSpan(CImageTile32& image, int x0, int x1, int y, uint32_t color, int opacity);
bool DrawHSpan(CImageTile8& image, double x0, double x1, int y, uint8_t value, int opacity);
bool LerpHSpan(CImageTile8& image, int x0, int x1, int y, uint8_t value, int opacity);
// The bit goes over trunc(x1 - x0 + 1) pixels from trunc(x0), held inside
// the row. The opacity of the 1-bit spans has no effect.
bool SetHSpanD(CImageTile1& image, double x0, double x1, int y, int bit, int opacity);
bool SetHSpan(CImageTile1& image, int x0, int x1, int y, int bit, int opacity);

// Pixels; ignored outside the image. A tile is created only for a non-zero
// value (a set bit); an existing tile also takes a zero.
void LerpPixel(CImageTile8& image, int x, int y, uint8_t value, int opacity);
// Stores the bit when the opacity is 128 or more.
void SetBitIfOpaque(CImageTile1& image, int x, int y, int bit, int opacity);

}  // namespace gesk
