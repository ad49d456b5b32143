// The colour dialogs' preview in a full-HD view of a dense opaque A4 page
// at 600 dpi, at 100 % and 25 %: the preview restarted from the layer and
// the levels, tone-curve, HSV, channel or balance filter run on it (the
// view's redraw is timed in FilterPreview_benchmark).

#include <benchmark/benchmark.h>

#include <array>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "filters/ColorFilters.h"
#include "filters/TableFilters.h"
#include "view/FilterPreview.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

// Each run sets up a fresh view on one shared page, picks a filter by the first argument and a
// zoom by the second, then times PreviewLayerFilter alone. The page is static, so its 35 million
// pixels are written once, outside the timed loop.
constexpr int kW = 4961, kH = 7016, kViewW = 1920, kViewH = 1080;

// The system is declared before the engine that holds its address, so it is destroyed after it.
// The missing current layer marks the first call; later calls skip the fill.
CMangaEngine& Page() {
  static CMangaSystem system;
  static CMangaEngine engine{nullptr, &system};
  if (engine.GetCurrentLayer() == nullptr) {
    engine.NewCanvas(kW, kH, kLayer32);
    CImageTile32& tiles = engine.GetCurrentLayer()->GetTile32();
    // Alpha is 0xFF throughout, and neighbouring pixels differ: x = 300, y = 10 gives 0xFF8E260A.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        tiles.SetPixel(x, y,
                       0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 |
                           uint32_t((x ^ y) & 0xFF) << 8 | uint32_t(y & 0xFF));
    engine.GetCurrentLayer()->RefreshAll();
  }
  return engine;
}

enum { kLevels, kCurve, kHsv, kChannel, kBalance };

void BM_ColorFilterPreview(benchmark::State& state) {
  CMangaView view;
  view.SetEngine(&Page());
  view.Resize(kViewW, kViewH);
  view.GetViewInfo().SetZoom(1.0 / double(state.range(1)));
  view.CenterCanvas();
  // The filters ignore run32's last argument, a scale for lengths in pixels, as none of them takes
  // such a length.
  TPreviewFilter filter;
  switch (state.range(0)) {
    case kLevels:
      state.SetLabel("levels");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        TLevelParams p;
        p.inLow = 20;
        p.gamma = 0.7;
        FilterLevels32(&a, t, p, p, p);
      };
      break;
    case kCurve:
      state.SetLabel("tone curve");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        // An inverting curve, 0 to 255 and 255 to 0, rebuilt on every call and so inside the
        // timing.
        std::array<double, 256> c{};
        for (int i = 0; i < 256; ++i) c[size_t(i)] = 255 - i;
        FilterToneCurve32(&a, t, c, c, c);
      };
      break;
    case kHsv:
      state.SetLabel("hsv");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        FilterHSV32(&a, t, 120, 0.8, 0.9);
      };
      break;
    case kChannel:
      state.SetLabel("channel");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        FilterChannel32(&a, t, 150, 100, 50);
      };
      break;
    default:
      state.SetLabel("balance");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        TBalanceParams p;
        p.red = 120;
        p.blue = 200;
        FilterBalance32(&a, t, p);
      };
      break;
  }
  // EndPreview follows the loop, so closing the preview is not timed.
  for (auto _ : state) PreviewLayerFilter(view, filter);
  view.EndPreview();
}
BENCHMARK(BM_ColorFilterPreview)
    ->ArgsProduct({{kLevels, kCurve, kHsv, kChannel, kBalance}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace gesk
