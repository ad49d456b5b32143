// A dense 32-bit layer of an A4 page at 600 dpi (4961 x 7016) copied onto a
// canvas-sized grid at a tile offset, against a memcpy of the same bytes
// between flat buffers. Goal: the tile copy runs at no less than half the
// memcpy's speed. The copy into a target that already holds its tiles
// reuses them; the fresh forms (the target emptied first, as the layer
// export does, and a memcpy into a newly allocated buffer) include the first
// touch of new memory.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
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
  // One copy before timing, as the memcpy's buffers are touched before
  // theirs: a single timed run would otherwise measure the first touch of
  // 140 MB of new memory, not the copy.
  CopyTilesAtTileOffset32(target, 0, 0, source);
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

void CopyTilesAtTileOffset32FreshTarget(benchmark::State& state) {
  CImageTile32& source = DenseLayer();
  CImageTile32 target;
  for (auto _ : state) {
    target.Resize(kW, kH);
    target.FreeAllTiles();
    CopyTilesAtTileOffset32(target, 0, 0, source);
    benchmark::DoNotOptimize(target.GetTile(0, 0));
    state.PauseTiming();
    target.FreeAll();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * StoreBytes(source));
}
BENCHMARK(CopyTilesAtTileOffset32FreshTarget)->Unit(benchmark::kMillisecond)->UseRealTime();

void MemcpyIntoFreshBuffer(benchmark::State& state) {
  const size_t bytes = size_t(StoreBytes(DenseLayer()));
  std::vector<uint8_t> from(bytes, 1);
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> to(new uint8_t[bytes]);
    std::memcpy(to.get(), from.data(), bytes);
    benchmark::DoNotOptimize(to.get());
    benchmark::ClobberMemory();
    state.PauseTiming();
    to.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(MemcpyIntoFreshBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gesk
