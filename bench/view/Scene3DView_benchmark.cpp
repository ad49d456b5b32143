// The 3D scene view's redraw per mouse move of an orbit drag (Alt and the
// left button): an 800 x 600 view of a stage, 10 solids and N = 2 meshes of
// 5,000 triangles. Counters p50_ms and p99_ms per move. Goal: p99 under
// 16 ms, as the editor redraws on every move.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/document/SceneFixture.h"
#include "document/Scene3D.h"
#include "image/ImageView.h"
#include "image/WindowSurface.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "view/Scene3DView.h"

namespace gesk {
namespace {

// A window that shows pictures without copying them, as the Qt canvas does.
class CNullWindow : public CWindowSurface {
 public:
  TSize ClientSize() const override { return {800, 600}; }
  void Present(const CImageView&, const NRECT&, int, int) override {}
  void Forget(const CImageView&) override {}
  void DrawLine(int, int, int, int, Pixel32) override {}
  void DrawEllipse(int, int, int, int, Pixel32) override {}
  void DrawPolyline(const std::vector<TGuidePoint>&, Pixel32) override {}
  void SetPixel(int, int, Pixel32) override {}
};

void OrbitDrag(benchmark::State& state) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  platform.keys.SetKeyDown(VK_MENU, true);
  CObjects3DList list;
  bench3d::FillScene(list, 2);
  CScene3D scene;
  scene.SetObjects(&list);
  scene.GetCamera().Reset();
  CScene3DView view(&scene);
  CNullWindow window;
  view.Resize(window, 800, 600);
  view.MouseDown(window, 400, 300, 0);
  std::vector<double> ms;
  int x = 400;
  for (auto _ : state) {
    x += (ms.size() / 100) % 2 ? -3 : 3;  // back and forth
    const auto t0 = std::chrono::steady_clock::now();
    view.MouseMove(window, x, 300 + int(ms.size() % 7));
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  view.MouseUp();
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}
BENCHMARK(OrbitDrag)->Unit(benchmark::kMillisecond)->Iterations(300);

// The editor's camera drag over a scene of 50 objects: the stage, 47 solids
// divided 3 by 3 and 2 meshes of 5,000 triangles, 100 moves of the pointer.
// Goal: p99 per frame under 16 ms.
void CameraDrag50(benchmark::State& state) {
  CHeadlessPlatform platform;
  CPlatformScope scope(platform.Services());
  platform.keys.SetKeyDown(VK_MENU, true);
  CObjects3DList list;
  bench3d::FillScene(list, 2);
  for (int i = 0; list.GetObject3DCount() < 50; ++i) {
    CObject3D& o = *list.Add();
    o.SetColor(0xFF20A040);
    if (i % 2)
      o.SetBox(30, 50, 30);
    else
      o.SetStairway(40, 5, 8, 6);
    o.divlong = o.divshort = 3;
    o.position = CVector3D(-170 + (i % 9) * 40, 0, 110 - (i / 9) * 45);
  }
  CScene3D scene;
  scene.SetObjects(&list);
  scene.GetCamera().Reset();
  CScene3DView view(&scene);
  CNullWindow window;
  view.Resize(window, 800, 600);
  std::vector<double> ms;
  for (auto _ : state) {
    view.MouseDown(window, 400, 300, 0);
    for (int k = 0; k < 100; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      view.MouseMove(window, 400 + (k < 50 ? 3 * k : 300 - 3 * k), 300 + k % 7);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    view.MouseUp();
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
  state.counters["objects"] = list.GetObject3DCount();
}
BENCHMARK(CameraDrag50)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace gesk
