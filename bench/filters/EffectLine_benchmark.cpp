// The apply's coverage drawing of the effect lines on an A4 600 dpi page
// (4961 x 7016), one thread: concentration lines at the dialog's defaults
// (819 lines) and at width 1 and density 1 (about 27,000), speed and flash
// lines at their defaults. Beside each, ImageMagick filling the same outlines
// from an MVG file (one polygon a line), its start-up and empty canvas
// subtracted by a run of an MVG without polygons.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "filters/ConcentLine.h"
#include "filters/RyusenLine.h"
#include "filters/UniLine.h"
#include "image/Random.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;
// Each walk and each draw reseeds with this value first, so repeated iterations work on the same
// random sequence and both benchmarks on the same lines.
constexpr uint32_t kSeed = 20240601;

// The dialogs' defaults: slider positions times their factors.
void DialogDefaults(CEffectLine& line, double length) {
  // The caller picks the length (0.5 or 0.75 here) and may overwrite the other settings
  // afterwards, as Concent does with the width and density.
  line.length = length;
  line.halfWidth = 33 * 0.25;
  line.density = 0.25;
  line.lengthRandom = 0.2;
  line.spacingRandom = 0.2;
  line.widthRandom = 0.0;
}

// One effect line setup, shared by the drawing benchmark and the ImageMagick one, which both look
// it up by their range argument.
struct TCase {
  const char* name;
  // Walks (draw false) or draws into the coverage.
  std::function<TEffectLines(CImageTile8*, bool)> run;
};

// With draw false the target is not touched and may be null, and the walked outlines come back;
// with draw true the result is empty and the lines are in the target. DialogDefaults has to run
// before the two assignments, or it would undo them.
TEffectLines Concent(CImageTile8* target, bool draw, double halfWidth, double density) {
  CConcentLine line;
  DialogDefaults(line, 0.5);
  line.halfWidth = halfWidth;
  line.density = density;
  NRECT area(0, 0, kPageW, kPageH);
  ReseedRandom(kSeed);
  if (!draw) return line.Walk(&area, 1.0, kPageW / 2, kPageH / 2);
  line.Draw8(target, &area, 1.0, kPageW / 2, kPageH / 2, 255);
  return {};
}

// The position here is the benchmark argument: a case added at the end also needs both
// DenseRange(0, 3) registrations widened, or it does not run.
const TCase kCases[] = {
    {"concent_defaults",
     [](CImageTile8* t, bool draw) { return Concent(t, draw, 33 * 0.25, 0.25); }},
    {"concent_width1_density1", [](CImageTile8* t, bool draw) { return Concent(t, draw, 1, 1); }},
    {"ryusen_defaults",
     [](CImageTile8* t, bool draw) {
       CRyusenLine line;
       DialogDefaults(line, 0.75);
       line.angle = 3.14159265358979323846 / 2;
       NRECT area(0, 0, kPageW, kPageH);
       ReseedRandom(kSeed);
       if (!draw) return line.Walk(&area, 1.0);
       line.Draw8(t, &area, 1.0, 255);
       return TEffectLines{};
     }},
    {"uni_defaults",
     [](CImageTile8* t, bool draw) {
       CUniLine line;
       DialogDefaults(line, 0.5);
       NRECT area(0, 0, kPageW, kPageH);
       ReseedRandom(kSeed);
       if (!draw) return line.Walk(&area, 1.0, kPageW / 2, kPageH / 2);
       line.Draw8(t, &area, 1.0, kPageW / 2, kPageH / 2, 255);
       return TEffectLines{};
     }},
};

void BM_EffectLineCoverage(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  CImageTile8 coverage;
  for (auto _ : state) {
    // The resize is inside the timed loop, so its cost is part of the result.
    coverage.Resize(kPageW, kPageH);
    c.run(&coverage, true);
    benchmark::DoNotOptimize(coverage.TileCount());
  }
  // The draw returns no items, so a second walk after the timing supplies the count.
  state.counters["lines"] = double(c.run(nullptr, false).items.size());
}
BENCHMARK(BM_EffectLineCoverage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Null lines give just the header, the canvas without polygons that serves as the baseline.
// Otherwise each item becomes one polygon, its points rounded to three decimals.
std::string WriteMvg(const TEffectLines* lines, const std::string& name) {
  const std::string path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path);
  out << "viewbox 0 0 " << kPageW << " " << kPageH << "\nfill black\n";
  if (lines) {
    char buf[64];
    for (const TEffectLineItem& item : lines->items) {
      out << "polygon";
      for (const Vector2d& p : item.outline.points) {
        std::snprintf(buf, sizeof buf, " %.3f,%.3f", p.x, p.y);
        out << buf;
      }
      out << "\n";
    }
  }
  return path;
}

// Wall time of the command including the shell's start, or -1 when it exits with an error; a real
// duration is not negative, so callers test for < 0.
double Seconds(const std::string& command) {
  const auto t0 = std::chrono::steady_clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// The null: output discards the picture, so no encoding or file writing is timed. The policy
// directory is joined by literal concatenation and must be a string literal.
std::string MagickCommand(const std::string& mvg) {
  return "MAGICK_CONFIGURE_PATH='" KV_MAGICK_POLICY_DIR "' convert-im6.q16 -limit thread 1 -size " +
         std::to_string(kPageW) + "x" + std::to_string(kPageH) + " -background white mvg:'" + mvg +
         "' null:";
}

void BM_MagickEffectLines(benchmark::State& state) {
  const TCase& c = kCases[state.range(0)];
  state.SetLabel(c.name);
  if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") != 0) {
    state.SkipWithError("ImageMagick's convert-im6.q16 is missing");
    return;
  }
  const TEffectLines lines = c.run(nullptr, false);
  const std::string full = WriteMvg(&lines, "kv_bench_lines.mvg");
  const std::string empty = WriteMvg(nullptr, "kv_bench_nolines.mvg");
  for (auto _ : state) {
    const double base = Seconds(MagickCommand(empty));
    const double all = Seconds(MagickCommand(full));
    if (base < 0 || all < 0) {
      state.SkipWithError("convert failed");
      return;
    }
    // With 0.4 s for the empty canvas and 2.1 s for the full one, 1.7 s is reported. The floor
    // keeps timing jitter from giving a zero or negative time.
    state.SetIterationTime(std::max(all - base, 1e-6));
  }
  state.counters["lines"] = double(lines.items.size());
}
// Manual time makes the reported figure the difference set in the loop rather than the length of
// both runs together.
BENCHMARK(BM_MagickEffectLines)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace gesk
