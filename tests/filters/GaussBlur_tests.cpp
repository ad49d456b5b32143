#include "filters/GaussBlurPlain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/CrtRandom.h"

namespace gesk {
namespace {

struct Plane32 {
  int w, h;
  std::vector<uint32_t> px;
  Plane32(int w_, int h_, uint32_t fill = 0) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
  TPlaneRef<uint32_t> Ref() { return {px.data(), w, h, w}; }
  uint32_t& At(int x, int y) { return px[size_t(y) * w + x]; }
  uint32_t At(int x, int y) const { return px[size_t(y) * w + x]; }
};

struct Plane8 {
  int w, h;
  std::vector<uint8_t> px;
  Plane8(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px(size_t(w_) * h_, fill) {}
  TPlaneRef<uint8_t> Ref() { return {px.data(), w, h, w}; }
  uint8_t& At(int x, int y) { return px[size_t(y) * w + x]; }
  uint8_t At(int x, int y) const { return px[size_t(y) * w + x]; }
  TMaskRef Mask(int ox = 0, int oy = 0) const { return {px.data(), w, h, w, ox, oy}; }
};

int Channel(uint32_t p, int shift) { return int((p >> shift) & 0xFF); }

// An opaque image with what blurs meet in photographs: smooth shading, fine
// texture, hard edges and noise.
Plane32 PhotoLike(int w, int h) {
  Plane32 img(w, h);
  CrtSrand(12345);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      double base[3];
      for (int c = 0; c < 3; ++c) {
        double v = 128 + 60 * std::sin(x * 0.05 * (c + 1) + y * 0.03) +
                   30 * std::cos(y * 0.11 + c) + 12 * std::sin(x * 0.9 + y * 0.7 * c);
        if ((x - 50) * (x - 50) + (y - 40) * (y - 40) < 400) v = 230 - 40 * c;  // a disc
        if (x > 110 && y > 70) v = 20 + 30 * c;                                 // a dark block
        v += (CrtRand() % 21) - 10;                                             // grain
        base[c] = std::clamp(v, 0.0, 255.0);
      }
      img.At(x, y) =
          0xFF000000u | (uint32_t(base[2]) << 16) | (uint32_t(base[1]) << 8) | uint32_t(base[0]);
    }
  }
  return img;
}

// Random pixels of every kind: empty, opaque, transparent with colour bits
// and translucent.
void RandomFill(Plane32& img, uint32_t seed) {
  CrtSrand(seed);
  for (uint32_t& p : img.px) {
    const int kind = CrtRand() % 5;
    p = kind == 0 ? 0
                  : (uint32_t(CrtRand()) << 17) ^ uint32_t(CrtRand()) << 2 ^ uint32_t(CrtRand());
    if (kind == 1) p |= 0xFF000000u;
    if (kind == 2) p &= 0x00FFFFFFu;
  }
}

// Random values, a third of them 0.
void RandomFill(Plane8& img, uint32_t seed) {
  CrtSrand(seed);
  for (uint8_t& v : img.px) v = CrtRand() % 3 == 0 ? 0 : uint8_t(CrtRand());
}

// A mask of 0, 255 and soft values.
void RandomMask(Plane8& mask) {
  for (uint8_t& m : mask.px) m = CrtRand() % 3 == 0 ? 0 : CrtRand() % 2 ? 255 : uint8_t(CrtRand());
}

// The blur exactly as its rules read, one pixel at a time, with a separate
// work image, integer sums and integer division: the reference the optimised
// passes (in place, vectorised, strip-wise) must match bit for bit.
template <class P>
void LiteralBlur(std::vector<P>& img, int w, int h, int rx, int ry, int rw, int rh, double sigma,
                 const Plane8* mask, int ox, int oy) {
  const int n = 3 * sigma >= 1 ? int(3 * sigma) : 0;
  std::vector<int64_t> wt(n + 1);
  for (int i = 0; i <= n; ++i)
    wt[i] = int64_t(std::exp(-(double(i) * i) / (2 * sigma * sigma)) * 64);
  const int x0 = std::max(rx, 0), y0 = std::max(ry, 0);
  const int x1 = std::min(rx + rw, w) - 1, y1 = std::min(ry + rh, h) - 1;
  auto maskAt = [&](int x, int y) -> int {
    if (!mask) return 255;
    x += ox;
    y += oy;
    return x < 0 || y < 0 || x >= mask->w || y >= mask->h ? 0 : mask->At(x, y);
  };
  auto blend = [](int a, int b, int m) {
    const int u = a * m + b * (255 - m) + 1;
    return ((u >> 8) + u) >> 8;
  };
  const std::vector<P> original = img;
  std::vector<P> work = mask ? img : std::vector<P>(img.size(), 0);
  for (int pass = 0; pass < 2; ++pass) {
    const std::vector<P>& in = pass == 0 ? img : work;
    std::vector<P>& out = pass == 0 ? work : img;
    const std::vector<P> input = in;  // the pass reads what the pass before left
    for (int line = pass == 0 ? y0 : x0; line <= (pass == 0 ? y1 : x1); ++line) {
      const int from = pass == 0 ? x0 : y0, to = pass == 0 ? x1 : y1;
      auto at = [&](int i) { return pass == 0 ? size_t(line) * w + i : size_t(i) * w + line; };
      auto xy = [&](int i, int& x, int& y) {
        x = pass == 0 ? i : line;
        y = pass == 0 ? line : i;
      };
      bool any = false;
      for (int i = from; i <= to; ++i) any |= input[at(i)] != 0;
      if (!any) {
        // Skipped; under a single-sample kernel a skipped column still loses
        // the colour bits of its transparent pixels, except where the mask
        // keeps them.
        if constexpr (sizeof(P) == 4) {
          if (pass == 1 && n == 0) {
            for (int i = from; i <= to; ++i) {
              P& o = out[at(i)];
              if (o != 0 && (o >> 24) == 0 && maskAt(line, i) != 0) o = 0;
            }
          }
        }
        continue;
      }
      for (int i = from; i <= to; ++i) {
        int64_t sW = 0, sA = 0, sB = 0, sG = 0, sR = 0;
        for (int k = -n; k <= n; ++k) {
          if (i + k < from || i + k > to) continue;
          int sx, sy;
          xy(i + k, sx, sy);
          // A single-sample kernel keeps the sample whatever the mask.
          const int64_t v = n == 0 ? wt[0] : wt[std::abs(k)] * maskAt(sx, sy) / 255;
          const uint32_t p = input[at(i + k)];
          sW += v;
          if constexpr (sizeof(P) == 4) {
            const int64_t a = p >> 24;
            sA += a * v;
            sB += a * v * (p & 0xFF);
            sG += a * v * ((p >> 8) & 0xFF);
            sR += a * v * ((p >> 16) & 0xFF);
          } else {
            sA += v * p;
          }
        }
        int x, y;
        xy(i, x, y);
        const int m = maskAt(x, y);
        P result;
        if constexpr (sizeof(P) == 4) {
          result = sA == 0 ? 0 : P((sA / sW) << 24 | (sR / sA) << 16 | (sG / sA) << 8 | (sB / sA));
        } else {
          result = sA == 0 ? 0 : P(sA / sW);
        }
        P& o = out[at(i)];
        if (m == 255) {
          o = result;
        } else if constexpr (sizeof(P) == 4) {
          if (m == 0) continue;
          uint32_t base = input[at(i)];
          if ((base >> 24) == 0) base = result & 0x00FFFFFFu;
          uint32_t mixed = 0;
          for (int sh = 0; sh < 32; sh += 8)
            mixed |= uint32_t(blend((result >> sh) & 0xFF, (base >> sh) & 0xFF, m)) << sh;
          o = mixed;
        } else {
          const int base = pass == 0 ? input[at(i)] : original[at(i)];
          o = P(blend(result, base, m));
        }
      }
    }
  }
}

// The textbook separable Gaussian in double precision with the same reach,
// cut at the image edges and renormalised.
std::vector<double> ReferenceBlur(const Plane32& img, double sigma, int shift) {
  const int n = int(3 * sigma);
  auto g = [&](int k) { return std::exp(-(double(k) * k) / (2 * sigma * sigma)); };
  std::vector<double> tmp(img.px.size()), out(img.px.size());
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double s = 0, sw = 0;
      for (int k = -n; k <= n; ++k) {
        if (x + k < 0 || x + k >= img.w) continue;
        s += g(k) * Channel(img.px[size_t(y) * img.w + x + k], shift);
        sw += g(k);
      }
      tmp[size_t(y) * img.w + x] = s / sw;
    }
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      double s = 0, sw = 0;
      for (int k = -n; k <= n; ++k) {
        if (y + k < 0 || y + k >= img.h) continue;
        s += g(k) * tmp[size_t(y + k) * img.w + x];
        sw += g(k);
      }
      out[size_t(y) * img.w + x] = s / sw;
    }
  return out;
}

