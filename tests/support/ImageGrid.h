#pragma once

#include <vector>

#include "image/Image32.h"

namespace gesk {

// The image as rows of pixels, for whole-grid expectations.
inline std::vector<std::vector<uint32_t>> Grid(const CImage32& img) {
  std::vector<std::vector<uint32_t>> g(img.Height(), std::vector<uint32_t>(img.Width()));
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) g[y][x] = img.GetPixel(x, y);
  return g;
}

}  // namespace gesk
