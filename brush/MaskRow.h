#pragma once

// Reading a selection mask (or another image) beside the target the
// rasterisers write: a span of one row copied out of the tiles, without
// touching the image's row buffer.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/ImageTile.h"

namespace gesk {

// Copies pixels [x, x + w) of row y into out[0 .. w); zero outside the
// image and over missing tiles. Positions are 64-bit so that an offset
// added to them cannot overflow. For 8- and 32-bit tiled images.
template <class TTile>
void ReadTileRow(const TTile& image, int64_t x, int64_t y, int w, typename TTile::Pixel* out) {
  constexpr int kSide = TTile::kTileSide;
  std::memset(out, 0, sizeof(*out) * static_cast<size_t>(w));
  if (y < 0 || y >= image.Height()) return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t end = std::min<int64_t>(x + w, image.Width());
  for (int64_t px = first; px < end;) {
    const int c = static_cast<int>(px / kSide);
    const int64_t stop = std::min<int64_t>(end, int64_t(c + 1) * kSide);
    if (const auto* tile = image.TileSlot(c, static_cast<int>(y / kSide))) {
      std::memcpy(out + (px - x), tile->RowAddress(static_cast<int>(y % kSide)) + (px % kSide),
                  sizeof(*out) * static_cast<size_t>(stop - px));
    }
    px = stop;
  }
}

inline void ReadMaskRow(const CImageTile8& mask, int64_t x, int64_t y, int w, uint8_t* out) {
  ReadTileRow(mask, x, y, w, out);
}

// One pixel of the mask; 0 outside it.
inline int MaskAt(const CImageTile8& mask, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return 0;
  return mask.GetPixel(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace gesk
