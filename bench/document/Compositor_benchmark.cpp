// Flattening an A4 page at 600 dpi (4961 x 7016) of 20 layers: 32-bit
// layers in several modes with a clipping layer, 8-bit layers (two drawn
// through their halftone screens) and 1-bit layers, each holding half its
// tiles. Beside the flatten: the row compositors alone over the same layer
// pixels, band by band into a 256-row picture as the flatten works, and the
// cached path, where one layer changed in a 256 x 256 rectangle and only
// the merged tiles under it are composited again. Goals: a flatten costs at
// most twice the reference; the cached path less than 2 % of a flatten.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/RowCompositors.h"
#include "image/TileBlit.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016, kLayers = 20;
constexpr double kCanvasMegapixels = double(kW) * kH / 1e6;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

// Every other tile of the layer's store, in a checkerboard shifted per layer.
template <class TTile, class FillTile>
void FillHalf(TTile& store, int layer, FillTile fill) {
  for (int r = 0; r < store.TileRows(); ++r)
    for (int c = 0; c < store.TileCols(); ++c)
      if ((c + r + layer) % 2 == 0) fill(*store.GetOrCreateTile(c, r), c * 131 + r * 7919 + layer);
}

struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};

  Page() {
    engine.ResetDocument(kW, kH);
    for (int i = 0; i < kLayers; ++i) {
      CMangaLayer& layer = *engine.GetLayers().Add();
      layer.SetDocument(&engine);
      TMangaLayerProp& p = layer.GetProperties();
      p.alpha = uint8_t(255 - 9 * i);
      p.color = 0xFF000000u | Hash(i) >> 8;
      if (i % 3 == 0) {
        layer.SetKind(kLayer32);
        p.mode = (i / 3) % 6 == 3 ? 0 : (i / 3) % 6;  // normal, multiply, add, overlay, screen
        layer.GetTile32().Resize(kW, kH);
        FillHalf(layer.GetTile32(), i, [](CImage32& t, uint32_t seed) {
          for (int y = 0; y < 128; ++y) {
            uint32_t* row = t.RowAddress(y);
            for (int x = 0; x < 128; ++x) {
              const uint32_t h = Hash(seed * 16384 + y * 128 + x);
              row[x] = (h & 0x3 ? 0xFF000000u : h & 0xFF000000u) | (h & 0xFFFFFF);
            }
          }
        });
        if (i == 3) p.clipping = 1;  // clipped to layer 2, a 1-bit layer
      } else if (i % 3 == 1) {
        layer.SetKind(kLayer8);
        layer.GetTile8().Resize(kW, kH);
        FillHalf(layer.GetTile8(), i, [](CImage8& t, uint32_t seed) {
          for (int y = 0; y < 128; ++y) {
            uint8_t* row = t.RowAddress(y);
            for (int x = 0; x < 128; ++x) row[x] = uint8_t(Hash(seed * 16384 + y * 128 + x));
          }
        });
        if (i == 4 || i == 13) {
          layer.SetHalftone(1 + i % 2, 60, true);
          layer.RebuildHalftone();
        }
      } else {
        layer.SetKind(kLayer1);
        layer.GetTile1().Resize(kW, kH);
        FillHalf(layer.GetTile1(), i, [](CImage1& t, uint32_t seed) {
          for (int y = 0; y < 128; ++y) {
            uint8_t* row = t.RowAddress(y);
            for (int x = 0; x < 16; ++x) row[x] = uint8_t(Hash(seed * 2048 + y * 16 + x));
          }
        });
      }
    }
  }
};

Page& A4() {
  static Page* page = new Page;
  return *page;
}

void SetRate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(
      kCanvasMegapixels, benchmark::Counter::kIsRate | benchmark::Counter::kIsIterationInvariant);
}

