// A brush step on an A4 page at 600 dpi (4961 x 7016, one dense 32-bit
// layer): the stroke's 1000 x 1000 rectangle recorded from the before-edit
// copy and the layer's caches brought up to date, as the end of a stroke
// does (Capture); then undone (Undo) and redone (Redo), each in ms.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "image/TileBlit.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016;
const NRECT kStroke(1800, 3000, 1000, 1000);

struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaUndo undo;
  Page() {
    engine.NewCanvas(kW, kH, kLayer32);
    CImageTile32& tiles = engine.GetLayer(0)->GetTile32();
    std::minstd_rand rng(1);
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c) {
        CImage32& tile = *tiles.GetOrCreateTile(c, r);
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) {
            const uint32_t noise = rng() & 7;
            tile.SetPixel(x, y, 0xFF000000u | ((c * 128 + x) / 20 + noise) << 8 | (y + noise));
          }
      }
    engine.OnLayerChanged(engine.GetLayer(0));
  }
  // The stroke: paint into the layer, then record it from the before-edit
  // copy and refresh the caches under it.
  void Stroke(uint32_t colour) {
    CMangaLayer* layer = engine.GetLayer(0);
    FillRect(layer->GetTile32(), kStroke.x, kStroke.y, kStroke.width, kStroke.height, colour);
    undo.PushRect32(engine.GetBeforeEditImage32(), kStroke, 0, "Brush (Layer1)");
    engine.OnLayerRectChanged(layer, kStroke.x, kStroke.y, kStroke.width, kStroke.height);
  }
};

Page& ThePage() {
  static Page page;
  return page;
}

void BM_Capture(benchmark::State& state) {
  Page& p = ThePage();
  uint32_t colour = 0x80FF0000;
  for (auto _ : state) {
    state.PauseTiming();
    FillRect(p.engine.GetLayer(0)->GetTile32(), kStroke.x, kStroke.y, kStroke.width, kStroke.height,
             colour++);
    state.ResumeTiming();
    p.undo.PushRect32(p.engine.GetBeforeEditImage32(), kStroke, 0, "Brush (Layer1)");
    p.engine.OnLayerRectChanged(p.engine.GetLayer(0), kStroke.x, kStroke.y, kStroke.width,
                                kStroke.height);
  }
  p.undo.Clear();
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_Undo(benchmark::State& state) {
  Page& p = ThePage();
  for (auto _ : state) {
    state.PauseTiming();
    p.Stroke(0x80FF00FF);
    state.ResumeTiming();
    p.undo.UndoRedo(0, p.engine, nullptr);
  }
  p.undo.Clear();
}
BENCHMARK(BM_Undo)->Unit(benchmark::kMillisecond);

void BM_Redo(benchmark::State& state) {
  Page& p = ThePage();
  p.Stroke(0x8000FFFF);
  for (auto _ : state) {
    state.PauseTiming();
    p.undo.UndoRedo(0, p.engine, nullptr);
    state.ResumeTiming();
    p.undo.UndoRedo(1, p.engine, nullptr);
  }
  p.undo.Clear();
}
BENCHMARK(BM_Redo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
