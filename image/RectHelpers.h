#pragma once

#include <vector>

#include "image/NRect.h"

namespace gesk {

// How SubtractRect found a and b.
enum TSubtractCode : int {
  kSubtractEmptyB = 0,      // b empty: a appended
  kSubtractEqual = 1,       // a equals b: nothing appended
  kSubtractApart = 2,       // no overlap: a appended
  kSubtractInside = 3,      // b inside a: a appended
  kSubtractTwoCorners = 4,  // three pieces
  kSubtractOneCorner = 5,   // two pieces
  kSubtractOneSide = 6,     // one piece
  kSubtractCovered = 7,     // b reaches over a on every side: a appended
};

// Appends to the list rectangles that together cover the part of a outside
// b (a coarse cover: where b lies inside a, or covers it, a itself is
// appended). Pieces may have a zero or negative size; callers skip those.
// False only when a equals b (nothing appended).
bool SubtractRect(const NRECT& a, const NRECT& b, std::vector<NRECT>& list, int& code);

// The largest size with the content's aspect ratio that fits the box, as a
// rectangle at (0, 0).
void FitAspectRect(int boxW, int boxH, int contentW, int contentH, NRECT& out);

// Width and height of the axis-aligned box around the rect's size turned by
// the angle (radians) about its centre.
void RotatedRectExtent(const NRECT& rect, double angle, double& width, double& height);

}  // namespace gesk