void BM_FlattenToImage32(benchmark::State& state) {
  Page& page = A4();
  CImage32 target(kW, kH);
  target.Fill(0);  // touched once, as the reference's picture is
  const TComposeOptions options;
  for (auto _ : state) {
    page.engine.FlattenToImage32(target, options, nullptr);
    benchmark::DoNotOptimize(target.RowAddress(kH - 1));
  }
  SetRate(state);
}
BENCHMARK(BM_FlattenToImage32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FlattenToTile32(benchmark::State& state) {
  Page& page = A4();
  CImageTile32 target;
  const TComposeOptions options;
  for (auto _ : state) {
    target.Resize(kW, kH);
    page.engine.FlattenToTile32(target, options, 0, kH, nullptr);
    benchmark::DoNotOptimize(target.GetPixel(kW - 1, kH - 1));
    target.FreeAllTiles();
  }
  SetRate(state);
}
BENCHMARK(BM_FlattenToTile32)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reference: each layer's row compositor over its present tiles with the
// descriptor the flatten gives it, straight into a picture of 256 rows that
// takes the page band by band as the flatten's does: the same pixels with
// no background, no group picture, no copy and no tile bookkeeping.
void BM_RowCompositorsReference(benchmark::State& state) {
  Page& page = A4();
  CImage32 band(kW, 256);
  band.Fill(0xFFFFFFFF);
  const int cols = (kW + 127) / 128, rows = (kH + 127) / 128;
  for (auto _ : state) {
    for (int r0 = 0; r0 < rows; r0 += 2)
      for (int i = 0; i < kLayers; ++i) {
        CMangaLayer& layer = *page.engine.GetLayer(i);
        TBltParam32 param;
        param.kind = layer.IsClipping() ? layer.GetClipBlendOp() : layer.GetBlendOp();
        param.opacity = layer.GetAlpha();
        param.color = layer.GetColor();
        int kind = layer.GetType();
        if (kind == kLayer8 && layer.GetHalftoneType() != 0) kind = kLayer1;
        for (int r = r0; r < std::min(rows, r0 + 2); ++r)
          for (int c = 0; c < cols; ++c) {
            const int n = std::min(128, kW - 128 * c), m = std::min(128, kH - 128 * r);
            auto out = [&](int y) { return band.RowAddress(128 * (r - r0) + y); };
            if (kind == kLayer32) {
              if (const CImage32* t = layer.GetTile32().GetTile(c, r))
                for (int y = 0; y < m; ++y)
                  CompositeRow32To32(param, t->RowAddress(y), 0, out(y), 128 * c, n);
            } else if (kind == kLayer8) {
              if (const CImage8* t = layer.GetTile8().GetTile(c, r))
                for (int y = 0; y < m; ++y)
                  CompositeRow8To32(param, t->RowAddress(y), 0, out(y), 128 * c, n);
            } else if (const CImage1* t = layer.GetTile1().GetTile(c, r)) {
              for (int y = 0; y < m; ++y)
                CompositeRow1To32(param, t->RowAddress(y), 0, out(y), 128 * c, n);
            }
          }
      }
    benchmark::DoNotOptimize(band.RowAddress(255));
  }
  SetRate(state);
}
BENCHMARK(BM_RowCompositorsReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The merged tile cache filled for the whole page: the tiled flatten in
// 128 x 128 cells.
void BM_MergedCacheWholePage(benchmark::State& state) {
  Page& page = A4();
  for (auto _ : state) {
    page.engine.ClearMergedCache();
    for (int y = 0; y < kH; y += 128)
      for (int x = 0; x < kW; x += 128)
        benchmark::DoNotOptimize(page.engine.GetMergedPixelCached(x, y));
  }
  SetRate(state);
}
BENCHMARK(BM_MergedCacheWholePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cached path: one layer changes in a 256 x 256 rectangle that straddles
// tile edges; the merged tiles under it are dropped and composited again,
// the rest of the page is served from the cache.
void BM_MergedCacheAfterChange(benchmark::State& state) {
  Page& page = A4();
  page.engine.ClearMergedCache();
  for (int y = 0; y < kH; y += 128)
    for (int x = 0; x < kW; x += 128) page.engine.GetMergedPixelCached(x, y);
  const int x0 = 2000, y0 = 3000, side = 256;
  CImageTile32& layer = page.engine.GetLayer(9)->GetTile32();
  uint32_t color = 0xFF204080;
  for (auto _ : state) {
    FillRect(layer, x0, y0, side, side, color ^= 0x00FFFFFF);
    page.engine.ClearMergedCacheRect(x0, y0, side, side);
    for (int y = y0 / 128 * 128; y < y0 + side; y += 128)
      for (int x = x0 / 128 * 128; x < x0 + side; x += 128)
        benchmark::DoNotOptimize(page.engine.GetMergedPixelCached(x, y));
  }
}
BENCHMARK(BM_MergedCacheAfterChange)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gesk
