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

#include "filters/Mosaic.h"
#include "filters/TableFilters.h"

#if KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

constexpr int kPageW = 4961;
constexpr int kPageH = 7016;

uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

uint32_t PagePixel(int x, int y) {
  return 0xFF000000u | (uint32_t(x / 3 + y / 5) & 0xFF) << 16 |
         (Hash(uint32_t(x + y * kPageW)) & 0x3F) << 8 | (uint32_t(x ^ y) & 0xFF);
}

const CImageTile32& Page() {
  static CImageTile32 page;
  if (page.Width() == 0) {
    page.Resize(kPageW, kPageH);
    for (int y = 0; y < kPageH; ++y)
      for (int x = 0; x < kPageW; ++x) page.SetPixel(x, y, PagePixel(x, y));
  }
  return page;
}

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
    const int q = int(v / (255.0 / 4));
    const auto e = uchar(std::min(q * 255 / 3, 255));
    table.at<cv::Vec4b>(0, v) = cv::Vec4b(e, e, e, uchar(v));
  }
  cv::LUT(page, table, out);
  for (auto _ : state) {
    cv::LUT(page, table, out);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_CvLut)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// ImageMagick with the raised limits of bench/fileio, so that the page fits.
constexpr const char* kMagick = "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR "' convert-im6.q16";

// ImageMagick: the page as a cache file, made once; the time of reading it
// alone is taken off.
std::string CachePath() {
  static std::string path;
  if (!path.empty()) return path;
  const std::string raw = "kv_bench_mosaic_page.rgba";
  std::FILE* f = std::fopen(raw.c_str(), "wb");
  if (!f) return {};
  std::vector<uint8_t> row(size_t(kPageW) * 4);
  for (int y = 0; y < kPageH; ++y) {
    for (int x = 0; x < kPageW; ++x) {
      const uint32_t p = PagePixel(x, y);
      row[size_t(x) * 4] = uint8_t(p >> 16), row[size_t(x) * 4 + 1] = uint8_t(p >> 8);
      row[size_t(x) * 4 + 2] = uint8_t(p), row[size_t(x) * 4 + 3] = uint8_t(p >> 24);
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  std::fclose(f);
  const std::string mpc = "kv_bench_mosaic_page.mpc";
  const std::string command = kMagick + std::string(" -size ") + std::to_string(kPageW) + "x" +
                              std::to_string(kPageH) + " -depth 8 rgba:" + raw + " " + mpc +
                              " >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) path = mpc;
  std::remove(raw.c_str());
  return path;
}

double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void MagickRun(benchmark::State& state, const std::string& operation) {
  if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert-im6.q16 is missing");
    return;
  }
  const std::string mpc = CachePath();
  if (mpc.empty()) {
    state.SkipWithError("the cache file could not be made");
    return;
  }
  const std::string head = kMagick + std::string(" -limit thread 1 ") + mpc + " ";
  for (auto _ : state) {
    const double base = Seconds(head + "null:");
    const double all = Seconds(head + operation + " null:");
    if (base < 0 || all < 0) {
      state.SkipWithError("convert failed");
      return;
    }
    state.SetIterationTime(std::max(all - base, 1e-6));
  }
}

void BM_MagickMosaic(benchmark::State& state) {
  const int cell = int(state.range(0));
  MagickRun(state, "-scale " + std::to_string(kPageW / cell) + "x" + std::to_string(kPageH / cell) +
                       "! -scale " + std::to_string(kPageW) + "x" + std::to_string(kPageH) + "!");
}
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
