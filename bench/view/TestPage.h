#pragma once

// The canvas benchmarks' page: A4 at 600 dpi (4961 x 7016) with ten layers
// of every kind a comic page holds: an 8-bit paper tone, a 32-bit colour
// layer with a multiply layer clipped to it, an 8-bit halftone, 1-bit line
// art, a 32-bit base with an 8-bit mask above it, a 32-bit screen layer,
// more 1-bit line art and a vector layer of panel-sized rectangles. Raster
// layers hold every other tile, in a checkerboard shifted per layer, with
// their pyramids built.

#include <cstdint>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/TileBlit.h"

namespace gesk {
namespace testpage {

constexpr int kW = 4961, kH = 7016, kLayers = 10;

inline uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

template <class TTile, class FillTile>
void FillHalf(TTile& store, int layer, FillTile fill) {
  for (int r = 0; r < store.TileRows(); ++r)
    for (int c = 0; c < store.TileCols(); ++c)
      if ((c + r + layer) % 2 == 0) fill(*store.GetOrCreateTile(c, r), c * 131 + r * 7919 + layer);
}

struct TPage {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};

  TPage() {
    system.SetCheckerBackground(false);
    engine.ResetDocument(kW, kH);
    for (int i = 0; i < kLayers; ++i) {
      CMangaLayer& layer = *engine.GetLayers().Add();
      layer.SetDocument(&engine);
      layer.SetSize(kW, kH);
      TMangaLayerProp& p = layer.GetProperties();
      p.color = 0xFF000000u | Hash(i) >> 8;
      p.alpha = uint8_t(255 - 12 * i);
      switch (i) {
        case 0:
        case 3:
        case 6:
          Fill8(layer, i);
          if (i == 3) layer.SetHalftone(1, 60, true);
          if (i == 6) p.masking = 1;
          break;
        case 4:
        case 8:
          Fill1(layer, i);
          break;
        case 9:
          layer.SetKind(kLayerVector);
          for (int k = 0; k < 6; ++k) {
            CMangaVector* v = engine.InsertVectorObject(&layer, k);
            v->GetProp().kind = 1;
            v->GetProp().color = 0xFF000000u | Hash(100 + k) >> 8;
            v->GetProp().alpha = 160;
            v->GetRect() = NRECT(300 + (k % 2) * 2200, 400 + (k / 2) * 2100, 2000, 1900);
          }
          break;
        default:
          Fill32(layer, i);
          if (i == 2) p.clipping = 1, p.mode = 1;  // multiply, clipped to layer 1
          if (i == 7) p.mode = 5;                  // screen
          break;
      }
      // Sized as the program sizes a new layer's thumbnails, which every
      // undo and redo brings up to date.
      layer.ResizeThumbnails();
      layer.RefreshAll();
    }
    engine.SetCurrentLayer(kLayers - 1);
  }

  static void Fill32(CMangaLayer& layer, int i) {
    layer.SetKind(kLayer32);
    layer.GetTile32().Resize(kW, kH);
    layer.GetMipmap32().SetSource(&layer.GetTile32());
    FillHalf(layer.GetTile32(), i, [](CImage32& t, uint32_t seed) {
      for (int y = 0; y < 128; ++y) {
        uint32_t* row = t.RowAddress(y);
        for (int x = 0; x < 128; ++x) {
          const uint32_t h = Hash(seed * 16384 + y * 128 + x);
          row[x] = (h & 0x3 ? 0xFF000000u : h & 0xFF000000u) | (h & 0xFFFFFF);
        }
      }
    });
  }
  static void Fill8(CMangaLayer& layer, int i) {
    layer.SetKind(kLayer8);
    layer.GetTile8().Resize(kW, kH);
    layer.GetMipmap8().SetSource(&layer.GetTile8());
    FillHalf(layer.GetTile8(), i, [](CImage8& t, uint32_t seed) {
      for (int y = 0; y < 128; ++y) {
        uint8_t* row = t.RowAddress(y);
        for (int x = 0; x < 128; ++x) row[x] = uint8_t(Hash(seed * 16384 + y * 128 + x));
      }
    });
  }
  static void Fill1(CMangaLayer& layer, int i) {
    layer.SetKind(kLayer1);
    layer.GetTile1().Resize(kW, kH);
    layer.GetMipmap1().SetSource(&layer.GetTile1());
    FillHalf(layer.GetTile1(), i, [](CImage1& t, uint32_t seed) {
      for (int y = 0; y < 128; ++y) {
        uint8_t* row = t.RowAddress(y);
        for (int x = 0; x < 16; ++x) row[x] = uint8_t(Hash(seed * 2048 + y * 16 + x));
      }
    });
  }
};

// Built once per program: it takes seconds.
inline TPage& Page() {
  static TPage* page = new TPage;
  return *page;
}

}  // namespace testpage
}  // namespace gesk
