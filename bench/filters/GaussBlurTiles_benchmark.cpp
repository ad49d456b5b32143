/*
 * Times the tiled Gaussian blur on two pages: an A4 page at 300 dpi, dense or sparse, on one
 * thread, and the shared 600 dpi page on several thread counts. The blur works in place, so each
 * iteration first copies a kept source over the page with the timer paused. The last benchmark
 * times such a copy by itself, for comparison.
 */
#include <benchmark/benchmark.h>

#include "DensePage.h"
#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "filters/GaussBlur.h"

namespace gesk {
namespace {

// Inside this namespace these hide the 600 dpi constants of the same name, which therefore need
// the bench:: prefix below.
constexpr int kPageW = 2480;
constexpr int kPageH = 3508;

// An opaque A4 page at 300 dpi, or the same page with only every tenth tile
// row and column holding paint (about 1 % of the tiles).
void FillPage(CImageTile32& page, bool sparse) {
  page.Resize(kPageW, kPageH);
  CrtSrand(3);
  for (int y = 0; y < kPageH; ++y) {
    // Of 28 tile rows 0, 10 and 20 stay, and of 20 columns 0 and 10: 6 tiles of 560.
    if (sparse && (y / 128) % 10 != 0) continue;
    for (int x = 0; x < kPageW; ++x) {
      if (sparse && (x / 128) % 10 != 0) continue;
      page.SetPixel(x, y,
                    0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 |
                        uint32_t(CrtRand() & 0xFF) << 8 | (y & 0xFF));
    }
  }
}

void BM_GaussBlurTiles32(benchmark::State& state) {
  SetThreadCap(1);
  // The argument is sigma in tenths, as arguments are integers: 6 means 0.6.
  const double sigma = state.range(0) / 10.0;
  const bool sparse = state.range(1) != 0;
  CImageTile32 source, page;
  FillPage(source, sparse);
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  for (auto _ : state) {
    state.PauseTiming();
    page.Assign(source);
    state.ResumeTiming();
    GaussBlurTiles32(&area, page, sigma);
  }
  // The rate counts the whole page, 8.7 megapixels, for the sparse page too.
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GaussBlurTiles32)
    ->Args({6, 0})
    ->Args({50, 0})
    ->Args({200, 0})
    ->Args({50, 1})
    ->Unit(benchmark::kMillisecond);

// The dense opaque A4 page at 600 dpi, sigma 5, on 1, 2, 4 and 8 threads.
void BM_GaussBlurTiles600Threads(benchmark::State& state) {
  SetThreadCap(int(state.range(0)));
  CImageTile32 page;
  TFilterArea area;
  area.rect = NRECT(0, 0, bench::kPageW, bench::kPageH);
  for (auto _ : state) {
    state.PauseTiming();
    // The first call also builds the shared page, which the paused timer keeps out of the result.
    page.Assign(bench::Page());
    state.ResumeTiming();
    GaussBlurTiles32(&area, page, 5.0);
  }
  // Replaces this run's cap, since the copy benchmark below sets none of its own.
  SetThreadCap(0);
  state.counters["MP/s"] =
      benchmark::Counter(double(bench::kPageW) * bench::kPageH * state.iterations() / 1e6,
                         benchmark::Counter::kIsRate);
}
// Real time, because the main thread's CPU time would miss work done on other threads.
BENCHMARK(BM_GaussBlurTiles600Threads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Reference: a deep copy of the page's tiles.
void BM_AssignPageTiles(benchmark::State& state) {
  CImageTile32 source, page;
  FillPage(source, false);
  for (auto _ : state) page.Assign(source);
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AssignPageTiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
