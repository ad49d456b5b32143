// The stroke renderer on an A4 page at 600 dpi (4960 x 7016): a fixed S
// curve 2000 pixels long, 200 samples, pressure rising from 0.1 to 1, for
// every brush kind at widths 5, 20, 100 and 300 on 32-, 8- and 1-bit
// layers.
//   StrokeWhole/<kind>/<width>/<depth>: the whole stroke in one call (the
//     commit's pass); time per stroke, dabs per second.
//   StrokeLive/<kind>/<width>/<depth>: the stroke as it is drawn, the newest
//     segment after every sample; p50_ms, p99_ms and max_ms are the time
//     one sample's render keeps the thread busy (the live-drawing budget is
//     8 ms), p99_wall_ms the same on the wall clock, which on a busy machine
//     also counts the time others had the core.
//   DabsOnlyReference/<width>: the pen's dabs alone, straight into a mask at
//     the pen's spacing, without the walk or the finishing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

#include "brush/BrushBitmap.h"
#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/ScriptHost.h"
#include "brush/Stroke.h"
#include "brush/TileDab.h"
#include "image/NoisePlane.h"
#include "image/TileBlit.h"

namespace gesk {
namespace {

constexpr int kPageW = 4960, kPageH = 7016;
constexpr int kSamples = 200;
constexpr double kLength = 2000;

// The S: one period of a sine across the page's middle, scaled so that the
// path is kLength long, sampled at equal steps of its parameter.
std::vector<TStrokePoint> SCurve() {
  const auto at = [](double t, double& x, double& y) {
    x = 1480 + 1600 * t;
    y = kPageH / 2 + 420 * std::sin(2 * M_PI * t);
  };
  double length = 0, px, py;
  at(0, px, py);
  for (int i = 1; i <= 10000; ++i) {
    double x, y;
    at(i / 10000.0, x, y);
    length += std::hypot(x - px, y - py);
    px = x;
    py = y;
  }
  const double scale = kLength / length;
  std::vector<TStrokePoint> s(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    double x, y;
    at(double(i) / (kSamples - 1), x, y);
    s[size_t(i)].x = 1480 + (x - 1480) * scale;
    s[size_t(i)].y = kPageH / 2 + (y - kPageH / 2) * scale;
    s[size_t(i)].pressure = 0.1 + 0.9 * i / (kSamples - 1);
    s[size_t(i)].time = uint32_t(8 * i);
  }
  return s;
}

struct TKind {
  const char* name;
  int kind;
  bool background;  // works on what is there: the page gets a band of paint first
};

constexpr TKind kKinds[] = {
    {"pen", kBrushPen, false},
    {"eraser", kBrushErase, true},
    {"wc_direct", 2, false},
    {"air_direct", 3, false},
    {"edge", kBrushEdge, false},
    {"blur", kBrushBlur, true},
    {"offset_copy", 7, true},
    {"watercolour", kBrushWatercolor, false},
    {"airbrush", kBrushAir, false},
    {"dot_pen", kBrushDotPen, false},
    {"dot_eraser", kBrushDotErase, true},
    {"pattern", kBrushPattern, false},
    {"round", kBrushRound, false},
    {"script", kBrushProgram, false},
    {"bitmap", kBrushBitmap, false},
};

// A script that lays a small disc at every dab.
constexpr const char* kDiscScript =
    "function main(x, y, p)\n"
    "  local r, g, b = bs_fore()\n"
    "  bs_ellipse(x, y, bs_width(), bs_width(), 0, r, g, b, 255)\n"
    "  return 1\n"
    "end\n";

struct TShared {
  CMangaBrushBitmap tip;
  CImage32 pattern;
  std::string script;

