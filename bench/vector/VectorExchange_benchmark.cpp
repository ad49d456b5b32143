// Exporting a layer of 1,024 objects (rectangles, polygons and strokes of
// 50 samples) to a ".rvl" file and importing it into another layer, as the
// object panel does. Goal: each under 200 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "vector/VectorExchange.h"

namespace gesk {
namespace {

// A document with one vector layer holding the given number of objects. The system is declared
// before the engine, which takes its address, and so also outlives it.
struct Page {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  explicit Page(int objects) {
    engine.NewCanvas(2000, 2000, kLayer32);
    int32_t index = 0;
    layer = engine.InsertVectorLayer(index);
    for (int k = 0; k < objects; ++k) {
      CMangaVector* o = engine.InsertVectorObject(layer, k);
      // Lays the objects out in rows of 40, 45 apart across and 70 down: k = 41 lands at (45, 70).
      // The last of 1,024 is in row 25, at y = 1750, still on the canvas.
      const double x = k % 40 * 45, y = k / 40 * 70;
      if (k % 3 == 0) {
        o->SetRect(int32_t(x), int32_t(y), 30, 20);
      } else if (k % 3 == 1) {
        o->SetPolygon({{x, y}, {x + 30, y}, {x + 15, y + 40}}, false, 1.0);
      } else {
        std::vector<CStrokePoint> samples;
        // The y offset climbs from 0 to 6 and drops back, so the stroke is a zigzag and not a
        // straight line.
        for (int s = 0; s < 50; ++s) samples.push_back({x + s, y + s % 7, 0.5});
        o->SetStroke(samples, 3, 0.2, true);
      }
    }
  }
};

std::string ScratchPath() { return "/tmp/kv_bench_exchange_" + std::to_string(getpid()) + ".rvl"; }

void BM_ExportLayer(benchmark::State& state) {
  Page page(1024);
  const std::string path = ScratchPath();
  for (auto _ : state) benchmark::DoNotOptimize(ExportVectorLayer(page.engine, path));
  std::remove(path.c_str());
}
BENCHMARK(BM_ExportLayer)->Unit(benchmark::kMillisecond);

// The file is exported once, outside the timing. One target serves every pass, so whatever an
// import leaves in its document or undo history is there for the next.
void BM_ImportLayer(benchmark::State& state) {
  Page source(1024);
  const std::string path = ScratchPath();
  ExportVectorLayer(source.engine, path);
  Page target(0);
  for (auto _ : state)
    benchmark::DoNotOptimize(ImportVectorLayer(target.engine, &target.undo, path, nullptr));
  std::remove(path.c_str());
}
BENCHMARK(BM_ImportLayer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
