// The Gaussian blur gives the same bits on one thread and on several, and on
// every vector width the processor has. Its band workers, kept from one blur
// to the next, are shared safely by blurs running at once from two threads,
// and memory running out in the middle of a blur reaches the caller without
// leaving a worker half set up for the next blur (which must come out exact).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "filters/GaussBands.h"
#include "filters/GaussBlur.h"
#include "filters/GaussBlurPlain.h"
#include "support/ReferenceRandom.h"

namespace {

// Allocations of at least this many bytes are counted (rows and rings, not
// the thread library's small blocks); the fail-th one from arming throws.
constexpr size_t kCounted = 4096;
std::atomic<int> gFailAt{0};
std::atomic<int> gCounted{0};

}  // namespace

// This program's plain new and delete, so that one allocation of a blur can
// be made to fail. None is inlined: g++ would see free() take what a call of
// operator new returned and report a mismatch.
[[gnu::noinline]] void* operator new(size_t n) {
  if (n >= kCounted && gFailAt.load() > 0 && gCounted.fetch_add(1) + 1 == gFailAt.load())
    throw std::bad_alloc();
  if (void* p = std::malloc(n != 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return std::malloc(n != 0 ? n : 1);
}
[[gnu::noinline]] void* operator new[](size_t n) { return operator new(n); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace gesk {
namespace {

// Dense, sparse and transparent-with-colour areas over a few tiles, so that
// chunks of lines skip, keep rows and create tiles.
template <class TTiles>
void FillPage(refrandom::Rng& rng, TTiles& page, int w, int h) {
  page.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int area = (x / 90 + y / 70) % 4;
      uint32_t v = 0;
      if (area == 0) v = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2 + 1;
      if (area == 1 && rng.Int(0, 40) == 0) v = uint32_t(rng.Int(1, 0xFFFFFF));  // hidden colour
      if (area == 2) v = 0xFF000000u | uint32_t(x * 7 + y);
      if (v != 0) page.SetPixel(x, y, typename TTiles::Pixel(v));
    }
}

template <class TTiles>
bool SameTiles(const TTiles& a, const TTiles& b) {
  for (int r = 0; r < a.TileRows(); ++r)
    for (int c = 0; c < a.TileCols(); ++c)
      if (a.HasTile(c, r) != b.HasTile(c, r)) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
  return true;
}

template <class TTiles>
void Blur(const TFilterArea& area, TTiles& t, double sigma) {
  if constexpr (sizeof(typename TTiles::Pixel) == 4) {
    GaussBlurTiles32(&area, t, sigma);
  } else {
    GaussBlurTiles8(&area, t, sigma);
  }
}

template <class TTiles>
void CompareThreadsAndLevels() {
  refrandom::Rng rng(65);
  TTiles source;
  FillPage(rng, source, 390, 300);
  CImageTile8 mask;
  mask.Resize(390, 300);
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 390; ++x) mask.SetPixel(x, y, uint8_t((x * 3 + y) % 300 > 255 ? 0 : x + y));
  struct TCase {
    double sigma;
    NRECT rect;
    bool masked;
  };
  const TCase cases[] = {
      {0.2, NRECT(0, 0, 390, 300), false},    {0.6, NRECT(0, 0, 390, 300), false},
      {5.0, NRECT(-20, 33, 460, 200), false}, {12.0, NRECT(0, 0, 390, 300), false},
      {2.2, NRECT(40, 10, 300, 280), true},   {90.0, NRECT(100, 0, 100, 300), false}};
  for (const TCase& c : cases) {
    TFilterArea area;
    area.rect = c.rect;
    if (c.masked) area.mask = &mask;
    // The reference: the single-thread plain build.
    SetThreadCap(1);
    SetSimdCap(TSimdLevel::Sse2);
    TTiles want;
    want.Assign(source);
    Blur(area, want, c.sigma);
    // Every vector level on one thread, then several threads.
    std::vector<std::pair<int, TSimdLevel>> runs;
    for (int l = 1; l <= int(MachineSimdLevel()); ++l) runs.push_back({1, TSimdLevel(l)});
    runs.push_back({3, MachineSimdLevel()});
    runs.push_back({5, TSimdLevel::Sse2});
    for (const auto& [threads, level] : runs) {
      SetThreadCap(threads);
      SetSimdCap(level);
      TTiles got;
      got.Assign(source);
      Blur(area, got, c.sigma);
      EXPECT_TRUE(SameTiles(want, got))
          << "sigma " << c.sigma << " masked " << c.masked << " threads " << threads << " level "
          << SimdLevelName(level);
    }
  }
  SetThreadCap(0);
  ClearSimdCap();
}

TEST(GaussBlurThreads, Tiles32SameOnAnyThreadCountAndVectorLevel) {
  CompareThreadsAndLevels<CImageTile32>();
}
TEST(GaussBlurThreads, Tiles8SameOnAnyThreadCountAndVectorLevel) {
  CompareThreadsAndLevels<CImageTile8>();
}

// The plain planes split their lines differently from the tiles.
TEST(GaussBlurThreads, PlanesSameOnAnyThreadCount) {
  refrandom::Rng rng(66);
  const int w = 301, h = 257;
  std::vector<uint32_t> source32(size_t(w) * h);
  std::vector<uint8_t> source8(source32.size()), mask(source32.size());
  for (size_t i = 0; i < source32.size(); ++i) {
    source32[i] = i % 7 < 3 ? uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2 : 0;
    source8[i] = uint8_t(source32[i] >> 9);
    mask[i] = uint8_t(rng.Int(0, 3) * 85);
  }
  const TMaskRef maskRef{mask.data(), w, h, w, 2, -3};
  for (const double sigma : {0.6, 4.0, 15.0}) {
    for (const bool masked : {false, true}) {
      std::vector<std::vector<uint32_t>> out32;
      std::vector<std::vector<uint8_t>> out8;
      for (const int threads : {1, 3}) {
        SetThreadCap(threads);
        out32.push_back(source32);
        out8.push_back(source8);
        GaussBlurPlane32({out32.back().data(), w, h, w}, 5, 0, w - 9, h, sigma,
                         masked ? &maskRef : nullptr, nullptr);
        GaussBlurPlane8({out8.back().data(), w, h, w}, 0, 7, w, h - 7, sigma,
                        masked ? &maskRef : nullptr, nullptr);
      }
      EXPECT_EQ(out32[0], out32[1]) << "sigma " << sigma << " masked " << masked;
      EXPECT_EQ(out8[0], out8[1]) << "sigma " << sigma << " masked " << masked;
    }
  }
  SetThreadCap(0);
}

// Regions tall enough for bands of several steps of rows, off the grid, cut
// into many bands of unequal heights: on every thread count the rows on both
// sides of each seam come out as on one thread, for tiles and planes, opaque
// rows (summed as bytes), rows with transparent and empty parts, and 8-bit
// rows.
template <class TTiles>
void SeamsGiveTheOneThreadBits(const TTiles& source, const char* what) {
  TFilterArea area;
  area.rect = NRECT(5, 37, source.Width() - 9, source.Height() - 60);
  using P = typename TTiles::Pixel;
  const int w = source.Width(), h = source.Height();
  std::vector<P> plane(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) plane[size_t(y) * w + x] = source.GetPixel(x, y);
  const auto blurPlane = [&](std::vector<P>& px, double sigma) {
    if constexpr (sizeof(P) == 4) {
      GaussBlurPlane32({px.data(), w, h, w}, 5, 37, w - 9, h - 60, sigma, nullptr, nullptr);
    } else {
      GaussBlurPlane8({px.data(), w, h, w}, 5, 37, w - 9, h - 60, sigma, nullptr, nullptr);
    }
  };
  for (const double sigma : {2.6, 5.0, 9.0}) {
    SetThreadCap(1);
    TTiles want;
    want.Assign(source);
    Blur(area, want, sigma);
    std::vector<P> wantPlane = plane;
    blurPlane(wantPlane, sigma);
    for (const int threads : {2, 3, 4, 7}) {
      SetThreadCap(threads);
      TTiles got;
      got.Assign(source);
      Blur(area, got, sigma);
      EXPECT_TRUE(SameTiles(want, got))
          << what << " tiles, sigma " << sigma << ", " << threads << " threads";
      std::vector<P> gotPlane = plane;
      blurPlane(gotPlane, sigma);
      EXPECT_TRUE(gotPlane == wantPlane)
          << what << " plane, sigma " << sigma << ", " << threads << " threads";
    }
  }
  SetThreadCap(0);
}

TEST(GaussBlurThreads, BandSeamsGiveTheOneThreadBits) {
  refrandom::Rng rng(67);
  constexpr int w = 97, h = 2200;
  CImageTile32 mixed, opaque;
  CImageTile8 grey;
  FillPage(rng, mixed, w, h);
  opaque.Resize(w, h);
  grey.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      opaque.SetPixel(x, y, 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF)));
      grey.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
    }
  SeamsGiveTheOneThreadBits(opaque, "opaque");
  SeamsGiveTheOneThreadBits(mixed, "mixed");
  SeamsGiveTheOneThreadBits(grey, "8-bit");
}

