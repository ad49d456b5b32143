// What freeing costs on an A4 page at 600 dpi (4961 x 7016) with dense
// 32-bit layers and their pyramids: one layer deleted (its tiles and levels
// given back), and a document of ten such layers closed. The pages are
// painted outside the timed part. In ms.

#include <benchmark/benchmark.h>

#include <memory>

#include "DenseTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

// `layers` dense 32-bit layers; with `keepOneIn` above 1 only one tile in
// that many is kept (scattered drawing: most level tiles then border on
// missing ones).
std::unique_ptr<CMangaEngine> DensePage(CMangaSystem& system, int layers, uint32_t keepOneIn = 1) {
  auto engine = std::make_unique<CMangaEngine>(nullptr, &system);
  engine->NewCanvas(kW, kH, kLayer32);
  for (int i = 0; i < layers; ++i) {
    int32_t index = 0;
    CMangaLayer* layer = i == 0 ? engine->GetLayer(0) : engine->InsertLayer32(index);
    CImageTile32& tiles = layer->GetTile32();
    FillDense(tiles, 1u + uint32_t(i));
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c)
        if (DenseHash(uint32_t(r * 1000 + c)) % keepOneIn != 0) tiles.FreeTile(c, r);
    engine->OnLayerChanged(layer);
  }
  return engine;
}

void BM_DeleteDenseLayerA4(benchmark::State& state) {
  CMangaSystem system;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = DensePage(system, 2);
    state.ResumeTiming();
    engine->DeleteLayer(0);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteDenseLayerA4)->Unit(benchmark::kMillisecond)->Iterations(5);

// One tile in three kept.
void BM_DeleteScatteredLayerA4(benchmark::State& state) {
  CMangaSystem system;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = DensePage(system, 2, 3);
    state.ResumeTiming();
    engine->DeleteLayer(0);
    state.PauseTiming();
    engine.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DeleteScatteredLayerA4)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CloseTenScatteredLayersA4(benchmark::State& state) {
  CMangaSystem system;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = DensePage(system, 10, 3);
    state.ResumeTiming();
    engine.reset();
  }
}
BENCHMARK(BM_CloseTenScatteredLayersA4)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CloseTenDenseLayersA4(benchmark::State& state) {
  CMangaSystem system;
  for (auto _ : state) {
    state.PauseTiming();
    auto engine = DensePage(system, 10);
    state.ResumeTiming();
    engine.reset();
  }
}
BENCHMARK(BM_CloseTenDenseLayersA4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace gesk
