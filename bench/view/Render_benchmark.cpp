// The canvas view's render of the test page (A4 at 600 dpi, ten layers) in
// a full-HD view: full redraws at 100 %, 25 % and 6.25 % with the compose
// and transform times beside; a hand-tool drag of 300 steps of 5 to 15
// pixels at 25 % (median, 99th percentile and worst step, the cache's hit
// rate); partial redraws of a 256 x 256 canvas rect at 100 % and 25 %; the
// marching ants of a 50,000-segment outline at zoom 1 and 1/4; and the
// whole document rendered into a 200 x 150 thumbnail.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "bench/view/TestPage.h"
#include "platform/Platform.h"
#include "platform/TickSource.h"
#include "view/AntsDrawing.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaNaviView.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

using testpage::Page;
using Clock = std::chrono::steady_clock;

constexpr int kViewW = 1920, kViewH = 1080;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// This thread's processor time in milliseconds: on a shared machine the
// wall-clock steps also count the waits for a core.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * (v.size() - 1) + 0.5))];
}

void Percentiles(benchmark::State& state, const std::vector<double>& ms,
                 const std::vector<double>& cpu) {
  state.counters["p50_ms"] = Percentile(ms, 0.5);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["worst_ms"] = *std::max_element(ms.begin(), ms.end());
  state.counters["cpu_p50_ms"] = Percentile(cpu, 0.5);
  state.counters["cpu_p99_ms"] = Percentile(cpu, 0.99);
  state.counters["cpu_worst_ms"] = *std::max_element(cpu.begin(), cpu.end());
}

// The compose and transform times the view keeps come from the program's
// millisecond clock.
void UseSteadyClock() {
  static CSteadyTickSource steady;
  TPlatform platform = GetPlatform();
  platform.tick = &steady;
  SetPlatform(platform);
}

struct TView {
  CMangaView view;
  explicit TView(double zoom) {
    UseSteadyClock();
    view.SetEngine(&Page().engine);
    view.Resize(kViewW, kViewH);
    view.GetViewInfo().SetZoom(zoom);
    view.CenterCanvas();
  }
};

double ZoomOf(int64_t arg) { return 1.0 / double(arg); }

