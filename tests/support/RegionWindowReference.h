#pragma once

// The target window a source region of a scaled copy reaches, worked pixel
// by pixel: every target pixel whose source span (16.16 steps, truncated)
// takes in a pixel of the region.

#include <algorithm>
#include <cstdint>

#include "image/NRect.h"

namespace gesk::testing_window {

// Target pixel p reads source pixels (step p) >> 16 up to
// (step (p + 1) - 1) >> 16 (the first alone when the step is below one).
inline void AxisWindow(int64_t a, int64_t b, int32_t source, int32_t target, int32_t& first,
                       int32_t& size) {
  first = size = 0;
  if (source <= 0 || target <= 0) return;
  const int64_t step = int64_t(double(source) / target * 65536);
  int32_t lo = -1, hi = -1;
  for (int32_t p = 0; p < target; ++p) {
    const int64_t s0 = (step * p) >> 16;
    const int64_t s1 = std::max(s0, (step * (p + 1) - 1) >> 16);
    if (s0 < b && s1 >= a) {
      if (lo < 0) lo = p;
      hi = p;
    }
  }
  if (lo >= 0) first = lo, size = hi - lo + 1;
}

inline NRECT RegionWindow(const NRECT& r, int32_t sw, int32_t sh, int32_t tw, int32_t th) {
  NRECT t;
  AxisWindow(r.x, int64_t(r.x) + r.width, sw, tw, t.x, t.width);
  AxisWindow(r.y, int64_t(r.y) + r.height, sh, th, t.y, t.height);
  return t;
}

}  // namespace gesk::testing_window
