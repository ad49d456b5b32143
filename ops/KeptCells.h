#pragma once

// Tiles of an image copied aside before a change, and moved back if the
// change runs out of memory part way: putting them back moves tiles and so
// needs no memory of its own.

#include <cstdint>
#include <cstring>
#include <new>

namespace gesk {

// Copies the tiles of the cells `which(col, row)` names into kept, sized
// like from first; std::bad_alloc when memory runs out (from is untouched).
template <class TTiles, class TWhich>
void KeepCells(const TTiles& from, TTiles& kept, TWhich which) {
  constexpr size_t kBytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  if (!kept.Resize(from.Width(), from.Height())) throw std::bad_alloc();
  for (int32_t row = 0; row < from.TileRows(); ++row)
    for (int32_t col = 0; col < from.TileCols(); ++col)
      if (which(col, row))
        if (const auto* tile = from.GetTile(col, row))
          std::memcpy(kept.GetOrCreateTileForOverwrite(col, row)->Bits(), tile->Bits(), kBytes);
}

// Moves the kept tiles of the same cells back into image; a cell kept
// without a tile goes back to none.
template <class TTiles, class TWhich>
void PutBackCells(TTiles& kept, TTiles& image, TWhich which) {
  for (int32_t row = 0; row < image.TileRows(); ++row)
    for (int32_t col = 0; col < image.TileCols(); ++col)
      if (which(col, row)) image.PutTile(col, row, kept.TakeTile(col, row));
}

}  // namespace gesk
