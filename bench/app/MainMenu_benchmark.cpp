// Preparing each menu of the menu bar as it opens, on an A4 page at 600 dpi
// with 50 painted layers and a selection: the work done before the menu (or
// one of its keys) can show or act. Goal: under 1 ms per menu.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/Forms.h"
#include "app/childwin.h"
#include "app/main.h"
#include "bench/app/BenchApp.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "platform/Platform.h"
#include "ui/dialogs/ModalSeam.h"
#include "ui/dialogs/NewWin.h"

namespace {

// The main window with one A4 page of 50 layers, made once for every menu.
struct TPage {
  TPage() {
    BenchApp();
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    form = std::make_unique<gesk::TMainForm>(nullptr, config.path().toStdString());
    gesk::CreateForms();
    form->TimerWatch->stop();
    form->TimerTablet->stop();
    form->TimerAnt->stop();
    form->resize(1400, 1000);
    form->show();
    gesk::FormNew->EditWidth->setText("4961");
    gesk::FormNew->EditHeight->setText("7016");
    gesk::FormNew->ComboBoxDpi->setCurrentIndex(2);
    // The OK answer has to be set up before FileNewItemClick, which would otherwise wait for
    // someone to close the dialog.
    gesk::ScriptModalOk("FormNew");
    child = form->FileNewItemClick();
    if (child == nullptr) return;
    gesk::CMangaEngine* engine = child->GetEngine();
    // Starts at 1 because the new page brings its own layer. The 49 insertions are 16 1-bit, 17
    // 8-bit and 16 32-bit layers.
    for (int i = 1; i < 50; ++i) {
      int32_t index = 0;
      if (i % 3 == 0)
        engine->InsertLayer1(index);
      else if (i % 3 == 1)
        engine->InsertLayer8(index);
      else
        engine->InsertLayer32(index);
    }
    for (int i = 0; i < engine->GetLayerCount(); ++i) {
      gesk::CMangaLayer* layer = engine->GetLayer(i);
      // Each layer gets the same single pixel in all three tile stores, so this loop need not ask
      // for its depth. The point lies inside the 4961 x 7016 page but outside the selection made
      // below.
      layer->GetTile32().SetPixel(4000, 6000, 0xFF000000u);
      layer->GetTile8().SetPixel(4000, 6000, 1);
      layer->GetTile1().SetPixel(4000, 6000, 1);
    }
    gesk::CMangaSelect* selection = engine->GetCurrentSelection();
    // Every seventh pixel in both directions: x and y run from 1000 to 2995, 286 values each,
    // which sets 81796 separate mask pixels.
    for (int y = 1000; y < 3000; y += 7)
      for (int x = 1000; x < 3000; x += 7) selection->GetMask().SetPixel(x, y, 255);
    // The mask was written directly, not through a selection command, so the shape kind is set by
    // hand.
    selection->SetShapeKind(gesk::CMangaSelect::kShapeOther);
    QApplication::processEvents();
  }
  // The main window goes first, then the other forms, while the platform scope and the config
  // folder still exist as members.
  ~TPage() {
    form.reset();
    gesk::DestroyForms();
  }
  QTemporaryDir config;
  gesk::CHeadlessPlatform headless;
  // Members are built in the order declared, so the headless services are in place before the
  // constructor body makes any window. Keep headless above scope and scope above form.
  gesk::CPlatformScope scope{headless.Services()};
  std::unique_ptr<gesk::TMainForm> form;
  gesk::TMDIChild* child = nullptr;
};

TPage& Page() {
  // Built on the first call and not deleted, so the menus share one window and no widget is torn
  // down during static destruction.
  static TPage* page = new TPage;
  return *page;
}

// Page() is called before the loop, so building the page stays out of the timing. Without a
// document window the benchmark reports an error and the handler is not called.
void Prepare(benchmark::State& state, const std::function<void(gesk::TMainForm&)>& prepare) {
  TPage& page = Page();
  if (page.child == nullptr) {
    state.SkipWithError("no page");
    return;
  }
  for (auto _ : state) prepare(*page.form);
}

// The handler is called directly, so the figure leaves out Qt's own work of showing the popup.
void BM_EditMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.EditItemClick(); });
}
void BM_SelectMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.SelectItemClick(); });
}
void BM_FilterMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.FilterItemClick(); });
}
void BM_ViewMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.ViewItemClick(); });
}
void BM_SnapMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.SnapItemClick(); });
}
void BM_WindowMenu(benchmark::State& s) {
  Prepare(s, [](auto& f) { f.WindowItemClick(); });
}
BENCHMARK(BM_EditMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FilterMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapMenu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowMenu)->Unit(benchmark::kMicrosecond);

}  // namespace
