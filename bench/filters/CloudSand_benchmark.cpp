// The cloud and sand patterns over a whole A4 page at 600 dpi, one thread,
// one run, with the peak memory of the run, beside ImageMagick's
// plasma:fractal of the same size. Goal: at least 5x ahead.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "bench/filters/DensePage.h"
#include "filters/CloudSand.h"

namespace gesk {
namespace {

using bench::kPageH;
using bench::kPageW;

// The heap in use beyond what it was at the start of the run, at its most,
// sampled after the octaves are made (the pattern's working set) and at the
// end.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void BM_Pattern32(benchmark::State& state) {
  const bool sand = state.range(0) != 0;
  CImageTile32 target;
  target.Resize(kPageW, kPageH);
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  SetPatternSeed(11);
  const size_t before = HeapInUse();
  size_t peak = 0;
  for (auto _ : state) {
    sand ? SandPattern32(&area, target, 0xFF000000, 0xFFFFFFFF)
         : CloudPattern32(&area, target, 0xFF000000, 0xFFFFFFFF);
    peak = std::max(peak, HeapInUse() - before);
  }
  // The octaves are freed at the end: their size comes from the layout.
  double octaves = 0;
  for (const TPatternOctave& o : PatternLayout(kPageW, kPageH, sand).octaves)
    octaves += double(o.side) * o.side;
  state.counters["octave MB"] = octaves / (1 << 20);
  state.counters["page MB"] = double(peak) / (1 << 20);
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Pattern32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// ImageMagick's peak memory is reported by /usr/bin/time -v when run by
// hand; here only its time.
void BM_MagickPlasmaFractal(benchmark::State& state) {
  bench::MagickRun(
      state, "-size " + std::to_string(kPageW) + "x" + std::to_string(kPageH) + " plasma:fractal",
      false);
}
BENCHMARK(BM_MagickPlasmaFractal)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
