// Seed fill, bucket fill and widening on a 4000 x 4000 page, beside
// ImageMagick doing the same (its time less a plain load and save of the
// picture). OpenCV's flood fill and dilation are the other references where
// the library is installed (scripts/bench installs it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "ops/FloodFill.h"
#include "tests/support/FakeEditHost.h"

#ifdef KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

constexpr int kSide = 4000;

// A page crossed by a dozen one-pixel lines from border to border.
void CrossedPage(CImageTile8& page) {
  page.Resize(kSide, kSide);
  CrtSrand(12);
  for (int i = 0; i < 12; ++i) {
    const bool across = i % 2 == 0;
    const double a = CrtRand() % kSide, b = CrtRand() % kSide;
    for (int t = 0; t < kSide; ++t) {
      const double v = a + (b - a) * t / (kSide - 1);
      if (across)
        page.SetPixel(t, int(v), 255);
      else
        page.SetPixel(int(v), t, 255);
    }
  }
}

// The seed of the largest region, tried on a coarse grid.
void LargestRegionSeed(const CImageTile8& page, int& sx, int& sy) {
  size_t best = 0;
  for (int y = 100; y < kSide; y += 400)
    for (int x = 100; x < kSide; x += 400) {
      if (page.GetPixel(x, y)) continue;
      CImageTile8 mask;
      mask.Resize(kSide, kSide);
      SeedFill8(page, mask, x, y, 255, nullptr);
      size_t n = 0;
      for (int r = 0; r < mask.TileRows(); ++r)
        for (int c = 0; c < mask.TileCols(); ++c)
          if (const CImage8* t = mask.GetTile(c, r))
            for (int ty = 0; ty < 128; ++ty)
              for (int tx = 0; tx < 128; ++tx) n += t->GetPixel(tx, ty) != 0;
      if (n > best) best = n, sx = x, sy = y;
    }
}

struct TPage {
  CImageTile8 image;
  int sx = 0, sy = 0;
  TPage() {
    CrossedPage(image);
    LargestRegionSeed(image, sx, sy);
  }
};

TPage& Page() {
  static TPage page;
  return page;
}

void BM_SeedFill8(benchmark::State& state) {
  TPage& page = Page();
  for (auto _ : state) {
    CImageTile8 mask;
    mask.Resize(kSide, kSide);
    benchmark::DoNotOptimize(SeedFill8(page.image, mask, page.sx, page.sy, 255, nullptr));
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_SeedFill8)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FillBucket(benchmark::State& state) {
  TPage& page = Page();
  for (auto _ : state) {
    state.PauseTiming();
    auto host = std::make_unique<testing_ops::FakeEditHost>(kSide, kSide, kLayer8);
    host->Layer().GetTile8().Assign(page.image);
    host->Options().bucketType = 1;
    host->Options().bucketProtect = 0;
    state.ResumeTiming();
    FillBucket(host.get(), nullptr, page.sx, page.sy, 0xFF000000, 255, 0, nullptr);
    state.PauseTiming();
    host.reset();
    state.ResumeTiming();
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FillBucket)->Unit(benchmark::kMillisecond)->Iterations(1);

// A mask 40 % covered: blocks of 255 on a third of the tiles and scattered
// dots elsewhere.
void CoveredMask(CImageTile8& mask) {
  mask.Resize(kSide, kSide);
  CrtSrand(40);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (((x / 50 + y / 50) % 5) < 2) mask.SetPixel(x, y, 255);
}

// The widths every dilation is timed at, one run each.
void DilateWidths(benchmark::internal::Benchmark* b) {
  for (int n : {1, 8, 64, 300}) b->Arg(n);
  b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void BM_DilateMask(benchmark::State& state) {
  CImageTile8 source;
  CoveredMask(source);
  for (auto _ : state) {
    state.PauseTiming();
    CImageTile8 mask;
    mask.Assign(source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(DilateMask(mask, int(state.range(0)), nullptr));
  }
}
BENCHMARK(BM_DilateMask)->Apply(DilateWidths);

#ifdef KV_HAVE_OPENCV
cv::Mat ToMat(const CImageTile8& image) {
  cv::setNumThreads(1);  // one thread, as ours
  cv::Mat m(image.Height(), image.Width(), CV_8UC1);
  for (int y = 0; y < image.Height(); ++y) {
    uint8_t* row = m.ptr<uint8_t>(y);
    for (int x = 0; x < image.Width(); ++x) row[x] = image.GetPixel(x, y);
  }
  return m;
}

// 4-connected, zero differences, only the mask written; the mask is made
// fresh each time as ours is.
void BM_OpenCVFloodFill(benchmark::State& state) {
  TPage& page = Page();
  cv::Mat image = ToMat(page.image);
  for (auto _ : state) {
    cv::Mat mask = cv::Mat::zeros(kSide + 2, kSide + 2, CV_8UC1);
    benchmark::DoNotOptimize(cv::floodFill(image, mask, cv::Point(page.sx, page.sy), cv::Scalar(0),
                                           nullptr, cv::Scalar(0), cv::Scalar(0),
                                           4 | cv::FLOODFILL_MASK_ONLY | (255 << 8)));
  }
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_OpenCVFloodFill)->Unit(benchmark::kMillisecond)->Iterations(1);

// A square kernel of side 2N + 1 with a constant border of 0: the widening
// DilateMask does.
void BM_OpenCVDilate(benchmark::State& state) {
  CImageTile8 source;
  CoveredMask(source);
  const cv::Mat in = ToMat(source);
  const int n = int(state.range(0));
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * n + 1, 2 * n + 1));
  for (auto _ : state) {
    cv::Mat out;
    cv::dilate(in, out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_OpenCVDilate)->Apply(DilateWidths);
#endif

// ImageMagick, timed from outside: a run with the operation less a run that
// only loads and saves.
double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

std::string WritePgm(const CImageTile8& image, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path, std::ios::binary);
  out << "P5\n" << image.Width() << " " << image.Height() << "\n255\n";
  std::vector<char> row(size_t(image.Width()));
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) row[size_t(x)] = char(image.GetPixel(x, y));
    out.write(row.data(), std::streamsize(row.size()));
  }
  return path;
}

void MagickRun(benchmark::State& state, const std::string& in, const std::string& operation) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is missing");
    return;
  }
  for (auto _ : state) {
    const double plain = Seconds("convert '" + in + "' pgm:-");
    const double full = Seconds("convert '" + in + "' " + operation + " pgm:-");
    state.SetIterationTime(std::max(full - plain, 1e-6));
  }
}

void BM_MagickFloodfill(benchmark::State& state) {
  TPage& page = Page();
  const std::string in = WritePgm(page.image, "kv_bench_page.pgm");
  MagickRun(state, in,
            "-fill white -floodfill +" + std::to_string(page.sx) + "+" + std::to_string(page.sy) +
                " 'gray(0)'");
  state.counters["Mpx/s"] = benchmark::Counter(double(kSide) * kSide / 1e6,
                                               benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MagickFloodfill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MagickDilate(benchmark::State& state) {
  CImageTile8 mask;
  CoveredMask(mask);
  const std::string in = WritePgm(mask, "kv_bench_mask.pgm");
  MagickRun(state, in, "-morphology Dilate Square:" + std::to_string(state.range(0)));
}
BENCHMARK(BM_MagickDilate)
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace gesk
