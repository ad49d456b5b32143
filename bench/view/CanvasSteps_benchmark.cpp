// What an artist does to the canvas all day, on the test page (A4 at 600
// dpi, ten layers) in a full-HD view, each step timed alone: a zoom step
// through every zoom of the table and back, scroll-bar steps of a line and
// of a page, undo and redo of a 2000-pixel stroke with the view updates the
// program makes after them, a layer's visibility toggled and its opacity
// changed. Each runs at one thread (Arg 1) and at the cores the process may
// use (Arg 0). Reported per step: the median and 99th percentile of the
// wall-clock time, and of the calling thread's processor time, which a busy
// machine inflates less. The anchor beside them is a copy of the view's
// picture, timed the same way in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <functional>
#include <vector>

#include "base/Parallel.h"
#include "bench/view/StepTimes.h"
#include "bench/view/TestPage.h"
#include "document/MangaUndo.h"
#include "document/UndoView.h"
#include "image/TileBlit.h"
#include "platform/ScrollBar.h"
#include "view/MangaViewBCB.h"

namespace gesk {
namespace {

using testpage::Page;

constexpr int kViewW = 1920, kViewH = 1080;

using steptimes::TSteps;

// Arg 1: one thread; Arg 0: the cores the process may use.
void UseThreads(benchmark::State& state) {
  SetThreadCap(int(state.range(0)));
  state.counters["threads"] = ThreadCount();
}

struct TBars {
  CHeadlessScrollBar x, y;
};

// A window-bound view of the page at the zoom, centred, as a document
// window holds it.
struct TCanvas {
  TBars bars;
  CMangaViewBCB view;
  explicit TCanvas(double zoom) {
    view.SetEngine(&Page().engine);
    view.SetScrollBars(&bars.x, &bars.y);
    view.Resize(kViewW, kViewH);
    view.GetViewInfo().SetZoom(zoom);
    view.CenterCanvas();
    view.UpdateScrollRange();
    view.Redraw(nullptr);
  }
};

// What undo and redo ask of the document window: the window renders a
// changed rect alone.
class CWindowUndoView : public CUndoView {
 public:
  explicit CWindowUndoView(CMangaView& view) : view_(view) {}
  void Redraw() override { view_.Redraw(nullptr); }
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    view_.Render(nullptr, x, y, w, h, TPaintFlags());
  }
  void CenterCanvas() override { view_.CenterCanvas(); }
  void UpdateVectorLayers(int32_t index) override { view_.UpdateVectorLayers(true, false, index); }

 private:
  CMangaView& view_;
};

// The anchor: the view's picture copied once.
void BM_AnchorCopyViewImage(benchmark::State& state) {
  UseThreads(state);
  steptimes::TimePictureCopies(state, kViewW, kViewH);
}
BENCHMARK(BM_AnchorCopyViewImage)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime();

// From the smallest zoom to the largest one step at a time and back, twice.
void BM_ZoomStep(benchmark::State& state) {
  UseThreads(state);
  TSteps steps;
  for (auto _ : state) {
    TCanvas c(Page().system.GetZoomTable().front());
    const int n = int(Page().system.GetZoomTable().size()) - 1;
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < n; ++i) steps.Time([&] { c.view.ZoomInCentred(nullptr); });
      for (int i = 0; i < n; ++i) steps.Time([&] { c.view.ZoomOutCentred(nullptr); });
    }
  }
  steps.Report(state, "");
}
BENCHMARK(BM_ZoomStep)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime();

// Scroll-bar steps as the document window takes them: the bar moves, the
// view follows it and redraws. At 100 % (no reduction) and at 66.5 % (a
// smooth reduction): 40 line steps (16 pixels) down, right, up and left,
// and 6 page steps (a view's size) down and back up.
void ScrollBarSteps(benchmark::State& state, double zoom) {
  UseThreads(state);
  TSteps line, page;
  for (auto _ : state) {
    TCanvas c(zoom);
    const auto step = [&](CScrollBar& bar, int by, TSteps& into) {
      into.Time([&] {
        bar.SetPosition(bar.Position() + by);
        c.view.ScrollFromBars();
        c.view.Redraw(nullptr);
      });
    };
    for (int i = 0; i < 40; ++i) step(c.bars.y, c.bars.y.SmallChange(), line);
    for (int i = 0; i < 40; ++i) step(c.bars.x, c.bars.x.SmallChange(), line);
    for (int i = 0; i < 40; ++i) step(c.bars.y, -c.bars.y.SmallChange(), line);
    for (int i = 0; i < 40; ++i) step(c.bars.x, -c.bars.x.SmallChange(), line);
    for (int i = 0; i < 3; ++i) step(c.bars.y, c.bars.y.Page(), page);
    for (int i = 0; i < 3; ++i) step(c.bars.y, -c.bars.y.Page(), page);
  }
  line.Report(state, "line_");
  page.Report(state, "page_");
}
void BM_ScrollBarStep100(benchmark::State& state) { ScrollBarSteps(state, 1.0); }
void BM_ScrollBarStep66(benchmark::State& state) { ScrollBarSteps(state, 0.665); }
BENCHMARK(BM_ScrollBarStep100)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ScrollBarStep66)->Arg(1)->Arg(0)->Iterations(1)->UseRealTime();

