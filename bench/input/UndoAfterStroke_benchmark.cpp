// Undo and redo of a brush stroke as the key shortcut runs them, on the
// ten-layer A4 page at 600 dpi in a 1920 x 1080 view at one thread: a stroke
// of 120 mouse moves about 1600 canvas pixels long on the 32-bit layer 1,
// through the input controller and committed on the release (not timed), then
// the first undo right after it, then redo and undo in turn. Each is the
// history's UndoRedo with the document window's undo view, which paints
// what the step changed (the panel refresh its flags ask for draws no
// canvas).
//   UndoAfterStroke/<brush>/<width>/<zoom x 100>/<paint>: brush 0 pen,
//     2 airbrush; paint 1: the view renders what the step changed, as the
//     document window does, 0: the whole view for it, as the window once
//     did, 2: no view (the document's work alone). first_*, undo_*, redo_*:
//     the thread time (cpu) and the wall time of each, median and 99th
//     percentile, in ms.
// The anchor beside them: the view's picture copied once, timed the same way.

#include <benchmark/benchmark.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/Parallel.h"
#include "bench/fileio/TenLayerPage.h"
#include "bench/view/StepTimes.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoView.h"
#include "input/MangaEvent.h"
#include "platform/Platform.h"
#include "view/FakeWindowSurface.h"
#include "tests/support/WindowUndoView.h"
#include "view/MangaViewBCB.h"

namespace gesk {
namespace {

constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kSamples = 120;
constexpr int kStrokes = 16;
constexpr int kTurns = 6;  // redo and undo pairs after the first undo

using steptimes::TSteps;

// The document window's undo view, or (rect false) the one it once was,
// which drew the whole view for every step.
class CBenchUndoView : public CWindowUndoView {
 public:
  CBenchUndoView(CMangaView& view, CWindowSurface& wnd, bool rect)
      : CWindowUndoView(view, wnd), rect_(rect) {}
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    if (rect_)
      CWindowUndoView::Render(x, y, w, h);
    else
      Redraw();
  }

 private:
  bool rect_;
};

void BM_AnchorCopyViewImage(benchmark::State& state) {
  SetThreadCap(1);
  steptimes::TimePictureCopies(state, kViewW, kViewH);
}
BENCHMARK(BM_AnchorCopyViewImage)->Iterations(1)->UseRealTime();

void BM_UndoAfterStroke(benchmark::State& state) {
  const int brushKind = int(state.range(0));
  const double width = double(state.range(1));
  const double zoom = double(state.range(2)) / 100.0;
  const bool rect = state.range(3) != 0;
  SetThreadCap(1);

  CHeadlessPlatform headless;
  CPlatformScope scope{headless.Services()};
  CMangaSystem system;
  system.SetCheckerBackground(false);
  CMangaAlign align;
  CMangaEngine engine{&align, &system};
  PaintTenLayerPage(engine);
  engine.SetCurrentLayer(1);
  CMangaViewBCB view;
  view.SetEngine(&engine);
  view.Resize(kViewW, kViewH);
  view.GetViewInfo().SetZoom(zoom);
  view.CenterOn(kWidth / 2.0, kHeight / 2.0);
  CFakeWindowSurface wnd{kViewW, kViewH};
  CBenchUndoView undoView{view, wnd, rect};
  CUndoView* const undoTo = state.range(3) == 2 ? nullptr : &undoView;

  TToolState tools;
  CMangaControl control;
  CMangaUndo history;
  CMangaEvent ev;
  ev.Attach(&view, &tools, &history, &control, nullptr);
  CBrushInfo& brush = *control.GetCurrentBrush();
  if (brushKind == 2)
    brush.SetKindAir();
  else
    brush.SetKindPen();
  brush.width = width;
  view.Redraw(&wnd);

  // An S about 1600 canvas pixels long about the page's middle, moved a
  // little per stroke, in view pixels.
  const auto stroke = [&](int k) {
    std::vector<std::pair<int, int>> path;
    const double dx = (k % 4) * 60.0 - 90, dy = (k % 3) * 50.0 - 50;
    for (int i = 0; i < kSamples; ++i) {
      const double t = double(i) / (kSamples - 1);
      double vx = 0, vy = 0;
      view.CanvasToScreen(kWidth / 2.0 + dx + 1600 * t - 800,
                          kHeight / 2.0 + dy + 400 * std::sin(2 * M_PI * t), vx, vy);
      path.emplace_back(int(vx), int(vy));
    }
    ev.MouseMove(&wnd, 0, path[0].first, path[0].second);
    ev.MouseDown(&wnd, 0, path[0].first, path[0].second);
    for (int i = 1; i < kSamples; ++i) {
      headless.tick.Advance(8);
      ev.MouseMove(&wnd, 0, path[size_t(i)].first, path[size_t(i)].second);
    }
    ev.MouseUp(&wnd, 0, path.back().first, path.back().second);
  };

  TSteps first, undo, redo;
  int steps = 0;
  for (auto _ : state) {
    for (int k = 0; k < kStrokes; ++k) {
      const int before = history.GetChangeCounter();
      stroke(k);
      steps += history.GetChangeCounter() != before;
      first.Time([&] { history.UndoRedo(0, engine, undoTo); });
      for (int i = 0; i < kTurns; ++i) {
        redo.Time([&] { history.UndoRedo(1, engine, undoTo); });
        undo.Time([&] { history.UndoRedo(0, engine, undoTo); });
      }
      // The stroke stays, so the next one paints over it.
      history.UndoRedo(1, engine, undoTo);
    }
  }
  state.counters["steps"] = steps;
  first.Report(state, "first_");
  undo.Report(state, "undo_");
  redo.Report(state, "redo_");
}
BENCHMARK(BM_UndoAfterStroke)
    ->ArgsProduct({{0}, {100, 300}, {100, 50}, {0, 1, 2}})
    ->ArgsProduct({{2}, {300}, {100, 50}, {0, 1, 2}})
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
