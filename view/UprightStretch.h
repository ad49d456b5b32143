#pragma once

// The canvas view's smooth reduction of the work image into its picture
// while the view is neither turned nor mirrored: the bilinear pixels
// TransformImageRect gives at angle 0, with the source column and weight of
// every target column found once per call and the mix done two pixels at a
// time, eight where the processor has 256-bit vectors, sixteen where it
// has 512-bit ones.

#include <cstdint>
#include <vector>

#include "image/NRect.h"

namespace gesk {

class CImage32;

// What TransformImageRect(target, rect, source, 0, scale, true, 1, 1, cx,
// cy) draws. False, drawing nothing, when the steps at that scale are not
// those of an upright copy (the caller then takes the general transform).
bool StretchUprightBilinear(CImage32& target, const NRECT& rect, const CImage32& source,
                            double scale, double cx, double cy);

// The same over a source that is a window of the plane the steps are found
// in, its pixel (0, 0) at (sourceX, sourceY) there: a target pixel whose
// four plane pixels do not all lie in the window draws nothing.
bool StretchUprightBilinear(CImage32& target, const NRECT& rect, const CImage32& source,
                            double scale, double cx, double cy, int sourceX, int sourceY);

// Whether StretchUprightBilinear into a target of that size draws the same
// target pixels from a plane of planeW x planeH pixels as from its window,
// each from the same plane pixels: every column and row of the target
// reads two plane columns and rows that both lie in the window exactly
// where they both lie in the plane. False where the steps are not those of
// an upright copy.
bool UprightReadsSameInWindow(int targetWidth, int targetHeight, double scale, double cx, double cy,
                              int planeW, int planeH, const NRECT& window);

// The source rows StretchUprightBilinear(target, ..., scale, cx, cy) mixes
// for a target of that size: Row(row) is the upper of the two that target
// row `row` mixes (the lower is the next one); the row draws nothing unless
// both lie in the source.
struct TUprightRows {
  int64_t v0, dv;  // 16.16
  int64_t Row(int row) const { return (v0 + dv * row) >> 16; }
};
// StretchUprightBilinear's columns for a target of that size, the
// target columns [x, x + w) (inside it) and a source that wide whose pixel 0
// lies at column sourceX of the plane: found once, for many calls over
// rows of those columns. False when the steps at that scale are not those
// of an upright copy.
struct TUprightColumns {
  int targetWidth = 0, targetHeight = 0, x = 0, w = 0, sourceWidth = 0, sourceX = 0;
  double scale = 0, cx = 0, cy = 0;
  bool upright = false, wide = false;
  // The columns the wide mix takes at a time: 16 or 8.
  int group = 0;
  int64_t v0 = 0, dvY = 0;  // 16.16
  // Columns [first, last) read inside the source; [first, wideEnd) are
  // mixed a group at a time, those before wideLoaded from two whole loads
  // of a group's width each, the rest from loads masked at the row's end.
  int first = 0, last = 0, wideEnd = 0, wideLoaded = 0;
  std::vector<int> column;
  std::vector<uint8_t> fraction;
  // Per column of the wide mix: (256 - fraction) | (fraction + 1) << 16.
  std::vector<uint32_t> spans;
  // Per group of columns: where their left and right source pixels lie in
  // the two loads at the first one's column.
  std::vector<uint8_t> pick;
  std::vector<uint8_t> used;
};
bool FindUprightColumns(TUprightColumns& into, int targetWidth, int targetHeight, int x, int w,
                        double scale, double cx, double cy, int sourceWidth, int sourceX);

// Target rows [y, y + h) as StretchUprightBilinear(target, NRECT(x, y, w,
// h), source, scale, cx, cy, sourceX, sourceY) draws them with the
// columns found (nothing where they are not upright). Images of other
// sizes than those the columns were found for are drawn as that call does.
void StretchUprightRows(CImage32& target, int y, int h, const CImage32& source, int sourceY,
                        const TUprightColumns& columns);

TUprightRows UprightSourceRows(int targetWidth, int targetHeight, double scale, double cx,
                               double cy);

}  // namespace gesk
