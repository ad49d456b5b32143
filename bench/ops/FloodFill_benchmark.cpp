// Seed fill, bucket fill and widening on a 4000 x 4000 page, beside
// ImageMagick doing the same (its time less a plain load and save of the
// picture). OpenCV's flood fill and dilation are the other references where
// the library is installed (scripts/bench installs it).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "ops/FloodFill.h"
#include "tests/support/FakeEditHost.h"

#ifdef KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

// The bytes operator new has handed out, and the most at any moment since
// the last ResetPeak: the fills' own working memory (tile pixels come from
// their own blocks and are not counted).
namespace heapcount {
std::atomic<int64_t> g_now{0}, g_peak{0};
constexpr size_t kHeader = 16;  // keeps the block's alignment
void* Take(size_t n) {
  void* p = std::malloc(n + kHeader);
  if (!p) throw std::bad_alloc();
  *static_cast<size_t*>(p) = n;
  const int64_t now = g_now += int64_t(n);
  for (int64_t peak = g_peak; now > peak && !g_peak.compare_exchange_weak(peak, now);) {
  }
  return static_cast<char*>(p) + kHeader;
}
void Give(void* p) {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_now -= int64_t(*static_cast<size_t*>(block));
  std::free(block);
}
int64_t ResetPeak() { return g_peak = g_now.load(); }
}  // namespace heapcount

void* operator new(size_t n) { return heapcount::Take(n); }
void* operator new[](size_t n) { return heapcount::Take(n); }
void operator delete(void* p) noexcept { heapcount::Give(p); }
void operator delete[](void* p) noexcept { heapcount::Give(p); }
void operator delete(void* p, size_t) noexcept { heapcount::Give(p); }
void operator delete[](void* p, size_t) noexcept { heapcount::Give(p); }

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

// A 2000 x 2000 page walled into one square spiral corridor (walls one
// pixel wide, the corridor `width` pixels), or left open (width 0): the
// seed fill's time per filled pixel and the most memory it took beyond the
// mask, beside the mask's own size (a byte a pixel of the page).
constexpr int kSpiralSide = 2000;

void SpiralPage(CImageTile8& page, int width) {
  page.Resize(kSpiralSide, kSpiralSide);
  if (width == 0) return;
  page.FillAll(255);
  const auto carve = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) page.SetPixel(x, y, 0);
  };
  // Ring by ring inward: along the top, down the right, back along the
  // bottom and up the left to just below the top, where the next ring's
  // top begins; a wall of one pixel between neighbouring rings.
  const int w = width, step = width + 1;
  int x0 = 1, y0 = 1, x1 = kSpiralSide - 2, y1 = kSpiralSide - 2;
  for (int ring = 0; x0 + w - 1 <= x1 && y0 + w - 1 <= y1; ++ring) {
    carve(ring > 0 ? x0 - step : x0, y0, x1, y0 + w - 1);
    carve(x1 - w + 1, y0, x1, y1);
    carve(x0, y1 - w + 1, x1, y1);
    carve(x0, y0 + step, x0 + w - 1, y1);
    x0 += step;
    y0 += step;
    x1 -= step;
    y1 -= step;
  }
}

void BM_SeedFillSpiral(benchmark::State& state) {
  CImageTile8 page;
  SpiralPage(page, int(state.range(0)));
  int64_t filled = 0, extra = 0;
  for (auto _ : state) {
    CImageTile8 mask;
    mask.Resize(kSpiralSide, kSpiralSide);
    const int64_t base = heapcount::ResetPeak();
    benchmark::DoNotOptimize(SeedFill8(page, mask, 1, 1, 255, nullptr));
    extra = heapcount::g_peak - base;
    state.PauseTiming();
    filled = 0;
    for (int r = 0; r < mask.TileRows(); ++r)
      for (int c = 0; c < mask.TileCols(); ++c)
        if (const CImage8* t = mask.GetTile(c, r))
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) filled += t->GetPixel(x, y) != 0;
    state.ResumeTiming();
  }
  state.counters["filled_Mpx"] = double(filled) / 1e6;
  state.counters["ns/px"] =
      benchmark::Counter(double(filled) * 1e-9, benchmark::Counter::kIsIterationInvariantRate |
                                                    benchmark::Counter::kInvert);
  state.counters["extra_MB"] = double(extra) / 1e6;
  state.counters["mask_MB"] = double(kSpiralSide) * kSpiralSide / 1e6;
}
// Arg: the corridor's width (0: no walls).
BENCHMARK(BM_SeedFillSpiral)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(3);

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
