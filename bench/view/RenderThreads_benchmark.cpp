// The canvas view's full redraw of the test page (A4 at 600 dpi, ten layers)
// in a full-HD view at 100 % and 25 %, on 1, 2 and 4 threads (real time):
// how the render scales with the cores it is given. The view keeps its
// finished composite between renders; each round forgets it, so every round
// composites the whole view.

#include <benchmark/benchmark.h>

#include "base/Parallel.h"
#include "bench/view/TestPage.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr int kViewW = 1920, kViewH = 1080;

// Args: 1/zoom and the thread count.
void BM_FullRedrawThreads(benchmark::State& state) {
  CMangaView view;
  view.SetEngine(&testpage::Page().engine);
  view.Resize(kViewW, kViewH);
  view.GetViewInfo().SetZoom(1.0 / double(state.range(0)));
  view.CenterCanvas();
  SetThreadCap(int(state.range(1)));
  view.Redraw(nullptr);  // the vector caches, made once
  for (auto _ : state) {
    view.ForgetKeptComposite();
    view.Redraw(nullptr);
  }
  state.counters["threads"] = ThreadCount();
  SetThreadCap(0);
}
BENCHMARK(BM_FullRedrawThreads)
    ->ArgsProduct({{1, 4}, {1, 2, 4}})
    ->ArgNames({"zoomDiv", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
