// Round dabs as the brush renderer stamps them, against a plain loop that
// fills the dab's bounding box.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "image/Dab.h"
#include "image/Image32.h"

namespace gesk {
namespace {

constexpr int kSide = 256;

// Reference: the dab's bounding box filled with a plain loop.
void BM_DabBoxFill(benchmark::State& state) {
  const double r = static_cast<double>(state.range(0));
  CImage32 image(kSide, kSide);
  image.Fill(0);
  const int side = static_cast<int>(2 * r + 2);
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) std::fill_n(image.RowAddress(y), side, 0xFF000000u);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// kind 0: anti-aliased, 1: soft, 2: hard edge.
void BM_DrawDab32(benchmark::State& state) {
  const double r = static_cast<double>(state.range(0));
  TDabParam p;
  p.Init();
  p.color = 0xFF000000u;
  p.opacity = 128;
  p.soft = state.range(1) == 1;
  p.antiAlias = state.range(1) != 2;
  CImage32 image(kSide, kSide);
  image.Fill(0);
  double x = r + 0.3;
  for (auto _ : state) {
    DrawDab32(image, x, r + 0.6, r, p);
    x = x > kSide - r ? r + 0.3 : x + 0.37;  // a moving stroke
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void DabArgs(benchmark::internal::Benchmark* b) {
  for (int kind : {0, 1, 2}) {
    for (int r : {1, 4, 16, 64}) b->Args({r, kind});
  }
}

BENCHMARK(BM_DabBoxFill)->Arg(1)->Arg(4)->Arg(16)->Arg(64);
BENCHMARK(BM_DrawDab32)->Apply(DabArgs)->ArgNames({"radius", "aa0_soft1_hard2"});

}  // namespace
}  // namespace gesk
