// The brush panel and the navigator as a user meets them: a click in a large
// brush group until both brush panels are repainted, and the navigator's
// thumbnail after a change of the whole page of an A4 600 dpi document with
// ten layers at 25 %. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "ui/panels/BrushControlWin.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/NaviWin.h"
#include "ui/panels/PanelForms.h"

namespace gesk {
namespace {

struct TPanels {
  TPanels() {
    folder = std::filesystem::temp_directory_path() / "kv_bench_panels";
    std::filesystem::create_directories(folder);
    host.folder = folder.string() + "/";
    SetPanelHost(&host);
    CreatePanelForms();
  }
  ~TPanels() {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    std::filesystem::remove_all(folder);
  }
  TQtTestArgs args;
  QApplication app{args.argc, args.argv};
  std::filesystem::path folder;
  CFakePanelHost host;
};

void BM_BrushClickInALargeGroup(benchmark::State& state) {
  TPanels panels;
  auto& group = FormBrush->brushGroups[0];
  group.clear();
  for (int i = 0; i < 25; ++i) AddDefaultBrushSet(group);  // 200 brushes
  FormBrush->resize(212, 440);
  FormBrush->ComboBoxBrushSelect();
  int row = 0;
  for (auto _ : state) {
    // Alternate between two rows, so every click selects.
    row = 1 - row;
    const int y = FormBrush->ListTop() + 20 * row + 10;
    FormBrush->FormMouseDown(30, y, false);
    FormBrush->FormMouseUp(30, y);
  }
}
BENCHMARK(BM_BrushClickInALargeGroup)->Unit(benchmark::kMillisecond);

void BM_NaviThumbnailAfterAWholePageChange(benchmark::State& state) {
  TPanels panels;
  panels.host.doc = std::make_unique<TViewDocument>(4961, 7016, 800, 600);
  for (int i = 0; i < 9; ++i) AddCanvasLayer(panels.host.doc->engine, kLayer32);
  panels.host.doc->Info().SetZoom(0.25);
  FormNavi->FormResize();
  CMangaEngine& engine = panels.host.doc->engine;
  for (auto _ : state) {
    *engine.GetDirtyRect() = NRECT(0, 0, engine.GetWidth(), engine.GetHeight());
    FormNavi->RefreshThumbnail();
  }
}
BENCHMARK(BM_NaviThumbnailAfterAWholePageChange)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
