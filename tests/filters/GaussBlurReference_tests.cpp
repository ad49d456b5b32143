// The tiled Gaussian blur against a slow restatement of its passes on plain
// arrays: random sparse images with and without masks, transparent pixels
// that carry colour bits, regions that overhang the image; and the plain
// plane's blur on partly transparent pages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "filters/GaussBlur.h"
#include "filters/GaussBlurPlain.h"

namespace gesk {
namespace {

constexpr int kSide = 128;

template <class P>
struct Plain {
  int w = 0, h = 0;
  std::vector<P> px;
  std::vector<bool> tile;  // which 128 x 128 cells exist
  Plain(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_), tile(size_t(Cols()) * Rows()) {}
  int Cols() const { return (w + kSide - 1) / kSide; }
  int Rows() const { return (h + kSide - 1) / kSide; }
  P Get(int x, int y) const {
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x];
  }
  // A store creates its tile only for a non-zero value.
  void Set(int x, int y, P v) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    const size_t t = size_t(y / kSide) * Cols() + x / kSide;
    if (!tile[t] && v == 0) return;
    tile[t] = true;
    px[size_t(y) * w + x] = v;
  }
};

struct MaskRef {
  const Plain<uint8_t>* mask = nullptr;
  int ox = 0, oy = 0;
  int At(int x, int y) const { return mask ? mask->Get(x + ox, y + oy) : 255; }
};

int Blend(int a, int b, int m) {
  const int u = a * m + b * (255 - m) + 1;
  return ((u >> 8) + u) >> 8;
}

std::vector<int> Kernel(double radius, int& n) {
  n = int(3 * radius);
  std::vector<int> w(size_t(n) + 1);
  for (int i = 0; i <= n; ++i) w[size_t(i)] = int(std::exp(-(i * i) / (2 * radius * radius)) * 64);
  return w;
}

struct Region {
  int x0, x1, y0, y1;  // inclusive
};

// One pass; `horizontal` false exchanges rows and columns. `in`/`out` are the
// pass's input and output, `orig` the target as it was before the blur (the
// 8-bit base of the vertical pass).
template <class P>
void Pass(const Plain<P>& in, Plain<P>& out, const Plain<P>& orig, const Region& r,
          const std::vector<int>& w, int n, const MaskRef& mask, bool horizontal) {
  const int lineFirst = horizontal ? r.y0 : r.x0, lineLast = horizontal ? r.y1 : r.x1;
  const int first = horizontal ? r.x0 : r.y0, last = horizontal ? r.x1 : r.y1;
  auto at = [&](int along, int line) {
    return horizontal ? in.Get(along, line) : in.Get(line, along);
  };
  auto maskAt = [&](int along, int line) {
    return horizontal ? mask.At(along, line) : mask.At(line, along);
  };
  for (int line = lineFirst; line <= lineLast; ++line) {
    bool any = false;
    for (int i = first; i <= last; ++i) any |= at(i, line) != 0;
    if (!any) continue;
    for (int i = first; i <= last; ++i) {
      const int x = horizontal ? i : line, y = horizontal ? line : i;
      int64_t sumW = 0, sumA = 0, sumB = 0, sumG = 0, sumR = 0, sum = 0;
      for (int k = -n; k <= n; ++k) {
        const int j = i + k;
        if (j < first || j > last) continue;
        int v = w[size_t(std::abs(k))];
        if (mask.mask) v = v * maskAt(j, line) / 255;
        const uint32_t p = at(j, line);
        sumW += v;
        if constexpr (sizeof(P) == 4) {
          const int64_t a = p >> 24;
          sumA += a * v;
          sumB += a * v * (p & 255);
          sumG += a * v * ((p >> 8) & 255);
          sumR += a * v * ((p >> 16) & 255);
        } else {
          sum += int64_t(v) * p;
        }
      }
      const int m = mask.At(x, y);
      if constexpr (sizeof(P) == 4) {
        uint32_t res = 0;
        if (sumA != 0)
          res = uint32_t(sumA / sumW) << 24 | uint32_t(sumR / sumA) << 16 |
                uint32_t(sumG / sumA) << 8 | uint32_t(sumB / sumA);
        if (m == 255) {
          out.Set(x, y, res);
        } else if (m != 0) {
          uint32_t base = at(i, line);
          if ((base >> 24) == 0) base = res & 0x00FFFFFFu;
          uint32_t v = 0;
          for (int s = 0; s < 32; s += 8)
            v |= uint32_t(Blend(int((res >> s) & 255), int((base >> s) & 255), m)) << s;
          out.Set(x, y, v);
        }
      } else {
        const int res = sum != 0 ? int(sum / sumW) : 0;
        if (m == 255) {
          out.Set(x, y, P(res));
        } else {
          const int base = horizontal ? at(i, line) : orig.Get(x, y);
          out.Set(x, y, P(Blend(res, base, m)));
        }
      }
    }
  }
}

