// The canvas view's picture of the layers for a full-HD view of the test
// page at levels 0, 2 and 4 (zoom 1, 1/4 and 1/16), beside the row
// compositors alone over the same pixels: each visible layer's row
// compositor over the rows of its mip level that the picture shows, straight
// into a picture of that size, with no background, group picture, vector
// cache or tile bookkeeping. The vector layer's cache counts as one 32-bit
// layer in the reference.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/view/TestPage.h"
#include "image/RowCompositors.h"
#include "view/MangaView.h"
#include "view/RenderScales.h"

namespace gesk {
namespace {

using testpage::Page;

constexpr int kViewW = 1920, kViewH = 1080;

// A view of the page centred at the level's zoom, its vector caches made as
// a full render makes them; the canvas rect a full render composites.
struct TViewAt {
  CMangaView view;
  TRenderScales t;
  NRECT rect;

  explicit TViewAt(int level) {
    view.SetEngine(&Page().engine);
    view.Resize(kViewW, kViewH);
    view.GetViewInfo().SetZoom(1.0 / (1 << level));
    t = RenderScalesFor(view.GetViewInfo().GetScale());
    view.GetWorkImage().Resize(kViewW, kViewH);
    view.RenderVectorLayers(false, -1);
    rect = view.GetFullRenderCanvasRect();
  }
  int TargetW() const { return int(rect.width * t.s); }
  int TargetH() const { return int(rect.height * t.s); }
};

void SetPixels(benchmark::State& state, const TViewAt& at) {
  state.counters["Mpx"] = double(at.TargetW()) * at.TargetH() / 1e6;
}

void BM_ComposeCanvas(benchmark::State& state) {
  TViewAt at(int(state.range(0)));
  CImage32 target(at.TargetW(), at.TargetH());
  for (auto _ : state) {
    at.view.ComposeCanvas(target, true, at.rect, at.t.level, at.t.s, false);
    benchmark::DoNotOptimize(target.RowAddress(0));
  }
  SetPixels(state, at);
}
BENCHMARK(BM_ComposeCanvas)->Arg(0)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of a level tile that the picture shows, through the depth's row
// compositor.
template <class TTile, class Compose>
void ComposeLevel(TTile* level, int x0, int y0, CImage32& target, Compose compose) {
  if (!level) return;
  constexpr int kSide = TTile::kTileSide;
  const int w = target.Width(), h = target.Height();
  for (int r = std::max(0, y0 / kSide); r < level->TileRows() && r * kSide - y0 < h; ++r)
    for (int c = std::max(0, x0 / kSide); c < level->TileCols() && c * kSide - x0 < w; ++c) {
      const auto* tile = level->GetTile(c, r);
      if (!tile) continue;
      const int sx = std::max(0, x0 - c * kSide), sy = std::max(0, y0 - r * kSide);
      const int dx = c * kSide + sx - x0, dy = r * kSide + sy - y0;
      const int n = std::min({kSide - sx, w - dx, level->Width() - c * kSide - sx});
      const int m = std::min({kSide - sy, h - dy, level->Height() - r * kSide - sy});
      for (int y = 0; y < m; ++y)
        compose(tile->RowAddress(sy + y), sx, target.RowAddress(dy + y), dx, n);
    }
}

void BM_RowCompositorsReference(benchmark::State& state) {
  TViewAt at(int(state.range(0)));
  CImage32 target(at.TargetW(), at.TargetH());
  target.Fill(0xFFFFFFFF);
  CMangaEngine& doc = Page().engine;
  const int level = at.t.level;
  const int x0 = int(at.rect.x * at.t.s), y0 = int(at.rect.y * at.t.s);
  for (auto _ : state) {
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
      CMangaLayer& layer = *doc.GetLayer(i);
      TBltParam32 param;
      param.kind = layer.IsClipping() ? layer.GetClipBlendOp() : layer.GetBlendOp();
      param.opacity = layer.GetAlpha();
      param.color = layer.GetColor();
      const auto compose8 = [&](auto& tiles) {
        ComposeLevel(&tiles, x0, y0, target,
                     [&](const uint8_t* s, int sx, uint32_t* d, int dx, int n) {
                       CompositeRow8To32(param, s, sx, d, dx, n);
                     });
      };
      switch (layer.GetType()) {
        case kLayer32:
          layer.GetMipmap32().VisitLevel(level, [&](auto& tiles) {
            ComposeLevel(&tiles, x0, y0, target,
                         [&](const uint32_t* s, int sx, uint32_t* d, int dx, int n) {
                           CompositeRow32To32(param, s, sx, d, dx, n);
                         });
          });
          break;
        case kLayer8:
          if (layer.GetHalftoneType() != 0 && level == 0) {
            ComposeLevel(layer.GetMipmap1().GetBase(), x0, y0, target,
                         [&](const uint8_t* s, int sx, uint32_t* d, int dx, int n) {
                           CompositeRow1To32(param, s, sx, d, dx, n);
                         });
            break;
          }
          if (layer.GetHalftoneType() != 0) {
            if (CLevelTile8* tiles = layer.GetMipmap1().GetLevel8(level)) compose8(*tiles);
          } else {
            layer.GetMipmap8().VisitLevel(level, compose8);
          }
          break;
        case kLayer1:
          if (level == 0) {
            ComposeLevel(layer.GetMipmap1().GetBase(), x0, y0, target,
                         [&](const uint8_t* s, int sx, uint32_t* d, int dx, int n) {
                           CompositeRow1To32(param, s, sx, d, dx, n);
                         });
          } else if (CLevelTile8* tiles = layer.GetMipmap1().GetLevel8(level)) {
            compose8(*tiles);
          }
          break;
        default: {
          const CImage32& cache = layer.GetViewCache();
          const int rows = std::min(cache.Height(), target.Height());
          const int n = std::min(cache.Width(), target.Width());
          for (int y = 0; y < rows; ++y)
            CompositeRow32To32(param, cache.RowAddress(y), 0, target.RowAddress(y), 0, n);
          break;
        }
      }
    }
    benchmark::DoNotOptimize(target.RowAddress(0));
  }
  SetPixels(state, at);
}
BENCHMARK(BM_RowCompositorsReference)
    ->Arg(0)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace gesk
