// A dense 32-bit layer of an A4 page at 600 dpi (4961 x 7016) copied onto a
// canvas-sized grid at a tile offset, against a memcpy of the same bytes
// between flat buffers. Goal: the tile copy runs at no less than half the
// memcpy's speed.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/document/DenseTiles.h"
#include "image/TileOffsetCopy.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

CImageTile32& DenseLayer() {
  static CImageTile32* layer = [] {
    auto* tiles = new CImageTile32;
    tiles->Resize(kW, kH);
    FillDense(*tiles, 7);
    return tiles;
  }();
  return *layer;
}

void CopyTilesAtTileOffset32Page(benchmark::State& state) {
  CImageTile32& source = DenseLayer();
  CImageTile32 target;
  target.Resize(kW, kH);
  for (auto _ : state) {
    CopyTilesAtTileOffset32(target, 0, 0, source);
    benchmark::DoNotOptimize(target.GetTile(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * StoreBytes(source));
}
BENCHMARK(CopyTilesAtTileOffset32Page)->Unit(benchmark::kMillisecond)->UseRealTime();

void MemcpySameBytes(benchmark::State& state) {
  const size_t bytes = size_t(StoreBytes(DenseLayer()));
  std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(MemcpySameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gesk
