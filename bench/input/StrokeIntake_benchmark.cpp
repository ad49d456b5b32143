// Pen samples through the input controller to pixels: each packet goes
// through TabletMessage, the live render into the layer and the partial
// re-render of the view (into a fake window surface), on an A4 page at 600
// dpi (4961 x 7016).
//   PenStroke/<brush>/<width>/<depth>/<zoom x 100>: a stroke of 200 samples
//     with the pressure rising from 0.1 to 1, about 2000 canvas pixels long,
//     ending in the lift's commit (not timed per sample). p50_ms and p99_ms
//     are the thread time one sample keeps the controller busy (the budget
//     is 8 ms), p99_wall_ms the same on the wall clock, commit_ms the
//     commit's thread time; tiles and presents tell that the stroke reached
//     the layer and the window (watercolour draws nothing on 1-bit layers).
// Brushes: 0 pen, 1 watercolour, 2 airbrush. Depth: 32 or 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include <time.h>

#include "bench/input/ThreadTime.h"
#include "brush/BrushInfo.h"
#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "tests/support/ControllerAccess.h"
#include "tests/support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;
constexpr int kSamples = 200;
constexpr int kViewW = 1600, kViewH = 1000;

void PenStroke(benchmark::State& state) {
  const int brushKind = int(state.range(0));
  const double width = double(state.range(1));
  const int depth = int(state.range(2));
  const double zoom = double(state.range(3)) / 100.0;

  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  headless.tablet.present = true;
  TViewDocument doc{kPageW, kPageH, kViewW, kViewH, depth == 32 ? kLayer32 : kLayer1};
  doc.Info().SetZoom(zoom);
  doc.view.CenterOn(kPageW / 2.0, kPageH / 2.0);
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CTablet tablet;
  tablet.Open(nullptr, 0);
  CMangaEvent ev;
  ev.Attach(&doc.view, &tools, &undo, &control, &tablet);
  CFakeWindowSurface wnd{kViewW, kViewH};
  CBrushInfo& brush = *control.GetCurrentBrush();
  if (brushKind == 1)
    brush.SetKindWatercolor();
  else if (brushKind == 2)
    brush.SetKindAir();
  else
    brush.SetKindPen();
  brush.width = width;
  doc.view.Redraw(&wnd);

  // An S about 2000 canvas pixels long about the page's middle, in view
  // pixels.
  std::vector<std::pair<double, double>> path;
  for (int i = 0; i < kSamples; ++i) {
    const double t = double(i) / (kSamples - 1);
    double vx = 0, vy = 0;
    doc.view.CanvasToScreen(kPageW / 2.0 - 800 + 1600 * t,
                            kPageH / 2.0 + 400 * std::sin(2 * M_PI * t), vx, vy);
    path.emplace_back(vx, vy);
  }
  const auto packet = [&](int32_t pressure, double x, double y) {
    headless.tick.Advance(8);
    TPenPacket p;
    p.x = int32_t(x);
    p.y = int32_t(y);
    p.pressure = pressure;
    p.altitude = 900;
    const uint32_t serial = headless.tablet.queue.Push(p);
    bool handled = false;
    ev.TabletMessage(&wnd, kTabletPacketMessage, serial, tablet.GetContext(), x, y, handled);
  };

  std::vector<double> times, walls, commits;
  int tiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    doc.engine.GetCurrentLayer()->GetTile32().FreeAllTiles();
    doc.engine.GetCurrentLayer()->GetTile1().FreeAllTiles();
    TControllerTestAccess::BeginPress(ev, 0, path[0].first, path[0].second);
    state.ResumeTiming();
    for (int i = 0; i < kSamples; ++i) {
      const int32_t pressure = int32_t(8192 * (0.1 + 0.9 * i / (kSamples - 1)));
      const double start = ThreadMs();
      const auto wallStart = std::chrono::steady_clock::now();
      packet(pressure, path[i].first, path[i].second);
      times.push_back(ThreadMs() - start);
      walls.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
              .count());
    }
    const double start = ThreadMs();
    packet(0, path.back().first, path.back().second);
    commits.push_back(ThreadMs() - start);
    state.PauseTiming();
    const CMangaLayer& layer = *doc.engine.GetCurrentLayer();
    tiles = depth == 32 ? layer.GetTile32().CountTiles() : layer.GetTile1().CountTiles();
    state.ResumeTiming();
  }
  // What the stroke left: tiles of the layer, presents to the window.
  state.counters["tiles"] = tiles;
  state.counters["presents"] = double(wnd.PresentCount()) / double(state.iterations());
  state.counters["p50_ms"] = Pct(times, 0.50);
  state.counters["p99_ms"] = Pct(times, 0.99);
  state.counters["p99_wall_ms"] = Pct(walls, 0.99);
  state.counters["commit_ms"] = Pct(commits, 0.50);
}

BENCHMARK(PenStroke)
    ->ArgsProduct({{0, 1, 2}, {5, 20, 100}, {32, 1}, {100, 25}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
