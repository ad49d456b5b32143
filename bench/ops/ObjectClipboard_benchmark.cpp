// Pasting 1,000 copied objects (rectangles, polygons and strokes of 50
// samples) from one document into another, beside copying the same objects
// one by one without the clipboard. Goal: the paste under 100 ms.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/Clipboard.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "ops/ObjectClipboard.h"

namespace gesk {
namespace {

// Builds a complete small document, with its own system, engine and undo, holding a chosen number
// of vector objects in a grid. The benchmarks fill one as the source and make an empty one per
// iteration as the target. The system is declared before the engine, which receives its address,
// so it is constructed first and destroyed last.
struct Window {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  explicit Window(int objects) {
    engine.NewCanvas(2000, 2000, kLayer32);
    int32_t index = 0;
    layer = engine.InsertVectorLayer(index);
    for (int k = 0; k < objects; ++k) {
      CMangaVector* o = engine.InsertVectorObject(layer, k);
      // Integer division places 40 objects to a row: k = 85 gives column 5 and row 2, so x = 225
      // and y = 140.
      const double x = k % 40 * 45, y = k / 40 * 70;
      if (k % 3 == 0) {
        o->SetRect(int32_t(x), int32_t(y), 30, 20);
      } else if (k % 3 == 1) {
        o->SetPolygon({{x, y}, {x + 30, y}, {x + 15, y + 40}}, false, 1.0);
      } else {
        std::vector<CStrokePoint> samples;
        for (int s = 0; s < 50; ++s) samples.push_back({x + s, y + s % 7, 0.5});
        o->SetStroke(samples, 3, 0.2, true);
      }
    }
  }
};

void BM_PasteThousandObjects(benchmark::State& state) {
  CMemoryClipboard clipboard;
  // Declared after the clipboard it refers to, so the scope ends before the clipboard is
  // destroyed.
  CClipboardScope scope(clipboard);
  Window source(1000);
  std::vector<int32_t> all(1000);
  for (int32_t i = 0; i < 1000; ++i) all[size_t(i)] = i;
  source.layer->SetMarkedObjects(all);
  for (auto _ : state) {
    state.PauseTiming();
    Window target(0);
    // Rebuilt in each iteration, since it points into that iteration's target. Entry 0 is copied
    // from and entry 1 pasted into; the copy runs while the clock is stopped.
    const std::vector<TObjectClipWindow> windows = {{1, &source.engine, &source.undo},
                                                    {2, &target.engine, &target.undo}};
    CopyObjects(windows[0], windows);
    state.ResumeTiming();
    const TObjectPasteResult result = PasteObjects(windows[1], windows);
    benchmark::DoNotOptimize(result.pasted);
  }
}
BENCHMARK(BM_PasteThousandObjects)->Unit(benchmark::kMillisecond);

// The reference: the same copies made directly.
void BM_CopyThousandObjectsDirectly(benchmark::State& state) {
  Window source(1000);
  for (auto _ : state) {
    state.PauseTiming();
    // A new target each time keeps the layer from growing by 1,000 objects per iteration.
    Window target(0);
    state.ResumeTiming();
    for (int32_t i = 0; i < 1000; ++i)
      target.layer->GetVectorList().Add()->CopyFrom(*source.layer->GetVectorList().GetItem(i),
                                                    &target.engine);
    benchmark::DoNotOptimize(target.layer->GetVectorList().GetCount());
  }
}
BENCHMARK(BM_CopyThousandObjectsDirectly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
