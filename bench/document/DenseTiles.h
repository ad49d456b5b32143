// Tiled stores with every tile present and varied bytes, for the benchmarks
// of whole pages (a uniform tile would let pyramids and packers take a short
// cut).
#pragma once

#include <cstdint>
#include <cstring>

#include "image/ImageTile.h"

namespace gesk {

inline uint32_t DenseHash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

template <class TTile>
void FillDense(TTile& store, uint32_t seed) {
  for (int r = 0; r < store.TileRows(); ++r)
    for (int c = 0; c < store.TileCols(); ++c) {
      auto& tile = *store.GetOrCreateTile(c, r);
      uint8_t* bytes = TileDepth<typename TTile::Image>::Row(tile, 0);
      const int n = TTile::kTileRowBytes * TTile::kTileSide;
      for (int i = 0; i < n; i += 4) {
        const uint32_t h =
            DenseHash(seed + uint32_t(r * 1000 + c) * 65536u + uint32_t(i)) | 0xFF000000u;
        std::memcpy(bytes + i, &h, 4);
      }
    }
}

template <class TTile>
int64_t StoreBytes(const TTile& store) {
  return int64_t(store.CountTiles()) * TTile::kTileRowBytes * TTile::kTileSide;
}

}  // namespace gesk