// The blur uses 6-bit weights and truncates the result of each of its two
// passes. Truncation costs each pass less than one level (half a level on
// average), and the weight rounding moves a weighted mean by well under one
// more level, so no channel may be off by more than 3 levels and the mean
// difference, which is mostly the truncation, must stay below 1.1 levels.
TEST(GaussBlurPlane32, AgreesWithDoublePrecisionGaussianOnPhotoLikeImage) {
  for (double sigma : {0.6, 1.4, 3.0, 5.0, 12.0}) {
    Plane32 img = PhotoLike(160, 120);
    const Plane32 original = img;
    GaussBlurPlane32(img.Ref(), 0, 0, img.w, img.h, sigma, nullptr, nullptr);
    double sumDiff = 0;
    int maxDiff = 0;
    for (int shift : {0, 8, 16}) {
      const std::vector<double> ref = ReferenceBlur(original, sigma, shift);
      for (size_t i = 0; i < img.px.size(); ++i) {
        const double d = std::abs(Channel(img.px[i], shift) - ref[i]);
        sumDiff += d;
        maxDiff = std::max(maxDiff, int(std::lround(d)));
      }
    }
    for (uint32_t p : img.px) ASSERT_EQ(p >> 24, 255u);
    EXPECT_LE(maxDiff, 3) << "sigma " << sigma;
    EXPECT_LT(sumDiff / (3.0 * img.px.size()), 1.1) << "sigma " << sigma;
  }
}