  TShared() {
    CImage8& image = tip.GetImage();
    image.Resize(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        image.SetPixel(x, y, std::hypot(x - 31.5, y - 31.5) < 30 ? 255 : 0);
    tip.GetMipmap().SetSource(&image);
    tip.GetMipmap().BuildAll();
    pattern.Resize(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.SetPixel(x, y, ((x + y) & 4) ? 0xFF2060C0u : 0xFFF0C040u);
    script = (std::filesystem::temp_directory_path() / "kv_bench_disc.lua").string();
    std::ofstream(script) << kDiscScript;
    FillNoisePlane(1);
  }
};

TShared& Shared() {
  static TShared shared;
  return shared;
}

// One page of the depth with its work images; the band under the stroke
// is painted for the kinds that work on what is there.
struct TPage {
  int depth;
  std::unique_ptr<CImageTile32> layer32, before32, image32, effect32, start32;
  std::unique_ptr<CImageTile8> layer8, before8, effect8, start8, mask, mask2;
  std::unique_ptr<CImageTile1> layer1, before1, start1;

  TPage(int d, bool background) : depth(d) {
    mask = Make<CImageTile8>();
    mask2 = Make<CImageTile8>();
    const NRECT band(1300, kPageH / 2 - 900, 2400, 1800);
    if (depth == 32) {
      layer32 = Make<CImageTile32>();
      before32 = Make<CImageTile32>();
      image32 = Make<CImageTile32>();
      effect32 = Make<CImageTile32>();
      start32 = Make<CImageTile32>();
      if (background) FillRect(*start32, band.x, band.y, band.width, band.height, 0xFFB0B0B0u);
    } else if (depth == 8) {
      layer8 = Make<CImageTile8>();
      before8 = Make<CImageTile8>();
      effect8 = Make<CImageTile8>();
      start8 = Make<CImageTile8>();
      if (background) FillRect(*start8, band.x, band.y, band.width, band.height, 80);
    } else {
      layer1 = Make<CImageTile1>();
      before1 = Make<CImageTile1>();
      start1 = Make<CImageTile1>();
      if (background) FillRectValue(*start1, band.x, band.y, band.width, band.height, 1);
    }
  }
  template <class T>
  static std::unique_ptr<T> Make() {
    auto t = std::make_unique<T>();
    t->Resize(kPageW, kPageH);
    return t;
  }
  // Back to the page as the stroke finds it.
  void Reset() {
    mask->FreeAllTiles();
    mask2->FreeAllTiles();
    if (depth == 32) {
      layer32->Assign(*start32);
      before32->Assign(*start32);
      image32->FreeAllTiles();
    } else if (depth == 8) {
      layer8->Assign(*start8);
      before8->Assign(*start8);
    } else {
      layer1->Assign(*start1);
      before1->Assign(*start1);
    }
  }
  void Aim(CMangaBrush& r) {
    if (depth == 32)
      r.SetTarget32(layer32.get(), before32.get(), mask.get(), mask2.get(), image32.get(), nullptr,
                    effect32.get());
    if (depth == 8)
      r.SetTarget8(layer8.get(), before8.get(), mask.get(), mask2.get(), nullptr, effect8.get());
    if (depth == 1) r.SetTarget1(layer1.get(), before1.get(), mask.get(), mask2.get(), nullptr);
  }
};

CBrushInfo BrushOf(const TKind& k, double width) {
  CBrushInfo brush;
  switch (k.kind) {
    case kBrushEdge:
      brush.SetKindEdge();
      break;
    case kBrushBlur:
      brush.SetKindBlur();
      break;
    case 2:
    case kBrushWatercolor:
      brush.SetKindWatercolor();
      break;
    case kBrushRound:
      brush.SetKindRound();
      break;
    case kBrushBitmap:
      brush.SetKindBitmap();
      break;
    case kBrushProgram:
      brush.SetKindProgram();
      break;
    default:
      break;
  }
  brush.kind = k.kind;
  brush.width = width;
  brush.copyOffsetX = 40;
  brush.copyOffsetY = 40;
  brush.pixelOption = 2;
  brush.bitmap = &Shared().tip;
  brush.scriptFile = Shared().script;
  return brush;
}

TBrushDrawParams ParamsOf(const CBrushInfo& brush) {
  TBrushDrawParams params;
  InitBrushDrawParams(params);
  params.width = brush.WidthAtPressure(1.0);
  params.colour = 0xFF102040u;
  return params;
}

void PrepareRenderer(CMangaBrush& r, TPage& page, int kind) {
  r.SetKind(kind);
  r.SetPattern(&Shared().pattern, nullptr, nullptr);
  r.strokeStartTick = 1234;
  r.SetCanvasInfo(kPageW, kPageH, 600, 0);
  page.Aim(r);
}

void StrokeWhole(benchmark::State& state, TKind k, double width, int depth) {
  const std::vector<TStrokePoint> samples = SCurve();
  TPage page(depth, k.background);
  CBrushInfo brush = BrushOf(k, width);
  CBrushStroke stroke;
  stroke.SetBrush(&brush);
  stroke.points = samples;
  const TBrushDrawParams params = ParamsOf(brush);
  int64_t dabs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    page.Reset();
    CMangaBrush r;
    PrepareRenderer(r, page, k.kind);
    state.ResumeTiming();
    NRECT out;
    r.RenderSegment(stroke, out, params, 0, kSamples - 1);
    dabs += r.GetDabCount();
  }
  state.counters["dabs_per_s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}

// The time this thread has run, in milliseconds: what one sample's render
// costs, without the time other programs took the core away.
double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void StrokeLive(benchmark::State& state, TKind k, double width, int depth) {
  const std::vector<TStrokePoint> samples = SCurve();
  TPage page(depth, k.background);
  CBrushInfo brush = BrushOf(k, width);
  const TBrushDrawParams params = ParamsOf(brush);
  std::vector<double> times, walls;
  for (auto _ : state) {
    state.PauseTiming();
    page.Reset();
    CMangaBrush r;
    PrepareRenderer(r, page, k.kind);
    CBrushStroke stroke;
    stroke.SetBrush(&brush);
    stroke.keepDuplicates = 1;
    state.ResumeTiming();
    for (const TStrokePoint& s : samples) {
      const double start = ThreadMs();
      const auto wallStart = std::chrono::steady_clock::now();
      stroke.points.push_back(s);
      NRECT out;
      r.RenderLatest(stroke, out, params, true);
      times.push_back(ThreadMs() - start);
      walls.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart)
              .count());
    }
  }
  const auto pct = [](std::vector<double>& v, double q) {
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1))];
  };
  state.counters["p50_ms"] = pct(times, 0.50);
  state.counters["p99_ms"] = pct(times, 0.99);
  state.counters["max_ms"] = times.back();
  state.counters["p99_wall_ms"] = pct(walls, 0.99);
}

