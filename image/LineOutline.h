#pragma once

// Outlines of lines of constant width: the closed outline of an open
// polyline and the two edges of a band along a closed polygon (a frame).

#include <vector>

#include "image/Vector2.h"

namespace gesk {

// The closed outline of an open polyline of constant width: 2n points, one
// side (offset +width/2 along the +90 degree normals) in order, then the
// other side back. Inner points take the crossing of the two offset
// segments; where those are parallel, or as good as (the sine of their
// angle below 1e-9, so that three collinear points on a slope do not put
// the joint far away), the point moved along its first segment's normal
// (the second's when the first has no length). Nothing happens for fewer
// than 2 points.
void BuildLineOutline(std::vector<Vector2d>& out, const std::vector<Vector2d>& points,
                      double width);

// The two edges of a band along a closed polygon.
class CShape2 {
 public:
  std::vector<std::vector<Vector2d>> outlines;

  // Replaces `outlines` by two point lists, joints as in BuildLineOutline.
  // inner: the band lies inside the polygon whatever its winding; list 0 is
  // the polygon offset by width, list 1 the polygon itself. Otherwise the
  // band is centred on the polygon: lists at +width/2 and -width/2.
  void SetFrame(const std::vector<Vector2d>& polygon, double width, bool inner);
};

// The winding of a polygon from the signs of the cross products of its
// consecutive edge pairs (wrapping): 1 when their sum is negative
// (anticlockwise on screen), -1 when positive, 0 when zero or for fewer
// than 3 points.
int PolygonOrientation(const std::vector<Vector2d>& points);

}  // namespace gesk
