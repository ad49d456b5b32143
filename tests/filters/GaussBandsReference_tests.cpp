// The unmasked blur, plane and tile image, against a slow two-pass blur
// written out plainly from the rule: random pages of every kind (sparse tiles,
// faint pixels, translucent, transparent with colour bits, all opaque),
// regions overhanging the image, images smaller than the kernel, radii from a
// single sample to the widest kernels, on every vector level and on one
// thread and several.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "filters/GaussBlur.h"
#include "filters/GaussBlurPlain.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr int kSide = 128;

template <class P>
struct Page {
  int w = 0, h = 0;
  std::vector<P> px;
  std::vector<char> tile;  // which 128 x 128 tiles exist
  Page(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_), tile(size_t(Cols()) * size_t(Rows())) {}
  int Cols() const { return (w + kSide - 1) / kSide; }
  int Rows() const { return (h + kSide - 1) / kSide; }
  P Get(int x, int y) const { return px[size_t(y) * w + x]; }
  // The tile image's pixel writer: a missing tile is created only for a value
  // that is not 0.
  void Set(int x, int y, P v) {
    char& t = tile[size_t(y / kSide) * Cols() + x / kSide];
    if (!t && v == 0) return;
    t = 1;
    px[size_t(y) * w + x] = v;
  }
};

// One pass over rows (horizontal) or columns, from `in` into `out`; lines
// whose pixels in the region are all 0 are skipped.
template <class P>
void Pass(const Page<P>& in, Page<P>& out, int x0, int x1, int y0, int y1,
          const std::vector<int>& wt, int n, bool horizontal) {
  const int lo = horizontal ? x0 : y0, hi = horizontal ? x1 : y1;
  const int lineLo = horizontal ? y0 : x0, lineHi = horizontal ? y1 : x1;
  for (int line = lineLo; line <= lineHi; ++line) {
    auto at = [&](int i) { return horizontal ? in.Get(i, line) : in.Get(line, i); };
    bool any = false;
    for (int i = lo; i <= hi; ++i) any = any || at(i) != 0;
    if (!any) continue;
    for (int i = lo; i <= hi; ++i) {
      int64_t sw = 0, sa = 0, sb = 0, sg = 0, sr = 0, s = 0;
      for (int k = -n; k <= n; ++k) {
        if (i + k < lo || i + k > hi) continue;
        const int64_t v = wt[size_t(std::abs(k))];
        const uint32_t p = at(i + k);
        sw += v;
        if constexpr (sizeof(P) == 4) {
          const int64_t a = p >> 24;
          sa += a * v;
          sb += a * v * (p & 255);
          sg += a * v * (p >> 8 & 255);
          sr += a * v * (p >> 16 & 255);
        } else {
          s += v * p;
        }
      }
      P res = 0;
      if constexpr (sizeof(P) == 4) {
        if (sa != 0)
          res = uint32_t(sa / sw) << 24 | uint32_t(sr / sa) << 16 | uint32_t(sg / sa) << 8 |
                uint32_t(sb / sa);
      } else {
        res = s != 0 ? P(s / sw) : 0;
      }
      if (horizontal)
        out.Set(i, line, res);
      else
        out.Set(line, i, res);
    }
  }
}

template <class P>
void Reference(Page<P>& img, int rx, int ry, int rw, int rh, double sigma) {
  const int x0 = std::max(rx, 0), x1 = std::min(rx + rw, img.w) - 1;
  const int y0 = std::max(ry, 0), y1 = std::min(ry + rh, img.h) - 1;
  if (x0 > x1 || y0 > y1) return;
  const int n = int(3 * sigma);
  std::vector<int> wt(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) wt[size_t(i)] = int(std::exp(-(i * i) / (2 * sigma * sigma)) * 64);
  if (n == 0) {
    // A single sample: pixels keep their values, but a transparent pixel
    // loses its colour bits.
    if constexpr (sizeof(P) == 4)
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
          if (img.Get(x, y) >> 24 == 0) img.Set(x, y, 0);
  } else {
    Page<P> work(img.w, img.h);
    Pass(img, work, x0, x1, y0, y1, wt, n, true);
    Pass(work, img, x0, x1, y0, y1, wt, n, false);
  }
}

