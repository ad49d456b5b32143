#pragma once

// Scanline polygon fill into a plain 32-bit image. Rows are sampled at the
// pixel centre (y + 0.5), or on four sub-scanlines when the options ask for
// anti-aliasing; the options' dirty rectangle grows to cover what changed.

#include <cstdint>
#include <vector>

#include "image/PolySides.h"

namespace gesk {

class CImage8;
class CImage32;

using TPolygon = std::vector<Vector2d>;

// Even-odd fill of one closed outline. False, nothing drawn, for fewer than
// 3 points or an outline wholly above or below the image.
bool FillPolygon(CImage32& image, const TPolygon& points, uint32_t color, int opacity,
                 TPolyFillOptions& options);
// Even-odd over all sub-paths together, so overlaps and inner paths make
// holes. Any sub-path with fewer than 3 points fails the whole call.
bool FillPolygons(CImage32& image, const std::vector<TPolygon>& paths, uint32_t color, int opacity,
                  TPolyFillOptions& options);
// Non-zero winding fill of one closed outline.
bool FillPolygonNonZero(CImage32& image, const TPolygon& points, uint32_t color, int opacity,
                        TPolyFillOptions& options);

// Row drivers over rows first..last (inside the image) of a full edge list.
bool FillPolygonRows(CImage32& image, const CPolySides& edges, uint32_t color, int opacity,
                     TPolyFillOptions& options, int first, int last);
bool FillPolygonRowsNonZero(CImage32& image, const CPolySides& edges, uint32_t color, int opacity,
                            TPolyFillOptions& options, int first, int last);

// One row from the prepared edges of its band. coverage is the zeroed
// width x 4 work image of the anti-aliased and translucent routines; they
// leave it zeroed again. A row with 256 or an odd number of crossings on
// any of its scanlines is left untouched.
void FillRowEvenOdd(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                    TPolyFillOptions& options, const CPolySides& band);
void FillRowEvenOddAA(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                      TPolyFillOptions& options, const CPolySides& band);
void FillRowNonZero(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                    TPolyFillOptions& options, const CPolySides& band);
void FillRowNonZeroAA(CImage32& image, CImage8& coverage, int y, uint32_t color, int opacity,
                      TPolyFillOptions& options, const CPolySides& band);

}  // namespace gesk