// A mask of 255 everywhere weighs every sample fully, so it must give exactly
// what no mask gives; the two take different roads through the sums (the
// unmasked one divides in floating point).
void Blur(Plane32& img, double sigma, const TMaskRef* m) {
  GaussBlurPlane32(img.Ref(), 0, 0, img.w, img.h, sigma, m, nullptr);
}
void Blur(Plane8& img, double sigma, const TMaskRef* m) {
  GaussBlurPlane8(img.Ref(), 0, 0, img.w, img.h, sigma, m, nullptr);
}

template <class PlaneT>
void ExpectFullMaskGivesUnmaskedResult(int w, int h, std::initializer_list<double> sigmas) {
  for (double sigma : sigmas) {
    PlaneT a(w, h);
    RandomFill(a, uint32_t(sigma * 10));
    PlaneT b = a;
    const Plane8 full(w, h, 255);
    const TMaskRef m = full.Mask();
    Blur(a, sigma, nullptr);
    Blur(b, sigma, &m);
    ASSERT_EQ(a.px, b.px) << sigma;
  }
}

TEST(GaussBlurPlane32, FullMaskGivesExactlyTheUnmaskedResult) {
  ExpectFullMaskGivesUnmaskedResult<Plane32>(97, 61, {0.5, 1.0, 2.7, 6.0, 25.0});
}

TEST(GaussBlurPlane32, MatchesTheLiteralRulesBitForBit) {
  const struct {
    double sigma;
    int rx, ry, rw, rh;
    bool masked;
    int ox, oy;
  } cases[] = {{0.6, 0, 0, 70, 50, false, 0, 0},  {2.2, 5, -4, 60, 80, false, 0, 0},
               {7.5, 0, 0, 70, 50, false, 0, 0},  {1.3, 0, 0, 70, 50, true, 0, 0},
               {4.0, 10, 3, 50, 40, true, -6, 9}, {0.2, 0, 0, 70, 50, true, 0, 0}};
  for (const auto& c : cases) {
    Plane32 img(70, 50);
    Plane8 mask(80, 60);
    RandomFill(img, uint32_t(c.sigma * 100 + c.ox));
    for (int y = 0; y < 20; ++y) std::fill_n(&img.At(0, y + 25), 30, 0u);  // empty rows and columns
    // A band of transparent pixels, some with colour bits: the columns inside
    // it blur to nothing in the first pass and are skipped by the second.
    for (int y = 0; y < 50; ++y)
      for (int x = 40; x < 50; ++x) img.At(x, y) &= 0x00FFFFFFu;
    RandomMask(mask);
    std::vector<uint32_t> expected = img.px;
    LiteralBlur(expected, 70, 50, c.rx, c.ry, c.rw, c.rh, c.sigma, c.masked ? &mask : nullptr, c.ox,
                c.oy);
    const TMaskRef m = mask.Mask(c.ox, c.oy);
    GaussBlurPlane32(img.Ref(), c.rx, c.ry, c.rw, c.rh, c.sigma, c.masked ? &m : nullptr, nullptr);
    for (size_t i = 0; i < img.px.size(); ++i)
      ASSERT_EQ(img.px[i], expected[i]) << "sigma " << c.sigma << " at " << i % 70 << "," << i / 70;
  }
}