// Tile images free the tiles of the region (widened to the grid, one more
// tile row and column) that are left empty.
template <class P>
void FreeEmptied(Page<P>& img, int rx, int ry, int rw, int rh) {
  const int x0 = std::max(rx, 0), x1 = std::min(rx + rw, img.w) - 1;
  const int y0 = std::max(ry, 0), y1 = std::min(ry + rh, img.h) - 1;
  if (x0 > x1 || y0 > y1) return;
  for (int ty = y0 / kSide; ty < std::min(y1 / kSide + 2, img.Rows()); ++ty)
    for (int tx = x0 / kSide; tx < std::min(x1 / kSide + 2, img.Cols()); ++tx) {
      bool empty = true;
      for (int y = ty * kSide; y < std::min((ty + 1) * kSide, img.h); ++y)
        for (int x = tx * kSide; x < std::min((tx + 1) * kSide, img.w); ++x)
          empty = empty && (sizeof(P) == 4 ? img.Get(x, y) >> 24 : img.Get(x, y)) == 0;
      if (!empty) continue;
      img.tile[size_t(ty) * img.Cols() + tx] = 0;
      for (int y = ty * kSide; y < std::min((ty + 1) * kSide, img.h); ++y)
        for (int x = tx * kSide; x < std::min((tx + 1) * kSide, img.w); ++x)
          img.px[size_t(y) * img.w + x] = 0;
    }
}

enum TKind { kOpaque, kTranslucent, kSparse, kFaint, kHidden, kKinds };

uint32_t Pixel32(refrandom::Rng& rng, TKind kind, int x, int y) {
  const uint32_t c = uint32_t(rng.Int(0, 0xFFFFFF));
  switch (kind) {
    case kOpaque:
      return 0xFF000000u | c;
    case kTranslucent:  // opaque runs, soft pixels, holes
      if ((x / 19 + y / 11) % 4 == 0) return 0;
      if ((x / 7 + y / 13) % 3 == 0) return uint32_t(rng.Int(1, 254)) << 24 | c;
      return 0xFF000000u | c;
    case kSparse:  // small opaque or soft blobs in a few tiles
      if (x / kSide % 2 == y / kSide % 2 && x % 41 < 5 && y % 23 < 4)
        return uint32_t(rng.Chance(0.5) ? 255 : rng.Int(1, 255)) << 24 | c;
      return 0;
    case kFaint:  // lone pixels of alpha 0 to 3: where a column holds only
                  // transparent ones, the second pass skips it
      return rng.Chance(0.01) ? uint32_t(rng.Int(0, 3)) << 24 | c : 0;
    case kHidden:  // transparent pixels with colour bits among opaque ones
      if (rng.Chance(0.3)) return c;
      return rng.Chance(0.2) ? 0xFF000000u | c : 0;
    default:
      return 0;
  }
}

uint8_t Pixel8(refrandom::Rng& rng, TKind kind, int x, int y) {
  switch (kind) {
    case kOpaque:
      return uint8_t(rng.Int(0, 255));
    case kTranslucent:
      return (x / 19 + y / 11) % 4 == 0 ? 0 : uint8_t(rng.Int(0, 255));
    case kSparse:
      return x / kSide % 2 == y / kSide % 2 && x % 41 < 5 && y % 23 < 4 ? uint8_t(rng.Int(1, 255))
                                                                        : 0;
    case kFaint:
      return rng.Chance(0.01) ? uint8_t(rng.Int(1, 3)) : 0;
    case kHidden:
      return rng.Chance(0.3) ? 255 : 0;
    default:
      return 0;
  }
}

template <class P>
Page<P> RandomPage(refrandom::Rng& rng, int w, int h, TKind kind) {
  Page<P> p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if constexpr (sizeof(P) == 4)
        p.Set(x, y, Pixel32(rng, kind, x, y));
      else
        p.Set(x, y, Pixel8(rng, kind, x, y));
    }
  for (char& t : p.tile)
    if (rng.Chance(0.2)) t = 1;  // tiles that exist and hold nothing
  return p;
}

// Kernels of one sample, of weight sums on both sides of 257 (where sums
// stop fitting 16 bits), of 30 and 31 taps a side (the widest the sweep
// takes and the first it leaves to the passes), and wide ones.
const double kSigmas[] = {0.3,  0.34, 0.6,   1.0,   1.55, 1.65, 2.6,
                          4.99, 7.3,  10.74, 10.76, 20.2, 30.0};

