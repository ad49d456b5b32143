// The narrowing of a 4000 x 4000 mask (the widening bench's mask) beside
// OpenCV's erosion with a square kernel and a border of 0 where the library
// is found, and ImageMagick's (its time less a plain load and save); and the
// colour pick over a 10-layer A4 page at 600 dpi beside a flatten of the
// same page. Goals: narrowing ahead of ImageMagick and within 10x of
// OpenCV; the colour pick within 2x of the flatten. One thread, one run.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "ops/SelectOps.h"
#include "tests/support/FakeEditHost.h"

#ifdef KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

// Two comparisons share one pattern: build a fixed input, run the operation on it, then run a
// reference on the same input. The erosion cases start from one banded mask, handed to OpenCV as a
// matrix and to ImageMagick as a PGM file. The colour pick and the flatten work on a single page
// that is built on first use and kept. Inputs are computed, not random, so runs can be compared.
constexpr int kSide = 4000;

// 40 % covered: diagonal bands of 255 blocks.
void CoveredMask(CImageTile8& mask) {
  mask.Resize(kSide, kSide);
  // Two of every five 50-pixel blocks are set, and each block row shifts the pattern left by one
  // block. Runs along a row are therefore at most 100 pixels long.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      if (((x / 50 + y / 50) % 5) < 2) mask.SetPixel(x, y, 255);
}

void BM_ErodeMask(benchmark::State& state) {
  CImageTile8 source;
  CoveredMask(source);
  for (auto _ : state) {
    state.PauseTiming();
    CImageTile8 mask;
    // The erosion changes the mask in place, so it gets a fresh copy, made while the clock is
    // stopped.
    mask.Assign(source);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ErodeMask(mask, int(state.range(0)), nullptr));
  }
}
BENCHMARK(BM_ErodeMask)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef KV_HAVE_OPENCV
void BM_OpenCvErode(benchmark::State& state) {
  cv::setNumThreads(1);
  CImageTile8 source;
  CoveredMask(source);
  cv::Mat in(kSide, kSide, CV_8UC1), out;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) in.at<uint8_t>(y, x) = source.GetPixel(x, y);
  // The argument is a radius: 8 gives a 17 x 17 kernel. At 64 the kernel is 129 wide, more than
  // the longest run of 100, so nothing of the mask is left.
  const int k = 2 * int(state.range(0)) + 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
  for (auto _ : state)
    cv::erode(in, out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
}
BENCHMARK(BM_OpenCvErode)
    ->Arg(1)
    ->Arg(8)
    ->Arg(64)
    ->Arg(300)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MagickErode(benchmark::State& state) {
  if (std::system("command -v convert >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert is missing");
    return;
  }
  CImageTile8 mask;
  CoveredMask(mask);
  const std::string in = (std::filesystem::temp_directory_path() / "kv_bench_erode.pgm").string();
  {
    std::ofstream out(in, std::ios::binary);
    out << "P5\n" << kSide << " " << kSide << "\n255\n";
    std::vector<char> row(kSide);
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) row[size_t(x)] = char(mask.GetPixel(x, y));
      out.write(row.data(), std::streamsize(row.size()));
    }
  }
  // Set as an environment variable in front of each command, so it holds for that process alone.
  const std::string limit = "MAGICK_THREAD_LIMIT=1 ";
  for (auto _ : state) {
    const double plain = Seconds(limit + "convert '" + in + "' pgm:-");
    // The black virtual pixels match OpenCV's constant border of 0: the mask also shrinks from the
    // page edges. Both commands write a PGM, so its cost cancels out in the difference.
    const double full =
        Seconds(limit + "convert '" + in + "' -virtual-pixel black -morphology Erode Square:" +
                std::to_string(state.range(0)) + " pgm:-");
    state.SetIterationTime(std::max(full - plain, 1e-6));
  }
}
BENCHMARK(BM_MagickErode)
    ->Arg(1)
    ->Arg(8)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// An A4 page at 600 dpi of 10 layers, 32, 8 and 1 bits in turn, each holding