// Reference: the pen's dabs at its spacing (a tenth of the radius), drawn
// straight into a mask along the same samples.
void DabsOnlyReference(benchmark::State& state, double width) {
  const std::vector<TStrokePoint> samples = SCurve();
  CImageTile8 mask;
  mask.Resize(kPageW, kPageH);
  int64_t dabs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    mask.FreeAllTiles();
    state.ResumeTiming();
    TDabParam8 p;
    p.value = 255;
    p.maxMode = 1;
    for (size_t i = 0; i + 1 < samples.size(); ++i) {
      const TStrokePoint &a = samples[i], &b = samples[i + 1];
      const double length = std::hypot(b.x - a.x, b.y - a.y);
      for (double t = 0; t < 1;) {
        const double pressure = a.pressure + (b.pressure - a.pressure) * t;
        const double r = std::max(width * pressure / 2, 0.1);
        DrawTileDab8(mask, nullptr, 0, 0, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, r, p);
        ++dabs;
        t += 0.1 * r / length;
      }
    }
  }
  state.counters["dabs_per_s"] = benchmark::Counter(double(dabs), benchmark::Counter::kIsRate);
}

std::string Name(std::string head, const std::string& tail) {
  head += '/';
  head += tail;
  return head;
}

const bool kRegistered = [] {
  for (double width : {5.0, 20.0, 100.0, 300.0}) {
    std::string w = "w";
    w += std::to_string(int(width));
    for (const TKind& k : kKinds) {
      for (int depth : {32, 8, 1}) {
        if (!CMangaBrush::AllowedOnDepth(k.kind, depth)) continue;
        const std::string tail = Name(Name(k.name, w), std::to_string(depth) + "bit");
        benchmark::RegisterBenchmark(Name("StrokeWhole", tail).c_str(), StrokeWhole, k, width,
                                     depth)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(Name("StrokeLive", tail).c_str(), StrokeLive, k, width, depth)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
      }
    }
    benchmark::RegisterBenchmark(Name("DabsOnlyReference", w).c_str(), DabsOnlyReference, width)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.2);
  }
  return true;
}();

}  // namespace
}  // namespace gesk