struct TCase {
  int w, h, rx, ry, rw, rh;
  double sigma;
  TKind kind;
};

TCase RandomCase(refrandom::Rng& rng) {
  TCase c;
  c.sigma = kSigmas[rng.Int(0, int(std::size(kSigmas)) - 1)];
  // Wide kernels on smaller pages keep the slow reference quick; some pages
  // are narrower than the kernel.
  const int most = c.sigma > 8 ? 160 : 330;
  c.w = rng.Chance(0.15) ? rng.Int(1, 12) : rng.Int(1, most);
  c.h = rng.Chance(0.15) ? rng.Int(1, 12) : rng.Int(1, most);
  c.rx = 0, c.ry = 0, c.rw = c.w, c.rh = c.h;
  if (rng.Chance(0.6)) {
    c.rx = rng.Int(-30, c.w - 1), c.ry = rng.Int(-30, c.h - 1);
    c.rw = rng.Int(1, c.w + 60), c.rh = rng.Int(1, c.h + 60);
  }
  c.kind = TKind(rng.Int(0, kKinds - 1));
  return c;
}

std::string Describe(const TCase& c) {
  return std::to_string(c.w) + "x" + std::to_string(c.h) + " region " + std::to_string(c.rx) + "," +
         std::to_string(c.ry) + " " + std::to_string(c.rw) + "x" + std::to_string(c.rh) +
         " sigma " + std::to_string(c.sigma) + " kind " + std::to_string(int(c.kind));
}

void BlurPlane(const TPlaneRef<uint32_t>& p, const TCase& c) {
  GaussBlurPlane32(p, c.rx, c.ry, c.rw, c.rh, c.sigma, nullptr, nullptr);
}
void BlurPlane(const TPlaneRef<uint8_t>& p, const TCase& c) {
  GaussBlurPlane8(p, c.rx, c.ry, c.rw, c.rh, c.sigma, nullptr, nullptr);
}
void BlurTiles(CImageTile32& t, const TFilterArea& a, double s) { GaussBlurTiles32(&a, t, s); }
void BlurTiles(CImageTile8& t, const TFilterArea& a, double s) { GaussBlurTiles8(&a, t, s); }

// The plane blur and the tile image blur of one case, each against the
// reference; the plane is given a stride wider than its rows.
template <class P, class Tile>
void ExpectResult(const TCase& c, const Page<P>& page, Page<P> want);

template <class P, class Tile>
void ExpectCase(const TCase& c, const Page<P>& page) {
  Page<P> want = page;
  Reference(want, c.rx, c.ry, c.rw, c.rh, c.sigma);
  ExpectResult<P, Tile>(c, page, std::move(want));
}

// want: the reference's result over the page.
template <class P, class Tile>
void ExpectResult(const TCase& c, const Page<P>& page, Page<P> want) {
  SCOPED_TRACE(Describe(c));

  const int stride = c.w + 3;
  std::vector<P> plane(size_t(stride) * c.h, P(0x5A));
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) plane[size_t(y) * stride + x] = page.Get(x, y);
  BlurPlane(TPlaneRef<P>{plane.data(), c.w, c.h, stride}, c);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x)
      if (plane[size_t(y) * stride + x] != want.Get(x, y))
        FAIL() << "plane at " << x << "," << y << ": want " << std::hex << uint32_t(want.Get(x, y))
               << " got " << uint32_t(plane[size_t(y) * stride + x]);
    for (int x = c.w; x < stride; ++x)
      ASSERT_EQ(plane[size_t(y) * stride + x], P(0x5A)) << "padding written at " << x << "," << y;
  }

  Tile tiles;
  ASSERT_TRUE(tiles.Resize(c.w, c.h));
  for (int ty = 0; ty < page.Rows(); ++ty)
    for (int tx = 0; tx < page.Cols(); ++tx)
      if (page.tile[size_t(ty) * page.Cols() + tx]) tiles.GetOrCreateTile(tx, ty);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (page.Get(x, y) != 0) tiles.SetPixel(x, y, page.Get(x, y));
  TFilterArea area;
  area.rect = NRECT{c.rx, c.ry, c.rw, c.rh};
  BlurTiles(tiles, area, c.sigma);
  FreeEmptied(want, c.rx, c.ry, c.rw, c.rh);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      if (tiles.GetPixel(x, y) != want.Get(x, y))
        FAIL() << "tiles at " << x << "," << y << ": want " << std::hex << uint32_t(want.Get(x, y))
               << " got " << uint32_t(tiles.GetPixel(x, y));
  for (int ty = 0; ty < want.Rows(); ++ty)
    for (int tx = 0; tx < want.Cols(); ++tx)
      ASSERT_EQ(bool(want.tile[size_t(ty) * want.Cols() + tx]), tiles.HasTile(tx, ty))
          << "tile " << tx << "," << ty;
}