// A stroke of about 2000 pixels, 24 wide, across the middle of the page on
// the 32-bit layer 1 (the base of a clip group), committed as the program
// commits one: painted, recorded from the before-edit copy, the caches
// refreshed. Then undone and redone 20 times; each undo or redo is timed
// with the view's updates that follow it in the program (the history asks
// the view to render the step's rect, the refresh dispatcher and the menu
// command each redraw it). Arg 1 of the pair: the zoom in percent.
void BM_UndoRedoStroke(benchmark::State& state) {
  UseThreads(state);
  CMangaEngine& engine = Page().engine;
  const int layerIndex = 1;
  const int previous = engine.GetCurrentLayerIndex();
  engine.SetCurrentLayer(layerIndex);
  CMangaLayer* layer = engine.GetLayer(layerIndex);
  TSteps commit, undo, redo;
  for (auto _ : state) {
    TCanvas c(double(state.range(1)) / 100);
    CWindowUndoView window(c.view);
    CMangaUndo history;
    const int cx = testpage::kW / 2, cy = testpage::kH / 2;
    const int x0 = cx - 960, y0 = cy - 560, x1 = cx + 960, y1 = cy + 560;
    const NRECT rect(x0 - 12, y0 - 12, x1 - x0 + 24, y1 - y0 + 24);
    commit.Time([&] {
      const int n = int(std::hypot(x1 - x0, y1 - y0));
      for (int i = 0; i <= n; ++i) {
        const int x = x0 + (x1 - x0) * i / n, y = y0 + (y1 - y0) * i / n;
        FillRect(layer->GetTile32(), x - 12, y - 12, 24, 24, 0xFFD02020u);
      }
      history.PushRect32(engine.GetBeforeEditImage32(), rect, layerIndex, "Brush (Layer1)");
      engine.OnLayerRectChanged(layer, rect.x, rect.y, rect.width, rect.height);
      c.view.Redraw(nullptr);
    });
    for (int i = 0; i < 20; ++i) {
      for (int direction = 0; direction < 2; ++direction) {
        (direction == 0 ? undo : redo).Time([&] {
          history.UndoRedo(direction, engine, &window);
          c.view.Redraw(nullptr);
          c.view.Redraw(nullptr);
        });
      }
    }
    history.UndoRedo(0, engine, &window);
  }
  engine.SetCurrentLayer(previous);
  commit.Report(state, "commit_");
  undo.Report(state, "undo_");
  redo.Report(state, "redo_");
}
BENCHMARK(BM_UndoRedoStroke)
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({1, 25})
    ->Args({0, 25})
    ->Iterations(1)
    ->UseRealTime();

// The layer panel's eye and opacity bar on the 32-bit screen layer 7 at
// 100 % and 25 %: the property changes, the document is marked modified,
// the view redraws; 30 times each.
void BM_LayerProperty(benchmark::State& state) {
  UseThreads(state);
  CMangaEngine& engine = Page().engine;
  CMangaLayer* layer = engine.GetLayer(7);
  TSteps visibility, opacity;
  for (auto _ : state) {
    TCanvas c(double(state.range(1)) / 100);
    for (int i = 0; i < 30; ++i)
      visibility.Time([&] {
        layer->GetProperties().visible ^= 1;
        engine.MarkModified();
        c.view.Redraw(nullptr);
      });
    const uint8_t alpha = layer->GetAlpha();
    for (int i = 0; i < 30; ++i)
      opacity.Time([&] {
        layer->GetProperties().alpha = uint8_t(i % 2 ? alpha : alpha / 2);
        c.view.Redraw(nullptr);
      });
    layer->GetProperties().alpha = alpha;
  }
  visibility.Report(state, "visible_");
  opacity.Report(state, "opacity_");
}
BENCHMARK(BM_LayerProperty)
    ->Args({1, 100})
    ->Args({0, 100})
    ->Args({1, 25})
    ->Args({0, 25})
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