// Full redraws (vector caches, composite, grid, transform): Arg is 1/zoom.
void BM_FullRedraw(benchmark::State& state) {
  TView v(ZoomOf(state.range(0)));
  double compose = 0, transform = 0;
  for (auto _ : state) {
    v.view.Redraw(nullptr);
    compose += v.view.GetComposeTime();
    transform += v.view.GetTransformTime();
  }
  state.counters["compose_ms"] = compose / double(state.iterations());
  state.counters["transform_ms"] = transform / double(state.iterations());
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same turned by 30 degrees: a larger work image and a bilinear
// transform.
void BM_FullRedrawTurned(benchmark::State& state) {
  TView v(ZoomOf(state.range(0)));
  v.view.GetViewInfo().SetAngle(30 * 3.14159265358979 / 180);
  double compose = 0, transform = 0;
  for (auto _ : state) {
    v.view.Redraw(nullptr);
    compose += v.view.GetComposeTime();
    transform += v.view.GetTransformTime();
  }
  state.counters["compose_ms"] = compose / double(state.iterations());
  state.counters["transform_ms"] = transform / double(state.iterations());
}
BENCHMARK(BM_FullRedrawTurned)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The vector layers' caches alone, which every full redraw re-renders.
void BM_VectorLayers(benchmark::State& state) {
  TView v(ZoomOf(state.range(0)));
  v.view.Redraw(nullptr);
  for (auto _ : state) v.view.RenderVectorLayers(false, -1);
}
BENCHMARK(BM_VectorLayers)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// 300 hand-drag steps of 5 to 15 pixels, down and to the right and back,
// after a press that builds the scroll image: Arg is 1/zoom. At 25 % the
// page's whole width is in view, so the cache holds every tile the drag
// needs; at 100 % the re-renders composite new tiles.
void BM_HandDrag(benchmark::State& state) {
  std::vector<double> ms, cpu;
  double hitSum = 0;
  int reRenders = 0;
  for (auto _ : state) {
    TView v(ZoomOf(state.range(0)));
    v.view.ClearScrollCache();
    v.view.Redraw(nullptr);
    TPaintFlags press;
    press.cached = press.refresh = 1;
    v.view.Render(nullptr, 0, 0, 0, 0, press);
    TPaintFlags move;
    move.cached = 1;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
      seed = seed * 1103515245 + 12345;
      const int step = 5 + int((seed >> 16) % 11);
      const int sign = (i / 100) % 2 ? -1 : 1;
      v.view.GetViewInfo().ScrollBy(sign * step, sign * step / 2);
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      v.view.Render(nullptr, 0, 0, 0, 0, move);
      cpu.push_back(ThreadCpuMs() - c0);
      ms.push_back(Ms(Clock::now() - t0));
      // The scroll image was re-rendered through the cache when its origin
      // is the scroll now.
      if (std::abs(v.view.GetScrollImageOriginX() - int(v.view.GetViewInfo().GetScrollX())) == 0 &&
          std::abs(v.view.GetScrollImageOriginY() - int(v.view.GetViewInfo().GetScrollY())) == 0) {
        ++reRenders;
        hitSum += v.view.GetCacheHitPercent();
      }
    }
  }
  Percentiles(state, ms, cpu);
  state.counters["rerenders"] = reRenders / double(state.iterations());
  state.counters["hit_pct"] = reRenders ? hitSum / reRenders : 0;
}
BENCHMARK(BM_HandDrag)->Arg(4)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 256 x 256 canvas rect redrawn 200 times, as a live stroke asks:
// Arg is 1/zoom.
void BM_PartialRedraw(benchmark::State& state) {
  TView v(ZoomOf(state.range(0)));
  v.view.Redraw(nullptr);
  std::vector<double> ms, cpu;
  const int x = Page().engine.GetWidth() / 2 - 128, y = Page().engine.GetHeight() / 2 - 128;
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuMs();
      v.view.Render(nullptr, x + (i % 7) * 16, y + (i % 5) * 16, 256, 256, TPaintFlags());
      cpu.push_back(ThreadCpuMs() - c0);
      ms.push_back(Ms(Clock::now() - t0));
    }
  }
  Percentiles(state, ms, cpu);
}
BENCHMARK(BM_PartialRedraw)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 50,000 segments in view: the outline of 6,250 squares of 2 x 2 pixels.
void BM_Ants(benchmark::State& state) {
  TView v(ZoomOf(state.range(0)));
  v.view.Redraw(nullptr);
  CSelectionAnts& ants = Page().engine.GetCurrentSelection()->GetAnts();
  const CSelectionAnts saved = ants;
  ants.Clear();
  const int cx = Page().engine.GetWidth() / 2, cy = Page().engine.GetHeight() / 2;
  for (int k = 0; k < 6250; ++k) {
    const int x = cx - 500 + (k % 125) * 8, y = cy - 200 + (k / 125) * 8;
    for (int i = 0; i < 2; ++i) {
      ants.AddSegment(x + i, y, 0);
      ants.AddSegment(x + i, y + 2, 0);
      ants.AddSegment(x, y + i, 1);
      ants.AddSegment(x + 2, y + i, 1);
    }
  }
  CFakeWindowSurface window(kViewW, kViewH);
  int phase = 0;
  for (auto _ : state) v.view.DrawAnts(&window, ++phase, 0, 0, false, false);
  state.counters["segments"] = ants.GetCount();
  ants = saved;
}
BENCHMARK(BM_Ants)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderDocumentImage(benchmark::State& state) {
  CImage32 target(200, 150);
  for (auto _ : state) {
    RenderDocumentImage(Page().engine, target);
    benchmark::DoNotOptimize(target.RowAddress(0));
  }
}
BENCHMARK(BM_RenderDocumentImage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gesk