constexpr int kW = 1500, kH = 400;

// A region off the tile grid, on a page whose 32-bit rows take more than a
// few kilobytes.
template <class TTiles>
void BlurArea(TTiles& t, double sigma) {
  TFilterArea area;
  area.rect = NRECT(3, 61, kW - 10, kH - 70);
  Blur(area, t, sigma);
}

template <class P>
void BlurPlane(std::vector<P>& px, double sigma) {
  if constexpr (sizeof(P) == 4) {
    GaussBlurPlane32({px.data(), kW, kH, kW}, 0, 5, kW, kH - 9, sigma, nullptr, nullptr);
  } else {
    GaussBlurPlane8({px.data(), kW, kH, kW}, 0, 5, kW, kH - 9, sigma, nullptr, nullptr);
  }
}

const double kSigmas[] = {0.6, 2.6, 9.0};

template <class TTiles>
void TwoThreadsAtOnce() {
  refrandom::Rng rng(6510);
  TTiles source;
  FillPage(rng, source, kW, kH);
  std::vector<TTiles> want(std::size(kSigmas));
  SetThreadCap(1);
  for (size_t i = 0; i < std::size(kSigmas); ++i) {
    want[i].Assign(source);
    BlurArea(want[i], kSigmas[i]);
  }
  SetThreadCap(3);
  std::atomic<int> wrong{0};
  const auto run = [&](size_t first) {
    for (int round = 0; round < 4; ++round) {
      const size_t i = (first + size_t(round)) % std::size(kSigmas);
      TTiles got;
      got.Assign(source);
      BlurArea(got, kSigmas[i]);
      if (!SameTiles(want[i], got)) ++wrong;
    }
  };
  std::thread a(run, 0), b(run, 1);
  a.join();
  b.join();
  SetThreadCap(0);
  EXPECT_EQ(wrong.load(), 0);
}

