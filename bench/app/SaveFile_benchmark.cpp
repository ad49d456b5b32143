// File > Save of the ten-layer A4 page as ".kvx" through the document
// window's dispatcher, beside the layered writer alone on the same document
// in the same run: the dispatcher's own share (folder test, locks, status,
// layout) should stay within 5 % of the writer.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/Forms.h"
#include "app/childwin.h"
#include "app/main.h"
#include "bench/fileio/TenLayerPage.h"
#include "docfile/LayeredDocument.h"
#include "platform/Platform.h"
#include "ui/panels/AlignWin.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "kelvor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// The main window with one document window holding the page.
struct TSaveSetup {
  QTemporaryDir config;
  gesk::CHeadlessPlatform headless;
  std::unique_ptr<gesk::CPlatformScope> scope;
  std::unique_ptr<gesk::TMainForm> form;
  gesk::TMDIChild* child = nullptr;

  TSaveSetup() {
    App();
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    scope = std::make_unique<gesk::CPlatformScope>(headless.Services());
    form = std::make_unique<gesk::TMainForm>(nullptr, config.path().toStdString());
    gesk::CreateForms();
    form->TimerWatch->stop();
    form->TimerTablet->stop();
    form->TimerAnt->stop();
    form->resize(1400, 1000);
    form->show();
    auto engine =
        std::make_unique<gesk::CMangaEngine>(&gesk::FormAlign->GetAlign(), form->GetSystem());
    gesk::PaintTenLayerPage(*engine);
    child = form->CreateDocumentWindow("");
    child->SetEngine(engine.release());
    form->FitNewDocumentView(child);
    QApplication::processEvents();
  }
  ~TSaveSetup() {
    child->GetEngine()->ClearModified();
    form.reset();
    gesk::DestroyForms();
  }
};

TSaveSetup& Setup() {
  static TSaveSetup* setup = new TSaveSetup;
  return *setup;
}

void BM_SaveFileKvx(benchmark::State& state) {
  gesk::TMDIChild* child = Setup().child;
  const std::string path = gesk::Scratch("dispatched.kvx");
  for (auto _ : state) {
    bool cancelled = false;
    if (!child->SaveFile(path, ".kvx", cancelled)) state.SkipWithError("save failed");
  }
}

void BM_WriteLayeredDocumentKvx(benchmark::State& state) {
  gesk::CMangaEngine* document = Setup().child->GetEngine();
  const std::string path = gesk::Scratch("direct.kvx");
  for (auto _ : state)
    if (!gesk::WriteLayeredDocument(*document, path, nullptr)) state.SkipWithError("save failed");
}

// Interleaved, so that a busy machine slows both alike.
BENCHMARK(BM_WriteLayeredDocumentKvx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveFileKvx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteLayeredDocumentKvx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SaveFileKvx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
