// Compositing a tiled layer onto a flat image: a sparse layer (1 % of its
// tiles present) beside a dense one, with a memcpy of the flat image's bytes
// as the reference. The sparse layer should cost about 1 % of the dense one.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "image/BlendKinds.h"
#include "image/TileBlit.h"

namespace gesk {
namespace {

constexpr int kSide = 4096;  // 32 x 32 tiles, 64 MB per 32-bit image

// Every tile present, or one tile in a hundred, all holding random content.
void FillLayer(CImageTile32& layer, int everyNth) {
  layer.Resize(kSide, kSide);
  CrtSrand(11);
  int n = 0;
  for (int r = 0; r < layer.TileRows(); ++r)
    for (int c = 0; c < layer.TileCols(); ++c)
      if (n++ % everyNth == 0) {
        CImage32& tile = *layer.GetOrCreateTile(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            tile.SetPixel(x, y, uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
      }
}

// Second argument: the threads the composite may use.
void BM_CompositeLayer(benchmark::State& state) {
  SetThreadCap(static_cast<int>(state.range(1)));
  CImageTile32 layer;
  FillLayer(layer, static_cast<int>(state.range(0)));
  CImage32 canvas(kSide, kSide);
  canvas.Fill(0xFFFFFFFFu);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  for (auto _ : state) {
    CompositeTileImage32(param, canvas, 0, 0, layer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
  state.counters["tiles"] = layer.CountTiles();
  state.counters["threads"] = ThreadCount();
  SetThreadCap(0);
}
BENCHMARK(BM_CompositeLayer)
    ->ArgsProduct({{1, 100}, {1, 2, 4}})
    ->ArgNames({"everyNthTile", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MemcpyCanvas(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kSide) * kSide, 0xFF808080u), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MemcpyCanvas)->Unit(benchmark::kMillisecond);

// Tile to tile: merging a layer into another one of the same size.
void BM_MergeLayer(benchmark::State& state) {
  CImageTile32 layer, target;
  FillLayer(layer, static_cast<int>(state.range(0)));
  FillLayer(target, 1);
  TBltParam32 param;
  param.kind = BltKind::kNormal;
  for (auto _ : state) {
    BlitFrom(target, param, 0, 0, layer);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_MergeLayer)->Arg(1)->Arg(100)->ArgName("everyNthTile")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
