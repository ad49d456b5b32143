#pragma once

#include <vector>

#include "image/PixelValue.h"
#include "image/Vector2.h"

namespace gesk {

struct TGuidePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TGuidePoint&, const TGuidePoint&) = default;
};

// What the rubber-band guides need of a window: solid one-pixel lines, an
// ellipse outline in a box and a polyline, in window pixels. The view
// implements it on its window; nothing drawn is saved, so a guide is erased
// by repainting.
class CGuidePainter {
 public:
  virtual ~CGuidePainter() = default;
  virtual void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) = 0;
  virtual void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) = 0;
  virtual void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) = 0;
};

inline constexpr Pixel32 kGuideBlack = 0xFF000000;
inline constexpr Pixel32 kGuideWhite = 0xFFFFFFFF;

// Each guide is a black shape with a white twin one pixel beside it (below
// for flat shapes, right of steep ones), visible on any background without
// an XOR mode.
void DrawGuideLine(CGuidePainter& painter, int x0, int y0, int x1, int y1);
void DrawGuideRect(CGuidePainter& painter, int x, int y, int width, int height);
void DrawGuideEllipse(CGuidePainter& painter, int x0, int y0, int x1, int y1);
// White through the points moved by (+1, +1), then black through the points.
void DrawGuidePolyline(CGuidePainter& painter, const std::vector<Vector2d>& points);

}  // namespace gesk
