// The halftone dialog's sample: the 220 x 69 ramp redrawn through an 8bpp
// layer's screen on every change in the dialog (the goal is under 5 ms).

#include <benchmark/benchmark.h>

#include "document/LayerPropertyCommands.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "image/Image32.h"

namespace gesk {
namespace {

void BM_HalftoneSample(benchmark::State& state) {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  engine.NewCanvas(4961, 7016, kLayer8);
  CMangaLayer* layer = engine.GetLayer(0);
  layer->SetHalftone(int32_t(state.range(0)), 60, false);
  CImage32 sample(220, 69);
  for (auto _ : state) {
    DrawHalftoneSample(*layer, sample);
    benchmark::DoNotOptimize(sample.Pixels());
  }
}
BENCHMARK(BM_HalftoneSample)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
