#pragma once

// The ten-layer A4 page of the document benchmarks: three 32-bit, four
// 8-bit and three 1-bit layers, most tiles allocated, the first holding the
// comic page.

#include <algorithm>
#include <cstdint>

#include "base/CrtRandom.h"
#include "bench/fileio/ComicPage.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"

namespace gesk {

// Seeded strokes and fills over the whole tile grid: a tile is left out one
// time in eight, the rest hold flat areas crossed by a few strokes.
template <class TTiles, class Value>
inline void PaintLayer(TTiles& tiles, uint32_t seed, Value value) {
  CrtSrand(seed);
  for (int row = 0; row < tiles.TileRows(); ++row) {
    for (int col = 0; col < tiles.TileCols(); ++col) {
      if (CrtRand() % 8 == 0) continue;
      const int x0 = col * 128, y0 = row * 128;
      const int fill = CrtRand() % 4;
      const int slope = CrtRand() % 7 - 3, offset = CrtRand() % 128;
      for (int y = y0; y < std::min(y0 + 128, tiles.Height()); ++y) {
        for (int x = x0; x < std::min(x0 + 128, tiles.Width()); ++x) {
          const int stroke = ((x - x0) * slope + (y - y0) * 2 + offset) % 48;
          if (stroke >= 0 && stroke < 4)
            tiles.SetPixel(x, y, value(3, x, y));
          else if (fill != 0)
            tiles.SetPixel(x, y, value(fill, x, y));
        }
      }
    }
  }
}

inline void PaintTenLayerPage(CMangaEngine& document) {
  document.ResetDocument(kWidth, kHeight);
  int32_t index = -1;
  for (int i = 0; i < 10; ++i) {
    CMangaLayer* layer = i < 3   ? document.InsertLayer32(index)
                         : i < 7 ? document.InsertLayer8(index)
                                 : document.InsertLayer1(index);
    const uint32_t seed = 17u + uint32_t(i);
    if (i == 0) {
      CImageTile32& t = layer->GetTile32();
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) t.SetPixel(x, y, PagePixel(x, y));
    } else if (i < 3) {
      PaintLayer(layer->GetTile32(), seed, [](int k, int x, int) {
        return k == 3 ? 0xFF000000u : 0xFF000000u | uint32_t(k * 0x304050 + x % 7);
      });
    } else if (i < 7) {
      PaintLayer(layer->GetTile8(), seed,
                 [](int k, int x, int y) { return uint8_t(k == 3 ? 255 : 40 * k + (x + y) % 9); });
    } else {
      PaintLayer(layer->GetTile1(), seed, [](int, int, int) { return uint8_t(1); });
    }
    layer->RefreshAll();
  }
}

}  // namespace gesk
