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

}  // namespace gesk
