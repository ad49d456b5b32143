// Pattern paste on an A4 page at 600 dpi (4961 x 7016):
// - a 256 x 256 colour pattern pasted over the whole 32-bit layer at zoom 1
//   (the undo copy included), beside ImageMagick tiling the same picture
//   over a canvas of that size (`convert-im6.q16 -size 4961x7016
//   tile:pattern.png null:`, process start included) in the same run;
// - one fast step of the offset drag in a 1920 x 1080 view at 25 %: the
//   offset moved, the canvas preview drawn again without interpolation and
//   the view redrawn. Reports the 99th percentile per step as "p99_ms".

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "fileio/PngWrite.h"
#include "input/PatternPaste.h"
#include "ops/EditHost.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// Times the paste, the external command and the drag step around one generated picture.
// PatternPath writes that picture and hands its path to both the pattern loader and the command
// line, so both tile the same pixels. TPage is the edit host the paste works on, made anew for
// each iteration, while the drag benchmark keeps one filled page and puts its own view on it. The
// shared picture, pattern and filled page are statics built on first use, so each benchmark can
// run alone or in any order.
constexpr int kW = 4961, kH = 7016, kViewW = 1920, kViewH = 1080;

// The lambda initialises a static, so the file is written once per process and later calls only
// return the path.
std::string PatternPath() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "kv_bench_pattern_256.png").string();
    CImage32 image(256, 256);
    // Opaque pixels with red x, green y and blue x ^ y: (3, 5) gives 0xFF030506.
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x)
        image.SetPixel(x, y, 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x ^ y));
    WritePng32(p, image, nullptr);
    return p;
  }();
  return path;
}

// Both callers fetch the pattern before their timing loop, which keeps reading the PNG out of the
// measured time.
TPastePattern& Pattern() {
  static TPastePattern pattern;
  if (pattern.loadedPath.empty()) LoadPastePattern(pattern, PatternPath());
  return pattern;
}

// The engine holds a pointer to system, so system must stay declared before it: it is then built
// first and destroyed last. Brush and tool state are null and the redraw hooks do nothing, which
// leaves only the document, undo and control to work with.
struct TPage : CEditHost {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaControl control;
  CMangaUndo undo;
  // A dense page gets an opaque, varying colour at every pixel: (10, 20) has red 50, green 30 and
  // blue 20, so 0xFF321E14.
  explicit TPage(bool dense) {
    engine.NewCanvas(kW, kH, kLayer32);
    if (dense) {
      CImageTile32& tiles = engine.GetCurrentLayer()->GetTile32();
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
          tiles.SetPixel(x, y,
                         0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 |
                             uint32_t((x ^ y) & 0xFF) << 8 | uint32_t(y & 0xFF));
    }
    engine.GetCurrentLayer()->RefreshAll();
  }
  CMangaEngine* EditDocument() override { return &engine; }
  CMangaUndo* EditUndo() override { return &undo; }
  CMangaControl* EditControl() override { return &control; }
  double EditViewAngle() override { return 0; }
  CMangaBrush* EditBrush() override { return nullptr; }
  TToolState* EditToolState() override { return nullptr; }
  bool SetupBrushForTool(double, double) override { return false; }
  void RedrawEditView(IWindow*) override {}
  void UpdateVectorLayers(int32_t) override {}
};

// A new page per iteration gives each paste the same blank layer and an unused undo history.
void BM_PastePatternA4(benchmark::State& state) {
  TPastePattern& pattern = Pattern();
  TPasteSettings settings;
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<TPage>(false);
    state.ResumeTiming();
    PastePatternInto(page.get(), nullptr, pattern, settings, nullptr);
    state.PauseTiming();
    // Freed here while the clock is paused; left to the end of the scope, the page's destruction
    // would count as paste time.
    page.reset();
    state.ResumeTiming();
  }
  state.SetLabel("256 x 256 over 4961 x 7016");
}
BENCHMARK(BM_PastePatternA4)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MagickTileA4(benchmark::State& state) {
  // Checked before PatternPath is called, so no picture is written when the tool is absent.
  if (std::system("command -v convert-im6.q16 >/dev/null 2>&1") != 0) {
    state.SkipWithError("convert-im6.q16 is missing");
    return;
  }
  const std::string command = "convert-im6.q16 -size " + std::to_string(kW) + "x" +
                              std::to_string(kH) + " tile:" + PatternPath() +
                              " null: >/dev/null 2>&1";
  for (auto _ : state) {
    // The work happens in a child process, outside this thread's CPU time, so the wall clock is
    // read here and passed on as manual time.
    const auto t0 = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("convert failed");
      return;
    }
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  state.SetLabel("convert-im6.q16 tile:");
}
BENCHMARK(BM_MagickTileA4)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// range(0): 0 the whole step, 1 the preview alone, 2 the redraw alone.
void BM_PasteDragStep(benchmark::State& state) {
  // Static because filling about 35 million pixels is slow; the runs for all three arguments share
  // it, each with its own view.
  static TPage page(true);
  TPastePattern& pattern = Pattern();
  CMangaView view;
  view.SetEngine(&page.engine);
  view.Resize(kViewW, kViewH);
  view.GetViewInfo().SetZoom(0.25);
  view.CenterCanvas();
  CFakeWindowSurface window(kViewW, kViewH);
  TPasteSettings settings;
  settings.zoom = 0.5;
  settings.angle = 30;
  std::vector<double> times;
  int step = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    // The horizontal step cycles through 3, 4, 5, 6, 7 so that successive moves differ.
    DragPasteOffset(settings, 3 + step % 5, -2, true, 0.25);
    // The redraw-only run still draws the preview at step 0, so there is one for the later redraws
    // to show. That first step's time is recorded too.
    if (state.range(0) != 2 || step == 0)
      PreviewPatternPaste(view, pattern, settings, true, CDitherRef());
    if (state.range(0) != 1) view.Redraw(&window);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    ++step;
  }
  view.EndPreview();
  std::sort(times.begin(), times.end());
  // With 200 samples the index is 200 * 99 / 100 = 198, the second largest, so a single slow step,
  // such as the first of the redraw-only run, does not set the figure.
  if (!times.empty()) state.counters["p99_ms"] = times[times.size() * 99 / 100];
  // Indexed by range(0), so the order must match the argument's meanings and a new argument needs
  // an entry here.
  static const char* const kParts[] = {"step", "preview", "redraw"};
  state.SetLabel(std::string("1920 x 1080 at 25 %, ") + kParts[state.range(0)]);
}
BENCHMARK(BM_PasteDragStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace gesk
