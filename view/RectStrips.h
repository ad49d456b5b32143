#pragma once

// The strips of a picture around a rect inside it.

#include <array>

#include "image/NRect.h"

namespace gesk {

// The strips of a w x h picture outside inner (which lies within it): above,
// below, left and right of it; some may be empty.
inline std::array<NRECT, 4> StripsAround(int w, int h, const NRECT& inner) {
  const int bottom = inner.y + inner.height, right = inner.x + inner.width;
  return {NRECT(0, 0, w, inner.y), NRECT(0, bottom, w, h - bottom),
          NRECT(0, inner.y, inner.x, inner.height), NRECT(right, inner.y, w - right, inner.height)};
}

}  // namespace gesk
