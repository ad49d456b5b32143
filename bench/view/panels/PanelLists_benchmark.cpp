// Redrawing the panel lists as a pointer passing over them does: the layer
// list of a 256-layer document and the brush grid of 200 brushes, each in a
// 240 x 800 panel, beside filling that panel's image alone.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "document/MangaAlign.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "platform/ScrollBar.h"
#include "view/MangaView.h"
#include "view/panels/MangaBrushListView.h"
#include "view/panels/MangaViewLayer.h"

namespace gesk {
namespace {

constexpr int kPanelW = 240, kPanelH = 800;

void BM_LayerListRedraw(benchmark::State& state) {
  CMangaSystem system;
  CMangaAlign align;
  CMangaEngine engine(&align, &system);
  engine.NewCanvas(1240, 1754, kLayer32);
  // The kind follows the count before each insertion, so a count of 3 adds a 32-bit layer, 4 an
  // 8-bit one and 5 a 1-bit one, and the list draws a mix of all three.
  while (engine.GetLayerCount() < CMangaEngine::kMaxLayers) {
    int index;
    const int kind = engine.GetLayerCount() % 3;
    CMangaLayer* layer = kind == 0   ? engine.InsertLayer32(index)
                         : kind == 1 ? engine.InsertLayer8(index)
                                     : engine.InsertLayer1(index);
    // Without this exit a failed insertion would be dereferenced by SetName. The "layers" counter
    // reports the count really reached.
    if (!layer) break;
    layer->SetName("Layer " + std::to_string(engine.GetLayerCount()));
  }
  CMangaView view;
  view.SetEngine(&engine);
  CHeadlessScrollBar bar;
  CMangaViewLayer list;
  list.Attach(&bar, 0);
  list.Resize(nullptr, &view, kPanelW, kPanelH);
  bar.SetPosition(int(state.range(0)));
  int y = 0;
  for (auto _ : state) {
    // 13 and 800 share no factor, so the pointer visits all 800 heights before one repeats: 13, 26
    // and so on to 793, then 6. The move is timed together with the redraw.
    list.MouseMove(&view, 120, y = (y + 13) % kPanelH);
    list.Render(&view);
    benchmark::DoNotOptimize(list.Image().RowAddress(0));
  }
  state.counters["layers"] = engine.GetLayerCount();
}
BENCHMARK(BM_LayerListRedraw)->Arg(0)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BrushGridRedraw(benchmark::State& state) {
  std::vector<CBrushInfo> brushes(200);
  for (size_t i = 0; i < brushes.size(); ++i) {
    brushes[i].kind = int(i % 16);
    // Widths run from 1.0 to 339.3 and the kinds cycle through 0 to 15, so the cells differ from
    // one another.
    brushes[i].width = 1.0 + double(i) * 1.7;
    brushes[i].minR = 0.3;
    brushes[i].name = "Brush " + std::to_string(i);
  }
  CHeadlessScrollBar bar;
  CMangaBrushListView list;
  // The list is given a pointer to the vector, which is declared earlier and so outlives it; the
  // vector must not be resized from here on.
  list.Attach(&bar, 0, &brushes);
  list.SetPreviewEnabled(false);
  list.SetMode(int(state.range(0)));
  list.Resize(kPanelW, kPanelH, 100, 60);
  list.Select(7);
  int y = 0;
  for (auto _ : state) {
    list.MouseMove(100, y = (y + 13) % kPanelH, 0);
    list.Render(false);
    benchmark::DoNotOptimize(list.Surface().RowAddress(0));
  }
}
BENCHMARK(BM_BrushGridRedraw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor for the two redraws above: one fill of 240 x 800 = 192,000 pixels, with no list work.
void BM_FillPanelImage(benchmark::State& state) {
  CImage32 image(kPanelW, kPanelH);
  for (auto _ : state) {
    image.Fill(0xFF808080);
    benchmark::DoNotOptimize(image.RowAddress(0));
  }
}
BENCHMARK(BM_FillPanelImage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
