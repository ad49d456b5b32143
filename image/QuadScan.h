#pragma once

#include <cstdint>

namespace gesk {

// Corners of a quadrilateral with the source position each one shows.
struct TQuadVertex {
  double x = 0, y = 0;  // target position
  double u = 0, v = 0;  // source position
};

struct TQuadPoints {
  static constexpr int kMax = 4;
  int32_t count = 0;
  TQuadVertex vertex[kMax];

  void Clear() { count = 0; }
  // False, nothing changed, when four vertices are held already.
  bool Add(double x, double y, double u, double v);
  int Count() const { return count; }
  void GetXY(int i, double& x, double& y) const {
    x = vertex[i].x;
    y = vertex[i].y;
  }
  const TQuadVertex& GetVertex(int i) const { return vertex[i]; }
};

// Edges between vertices of a TQuadPoints, crossed by scanlines.
struct TQuadEdges {
  static constexpr int kMax = 4;
  struct TEdge {
    const TQuadVertex* a = nullptr;
    const TQuadVertex* b = nullptr;
  };
  int32_t count = 0;
  TEdge edge[kMax];

  void Clear() { count = 0; }
  // False, nothing changed, when the list is full.
  bool Add(const TQuadVertex* a, const TQuadVertex* b);
  int Count() const { return count; }
  // Where edge i meets the scanline y + 0.00123456789, with the source
  // position interpolated there; false for a horizontal edge or a miss.
  bool CrossScanline(int i, double y, double& x, double& u, double& v) const;
};

// One row of a scanned quad: pixels x0 .. x1 - 1 of row y, the source
// position at the centre of pixel x0 and its step per pixel, in 16.16 fixed
// point. The positions are 64-bit, so sources wider than 32767 pixels are
// addressed correctly; a position beyond 2^24 pixels is held there (it lies
// outside every image).
struct TQuadSpan {
  int32_t y = 0, x0 = 0, x1 = 0;
  int64_t u = 0, v = 0, du = 0, dv = 0;
};

// The rows of a textured quad in a width x height target. The rows run from
// the smallest to the largest vertex y (each truncated, held in the target);
// the edges join each vertex to the next and the last to the first. A row
// takes the first two edge crossings at its middle (y + 0.5), ordered by x,
// and is skipped with fewer or when both meet at one x; the part left of
// column 0 is cut off with the source position advanced, the part right of
// the target dropped. With `halfBack` the positions are moved back by half a
// pixel, for bilinear samples. False, nothing scanned, for fewer than three
// vertices.
class CQuadScan {
 public:
  CQuadScan(const TQuadPoints& quad, int32_t width, int32_t height, bool halfBack);
  bool IsValid() const { return quad_.Count() >= 3; }
  int32_t FirstRow() const { return top_; }
  int32_t LastRow() const { return bottom_; }
  // False when the row has no pixels.
  bool Row(int32_t y, TQuadSpan& span) const;

 private:
  const TQuadPoints& quad_;
  TQuadEdges edges_;
  int32_t width_, top_ = 0, bottom_ = -1;
  bool halfBack_;
};

// A 16.16 position stepped along a span, held within 2^24 pixels so that
// samplers reading pixel (p >> 16) never wrap.
inline int64_t HoldFixed16(int64_t p) {
  constexpr int64_t kLimit = int64_t(1) << 40;
  return p < -kLimit ? -kLimit : p > kLimit ? kLimit : p;
}

// Calls each(span) for every row of the quad that has pixels; false for
// fewer than three vertices.
template <class F>
bool ScanQuad(const TQuadPoints& quad, int32_t width, int32_t height, bool halfBack, F&& each) {
  const CQuadScan scan(quad, width, height, halfBack);
  if (!scan.IsValid()) return false;
  TQuadSpan span;
  for (int32_t y = scan.FirstRow(); y <= scan.LastRow(); ++y)
    if (scan.Row(y, span)) each(span);
  return true;
}

}  // namespace gesk
