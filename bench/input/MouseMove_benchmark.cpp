// Pointer moves through the input controller's mouse dispatch on an A4 page
// at 600 dpi (4961 x 7016) in a 1920 x 1080 view at zoom 0.25, each with its
// render into a fake window surface.
//   MouseMove/0: drawing with the mouse, a pen of width 300 (wide enough
//     that the mouse feeds the stroke), 200 moves along an S;
//   MouseMove/1: dragging a fill rectangle (the preview of each move);
//   MouseMove/2: hand scrolling with Space held.
// p50_ms and p99_ms are the thread time one move keeps the controller busy;
// the drawing budget is 8 ms at p99. The press and release are not timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <time.h>

#include "bench/input/ThreadTime.h"
#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "tests/support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;
constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kMoves = 200;

void MouseMove(benchmark::State& state) {
  const int scenario = int(state.range(0));
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{kPageW, kPageH, kViewW, kViewH};
  doc.Info().SetZoom(0.25);
  doc.view.CenterOn(kPageW / 2.0, kPageH / 2.0);
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;
  ev.Attach(&doc.view, &tools, &undo, &control, nullptr);
  CFakeWindowSurface wnd{kViewW, kViewH};
  control.GetCurrentBrush()->SetKindPen();
  control.GetCurrentBrush()->width = 300;
  if (scenario == 1) {
    tools.kind = TToolState::kShapeKind;
    tools.SetSubTool(0);
  }
  if (scenario == 2) {
    headless.keys.SetKeyDown(VK_SPACE, true);
    ev.KeyDown(&wnd, VK_SPACE);
  }
  doc.view.Redraw(&wnd);

  std::vector<std::pair<int, int>> path;
  for (int i = 0; i < kMoves; ++i) {
    const double t = double(i) / (kMoves - 1);
    path.emplace_back(int(460 + 1000 * t), int(540 + 300 * std::sin(2 * M_PI * t)));
  }
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    doc.engine.GetCurrentLayer()->GetTile32().FreeAllTiles();
    ev.MouseMove(&wnd, 0, path[0].first, path[0].second);
    ev.MouseDown(&wnd, 0, path[0].first, path[0].second);
    state.ResumeTiming();
    for (int i = 1; i < kMoves; ++i) {
      headless.tick.Advance(8);
      const double start = ThreadMs();
      ev.MouseMove(&wnd, 0, path[size_t(i)].first, path[size_t(i)].second);
      times.push_back(ThreadMs() - start);
    }
    state.PauseTiming();
    ev.MouseUp(&wnd, 0, path.back().first, path.back().second);
    state.ResumeTiming();
  }
  state.counters["p50_ms"] = Pct(times, 0.50);
  state.counters["p99_ms"] = Pct(times, 0.99);
  state.counters["tiles"] = doc.engine.GetCurrentLayer()->GetTile32().CountTiles();
}

BENCHMARK(MouseMove)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace gesk
