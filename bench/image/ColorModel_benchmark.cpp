// Colour conversion of one row of pixels, against a plain copy of the row.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "image/ColorModel.h"
#include "image/PixelValue.h"

namespace gesk {
namespace {

std::vector<Pixel32> MakeRow(size_t n) {
  std::vector<Pixel32> row(n);
  uint32_t v = 12345;
  for (auto& p : row) p = (v = v * 1103515245u + 12345u) | 0xFF000000u;
  return row;
}

// Reference: memcpy of the same row.
void BM_RowCopy(benchmark::State& state) {
  const auto src = MakeRow(size_t(state.range(0)));
  std::vector<Pixel32> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(Pixel32));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(src.size() * sizeof(Pixel32)));
}

void BM_RowLuma(benchmark::State& state) {
  const auto src = MakeRow(size_t(state.range(0)));
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); ++i) dst[i] = uint8_t(LumaOfPixel(src[i]));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(src.size() * sizeof(Pixel32)));
}

// Each pixel converted there and back, as the hue/saturation filter does.
template <class RoundTrip>
void RowRoundTrip(benchmark::State& state, RoundTrip roundTrip) {
  const auto src = MakeRow(size_t(state.range(0)));
  std::vector<Pixel32> dst(src);
  for (auto _ : state) {
    for (size_t i = 0; i < src.size(); ++i) roundTrip(src[i], dst[i]);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(src.size() * sizeof(Pixel32)));
}

void BM_RowHsvIntRoundTrip(benchmark::State& state) {
  RowRoundTrip(state, [](Pixel32 in, Pixel32& out) {
    int h, s, v;
    RgbToHsvInt(in, h, s, v);
    HsvToRgbInt(h, s, v, out);
  });
}

void BM_RowHsvRoundTrip(benchmark::State& state) {
  RowRoundTrip(state, [](Pixel32 in, Pixel32& out) {
    double h, s, v;
    RgbToHsv(in, h, s, v);
    HsvToRgb(h, s, v, out);
  });
}

// One tile row and one wide canvas row.
BENCHMARK(BM_RowCopy)->Arg(128)->Arg(4096);
BENCHMARK(BM_RowLuma)->Arg(128)->Arg(4096);
BENCHMARK(BM_RowHsvIntRoundTrip)->Arg(128)->Arg(4096);
BENCHMARK(BM_RowHsvRoundTrip)->Arg(128)->Arg(4096);

}  // namespace
}  // namespace gesk