template <class P>
void ReferenceBlur(const NRECT& rect, const MaskRef& mask, Plain<P>& img, double radius) {
  const Plain<P> orig = img;
  const Region r{std::max(rect.x, 0), std::min(rect.x + rect.width, img.w) - 1, std::max(rect.y, 0),
                 std::min(rect.y + rect.height, img.h) - 1};
  if (r.x0 > r.x1 || r.y0 > r.y1) return;  // nothing of the region on the image
  int n = 0;
  const std::vector<int> w = Kernel(radius, n);
  if (n == 0) {
    // Every pixel keeps its value, except that a fully transparent pixel
    // with colour bits becomes 0 where the blur may write.
    if constexpr (sizeof(P) == 4) {
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x)
          if (img.Get(x, y) != 0 && (img.Get(x, y) >> 24) == 0 && mask.At(x, y) != 0)
            img.Set(x, y, 0);
    }
  } else {
    Plain<P> work(img.w, img.h);
    if (mask.mask) work = img;
    Pass(img, work, orig, r, w, n, mask, true);
    Pass(work, img, orig, r, w, n, mask, false);
  }
  // Tiles of the region, widened to the tile grid, that are empty now are
  // freed; the tile image's sweep takes one more tile row and column.
  const int gx0 = r.x0 / kSide, gy0 = r.y0 / kSide;
  const int gx1 = r.x1 / kSide + 2, gy1 = r.y1 / kSide + 2;
  for (int ty = std::max(gy0, 0); ty < std::min(gy1, img.Rows()); ++ty)
    for (int tx = std::max(gx0, 0); tx < std::min(gx1, img.Cols()); ++tx) {
      bool empty = true;
      for (int y = ty * kSide; y < std::min((ty + 1) * kSide, img.h); ++y)
        for (int x = tx * kSide; x < std::min((tx + 1) * kSide, img.w); ++x)
          empty &= (sizeof(P) == 4 ? (img.Get(x, y) >> 24) : img.Get(x, y)) == 0;
      if (!empty) continue;
      img.tile[size_t(ty) * img.Cols() + tx] = false;
      for (int y = ty * kSide; y < std::min((ty + 1) * kSide, img.h); ++y)
        for (int x = tx * kSide; x < std::min((tx + 1) * kSide, img.w); ++x)
          img.px[size_t(y) * img.w + x] = 0;
    }
}

// A sparse image: some tiles empty, some holding blobs of content, transparent
// pixels with colour bits and stray single pixels.
template <class P>
Plain<P> RandomImage(std::mt19937& rng, int w, int h) {
  Plain<P> img(w, h);
  const int blobs = int(rng() % 6);
  for (int b = 0; b < blobs; ++b) {
    const int cx = int(rng() % w), cy = int(rng() % h), bw = 1 + int(rng() % 40),
              bh = 1 + int(rng() % 40);
    const int style = int(rng() % 4);
    const uint32_t solid = rng();
    for (int y = cy; y < cy + bh; ++y)
      for (int x = cx; x < cx + bw; ++x) {
        uint32_t v = style == 0   ? solid
                     : style == 1 ? uint32_t(rng())
                     : style == 2 ? (solid | 0xFF000000u)
                                  : 0;
        if (style == 3 && rng() % 3 == 0) v = rng() & 0x00FFFFFFu;  // hidden colour
        if (rng() % 5 == 0) v &= 0x00FFFFFFu;
        img.Set(x, y, P(v));
      }
  }
  for (size_t t = 0; t < img.tile.size(); ++t)
    if (rng() % 4 == 0) img.tile[t] = true;  // tiles that exist but hold nothing
  const int strays = int(rng() % 8);
  for (int s = 0; s < strays; ++s) {
    uint32_t v = rng();
    if (rng() % 2) v &= 0x00FFFFFFu;
    const int first = int(rng() % w);
    const int second = int(rng() % h);
    img.Set(first, second, P(v));
  }
  return img;
}

Plain<uint8_t> RandomMask(std::mt19937& rng, int w, int h) {
  Plain<uint8_t> m(w, h);
  const int kind = int(rng() % 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v;
      if (kind == 0)
        v = 255;
      else if (kind == 1)
        v = (x / 7 + y / 5) % 3 == 0 ? 0 : 255;
      else
        v = uint8_t(rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng() % 256);
      m.Set(x, y, v);
    }
  return m;
}

