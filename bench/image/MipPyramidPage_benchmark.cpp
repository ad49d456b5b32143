// Pyramids of an A4 page at 600 dpi (4960 x 7016): the rebuild and a large
// refresh on 1, 2 and 4 threads (real time) beside a copy of the page on as
// many, and what pyramids hold: a page painted in 1 % of its tiles,
// scattered, and an empty 32760 x 32760 page, counted by the tile stores and
// checked against the process's resident set.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "image/Mipmap.h"

namespace gesk {
namespace {

constexpr int kA4Width = 4960, kA4Height = 7016;

void FillDense(CImageTile32& base) {
  base.Resize(kA4Width, kA4Height);
  CrtSrand(5);
  for (int r = 0; r < base.TileRows(); ++r)
    for (int c = 0; c < base.TileCols(); ++c) {
      auto& tile = *base.GetOrCreateTile(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          tile.SetPixel(x, y, uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
    }
}

void BM_A4Rebuild32(benchmark::State& state) {
  CImageTile32 base;
  FillDense(base);
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&base);
  SetThreadCap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pyramid.BuildAll();
    benchmark::ClobberMemory();
  }
  SetThreadCap(0);
  state.SetItemsProcessed(state.iterations() * int64_t(kA4Width) * kA4Height);
}
BENCHMARK(BM_A4Rebuild32)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_A4Refresh32(benchmark::State& state) {
  CImageTile32 base;
  FillDense(base);
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&base);
  pyramid.BuildAll();
  SetThreadCap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pyramid.RefreshRect(512, 640, 3072, 4096, 7);
    benchmark::ClobberMemory();
  }
  SetThreadCap(0);
  state.SetItemsProcessed(state.iterations() * 3072 * 4096);
}
BENCHMARK(BM_A4Refresh32)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first build of a new pyramid (a page just opened): its level tiles
// made, their memory taken, on one thread.
void BM_A4FirstBuild32(benchmark::State& state) {
  CImageTile32 base;
  FillDense(base);
  SetThreadCap(1);
  for (auto _ : state) {
    CMangaMipmap32 pyramid;
    pyramid.SetSource(&base);
    pyramid.BuildAll();
    benchmark::ClobberMemory();
  }
  SetThreadCap(0);
  state.SetItemsProcessed(state.iterations() * int64_t(kA4Width) * kA4Height);
}
BENCHMARK(BM_A4FirstBuild32)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page's bytes copied once, the yardstick beside the rebuilds.
void BM_A4Memcpy(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kA4Width) * kA4Height, 0x80808080u), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kA4Width) * kA4Height);
}
BENCHMARK(BM_A4Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same copy on 1, 2 and 4 threads, in bands of rows: what the memory
// gives several cores at once, the ceiling beside the rebuild's threads.
void BM_A4MemcpyThreads(benchmark::State& state) {
  std::vector<uint32_t> from(size_t(kA4Width) * kA4Height, 0x80808080u), to(from.size());
  SetThreadCap(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ParallelFor(0, kA4Height, 64, [&](int y0, int y1) {
      const size_t at = size_t(y0) * kA4Width, n = size_t(y1 - y0) * kA4Width;
      std::memcpy(to.data() + at, from.data() + at, n * sizeof(uint32_t));
    });
    benchmark::ClobberMemory();
  }
  SetThreadCap(0);
  state.SetItemsProcessed(state.iterations() * int64_t(kA4Width) * kA4Height);
}
BENCHMARK(BM_A4MemcpyThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

long MinorFaults() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_minflt;
}

// A thin stroke on an empty page, as the layer follows it: a 5 pixel line
// corner to corner, then every level refreshed under each run of tiles it
// changed, on a pyramid that has not held these tiles before (its level
// tiles are made and their memory taken by the refresh). Counts the page
// faults the refresh takes.
void BM_StrokeRefresh32(benchmark::State& state) {
  CImageTile32 base;
  base.Resize(kA4Width, kA4Height);
  std::vector<NRECT> runs;
  for (int r = 0; r < base.TileRows(); ++r) {
    int first = -1;
    for (int c = 0; c <= base.TileCols(); ++c) {
      bool on = false;
      if (c < base.TileCols())
        for (int y = r * 128; y < r * 128 + 128 && y < kA4Height && !on; ++y) {
          const int x = 200 + (y - 300) * 4500 / 6500;
          on = x + 3 >= c * 128 && x - 3 < c * 128 + 128 && y >= 300 && y < 6800;
        }
      if (on && first < 0) first = c;
      if (!on && first >= 0) {
        runs.emplace_back(first * 128, r * 128, (c - first) * 128, 128);
        first = -1;
      }
    }
  }
  for (int y = 300; y < 6800; ++y)
    for (int dx = -2; dx <= 2; ++dx)
      base.SetPixel(200 + (y - 300) * 4500 / 6500 + dx, y, 0xFF203040);
  SetThreadCap(1);
  long faults = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pyramid = std::make_unique<CMangaMipmap32>();
    pyramid->SetSource(&base);
    const long before = MinorFaults();
    state.ResumeTiming();
    for (const NRECT& run : runs) pyramid->RefreshRect(run.x, run.y, run.width, run.height, 7);
    state.PauseTiming();
    faults += MinorFaults() - before;
    pyramid.reset();
    state.ResumeTiming();
  }
  SetThreadCap(0);
  state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StrokeRefresh32)->Unit(benchmark::kMillisecond);