TEST(GaussBandWorkers, BlursFromTwoThreadsAtOnceStayExact) {
  TwoThreadsAtOnce<CImageTile32>();
  TwoThreadsAtOnce<CImageTile8>();
}

// Fails the first, second, ... counted allocation of a blur on several
// threads (further apart as they go) until one goes through: each failure reaches the caller, and
// the blur after it is exact.
template <class TTiles>
void FailEachAllocation(double sigma) {
  SCOPED_TRACE(std::string(sizeof(typename TTiles::Pixel) == 4 ? "32" : "8") + " sigma " +
               std::to_string(sigma));
  refrandom::Rng rng(6511);
  TTiles source;
  FillPage(rng, source, kW, kH);
  SetThreadCap(1);
  TTiles want;
  want.Assign(source);
  BlurArea(want, sigma);
  std::vector<typename TTiles::Pixel> plane(size_t(kW) * kH), wantPlane;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) plane[size_t(y) * kW + x] = source.GetPixel(x, y);
  wantPlane = plane;
  BlurPlane(wantPlane, sigma);
  SetThreadCap(4);
  // Runs blur with the at-th counted allocation failing; true when it did.
  const auto failing = [](int at, const auto& blur) {
    gCounted = 0;
    gFailAt = at;
    bool threw = false;
    try {
      blur();
    } catch (const std::bad_alloc&) {
      threw = true;
    }
    gFailAt = 0;
    return threw;
  };
  bool tilesDone = false, planeDone = false;
  int failures = 0;
  for (int at = 1; at < 100000 && !(tilesDone && planeDone); at += 1 + at / 3) {
    if (!tilesDone) {
      TTiles got;
      got.Assign(source);
      const bool threw = failing(at, [&] { BlurArea(got, sigma); });
      if (threw) {
        ++failures;
        got.Assign(source);
        BlurArea(got, sigma);
      }
      ASSERT_TRUE(SameTiles(want, got)) << "tiles, allocation " << at << (threw ? " failed" : "");
      tilesDone = !threw;
    }
    if (!planeDone) {
      std::vector<typename TTiles::Pixel> got = plane;
      const bool threw = failing(at, [&] { BlurPlane(got, sigma); });
      if (threw) {
        ++failures;
        got = plane;
        BlurPlane(got, sigma);
      }
      ASSERT_TRUE(got == wantPlane) << "plane, allocation " << at << (threw ? " failed" : "");
      planeDone = !threw;
    }
  }
  SetThreadCap(0);
  EXPECT_TRUE(tilesDone && planeDone);
  EXPECT_GT(failures, 0);
}

