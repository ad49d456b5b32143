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
  const size_t base = out.size();
  out.resize(base + size_t(w) * size_t(h));  // zeros where no tile is
  const int inside = std::min(w, image.Width()), rows = std::min(h, image.Height());
  uint32_t* row = out.data() + base;
  for (int y = 0; y < rows; ++y, row += w)
    for (int x0 = 0; x0 < inside; x0 += kSide) {
      const auto* tile = image.TileAtPixel(x0, y);
      if (!tile) continue;
      const int x1 = std::min(inside, x0 + kSide);
      for (int x = x0; x < x1; ++x)
        row[x] = uint32_t(TTile::Depth::Get(*tile, x & (kSide - 1), y & (kSide - 1)));
    }
}

template <class TTile>
std::vector<uint32_t> TilePixels(const TTile& image, int w, int h) {
  std::vector<uint32_t> out;
  AppendTilePixels(image, w, h, out);
  return out;
}

}  // namespace gesk::testing_pixels
