// What a page holds in memory: an empty 32760 x 32760 page as File > New
// makes it, and an A4 page at 600 dpi (4961 x 7016) with 1 % of its tiles
// painted at random cells and its caches refreshed. Counted as the bytes the
// heap handed out while the page was made and the resident pages it took,
// beside the painted bytes: the figure is the page's bytes over those.
// Goals: the empty page within 4 MB, the sparse page within 2x the bytes its
// tile stores hold.
//
// The two counts see different things. The heap's count leaves out the tile
// blocks (they come from slabs of their own, outside the heap) and counts
// the navigator's work image, a quarter-scale 32-bit picture of the page
// that takes no page of memory until the navigator draws into it. The
// resident count is what the page really takes: its tiles, its caches, the
// slabs' pages and the heap's touched pages (x_held_resident).

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <memory>

#include "base/CrtRandom.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

// Bytes the heap has handed out and not had back (small blocks and mapped
// ones alike).
int64_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return int64_t(m.uordblks) + int64_t(m.hblkhd);
}

int64_t ResidentSetBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return int64_t(resident) * 4096;
}

struct TPage {
  CMangaSystem system;
  std::unique_ptr<CMangaEngine> engine;
};

void SetBytes(benchmark::State& state, int64_t heap, int64_t rss) {
  state.counters["heap_MB"] = double(heap) / 1e6;
  state.counters["rss_MB"] = double(rss) / 1e6;
}

void BM_EmptyPageBytes(benchmark::State& state) {
  for (auto _ : state) {
    malloc_trim(0);
    const int64_t heap0 = HeapBytes(), rss0 = ResidentSetBytes();
    auto page = std::make_unique<TPage>();
    page->engine = std::make_unique<CMangaEngine>(nullptr, &page->system);
    page->engine->NewCanvas(32760, 32760, static_cast<int32_t>(state.range(0)));
    SetBytes(state, HeapBytes() - heap0, ResidentSetBytes() - rss0);
  }
}
// Arg: the layer kind (0 1-bit, 1 8-bit, 2 32-bit).
BENCHMARK(BM_EmptyPageBytes)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

// The tile bytes a layer store holds.
template <class TTile>
int64_t TileBytes(const TTile& t) {
  return int64_t(t.CountTiles()) * TTile::kTileRowBytes * TTile::kTileSide;
}

void BM_SparsePageBytes(benchmark::State& state) {
  constexpr int kW = 4961, kH = 7016;
  for (auto _ : state) {
    malloc_trim(0);
    const int64_t heap0 = HeapBytes(), rss0 = ResidentSetBytes();
    auto page = std::make_unique<TPage>();
    page->engine = std::make_unique<CMangaEngine>(nullptr, &page->system);
    CMangaEngine& engine = *page->engine;
    engine.NewCanvas(kW, kH, kLayer32);
    CMangaLayer& layer = *engine.GetCurrentLayer();
    CImageTile32& tiles = layer.GetTile32();
    const int cells = tiles.TileCols() * tiles.TileRows(), painted = cells / 100;
    CrtSrand(17);
    for (int n = 0; n < painted;) {
      const int cell = (CrtRand() << 15 | CrtRand()) % cells;
      const int c = cell % tiles.TileCols(), r = cell / tiles.TileCols();
      if (tiles.HasTile(c, r)) continue;
      tiles.GetOrCreateTile(c, r)->Fill(0xFF000000u | uint32_t(CrtRand()));
      ++n;
    }
    engine.OnLayerChanged(&layer);
    const int64_t heap = HeapBytes() - heap0, rss = ResidentSetBytes() - rss0;
    SetBytes(state, heap, rss);
    const double paintedBytes = double(painted) * 128 * 128 * 4;
    // What the page's tile stores hold: the layer and its before-edit copy.
    const double held = double(TileBytes(tiles) + TileBytes(engine.GetBeforeEditImage32()));
    state.counters["painted_MB"] = paintedBytes / 1e6;
    state.counters["x_painted"] = double(heap) / paintedBytes;
    state.counters["x_held"] = double(heap) / held;
    state.counters["held_MB"] = held / 1e6;
    state.counters["x_held_resident"] = double(rss) / held;
  }
}
BENCHMARK(BM_SparsePageBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