TEST(GaussBlurPlane8, MatchesTheLiteralRulesBitForBit) {
  for (bool masked : {false, true}) {
    for (double sigma : {0.7, 3.3}) {
      Plane8 img(64, 40), mask(64, 40);
      RandomFill(img, uint32_t(sigma * 10) + masked);
      for (int y = 10; y < 20; ++y) std::fill_n(&img.At(0, y), 64, uint8_t{0});
      RandomMask(mask);
      std::vector<uint8_t> expected = img.px;
      LiteralBlur(expected, 64, 40, 2, 1, 60, 38, sigma, masked ? &mask : nullptr, 0, 0);
      const TMaskRef m = mask.Mask();
      GaussBlurPlane8(img.Ref(), 2, 1, 60, 38, sigma, masked ? &m : nullptr, nullptr);
      EXPECT_EQ(img.px, expected) << sigma << " " << masked;
    }
  }
}

TEST(GaussBlurPlane32, ColoursAreWeightedByAlpha) {
  // An opaque red square on a transparent layer: the edge keeps pure red and
  // only its alpha falls off.
  Plane32 img(40, 40);
  for (int y = 15; y < 25; ++y)
    for (int x = 15; x < 25; ++x) img.At(x, y) = 0xFFFF0000u;
  GaussBlurPlane32(img.Ref(), 0, 0, 40, 40, 3.0, nullptr, nullptr);
  int soft = 0;
  for (uint32_t p : img.px) {
    if (p == 0) continue;
    EXPECT_EQ(p & 0x00FFFFFFu, 0x00FF0000u);
    if ((p >> 24) < 255) ++soft;
  }
  EXPECT_GT(soft, 100);
  EXPECT_EQ(img.At(14, 20) >> 24, img.At(25, 20) >> 24);  // symmetric fall-off
}

TEST(GaussBlurPlane32, TinyRadiusKeepsPixelsButClearsHiddenColour) {
  Plane32 img(4, 2);
  img.px = {0xFF102030u, 0x00FFFFFFu, 0x80405060u, 0, 0, 0, 0, 0};
  GaussBlurPlane32(img.Ref(), 0, 0, 4, 2, 0.2, nullptr, nullptr);
  const std::vector<uint32_t> expected = {0xFF102030u, 0, 0x80405060u, 0, 0, 0, 0, 0};
  EXPECT_EQ(img.px, expected);
}

TEST(GaussBlurPlane32, ReadsAndWritesOnlyInsideTheRegion) {
  // White inside the region, black around it: renormalising at the region's
  // edge keeps the inside white, and the outside is never touched.
  Plane32 img(30, 20, 0xFF000000u);
  for (int y = 5; y < 15; ++y)
    for (int x = 8; x < 22; ++x) img.At(x, y) = 0xFFFFFFFFu;
  Plane32 expected = img;
  GaussBlurPlane32(img.Ref(), 8, 5, 14, 10, 4.0, nullptr, nullptr);
  EXPECT_EQ(img.px, expected.px);
  // A region hanging over the image's border is clipped to it.
  GaussBlurPlane32(img.Ref(), -10, -10, 100, 100, 0.6, nullptr, nullptr);
}

TEST(GaussBlurPlane32, WideKernelsSumInSixtyFourBits) {
  // 1201 samples of alpha 255 x weight 64 x 255 overflow 32 bits; a flat
  // opaque line must come out unchanged.
  Plane32 img(1500, 1, 0xFFFFFFFFu);
  img.At(0, 0) = 0xFFFEFEFEu;
  GaussBlurPlane32(img.Ref(), 0, 0, 1500, 1, 200.0, nullptr, nullptr);
  for (int x = 0; x < 1500; ++x) ASSERT_GE(img.At(x, 0), 0xFFFEFEFEu) << x;
  EXPECT_EQ(img.At(1499, 0), 0xFFFFFFFFu);
}

