// A pen stroke on an A4 page at 600 dpi, replayed through the document
// window's handlers: each pen sample goes through the main window's input
// hook to the canvas and is timed until the window has painted it. The trace
// is a generated loop of 400 samples (a pen at 200 Hz drawing for 2 s).
// Reports the 99th percentile per sample as "p99_ms".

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
#include "document/ToolState.h"
#include "input/Tablet.h"
#include "platform/Platform.h"
#include "ui/dialogs/NewWin.h"
#include "view/qt/CanvasWidget.h"

namespace {

void BM_PenSampleToScreen(benchmark::State& state) {
  BenchApp();
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  gesk::CHeadlessPlatform headless;
  headless.tablet.present = true;
  headless.tablet.axes.pressureMax = 1024;
  gesk::CPlatformScope scope(headless.Services());
  gesk::TMainForm form(nullptr, config.path().toStdString());
  ShowBenchMainWindow(form);
  gesk::TMDIChild* child = NewA4Page(form);
  if (child == nullptr) {
    state.SkipWithError("no page");
    return;
  }
  child->resize(1200, 900);
  QApplication::processEvents();
  gesk::GetToolState() = gesk::TToolState();
  gesk::CTablet* tablet = form.GetTablet();
  tablet->Open(&form, 0);
  QWidget* canvas = child->Canvas();
  std::vector<double> times;
  uint32_t tick = 1000;
  for (auto _ : state) {
    times.clear();
    child->FormMouseDown(0, 300, 300);
    for (int i = 0; i <= 400; ++i) {
      const double t = i / 400.0;
      const double x = 300 + 250 * std::sin(t * 6.283) + 120 * t;
      const double y = 300 + 180 * std::sin(t * 12.566);
      const QPoint screen = canvas->mapToGlobal(QPoint(int(x), int(y)));
      gesk::TPenPacket packet;
      packet.x = screen.x();
      packet.y = screen.y();
      packet.pressure = i == 400 ? 0 : 200 + (i * 3) % 700;
      packet.altitude = 900;
      headless.tick.Set(tick += 5);
      QElapsedTimer clock;
      clock.start();
      const uint32_t serial = headless.tablet.queue.Push(packet);
      form.ApplicationMessage(gesk::kTabletPacketMessage, serial, tablet->GetContext());
      QApplication::processEvents();
      times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    child->FormMouseUp(0, 300, 300);
    // 1 when the stroke became an undo step, that is when it was drawn.
    state.counters["drawn"] = child->GetUndo()->CanUndo() ? 1 : 0;
    form.EditUndoItemClick();
  }
  std::sort(times.begin(), times.end());
  if (!times.empty()) state.counters["p99_ms"] = times[times.size() * 99 / 100];
  gesk::DestroyForms();
}
BENCHMARK(BM_PenSampleToScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
