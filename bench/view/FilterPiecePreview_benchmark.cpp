// The filter dialogs' own previews on a dense A4 page at 600 dpi: the
// motion blur's 150 x 150 piece at full strength, the radial blur's
// thumbnail at its widest strength, the noise box. Goal: each under 30 ms.

#include <benchmark/benchmark.h>

#include "bench/view/TestPage.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "filters/MotionBlur.h"
#include "filters/Noise.h"
#include "image/ImageView.h"
#include "view/FilterPiecePreview.h"

namespace gesk {
namespace {

// The page's first 32-bit colour layer (every other tile painted).
CMangaLayer& TestPageLayer() {
  CMangaEngine& engine = testpage::Page().engine;
  engine.SetCurrentLayer(1);
  return *engine.GetCurrentLayer();
}

void BM_MotionPiece(benchmark::State& state) {
  CMangaLayer& layer = TestPageLayer();
  CImageView view(150, 150);
  const double strength = double(state.range(0));
  TPieceFilter filter;
  filter.run32 = [&](const TFilterArea& area, CImageTile32& piece) {
    CImageTile32 blurred;
    blurred.Resize(piece.Width(), piece.Height());
    MotionBlurFrom32(&area, piece, blurred, strength, 0.5);
    piece.Swap(blurred);
  };
  for (auto _ : state) DrawLayerPiece(view, layer, -2000, -3000, filter, true);
}
BENCHMARK(BM_MotionPiece)->Arg(4)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_RadialThumbnail(benchmark::State& state) {
  CMangaLayer& layer = TestPageLayer();
  CImageView view(150, 150);
  TRadialThumb thumb;
  PrepareRadialThumb(layer, 150, 150, thumb);
  for (auto _ : state)
    DrawRadialPreview(view, thumb, double(state.range(0)), layer.GetWidth() / 2,
                      layer.GetHeight() / 2);
}
BENCHMARK(BM_RadialThumbnail)->Arg(25)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_NoiseBox(benchmark::State& state) {
  CMangaLayer& layer = TestPageLayer();
  CImageView view(150, 150);
  TPieceFilter filter;
  filter.run32 = [](const TFilterArea& area, CImageTile32& piece) {
    NoiseTiles32(&area, piece, 512, 0);
  };
  SetNoiseSeed(3);
  for (auto _ : state) DrawLayerPiece(view, layer, -2000, -3000, filter, true);
}
BENCHMARK(BM_NoiseBox)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
