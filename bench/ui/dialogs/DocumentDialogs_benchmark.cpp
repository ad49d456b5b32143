// The rotation dialog's drag step (a 300 x 300 smoothed preview turned and
// shown again; goal under 5 ms) and the canvas-size dialog's page preview of
// an A4 600 dpi document (goal under 100 ms). Run with
// QT_QPA_PLATFORM=offscreen.

#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/fileio/ComicPage.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "support/QtTestApp.h"
#include "ui/dialogs/DialogForms.h"
#include "ui/dialogs/ResizeWin.h"
#include "ui/dialogs/RotWin.h"

namespace gesk {
namespace {

struct TForms {
  TForms() { CreateDialogForms(); }
  ~TForms() { DestroyDialogForms(); }
  CQtTestApp app;
};

TForms& Forms() {
  static TForms forms;
  return forms;
}

void BM_RotDragStep(benchmark::State& state) {
  Forms();
  TFormRot& form = *FormRot;
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 300; ++x)
      form.preview.Pixels()[y * 300 + x] = 0xFF000000u | uint32_t(x * 0x10203 + y * 0x30201);
  form.CheckBoxAA->setChecked(true);
  double x = 250, y = 150;
  form.PaintBoxMouseMove(x, y, false);
  int step = 0;
  for (auto _ : state) {
    ++step;
    x = 150 + 100 * std::cos(step * 0.01);
    y = 150 + 100 * std::sin(step * 0.01);
    form.PaintBoxMouseMove(x, y, true);
  }
}

void BM_CanvasSizePreview(benchmark::State& state) {
  Forms();
  static CMangaSystem system;
  static CMangaEngine document(nullptr, &system);
  if (document.GetLayerCount() == 0) {
    document.NewCanvas(kWidth, kHeight, kLayer32);
    FillPage(document.GetLayer(0)->GetTile32());
    document.GetLayer(0)->RefreshAll();
  }
  TFormResize2& form = *FormResize2;
  for (auto _ : state) {
    form.Prepare(&document, "size");
    form.DrawPanels();
  }
}

BENCHMARK(BM_RotDragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasSizePreview)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
