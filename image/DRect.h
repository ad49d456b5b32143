#pragma once

namespace gesk {

// Bounds of doubles grown point by point; empty while a size is negative.
struct DRECT {
  double x = 0;
  double y = 0;
  double width = -1;
  double height = -1;

  bool IsEmpty() const { return width < 0 || height < 0; }

  // The first point makes a rectangle of size 0; later points grow it so
  // that px lies in [x, x + width] and py in [y, y + height].
  void UnionPoint(double px, double py) {
    if (IsEmpty()) {
      x = px, y = py, width = 0, height = 0;
      return;
    }
    if (px < x) width += x - px, x = px;
    if (py < y) height += y - py, y = py;
    if (px > x + width) width = px - x;
    if (py > y + height) height = py - y;
  }
};

}  // namespace gesk