TEST(GaussBandWorkers, MemoryRunningOutMidBlurLeavesTheWorkersSound) {
  FailEachAllocation<CImageTile32>(2.6);
  FailEachAllocation<CImageTile8>(9.0);
}

// Blurs of each kind (planes and tiles, 32 and 8 bits) on rows that take a
// worker about 3 MB, more in all than the total on several threads: what is
// kept stays within it after every one.
TEST(GaussBandWorkers, KeptWorkersStayWithinTheTotalOverEveryKind) {
  constexpr int kWide32 = 4500, kWide8 = 4 * kWide32, kHigh = 3 * 128;
  constexpr double kSigma = 9.0;
  SetThreadCap(4);
  std::vector<uint32_t> plane32(size_t(kWide32) * kHigh);
  for (size_t i = 0; i < plane32.size(); ++i)
    plane32[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  std::vector<uint8_t> plane8(size_t(kWide8) * kHigh);
  for (size_t i = 0; i < plane8.size(); ++i) plane8[i] = uint8_t(i * 2654435761u >> 24);
  CImageTile32 tiles32;
  tiles32.Resize(kWide32, kHigh);
  CImageTile8 tiles8;
  tiles8.Resize(kWide8, kHigh);
  for (int y = 0; y < kHigh; ++y) {
    for (int x = 0; x < kWide32; ++x) tiles32.SetPixel(x, y, plane32[size_t(y) * kWide32 + x]);
    for (int x = 0; x < kWide8; ++x) tiles8.SetPixel(x, y, plane8[size_t(y) * kWide8 + x]);
  }
  TFilterArea area32, area8;
  area32.rect = NRECT(0, 0, kWide32, kHigh);
  area8.rect = NRECT(0, 0, kWide8, kHigh);
  const std::pair<const char*, std::function<void()>> blurs[] = {
      {"plane 32",
       [&] {
         GaussBlurPlane32({plane32.data(), kWide32, kHigh, kWide32}, 0, 0, kWide32, kHigh, kSigma,
                          nullptr, nullptr);
       }},
      {"tiles 32", [&] { GaussBlurTiles32(&area32, tiles32, kSigma); }},
      {"plane 8",
       [&] {
         GaussBlurPlane8({plane8.data(), kWide8, kHigh, kWide8}, 0, 0, kWide8, kHigh, kSigma,
                         nullptr, nullptr);
       }},
      {"tiles 8", [&] { GaussBlurTiles8(&area8, tiles8, kSigma); }},
  };
  for (const auto& [name, blur] : blurs) {
    blur();
    EXPECT_GT(KeptBandWorkerBytes(), 0u) << name;
    EXPECT_LE(KeptBandWorkerBytes(), kKeptBandWorkerBytes) << name;
  }
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
