// A 10,000-sample pen stroke: thinning (and averaging) as the samples
// arrive, and interpolating along it as the renderer walks it, each beside a
// plain loop over the same samples.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "brush/Stroke.h"
#include "platform/Platform.h"

namespace gesk {
namespace {

constexpr int kSamples = 10000;

// A wavy stroke with samples 0.3 to 2.5 pixels apart, 4 ms apart.
std::vector<TStrokePoint> PenSamples() {
  std::vector<TStrokePoint> s(kSamples);
  double x = 100, y = 500;
  for (int i = 0; i < kSamples; ++i) {
    const double a = i * 0.01, step = 1.4 + 1.1 * std::sin(i * 0.037);
    x += step * std::cos(a);
    y += step * std::sin(a * 0.7);
    s[size_t(i)].x = x;
    s[size_t(i)].y = y;
    s[size_t(i)].pressure = 0.5 + 0.5 * std::sin(i * 0.003);
    s[size_t(i)].time = uint32_t(4 * i);
  }
  return s;
}

// The stroke intake's thresholds: 1 view pixel or 25 ms; range(0) is the
// averaging window.
void BM_ThinStroke(benchmark::State& state) {
  const std::vector<TStrokePoint> samples = PenSamples();
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  size_t kept = 0;
  CStroke stroke;  // kept, so the runs measure the intake, not the allocator
  stroke.minDistance = 1.0;
  stroke.minTime = 25;
  stroke.pointCounter = int32_t(state.range(0));
  for (auto _ : state) {
    stroke.Clear();
    for (const TStrokePoint& s : samples) {
      platform.tick.Set(s.time);
      TStrokePoint p = s;
      stroke.AddPoint(p, 1.0, false, false);
    }
    kept = stroke.GetPoints().size();
    benchmark::DoNotOptimize(stroke.GetPoints().data());
  }
  state.counters["kept"] = double(kept);
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

// Reference: appending the same samples to a list.
void BM_AppendSamplesReference(benchmark::State& state) {
  const std::vector<TStrokePoint> samples = PenSamples();
  std::vector<TStrokePoint> out;
  for (auto _ : state) {
    out.clear();
    for (const TStrokePoint& s : samples) out.push_back(s);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

// Ten positions a segment, along the whole stroke; range(0) 1 for the
// cardinal curve, 0 for straight segments.
void BM_InterpolateStroke(benchmark::State& state) {
  CStroke stroke;
  stroke.points = PenSamples();
  const bool curve = state.range(0) != 0;
  for (auto _ : state) {
    double sum = 0, x, y, p, d;
    for (int i = 0; i + 1 < kSamples; ++i) {
      for (int k = 0; k < 10; ++k) {
        if (curve)
          stroke.InterpolateCurve(i, k * 0.1, x, y, p, d);
        else
          stroke.InterpolateLinear(i, k * 0.1, x, y, p, d);
        sum += x + y + p + d;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kSamples - 1) * 10);
}

// Reference: the same positions and distances by a plain lerp over the
// array.
void BM_LerpReference(benchmark::State& state) {
  const std::vector<TStrokePoint> s = PenSamples();
  for (auto _ : state) {
    double sum = 0;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
      for (int k = 0; k < 10; ++k) {
        const double t = k * 0.1;
        const double dx = s[i + 1].x - s[i].x, dy = s[i + 1].y - s[i].y;
        sum += s[i].x + dx * t + s[i].y + dy * t + s[i].pressure +
               (s[i + 1].pressure - s[i].pressure) * t + std::sqrt(dx * dx + dy * dy);
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * (kSamples - 1) * 10);
}

BENCHMARK(BM_ThinStroke)->Arg(0)->Arg(2);
BENCHMARK(BM_AppendSamplesReference);
BENCHMARK(BM_InterpolateStroke)->Arg(0)->Arg(1);
BENCHMARK(BM_LerpReference);

}  // namespace
}  // namespace gesk
