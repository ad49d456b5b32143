#include <benchmark/benchmark.h>
#include <QImage>
#include <QPainter>

#include <cstring>

#include "image/ImageView.h"
#include "view/qt/QtImageDraw.h"

namespace gesk {
namespace {

// A full-HD view drawn onto a picture of the kind a window's backing store
// holds: opaque views are drawn from their own bytes, others through an
// opaque copy.
constexpr int kViewW = 1920;
constexpr int kViewH = 1080;

void BM_DrawImageRect(benchmark::State& state) {
  const bool opaque = state.range(0) != 0;
  CImageView view(kViewW, kViewH);
  view.Fill(opaque ? 0xFF808080u : 0x80808080u);
  QImage target(kViewW, kViewH, QImage::Format_RGB32);
  QPainter painter(&target);
  for (auto _ : state) DrawImageRect(painter, 0, 0, view, 0, 0, kViewW, kViewH);
  state.counters["MP/s"] = benchmark::Counter(double(kViewW) * kViewH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawImageRect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Reference: copying the view once.
void BM_MemcpyView(benchmark::State& state) {
  CImageView view(kViewW, kViewH), copy(kViewW, kViewH);
  view.Fill(0xFF808080u);
  for (auto _ : state) {
    std::memcpy(copy.Bits(), view.Bits(), view.Stride() * kViewH);
    benchmark::DoNotOptimize(copy.Bits());
  }
  state.counters["MP/s"] = benchmark::Counter(double(kViewW) * kViewH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
