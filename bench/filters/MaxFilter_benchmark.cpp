/*
 * Times MaxFilterImage8 for arguments 1, 4 and 32 on a seeded, repeatable 8-bit image, beside the
 * bare copy that refills the image before each pass. Both loops use the same pixels and report
 * megapixels per second, so the copy's cost can be set against the filter's.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/CrtRandom.h"
#include "filters/MaxFilter.h"
#include "image/Image8.h"

namespace gesk {
namespace {

// Text-sized coverage: a 1024 x 256 8-bit image with scattered strokes.
constexpr int kW = 1024;
constexpr int kH = 256;

std::vector<uint8_t> Coverage() {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  CrtSrand(11);
  // Draws can repeat a position or store 0, so at most 4000 of the 262144 pixels end up nonzero.
  for (int i = 0; i < 4000; ++i)
    px[size_t(CrtRand() % kH) * kW + CrtRand() % kW] = uint8_t(CrtRand());
  return px;
}

void SetMegapixels(benchmark::State& state) {
  state.counters["MP/s"] =
      benchmark::Counter(double(kW) * kH * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}

void BM_MaxFilterImage8(benchmark::State& state) {
  const std::vector<uint8_t> source = Coverage();
  CImage8 img(kW, kH);
  for (auto _ : state) {
    // The filter works in img itself; without this refill a later pass would start from an already
    // filtered image.
    std::memcpy(img.Bits(), source.data(), source.size());
    MaxFilterImage8(img, static_cast<int>(state.range(0)), nullptr);
    benchmark::DoNotOptimize(img.Bits());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_MaxFilterImage8)->Arg(1)->Arg(4)->Arg(32)->Unit(benchmark::kMicrosecond);

// Reference: the copy each iteration above starts with.
void BM_CopyCoverage(benchmark::State& state) {
  const std::vector<uint8_t> source = Coverage();
  CImage8 img(kW, kH);
  for (auto _ : state) {
    std::memcpy(img.Bits(), source.data(), source.size());
    benchmark::DoNotOptimize(img.Bits());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_CopyCoverage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
