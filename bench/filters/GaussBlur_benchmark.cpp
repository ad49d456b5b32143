#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#if KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "filters/GaussBlurImage.h"
#include "filters/GaussBlurPlain.h"
#include "filters/GaussKernel.h"
#include "image/Image32.h"
#include "image/Image8.h"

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

// One thread, beside OpenCV's one-thread GaussianBlur below.
void BM_GaussBlurPage32(benchmark::State& state) {
  SetThreadCap(1);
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

// Pages that are not opaque, by the sweep and by the two passes alone (the
// sweep takes rows that are not opaque through the alpha-weighted sums):
// drawn-like (range(1) 0: diagonal bands of transparent, opaque and soft
// pixels, as strokes on a clear layer leave them) or random alpha (1).
void SoftPage(benchmark::State& state, bool sweep) {
  SetThreadCap(1);
  const double sigma = state.range(0) / 10.0;
  std::vector<uint32_t> source = PagePixels();
  CrtSrand(8);
  for (size_t i = 0; i < source.size(); ++i) {
    const int x = int(i % kPageW), y = int(i / kPageW);
    const int band = (x + y / 2) % 96;
    uint32_t a = band < 40 ? 0 : band < 88 ? 255 : uint32_t(band - 87) * 28;
    if (state.range(1) != 0) a = CrtRand() % 10 == 0 ? 0 : uint32_t(CrtRand() & 0xFF);
    source[i] = a == 0 ? 0 : (source[i] & 0x00FFFFFFu) | a << 24;
  }
  std::vector<uint32_t> page(source.size());
  const TPlaneRef<uint32_t> ref{page.data(), kPageW, kPageH, kPageW};
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(page.data(), source.data(), source.size() * 4);
    state.ResumeTiming();
    if (sweep) {
      GaussBlurPlane32(ref, 0, 0, kPageW, kPageH, sigma, nullptr, nullptr);
    } else {
      GaussBlurPlanePasses32(ref, 0, 0, kPageW, kPageH, sigma, nullptr, nullptr);
    }
    benchmark::DoNotOptimize(page.data());
  }
  SetMegapixels(state);
}
void BM_GaussBlurSoftPage32(benchmark::State& state) { SoftPage(state, true); }
void BM_GaussBlurSoftPage32Passes(benchmark::State& state) { SoftPage(state, false); }
BENCHMARK(BM_GaussBlurSoftPage32)
    ->ArgsProduct({{6, 50, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GaussBlurSoftPage32Passes)
    ->ArgsProduct({{6, 50, 200}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The same page as 8 bpp (its green channel).
std::vector<uint8_t> PagePixels8() {
  const std::vector<uint32_t> px = PagePixels();
  std::vector<uint8_t> out(px.size());
  for (size_t i = 0; i < px.size(); ++i) out[i] = uint8_t(px[i] >> 8);
  return out;
}

void BM_GaussBlurPage8(benchmark::State& state) {
  SetThreadCap(1);
  const double sigma = state.range(0) / 10.0;
  const std::vector<uint8_t> source = PagePixels8();
  CImage8 page(kPageW, kPageH);
  for (auto _ : state) {
    state.PauseTiming();
    for (int y = 0; y < kPageH; ++y)
      std::memcpy(page.RowAddress(y), source.data() + size_t(y) * kPageW, kPageW);
    state.ResumeTiming();
    GaussBlurImage8(page, NRECT(0, 0, kPageW, kPageH), sigma, nullptr, 0, 0, nullptr);
    benchmark::DoNotOptimize(page.Bits());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_GaussBlurPage8)->Arg(6)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);

#if KV_HAVE_OPENCV
// OpenCV on one thread with the same kernel width (2 trunc(3 sigma) + 1);
// its results are its own (float kernel, mirrored edges, no alpha weighting).
void CvGaussian(benchmark::State& state, int type) {
  cv::setNumThreads(1);
  const double sigma = state.range(0) / 10.0;
  const int ksize = 2 * MakeGaussKernel(sigma).n + 1;
  cv::Mat page(kPageH, kPageW, type), out;
  if (type == CV_8UC4) {
    const std::vector<uint32_t> px = PagePixels();
    std::memcpy(page.data, px.data(), px.size() * 4);
  } else {
    const std::vector<uint8_t> px = PagePixels8();
    std::memcpy(page.data, px.data(), px.size());
  }
  // The result is allocated before the timing, as our blur's page is: a
  // first run that allocates (and faults in) 35 MB is not the blur's cost.
  cv::GaussianBlur(page, out, cv::Size(ksize, ksize), sigma, sigma);
  for (auto _ : state) {
    cv::GaussianBlur(page, out, cv::Size(ksize, ksize), sigma, sigma);
    benchmark::DoNotOptimize(out.data);
  }
  SetMegapixels(state);
}
void BM_CvGaussianBlur32(benchmark::State& state) { CvGaussian(state, CV_8UC4); }
void BM_CvGaussianBlur8(benchmark::State& state) { CvGaussian(state, CV_8UC1); }
BENCHMARK(BM_CvGaussianBlur32)->Arg(6)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CvGaussianBlur8)->Arg(6)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond);
#endif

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
