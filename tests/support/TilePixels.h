#pragma once

// Tiled images read into flat vectors for exact comparisons: every pixel a
// tile at a time, as GetPixel gives it (0 outside the image and over a
// missing tile), without a lookup and a reallocation per pixel.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gesk::testing_pixels {

// Appends the pixels of the w x h rect at the image's origin, row by row;
// w and h may reach past the image.
template <class TTile>
void AppendTilePixels(const TTile& image, int w, int h, std::vector<uint32_t>& out) {
  constexpr int kSide = TTile::kTileSide;
  if (w <= 0 || h <= 0) return;
  out.reserve(out.size() + size_t(w) * size_t(h));
  const int inside = std::min(w, image.Width());
  for (int y = 0; y < h; ++y) {
    for (int x0 = 0; x0 < inside; x0 += kSide) {
      const int x1 = std::min(inside, x0 + kSide);
      const auto* tile = image.TileAtPixel(x0, y);
      if (!tile) {
        out.insert(out.end(), size_t(x1 - x0), 0u);
        continue;
      }
      for (int x = x0; x < x1; ++x)
        out.push_back(uint32_t(TTile::Depth::Get(*tile, x & (kSide - 1), y & (kSide - 1))));
    }
    if (inside < w) out.insert(out.end(), size_t(w - std::max(inside, 0)), 0u);
  }
}

template <class TTile>
std::vector<uint32_t> TilePixels(const TTile& image, int w, int h) {
  std::vector<uint32_t> out;
  AppendTilePixels(image, w, h, out);
  return out;
}

}  // namespace gesk::testing_pixels
