#include "image/QuadScan.h"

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
    if (c == end->y) {
      x = end->x;
      u = end->u;
      v = end->v;
      return true;
    }
  }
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

}  // namespace gesk
