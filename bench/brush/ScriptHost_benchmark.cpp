// Brush scripts: opening a script state for a stroke (with no file, and with
// a small script), and calls of main per second (items_per_second) for an
// empty main and for one that fills a 64-gon, beside the same 64-gon filled
// straight through the renderer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "brush/BrushInfo.h"
#include "brush/MangaBrush.h"
#include "brush/Stroke.h"

namespace gesk {
namespace {

constexpr int kSide = 256;

// A script brush whose script is the given text, aimed at a 32-bit layer.
class CScriptBench {
 public:
  explicit CScriptBench(const std::string& text)
      : path_((std::filesystem::temp_directory_path() / "kv_bench_script.lua").string()) {
    if (!text.empty()) {
      std::ofstream(path_) << text;
      brush_.scriptFile = path_;
    }
    brush_.SetKindProgram();
    stroke_.SetBrush(&brush_);
    layer_.Resize(kSide, kSide);
    renderer.SetTarget32(&layer_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  ~CScriptBench() { std::filesystem::remove(path_); }

  const CBrushStroke& Stroke() const { return stroke_; }

  CMangaBrush renderer;

 private:
  std::string path_;
  CBrushInfo brush_;
  CBrushStroke stroke_;
  CImageTile32 layer_;
};

constexpr const char* kSmallScript =
    "function param1() return 'size', 1, 100, 50 end\n"
    "function param2() return 'density', 0, 100, 30 end\n"
    "function main(x, y, p)\n"
    "  local w = bs_width() * p\n"
    "  bs_ellipse(x, y, w, w, 0, 0, 0, 0, 255)\n"
    "end\n";

constexpr const char* kPolygonScript =
    "local cos, sin, step = math.cos, math.sin, math.pi / 32\n"
    "function main(x, y, p)\n"
    "  for i = 0, 63 do\n"
    "    local a = i * step\n"
    "    bs_polygon(x + 20 * cos(a), y + 20 * sin(a))\n"
    "  end\n"
    "  bs_fill(0, 0, 0, 128)\n"
    "end\n";

void BM_OpenScript(benchmark::State& state) {
  CScriptBench bench(state.range(0) ? kSmallScript : "");
  for (auto _ : state) {
    bench.renderer.OpenScript(bench.Stroke());
    bench.renderer.CloseScript();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OpenScript)->ArgName("small_script")->Arg(0)->Arg(1);

// Centres walk across the layer as a stroke does.
double WalkX(int64_t i) { return 30 + double(i % 190); }

void BM_ScriptMainEmpty(benchmark::State& state) {
  CScriptBench bench("function main(x, y, p) end\n");
  bench.renderer.OpenScript(bench.Stroke());
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench.renderer.RunScriptMain(WalkX(i++), 128, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptMainEmpty);

void BM_ScriptMainFill64Gon(benchmark::State& state) {
  CScriptBench bench(kPolygonScript);
  bench.renderer.OpenScript(bench.Stroke());
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench.renderer.RunScriptMain(WalkX(i++), 128, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptMainFill64Gon);

// Plain Lua work with many small calls: what the time limit's checks cost.
void BM_ScriptMainCalls(benchmark::State& state) {
  CScriptBench bench(
      "local function f(a) return a + 1 end\n"
      "function main(x, y, p)\n"
      "  local s = 0\n"
      "  for i = 1, 1000 do s = f(s) + math.abs(i) end\n"
      "end\n");
  bench.renderer.OpenScript(bench.Stroke());
  int64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(bench.renderer.RunScriptMain(WalkX(i++), 128, 1));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptMainCalls);

// The reference: the same 64-gon filled by the renderer itself.
void BM_FillPolygon64Gon(benchmark::State& state) {
  CScriptBench bench("");
  std::vector<Vector2d> points(64);
  int64_t i = 0;
  for (auto _ : state) {
    const double x = WalkX(i++);
    for (int k = 0; k < 64; ++k) {
      const double a = k * std::numbers::pi / 32;
      points[size_t(k)] = {x + 20 * std::cos(a), 128 + 20 * std::sin(a)};
    }
    bench.renderer.FillPolygon(points, 0xFF000000u, 128);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FillPolygon64Gon);

}  // namespace
}  // namespace gesk