template <class P, class Tile>
void CompareRandomPages(uint32_t seed, int cases) {
  for (const int threads : {1, 4}) {
    SetThreadCap(threads);
    for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
      SCOPED_TRACE(std::string(SimdLevelName(TSimdLevel(l))) + " threads " +
                   std::to_string(threads));
      SetSimdCap(TSimdLevel(l));
      refrandom::Rng rng(seed);
      for (int i = 0; i < cases && !testing::Test::HasFatalFailure(); ++i) {
        const TCase c = RandomCase(rng);
        ExpectCase<P, Tile>(c, RandomPage<P>(rng, c.w, c.h, c.kind));
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

TEST(GaussBandsReference, Blur32MatchesTheTwoPasses) {
  CompareRandomPages<uint32_t, CImageTile32>(651, refrandom::Cases(40));
}

TEST(GaussBandsReference, Blur8MatchesTheTwoPasses) {
  CompareRandomPages<uint8_t, CImageTile8>(652, refrandom::Cases(40));
}

// Rows wide enough that a ring of 32 bpp sums outgrows the cache (opaque
// pages stay in the sweep, others go back to the passes), and pages tall
// enough for bands of several steps of rows.
TEST(GaussBandsReference, WideRowsMatchTheTwoPasses) {
  const TCase cases[] = {
      {900, 48, 0, 0, 900, 48, 10.74, kOpaque},
      {900, 48, -5, 3, 890, 60, 10.74, kTranslucent},
      {900, 48, 0, 0, 900, 48, 10.76, kOpaque},
      {5000, 9, 0, 0, 5000, 9, 1.7, kHidden},
      {5000, 9, 20, -3, 4990, 9, 1.7, kOpaque},
      {1300, 40, 0, 0, 1300, 40, 4.2, kFaint},
      // Tall pages: bands of several steps of rows each.
      {70, 2000, 0, 37, 70, 1950, 2.6, kTranslucent},
      {90, 2100, 3, -9, 80, 2200, 10.74, kSparse},
  };
  for (const int threads : {1, 3}) {
    SetThreadCap(threads);
    for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
      SetSimdCap(TSimdLevel(l));
      refrandom::Rng rng(653);
      for (const TCase& c : cases) {
        ExpectCase<uint32_t, CImageTile32>(c, RandomPage<uint32_t>(rng, c.w, c.h, c.kind));
        ExpectCase<uint8_t, CImageTile8>(c, RandomPage<uint8_t>(rng, c.w, c.h, c.kind));
        if (HasFatalFailure()) break;
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

// Tall regions cut into bands on many thread counts: regions starting and
// ending a few rows from a step of bands (first and last bands of 1 to 3
// rows, thinner than the kernel), widths off the tile grid, kernels up to
// the widest the bands take and beyond. Every row is compared, so the rows
// next to each band edge, written once all bands are done, are too.
TEST(GaussBandsReference, BandEdgesMatchTheTwoPassesOnEveryThreadCount) {
  const double sigmas[] = {0.3, 0.6, 1.55, 2.6, 4.99, 7.3, 10.2, 10.74, 10.76, 20.2, 40.0};
  refrandom::Rng rng(655);
  for (int n = refrandom::Cases(14), i = 0; i < n && !HasFatalFailure(); ++i) {
    TCase c;
    c.sigma = sigmas[rng.Int(0, int(std::size(sigmas)) - 1)];
    const bool wide = c.sigma > 11;
    c.w = wide ? rng.Int(1, 40) : rng.Chance(0.3) ? 129 + rng.Int(0, 3) : rng.Int(1, 260);
    c.h = rng.Int(130, wide ? 420 : 760);
    // Bands step by 64 rows on planes and 128 on tile images.
    const auto nearStep = [&](int most) {
      const int first = 64 * rng.Int(0, most / 64);
      const int second = rng.Int(-3, 3);
      return std::clamp(first + second, 0, most);
    };
    c.ry = rng.Chance(0.2) ? rng.Int(-20, 0) : nearStep(c.h - 1);
    const int end = rng.Chance(0.2) ? c.h + rng.Int(0, 20) : nearStep(c.h);
    c.rh = std::max(1, end - c.ry);
    c.rx = rng.Chance(0.5) ? 0 : rng.Int(-5, c.w - 1);
    c.rw = rng.Chance(0.5) ? c.w - c.rx : rng.Int(1, c.w + 10);
    c.kind = TKind(rng.Int(0, kKinds - 1));
    const Page<uint32_t> p32 = RandomPage<uint32_t>(rng, c.w, c.h, c.kind);
    const Page<uint8_t> p8 = RandomPage<uint8_t>(rng, c.w, c.h, c.kind);
    Page<uint32_t> want32 = p32;
    Page<uint8_t> want8 = p8;
    Reference(want32, c.rx, c.ry, c.rw, c.rh, c.sigma);
    Reference(want8, c.rx, c.ry, c.rw, c.rh, c.sigma);
    for (const int threads : {1, 2, 3, 4, 5, 8}) {
      SetThreadCap(threads);
      for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
        SetSimdCap(TSimdLevel(l));
        SCOPED_TRACE(std::string(SimdLevelName(TSimdLevel(l))) + " threads " +
                     std::to_string(threads));
        ExpectResult<uint32_t, CImageTile32>(c, p32, want32);
        ExpectResult<uint8_t, CImageTile8>(c, p8, want8);
        if (HasFatalFailure()) break;
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

// Progress on several threads: reported from the calling thread only (it may
// pump the window's messages) and never falling back, so that a progress bar
// only rises.
TEST(GaussBandsReference, ProgressRisesOnTheCallingThread) {
  SetThreadCap(4);
  refrandom::Rng rng(654);
  const std::thread::id caller = std::this_thread::get_id();
  for (const TKind kind : {kOpaque, kSparse, kTranslucent}) {
    for (const double sigma : {0.6, 2.6, 10.74}) {
      Page<uint32_t> p32 = RandomPage<uint32_t>(rng, 300, 700, kind);
      Page<uint8_t> p8 = RandomPage<uint8_t>(rng, 300, 700, kind);
      std::vector<double> seen[2];
      bool elsewhere = false;
      const auto listen = [&](int i) {
        return [&, i](double v) {
          seen[i].push_back(v);
          elsewhere = elsewhere || std::this_thread::get_id() != caller;
        };
      };
      GaussBlurPlane32(TPlaneRef<uint32_t>{p32.px.data(), 300, 700, 300}, -7, 5, 320, 690, sigma,
                       nullptr, listen(0));
      GaussBlurPlane8(TPlaneRef<uint8_t>{p8.px.data(), 300, 700, 300}, -7, 5, 320, 690, sigma,
                      nullptr, listen(1));
      EXPECT_FALSE(elsewhere) << "kind " << kind << " sigma " << sigma;
      for (const std::vector<double>& v : seen) {
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << "kind " << kind << " sigma " << sigma;
        for (const double x : v) EXPECT_TRUE(x >= 0 && x <= 100) << x;
      }
    }
  }
  SetThreadCap(0);
}

// Nearly opaque pages under wide kernels: alpha sums in the hundreds of
// thousands, where a quotient just below a whole number comes out one too
// high from a float product and must be brought back.
TEST(GaussBandsReference, LargeAlphaSumsMatchTheTwoPasses) {
  refrandom::Rng rng(654);
  const TCase c{700, 260, 0, 0, 700, 260, 20.2, kTranslucent};
  Page<uint32_t> page(c.w, c.h);
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      const uint32_t first = uint32_t(rng.Int(200, 254)) << 24;
      const uint32_t second = uint32_t(rng.Int(0, 0xFFFFFF));
      page.Set(x, y, first | second);
    }
  for (const int threads : {1, 4}) {
    SetThreadCap(threads);
    for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
      SCOPED_TRACE(std::string(SimdLevelName(TSimdLevel(l))) + " threads " +
                   std::to_string(threads));
      SetSimdCap(TSimdLevel(l));
      ExpectCase<uint32_t, CImageTile32>(c, page);
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
