// Opening a ten-layer A4 600 dpi packed document through File > Open's
// dispatcher (reader, document window, view fit, panels, recent lists)
// against the packed reader alone, both timed in each iteration of one run.
// Reports "reader_ms", "open_ms" and "overhead_pct" (open over reader).

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <filesystem>

#include "app/Forms.h"
#include "app/childwin.h"
#include "app/main.h"
#include "base/CrtRandom.h"
#include "bench/fileio/ComicPage.h"
#include "docfile/LayeredDocument.h"
#include "docfile/PackedDocument.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "platform/Platform.h"

namespace {

QApplication& App() {
  // QApplication keeps references to argc and argv for as long as it lives, so they are static
  // rather than local.
  static int argc = 1;
  static char name[] = "kelvor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The page: the comic page in colour, then two colour, four grey and three
// 1-bit layers of strokes over most tiles.
std::string WritePage() {
  const std::string path = gesk::Scratch("page.kvp");
  // A file already there is reused without a look at its contents, so a change to the drawing
  // below takes effect only once that file is gone.
  if (std::filesystem::exists(path)) return path;
  gesk::CMangaSystem system;
  gesk::CMangaEngine doc(nullptr, &system);
  doc.ResetDocument(gesk::kWidth, gesk::kHeight);
  int32_t index = -1;
  // The fixed seed gives the same stroke spacing, 24 to 47 pixels, each time the page is drawn.
  gesk::CrtSrand(7);
  for (int i = 0; i < 10; ++i) {
    gesk::CMangaLayer* layer = i < 3   ? doc.InsertLayer32(index)
                               : i < 7 ? doc.InsertLayer8(index)
                                       : doc.InsertLayer1(index);
    const int step = 24 + gesk::CrtRand() % 24;
    for (int y = 0; y < gesk::kHeight; ++y) {
      for (int x = 0; x < gesk::kWidth; ++x) {
        if (i == 0) {
          layer->GetTile32().SetPixel(x, y, gesk::PagePixel(x, y));
        } else if ((x + y * (i % 3 + 1)) % step < 3 && (x / 128 + y / 128 + i) % 8 != 0) {
          if (i < 3)
            layer->GetTile32().SetPixel(x, y, 0xFF204080u + uint32_t(i));
          else if (i < 7)
            layer->GetTile8().SetPixel(x, y, uint8_t(60 * (i - 2)));
          else
            layer->GetTile1().SetPixel(x, y, 1);
        }
      }
    }
    layer->RefreshAll();
  }
  gesk::WritePackedDocument(doc, path, nullptr);
  return path;
}

void BM_OpenPackedThroughOpenFile(benchmark::State& state) {
  App();
  const std::string path = WritePage();
  QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
  gesk::CHeadlessPlatform headless;
  gesk::CPlatformScope scope(headless.Services());
  gesk::TMainForm form(nullptr, config.path().toStdString());
  gesk::CreateForms();
  form.TimerWatch->stop();
  form.TimerTablet->stop();
  form.TimerAnt->stop();
  form.resize(1400, 1000);
  form.show();
  form.GetFontList();  // listed once, before the clock runs
  double reader = 0, open = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    {
      gesk::CMangaSystem system;
      gesk::CMangaEngine doc(nullptr, &system);
      gesk::TOpenResult result;
      if (!gesk::ReadPackedDocument(doc, path, &form.GetFontList(), result, nullptr))
        state.SkipWithError("read failed");
    }
    const double r = clock.nsecsElapsed() / 1e6;
    clock.restart();
    if (!form.OpenFile(path, true)) state.SkipWithError("open failed");
    const double o = clock.nsecsElapsed() / 1e6;
    // The library wants seconds while o is in milliseconds. Only the open is handed over, so the
    // benchmark's main time leaves out the reader.
    state.SetIterationTime(o / 1e3);
    reader += r;
    open += o;
    // Closed after the time is taken, so closing is not measured and the opened windows do not
    // pile up from one iteration to the next.
    delete form.GetActiveChild();
    QApplication::processEvents();
  }
  const double n = double(state.iterations());
  state.counters["reader_ms"] = reader / n;
  state.counters["open_ms"] = open / n;
  // The sums are enough here because the iteration count cancels out: 1600 ms of reading against
  // 1680 ms of opening gives 5 %.
  state.counters["overhead_pct"] = 100.0 * (open - reader) / reader;
  gesk::DestroyForms();
}
// UseManualTime makes the library take the time from SetIterationTime; otherwise it would count
// the whole loop body, reader and clean-up included.
BENCHMARK(BM_OpenPackedThroughOpenFile)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4)
    ->UseManualTime();

}  // namespace
