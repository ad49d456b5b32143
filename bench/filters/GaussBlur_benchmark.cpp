#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/CrtRandom.h"
#include "filters/GaussBlurImage.h"
#include "image/Image32.h"

namespace gesk {
namespace {

// An A4 page at 300 dpi.
constexpr int kPageW = 2480;
constexpr int kPageH = 3508;

std::vector<uint32_t> PagePixels() {
  std::vector<uint32_t> px(size_t(kPageW) * kPageH);
  CrtSrand(7);
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x)
      px[size_t(y) * kPageW + x] = 0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 |
                                   uint32_t(CrtRand() & 0xFF) << 8 | (y & 0xFF);
  return px;
}

void SetMegapixels(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_GaussBlurPage32(benchmark::State& state) {
  const double sigma = state.range(0) / 10.0;
  const std::vector<uint32_t> source = PagePixels();
  CImage32 page(kPageW, kPageH);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(page.Pixels(), source.data(), source.size() * 4);
    state.ResumeTiming();
    GaussBlurImage32(page, NRECT(0, 0, kPageW, kPageH), sigma, nullptr, 0, 0, nullptr);
    benchmark::DoNotOptimize(page.Pixels());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_GaussBlurPage32)->Arg(6)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

// Reference: copying the page once, the least any pass over it costs.
void BM_MemcpyPage32(benchmark::State& state) {
  const std::vector<uint32_t> source = PagePixels();
  std::vector<uint32_t> px(source.size());
  for (auto _ : state) {
    std::memcpy(px.data(), source.data(), source.size() * 4);
    benchmark::DoNotOptimize(px.data());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_MemcpyPage32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
