// The mosaic and posterize filters on a dense opaque A4 page at 600 dpi,
// one thread, beside OpenCV (area reduction then nearest enlargement, and a
// lookup table) where it is installed, and beside ImageMagick's -scale
// twice and -posterize reading a cache file made once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/filters/DensePage.h"
#include "filters/Mosaic.h"
#include "filters/TableFilters.h"

#if KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

using bench::kPageH;
using bench::kPageW;
using bench::MagickRun;
using bench::Page;
using bench::PagePixel;

// Source and target are separate images, so a pass leaves the page as it was and target needs no
// reset between passes.
void BM_MosaicTiles32(benchmark::State& state) {
  const int cell = int(state.range(0));
  CImageTile32 target;
  target.Assign(Page());
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  for (auto _ : state) MosaicTiles32(&area, Page(), target, cell, cell, 1);
}
BENCHMARK(BM_MosaicTiles32)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterPosterize32(benchmark::State& state) {
  CImageTile32 target;
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  for (auto _ : state) {
    state.PauseTiming();
    // The filter changes target in place, so the page is assigned again before each pass, with the
    // clock stopped to keep that copy out of the result.
    target.Assign(Page());
    state.ResumeTiming();
    FilterPosterize32(&area, target, 4);
  }
}
BENCHMARK(BM_FilterPosterize32)->Unit(benchmark::kMillisecond)->Iterations(1);

#if KV_HAVE_OPENCV
cv::Mat PageMat() {
  cv::Mat m(kPageH, kPageW, CV_8UC4);
  for (int y = 0; y < kPageH; ++y) {
    auto* row = m.ptr<uint32_t>(y);
    for (int x = 0; x < kPageW; ++x) row[x] = PagePixel(x, y);
  }
  return m;
}

void BM_CvMosaic(benchmark::State& state) {
  cv::setNumThreads(1);
  const int cell = int(state.range(0));
  const cv::Mat page = PageMat();
  cv::Mat small, out;
  // The first call sets the library up; it is not timed.
  cv::resize(page, small, cv::Size(kPageW / cell, kPageH / cell), 0, 0, cv::INTER_AREA);
  for (auto _ : state) {
    // The area reduction averages each cell and the nearest enlargement repeats that mean as a
    // block. The divisions round down: a side of 7016 with cell 32 gives 219 blocks, each slightly
    // larger than 32 pixels.
    cv::resize(page, small, cv::Size(kPageW / cell, kPageH / cell), 0, 0, cv::INTER_AREA);
    cv::resize(small, out, cv::Size(kPageW, kPageH), 0, 0, cv::INTER_NEAREST);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_CvMosaic)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CvLut(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat page = PageMat();
  cv::Mat table(1, 256, CV_8UC4), out;
  for (int v = 0; v < 256; ++v) {
    // Four bands of 63.75 values each: 100 gives q = 1 and the output 85, 200 gives q = 3 and 255.
    // Only v = 255 reaches q = 4, where 4 * 255 / 3 = 340 has to be cut to 255.
    const int q = int(v / (255.0 / 4));
    const auto e = uchar(std::min(q * 255 / 3, 255));
    // The fourth channel maps to itself, so alpha passes through while the three colour channels
    // are posterized.
    table.at<cv::Vec4b>(0, v) = cv::Vec4b(e, e, e, uchar(v));
  }
  // An untimed call first, so that library setup and the allocation of out stay outside the loop.
  cv::LUT(page, table, out);
  for (auto _ : state) {
    cv::LUT(page, table, out);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_CvLut)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

void BM_MagickMosaic(benchmark::State& state) {
  const int cell = int(state.range(0));
  // The exclamation mark makes -scale take the exact size instead of keeping the aspect ratio,
  // which matters when the divisions round.
  MagickRun(state, "-scale " + std::to_string(kPageW / cell) + "x" + std::to_string(kPageH / cell) +
                       "! -scale " + std::to_string(kPageW) + "x" + std::to_string(kPageH) + "!");
}
// With manual time the library reports the durations handed to the state, not the wall time of the
// loop, so MagickRun has to supply them.
BENCHMARK(BM_MagickMosaic)
    ->Arg(8)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MagickPosterize(benchmark::State& state) { MagickRun(state, "-posterize 4"); }
BENCHMARK(BM_MagickPosterize)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
