// Copying a 4096 x 4096 layer to the clipboard and pasting it back: the
// bitmap built from the tiles and the bitmap read into a flat image, each
// beside a memcpy of the same bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "image/ClipboardImage.h"
#include "image/Dib.h"

namespace gesk {
namespace {

constexpr int kSide = 4096;

void BM_MemcpyReference(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kSide) * kSide * 4, 1), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
}
BENCHMARK(BM_MemcpyReference)->Unit(benchmark::kMillisecond);

void BM_BuildDib32FromTiles(benchmark::State& state) {
  CImageTile32 layer;
  layer.Resize(kSide, kSide);
  layer.FillAll(0x80402010u);
  for (auto _ : state) benchmark::DoNotOptimize(BuildDib32FromTiles(&layer));
}
BENCHMARK(BM_BuildDib32FromTiles)->Unit(benchmark::kMillisecond);

void BM_DibCopyTo32(benchmark::State& state) {
  CImageTile32 layer;
  layer.Resize(kSide, kSide);
  layer.FillAll(0x80402010u);
  const std::vector<uint8_t> block = BuildDib32FromTiles(&layer);
  const CDIB dib(block);
  CImage32 image(kSide, kSide);
  for (auto _ : state) {
    dib.CopyTo32(image);
    benchmark::DoNotOptimize(image.Pixels());
  }
}
BENCHMARK(BM_DibCopyTo32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
