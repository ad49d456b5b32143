#pragma once

// Reading a selection mask beside the target the rasterisers write: a span
// of one row copied out of the mask's tiles, without its row buffer.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/ImageTile.h"

namespace gesk {

// Copies pixels [x, x + w) of row y into out[0 .. w); zero outside the mask
// and over missing tiles. Positions are 64-bit so that an offset added to
// them cannot overflow.
inline void ReadMaskRow(const CImageTile8& mask, int64_t x, int64_t y, int w, uint8_t* out) {
  constexpr int kSide = CImageTile8::kTileSide;
  std::memset(out, 0, static_cast<size_t>(w));
  if (y < 0 || y >= mask.Height()) return;
  const int64_t first = std::max<int64_t>(x, 0);
  const int64_t end = std::min<int64_t>(x + w, mask.Width());
  for (int64_t px = first; px < end;) {
    const int c = static_cast<int>(px / kSide);
    const int64_t stop = std::min<int64_t>(end, int64_t(c + 1) * kSide);
    if (const CImage8* tile = mask.TileSlot(c, static_cast<int>(y / kSide))) {
      std::memcpy(out + (px - x), tile->RowAddress(static_cast<int>(y % kSide)) + (px % kSide),
                  static_cast<size_t>(stop - px));
    }
    px = stop;
  }
}

// One pixel of the mask; 0 outside it.
inline int MaskAt(const CImageTile8& mask, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return 0;
  return mask.GetPixel(static_cast<int>(x), static_cast<int>(y));
}

}  // namespace gesk
