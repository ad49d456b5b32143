// What an artist does to a page in the document window, each interaction
// made as the window makes it: the same controller and view calls in the
// same order, the window's refresh of the canvas, the navigator and the
// layer list after them, every picture presented into a window surface.
// A full-HD view, a navigator of 230 x 160 and a layer list of 240 x 420.
//
//   ScrollBar:   scroll-bar line and page clicks at 100, 50 and 25 %.
//   ZoomTable:   Page Up through the whole zoom table and Page Down back.
//   ZoomArrive:  single key steps arriving at 33.2 % or 16.6 %.
//   ZoomWalk:    from 25 % three steps in and three out, by key (about the
//                centre) and by wheel (at the pointer).
//   UndoRedo:    a stroke through the controller, then Ctrl+Z and Ctrl+Y as
//                the Edit menu runs them: the first undo after the stroke
//                and the first redo after it apart from repeated ones; pen
//                of width 5, 100 and 300, airbrush of width 300, at 25 %.
//   LayerProps:  the layer list's eye clicked and the opacity bar released,
//                at 100 % and 25 %.
//   Hand:        the hand tool's first press after a zoom and after an
//                edit, a later press, the moves of the drag and the release.
//
// Each runs on two pages: the ten-layer A4 page of the document
// benchmarks (Arg 0 = 0) and the canvas benchmarks' page (Arg 0 = 1), at
// one thread (Arg 1 = 1) and at the cores the process may use (Arg 1 = 0).
// Reported per interaction: the median and 99th percentile of the wall-clock
// time and of the calling thread's processor time. "First" interactions are
// timed once per round of state change, over many rounds. The anchor is the
// window's repaint, a present of the view's picture, timed the same way in
// the same run. Left out: what only Qt draws (the status bar, the panels'
// labels and sliders) and the screen's side of a present.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/Parallel.h"
#include "bench/fileio/TenLayerPage.h"
#include "bench/view/StepTimes.h"
#include "bench/view/TestPage.h"
#include "brush/BrushInfo.h"
#include "document/MangaAlign.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/RefreshFlags.h"
#include "document/ToolState.h"
#include "document/UndoView.h"
#include "input/MangaEvent.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaNaviView.h"
#include "view/MangaViewBCB.h"
#include "view/panels/MangaViewLayer.h"

namespace gesk {
namespace {

using steptimes::TSteps;

constexpr int kViewW = 1920, kViewH = 1080;
constexpr int kNaviW = 230, kNaviH = 160;
constexpr int kListW = 240, kListH = 420;

// The ten-layer page, built once: it takes seconds.
struct TTenLayerPage {
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine engine{&align, &system};
  TTenLayerPage() { PaintTenLayerPage(engine); }
};

CMangaEngine& PageOf(int which) {
  if (which == 1) return testpage::Page().engine;
  static TTenLayerPage* page = new TTenLayerPage;
  return page->engine;
}

// The 32-bit layer strokes go to and the layer panel works on: the
// topmost 32-bit layer below the top of the stack.
int WorkLayer(CMangaEngine& engine) {
  int found = 0;
  for (int i = 0; i + 1 < engine.GetLayerCount(); ++i)
    if (engine.GetLayer(i)->GetType() == kLayer32) found = i;
  return found;
}

// Arg 1 of each pair: 1 for one thread, 0 for the cores the process may use.
void UseThreads(benchmark::State& state) {
  SetThreadCap(int(state.range(1)));
  state.counters["threads"] = ThreadCount();
}

// The window-bound canvas view, answering undo and redo as the document
// window does: a step's rect rendered alone, the whole view presented
// while the document is reshaped.
class CWindowView : public CMangaViewBCB, public CUndoView {
 public:
  explicit CWindowView(CWindowSurface* wnd) : wnd_(wnd) {}
  using CMangaView::Redraw;
  using CMangaView::Render;
  using CMangaView::UpdateVectorLayers;
  void Redraw() override { CMangaView::Redraw(wnd_); }
  void Render(int32_t x, int32_t y, int32_t w, int32_t h) override {
    if (GetEngine() == nullptr || GetEngine()->IsReshaping())
      Redraw();
    else
      CMangaView::Render(wnd_, x, y, w, h, TPaintFlags());
  }
  void CenterCanvas() override { CMangaView::CenterCanvas(); }
  void UpdateVectorLayers(int32_t index) override {
    CMangaView::UpdateVectorLayers(true, false, index);
  }

