// Transparency test of tiled 32-bit images (TileTransparency.h).

#include "image/TileTransparency.h"

#include <algorithm>

namespace gesk {

// Walks the tiles row by row and stops at the first missing tile or the first pixel whose top
// byte, the alpha, is not 0xFF.
bool CImageTile32HasTransparency(const CImageTile32& image) {
  constexpr int kSide = CImageTile32::kTileSide;
  for (int row = 0; row < image.TileRows(); ++row) {
    // Tiles on the bottom edge can reach past the image; their surplus rows must not count.
    const int h = std::min(kSide, image.Height() - row * kSide);
    for (int col = 0; col < image.TileCols(); ++col) {
      const CImage32* tile = image.GetTile(col, row);
      if (tile == nullptr) return true;
      const int w = std::min(kSide, image.Width() - col * kSide);
      for (int y = 0; y < h; ++y) {
        const uint32_t* p = tile->PixelAddress(0, y);
        for (int x = 0; x < w; ++x)
          if ((p[x] >> 24) != 0xFF) return true;
      }
    }
  }
  return false;
}

}  // namespace gesk
