// Whole-layer conversions of the current layer: between 1-, 8- and 32-bit
// pixels, onto opaque white, darkness into opacity, and a halftone fixed
// into plain ink.

#include <algorithm>
#include <cstring>

#include "base/Progress.h"
#include "document/MangaEngine.h"
#include "document/PyramidLevels.h"
#include "image/BlendPixel.h"
#include "image/PixelValue.h"

namespace gesk {

namespace {

// Calls row(y, buffer) for every row of the store that has a tile under it,
// with the row loaded into the store's row buffer, and reports each row.
template <class TTile, class Row>
void ForEachRow(TTile& store, TProgressCallback progress, Row row) {
  const int32_t w = store.Width(), h = store.Height();
  for (int32_t y = 0; y < h; ++y) {
    if (store.LoadRow(0, y, w)) row(y, store.RowBuffer());
    ReportProgressRatio(progress, y, h);
  }
}

// The layer's store of one kind converted row by row into a fresh store of
// another; the old store and its pyramid levels are freed.
template <class TFrom, class TMip, class TTo, class Convert>
void ConvertStore(TFrom& from, TMip& fromLevels, TTo& to, TProgressCallback progress,
                  Convert convert) {
  to.Resize(from.Width(), from.Height());
  ForEachRow(from, progress, [&](int32_t y, const uint8_t* row) { convert(y, row); });
  from.FreeAllTiles();
  FreeLevels(fromLevels);
}

bool Bit(const uint8_t* row, int32_t x) { return row[x >> 3] >> (x & 7) & 1; }

// Every set bit of the layer's 1-bit store becomes `value` in a fresh store.
template <class TTo>
void ConvertInk(CMangaLayer& layer, TTo& to, typename TTo::Pixel value,
                TProgressCallback progress) {
  CImageTile1& bits = layer.GetTile1();
  ConvertStore(bits, layer.GetMipmap1(), to, progress, [&](int32_t y, const uint8_t* row) {
    for (int32_t x = 0; x < bits.Width(); ++x)
      if (Bit(row, x)) to.SetPixel(x, y, value);
  });
}

uint32_t PixelAt(const uint8_t* row, int32_t x) {
  return reinterpret_cast<const uint32_t*>(row)[x];
}

// Darkness from 32-bit pixels into a fresh 8-bit store, tile by tile: a
// pixel of alpha a and darkness d > 0 blended onto 0 gives d at full alpha,
// a d / 255 below it; a tile is made where such a pixel lies, also when its
// values round to 0. Progress goes row by row as for the other conversions.
void GrayFromColour(const CImageTile32& from, CImageTile8& to, TProgressCallback progress) {
  constexpr int kSide = CImageTile32::kTileSide;
  const int32_t w = from.Width(), h = from.Height();
  to.Resize(w, h);
  uint8_t block[kSide * kSide];
  for (int32_t r = 0; r < from.TileRows(); ++r) {
    const int32_t rows = std::min(kSide, h - r * kSide);
    for (int32_t c = 0; c < from.TileCols(); ++c) {
      const CImage32* tile = from.TileSlot(c, r);
      if (!tile) continue;
      const int32_t cols = std::min(kSide, w - c * kSide);
      bool any = false;
      for (int32_t y = 0; y < rows; ++y) {
        const uint32_t* src = tile->RowAddress(y);
        uint8_t* dst = block + y * kSide;
        for (int32_t x = 0; x < cols; ++x) {
          const uint32_t p = src[x];
          const int a = int(PixA(p)), d = 255 - LumaOfPixel(p);
          const bool ink = a > 0 && d > 0;
          any |= ink;
          dst[x] = !ink ? 0 : a == 255 ? uint8_t(d) : uint8_t(a * d / 255);
        }
      }
      if (!any) continue;
      CImage8* out = to.GetOrCreateTile(c, r);
      if (!out) continue;
      for (int32_t y = 0; y < rows; ++y)
        std::memcpy(out->RowAddress(y), block + y * kSide, size_t(cols));
    }
    for (int32_t y = r * kSide; y < r * kSide + rows; ++y) ReportProgressRatio(progress, y, h);
  }
}

}  // namespace

void CMangaEngine::ReshapeCurrentLayer(int32_t kind,
                                       const std::function<void(CMangaLayer&)>& work) {
  CMangaLayer* layer = GetCurrentLayer();
  if (!layer) return;
  SetReshaping(true);
  if (kind >= 0) layer->SetKind(kind);
  work(*layer);
  TakeLayerCopy();
  ResizeWorkTilesForLayer(*layer);  // the levels of the new kind
  layer->RefreshAll();
  layer->UpdateHistograms();
  SetReshaping(false);
}

void CMangaEngine::ConvertToMono(TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  if (!current) return;
  const int32_t from = current->GetType();
  if (from != kLayer8 && from != kLayer32) return;
  ReshapeCurrentLayer(kLayer1, [&](CMangaLayer& layer) {
    CImageTile1& bits = layer.GetTile1();
    if (from == kLayer8) {
      const bool screened = layer.GetHalftoneType() != 0;
      if (screened) layer.SetHalftone(layer.GetHalftoneType(), layer.GetHalftoneLine(), false);
      const CHalftoneData& screen = layer.GetHalftone();
      CImageTile8& values = layer.GetTile8();
      ConvertStore(values, layer.GetMipmap8(), bits, progress, [&](int32_t y, const uint8_t* row) {
        for (int32_t x = 0; x < values.Width(); ++x) {
          const int v = row[x];
          if (v > 0 && (screened ? screen.IsPixelOn(x, y, v) != 0 : v >= 128))
            bits.SetPixel(x, y, 1);
        }
      });
    } else {
      CImageTile32& pixels = layer.GetTile32();
      ConvertStore(pixels, layer.GetMipmap32(), bits, progress, [&](int32_t y, const uint8_t* row) {
        for (int32_t x = 0; x < pixels.Width(); ++x) {
          const uint32_t p = PixelAt(row, x);
          if (PixA(p) > 0 && LumaOfPixel(BlendPixelOver(0xFFFFFFFFu, p, 255)) < 128)
            bits.SetPixel(x, y, 1);
        }
      });
    }
  });
}

void CMangaEngine::ConvertToGray(bool useColour, TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  if (!current) return;
  const int32_t from = current->GetType();
  if (from != kLayer1 && from != kLayer32) return;
  ReshapeCurrentLayer(kLayer8, [&](CMangaLayer& layer) {
    CImageTile8& values = layer.GetTile8();
    if (from == kLayer1) {
      // With the colour option the ink colour goes into the density and the
      // layer draws in black.
      const uint8_t d = uint8_t(useColour ? 255 - LumaOfPixel(layer.GetColor()) : 255);
      if (useColour) layer.SetColor(0xFF000000u);
      ConvertInk(layer, values, d, progress);
    } else {
      CImageTile32& pixels = layer.GetTile32();
      GrayFromColour(pixels, values, progress);
      pixels.FreeAllTiles();
      FreeLevels(layer.GetMipmap32());
    }
    // The 1-bit store is the screen of an 8-bit layer from now on.
    layer.SetHalftoneFromProperties();
  });
}

void CMangaEngine::ConvertToColor(TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  if (!current) return;
  const int32_t from = current->GetType();
  if (from != kLayer1 && from != kLayer8) return;
  ReshapeCurrentLayer(kLayer32, [&](CMangaLayer& layer) {
    CImageTile32& pixels = layer.GetTile32();
    const uint32_t colour = layer.GetColor();
    if (from == kLayer1) {
      ConvertInk(layer, pixels, colour, progress);
    } else {
      CImageTile8& values = layer.GetTile8();
      ConvertStore(values, layer.GetMipmap8(), pixels, progress,
                   [&](int32_t y, const uint8_t* row) {
                     for (int32_t x = 0; x < values.Width(); ++x)
                       if (row[x] > 0) pixels.BlendPixel(x, y, colour, row[x]);
                   });
      // The halftone screen of the 8-bit layer goes with it.
      layer.GetTile1().FreeAllTiles();
      FreeLevels(layer.GetMipmap1());
    }
  });
}

void CMangaEngine::MakeOpaqueOnWhite(TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  if (!current || current->GetType() != kLayer32) return;
  ReshapeCurrentLayer(-1, [&](CMangaLayer& layer) {
    CImageTile32& pixels = layer.GetTile32();
    for (int32_t r = 0; r < pixels.TileRows(); ++r) {
      for (int32_t c = 0; c < pixels.TileCols(); ++c)
        pixels.GetOrCreateTile(c, r)->BitOpAll(4, 0xFFFFFFFFu);
      ReportProgressSteps(progress, r, pixels.TileRows());
    }
  });
}

void CMangaEngine::LumaToAlpha(uint32_t colour, TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  if (!current || current->GetType() != kLayer32) return;
  ReshapeCurrentLayer(-1, [&](CMangaLayer& layer) {
    CImageTile32& pixels = layer.GetTile32();
    for (int32_t r = 0; r < pixels.TileRows(); ++r) {
      for (int32_t c = 0; c < pixels.TileCols(); ++c)
        pixels.GetOrCreateTile(c, r)->BitOpAll(5, colour);
      ReportProgressSteps(progress, r, pixels.TileRows());
    }
  });
}

void CMangaEngine::FixHalftone(TProgressCallback progress) {
  const CMangaLayer* current = GetCurrentLayer();
  // Without a screen there is nothing to fix (and nothing would be inked).
  if (!current || current->GetType() != kLayer8 || current->GetHalftoneType() == 0) return;
  ReshapeCurrentLayer(-1, [&](CMangaLayer& layer) {
    layer.SetHalftone(layer.GetHalftoneType(), layer.GetHalftoneLine(), false);
    const CHalftoneData& screen = layer.GetHalftone();
    CImageTile8& values = layer.GetTile8();
    const int32_t w = values.Width();
    ForEachRow(values, progress, [&](int32_t y, uint8_t* row) {
      for (int32_t x = 0; x < w; ++x)
        if (row[x] > 0) row[x] = screen.IsPixelOn(x, y, row[x]) ? 255 : 0;
      values.StoreRow(0, y, w);
    });
    values.FreeEmptyTiles();
    layer.SetHalftone(0, layer.GetHalftoneLine(), true);
  });
}

}  // namespace gesk
