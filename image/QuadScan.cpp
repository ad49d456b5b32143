/*
 * Converts a textured quad into pixel spans with fixed-point source positions. The CQuadScan
 * constructor links the vertices into edges and finds the row range; Row then intersects one
 * scanline with those edges and derives start and step. The scan keeps a reference to the quad and
 * pointers to its vertices, so the quad must outlive it unchanged.
 */
#include "image/QuadScan.h"

#include <algorithm>
#include <cmath>

#include "image/NumericHelpers.h"
#include "image/PolySides.h"

namespace gesk {

bool TQuadPoints::Add(double x, double y, double u, double v) {
  if (count >= kMax) return false;
  vertex[count++] = TQuadVertex{x, y, u, v};
  return true;
}

bool TQuadEdges::Add(const TQuadVertex* a, const TQuadVertex* b) {
  if (count >= kMax) return false;
  edge[count++] = TEdge{a, b};
  return true;
}

bool TQuadEdges::CrossScanline(int i, double y, double& x, double& u, double& v) const {
  const TQuadVertex* p = edge[i].a;
  const TQuadVertex* q = edge[i].b;
  if (p->y == q->y) return false;
  const double c = y + kPolyCrossOffset;
  if (!((c >= p->y && c <= q->y) || (c >= q->y && c <= p->y))) return false;
  for (const TQuadVertex* end : {p, q}) {
    // A hit exactly on a vertex returns its stored values, free of interpolation rounding.
    if (c == end->y) {
      x = end->x;
      u = end->u;
      v = end->v;
      return true;
    }
  }
  // Interpolating from the smaller y gives the same result for either direction of the edge.
  if (p->y > q->y) {
    const TQuadVertex* t = p;
    p = q;
    q = t;
  }
  const double f = (c - p->y) / (q->y - p->y);
  x = p->x + (q->x - p->x) * f;
  u = p->u + (q->u - p->u) * f;
  v = p->v + (q->v - p->v) * f;
  return true;
}

namespace {

// A source position in 16.16 fixed point, truncated toward zero and held
// within 2^24 pixels (NaN gives 0).
int64_t ToFixed16(double v) {
  constexpr double kLimit = double(int64_t(1) << 40);
  const double f = v * 65536.0;
  if (!(f == f)) return 0;
  // Clamped first, since converting an out-of-range double to an integer is undefined.
  return int64_t(std::clamp(f, -kLimit, kLimit));
}

}  // namespace

CQuadScan::CQuadScan(const TQuadPoints& quad, int32_t width, int32_t height, bool halfBack)
    : quad_(quad), width_(width), halfBack_(halfBack) {
  const int n = quad.Count();
  // The row range stays 0 to -1 here, so a loop over it runs no rows.
  if (n < 3 || width <= 0 || height <= 0) return;
  double lo = quad.GetVertex(0).y, hi = lo;
  for (int i = 0; i < n; ++i) {
    edges_.Add(&quad.GetVertex(i), &quad.GetVertex((i + 1) % n));
    lo = std::min(lo, quad.GetVertex(i).y);
    hi = std::max(hi, quad.GetVertex(i).y);
  }
  top_ = std::clamp(TruncToInt32Saturated(lo), 0, height - 1);
  bottom_ = std::clamp(TruncToInt32Saturated(hi), 0, height - 1);
}

bool CQuadScan::Row(int32_t y, TQuadSpan& span) const {
  double x[2], u[2], v[2];
  int found = 0;
  // Stopping at two crossings also keeps the index within the two-element arrays.
  for (int e = 0; e < edges_.Count() && found < 2; ++e)
    if (edges_.CrossScanline(e, y + 0.5, x[found], u[found], v[found])) ++found;
  if (found < 2 || x[0] == x[1]) return false;
  const int a = x[0] < x[1] ? 0 : 1, b = 1 - a;
  double xa = x[a], ua = u[a], va = v[a];
  double xb = x[b];
  const double du = (u[b] - ua) / (xb - xa), dv = (v[b] - va) / (xb - xa);
  if (xa < 0) {
    ua += -xa * du;
    va += -xa * dv;
    xa = 0;
  }
  if (xb > width_) xb = width_;
  const int32_t first = TruncToInt32Saturated(xa);
  // Moves the source position from the span's exact left end to the centre of its first pixel: xa
  // = 2.25 gives first = 2 and a shift of 0.25 steps, xa = 2.75 one of -0.25.
  ua += (0.5 - (xa - first)) * du;
  va += (0.5 - (xa - first)) * dv;
  span.y = y;
  span.x0 = first;
  span.x1 = TruncToInt32Saturated(xb);
  span.u = ToFixed16(ua);
  span.v = ToFixed16(va);
  span.du = ToFixed16(du);
  span.dv = ToFixed16(dv);
  if (halfBack_) {
    span.u -= 0x8000;
    span.v -= 0x8000;
  }
  // Also rejects spans wholly left or right of the target, which the cuts above leave empty or
  // reversed.
  return span.x0 < span.x1;
}

}  // namespace gesk
