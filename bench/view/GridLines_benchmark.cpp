// The canvas grid drawn over the work rows of a full-HD view at 66.5 %
// (2894 x 1632 opaque pixels of noise, a line every 21.28 pixels each way,
// every tenth darker, as the view notes them), on one thread, with white
// twins beside the lines (Arg 1) or without (Arg 0). The view draws it a
// band of rows at a time into rows still in the cache: here every band is
// drawn into one band image of noise. Beside it, the same pixels copied a
// band at a time.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "image/Image32.h"
#include "view/GridLines.h"
#include "view/OverlayDrawing.h"

namespace gesk {
namespace {

constexpr int kW = 2894, kH = 1632;
constexpr double kStep = 32 * 0.665;

// Rows per band, as the view finishes them.
constexpr int kBand = (1 << 15) / kW;

CImage32 NoiseBand() {
  CImage32 image(kW, kBand);
  std::mt19937 rng(5);
  for (int i = 0; i < kW * kBand; ++i) image.Pixels()[i] = rng() | 0xFF000000u;
  return image;
}

void BM_GridDrawRows(benchmark::State& state) {
  const bool twins = state.range(0) != 0;
  CImage32 image(kW, kH);
  CImage32 band = NoiseBand();
  const NRECT all(0, 0, kW, kH);
  CGridLines lines(image, all, all, 1.0, 0, 0, kW, kH);
  for (int i = 1; i * kStep < kW; ++i)
    lines.Column(int(std::floor(i * kStep)), kOverlayBlue, i % 10 == 0 ? 64 : 32, twins);
  for (int j = 1; j * kStep < kH; ++j)
    lines.Row(int(std::floor(j * kStep)), kOverlayBlue, j % 10 == 0 ? 64 : 32, twins);
  for (auto _ : state) {
    for (int y = 0; y < kH; y += kBand) lines.DrawRows(y, std::min(kH, y + kBand), band, y);
    benchmark::DoNotOptimize(band.Pixels());
  }
}
BENCHMARK(BM_GridDrawRows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CopyWorkRows(benchmark::State& state) {
  const CImage32 from = NoiseBand();
  CImage32 to(kW, kBand);
  for (auto _ : state) {
    for (int y = 0; y < kH; y += kBand)
      std::memcpy(to.Pixels(), from.Pixels(), size_t(kW) * (std::min(kH, y + kBand) - y) * 4);
    benchmark::DoNotOptimize(to.Pixels());
  }
}
BENCHMARK(BM_CopyWorkRows)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
