#pragma once

// The rectangles of the desktop's monitors, so that start-up can tell whether
// a saved window position is still on screen.

#include <vector>

#include "image/NRect.h"

namespace gesk {

class CDisplayList {
 public:
  // Empties the list and fills it from the window system, one rectangle
  // per monitor in the system's order; the system's answer.
  bool Refresh();

  int Count() const { return static_cast<int>(monitors_.size()); }
  const NRECT& At(int index) const { return monitors_[index]; }

  // True when the list is empty (no monitor found never means off screen)
  // or some monitor holds the point, right and bottom edges excluded.
  bool ContainsPoint(int x, int y) const;

 private:
  std::vector<NRECT> monitors_;
};

}  // namespace gesk