template <class Tile, class P>
void ToTiles(const Plain<P>& p, Tile& t) {
  t.Resize(p.w, p.h);
  for (int ty = 0; ty < p.Rows(); ++ty)
    for (int tx = 0; tx < p.Cols(); ++tx)
      if (p.tile[size_t(ty) * p.Cols() + tx]) t.GetOrCreateTile(tx, ty);
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.Get(x, y)) t.SetPixel(x, y, p.Get(x, y));
}

void Blur(const TFilterArea& a, CImageTile32& t, double r) { GaussBlurTiles32(&a, t, r); }
void Blur(const TFilterArea& a, CImageTile8& t, double r) { GaussBlurTiles8(&a, t, r); }

// Blurs `want` by the reference and its tile copy by the blur; both agree
// pixel for pixel and tile for tile.
template <class Tile, class P>
void ExpectBlurAsReference(Plain<P>& want, const TFilterArea& area, const MaskRef& mref,
                           double radius, int c) {
  const NRECT& rect = area.rect;
  const int w = want.w, h = want.h;
  Tile got;
  ToTiles(want, got);
  ReferenceBlur(rect, mref, want, radius);
  Blur(area, got, radius);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (uint32_t(want.Get(x, y)) != uint32_t(got.GetPixel(x, y))) {
        FAIL() << "case " << c << " " << w << "x" << h << " rect " << rect.x << "," << rect.y << " "
               << rect.width << "x" << rect.height << " radius " << radius << " masked "
               << (area.mask != nullptr) << " at " << x << "," << y << ": want " << std::hex
               << uint32_t(want.Get(x, y)) << " got " << uint32_t(got.GetPixel(x, y));
      }
  for (int ty = 0; ty < want.Rows(); ++ty)
    for (int tx = 0; tx < want.Cols(); ++tx)
      ASSERT_EQ(bool(want.tile[size_t(ty) * want.Cols() + tx]), got.HasTile(tx, ty))
          << "case " << c << " tile " << tx << "," << ty << " radius " << radius;
}

template <class Tile, class P>
void CompareRandomBlurs(uint32_t seed, int cases) {
  std::mt19937 rng(seed);
  const double radii[] = {0.2, 0.3, 0.4, 0.6, 1.0, 1.4, 2.2, 3.6};
  for (int c = 0; c < cases; ++c) {
    const int w = 1 + int(rng() % 300), h = 1 + int(rng() % 300);
    Plain<P> want = RandomImage<P>(rng, w, h);
    NRECT rect{int(rng() % (w + 40)) - 20, int(rng() % (h + 40)) - 20, 1 + int(rng() % (w + 40)),
               1 + int(rng() % (h + 40))};
    if (rng() % 4 == 0) rect = NRECT{0, 0, w, h};
    const double radius = radii[rng() % 8];
    const bool masked = rng() % 2;
    const Plain<uint8_t> maskPlain = RandomMask(rng, w + 10, h + 10);
    MaskRef mref;
    CImageTile8 maskTiles;
    TFilterArea area;
    area.rect = rect;
    if (masked) {
      mref = MaskRef{&maskPlain, int(rng() % 11) - 3, int(rng() % 11) - 3};
      ToTiles(maskPlain, maskTiles);
      area.mask = &maskTiles;
      area.maskOffsetX = mref.ox;
      area.maskOffsetY = mref.oy;
    }
    ExpectBlurAsReference<Tile>(want, area, mref, radius, c);
  }
}

// On every vector level the machine has.
template <class Tile, class P>
void CompareOnEveryLevel(uint32_t seed, int cases) {
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
    SCOPED_TRACE(SimdLevelName(TSimdLevel(l)));
    SetSimdCap(TSimdLevel(l));
    CompareRandomBlurs<Tile, P>(seed, cases);
  }
  ClearSimdCap();
}

