// The colour picker: placing it on a colour (every palette click and every
// colour change runs it; goal under 2 ms) and one step of a drag in the hue
// strip, which rebuilds the square (goal under 0.5 ms).

#include <benchmark/benchmark.h>

#include "view/panels/ColorPalette.h"

namespace gesk {
namespace {

void BM_ColorPaletteSetColor(benchmark::State& state) {
  CColorPalette palette;
  palette.Init(128, 20, NRECT(52, 4, 128, 128), NRECT(184, 4, 20, 128));
  const uint32_t colours[] = {0xFF123456, 0xFFFF8000, 0xFF808080, 0xFF20C0A0};
  size_t i = 0;
  for (auto _ : state) {
    palette.SetColor(colours[i++ & 3]);
    benchmark::DoNotOptimize(palette.GetColor());
  }
}
BENCHMARK(BM_ColorPaletteSetColor)->Unit(benchmark::kMillisecond);

void BM_ColorPaletteStripDragStep(benchmark::State& state) {
  CColorPalette palette;
  palette.Init(128, 20, NRECT(52, 4, 128, 128), NRECT(184, 4, 20, 128));
  palette.MouseDown(190, 4);
  int y = 0;
  for (auto _ : state) {
    palette.MouseMove(190, 4 + (y++ & 127));
    benchmark::DoNotOptimize(palette.GetSquareDisplay().Pixels());
  }
}
BENCHMARK(BM_ColorPaletteStripDragStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gesk
