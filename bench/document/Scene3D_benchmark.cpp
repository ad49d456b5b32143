// Drawing a 3D scene object.
//
// - ScenePage/meshes/shadows: a stage, 10 solids and N = 1, 10, 100 meshes
//   of 5,000 triangles, drawn as a vector object covering an A4 page at 600
//   dpi (4961 x 7016, scale 1), shadows on (1) and off (0).
// - PageFills: filling the three page-sized images that drawing fills
//   anyway (the two work images and the target), in the same run.
// Goal: N = 10 with shadows within 4x PageFills.

#include <benchmark/benchmark.h>

#include "bench/document/SceneFixture.h"
#include "document/MangaVector.h"
#include "document/Scene3D.h"
#include "image/Image32.h"

namespace gesk {
namespace {

constexpr int kPageW = 4961, kPageH = 7016;

void ScenePage(benchmark::State& state) {
  CMangaVector object;
  object.Set3DScene("scene");
  object.GetRect() = NRECT(0, 0, kPageW, kPageH);
  bench3d::FillScene(*object.GetObjects3D(), int(state.range(0)));
  object.GetCamera3D().GetCamera().Reset();
  object.GetCamera3D().SetShadowing(state.range(1) != 0);
  CImage32 target(kPageW, kPageH);
  TVectorDrawParam param;
  for (auto _ : state) {
    object.Render(target, param);
    benchmark::DoNotOptimize(target.RowAddress(0));
  }
}
BENCHMARK(ScenePage)
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"meshes", "shadows"})
    ->Unit(benchmark::kMillisecond);

void PageFills(benchmark::State& state) {
  CImage32 target(kPageW, kPageH);
  for (auto _ : state) {
    CImage32 colour(kPageW, kPageH), shadow(kPageW, kPageH);
    colour.Fill(0xFFFFFFFF);
    shadow.Fill(0xFFFF0000);
    target.FillRect(0, 0, kPageW, kPageH, 0xFFFFFFFF);
    benchmark::DoNotOptimize(colour.RowAddress(0));
    benchmark::DoNotOptimize(shadow.RowAddress(0));
  }
}
BENCHMARK(PageFills)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