// Dense pages: runs of opaque pixels of many colours, long enough that whole
// runs share one weight sum and full alpha (the blur divides those through a
// reciprocal), broken by soft and transparent patches; kernels from narrow to
// weight sums near the largest the reciprocal takes, with and without a mask.
template <class Tile, class P>
void CompareDenseBlurs(uint32_t seed) {
  std::mt19937 rng(seed);
  const double radii[] = {0.6, 2.2, 5.0, 10.4, 20.2, 86.5};
  int c = 0;
  for (const double radius : radii) {
    for (const int kind : {0, 1, 2}) {
      // Unmasked, masked, and rows long enough for whole runs of 256 pixels
      // clear of both ends.
      const bool masked = kind == 1, wide = kind == 2;
      if (wide && radius > 30) continue;  // no run of 256 clear of the ends
      const int w = wide ? 640 + int(rng() % 200) : 120 + int(rng() % 160);
      const int h = wide ? 20 + int(rng() % 30) : 80 + int(rng() % 100);
      Plain<P> want(w, h);
      const int holeX = int(rng() % w), holeY = int(rng() % h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint32_t v = rng() | 0xFF000000u;
          if (std::abs(x - holeX) < 20 && std::abs(y - holeY) < 12) {
            v = rng() % 3 == 0 ? 0 : (v & 0x00FFFFFFu) | (rng() % 255) << 24;
          }
          if constexpr (sizeof(P) == 1) v = v >> 24 == 0xFF ? 1 + (v & 0xFE) : v >> 24;
          want.Set(x, y, P(v));
        }
      NRECT rect{0, 0, w, h};
      if (rng() % 2) rect = NRECT{int(rng() % 40) - 20, int(rng() % 40) - 20, w - 30, h + 10};
      const Plain<uint8_t> maskPlain = RandomMask(rng, w + 10, h + 10);
      MaskRef mref;
      CImageTile8 maskTiles;
      TFilterArea area;
      area.rect = rect;
      if (masked) {
        mref = MaskRef{&maskPlain, 3, -2};
        ToTiles(maskPlain, maskTiles);
        area.mask = &maskTiles;
        area.maskOffsetX = mref.ox;
        area.maskOffsetY = mref.oy;
      }
      ExpectBlurAsReference<Tile>(want, area, mref, radius, c++);
    }
  }
}

TEST(GaussBlurReference, DensePagesMatchThePassesOnEveryLevel) {
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
    SCOPED_TRACE(SimdLevelName(TSimdLevel(l)));
    SetSimdCap(TSimdLevel(l));
    CompareDenseBlurs<CImageTile32, uint32_t>(17);
    CompareDenseBlurs<CImageTile8, uint8_t>(18);
  }
  ClearSimdCap();
}

TEST(GaussBlurReference, Blur32MatchesPassesOnRandomSparseImages) {
  CompareOnEveryLevel<CImageTile32, uint32_t>(7, 60);
}
TEST(GaussBlurReference, Blur8MatchesPassesOnRandomSparseImages) {
  CompareOnEveryLevel<CImageTile8, uint8_t>(8, 60);
}

// A drawn page on a clear layer: diagonal bands of transparent, opaque and
// soft pixels, with stray pixels of any alpha and transparent ones that
// carry colour bits. Every 128 x 128 cell keeps opaque pixels, so the
// reference frees none.
Plain<uint32_t> SoftPage(std::mt19937& rng, int w, int h) {
  Plain<uint32_t> page(w, h);
  page.tile.assign(page.tile.size(), true);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int band = (x + y / 2) % 40;
      uint32_t a = band < 14 ? 0 : band < 30 ? 255 : uint32_t(band - 29) * 23;
      if (rng() % 16 == 0) a = rng() % 256;
      uint32_t v = (uint32_t(rng()) & 0x00FFFFFFu) | a << 24;
      if (a == 0 && rng() % 4 != 0) v = 0;
      page.Set(x, y, v);
    }
  return page;
}

// The plane's blur, by the sweep and by the two passes alone, gives the
// reference's pixels on soft pages, on every vector level and on one thread
// and several. Widths and band edges leave remainders to every vector loop;
// sigma 5 takes the passes' walk across the columns, sigma 20 their strips.
TEST(GaussBlurReference, SoftPlanesMatchOnEveryLevelAndThreadCount) {
  std::mt19937 rng(21);
  for (const double sigma : {0.6, 5.0, 20.0}) {
    const int w = 301, h = 187 + int(rng() % 40);
    const Plain<uint32_t> page = SoftPage(rng, w, h);
    Plain<uint32_t> want = page;
    ReferenceBlur(NRECT{0, 0, w, h}, MaskRef{}, want, sigma);
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      for (int l = 0; l <= int(MachineSimdLevel()); ++l) {
        SetSimdCap(TSimdLevel(l));
        for (const bool sweep : {true, false}) {
          SCOPED_TRACE(testing::Message() << "sigma " << sigma << " threads " << threads << " "
                                          << SimdLevelName(TSimdLevel(l)) << " sweep " << sweep);
          std::vector<uint32_t> px = page.px;
          const TPlaneRef<uint32_t> ref{px.data(), w, h, w};
          if (sweep) {
            GaussBlurPlane32(ref, 0, 0, w, h, sigma, nullptr, nullptr);
          } else {
            GaussBlurPlanePasses32(ref, 0, 0, w, h, sigma, nullptr, nullptr);
          }
          for (size_t i = 0; i < px.size(); ++i)
            ASSERT_EQ(want.px[i], px[i]) << "at " << i % w << "," << i / w;
        }
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
