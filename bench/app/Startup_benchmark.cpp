// The main window from its construction to its first paint, with every panel
// and dialog made as at start-up (run under Xvfb, or offscreen), and the
// progress callback while its window is hidden, which every long operation
// calls at each of its reports.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <cstdlib>

#include "app/Forms.h"
#include "app/ProgressWin.h"
#include "app/main.h"
#include "bench/app/BenchApp.h"
#include "platform/Platform.h"

namespace {

class CFirstPaint : public QObject {
 public:
  bool painted = false;
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(object, event);
  }
};

void BM_StartToFirstPaint(benchmark::State& state) {
  BenchApp();
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    gesk::TMainForm form(nullptr, config.path().toStdString());
    gesk::CreateForms();
    CFirstPaint watch;
    form.installEventFilter(&watch);
    form.show();
    while (!watch.painted && clock.elapsed() < 10000) QApplication::processEvents();
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    gesk::DestroyForms();
  }
}
BENCHMARK(BM_StartToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HiddenProgressCallback(benchmark::State& state) {
  BenchApp();
  // A clock that stays within the first second keeps the window hidden.
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope scope(headless.Services());
  gesk::CreateForms();
  gesk::BeginProgress(true);
  const gesk::TProgressCallback callback = gesk::GetProgressCallback();
  gesk::TProgressInfo info;
  info.kind = 0;
  double percent = 0.0;
  for (auto _ : state) {
    info.percent = percent;
    benchmark::DoNotOptimize(callback(info));
    percent = percent >= 99.0 ? 0.0 : percent + 0.001;
  }
  gesk::EndProgress();
  gesk::DestroyForms();
}
BENCHMARK(BM_HiddenProgressCallback);

}  // namespace
