// The filter dialogs' preview in a full-HD view of a dense opaque A4 page
// at 600 dpi, at 100 % and 25 %: the preview restarted from the layer
// (BeginPreview) and the filter run on it, for posterize, the mosaic and
// the blur at its largest radius; the view's full redraw beside.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "filters/GaussBlur.h"
#include "filters/Mosaic.h"
#include "filters/TableFilters.h"
#include "view/FakeWindowSurface.h"
#include "view/FilterPreview.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr int kW = 4961, kH = 7016, kViewW = 1920, kViewH = 1080;

struct TDensePage {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  TDensePage() {
    engine.NewCanvas(kW, kH, kLayer32);
    CImageTile32& tiles = engine.GetCurrentLayer()->GetTile32();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        tiles.SetPixel(x, y,
                       0xFF000000u | uint32_t((x * 3 + y) & 0xFF) << 16 |
                           uint32_t((x ^ y) & 0xFF) << 8 | uint32_t(y & 0xFF));
    engine.GetCurrentLayer()->RefreshAll();
  }
};

TDensePage& Page() {
  static TDensePage page;
  return page;
}

struct TView {
  CMangaView view;
  explicit TView(double zoom) {
    view.SetEngine(&Page().engine);
    view.Resize(kViewW, kViewH);
    view.GetViewInfo().SetZoom(zoom);
    view.CenterCanvas();
  }
};

enum { kPoster, kMosaic, kGauss };

void BM_FilterPreview(benchmark::State& state) {
  TView v(1.0 / double(state.range(1)));
  TPreviewFilter filter;
  filter.selectionRect = state.range(0) != kPoster;
  switch (state.range(0)) {
    case kPoster:
      state.SetLabel("posterize 4");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
        FilterPosterize32(&a, t, 4);
      };
      break;
    case kMosaic:
      state.SetLabel("mosaic 16");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double s) {
        CImageTile32 copy;
        copy.Assign(t);
        const int cell = std::max(1, int(16 * s));
        MosaicTiles32(&a, copy, t, cell, cell, 1);
      };
      break;
    default:
      state.SetLabel("blur 20.2");
      filter.run32 = [](const TFilterArea& a, CImageTile32& t, double s) {
        GaussBlurTiles32(&a, t, 20.2 * s);
      };
      break;
  }
  for (auto _ : state) PreviewLayerFilter(v.view, filter);
  v.view.EndPreview();
}
BENCHMARK(BM_FilterPreview)
    ->ArgsProduct({{kPoster, kMosaic, kGauss}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The view has been drawn before a dialog opens over it, so its pictures
// exist: the first redraw of a new view (allocating and first touching
// some 40 MB of them) is no part of a preview step and stays untimed.

// The full redraw with a preview running (second argument 1) and without.
void BM_PreviewRedraw(benchmark::State& state) {
  TView v(1.0 / double(state.range(0)));
  CFakeWindowSurface window(kViewW, kViewH);
  v.view.Redraw(&window);
  const bool preview = state.range(1) != 0;
  state.SetLabel(preview ? "preview" : "plain");
  if (preview) v.view.BeginPreview();
  for (auto _ : state) v.view.Redraw(&window);
  v.view.EndPreview();
}
BENCHMARK(BM_PreviewRedraw)
    ->ArgsProduct({{1, 4}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// One preview step as a dialog makes it on a change: the preview restarted
// and filtered, then the view redrawn and presented.
void BM_PreviewStep(benchmark::State& state) {
  TView v(1.0 / double(state.range(1)));
  CFakeWindowSurface window(kViewW, kViewH);
  v.view.Redraw(&window);
  TPreviewFilter filter;
  filter.selectionRect = state.range(0) != kPoster;
  if (state.range(0) == kPoster) {
    state.SetLabel("posterize 4");
    filter.run32 = [](const TFilterArea& a, CImageTile32& t, double) {
      FilterPosterize32(&a, t, 4);
    };
  } else {
    state.SetLabel("mosaic 16");
    filter.run32 = [](const TFilterArea& a, CImageTile32& t, double s) {
      CImageTile32 copy;
      copy.Assign(t);
      const int cell = std::max(1, int(16 * s));
      MosaicTiles32(&a, copy, t, cell, cell, 1);
    };
  }
  for (auto _ : state) {
    PreviewLayerFilter(v.view, filter);
    v.view.Redraw(&window);
  }
  v.view.EndPreview();
}
BENCHMARK(BM_PreviewStep)
    ->ArgsProduct({{kPoster, kMosaic}, {1, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace gesk
