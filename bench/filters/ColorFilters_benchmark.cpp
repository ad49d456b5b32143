// The levels, tone-curve, channel, HSV, monochrome and balance filters on a
// dense opaque A4 page at 600 dpi, one thread, one run each, beside OpenCV
// (a lookup table, HSV round trip, grey conversion) where it is installed
// and ImageMagick (-level, -clut, -evaluate, -modulate, -grayscale) reading
// a cache file made once; and one drag step of the levels and tone-curve
// dialogs without their preview (sliders, histogram, curve editor redrawn).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "bench/filters/DensePage.h"
#include "filters/ColorFilters.h"
#include "filters/LayerHistogram.h"
#include "filters/MonoFilters.h"
#include "filters/MultiTrackBar.h"
#include "filters/TableFilters.h"
#include "filters/controls/ToneCurve.h"

#if KV_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace gesk {
namespace {

using bench::kPageH;
using bench::kPageW;
using bench::MagickCommand;
using bench::MagickRun;
using bench::Page;
using bench::PagePixel;
using bench::WriteRaw;

// The same tone curve for our filter, OpenCV's table and ImageMagick's clut.
std::array<double, 256> Curve() {
  // The points are set first and UpdateTable then rebuilds the table from them. The table is
  // returned by value, so it outlives this local curve.
  CToneCurveData curve;
  curve.Points() = {{0, 0}, {64, 40}, {180, 220}, {255, 255}};
  curve.UpdateTable();
  return curve.GetTable();
}

// BM_MagickLevel carries the same settings as percentages in its command string; change both
// together or the two no longer do the same work.
TLevelParams Levels() {
  TLevelParams p;
  p.inLow = 20;
  p.inHigh = 230;
  p.outLow = 10;
  p.outHigh = 245;
  p.gamma = 0.8;
  return p;
}

// Filters differ in their parameters, so each benchmark wraps its own in a callable that takes
// only the area and the target.
template <class Filter>
void RunOnPage(benchmark::State& state, Filter filter) {
  CImageTile32 target;
  TFilterArea area;
  area.rect = NRECT(0, 0, kPageW, kPageH);
  // Holds the filter to one thread, to match the single-threaded OpenCV runs below.
  SetThreadCap(1);
  for (auto _ : state) {
    // The filter changes the target in place, so each round starts again from the untouched page;
    // the copy is made with the clock stopped.
    state.PauseTiming();
    target.Assign(Page());
    state.ResumeTiming();
    filter(area, target);
  }
  // The cap is not bound to this function's scope, so it is put back to 0 for whatever runs next.
  SetThreadCap(0);
}

void BM_FilterLevels32(benchmark::State& state) {
  const TLevelParams p = Levels();
  // One set of levels is passed three times, as BM_CvLut puts one table into its three colour
  // channels.
  RunOnPage(state, [&](const TFilterArea& a, CImageTile32& t) { FilterLevels32(&a, t, p, p, p); });
}
BENCHMARK(BM_FilterLevels32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterToneCurve32(benchmark::State& state) {
  const std::array<double, 256> c = Curve();
  RunOnPage(state,
            [&](const TFilterArea& a, CImageTile32& t) { FilterToneCurve32(&a, t, c, c, c); });
}
BENCHMARK(BM_FilterToneCurve32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterChannel32(benchmark::State& state) {
  RunOnPage(state,
            [](const TFilterArea& a, CImageTile32& t) { FilterChannel32(&a, t, 150, 100, 100); });
}
BENCHMARK(BM_FilterChannel32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterHSV32(benchmark::State& state) {
  RunOnPage(state,
            [](const TFilterArea& a, CImageTile32& t) { FilterHSV32(&a, t, 120, 0.8, 0.9); });
}
BENCHMARK(BM_FilterHSV32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterMonoLuma32(benchmark::State& state) {
  RunOnPage(state, [](const TFilterArea& a, CImageTile32& t) { FilterMonoLuma32(&a, t); });
}
BENCHMARK(BM_FilterMonoLuma32)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilterBalance32(benchmark::State& state) {
  TBalanceParams p;
  p.red = 120;
  p.magenta = 60;
  p.blue = 200;
  RunOnPage(state, [&](const TFilterArea& a, CImageTile32& t) { FilterBalance32(&a, t, p); });
}
BENCHMARK(BM_FilterBalance32)->Unit(benchmark::kMillisecond)->Iterations(1);

// One drag step of the levels dialog: both sliders and the histogram
// redrawn (the preview is timed apart, bench/view).
void BM_LevelsDragStep(benchmark::State& state) {
  // The page does not change during a drag, so its histograms are computed once and only their
  // drawing is timed.
  TLayerHistograms h;
  ComputeLayerHistograms32(Page(), h);
  CMultiTrackBar input, output;
  input.SetBounds(44, 108, 256, 21);
  input.SetRange(0, 255);
  for (double v : {0.0, 128.0, 255.0}) input.AddValue(v);
  output.SetBounds(44, 136, 256, 21);
  output.SetRange(0, 255);
  output.SetKeepOrder(false);
  for (double v : {0.0, 255.0}) output.AddValue(v);
  CImage32 form, histogram;
  form.Resize(418, 194);
  histogram.Resize(256, 100);
  // The bar starts at x 44 and spans 256 pixels for the values 0 to 255, so this press aims at the
  // handle at 128; y 115 lies within its 21 rows from 108.
  input.MouseDown(44 + 128, 115);
  int x = 0;
  for (auto _ : state) {
    // Sweeps 100 positions, 60 to 159 from the bar's left edge, and starts over, so each step
    // really moves the handle.
    input.MouseMove(44 + 60 + (x++ % 100), 115);
    input.PaintToImage(form);
    output.PaintToImage(form);
    DrawHistogramRGB(h.red, h.green, h.blue, histogram, 1.0, int(input.GetValue(0)),
                     int(input.GetValue(2) + 1));
    // Placed at x 44 with a width of 256, the histogram lines up with the bars below it.
    form.CopyImage(44, 4, histogram);
    benchmark::DoNotOptimize(form.RowAddress(0));
  }
}
BENCHMARK(BM_LevelsDragStep)->Unit(benchmark::kMicrosecond);

// One drag step of the tone-curve dialog: a point moved (table rebuilt)
// and the editor redrawn.
void BM_ToneCurveDragStep(benchmark::State& state) {
  CToneCurve curve;
  // The point at (128, 128), which Curve does not have, is there for the MouseDown below to take
  // hold of.
  curve.GetActive().Points() = {{0, 0}, {64, 40}, {128, 128}, {180, 220}, {255, 255}};
  curve.GetActive().UpdateTable();
  curve.MouseDown(128, 128, 0);
  CImage32 editor;
  editor.Resize(256, 256);
  int y = 0;
  for (auto _ : state) {
    // Only the height changes, running from 60 to 179 and over again; x stays at 128, between the
    // neighbours at 64 and 180.
    curve.MouseMove(128, 60 + (y++ % 120));
    curve.Draw(editor);
    benchmark::DoNotOptimize(editor.RowAddress(0));
  }
}
BENCHMARK(BM_ToneCurveDragStep)->Unit(benchmark::kMicrosecond);

#if KV_HAVE_OPENCV
// Pixels are stored as whole 32-bit words with alpha on top. On a little-endian machine the bytes
// then lie as B, G, R, A, the order the BGRA conversions below expect.
cv::Mat PageMat() {
  cv::Mat m(kPageH, kPageW, CV_8UC4);
  for (int y = 0; y < kPageH; ++y) {
    auto* row = m.ptr<uint32_t>(y);
    for (int x = 0; x < kPageW; ++x) row[x] = PagePixel(x, y);
  }
  return m;
}

void BM_CvLut(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat page = PageMat();
  TLookupTable levels;
  BuildLevelsTable(Levels(), levels);
  cv::Mat table(1, 256, CV_8UC4), out;
  // A four-channel table gives each channel its own mapping: the three colours go through the
  // levels, while alpha maps to itself, so 255 stays 255.
  for (int v = 0; v < 256; ++v)
    table.at<cv::Vec4b>(0, v) = cv::Vec4b(levels[v], levels[v], levels[v], uchar(v));
  cv::LUT(page, table, out);  // the first call sets the library up
  for (auto _ : state) {
    cv::LUT(page, table, out);
    benchmark::DoNotOptimize(out.data);
  }
}
BENCHMARK(BM_CvLut)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CvHsvRoundTrip(benchmark::State& state) {
  cv::setNumThreads(1);
  cv::Mat bgr, hsv, back;
  // The HSV conversion works on three channels, so alpha is dropped here, before the clock runs.
  cv::cvtColor(PageMat(), bgr, cv::COLOR_BGRA2BGR);
  cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
  for (auto _ : state) {
    // The FULL variants spread hue over 0 to 255 instead of 0 to 179, using the whole byte.
    cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
    cv::cvtColor(hsv, back, cv::COLOR_HSV2BGR_FULL);
    benchmark::DoNotOptimize(back.data);
  }
}
BENCHMARK(BM_CvHsvRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CvGrey(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat page = PageMat();
  cv::Mat grey;
  // An untimed first call, which also allocates the result that the loop then reuses.
  cv::cvtColor(page, grey, cv::COLOR_BGRA2GRAY);
  for (auto _ : state) {
    cv::cvtColor(page, grey, cv::COLOR_BGRA2GRAY);
    benchmark::DoNotOptimize(grey.data);
  }
}
BENCHMARK(BM_CvGrey)->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

// The tone curve as a 256 x 1 image for -clut.
std::string ClutPath() {
  static std::string path;
  // The name is stored only after success, so a failed attempt leaves it empty and the next call
  // tries again.
  if (!path.empty()) return path;
  // Static so that the lambda below can read it without a capture.
  static std::array<double, 256> curve = Curve();
  const std::string raw = "kv_bench_colour_clut.rgba", png = "kv_bench_colour_clut.png";
  const auto entry = [](int x, int) {
    // The value is cut to a whole number, held to a byte and repeated in all three colours: 40, or
    // 0x28, gives 0xFF282828.
    const uint32_t v = uint32_t(std::clamp(int(curve[size_t(x)]), 0, 255));
    return 0xFF000000u | v * 0x010101u;
  };
  if (!WriteRaw(raw, 256, 1, entry)) return {};
  const std::string command = MagickCommand() + std::string(" -size 256x1 -depth 8 rgba:") + raw +
                              " " + png + " >/dev/null 2>&1";
  if (std::system(command.c_str()) == 0) path = png;
  // The raw file is only a step on the way and goes whether or not the conversion worked.
  std::remove(raw.c_str());
  return path;
}

// Defines a benchmark and registers it. With UseManualTime the reported time is what MagickRun
// hands to the library, not the wall time of the loop.
#define KV_MAGICK_BENCH(name, operation)                              \
  void name(benchmark::State& state) { MagickRun(state, operation); } \
  BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)

// The figures of Levels as shares of 255: 20 is 7.843%, 230 is 90.196%, 10 is 3.922% and 245 is
// 96.078%.
KV_MAGICK_BENCH(BM_MagickLevel, "-level 7.843%,90.196%,0.8 +level 3.922%,96.078%");
// Red times 1.5 answers the 150 that BM_FilterChannel32 passes beside two values of 100.
KV_MAGICK_BENCH(BM_MagickEvaluate, "-channel R -evaluate multiply 1.5 +channel");
// The order is brightness, saturation, hue. A hue of 100 means no turn and 200 half a circle, so
// 166.67 turns by 66.67 x 1.8 = 120 degrees, as in BM_FilterHSV32.
KV_MAGICK_BENCH(BM_MagickModulate, "-define modulate:colorspace=HSB -modulate 90,80,166.67");
KV_MAGICK_BENCH(BM_MagickGrayscale, "-grayscale Rec601Luma");

void BM_MagickClut(benchmark::State& state) {
  const std::string clut = ClutPath();
  if (clut.empty()) {
    state.SkipWithError("the curve image could not be made");
    return;
  }
  // The operator maps the image before it through the last one read, so the curve's file name must
  // stand directly ahead of -clut.
  MagickRun(state, "'" + clut + "' -clut");
}
BENCHMARK(BM_MagickClut)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace gesk
