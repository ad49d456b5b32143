// The layer property dialog filled from a dense A4 layer at 600 dpi (4961 x
// 7016): the fitted picture rendered from the layer (goal under 50 ms). Run
// with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/document/DenseTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "ui/dialogs/LayerPropertyWin.h"

namespace gesk {
namespace {

void BM_LayerPropertyLoadLayer(benchmark::State& state) {
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  const int32_t kind = int32_t(state.range(0));
  engine.NewCanvas(4961, 7016, kind);
  CMangaLayer* layer = engine.GetLayer(0);
  if (kind == kLayer32)
    FillDense(layer->GetTile32(), 1);
  else
    FillDense(layer->GetTile8(), 1);
  engine.OnLayerChanged(layer);
  TFormLayerProperty form;
  for (auto _ : state) form.LoadLayer(&engine, 0);
}
BENCHMARK(BM_LayerPropertyLoadLayer)->Arg(kLayer8)->Arg(kLayer32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