// every other tile of noise.
constexpr int kW = 4961, kH = 7016;

// Unsigned arithmetic wraps by definition. Each step can be undone, the multipliers being odd, so
// different inputs give different results.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352D;
  x ^= x >> 15;
  x *= 0x846CA68B;
  return x ^ (x >> 16);
}

std::unique_ptr<testing_ops::FakeEditHost> A4Page() {
  auto host = std::make_unique<testing_ops::FakeEditHost>(kW, kH, kLayer32);
  CMangaEngine& doc = host->engine;
  // Starts at 1 because the host already brings layer 0, of 32 bits. Layers 3, 6 and 9 are 32-bit
  // too, 1, 4 and 7 are 8-bit, and 2, 5 and 8 are 1-bit.
  for (int i = 1; i < 10; ++i) {
    CMangaLayer& layer = *doc.GetLayers().Add();
    layer.SetDocument(&doc);
    layer.SetKind(i % 3 == 0 ? kLayer32 : i % 3 == 1 ? kLayer8 : kLayer1);
  }
  for (int i = 0; i < 10; ++i) {
    CMangaLayer& layer = *doc.GetLayer(i);
    // Fills a checkerboard of tiles and never asks for the others. The layer index is part of the
    // parity, so tile (0, 0) is filled in even layers and (1, 0) in odd ones.
    const auto half = [&](auto& store, auto fill) {
      store.Resize(kW, kH);
      for (int r = 0; r < store.TileRows(); ++r)
        for (int c = 0; c < store.TileCols(); ++c)
          if ((c + r + i) % 2 == 0)
            fill(*store.GetOrCreateTile(c, r), uint32_t(c * 131 + r * 7919 + i));
    };
    if (layer.GetType() == kLayer32)
      half(layer.GetTile32(), [](CImage32& t, uint32_t s) {
        // A tile has 128 x 128 = 16384 pixels, so the seed is multiplied by that to give each
        // pixel of the tile its own input. The mask leaves 16 levels per channel.
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            t.RowAddress(y)[x] = 0xFF000000u | (Hash(s * 16384 + y * 128 + x) & 0xF0F0F0);
      });
    else if (layer.GetType() == kLayer8)
      half(layer.GetTile8(), [](CImage8& t, uint32_t s) {
        // Keeping the top two bits leaves the values 0, 64, 128 and 192.
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x)
            t.RowAddress(y)[x] = uint8_t(Hash(s * 16384 + y * 128 + x) & 0xC0);
      });
    else
      half(layer.GetTile1(), [](CImage1& t, uint32_t s) {
        // A row of 128 one-bit pixels is 16 bytes, and a tile is 2048 bytes, hence the different
        // factors.
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 16; ++x) t.RowAddress(y)[x] = uint8_t(Hash(s * 2048 + y * 16 + x));
      });
  }
  return host;
}

testing_ops::FakeEditHost& Page() {
  static auto page = A4Page();
  return *page;
}

void BM_PickColorRange(benchmark::State& state) {
  testing_ops::FakeEditHost& host = Page();
  host.Options().range = 20;
  for (auto _ : state) PickColorRange(&host, nullptr, 100, 100, nullptr);
  // A plain rate isn't multiplied by the iterations, which suits the single iteration set below.
  // The page is about 34.8 MP, so a run of 2 s reads as 17.4 MP/s.
  state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PickColorRange)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_FlattenSamePage(benchmark::State& state) {
  testing_ops::FakeEditHost& host = Page();
  for (auto _ : state) {
    // The target image is created inside the loop, so its allocation is part of the time.
    CImage32 target(kW, kH);
    TComposeOptions options;
    host.engine.FlattenToImage32(target, options, nullptr);
  }
  state.counters["MP/s"] = benchmark::Counter(double(kW) * kH / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlattenSamePage)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace gesk
