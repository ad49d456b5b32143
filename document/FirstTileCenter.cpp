/*
 * Finds a spot where a layer has pixel storage: the centre of its first present tile, row by row
 * from the top.
 */
#include "document/FirstTileCenter.h"

#include "document/LayerTiles.h"

namespace gesk {

namespace {

template <class TTiles>
bool FirstTile(const TTiles& tiles, int32_t& x, int32_t& y) {
  for (int row = 0; row < tiles.TileRows(); ++row)
    for (int col = 0; col < tiles.TileCols(); ++col)
      if (tiles.TileSlot(col, row) != nullptr) {
        // Column 2 gives 2 * 128 + 64 = 320, counted from the layer's own corner.
        x = col * 128 + 64;
        y = row * 128 + 64;
        return true;
      }
  return false;
}

}  // namespace

void FindFirstTileCenter(const CMangaLayer& layer, int32_t& x, int32_t& y) {
  // Stays 0, 0 when no tile is present.
  x = y = 0;
  VisitLayerTiles(layer, [&](const auto& tiles) { FirstTile(tiles, x, y); });
}

}  // namespace gesk
