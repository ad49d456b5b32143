// Mip pyramids of a 6000 x 8500 page: the full rebuild and the refresh after
// a 256 x 256 change, beside a memcpy of the base's bytes as the reference.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "image/MeanRow32.h"
#include "image/Mipmap.h"

namespace gesk {
namespace {

constexpr int kWidth = 6000, kHeight = 8500;

// Creates each tile of the grid and fills all 128 x 128 pixels, even where an edge tile reaches
// past the page: 6000 is not a multiple of 128. No tile is left empty for a build to skip.
template <class TTile>
void FillBase(TTile& base) {
  base.Resize(kWidth, kHeight);
  CrtSrand(5);
  for (int r = 0; r < base.TileRows(); ++r)
    for (int c = 0; c < base.TileCols(); ++c) {
      auto& tile = *base.GetOrCreateTile(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          if constexpr (TTile::Depth::kIsColor) {
            // Neither shift reaches bits 0 and 1, so these stay 0; the two draws spread over the
            // bits above, alpha included.
            tile.SetPixel(x, y, uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
          } else {
            tile.SetPixel(x, y, uint8_t(CrtRand()));
          }
        }
    }
}

template <class TPyramid, class TTile>
void BM_BuildAll(benchmark::State& state) {
  TTile base;
  FillBase(base);
  TPyramid pyramid;
  // The pyramid is given the address of base, which is declared first and so is destroyed after
  // it.
  pyramid.SetSource(&base);
  for (auto _ : state) {
    pyramid.BuildAll();
    benchmark::ClobberMemory();
  }
  // The rate counts base pixels, not the pixels written to the levels, which makes it comparable
  // with the memcpy below.
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_BuildAll<CMangaMipmap32, CImageTile32>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAll<CMangaMipmap8, CImageTile8>)->Unit(benchmark::kMillisecond);

template <class TPyramid, class TTile>
void BM_Refresh256(benchmark::State& state) {
  TTile base;
  FillBase(base);
  TPyramid pyramid;
  pyramid.SetSource(&base);
  // The levels are built before timing, so the loop measures refreshing an existing pyramid and
  // not its first build.
  pyramid.BuildAll();
  for (auto _ : state) {
    // The corner lies on tile borders (2944 = 23 * 128, 4096 = 32 * 128), so the change covers
    // exactly four whole tiles.
    pyramid.RefreshRect(2944, 4096, 256, 256, 7);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_Refresh256<CMangaMipmap32, CImageTile32>)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Refresh256<CMangaMipmap8, CImageTile8>)->Unit(benchmark::kMicrosecond);

// The 2 x 2 means of one tile's rows in cache, per vector path (0 sse2,
// 1 avx2, 2 avx512), beside the blocks' pixel count.
void BM_MeanRowInCache(benchmark::State& state) {
  const auto level = static_cast<TSimdLevel>(state.range(0));
  // A path above the machine's own level is skipped before the cap is set, so this return leaves
  // no cap behind.
  if (static_cast<int>(level) > static_cast<int>(MachineSimdLevel())) {
    state.SkipWithError("not on this processor");
    return;
  }
  SetSimdCap(level);
  std::vector<uint32_t> rows(128 * 128), out(64 * 64);
  CrtSrand(3);
  for (auto& p : rows) p = uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2;
  for (auto _ : state) {
    // Output row j takes input rows 2j and 2j + 1: j = 63 reads rows 126 and 127 and fills out
    // from 4032 to 4095.
    for (int j = 0; j < 64; ++j)
      MeanRow2x2(&rows[2 * j * 128], &rows[(2 * j + 1) * 128], &out[j * 64], 64);
    benchmark::ClobberMemory();
  }
  // The cap outlives this function unless cleared, and would then hold for benchmarks run later in
  // the same process.
  ClearSimdCap();
  state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_MeanRowInCache)->Arg(0)->Arg(1)->Arg(2);

void BM_MemcpyBase32(benchmark::State& state) {
  std::vector<uint32_t> src(size_t(kWidth) * kHeight, 0x80808080u), dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_MemcpyBase32)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
