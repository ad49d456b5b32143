// Motion blur, radial blur and noise on a dense opaque A4 page at 600 dpi,
// one thread, one run, beside OpenCV where it is installed (filter2D with
// the motion blur's line of samples, which neither weights by alpha nor
// drops missing samples; randu plus add for the noise) and ImageMagick's
// -motion-blur and +noise Uniform.
//
// Goals: motion blur at s = 32 at least 5x ahead of ImageMagick and within
// 3x of OpenCV; the radial blur within 1.5x of the motion blur with the same
// mean samples per pixel; noise ahead of ImageMagick and within 1.5x of
// OpenCV.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/filters/DensePage.h"
#include "filters/MotionBlur.h"
#include "filters/Noise.h"
#include "filters/RadialBlur.h"

#if KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

using bench::kPageH;
using bench::kPageW;
using bench::Page;

constexpr double kAngle30 = 30.0 * 3.14159265358979323846 / 180.0;

TFilterArea WholePage() {
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  return area;
}

void Rate(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

void BM_MotionBlurFrom32(benchmark::State& state) {
  const double s = double(state.range(0));
  CImageTile32 target;
  target.Assign(Page());
  const TFilterArea area = WholePage();
  for (auto _ : state) MotionBlurFrom32(&area, Page(), target, s, kAngle30);
  state.counters["samples/px"] = double(2 * int(2 * s) + 1);
  Rate(state);
}
BENCHMARK(BM_MotionBlurFrom32)
    ->Arg(4)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The radial blur from the page's centre: a pixel at distance d takes
// 2 trunc(2 s d / D) + 1 samples, so the page's mean is reported beside it
// for the comparison with the motion blur of the same mean.
void BM_RadialBlurFrom32(benchmark::State& state) {
  const double s = double(state.range(0));
  CImageTile32 target;
  target.Assign(Page());
  const TFilterArea area = WholePage();
  for (auto _ : state) RadialBlurFrom32(&area, Page(), target, s, kPageW / 2, kPageH / 2);
  const double diagonal = std::sqrt(double(kPageW) * kPageW + double(kPageH) * kPageH);
  double total = 0;
  for (int y = 0; y < kPageH; y += 16)
    for (int x = 0; x < kPageW; x += 16) {
      const double d = std::hypot(x - kPageW / 2, y - kPageH / 2);
      total += 2 * std::trunc(2 * s * std::min(d / diagonal, 1.0)) + 1;
    }
  state.counters["samples/px"] = total / (double((kPageW + 15) / 16) * double((kPageH + 15) / 16));
  Rate(state);
}
BENCHMARK(BM_RadialBlurFrom32)->Arg(25)->Arg(256)->Unit(benchmark::kMillisecond)->Iterations(1);

// The motion blur at the strength whose sample count matches the radial
// blur's page mean from the centre (the mean distance is 0.27 of the
// diagonal; see samples/px of both).
void BM_MotionBlurMatchingRadial(benchmark::State& state) {
  const double s = double(state.range(0)) / 10.0;
  CImageTile32 target;
  target.Assign(Page());
  const TFilterArea area = WholePage();
  for (auto _ : state) MotionBlurFrom32(&area, Page(), target, s, kAngle30);
  state.counters["samples/px"] = double(2 * int(2 * s) + 1);
  Rate(state);
}
BENCHMARK(BM_MotionBlurMatchingRadial)
    ->Arg(67)   // radial 25
    ->Arg(690)  // radial 256
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_NoiseFrom32(benchmark::State& state) {
  CImageTile32 target;
  target.Assign(Page());
  const TFilterArea area = WholePage();
  SetNoiseSeed(7);
  for (auto _ : state) NoiseFrom32(&area, Page(), target, 128, int(state.range(0)));
  Rate(state);
}
BENCHMARK(BM_NoiseFrom32)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

#if KV_HAVE_OPENCV
cv::Mat PageMat() {
  cv::Mat m(kPageH, kPageW, CV_8UC4);
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x) m.at<uint32_t>(y, x) = bench::PagePixel(x, y);
  return m;
}

// The same samples as the motion blur: each offset of the line counted
// once per occurrence, normalised.
cv::Mat LineKernel(double s) {
  std::vector<TBlurOffset> offsets;
  MotionBlurOffsets(s, kAngle30, offsets);
  int reach = 0;
  for (const TBlurOffset& o : offsets) reach = std::max({reach, std::abs(o.x), std::abs(o.y)});
  cv::Mat k = cv::Mat::zeros(2 * reach + 1, 2 * reach + 1, CV_32F);
  for (const TBlurOffset& o : offsets) k.at<float>(reach + o.y, reach + o.x) += 1.0f;
  return k / double(offsets.size());
}

void BM_CvFilter2DLine(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat page = PageMat(), kernel = LineKernel(double(state.range(0)));
  cv::Mat out;
  for (auto _ : state) {
    cv::filter2D(page, out, -1, kernel);
    benchmark::DoNotOptimize(out.data);
  }
  Rate(state);
}
BENCHMARK(BM_CvFilter2DLine)
    ->Arg(4)
    ->Arg(32)
    ->Arg(128)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_CvRanduAdd(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat page = PageMat();
  cv::Mat noise(page.size(), CV_16SC4), out;
  cv::RNG rng(7);
  for (auto _ : state) {
    rng.fill(noise, cv::RNG::UNIFORM, -64, 64);
    cv::add(page, noise, out, cv::noArray(), CV_8UC4);
    benchmark::DoNotOptimize(out.data);
  }
  Rate(state);
}
BENCHMARK(BM_CvRanduAdd)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// s = 128 takes minutes in ImageMagick: only 4 and 32.
void BM_MagickMotionBlur(benchmark::State& state) {
  const int s = int(state.range(0));
  bench::MagickRun(state,
                   "-motion-blur " + std::to_string(2 * s) + "x" + std::to_string(s) + "+30");
}
BENCHMARK(BM_MagickMotionBlur)
    ->Arg(4)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MagickUniformNoise(benchmark::State& state) {
  bench::MagickRun(state, "-attenuate 0.5 +noise Uniform");
}
BENCHMARK(BM_MagickUniformNoise)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
