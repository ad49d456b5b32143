// The 3D editor's page overlay: an 800 x 600 view over an A4 page at 600 dpi
// of ten layers (bench/view/TestPage.h), each overlay pixel the merged colour
// of the page at its canvas point. Goal: under 100 ms, as the overlay is
// rebuilt on every resize of the editor.

#include <benchmark/benchmark.h>

#include "bench/view/TestPage.h"
#include "image/Image32.h"
#include "vector/Object3DEditor.h"

namespace gesk {
namespace {

void Overlay(benchmark::State& state) {
  const CMangaEngine& page = testpage::Page().engine;
  // A 3D object of 4000 x 3000 pixels on the page, shown 800 x 600.
  const NRECT placement(480, 2000, 4000, 3000);
  CImage32 overlay;
  for (auto _ : state) {
    CObject3DEditor::BuildOverlay(page, placement, 800, 600, overlay);
    benchmark::DoNotOptimize(overlay.Pixels());
  }
  state.counters["pixels"] = double(overlay.Width()) * overlay.Height();
}
BENCHMARK(Overlay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
