// What the canvas shows for one pointer move, on an A4 page at 600 dpi
// (4961 x 7016) of 10 layers in a 1920 x 1080 view: the cursor kind, the
// status texts and the drag preview, drawn on a window that only records
// what reaches it.
//   PointerFeedback/<tool>: 500 moves of a drag across the page's middle.
//     Tool 0 is the rectangle selection (the size text and a rectangle
//     preview), tool 1 the bucket with its line protection on, whose cursor
//     and hint read the merged colour under the pointer. p50_ms and p99_ms
//     are the thread time of one move's feedback (the budget is 1 ms);
//     guides counts the guide lines drawn per move.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <time.h>

#include "document/MangaControl.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "input/MangaEvent.h"
#include "platform/Platform.h"
#include "tests/support/ControllerAccess.h"
#include "tests/support/ViewDocument.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;
constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kMoves = 500;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

double Pct(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[size_t(q * double(v.size() - 1))];
}

// A window that keeps nothing but counts.
class CCountingSurface : public CWindowSurface {
 public:
  TSize ClientSize() const override { return {kViewW, kViewH}; }
  void Present(const CImageView&, const NRECT&, int, int) override { ++presents; }
  void Forget(const CImageView&) override {}
  void DrawLine(int, int, int, int, Pixel32) override { ++lines; }
  void DrawEllipse(int, int, int, int, Pixel32) override { ++lines; }
  void DrawPolyline(const std::vector<TGuidePoint>&, Pixel32) override { ++lines; }
  void SetPixel(int, int, Pixel32) override {}
  int presents = 0;
  int lines = 0;
};

void PointerFeedback(benchmark::State& state) {
  const int tool = int(state.range(0));
  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  TViewDocument doc{kPageW, kPageH, kViewW, kViewH};
  // Nine more layers of each kind, each with ink in a band across the page.
  for (int i = 1; i < 10; ++i) {
    CMangaLayer& layer = AddCanvasLayer(doc.engine, i % 3 == 0 ? kLayer8 : kLayer32);
    for (int y = 3000 + 50 * i; y < 3100 + 50 * i; ++y)
      for (int x = 0; x < kPageW; x += 3) {
        layer.GetTile32().SetPixel(x, y, 0xFF000000u | uint32_t(x * i));
        layer.GetTile8().SetPixel(x, y, uint8_t(x));
      }
  }
  doc.Info().SetZoom(0.25);
  doc.view.CenterOn(kPageW / 2.0, kPageH / 2.0);
  TToolState tools;
  tools.kind = tool == 0 ? TToolState::kSelectKind : TToolState::kShapeKind;
  tools.SetSubTool(tool == 0 ? 0 : 5);
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;
  ev.Attach(&doc.view, &tools, &undo, &control, nullptr);
  CCountingSurface wnd;
  doc.view.Redraw(&wnd);

  std::vector<double> times;
  for (auto _ : state) {
    wnd.lines = 0;
    TControllerTestAccess::Press(ev, 0, kViewW / 4.0, kViewH / 4.0);
    for (int i = 0; i < kMoves; ++i) {
      const double x = kViewW / 4.0 + i * (kViewW / 2.0) / kMoves;
      const double y = kViewH / 4.0 + i * (kViewH / 2.0) / kMoves;
      const double start = ThreadMs();
      TControllerTestAccess::MovePointer(ev, x, y);
      benchmark::DoNotOptimize(ev.GetCursorKind());
      ev.UpdateStatusTexts();
      ev.UpdateLayerPickStatus();
      if (tool == 0) {
        ev.UpdateShapeSizeStatus();
        ev.PreviewRect(&wnd);
      }
      times.push_back(ThreadMs() - start);
    }
  }
  state.counters["p50_ms"] = Pct(times, 0.50);
  state.counters["p99_ms"] = Pct(times, 0.99);
  state.counters["guides"] = double(wnd.lines) / kMoves;
}

BENCHMARK(PointerFeedback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace gesk
