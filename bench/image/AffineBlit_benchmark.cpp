// A 4000 x 4000 image drawn rotated by 30 degrees at scale 1.5, against a
// memcpy of the same image.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "image/AffineBlit.h"
#include "image/Image32.h"

namespace gesk {
namespace {

constexpr int kSide = 4000;

// Blocks of 8 x 8 equal pixels in random colours: flat areas, as in drawn
// pages, with a change of colour every few pixels.
void FillBlocks(CImage32& image) {
  for (int y = 0; y < image.Height(); ++y) {
    uint32_t* row = image.RowAddress(y);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t block = static_cast<uint32_t>((y / 8) * 4096 + x / 8);
      row[x] = (block * 2654435761u) | 0xFF000000u;
    }
  }
}

void BM_ImageCopyReference(benchmark::State& state) {
  CImage32 src(kSide, kSide), dst(kSide, kSide);
  FillBlocks(src);
  dst.Fill(0);  // touched once, so the copy does not time page faults
  const size_t bytes = size_t(kSide) * kSide * 4;
  for (auto _ : state) {
    std::memcpy(dst.Pixels(), src.Pixels(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}

void BM_AffineBlit32(benchmark::State& state) {
  CImage32 src(kSide, kSide), dst(kSide, kSide);
  FillBlocks(src);
  dst.Fill(0);
  const bool bilinear = state.range(0) != 0;
  for (auto _ : state) {
    AffineBlitFull32(dst, src, M_PI / 6, 1.5, bilinear, nullptr, kSide / 2, kSide / 2);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

BENCHMARK(BM_ImageCopyReference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AffineBlit32)->Arg(0)->Arg(1)->ArgName("bilinear")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
