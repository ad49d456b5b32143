// The layer panel with 256 layers: a press on a row until the list is
// repainted (goal under 16 ms), and the memory line the 50 ms timer
// rewrites (goal under 1 ms). Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <memory>

#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "support/ViewDocument.h"
#include "ui/panels/LayerWin.h"
#include "ui/panels/PanelForms.h"

namespace gesk {
namespace {

// The refresh dispatcher's part for the layer panel.
class CLayerBenchHost : public CFakePanelHost {
 public:
  void RefreshPanels(uint32_t flags) override {
    if (flags & RF_LAYER_LIST) {
      FormLayer->RedrawList();
      FormLayer->RefreshControls();
    }
  }
};

struct TPanel {
  TPanel() {
    folder = std::filesystem::temp_directory_path() / "kv_bench_layer_panel";
    std::filesystem::create_directories(folder);
    host.folder = folder.string() + "/";
    host.doc = std::make_unique<TViewDocument>(2480, 3508, 800, 600, kLayer32);
    while (host.doc->engine.GetLayerCount() < CMangaEngine::kMaxLayers)
      AddCanvasLayer(host.doc->engine, host.doc->engine.GetLayerCount() % 4);
    SetPanelHost(&host);
    CreatePanelForms();
    FormLayer->resize(240, 700);
    FormLayer->FormResize();
  }
  ~TPanel() {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    std::filesystem::remove_all(folder);
  }
  TQtTestArgs args;
  QApplication app{args.argc, args.argv};
  std::filesystem::path folder;
  CLayerBenchHost host;
};

void BM_LayerRowPress(benchmark::State& state) {
  TPanel panel;
  int row = 0;
  for (auto _ : state) {
    // Alternate between two rows, so every press changes the current layer.
    row = 1 - row;
    const int y = TFormLayer::kPanelHeight + 40 * row + 20;
    FormLayer->FormMouseDown(100, y, 0);
    FormLayer->FormMouseUp(100, y);
  }
}
BENCHMARK(BM_LayerRowPress)->Unit(benchmark::kMillisecond);

void BM_UpdateMemoryLine(benchmark::State& state) {
  TPanel panel;
  for (auto _ : state) FormLayer->UpdateMemoryLine();
}
BENCHMARK(BM_UpdateMemoryLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
