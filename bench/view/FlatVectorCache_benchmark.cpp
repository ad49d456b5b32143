// A view's cache of a vector layer of flat rectangles, drawn at one thread:
// the test page's six panel-sized rectangles (alpha 160) in the cache of a
// full-HD view at 66.5 % (2891 x 1633 pixels at full size), centred on the
// page. Per draw, the median and 99th percentile of the wall-clock time and
// of the calling thread's processor time, for:
// - Whole: the whole cache drawn (a zoom or page step);
// - Strip: a 16-row strip at its bottom (a line step);
// each by PaintFlatFills (Cells) and by clearing and painting the fills one
// after another (OneByOne), alternating in the same run. The anchor beside
// them is a copy of an image of the cache's size, timed the same way.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/Parallel.h"
#include "bench/view/StepTimes.h"
#include "bench/view/TestPage.h"
#include "document/MangaVector.h"
#include "image/Image32.h"

namespace gesk {
namespace {

constexpr int kCacheW = 2891, kCacheH = 1633;

using steptimes::TSteps;

// The test page's rectangles in the cache of the centred view.
std::vector<TFlatFill> PageFills() {
  const int ox = (testpage::kW - kCacheW) / 2, oy = (testpage::kH - kCacheH) / 2;
  std::vector<TFlatFill> fills;
  for (int k = 0; k < 6; ++k) {
    TFlatFill f;
    f.rect = NRECT(300 + (k % 2) * 2200 - ox, 400 + (k / 2) * 2100 - oy, 2000, 1900);
    f.color = 0xFF000000u | testpage::Hash(100 + k) >> 8;
    f.opacity = 160;
    fills.push_back(f);
  }
  return fills;
}

void BM_FlatVectorCache(benchmark::State& state) {
  SetThreadCap(1);
  const std::vector<TFlatFill> fills = PageFills();
  CImage32 cache(kCacheW, kCacheH), from(kCacheW, kCacheH);
  from.Fill(0xFF808080u);
  const NRECT whole(0, 0, kCacheW, kCacheH), strip(0, kCacheH - 16, kCacheW, 16);
  TSteps anchor, cellsWhole, oneWhole, cellsStrip, oneStrip;
  const auto oneByOne = [&](const NRECT& d) {
    cache.FillRect(d.x, d.y, d.width, d.height, 0);
    for (const TFlatFill& f : fills) CMangaVector::PaintFlatFill(cache, f, d);
  };
  for (auto _ : state) {
    for (int i = 0; i < 60; ++i) {
      anchor.Time([&] {
        std::memcpy(cache.Pixels(), from.Pixels(), size_t(kCacheW) * kCacheH * 4);
        benchmark::DoNotOptimize(cache.Pixels());
      });
      cellsWhole.Time([&] { CMangaVector::PaintFlatFills(cache, fills, whole); });
      oneWhole.Time([&] { oneByOne(whole); });
      cellsStrip.Time([&] { CMangaVector::PaintFlatFills(cache, fills, strip); });
      oneStrip.Time([&] { oneByOne(strip); });
    }
  }
  anchor.Report(state, "anchor_copy_");
  cellsWhole.Report(state, "whole_cells_");
  oneWhole.Report(state, "whole_onebyone_");
  cellsStrip.Report(state, "strip_cells_");
  oneStrip.Report(state, "strip_onebyone_");
  SetThreadCap(0);
}
BENCHMARK(BM_FlatVectorCache)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace gesk
