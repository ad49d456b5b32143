// The first touch of new tile memory: a dense A4 600 dpi page (4961 x 7016)
// of 32-bit tiles made and filled by memcpy from one source tile, then freed.
// Argument 0: each 64 KB block from operator new (how tiles were allocated
// before the slabs); 1: the page's own tiles (blocks from the huge-page
// slabs). Anchor: the same memcpy into blocks that already exist.
// The first iteration in a fresh process meets memory the process never had;
// the later ones reuse what the kernel just took back.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "image/ImageTile.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;
constexpr size_t kTileBytes = 128 * 128 * 4;

const std::vector<uint8_t>& SourceTile() {
  static const std::vector<uint8_t> tile = [] {
    std::vector<uint8_t> t(kTileBytes);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(i * 7 + 3);
    return t;
  }();
  return tile;
}

void Bytes(benchmark::State& state, int64_t tiles) {
  state.SetBytesProcessed(state.iterations() * tiles * static_cast<int64_t>(kTileBytes));
  state.counters["tiles"] = static_cast<double>(tiles);
}

void BM_MemcpyIntoFreshTiles(benchmark::State& state) {
  const uint8_t* src = SourceTile().data();
  int64_t tiles = 0;
  for (auto _ : state) {
    if (state.range(0) == 0) {
      std::vector<std::unique_ptr<uint8_t[]>> blocks;
      const int count = ((kW + 127) / 128) * ((kH + 127) / 128);
      for (int i = 0; i < count; ++i) {
        blocks.emplace_back(new uint8_t[kTileBytes]);
        std::memcpy(blocks.back().get(), src, kTileBytes);
        benchmark::DoNotOptimize(blocks.back().get());
      }
      tiles = count;
    } else {
      CImageTile32 page;
      page.Resize(kW, kH);
      for (int r = 0; r < page.TileRows(); ++r)
        for (int c = 0; c < page.TileCols(); ++c) {
          CImage32* t = page.GetOrCreateTileForOverwrite(c, r);
          std::memcpy(t->Bits(), src, kTileBytes);
          benchmark::DoNotOptimize(t->Bits());
        }
      tiles = static_cast<int64_t>(page.TileRows()) * page.TileCols();
    }
  }
  Bytes(state, tiles);
}
BENCHMARK(BM_MemcpyIntoFreshTiles)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseRealTime();

void BM_MemcpyIntoExistingTiles(benchmark::State& state) {
  const uint8_t* src = SourceTile().data();
  CImageTile32 page;
  page.Resize(kW, kH);
  page.FillAll(0xFFFFFFFF);
  for (auto _ : state)
    for (int r = 0; r < page.TileRows(); ++r)
      for (int c = 0; c < page.TileCols(); ++c) {
        CImage32* t = page.GetTile(c, r);
        std::memcpy(t->Bits(), src, kTileBytes);
        benchmark::DoNotOptimize(t->Bits());
      }
  Bytes(state, static_cast<int64_t>(page.TileRows()) * page.TileCols());
}
BENCHMARK(BM_MemcpyIntoExistingTiles)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
}  // namespace gesk
