// Dabs per second of the brush renderer's tiled dabs on each depth, with
// and without a selection mask, beside the plain-image dab (DrawDab32) at
// the same radii: the items_per_second column is dabs per second.
#include <benchmark/benchmark.h>

#include "brush/TileDab.h"
#include "image/Image32.h"

namespace gesk {
namespace {

constexpr int kSide = 1024;

// Centres walk along a row, as a stroke does, and wrap before the edge.
class CStrokeWalk {
 public:
  explicit CStrokeWalk(double r) : r_(r), x_(r + 1.3) {}
  double X() const { return x_; }
  double Y() const { return r_ + 1.7; }
  void Next() { x_ = x_ > kSide - r_ - 2 ? r_ + 1.3 : x_ + 0.37; }

 private:
  double r_, x_;
};

// The selection every masked run reads: all selected, so the masked and
// plain runs paint the same pixels.
const CImageTile8* Selection(bool masked) {
  static CImageTile8* selection = [] {
    auto* s = new CImageTile8;
    s->Resize(kSide, kSide);
    s->FillAll(255);
    return s;
  }();
  return masked ? selection : nullptr;
}

double Radius(const benchmark::State& state) { return state.range(0) / 10.0; }

void BM_DrawTileDab32(benchmark::State& state) {
  const double r = Radius(state);
  CImageTile32 t;
  t.Resize(kSide, kSide);
  TDabParam p;
  p.Init();
  p.color = 0xFF000000u;
  p.opacity = 128;
  const CImageTile8* selection = Selection(state.range(1));
  CStrokeWalk walk(r);
  for (auto _ : state) {
    DrawTileDab32(t, selection, 0, 0, walk.X(), walk.Y(), r, p);
    walk.Next();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawTileDab8(benchmark::State& state) {
  const double r = Radius(state);
  CImageTile8 t;
  t.Resize(kSide, kSide);
  TDabParam8 p;
  p.Init();
  p.value = 255;
  p.opacity = 128;
  p.maxMode = 1;  // the stroke mask of a pen
  const CImageTile8* selection = Selection(state.range(1));
  CStrokeWalk walk(r);
  for (auto _ : state) {
    DrawTileDab8(t, selection, 0, 0, walk.X(), walk.Y(), r, p);
    walk.Next();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_DrawTileDab1(benchmark::State& state) {
  const double r = Radius(state);
  CImageTile1 t;
  t.Resize(kSide, kSide);
  TDabParam8 p;
  p.Init();
  p.value = 1;
  const CImageTile8* selection = Selection(state.range(1));
  CStrokeWalk walk(r);
  for (auto _ : state) {
    DrawTileDab1(t, selection, 0, 0, walk.X(), walk.Y(), r, p);
    walk.Next();
  }
  state.SetItemsProcessed(state.iterations());
}

// Reference: the plain-image dab at the same radii and opacity.
void BM_DrawDab32(benchmark::State& state) {
  const double r = Radius(state);
  CImage32 image(kSide, 2 * int(r) + 8);
  image.Fill(0);
  TDabParam p;
  p.Init();
  p.color = 0xFF000000u;
  p.opacity = 128;
  CStrokeWalk walk(r);
  for (auto _ : state) {
    DrawDab32(image, walk.X(), walk.Y(), r, p);
    walk.Next();
  }
  state.SetItemsProcessed(state.iterations());
}

// Radii in tenths of a pixel: 0.5, 3, 10, 50, 250.
void TiledArgs(benchmark::internal::Benchmark* b) {
  for (int masked : {0, 1})
    for (int r : {5, 30, 100, 500, 2500}) b->Args({r, masked});
  b->ArgNames({"radius_x10", "selection"});
}

BENCHMARK(BM_DrawDab32)->Arg(5)->Arg(30)->Arg(100)->Arg(500)->Arg(2500)->ArgName("radius_x10");
BENCHMARK(BM_DrawTileDab32)->Apply(TiledArgs);
BENCHMARK(BM_DrawTileDab8)->Apply(TiledArgs);
BENCHMARK(BM_DrawTileDab1)->Apply(TiledArgs);

}  // namespace
}  // namespace gesk
