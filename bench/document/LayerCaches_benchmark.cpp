// Cache refresh of a dense A4 layer at 600 dpi (4961 x 7016): the layer
// panel thumbnail and the histograms, beside a memcpy of the layer's pixels.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

// The engine is built from the system's address, so the system must stay declared before it. The
// layer is a member of its own, tied to the engine by SetDocument rather than inserted as a page
// layer.
struct DenseA4 {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaLayer layer;
  DenseA4() {
    engine.SetCanvasSize(kW, kH);
    layer.SetDocument(&engine);
    CImageTile32& t = layer.GetTile32();
    t.Resize(kW, kH);
    layer.GetMipmap32().SetSource(&t);
    // Each pixel gets a wrapped 32-bit hash shifted down 8 bits, which leaves the top byte free
    // for full alpha: x = 1, y = 0 gives 0x9E3779B1, stored as 0xFF9E3779.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        t.SetPixel(x, y, 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) >> 8);
    layer.ResizeThumbnails();
    layer.GetMipmap32().BuildAll();
  }
};

// Built on the first call, ahead of the caller's timed loop, then shared by the benchmarks and
// never deleted.
DenseA4& Layer() {
  static DenseA4* a4 = new DenseA4;
  return *a4;
}

void BM_ThumbnailRefresh(benchmark::State& state) {
  CMangaLayer& layer = Layer().layer;
  for (auto _ : state) {
    layer.UpdateThumbnail();
    benchmark::DoNotOptimize(layer.GetThumbnail32().GetPixel(0, 0));
  }
}
BENCHMARK(BM_ThumbnailRefresh)->Unit(benchmark::kMillisecond);

void BM_HistogramRefresh(benchmark::State& state) {
  CMangaLayer& layer = Layer().layer;
  for (auto _ : state) {
    layer.UpdateHistograms();
    benchmark::DoNotOptimize(layer.GetHistogram(0)[0]);
  }
  // A tile is 128 x 128 pixels of 4 bytes, 65536 in all; edge tiles count whole, so 39 x 55 tiles
  // make about 141 MB per pass.
  state.SetBytesProcessed(int64_t(state.iterations()) * layer.GetTile32().CountTiles() * 65536);
}
BENCHMARK(BM_HistogramRefresh)->Unit(benchmark::kMillisecond);

// Reference: copying every tile of the layer once.
void BM_TileMemcpyReference(benchmark::State& state) {
  CImageTile32& t = Layer().layer.GetTile32();
  // One tile's worth, overwritten by each copy, so the destination stays small while the source
  // spans the layer.
  std::vector<uint8_t> out(65536);
  for (auto _ : state) {
    for (int r = 0; r < t.TileRows(); ++r)
      for (int c = 0; c < t.TileCols(); ++c)
        std::memcpy(out.data(), t.GetTile(c, r)->PixelAddress(0, 0), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * t.CountTiles() * 65536);
}
BENCHMARK(BM_TileMemcpyReference)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
