// The gradation renderers on an A4 page at 600 dpi, one thread, beside
// ImageMagick drawing the same page (its time less a blank page of that
// size); and the straight brush across the page beside the stroke renderer
// alone on the same two points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "filters/Dither.h"
#include "ops/BrushOps.h"
#include "ops/Gradation.h"
#include "tests/support/FakeEditHost.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;
const NRECT kPage(0, 0, kW, kH);

void Pixels(benchmark::State& state) {
  state.counters["Mpx/s"] =
      benchmark::Counter(double(kW) * kH * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}

// Argument 0: an empty page, whose tiles the render makes; 1: a page
// whose tiles exist already (a rendered page rendered again).
void BM_RenderGradient32_LinearClamp(benchmark::State& state) {
  CImageTile32 page;
  page.Resize(kW, kH);
  if (state.range(0) == 1) page.FillAll(0xFFFFFFFF);
  for (auto _ : state)
    RenderGradient32(page, nullptr, kPage, 100, 200, 0xFFFF0000, 255, 4800, 6900, 0xFF0000FF, 255,
                     0, 0, kGradLinear, kGradClamp, kGradToBackground, false, nullptr);
  Pixels(state);
}
BENCHMARK(BM_RenderGradient32_LinearClamp)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_RenderGradient32_CircleRepeat(benchmark::State& state) {
  CImageTile32 page;
  page.Resize(kW, kH);
  for (auto _ : state)
    RenderGradient32(page, nullptr, kPage, kW / 2, kH / 2, 0xFFFF0000, 255, kW / 2 + 900, kH / 2,
                     0xFF0000FF, 255, 0, 0, kGradCircle, kGradRepeat, kGradToBackground, false,
                     nullptr);
  Pixels(state);
}
BENCHMARK(BM_RenderGradient32_CircleRepeat)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RenderGradient8_LinearClamp(benchmark::State& state) {
  CImageTile8 page;
  page.Resize(kW, kH);
  for (auto _ : state)
    RenderGradient8(page, nullptr, kPage, 100, 200, 10, 255, 4800, 6900, 240, 255, 0, 0,
                    kGradLinear, kGradClamp, kGradToBackground, false, nullptr);
  Pixels(state);
}
BENCHMARK(BM_RenderGradient8_LinearClamp)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RenderGradient1_LinearClamp(benchmark::State& state) {
  CImageTile1 page;
  page.Resize(kW, kH);
  CDither dither;
  for (auto _ : state)
    RenderGradient1(page, nullptr, kPage, 100, 200, 10, 4800, 6900, 240, 0, 0, kGradLinear,
                    kGradClamp, kGradToBackground, dither, nullptr);
  Pixels(state);
}
BENCHMARK(BM_RenderGradient1_LinearClamp)->Unit(benchmark::kMillisecond)->Iterations(1);

double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void MagickRun(benchmark::State& state, const std::string& picture) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is missing");
    return;
  }
  const std::string size =
      "convert -limit thread 1 -size " + std::to_string(kW) + "x" + std::to_string(kH) + " ";
  for (auto _ : state) {
    const double blank = Seconds(size + "xc:red null:");
    const double full = Seconds(size + picture + " null:");
    state.SetIterationTime(std::max(full - blank, 1e-6));
  }
  Pixels(state);
}

void BM_MagickLinear(benchmark::State& state) { MagickRun(state, "gradient:red-blue"); }
BENCHMARK(BM_MagickLinear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MagickRadial(benchmark::State& state) { MagickRun(state, "radial-gradient:red-blue"); }
BENCHMARK(BM_MagickRadial)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A pen stroke across the page, corner to corner. Second argument: 0 an
// empty page, 1 a page painted all over (its pyramid built), where every
// tile of the stroke's box exists.
struct TStraight {
  testing_ops::FakeEditHost host{kW, kH, kLayer32};
  TStraight(double width, bool painted) {
    CBrushInfo* brush = host.control.GetCurrentBrush();
    brush->kind = kBrushPen;
    brush->width = width;
    host.control.GetStroke().SetBrush(brush);
    host.engine.ResizeWorkTilesForLayer(host.Layer());
    if (painted) {
      host.Layer().GetTile32().FillAll(0xFFF0E0D0);
      host.Layer().RefreshAll();
    }
    host.engine.TakeLayerCopy();
  }
};
constexpr double kX0 = 200, kY0 = 300, kX1 = 4700, kY1 = 6800;

// Widths 5 and 300 on each page.
void StraightCases(benchmark::internal::Benchmark* b) {
  for (int painted : {0, 1})
    for (int width : {5, 300}) b->Args({width, painted});
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BM_DrawStraightBrush(benchmark::State& state) {
  TStraight page(double(state.range(0)), state.range(1) != 0);
  for (auto _ : state) DrawStraightBrush(&page.host, nullptr, kX0, kY0, kX1, kY1);
}
BENCHMARK(BM_DrawStraightBrush)->Apply(StraightCases);

// The renderer alone: the same two points, aimed and rendered as the
// operation does, without its restore, undo step and copy refresh.
void BM_RenderSegmentAlone(benchmark::State& state) {
  TStraight page(double(state.range(0)), state.range(1) != 0);
  CMangaEngine& doc = page.host.engine;
  CMangaLayer& layer = page.host.Layer();
  CBrushStroke& stroke = page.host.control.GetStroke();
  CMangaBrush& brush = page.host.brush;
  for (auto _ : state) {
    stroke.Clear();
    stroke.SetCorrection(0);
    TStrokePoint a, b;
    a.x = kX0, a.y = kY0, b.x = kX1, b.y = kY1;
    a.pressure = b.pressure = 1.0;
    stroke.AddPoint(a, 1.0, true, false);
    stroke.AddPoint(b, 1.0, true, false);
    stroke.SetCurveInterpolation(false);
    brush.SetKind(kBrushPen);
    brush.SetCanvasInfo(kW, kH, 600, 0);
    brush.SetTarget32(&layer.GetTile32(), &doc.GetBeforeEditImage32(), &doc.GetStrokeMask(),
                      &doc.GetStrokeMask2(), &doc.GetStrokeImage32(), nullptr,
                      &doc.GetEffectImage32());
    TBrushDrawParams params;
    InitBrushDrawParams(params);
    params.width = double(state.range(0));
    NRECT rect;
    brush.RenderSegment(stroke, rect, params, 0, 1);
    benchmark::DoNotOptimize(rect);
  }
}
BENCHMARK(BM_RenderSegmentAlone)->Apply(StraightCases);

}  // namespace
}  // namespace gesk
