// Flattening a 1,000-segment Bezier path (curves about 120 pixels long, so
// about 12 points each, 36 at quality 1), beside evaluating the same number
// of points straight from the segments.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "image/BezierPath.h"

namespace gesk {
namespace {

constexpr int kSegments = 1000;

CBezierPath WavyPath(int quality) {
  CBezierPath path;
  path.MoveTo(0, 500);
  for (int i = 0; i < kSegments; ++i) {
    const double x = 100.0 * i, s = i % 2 ? 1 : -1;
    path.CurveTo(x + 30, 500 + 40 * s, x + 70, 500 + 40 * s, x + 100, 500);
  }
  path.SetQuality(quality);
  return path;
}

void BM_Flatten(benchmark::State& state) {
  const CBezierPath path = WavyPath(int(state.range(0)));
  size_t points = 0;
  std::vector<Vector2d> out;  // kept, so the runs measure the sampling, not the allocator
  for (auto _ : state) {
    out.clear();
    path.Flatten(out);
    points = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["points"] = double(points);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(points));
}

// Reference: the same number of curve points, evaluated at fixed steps
// without measuring the segments.
void BM_EvalReference(benchmark::State& state) {
  const CBezierPath path = WavyPath(int(state.range(0)));
  std::vector<Vector2d> probe;
  path.Flatten(probe);
  const int perSegment = int(probe.size()) / kSegments;
  std::vector<Vector2d> out;
  for (auto _ : state) {
    out.clear();
    for (int i = 0; i <= kSegments; ++i) {
      const CBezier& x = path.xSegments[size_t(i)];
      const CBezier& y = path.ySegments[size_t(i)];
      for (int k = 0; k < perSegment; ++k) {
        const double t = double(k) / perSegment;
        out.emplace_back(x.Eval(t), y.Eval(t));
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(probe.size()));
}

BENCHMARK(BM_Flatten)->Arg(0)->Arg(1);
BENCHMARK(BM_EvalReference)->Arg(0)->Arg(1);

}  // namespace
}  // namespace gesk
