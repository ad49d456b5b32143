#pragma once

#include <cstddef>
#include <cstring>

namespace gesk {

// Whether two tiled images are alike to the byte: the same size, the same
// tiles present, and every byte of each (past the image's edge too).
template <class TTiles>
bool SameTileBytes(const TTiles& a, const TTiles& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c) {
      const auto *ta = a.GetTile(c, r), *tb = b.GetTile(c, r);
      if (!ta != !tb) return false;
      if (ta && std::memcmp(ta->Bits(), tb->Bits(), size_t(ta->Stride()) * ta->Height()) != 0)
        return false;
    }
  return true;
}

}  // namespace gesk
