// The rulers as a pointer move redraws them (both strips with their ticks,
// labels and markers) for a full-HD view of an A4 page at 600 dpi, beside
// filling the two strips alone.

#include <benchmark/benchmark.h>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

void BM_DrawRulers(benchmark::State& state) {
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  engine.NewCanvas(4961, 7016, kLayer32);
  CMangaView view;
  view.SetEngine(&engine);
  view.Resize(1920, 1080);
  view.GetViewInfo().SetZoom(state.range(0) / 100.0);
  int x = 0;
  for (auto _ : state) {
    view.SetMousePosition(x = (x + 7) % 1920, 500);
    view.DrawRulers();
    benchmark::DoNotOptimize(view.GetHorizontalRulerImage().RowAddress(0));
  }
}
BENCHMARK(BM_DrawRulers)->Arg(100)->Arg(25)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_FillRulerStrips(benchmark::State& state) {
  CMangaView view;
  view.Resize(1920, 1080);
  for (auto _ : state) {
    view.GetHorizontalRulerImage().Fill(0xFFFFFFFF);
    view.GetVerticalRulerImage().Fill(0xFFFFFFFF);
    benchmark::DoNotOptimize(view.GetHorizontalRulerImage().RowAddress(0));
  }
}
BENCHMARK(BM_FillRulerStrips)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
