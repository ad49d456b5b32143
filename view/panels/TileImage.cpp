// Repeated tiles for pattern previews.
#include "view/panels/TileImage.h"

namespace gesk {

namespace {

// Walks the target row by row and hands blend the target position with the matching tile position,
// so the callers differ only in how they lay a pixel down.
template <class Tile, class Blend>
void ForEachTilePixel(CImage32& target, const Tile& tile, Blend blend) {
  const int tw = tile.Width(), th = tile.Height();
  // An empty tile leaves the target as it is and would otherwise divide by zero below.
  if (tw <= 0 || th <= 0) return;
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) blend(x, y, x % tw, y % th);
}

}  // namespace

void TileImage32(CImage32& target, const CImage32& tile) {
  ForEachTilePixel(target, tile, [&](int x, int y, int tx, int ty) {
    target.BlendPixel(x, y, tile.GetPixel(tx, ty), 255);
  });
}

void TileImage8AsInk(CImage32& target, const CImage8& tile) {
  ForEachTilePixel(target, tile, [&](int x, int y, int tx, int ty) {
    target.BlendPixel(x, y, 0xFF000000, tile.GetPixel(tx, ty));
  });
}

void TileImage1AsInk(CImage32& target, const CImage1& tile) {
  ForEachTilePixel(target, tile, [&](int x, int y, int tx, int ty) {
    // Clear bits are skipped, so the target shows through between the ink.
    if (tile.GetBit(tx, ty)) target.BlendPixel(x, y, 0xFF000000, 255);
  });
}

}  // namespace gesk
