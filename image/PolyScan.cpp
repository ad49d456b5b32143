/*
 * Finds where a scanline meets a polygon's edges and puts the crossings in order. CollectCrossings
 * fills a TScanCrossings in edge order and SortCrossings arranges it by x; the list can be read as
 * spans only after both, as PointInPolygon does pair by pair. AddPolygonEdges builds an edge list
 * along with the row range it spans.
 */
#include "image/PolyScan.h"

namespace gesk {

bool CollectCrossings(const CPolySides& band, double y, TScanCrossings& c) {
  c.count = 0;
  const int n = band.Count();
  for (int i = 0; i < n; ++i) {
    double x;
    if (!band.CrossX(i, y, x) || x != x) continue;       // NaN: a degenerate edge
    if (c.count == kPolyMaxCrossings - 1) return false;  // this would be the 256th
    c.x[c.count] = x;
    c.winding[c.count] = band.IsDownward(i) ? 1 : -1;
    ++c.count;
  }
  return true;
}

void SortCrossings(TScanCrossings& c) {
  // Insertion sort: stable, so equal crossings keep the order of their edges.
  for (int i = 1; i < c.count; ++i) {
    const double x = c.x[i];
    const int8_t w = c.winding[i];
    int j = i;
    for (; j > 0 && c.x[j - 1] > x; --j) {
      c.x[j] = c.x[j - 1];
      c.winding[j] = c.winding[j - 1];
    }
    c.x[j] = x;
    c.winding[j] = w;
  }
}

bool AddPolygonEdges(const std::vector<Vector2d>& points, int height, CPolySides& edges, int& top,
                     int& bottom) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;
  for (int i = 0; i < n; ++i) {
    const double y = points[i].y;
    if (i == 0) {
      // The range is widened before the skip below, so it can reach outside the image and needs
      // clamping before rows are walked.
      top = bottom = TruncToPixel(y);
    } else if (y < top) {
      top = TruncToPixel(y);
    } else if (y > bottom) {
      bottom = TruncToPixel(y);
    }
    const Vector2d& a = points[i];
    const Vector2d& b = points[(i + 1) % n];
    // An edge from above the image to below it stays, because it crosses the rows between.
    if ((a.y < 0 && b.y < 0) || (a.y > height && b.y > height)) continue;
    edges.Add(&a, &b);
  }
  return true;
}

bool PointInPolygon(const std::vector<Vector2d>& points, int x, int y) {
  const int n = static_cast<int>(points.size());
  if (n < 3) return false;
  CPolySides edges;
  for (int i = 0; i < n; ++i) edges.Add(&points[i], &points[(i + 1) % n]);
  edges.Prepare();
  TScanCrossings c;
  // For a square from 0 to 10, y = 0 is sampled at about 0.00123 and hits, while y = 10 falls past
  // the lower ends and misses.
  if (!CollectCrossings(edges, y, c) || c.count == 0 || (c.count & 1)) return false;
  SortCrossings(c);
  for (int k = 0; k + 1 < c.count; k += 2) {
    if (c.x[k] <= x && x <= c.x[k + 1]) return true;
  }
  return false;
}

}  // namespace gesk
