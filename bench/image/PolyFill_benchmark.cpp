// Anti-aliased fill of a long outline (a flattened curve of 10,000 points),
// against a plain loop that fills its bounding box.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "image/Image32.h"
#include "image/PolyFill.h"
#include "image/TilePolyFill.h"

namespace gesk {
namespace {

constexpr int kSide = 1024;

// A wavy closed blob of n points inside the image.
TPolygon Blob(int n) {
  TPolygon p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    const double r = 400 + 60 * std::sin(7 * a) + 25 * std::sin(31 * a);
    p.push_back({512 + r * std::cos(a), 512 + r * std::sin(a)});
  }
  return p;
}

void BM_BoxFillReference(benchmark::State& state) {
  CImage32 image(kSide, kSide);
  for (auto _ : state) {
    for (int y = 0; y < kSide; ++y) std::fill_n(image.RowAddress(y), kSide, 0xFF000000u);
    benchmark::ClobberMemory();
  }
}

// Fills the outline into image again and again with fill.
template <class TImage>
void RunFill(benchmark::State& state, TImage& image,
             bool (*fill)(TImage&, const TPolygon&, uint32_t, int, TPolyFillOptions&),
             bool antiAlias) {
  const TPolygon blob = Blob(10000);
  TPolyFillOptions o;
  InitPolyFillOptions(o);
  o.fractionalEnds = o.superSample = antiAlias;
  for (auto _ : state) {
    fill(image, blob, 0xFF336699u, 200, o);
    benchmark::ClobberMemory();
  }
}

void BM_FillPolygon(benchmark::State& state) {
  CImage32 image(kSide, kSide);
  image.Fill(0);
  RunFill<CImage32>(state, image, FillPolygon, state.range(0) != 0);
}

void BM_FillPolygonNonZero(benchmark::State& state) {
  CImage32 image(kSide, kSide);
  image.Fill(0);
  RunFill<CImage32>(state, image, FillPolygonNonZero, true);
}

// The same outline into a tiled layer, as the shape tools fill it.
void BM_FillPolygonTiles(benchmark::State& state) {
  CImageTile32 image;
  image.Resize(kSide, kSide);
  RunFill<CImageTile32>(state, image, FillPolygon, true);
}

BENCHMARK(BM_BoxFillReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygon)->Arg(0)->Arg(1)->ArgName("aa")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygonNonZero)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillPolygonTiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
