// A drag in the navigator over an A4 page at 600 dpi with ten layers shown
// at 25 %: a recorded loop of 200 moves of the left button over the
// thumbnail, each timed from the move until the document window has painted
// the scrolled canvas. Reports the 99th percentile per move as "p99_ms" and
// the median as "median_ms". Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "app/Forms.h"
#include "app/childwin.h"
#include "app/main.h"
#include "bench/app/BenchApp.h"
#include "bench/view/TestPage.h"
#include "document/ToolState.h"
#include "platform/Platform.h"
#include "ui/dialogs/NewWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PanelSurface.h"

namespace {

// Nine more layers over the new page's own: 32-bit, 1-bit and 8-bit in
// turn, each holding every other tile.
void AddPageLayers(gesk::CMangaEngine& engine) {
  using gesk::testpage::TPage;
  for (int i = 1; i < gesk::testpage::kLayers; ++i) {
    gesk::CMangaLayer& layer = *engine.GetLayers().Add();
    layer.SetDocument(&engine);
    layer.SetSize(engine.GetWidth(), engine.GetHeight());
    if (i % 3 == 1)
      TPage::Fill32(layer, i);
    else if (i % 3 == 2)
      TPage::Fill1(layer, i);
    else
      TPage::Fill8(layer, i);
    layer.RefreshAll();
  }
  engine.SetCurrentLayer(engine.GetLayerCount() - 1);
}

void BM_NaviDragMoveToCanvas(benchmark::State& state) {
  BenchApp();
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope scope(headless.Services());
  gesk::TMainForm form(nullptr, config.path().toStdString());
  ShowBenchMainWindow(form);
  gesk::TMDIChild* child = NewA4Page(form);
  if (child == nullptr || child->GetEngine()->GetWidth() != gesk::testpage::kW) {
    state.SkipWithError("no page");
    gesk::DestroyForms();
    return;
  }
  AddPageLayers(*child->GetEngine());
  child->resize(1200, 900);
  child->SetZoomValue(0.25);
  QApplication::processEvents();
  gesk::GetToolState() = gesk::TToolState();
  gesk::TFormNavi* navi = gesk::FormNavi;
  navi->ShowToolbarForDocument();
  navi->FormResize();
  QApplication::processEvents();

  // The thumbnail fills the drawing area's width or height; the loop stays
  // in its middle half.
  const int w = navi->Client->ClientWidth(), h = navi->Client->ClientHeight();
  const double cx = w / 2.0, cy = navi->ToolBar->height() + (h - navi->ToolBar->height()) / 2.0;
  const double rx = w / 5.0, ry = (h - navi->ToolBar->height()) / 5.0;
  const gesk::CMangaViewInfo& info = child->GetView()->GetViewInfo();
  double travelled = 0;
  std::vector<double> times;
  for (auto _ : state) {
    times.clear();
    navi->FormMouseDown(int(cx), int(cy), 0);
    for (int i = 0; i < 200; ++i) {
      const double t = i / 200.0 * 6.283185307;
      const int x = int(cx + rx * std::cos(t) + 0.5 * rx * std::sin(3 * t));
      const int y = int(cy + ry * std::sin(t));
      QElapsedTimer clock;
      clock.start();
      const double sx = info.GetScrollX(), sy = info.GetScrollY();
      navi->FormMouseMove(x, y);
      QApplication::processEvents();
      times.push_back(double(clock.nsecsElapsed()) / 1e6);
      travelled += std::abs(info.GetScrollX() - sx) + std::abs(info.GetScrollY() - sy);
    }
    navi->FormMouseUp(int(cx), int(cy));
    QApplication::processEvents();
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) {
    state.counters["p99_ms"] = times[times.size() * 99 / 100];
    state.counters["median_ms"] = times[times.size() / 2];
    // View pixels the canvas scrolled in all: 0 would mean the drag moved nothing.
    state.counters["scrolled_px"] = travelled;
  }
  gesk::DestroyForms();
}
BENCHMARK(BM_NaviDragMoveToCanvas)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