 private:
  CWindowSurface* wnd_;
};

// A document window with its navigator and layer list, without Qt: the
// controller, the history and the view the window owns, and the window's
// handlers as engine calls.
struct TWindow {
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CMangaEngine& engine;
  CFakeWindowSurface canvas{kViewW, kViewH};
  CFakeWindowSurface naviWnd{kNaviW, kNaviH};
  CFakeWindowSurface listWnd{kListW, kListH};
  CHeadlessScrollBar barX, barY, listBar;
  CWindowView view{&canvas};
  TToolState tools;
  CMangaControl control;
  CMangaUndo undo;
  CMangaEvent ev;
  CMangaNaviView navi;
  CMangaViewLayer list;
  int32_t undoSeen = 0;
  int pressButton = 0;

  TWindow(CMangaEngine& page, double zoom) : engine(page) {
    view.SetEngine(&engine);
    view.SetScrollBars(&barX, &barY);
    ev.Attach(&view, &tools, &undo, &control, nullptr);
    view.Resize(kViewW, kViewH);
    navi.Resize(&view, kNaviW, kNaviH, true);
    list.Attach(&listBar, 0);
    list.Resize(&listWnd, &view, kListW, kListH);
    ResetZoom(zoom);
    undoSeen = undo.GetChangeCounter();
  }

  // The view at a zoom, centred, drawn: where each round starts.
  void ResetZoom(double zoom) {
    view.GetViewInfo().SetZoom(zoom);
    view.CenterCanvas();
    view.UpdateScrollRange();
    view.UpdateScrollPosition();
    RedrawView();
    navi.Draw(&naviWnd, &view);
  }

  void RedrawView() { view.Redraw(&canvas); }

  // The main window's refresh of the panels, in its order, for the steps
  // that draw the canvas, the layer list and the navigator.
  void Refresh(TRefreshFlags flags) {
    if (flags & RF_CANVAS) RedrawView();
    if (flags & RF_CANVAS_LAYOUT) {
      RedrawView();
      navi.Draw(&naviWnd, &view);
    }
    if (flags & RF_VIEW_SCROLL) {
      view.UpdateScrollRange();
      view.UpdateScrollPosition();
    }
    if (flags & RF_VIEW_RECACHE) RefreshScrollCacheIfUndoChanged(true);
    if (flags & (RF_LAYER_LIST | RF_LAYER_LAYOUT)) list.Draw(&listWnd, &view);
    if (flags & RF_NAVI) navi.Draw(&naviWnd, &view);
    if (flags & RF_NAVI_LAYOUT) NaviResize();
  }
  void NaviResize() {
    navi.Resize(&view, kNaviW, kNaviH, true);
    navi.Draw(&naviWnd, &view);
  }
  void RefreshScrollCacheIfUndoChanged(bool force) {
    const int32_t seen = undo.GetChangeCounter();
    if (!force && seen == undoSeen) return;
    view.ClearScrollCache();
    undoSeen = seen;
  }

  // A click on a scroll bar: the bar moves, the view follows, redraws, and
  // the navigator redraws.
  void ScrollBarClick(CScrollBar& bar, int by) {
    bar.SetPosition(bar.Position() + by);
    view.ScrollFromBars();
    RedrawView();
    navi.Draw(&naviWnd, &view);
  }

  // A key pressed and released over the canvas.
  void KeyDown(int key) {
    platform.keys.SetKeyDown(key, true);
    Refresh(ev.KeyDown(&canvas, key));
  }
  void KeyUp(int key) {
    platform.keys.SetKeyDown(key, false);
    Refresh(ev.KeyUp(&canvas, key));
  }
  // A wheel notch with the pointer inside the view: zoom at the pointer.
  void WheelIn() { Refresh(ev.ZoomInAtMouse(&canvas)); }
  void WheelOut() { Refresh(ev.ZoomOutAtMouse(&canvas)); }
  void SetZoom(double zoom) { Refresh(ev.SetZoom(&canvas, zoom)); }

  void MouseDown(int x, int y) {
    pressButton = 0;
    Refresh(ev.MouseDown(&canvas, pressButton, x, y));
  }
  void MouseMove(int x, int y) {
    platform.tick.Advance(8);
    Refresh(ev.MouseMove(&canvas, pressButton, x, y));
  }
  void MouseUp(int x, int y) {
    Refresh(ev.MouseUp(&canvas, pressButton, x, y));
    RefreshScrollCacheIfUndoChanged(false);
    pressButton = 0;
  }

