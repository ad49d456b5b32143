// The widening and narrowing of a dense A4 600 dpi 1-bit line-art layer
// beside OpenCV's dilation and erosion of the same pixels as bytes (where
// the library is found); the mirror of a dense A4 layer at each depth, as
// the pixel turn alone and as the whole command (its undo step and cache
// refresh included), beside the tile flips; and Copy and Paste of a dense
// A4 32-bit layer through the in-memory clipboard. Goals: within 10x of
// OpenCV, the mirror within 1.5x of the tile flips. One thread, one run.

#include <benchmark/benchmark.h>

#include "base/Clipboard.h"
#include "document/MangaEngine.h"
#include "image/ImageFlip.h"
#include "image/TileMirror.h"
#include "ops/LayerClipboard.h"
#include "ops/LayerCommands.h"
#include "ops/LayerMorph.h"
#include "tests/support/FakeEditHost.h"

#ifdef KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

constexpr int kW = 4961, kH = 7016;  // A4 at 600 dpi

// Line art: a grid of 3-pixel lines every 40 pixels, diagonals every 60,
// and a solid block, so every tile holds ink and some are full.
bool LineArt(int x, int y) {
  return x % 40 < 3 || y % 40 < 3 || (x + y) % 60 < 2 || (x - y + 60000) % 60 < 2 ||
         (x > 1000 && x < 1600 && y > 2000 && y < 2500);
}

void DenseLineArt(CImageTile1& image) {
  image.Resize(kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (LineArt(x, y)) image.SetPixel(x, y, 1);
}

template <bool kDilate>
void BM_Morph1(benchmark::State& state) {
  CImageTile1 source;
  DenseLineArt(source);
  for (auto _ : state) {
    state.PauseTiming();
    CImageTile1 image;
    image.Assign(source);
    state.ResumeTiming();
    const int n = int(state.range(0));
    benchmark::DoNotOptimize(kDilate ? DilateMask1(image, n, nullptr)
                                     : ErodeMask1(image, n, nullptr));
  }
}
void BM_DilateMask1(benchmark::State& state) { BM_Morph1<true>(state); }
void BM_ErodeMask1(benchmark::State& state) { BM_Morph1<false>(state); }
BENCHMARK(BM_DilateMask1)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ErodeMask1)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

#ifdef KV_HAVE_OPENCV
template <bool kDilate>
void BM_OpenCvMorph(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat in(kH, kW, CV_8UC1), out;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) in.at<uint8_t>(y, x) = LineArt(x, y) ? 255 : 0;
  const int k = 2 * int(state.range(0)) + 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(k, k));
  for (auto _ : state) {
    if (kDilate)
      cv::dilate(in, out, kernel);
    else
      cv::erode(in, out, kernel, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  }
}
void BM_OpenCvDilate(benchmark::State& state) { BM_OpenCvMorph<true>(state); }
void BM_OpenCvErode(benchmark::State& state) { BM_OpenCvMorph<false>(state); }
BENCHMARK(BM_OpenCvDilate)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenCvErode)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
#endif

// A page of one dense layer of the kind: every pixel inked.
void DensePage(FakeEditHost& host) {
  CMangaLayer& layer = host.Layer();
  switch (layer.GetType()) {
    case kLayer32:
      layer.GetTile32().FillAll(0xFF204060u);
      break;
    case kLayer8:
      layer.GetTile8().FillAll(200);
      break;
    default:
      layer.GetTile1().FillAll(1);
      break;
  }
}

const int kKinds[] = {kLayer32, kLayer8, kLayer1};

void BM_MirrorPixels(benchmark::State& state) {
  FakeEditHost host(kW, kH, kKinds[state.range(0)]);
  DensePage(host);
  CMangaLayer& layer = host.Layer();
  for (auto _ : state) {
    switch (layer.GetType()) {
      case kLayer32:
        Mirror(layer.GetTile32(), nullptr);
        break;
      case kLayer8:
        Mirror(layer.GetTile8(), nullptr);
        break;
      default:
        Mirror(layer.GetTile1(), nullptr);
        break;
    }
  }
}

void BM_MirrorLayerCommand(benchmark::State& state) {
  FakeEditHost host(kW, kH, kKinds[state.range(0)]);
  DensePage(host);
  for (auto _ : state) benchmark::DoNotOptimize(MirrorLayer(&host, nullptr));
}

void BM_FlipTileHorizontal(benchmark::State& state) {
  FakeEditHost host(kW, kH, kKinds[state.range(0)]);
  DensePage(host);
  CMangaLayer& layer = host.Layer();
  for (auto _ : state) {
    switch (layer.GetType()) {
      case kLayer32:
        FlipTileHorizontal32(layer.GetTile32(), nullptr);
        break;
      case kLayer8:
        FlipTileHorizontal8(layer.GetTile8(), nullptr);
        break;
      default:
        FlipTileHorizontal1(layer.GetTile1(), nullptr);
        break;
    }
  }
}
// Args: 0 = 32 bits, 1 = 8 bits, 2 = 1 bit.
BENCHMARK(BM_MirrorPixels)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MirrorLayerCommand)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FlipTileHorizontal)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CopyDense32(benchmark::State& state) {
  CMemoryClipboard clipboard;
  CClipboardScope scope(clipboard);
  FakeEditHost host(kW, kH, kLayer32);
  DensePage(host);
  for (auto _ : state) CopyToClipboard(&host, nullptr);
}
BENCHMARK(BM_CopyDense32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PasteDense32(benchmark::State& state) {
  CMemoryClipboard clipboard;
  CClipboardScope scope(clipboard);
  FakeEditHost host(kW, kH, kLayer32);
  DensePage(host);
  CopyToClipboard(&host, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(PasteFromClipboard(&host, nullptr));
}
BENCHMARK(BM_PasteDense32)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
