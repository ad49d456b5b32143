#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "filters/Dither.h"
#include "filters/HalftoneData.h"
#include "image/Image1.h"

namespace gesk {
namespace {

// The largest cells the program's settings give: 5 lines (the least a layer
// takes) at 1200 dpi (the largest listed resolution).
void BM_HalftoneSetupLargest(benchmark::State& state) {
  const int type = static_cast<int>(state.range(0));
  CHalftoneData h;
  for (auto _ : state) {
    h.Setup(type, 5, 1200);
    benchmark::DoNotOptimize(h.GetScreenCell(128));
  }
  state.counters["cell"] = h.GetCellWidth();
}
BENCHMARK(BM_HalftoneSetupLargest)
    ->Arg(CHalftoneData::kCircle)
    ->Arg(CHalftoneData::kXLine)
    ->Unit(benchmark::kMillisecond);

// Reference: clearing 2 x 256 cells of the dot screen's size (170 x 170).
void BM_ClearCellMemory(benchmark::State& state) {
  std::vector<uint8_t> cells(size_t(2) * 256 * ((170 + 7) / 8) * 170);
  for (auto _ : state) {
    std::memset(cells.data(), 0, cells.size());
    benchmark::DoNotOptimize(cells.data());
  }
}
BENCHMARK(BM_ClearCellMemory)->Unit(benchmark::kMillisecond);

constexpr int kPageW = 2480;
constexpr int kPageH = 3508;

std::vector<uint8_t> GreyPage() {
  std::vector<uint8_t> page(size_t(kPageW) * kPageH);
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x)
      page[size_t(y) * kPageW + x] = uint8_t((x / 10 + y / 14) & 0xFF);
  return page;
}

void SetMegapixels(benchmark::State& state) {
  state.counters["MP/s"] = benchmark::Counter(double(kPageW) * kPageH * state.iterations() / 1e6,
                                              benchmark::Counter::kIsRate);
}

// A grey A4 page at 300 dpi to 1 bit through the dithering rule (mode 0: the
// 60-line dot screen; 2: the Bayer matrix).
void BM_DitherPage(benchmark::State& state) {
  const std::vector<uint8_t> page = GreyPage();
  CDither dither;
  dither.SetMode(static_cast<int>(state.range(0)));
  CImage1 bits;
  bits.Resize(kPageW, kPageH);
  for (auto _ : state) {
    for (int y = 0; y < kPageH; ++y) {
      const uint8_t* row = &page[size_t(y) * kPageW];
      for (int x = 0; x < kPageW; ++x) bits.SetBitUnchecked(x, y, dither.IsPixelOn(x, y, row[x]));
    }
    benchmark::DoNotOptimize(bits.Bits());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_DitherPage)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

// Reference: the same page through a plain threshold loop.
void BM_ThresholdPage(benchmark::State& state) {
  const std::vector<uint8_t> page = GreyPage();
  CImage1 bits;
  bits.Resize(kPageW, kPageH);
  for (auto _ : state) {
    for (int y = 0; y < kPageH; ++y) {
      const uint8_t* row = &page[size_t(y) * kPageW];
      for (int x = 0; x < kPageW; ++x) bits.SetBitUnchecked(x, y, row[x] >= 128);
    }
    benchmark::DoNotOptimize(bits.Bits());
  }
  SetMegapixels(state);
}
BENCHMARK(BM_ThresholdPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