TEST(GaussBlurPlane32, NothingBleedsAcrossTheSelectionEdge) {
  // Red on the left, blue on the right; only the right half is selected, with
  // a soft band in between.
  Plane32 img(40, 10);
  Plane8 mask(40, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      img.At(x, y) = x < 20 ? 0xFFFF0000u : 0xFF0000FFu;
      mask.At(x, y) = x < 20 ? 0 : x < 24 ? uint8_t(60 * (x - 19)) : 255;
    }
  const Plane32 original = img;
  const TMaskRef m = mask.Mask();
  GaussBlurPlane32(img.Ref(), 0, 0, 40, 10, 5.0, &m, nullptr);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x < 20) {
        EXPECT_EQ(img.At(x, y), original.At(x, y)) << x;  // outside: untouched
      } else {
        EXPECT_EQ(img.At(x, y), 0xFF0000FFu) << x;  // inside: no red taken in
      }
    }
}

TEST(GaussBlurPlane32, MaskOffsetPlacesTheSelection) {
  Plane32 img(20, 1);
  for (int x = 0; x < 20; ++x) img.At(x, 0) = x % 2 ? 0xFFFFFFFFu : 0xFF000000u;
  const Plane32 original = img;
  Plane8 mask(10, 1, 255);  // covers image x 5..14 through the offset
  const TMaskRef m = mask.Mask(-5, 0);
  GaussBlurPlane32(img.Ref(), 0, 0, 20, 1, 1.0, &m, nullptr);
  for (int x = 0; x < 20; ++x) {
    if (x < 5 || x >= 15) {
      EXPECT_EQ(img.At(x, 0), original.At(x, 0)) << x;
    } else {
      EXPECT_NE(img.At(x, 0), original.At(x, 0)) << x;
    }
  }
}

TEST(GaussBlurPlane8, SelectionKeepsOutsideAndBlendsSoftEdge) {
  Plane8 img(30, 4);
  Plane8 mask(30, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 30; ++x) {
      img.At(x, y) = x < 15 ? 200 : 40;
      mask.At(x, y) = x < 15 ? 0 : x == 15 ? 128 : 255;
    }
  const Plane8 original = img;
  const TMaskRef m = mask.Mask();
  GaussBlurPlane8(img.Ref(), 0, 0, 30, 4, 3.0, &m, nullptr);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 15; ++x) EXPECT_EQ(img.At(x, y), original.At(x, y));
    for (int x = 16; x < 30; ++x) EXPECT_EQ(img.At(x, y), 40) << x;  // no 200 taken in
    EXPECT_EQ(img.At(15, y), 40);
  }
}

TEST(GaussBlurPlane8, FullMaskGivesExactlyTheUnmaskedResult) {
  ExpectFullMaskGivesUnmaskedResult<Plane8>(83, 47, {0.5, 3.0, 17.0});
}

TEST(GaussBlurPlane8, AgreesWithPlainWeightedMean) {
  Plane8 img(9, 1);
  img.px = {0, 0, 0, 0, 255, 0, 0, 0, 0};
  GaussBlurPlane8(img.Ref(), 0, 0, 9, 1, 1.0, nullptr, nullptr);
  // weights 64, 38, 8, 0 (n = 3): sum 156
  EXPECT_EQ(img.At(4, 0), 255 * 64 / 156);
  EXPECT_EQ(img.At(3, 0), 255 * 38 / 156);
  EXPECT_EQ(img.At(2, 0), 255 * 8 / 156);
  EXPECT_EQ(img.At(1, 0), 0);
}

TEST(GaussBlurPlane8, ProgressCountsBlurredLinesOnly) {
  Plane8 img(10, 10);
  img.At(5, 5) = 100;
  std::vector<double> reports;
  GaussBlurPlane8(img.Ref(), 0, 0, 10, 10, 0.6, nullptr, [&](double p) { reports.push_back(p); });
  // Row 5, then columns 4..6 that the first pass spread the value into.
  const std::vector<double> expected = {5.0, 55.0, 60.0, 65.0};
  EXPECT_EQ(reports, expected);
}

}  // namespace
}  // namespace gesk
