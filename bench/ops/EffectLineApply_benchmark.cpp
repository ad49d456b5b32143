// The effect line dialogs' work on an A4 600 dpi page (4961 x 7016):
// previews of concentration lines at the defaults for a 1920 x 1080 view at
// zoom 1 and 0.25, full and fast (goals: full under 150 ms, fast under
// 30 ms), and the whole apply onto an empty and a dense 32-bit layer.

#include <benchmark/benchmark.h>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "ops/EffectLineApply.h"
#include "view/EffectLinePreview.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;

CConcentLine Defaults() {
  CConcentLine line;
  line.length = 0.5;
  line.halfWidth = 33 * 0.25;
  line.density = 0.25;
  line.lengthRandom = 0.2;
  line.spacingRandom = 0.2;
  return line;
}

void BM_ConcentPreview(benchmark::State& state) {
  const double zoom = state.range(0) == 0 ? 1.0 : 0.25;
  const bool fast = state.range(1) != 0;
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  engine.NewCanvas(kPageW, kPageH, kLayer32);
  CMangaView view;
  view.SetEngine(&engine);
  view.Resize(1920, 1080);
  view.GetViewInfo().SetZoom(zoom);
  // At zoom 1 a corner of the page, where the lines cross the view (its
  // middle is empty); at 0.25 the view shows the middle of the page whole.
  if (zoom == 1.0) view.GetViewInfo().SetScroll(-kPageW / 2.0 + 960, -kPageH / 2.0 + 540);
  CMangaControl control;
  for (auto _ : state)
    PreviewEffectLines(view, engine, control, Defaults(), 99u, fast, kPageW / 2.0, kPageH / 2.0);
  const NRECT visible = view.GetVisibleCanvasRect();
  state.counters["visible_x"] = visible.x;
  state.counters["visible_y"] = visible.y;
  state.counters["visible_w"] = visible.width;
  state.counters["visible_h"] = visible.height;
  state.counters["tiles"] = view.GetPreviewTile32().CountTiles();
  state.SetLabel(std::string(zoom == 1.0 ? "zoom 1" : "zoom 0.25") + (fast ? " fast" : " full"));
}
BENCHMARK(BM_ConcentPreview)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ConcentApply32(benchmark::State& state) {
  const bool dense = state.range(0) != 0;
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  engine.NewCanvas(kPageW, kPageH, kLayer32);
  if (dense) engine.GetCurrentLayer()->GetTile32().FillAll(0xFF808080);
  TEffectApply how;
  how.seed = 99;
  how.colour = 0xFF000000;
  for (auto _ : state) {
    CMangaUndo undo;
    ApplyConcentLines(engine, undo, Defaults(), kPageW / 2.0, kPageH / 2.0, how);
  }
  state.SetLabel(dense ? "dense page" : "empty page");
}
BENCHMARK(BM_ConcentApply32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
