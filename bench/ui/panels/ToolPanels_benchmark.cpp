// Choosing tools on the toolbar with every panel following (the brush panel
// showing a 200-brush group), and the tool-option panel's timer tick while
// the stamp is in pattern mode. Run with QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <filesystem>
#include <string>

#include "document/ToolState.h"
#include "support/FakePanelHost.h"
#include "support/QtTestApp.h"
#include "ui/panels/BrushWin.h"
#include "ui/panels/ControlWin.h"
#include "ui/panels/PanelForms.h"
#include "ui/panels/ToolbarWin.h"

namespace gesk {
namespace {

struct TPanels {
  TPanels() {
    folder = std::filesystem::temp_directory_path() / "kv_bench_tool_panels";
    std::filesystem::create_directories(folder);
    host.folder = folder.string() + "/";
    SetPanelHost(&host);
    CreatePanelForms();
  }
  ~TPanels() {
    DestroyPanelForms();
    SetPanelHost(nullptr);
    std::filesystem::remove_all(folder);
    GetToolState().Clear();
  }
  TQtTestArgs args;
  QApplication app{args.argc, args.argv};
  std::filesystem::path folder;
  CFakePanelHost host;
};

// One iteration is one switch; the slots run round 0..29.
void BM_SelectToolThroughTheSlots(benchmark::State& state) {
  TPanels panels;
  auto& group = FormBrush->brushGroups[0];
  group.clear();
  for (int i = 0; i < 25; ++i) AddDefaultBrushSet(group);  // 200 brushes
  FormBrush->resize(212, 440);
  FormBrush->ComboBoxBrushSelect();
  int slot = 0;
  for (auto _ : state) {
    FormToolbar->SelectTool(slot, true);
    slot = (slot + 1) % kToolSlotCount;
  }
}
BENCHMARK(BM_SelectToolThroughTheSlots)->Unit(benchmark::kMillisecond);

void BM_ApplyToControlStampPattern(benchmark::State& state) {
  TPanels panels;
  FormToolbar->SelectTool(3, true);
  FormControl->ComboBoxStampMode->setCurrentIndex(1);
  for (auto _ : state) FormControl->TimerUpdateTimer();
}
BENCHMARK(BM_ApplyToControlStampPattern)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
