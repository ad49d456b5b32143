// Outline building of a selection mask: a 4000 x 4000 mask with a noisy
// border region, against a plain scan of every pixel's left and upper
// neighbour (the work the builder saves by skipping uniform cells).

#include <benchmark/benchmark.h>

#include "base/CrtRandom.h"
#include "document/Ants.h"
#include "image/ImageTile.h"

namespace gesk {
namespace {

constexpr int kSide = 4000;

// A filled disc whose rim is noise: inside r < 1200 selected, between 1200
// and 1600 each pixel selected with probability 1/2, outside empty.
const CImageTile8& NoisyMask() {
  static CImageTile8* mask = [] {
    auto* m = new CImageTile8;
    m->Resize(kSide, kSide);
    CrtSrand(7);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const int dx = x - kSide / 2, dy = y - kSide / 2;
        const int d2 = dx * dx + dy * dy;
        if (d2 < 1200 * 1200 || (d2 < 1600 * 1600 && (CrtRand() & 1))) m->SetPixel(x, y, 255);
      }
    return m;
  }();
  return *mask;
}

void BM_AntsBuild(benchmark::State& state) {
  const CImageTile8& mask = NoisyMask();
  CAnts<CImageTile8> ants;
  size_t peak = 0;
  for (auto _ : state) {
    ants.Build(mask);
    peak = std::max(peak, ants.GetSegments().capacity() * sizeof(TAntsData));
    benchmark::DoNotOptimize(ants.GetSegments().data());
  }
  state.counters["segments"] = double(ants.GetCount());
  state.counters["segments/s"] =
      benchmark::Counter(double(ants.GetCount()), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MB"] = double(peak) / (1 << 20);
}
BENCHMARK(BM_AntsBuild)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Reference: every pixel compared with its left and upper neighbour through
// the tiled image's reader, counting edges only.
void BM_PlainScanReference(benchmark::State& state) {
  const CImageTile8& mask = NoisyMask();
  int64_t edges = 0;
  for (auto _ : state) {
    edges = 0;
    for (int y = 0; y <= kSide; ++y)
      for (int x = 0; x <= kSide; ++x) {
        const bool c = mask.GetPixel(x, y) != 0;
        edges += c != (mask.GetPixel(x - 1, y) != 0);
        edges += c != (mask.GetPixel(x, y - 1) != 0);
      }
    benchmark::DoNotOptimize(edges);
  }
  state.counters["segments/s"] =
      benchmark::Counter(double(edges), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlainScanReference)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
}  // namespace gesk
