#pragma once

// A layer's caches read into flat vectors for exact comparisons.

#include <cstdint>
#include <vector>

#include "document/MangaLayer.h"
#include "image/MipLevels.h"
#include "support/TilePixels.h"

namespace gesk::testing_ops {

using TCaches = std::vector<std::vector<uint32_t>>;

// Every level of the layer's pyramid and, on an 8-bit layer, its screen and
// the screen's pyramid, each flattened with its size in front, into out
// (whose storage is reused).
inline void LookAtCaches(CMangaLayer& layer, TCaches& out) {
  size_t n = 0;
  const auto add = [&out, &n](const auto* image) {
    if (out.size() <= n) out.emplace_back();
    std::vector<uint32_t>& v = out[n++];
    v.clear();
    if (image) {
      v.push_back(uint32_t(image->Width()));
      v.push_back(uint32_t(image->Height()));
      testing_pixels::AppendTilePixels(*image, image->Width(), image->Height(), v);
    }
  };
  for (int k = 1; k <= kMipLevels; ++k) {
    if (layer.GetType() == kLayer32) add(layer.GetMipmap32().GetLevelTiles(k));
    if (layer.GetType() == kLayer8) add(layer.GetMipmap8().GetLevelTiles(k));
    if (layer.GetType() != kLayer32) add(layer.GetMipmap1().GetLevel8(k));
  }
  if (layer.GetType() == kLayer8) add(&layer.GetTile1());
  out.resize(n);
}

inline TCaches Caches(CMangaLayer& layer) {
  TCaches out;
  LookAtCaches(layer, out);
  return out;
}

// The caches rebuilt from the pixels alone.
inline TCaches RebuiltCaches(CMangaLayer& layer) {
  layer.RefreshAll();
  return Caches(layer);
}

}  // namespace gesk::testing_ops