  // Edit > Undo (0) or Redo (1).
  void UndoOrRedo(int direction) {
    Refresh(undo.UndoRedo(direction, engine, &view));
    ev.ResetKeys(&canvas);
    RedrawView();
  }

  // The list's y of a layer's row.
  int RowY(int index) {
    for (int y = 0; y < kListH; y += 4) {
      list.MouseMove(&view, 60, y);
      if (list.GetRowAtMouse(&view) == index) return y;
    }
    return 0;
  }
  // A click on a layer's eye: the press toggles the layer and draws the
  // list, the refresh follows; then the release.
  void EyePress(int y) {
    TLayerAction out;
    Refresh(list.MouseDown(&listWnd, &view, 8, y, false, out));
  }
  void EyeRelease() { Refresh(list.MouseUp(&listWnd, &view, &undo)); }
  // The opacity bar let go at a value: recorded, set, the view redrawn, the
  // list drawn and the navigator resized.
  void OpacityRelease(uint8_t alpha) {
    CMangaLayer* layer = engine.GetCurrentLayer();
    undo.PushLayerProperty(engine.GetCurrentLayerIndex(), layer->GetProperties(),
                           "Layer Property (Opacity)");
    layer->GetProperties().alpha = alpha;
    RedrawView();
    list.Draw(&listWnd, &view);
    NaviResize();
  }
};

// The anchor: the window's repaint, the view's picture presented once.
void BM_AnchorPresent(benchmark::State& state) {
  UseThreads(state);
  TSteps steps;
  for (auto _ : state) {
    TWindow w(PageOf(int(state.range(0))), 0.25);
    for (int i = 0; i < 200; ++i) steps.Time([&] { w.view.Present(&w.canvas); });
  }
  steps.Report(state, "");
}

// 40 line clicks down, right, up and left, then 3 page clicks down and 3
// back up, at 100, 50 and 25 %.
void BM_ScrollBar(benchmark::State& state) {
  UseThreads(state);
  TSteps line[3], page[3];
  const double zooms[3] = {1.0, 0.5, 0.25};
  for (auto _ : state) {
    TWindow w(PageOf(int(state.range(0))), 1.0);
    for (int z = 0; z < 3; ++z) {
      w.ResetZoom(zooms[z]);
      const auto click = [&](CScrollBar& bar, int by, TSteps& into) {
        into.Time([&] { w.ScrollBarClick(bar, by); });
      };
      for (int i = 0; i < 40; ++i) click(w.barY, w.barY.SmallChange(), line[z]);
      for (int i = 0; i < 40; ++i) click(w.barX, w.barX.SmallChange(), line[z]);
      for (int i = 0; i < 40; ++i) click(w.barY, -w.barY.SmallChange(), line[z]);
      for (int i = 0; i < 40; ++i) click(w.barX, -w.barX.SmallChange(), line[z]);
      for (int i = 0; i < 3; ++i) click(w.barY, w.barY.Page(), page[z]);
      for (int i = 0; i < 3; ++i) click(w.barY, -w.barY.Page(), page[z]);
    }
  }
  const char* names[3] = {"100", "50", "25"};
  for (int z = 0; z < 3; ++z) {
    line[z].Report(state, std::string("line") + names[z] + "_");
    page[z].Report(state, std::string("page") + names[z] + "_");
  }
}

// Page Up from the smallest zoom to the largest one step at a time, Page
// Down back, twice; each key press timed with the window's refresh.
void BM_ZoomTable(benchmark::State& state) {
  UseThreads(state);
  TSteps steps;
  for (auto _ : state) {
    const std::vector<double> table = CMangaSystem().GetZoomTable();
    TWindow w(PageOf(int(state.range(0))), table.front());
    const int n = int(table.size()) - 1;
    for (int round = 0; round < 2; ++round) {
      for (int key : {VK_PRIOR, VK_NEXT}) {
        for (int i = 0; i < n; ++i) {
          steps.Time([&] { w.KeyDown(key); });
          w.KeyUp(key);
        }
      }
    }
  }
  steps.Report(state, "");
}

// One key step arriving at 33.2 % (from 25 % and from 50 %) or at 16.6 %
// (from 12.5 % and from 25 %), each from a fresh view at the zoom before.
void BM_ZoomArrive(benchmark::State& state) {
  UseThreads(state);
  TSteps at33, at16;
  struct TCase {
    double from;
    int key;
    TSteps* into;
  };
  const TCase cases[] = {{0.25, VK_PRIOR, &at33},
                         {0.5, VK_NEXT, &at33},
                         {0.125, VK_PRIOR, &at16},
                         {0.25, VK_NEXT, &at16}};
  for (auto _ : state) {
    TWindow w(PageOf(int(state.range(0))), 0.25);
    for (int round = 0; round < 15; ++round) {
      for (const TCase& c : cases) {
        w.ResetZoom(c.from);
        c.into->Time([&] { w.KeyDown(c.key); });
        w.KeyUp(c.key);
      }
    }
  }
  at33.Report(state, "at33_");
  at16.Report(state, "at16_");
}

// From 25 % three steps in and three out, by Page Up and Page Down about
// the centre and by the wheel at a pointer off the centre; 20 rounds each.
void BM_ZoomWalk(benchmark::State& state) {
  UseThreads(state);
  TSteps key, wheel;
  for (auto _ : state) {
    TWindow w(PageOf(int(state.range(0))), 0.25);
    for (int round = 0; round < 20; ++round) {
      w.ResetZoom(0.25);
      for (int k : {VK_PRIOR, VK_PRIOR, VK_PRIOR, VK_NEXT, VK_NEXT, VK_NEXT}) {
        key.Time([&] { w.KeyDown(k); });
        w.KeyUp(k);
      }
    }
    w.MouseMove(1400, 300);
    for (int round = 0; round < 20; ++round) {
      w.ResetZoom(0.25);
      for (int i = 0; i < 3; ++i) wheel.Time([&] { w.WheelIn(); });
      for (int i = 0; i < 3; ++i) wheel.Time([&] { w.WheelOut(); });
    }
  }
  key.Report(state, "key_");
  wheel.Report(state, "wheel_");
}

// A stroke through the controller with the current brush: pressed, 24
// moves along an S across the middle of the view, released.
void Stroke(TWindow& w) {
  constexpr int kMoves = 24;
  const auto at = [](int i, int& x, int& y) {
    const double t = double(i) / kMoves;
    x = int(660 + 600 * t);
    y = int(540 + 160 * std::sin(2 * M_PI * t));
  };
  int x = 0, y = 0;
  at(0, x, y);
  w.MouseMove(x, y);
  w.MouseDown(x, y);
  for (int i = 1; i <= kMoves; ++i) {
    at(i, x, y);
    w.MouseMove(x, y);
  }
  w.MouseUp(x, y);
}

// For each brush, 20 rounds at 25 % on the work layer: a stroke, the first
// undo, the first redo, then two more undo and redo pairs, and an undo
// that leaves the page as it was.
void BM_UndoRedo(benchmark::State& state) {
  UseThreads(state);
  struct TBrush {
    const char* name;
    bool air;
    double width;
  };
  const TBrush brushes[] = {{"pen5_", false, 5},
                            {"pen100_", false, 100},
                            {"pen300_", false, 300},
                            {"air300_", true, 300}};
  constexpr int kBrushes = 4;
  TSteps firstUndo[kBrushes], firstRedo[kBrushes], undo[kBrushes], redo[kBrushes];
  for (auto _ : state) {
    CMangaEngine& engine = PageOf(int(state.range(0)));
    const int previous = engine.GetCurrentLayerIndex();
    engine.SetCurrentLayer(WorkLayer(engine));
    {
      TWindow w(engine, 0.25);
      for (int b = 0; b < kBrushes; ++b) {
        CBrushInfo& brush = *w.control.GetCurrentBrush();
        if (brushes[b].air)
          brush.SetKindAir();
        else
          brush.SetKindPen();
        brush.width = brushes[b].width;
        for (int round = 0; round < 20; ++round) {
          const int32_t before = w.undo.GetChangeCounter();
          Stroke(w);
          // A stroke that left no step would make the undo figures empty.
          if (w.undo.GetChangeCounter() == before) {
            state.SkipWithError("a stroke left no undo step");
            return;
          }
          firstUndo[b].Time([&] { w.UndoOrRedo(0); });
          firstRedo[b].Time([&] { w.UndoOrRedo(1); });
          for (int i = 0; i < 2; ++i) {
            undo[b].Time([&] { w.UndoOrRedo(0); });
            redo[b].Time([&] { w.UndoOrRedo(1); });
          }
          w.UndoOrRedo(0);
        }
      }
    }
    engine.SetCurrentLayer(previous);
  }
  for (int b = 0; b < kBrushes; ++b) {
    const std::string name = brushes[b].name;
    firstUndo[b].Report(state, name + "first_undo_");
    firstRedo[b].Report(state, name + "first_redo_");
    undo[b].Report(state, name + "undo_");
    redo[b].Report(state, name + "redo_");
  }
}

// The work layer's eye clicked off and on again, and the opacity bar let go
// at half and back at the layer's opacity, 20 times each, at 100 % and 25 %.
void BM_LayerProps(benchmark::State& state) {
  UseThreads(state);
  TSteps eye[2], opacity[2];
  const double zooms[2] = {1.0, 0.25};
  for (auto _ : state) {
    CMangaEngine& engine = PageOf(int(state.range(0)));
    const int previous = engine.GetCurrentLayerIndex();
    const int index = WorkLayer(engine);
    engine.SetCurrentLayer(index);
    {
      TWindow w(engine, 1.0);
      const int y = w.RowY(index);
      const uint8_t alpha = engine.GetLayer(index)->GetAlpha();
      for (int z = 0; z < 2; ++z) {
        w.ResetZoom(zooms[z]);
        for (int i = 0; i < 40; ++i) {
          w.list.MouseMove(&w.view, 8, y);
          eye[z].Time([&] { w.EyePress(y); });
          w.EyeRelease();
        }
        for (int i = 0; i < 40; ++i)
          opacity[z].Time([&] { w.OpacityRelease(uint8_t(i % 2 ? alpha : alpha / 2)); });
      }
      engine.GetLayer(index)->GetProperties().alpha = alpha;
    }
    engine.SetCurrentLayer(previous);
  }
  eye[0].Report(state, "eye100_");
  opacity[0].Report(state, "opacity100_");
  eye[1].Report(state, "eye25_");
  opacity[1].Report(state, "opacity25_");
}

// The hand tool, 40 rounds. Each round changes what the view shows, then
// presses (the first press after the change), drags 10 moves of 12 pixels
// and lets go, then presses again (a later press), drags back and lets go.
// The change is, in turn, a zoom to the next of 33.2, 50, 16.6 and 25 % (no
// tile of the new zoom is in the scroll cache) and a click on the work
// layer's eye (the document changed: the cache is emptied).
void BM_Hand(benchmark::State& state) {
  UseThreads(state);
  TSteps afterZoom, afterEdit, press, move, release;
  for (auto _ : state) {
    CMangaEngine& engine = PageOf(int(state.range(0)));
    TWindow w(engine, 0.25);
    const int eyeY = w.RowY(WorkLayer(engine));
    w.tools.kind = TToolState::kViewKind;
    w.tools.SetSubTool(0);
    const double zooms[4] = {0.3325, 0.5, 0.16625, 0.25};
    for (int round = 0; round < 40; ++round) {
      const bool edit = round % 2 == 1;
      if (edit) {
        w.list.MouseMove(&w.view, 8, eyeY);
        w.EyePress(eyeY);
        w.EyeRelease();
      } else {
        w.SetZoom(zooms[round / 2 % 4]);
      }
      for (int drag = 0; drag < 2; ++drag) {
        const int x0 = 960, y0 = 540, dir = drag % 2 ? -1 : 1;
        w.MouseMove(x0, y0);
        TSteps& into = drag > 0 ? press : edit ? afterEdit : afterZoom;
        into.Time([&] { w.MouseDown(x0, y0); });
        for (int i = 1; i <= 10; ++i)
          move.Time([&] { w.MouseMove(x0 + dir * 12 * i, y0 + dir * 7 * i); });
        release.Time([&] { w.MouseUp(x0 + dir * 120, y0 + dir * 70); });
      }
    }
  }
  afterZoom.Report(state, "first_press_zoom_");
  afterEdit.Report(state, "first_press_edit_");
  press.Report(state, "press_");
  move.Report(state, "move_");
  release.Report(state, "release_");
}

#define KV_PAGES_AND_THREADS(bm) \
  BENCHMARK(bm)                  \
      ->Args({0, 1})             \
      ->Args({0, 0})             \
      ->Args({1, 1})             \
      ->Args({1, 0})             \
      ->Iterations(1)            \
      ->UseRealTime()

KV_PAGES_AND_THREADS(BM_AnchorPresent);
KV_PAGES_AND_THREADS(BM_ScrollBar);
KV_PAGES_AND_THREADS(BM_ZoomTable);
KV_PAGES_AND_THREADS(BM_ZoomArrive);
KV_PAGES_AND_THREADS(BM_ZoomWalk);
KV_PAGES_AND_THREADS(BM_UndoRedo);
KV_PAGES_AND_THREADS(BM_LayerProps);
KV_PAGES_AND_THREADS(BM_Hand);

}  // namespace
}  // namespace gesk
