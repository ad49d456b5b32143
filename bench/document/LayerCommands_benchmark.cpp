// The layer panel's heavy stack and kind commands on an A4 page at 600 dpi
// (4961 x 7016) whose 32-bit layer is dense: duplicate, delete and 32 to
// 8 bpp, each with its undo step (the goal is under a second each). The
// undo that puts the page back between runs is not timed. Reference: a
// plain copy of the layer's tiles.

#include <benchmark/benchmark.h>

#include "DenseTiles.h"
#include "document/LayerCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

struct TPage {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaUndo undo;
  TPage() {
    engine.NewCanvas(kW, kH, kLayer32);
    FillDense(engine.GetLayer(0)->GetTile32(), 1);
    engine.OnLayerChanged(engine.GetLayer(0));
    int32_t index = 0;
    engine.InsertLayer1(index);  // so that the dense layer can be deleted
    engine.SetCurrentLayer(0);
  }
};

template <class TCommand>
void RunCommand(benchmark::State& state, TCommand command) {
  TPage page;
  for (auto _ : state) {
    command(page);
    state.PauseTiming();
    page.undo.UndoRedo(0, page.engine, nullptr);
    page.undo.Clear();
    page.engine.SetCurrentLayer(0);
    state.ResumeTiming();
  }
  state.counters["MB"] = double(StoreBytes(page.engine.GetLayer(0)->GetTile32())) / (1 << 20);
}

void BM_DuplicateDenseA4(benchmark::State& state) {
  RunCommand(state, [](TPage& p) { DuplicateLayerCommand(p.engine, p.undo); });
}
BENCHMARK(BM_DuplicateDenseA4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeleteDenseA4(benchmark::State& state) {
  RunCommand(state, [](TPage& p) { DeleteLayerCommand(p.engine, p.undo); });
}
BENCHMARK(BM_DeleteDenseA4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ConvertDenseA4To8bpp(benchmark::State& state) {
  RunCommand(state, [](TPage& p) {
    ConvertLayerCommand(p.engine, p.undo, kConvertTo8bpp, false, 0, nullptr);
  });
}
BENCHMARK(BM_ConvertDenseA4To8bpp)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: the layer's tiles copied once.
void BM_CopyDenseA4Tiles(benchmark::State& state) {
  TPage page;
  CImageTile32 copy;
  for (auto _ : state) {
    copy.Assign(page.engine.GetLayer(0)->GetTile32());
    benchmark::DoNotOptimize(copy.TileCount());
  }
}
BENCHMARK(BM_CopyDenseA4Tiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace gesk
