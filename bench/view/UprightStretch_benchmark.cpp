// The view's smooth reduction at 66.5 %, at one thread: a 2894 x 1632 work
// image of 32-pixel tiles, flat ones beside noisy ones, reduced into a
// full-HD picture with the columns found once, as a whole-view step does.
// Per reduction, the median and 99th percentile of the wall-clock time and
// of the calling thread's processor time; the anchor beside it is a copy of
// an image of the picture's size, timed the same way in the same run.

#include <benchmark/benchmark.h>

#include <cstring>

#include "base/Parallel.h"
#include "bench/view/StepTimes.h"
#include "bench/view/TestPage.h"
#include "image/Image32.h"
#include "view/UprightStretch.h"

namespace gesk {
namespace {

constexpr int kSourceW = 2894, kSourceH = 1632, kViewW = 1920, kViewH = 1080;
constexpr double kScale = 0.665;

// Tiles of one opaque colour and tiles of opaque noise, in a checkerboard.
CImage32 NoisyTiles() {
  CImage32 image(kSourceW, kSourceH);
  for (int y = 0; y < kSourceH; ++y) {
    uint32_t* row = image.RowAddress(y);
    for (int x = 0; x < kSourceW; ++x) {
      const uint32_t tile = uint32_t(y / 32 * 1000 + x / 32);
      const bool noisy = (x / 32 + y / 32) % 2 != 0;
      row[x] =
          0xFF000000u | testpage::Hash(noisy ? uint32_t(y * kSourceW + x) + 77777u : tile) >> 8;
    }
  }
  return image;
}

void BM_UprightStretch66(benchmark::State& state) {
  SetThreadCap(1);
  const CImage32 source = NoisyTiles();
  CImage32 picture(kViewW, kViewH), from(kViewW, kViewH);
  from.Fill(0xFF808080u);
  TUprightColumns columns;
  FindUprightColumns(columns, kViewW, kViewH, 0, kViewW, kScale, kSourceW / 2.0, kSourceH / 2.0,
                     kSourceW, 0);
  steptimes::TSteps anchor, stretch;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      anchor.Time([&] {
        std::memcpy(picture.Pixels(), from.Pixels(), size_t(kViewW) * kViewH * 4);
        benchmark::DoNotOptimize(picture.Pixels());
      });
      stretch.Time([&] {
        StretchUprightRows(picture, 0, kViewH, source, 0, columns);
        benchmark::DoNotOptimize(picture.Pixels());
      });
    }
  }
  anchor.Report(state, "anchor_copy_");
  stretch.Report(state, "stretch_");
  SetThreadCap(0);
}
BENCHMARK(BM_UprightStretch66)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace gesk
