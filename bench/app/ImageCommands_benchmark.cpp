// Image commands on an A4 page at 600 dpi (4961 x 7016), every tile present:
//
// - RotateImageRight: the Edit menu's right turn (its undo step, every
//   layer's pixels, thumbnails and pyramids) of a page with one dense layer
//   of each depth. Goal: under 1 s.
// - ExportFlattenToImage32 of a page of ten dense layers (four 32-bit,
//   three 8-bit, three 1-bit) beside the document's own flattening of the
//   same page into the same image (FlattenToImage32). Goal: within 10 %.

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <memory>

#include "app/Forms.h"
#include "app/MainEvent.h"
#include "app/childwin.h"
#include "app/main.h"
#include "bench/app/BenchApp.h"
#include "bench/document/DenseTiles.h"
#include "document/MangaEngine.h"
#include "platform/Platform.h"
#include "ui/dialogs/NewWin.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;

// A main window with one A4 page whose layers are filled densely: kinds
// lists the layers bottom first (0 1-bit, 1 8-bit, 2 32-bit).
struct Window {
  QTemporaryDir config;
  CHeadlessPlatform headless;
  std::unique_ptr<CPlatformScope> scope;
  std::unique_ptr<TMainForm> form;
  TMDIChild* child = nullptr;

  explicit Window(std::initializer_list<int> kinds) {
    BenchApp();
    setenv("XDG_CONFIG_HOME", config.path().toUtf8().constData(), 1);
    scope = std::make_unique<CPlatformScope>(headless.Services());
    form = std::make_unique<TMainForm>(nullptr, config.path().toStdString());
    CreateForms();
    form->TimerWatch->stop();
    form->TimerTablet->stop();
    form->TimerAnt->stop();
    FormNew->EditWidth->setText(QString::number(kW));
    FormNew->EditHeight->setText(QString::number(kH));
    FormNew->ComboBoxLayer->setCurrentIndex(*kinds.begin());
    child = form->FileNewItemClick();
    if (child == nullptr) return;
    CMangaEngine& doc = *child->GetEngine();
    int32_t index = 0;
    bool first = true;
    for (const int kind : kinds) {
      CMangaLayer* layer = doc.GetCurrentLayer();
      if (!first)
        layer = kind == 2   ? doc.InsertLayer32(index)
                : kind == 1 ? doc.InsertLayer8(index)
                            : doc.InsertLayer1(index);
      first = false;
      if (kind == 2) FillDense(layer->GetTile32(), uint32_t(index));
      if (kind == 1) FillDense(layer->GetTile8(), uint32_t(index));
      if (kind == 0) FillDense(layer->GetTile1(), uint32_t(index));
      layer->RefreshAll();
    }
  }
  ~Window() {
    form.reset();
    DestroyForms();
  }
};

void RotateImageRight(benchmark::State& state) {
  Window w({0, 1, 2});
  if (w.child == nullptr) return state.SkipWithError("no page");
  for (auto _ : state) w.form->RotateImage(0);
}
BENCHMARK(RotateImageRight)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

Window& TenLayers() {
  static Window* window = new Window({2, 2, 2, 2, 1, 1, 1, 0, 0, 0});
  return *window;
}

void ExportFlattenToImage32Page(benchmark::State& state) {
  Window& w = TenLayers();
  if (w.child == nullptr) return state.SkipWithError("no page");
  // Sized beforehand like the document's own run below, so that neither
  // times the allocation of the page image.
  CImage32 flat(kW, kH);
  for (auto _ : state) {
    bool keepAlpha = false;
    int32_t quality = 0;
    ExportFlattenToImage32(w.child, flat, false, keepAlpha, quality);
  }
}
BENCHMARK(ExportFlattenToImage32Page)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void DocumentFlattenToImage32Page(benchmark::State& state) {
  Window& w = TenLayers();
  if (w.child == nullptr) return state.SkipWithError("no page");
  CImage32 flat(kW, kH);
  TComposeOptions options;
  InitComposeOptions(options);
  for (auto _ : state) w.child->GetEngine()->FlattenToImage32(flat, options, nullptr);
}
BENCHMARK(DocumentFlattenToImage32Page)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
}  // namespace gesk
