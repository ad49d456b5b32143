/*
 * Rectangle geometry for splitting, fitting and rotation. SubtractRect sorts the position of b
 * relative to a into cases by testing which corners of b fall inside a, then appends the pieces
 * for that case. FitAspectRect compares two aspect ratios to choose the limiting side, and
 * RotatedRectExtent measures turned corners.
 */
#include "image/RectHelpers.h"

#include <cmath>
#include <cstdint>

#include "image/NumericHelpers.h"
#include "image/Vector2.h"

namespace gesk {

bool SubtractRect(const NRECT& a, const NRECT& b, std::vector<NRECT>& list, int& code) {
  // 64-bit edges keep x + width from overflowing; results are narrowed only when a piece is
  // stored.
  const int64_t ax = a.x, ay = a.y, ar = ax + a.width, ab = ay + a.height;
  const int64_t bx = b.x, by = b.y, br = bx + b.width, bb = by + b.height;
  const auto add = [&list](int64_t x, int64_t y, int64_t w, int64_t h) {
    list.push_back(
        NRECT(SaturateToInt32(x), SaturateToInt32(y), SaturateToInt32(w), SaturateToInt32(h)));
  };
  // The side pieces begin or stop at the edge of b where the full-width top or bottom piece ends,
  // so paired pieces do not overlap.
  const auto top = [&] { add(ax, ay, a.width, by - ay); };
  const auto bottom = [&] { add(ax, bb, a.width, ab - bb); };
  const auto lowerLeft = [&] { add(ax, by, bx - ax, ab - by); };
  const auto lowerRight = [&] { add(br, by, ar - br, ab - by); };
  const auto upperLeft = [&] { add(ax, ay, bx - ax, bb - ay); };
  const auto upperRight = [&] { add(br, ay, ar - br, bb - ay); };

  if (b.IsEmpty()) {
    list.push_back(a);
    code = kSubtractEmptyB;
    return true;
  }
  if (a == b) {
    code = kSubtractEqual;
    return false;
  }
  // Rectangles that merely touch are not apart here and continue to the corner tests, which can
  // yield zero-size pieces.
  if (bb < ay || br < ax || ab < by || ar < bx) {
    list.push_back(a);
    code = kSubtractApart;
    return true;
  }
  // Right and bottom edges are exclusive, so a corner of b lying on them counts as outside a.
  const auto inA = [&](int64_t px, int64_t py) {
    return ax <= px && px < ar && ay <= py && py < ab;
  };
  const bool tl = inA(bx, by), tr = inA(br, by), bl = inA(bx, bb), brc = inA(br, bb);
  if (tl && tr && bl && brc) {
    list.push_back(a);
    code = kSubtractInside;
    return true;
  }
  code = kSubtractTwoCorners;
  if (tl && tr) {
    // With a = (0, 0, 10, 10) and b = (2, 6, 4, 10) the pieces are (0, 0, 10, 6), (0, 6, 2, 4) and
    // (6, 6, 4, 4).
    top(), lowerLeft(), lowerRight();
    return true;
  }
  if (bl && brc) {
    bottom(), upperLeft(), upperRight();
    return true;
  }
  if (tl && bl) {
    add(ax, ay, bx - ax, a.height);  // left
    add(bx, ay, ar - bx, by - ay);   // top right of b.x
    add(bx, bb, ar - bx, ab - bb);   // bottom right of b.x
    return true;
  }
  if (tr && brc) {
    add(br, ay, ar - br, a.height);  // right
    add(ax, ay, br - ax, by - ay);   // top left of br
    add(ax, bb, br - ax, ab - bb);   // bottom left of br
    return true;
  }
  code = kSubtractOneCorner;
  if (tl) return top(), lowerLeft(), true;
  if (bl) return bottom(), upperLeft(), true;
  if (tr) return top(), lowerRight(), true;
  if (brc) return bottom(), upperRight(), true;

  code = kSubtractOneSide;
  if (ay < by) return top(), true;
  if (bb < ab) return bottom(), true;
  if (ax < bx) return add(ax, ay, bx - ax, a.height), true;
  if (br < ar) return add(br, ay, ar - br, a.height), true;
  // b covers a (no corner of b can lie in a here: one corner or two
  // adjacent ones were handled above, and any three include two adjacent).
  list.push_back(a);
  code = kSubtractCovered;
  return true;
}

void FitAspectRect(int boxW, int boxH, int contentW, int contentH, NRECT& out) {
  const double g = contentH == 0 ? 1.0 : double(contentW) / contentH;
  const double r = boxH == 0 ? 1.0 : double(boxW) / boxH;
  bool fitHeight;
  if (boxH > boxW)
    fitHeight = contentH <= contentW ? false : r > g;
  else
    fitHeight = contentH > contentW ? true : r > g;
  // Box 200 x 100 has ratio 2: content 300 x 200 (1.5) is limited by height and gives 150 x 100,
  // content 300 x 100 (3) by width and gives 200 x 66.
  if (fitHeight)
    out = NRECT(0, 0, TruncToInt32Saturated(boxH * g), boxH);
  else
    out = NRECT(0, 0, boxW, TruncToInt32Saturated(boxW / g));
}

void RotatedRectExtent(const NRECT& rect, double angle, double& width, double& height) {
  width = height = 0.0;
  const double hw = rect.width / 2.0, hh = rect.height / 2.0;
  for (const Vector2d corner :
       {Vector2d(-hw, -hh), Vector2d(hw, -hh), Vector2d(hw, hh), Vector2d(-hw, hh)}) {
    Vector2d p = corner;
    p.Rotate(angle);
    // The corners are centred on the origin, so the full extent is twice the largest distance from
    // an axis; a quarter turn of 100 x 50 gives about 50 x 100.
    width = std::fmax(width, 2.0 * std::fabs(p.x));
    height = std::fmax(height, 2.0 * std::fabs(p.y));
  }
}

}  // namespace gesk