// Bytes a tiled image holds, as its tile store counts them.
template <class TTile>
int64_t HeldBytes(const TTile& t) {
  return t.ResidentBytes();
}

template <class TMip>
int64_t PyramidBytes(const TMip& mip) {
  int64_t n = 0;
  for (int k = 0; k < kMipLevels; ++k)
    if (const auto* level = mip.GetReducedLevel(k)) n += HeldBytes(*level);
  return n;
}

int64_t ResidentSetBytes() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return int64_t(resident) * 4096;
}

// 1 % of the page's tiles painted whole, at random cells; the pyramid's and
// the base's bytes against the painted ones.
void BM_SparsePageBytes(benchmark::State& state) {
  for (auto _ : state) {
    const int64_t rssBefore = ResidentSetBytes();
    CImageTile32 base;
    base.Resize(kA4Width, kA4Height);
    const int cells = base.TileCols() * base.TileRows(), painted = cells / 100;
    CrtSrand(17);
    for (int n = 0; n < painted;) {
      const int cell = (CrtRand() << 15 | CrtRand()) % cells;
      const int c = cell % base.TileCols(), r = cell / base.TileCols();
      if (base.HasTile(c, r)) continue;
      base.GetOrCreateTile(c, r)->Fill(0xFF000000u | uint32_t(CrtRand()));
      ++n;
    }
    CMangaMipmap32 pyramid;
    pyramid.SetSource(&base);
    pyramid.BuildAll();
    const int64_t rss = ResidentSetBytes() - rssBefore;
    const double paintedBytes = double(painted) * 128 * 128 * 4;
    state.counters["painted_MB"] = paintedBytes / 1e6;
    state.counters["base_MB"] = HeldBytes(base) / 1e6;
    state.counters["levels_MB"] = PyramidBytes(pyramid) / 1e6;
    state.counters["x_painted"] = (HeldBytes(base) + PyramidBytes(pyramid)) / paintedBytes;
    state.counters["rss_MB"] = rss / 1e6;
  }
}
BENCHMARK(BM_SparsePageBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

// An empty 32760 x 32760 page: a 32-bit, an 8-bit and a 1-bit tiled image,
// each with its pyramid, sized and built.
void BM_EmptyPageBytes(benchmark::State& state) {
  constexpr int kSide = 32760;
  for (auto _ : state) {
    const int64_t rssBefore = ResidentSetBytes();
    CImageTile32 colour;
    CImageTile8 gray;
    CImageTile1 bits;
    colour.Resize(kSide, kSide);
    gray.Resize(kSide, kSide);
    bits.Resize(kSide, kSide);
    CMangaMipmap32 m32;
    CMangaMipmap8 m8;
    CMangaMipmap1 m1;
    m32.SetSource(&colour);
    m8.SetSource(&gray);
    m1.SetSource(&bits);
    m32.BuildAll();
    m8.BuildAll();
    m1.BuildLevels();
    const int64_t rss = ResidentSetBytes() - rssBefore;
    const int64_t held = HeldBytes(colour) + HeldBytes(gray) + HeldBytes(bits) + PyramidBytes(m32) +
                         PyramidBytes(m8) + PyramidBytes(m1);
    state.counters["held_MB"] = held / 1e6;
    state.counters["rss_MB"] = rss / 1e6;
  }
}
BENCHMARK(BM_EmptyPageBytes)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace gesk
