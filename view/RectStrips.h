#pragma once

// The strips of a picture around a rect inside it.

#include <array>

#include "image/NRect.h"

namespace gesk {

// The strips of outer outside inner (which lies within it, in the same
// coordinates): above, below, left and right of it; some may be empty.
inline std::array<NRECT, 4> StripsAround(const NRECT& outer, const NRECT& inner) {
  const int bottom = inner.y + inner.height, right = inner.x + inner.width;
  const int outerBottom = outer.y + outer.height, outerRight = outer.x + outer.width;
  return {NRECT(outer.x, outer.y, outer.width, inner.y - outer.y),
          NRECT(outer.x, bottom, outer.width, outerBottom - bottom),
          NRECT(outer.x, inner.y, inner.x - outer.x, inner.height),
          NRECT(right, inner.y, outerRight - right, inner.height)};
}

// The same for a w x h picture.
inline std::array<NRECT, 4> StripsAround(int w, int h, const NRECT& inner) {
  return StripsAround(NRECT(0, 0, w, h), inner);
}

}  // namespace gesk
