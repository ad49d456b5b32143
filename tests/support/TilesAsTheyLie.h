#pragma once

// A tiled store's cells as they lie, for comparing two stores tile for tile.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gesk {

// Cell by cell: none, or the tile's bytes (a tile of zeros is not a missing
// one here).
template <class TTiles>
std::vector<std::vector<uint8_t>> TilesAsTheyLie(const TTiles& tiles) {
  constexpr size_t bytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  std::vector<std::vector<uint8_t>> cells;
  for (int32_t r = 0; r < tiles.TileRows(); ++r)
    for (int32_t c = 0; c < tiles.TileCols(); ++c) {
      const auto* tile = tiles.GetTile(c, r);
      cells.emplace_back();
      if (tile) cells.back().assign(tile->Bits(), tile->Bits() + bytes);
      cells.back().push_back(tile ? 1 : 0);
    }
  return cells;
}

}  // namespace gesk
