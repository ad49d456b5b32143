// The colour filters' row kernels and whole filters beside the one-pixel
// rules as they stood before the kernels, written out here word for word:
// random rows of every length at every start alignment, random pages with
// missing and edge tiles under no mask, an aligned mask and masks at
// offsets, on every vector width the machine has, on one thread and on many.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "filters/ColorFilters.h"
#include "filters/ColorRows.h"
#include "filters/MonoFilters.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

namespace rule {

// ---- the pixel rules ----

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
constexpr int div255(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }
constexpr int PixB(uint32_t p) { return static_cast<int>(p & 0xFFu); }
constexpr int PixG(uint32_t p) { return static_cast<int>((p >> 8) & 0xFFu); }
constexpr int PixR(uint32_t p) { return static_cast<int>((p >> 16) & 0xFFu); }
constexpr int PixA(uint32_t p) { return static_cast<int>(p >> 24); }
constexpr uint32_t PackBGRA(int b, int g, int r, int a) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}
constexpr uint32_t KeepAlpha(uint32_t d, uint32_t s) {
  return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
}
template <class F>
constexpr uint32_t MapRGB(uint32_t d, uint32_t s, int alpha, F f) {
  return PackBGRA(f(PixB(d), PixB(s)), f(PixG(d), PixG(s)), f(PixR(d), PixR(s)), alpha);
}

constexpr uint32_t BlendPixelOverOpaque(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (op == 0 || sa == 0) return d;
  if (sa == 255 && op == 255) return KeepAlpha(d, s);
  const int a = op == 255 ? sa : div255(sa * op);
  return MapRGB(d, s, PixA(d), [a](int dc, int sc) { return div255(sc * a + dc * (255 - a)); });
}
constexpr uint32_t AddPixelScaled(uint32_t d, uint32_t s, int op) {
  const int c = div255(op * PixA(s));
  if (c == 0) return d;
  return MapRGB(d, s, PixA(d), [c](int dc, int sc) { return std::min(255, dc + div255(sc * c)); });
}
constexpr uint32_t SubtractPixelScaled(uint32_t d, uint32_t s, int op) {
  const int c = div255(op * PixA(s));
  if (c == 0) return d;
  return MapRGB(d, s, PixA(d), [c](int dc, int sc) { return std::max(0, dc - div255(sc * c)); });
}

void StoreRgb(uint32_t& pixel, int r, int g, int b) {
  pixel = (pixel & 0xFF000000u) | (uint32_t(Clamp(r, 0, 255)) << 16) |
          (uint32_t(Clamp(g, 0, 255)) << 8) | uint32_t(Clamp(b, 0, 255));
}

bool RgbToHsvInt(uint32_t pixel, int& hue, int& saturation, int& value) {
  const int r = PixR(pixel), g = PixG(pixel), b = PixB(pixel);
  int hi = r > g ? r : g, lo = r < g ? r : g;
  if (b > hi) hi = b;
  if (b < lo) lo = b;
  value = hi;
  saturation = hi == 0 ? 0 : (hi - lo) * 1000 / hi;
  if (saturation == 0) {
    hue = -1;
    return true;
  }
  const int d = hi - lo;
  int h;
  if (r == hi)
    h = (g - b) * 100 / d;
  else if (g == hi)
    h = (b - r) * 100 / d + 200;
  else
    h = (r - g) * 100 / d + 400;
  h *= 6;
  if (h < 0) h += 3600;
  hue = h;
  return true;
}

bool HsvToRgbInt(int hue, int saturation, int value, uint32_t& pixel) {
  const int s = Clamp(saturation, 0, 1000), v = Clamp(value, 0, 255);
  if (s == 0) {
    StoreRgb(pixel, v, v, v);
    return true;
  }
  const int h = hue == 3600 ? 0 : hue;
  const int sector = h / 600;
  if (sector < 0 || sector > 5) {
    StoreRgb(pixel, 0, 0, 0);
    return true;
  }
  const int f = (h / 6) * 10 - sector * 1000;
  const int p = v * (1000 - s) / 1000;
  const int t = v * (1000 - (1000 - f) * s / 1000) / 1000;
  const int q = v * (1000 - f * s / 1000) / 1000;
  switch (sector) {
    case 0:
      StoreRgb(pixel, v, t, p);
      break;
    case 1:
      StoreRgb(pixel, q, v, p);
      break;
    case 2:
      StoreRgb(pixel, p, v, t);
      break;
    case 3:
      StoreRgb(pixel, p, q, v);
      break;
    case 4:
      StoreRgb(pixel, t, p, v);
      break;
    case 5:
      StoreRgb(pixel, v, p, q);
      break;
    default:
      break;
  }
  return true;
}

// The HSV filter's step: the hue turned (greys have none), saturation and
// value scaled in thousandths and held at 1000 and 255.
uint32_t ShiftHsv(uint32_t pixel, const THsvShift& k) {
  int hue, s, v;
  RgbToHsvInt(pixel, hue, s, v);
  if (hue != -1) {
    hue += k.hue;
    if (hue >= 3600) hue -= 3600;
  }
  s = std::min(s * k.saturation / 1000, 1000);
  v = std::min(v * k.value / 1000, 255);
  HsvToRgbInt(hue, s, v, pixel);
  return pixel;
}

uint32_t BalanceRule(int mode, uint32_t pixel, uint32_t colour, int opacity) {
  switch (mode) {
    case 0:
      return BlendPixelOverOpaque(pixel, colour, opacity);
    case 1:
      return AddPixelScaled(pixel, colour, opacity);
    case 2:
      return SubtractPixelScaled(pixel, colour, opacity);
    default:
      return pixel;
  }
}

uint32_t WithRgb(uint32_t pixel, int r, int g, int b) {
  return (pixel & 0xFF000000u) | uint32_t(std::clamp(r, 0, 255)) << 16 |
         uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
}

// The steps one after the other, each on the channels the last one left
// under the pixel's own alpha (amounts past 255 give opacities past 255,
// whose channels run out of range and spill into the next).
void AdjustBalancePixel(uint32_t& pixel, const TBalanceParams& params) {
  int r = PixR(pixel), g = PixG(pixel), b = PixB(pixel);
  const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
  if (lightness <= 1 || lightness >= 254 || params.mode < 0 || params.mode > 2) return;
  const int w = 128 - std::abs(lightness - 128);
  const int amounts[6] = {params.red,  params.yellow, params.green,
                          params.cyan, params.blue,   params.magenta};
  const uint32_t colours[6] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u,
                               0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu};
  for (int i = 0; i < 6; ++i) {
    if (amounts[i] <= 0) continue;
    const int o = (w * amounts[i]) >> 9;
    const uint32_t p = BalanceRule(params.mode, WithRgb(pixel, r, g, b), colours[i], o);
    r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  }
  pixel = WithRgb(pixel, r, g, b);
}

constexpr int LumaOfBGR(int b, int g, int r) {
  const int luma = (19595 * r + 38469 * g + 7471 * b) / 65535;
  return luma > 255 ? 255 : luma;
}
constexpr int AverageOfBGR(uint32_t p) { return (PixB(p) + PixG(p) + PixR(p)) / 3; }

constexpr uint32_t Grey(uint32_t p, int y) { return (p & 0xFF000000u) | uint32_t(y) * 0x010101u; }
uint32_t MonoLuma(uint32_t p) {
  return PixA(p) == 0 ? p : Grey(p, LumaOfBGR(PixB(p), PixG(p), PixR(p)));
}
uint32_t MonoAverage(uint32_t p) { return PixA(p) == 0 ? p : Grey(p, AverageOfBGR(p)); }

// Each channel toward the grey by m; alpha kept.
constexpr uint32_t MixGrey(uint32_t old, uint32_t grey, uint8_t m) {
  if (m == 255) return grey;
  const int y = grey & 0xFF;
  const auto mix = [&](int shift) {
    const int c = (old >> shift) & 0xFF;
    return uint32_t((c * (255 - m) + y * m) / 255) << shift;
  };
  return (old & 0xFF000000u) | mix(16) | mix(8) | mix(0);
}

}  // namespace rule

std::vector<TSimdLevel> Levels() {
  std::vector<TSimdLevel> all;
  for (TSimdLevel l : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    if (int(l) <= int(MachineSimdLevel())) all.push_back(l);
  return all;
}

uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Colours that reach the rules' corners: greys, channels at 0 and 255,
// channels one apart, dark colours, every alpha kind.
uint32_t RandomPixel(refrandom::Rng& rng) {
  const int a = rng.Chance(0.15) ? 0 : rng.Chance(0.5) ? 255 : rng.Int(1, 254);
  const int base = rng.Int(0, 255);
  auto ch = [&] {
    switch (rng.Int(0, 5)) {
      case 0:
        return rng.Chance(0.5) ? 0 : 255;
      case 1:
        return std::clamp(base + rng.Int(-1, 1), 0, 255);
      case 2:
        return rng.Int(0, 8);
      default:
        return rng.Int(0, 255);
    }
  };
  if (rng.Chance(0.1)) return Argb(a, base, base, base);
  return Argb(a, ch(), ch(), ch());
}

// The hue and each factor drawn on their own: the dialog's ranges, up to
// the largest factors the lanes take, around that limit, negative, and far
// past everything.
THsvShift RandomShift(refrandom::Rng& rng) {
  const auto factor = [&] {
    const int kind = rng.Int(0, 9);
    if (kind < 4) return MakeHsvShift(0, rng.Int(1, 200) * 0.01, 1).saturation;
    if (kind < 6) return rng.Int(0, 16000);
    if (kind < 8) return rng.Int(15990, 16010);
    if (kind < 9) return rng.Int(-16010, -1);
    return rng.Int(-1000000, 1000000);
  };
  THsvShift k;
  const int h = rng.Int(0, 2);
  k.hue = h == 0   ? rng.Int(0, 360) * 10
          : h == 1 ? rng.Int(-8000, 8000)
                   : rng.Int(-1000000, 1000000);
  k.saturation = factor();
  k.value = factor();
  return k;
}

TBalanceParams RandomBalance(refrandom::Rng& rng) {
  TBalanceParams bp;
  const bool large = rng.Chance(0.25);
  for (int* v : {&bp.red, &bp.yellow, &bp.green, &bp.cyan, &bp.blue, &bp.magenta})
    *v = rng.Chance(0.4)   ? 0
         : rng.Chance(0.1) ? rng.Int(-300, -1)
         : large           ? rng.Int(0, 2000)
                           : rng.Int(1, 255);
  bp.mode = rng.Chance(0.1) ? rng.Int(-1, 4) : rng.Int(0, 2);
  return bp;
}

// A row kernel against its pixel rule: runs of every length from 0, each
// starting at every offset from the buffer's start (so every alignment and
// every tail), in exactly sized buffers (ASan sees a read or write past
// either end), in place and into another buffer.
template <class Kernel, class Pixel>
void ExpectKernel(uint32_t seed, Kernel kernel, Pixel pixel, const char* what) {
  refrandom::Rng rng(seed);
  for (TSimdLevel level : Levels()) {
    SetSimdCap(level);
    for (int n = 0; n <= 70; ++n)
      for (int off = 0; off < 16; ++off) {
        std::vector<uint32_t> src(size_t(off + n)), dst(size_t(off + n), 0xDEADBEEFu);
        for (auto& p : src) p = RandomPixel(rng);
        std::vector<uint32_t> inPlace = src;
        kernel(src.data() + off, dst.data() + off, n);
        kernel(inPlace.data() + off, inPlace.data() + off, n);
        for (int i = 0; i < off + n; ++i) {
          const uint32_t want = i < off ? 0xDEADBEEFu : pixel(src[size_t(i)]);
          ASSERT_EQ(dst[size_t(i)], want)
              << what << " on " << SimdLevelName(level) << " n " << n << " off " << off << " i "
              << i << std::hex << " colour " << src[size_t(i)];
          ASSERT_EQ(inPlace[size_t(i)], i < off ? src[size_t(i)] : want)
              << what << " in place on " << SimdLevelName(level) << " n " << n << " off " << off;
        }
      }
  }
  ClearSimdCap();
}

TEST(ColorRowsReference, HsvRowsEqualThePixelRule) {
  refrandom::Rng rng(5650);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    const THsvShift k = RandomShift(rng);
    ExpectKernel(
        uint32_t(5651 + c),
        [&](const uint32_t* in, uint32_t* out, int n) { ShiftHsvRow(in, out, n, k); },
        [&](uint32_t p) { return rule::ShiftHsv(p, k); }, "hsv");
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "shift " << k.hue << " " << k.saturation << " " << k.value;
      return;
    }
  }
}

TEST(ColorRowsReference, BalanceRowsEqualThePixelRule) {
  refrandom::Rng rng(5660);
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    const TBalanceParams bp = RandomBalance(rng);
    const TBalanceSteps steps = MakeBalanceSteps(bp);
    if (!BalanceFitsLanes(steps)) continue;
    ExpectKernel(
        uint32_t(5661 + c),
        [&](const uint32_t* in, uint32_t* out, int n) { BalanceRow(in, out, n, steps); },
        [&](uint32_t p) {
          if (rule::PixA(p) != 0) rule::AdjustBalancePixel(p, bp);
          return p;
        },
        "balance");
    if (testing::Test::HasFailure()) {
      ADD_FAILURE() << "mode " << bp.mode << " amounts " << bp.red << " " << bp.yellow << " "
                    << bp.green << " " << bp.cyan << " " << bp.blue << " " << bp.magenta;
      return;
    }
  }
}

TEST(ColorRowsReference, GreyRowsEqualThePixelRules) {
  ExpectKernel(5670, MonoLumaRow, rule::MonoLuma, "luma");
  ExpectKernel(5671, MonoAverageRow, rule::MonoAverage, "average");
}

// The HSV lanes divide in float and truncate. Their divisions are by 1000,
// 600 and 6 of numerators below 2^24 in magnitude (saturation and value
// factors up to 16000 thousandths: 1000 x 16000 and 255 x 16000; hues
// within a million tenths), and by a channel difference or the largest
// channel (1..255) of 100 x (-255..255) and 1000 x (0..255). For all of
// them the truncated float quotient is the C one.
TEST(ColorRowsReference, TruncatedFloatQuotientIsTheIntegerOne) {
  constexpr int kLimit = (1 << 24) - 1;
  for (const int d : {6, 600, 1000}) {
    const float fd = float(d);
    for (int n = -kLimit; n <= kLimit; ++n)
      if (int(float(n) / fd) != n / d) {
        FAIL() << n << " / " << d;
      }
  }
  for (int d = 1; d < 256; ++d)
    for (int k = -255; k <= 255; ++k) {
      ASSERT_EQ(int(float(k * 100) / float(d)), k * 100 / d) << k * 100 << " / " << d;
      if (k >= 0) {
        ASSERT_EQ(int(float(k * 1000) / float(d)), k * 1000 / d) << k * 1000 << " / " << d;
      }
    }
}

// Every 17th colour (opaque) through the balance rows on every vector width
// in all three modes, at the dialog's largest amounts on one axis and at
// mixed ones; amounts past 255 through the pixel rule the filter then uses.
TEST(ColorRowsReference, BalanceOnEveryColour) {
  const TBalanceParams sets[] = {{255, 0, 0, 0, 0, 0, 0},     {0, 0, 0, 255, 0, 0, 1},
                                 {0, 0, 0, 0, 255, 0, 2},     {37, 200, 0, 0, 91, 255, 0},
                                 {1, 255, 128, 3, 77, 5, 1},  {255, 255, 255, 255, 255, 255, 2},
                                 {999, 0, 300, 0, 0, 600, 0}, {0, 512, 0, 0, 0, 1000, 1}};
  std::vector<uint32_t> colours;
  for (uint32_t i = 0; i < (1u << 24); i += 17) colours.push_back(0xFF000000u | i);
  for (const TBalanceParams& bp : sets) {
    std::vector<uint32_t> want = colours;
    for (uint32_t& p : want) rule::AdjustBalancePixel(p, bp);
    const TBalanceSteps steps = MakeBalanceSteps(bp);
    if (!BalanceFitsLanes(steps)) {
      for (size_t i = 0; i < colours.size(); ++i) {
        uint32_t got = colours[i];
        AdjustBalancePixel(got, bp);
        ASSERT_EQ(got, want[i]) << std::hex << colours[i] << std::dec << " mode " << bp.mode;
      }
      continue;
    }
    for (TSimdLevel level : Levels()) {
      SetSimdCap(level);
      std::vector<uint32_t> got(colours.size());
      BalanceRow(colours.data(), got.data(), int(colours.size()), steps);
      for (size_t i = 0; i < colours.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << std::hex << colours[i] << std::dec << " mode " << bp.mode
                                   << " on " << SimdLevelName(level);
    }
    ClearSimdCap();
  }
}

// ---- the whole filters ----

// How the walk visits a page: the tiles of the area's range that exist,
// all of each tile without a mask (its padding past the page's edges too),
// the mask tile as it is where the mask lines up, and the mask's pixels at
// an offset for the pixels inside the page. Under a mask a pixel with alpha
// 0 is left.
void RefWalk(const TFilterArea& area, CImageTile32& page, bool skipClear,
             const std::function<uint32_t(uint32_t)>& colour,
             const std::function<uint32_t(uint32_t, uint32_t, uint8_t)>& blend) {
  const TTileRange tr = GetFilterTileRange(area.rect);
  for (int row = tr.firstRow; row < tr.firstRow + tr.rowCount; ++row)
    for (int col = tr.firstCol; col < tr.firstCol + tr.colCount; ++col) {
      CImage32* tile = page.GetTile(col, row);
      if (tile == nullptr) continue;
      const bool aligned = area.maskOffsetX == 0 && area.maskOffsetY == 0;
      const CImage8* mt = area.mask && aligned ? area.mask->GetTile(col, row) : nullptr;
      for (int ty = 0; ty < 128; ++ty)
        for (int tx = 0; tx < 128; ++tx) {
          uint32_t& p = tile->RowAddress(ty)[tx];
          if (area.mask == nullptr) {
            if (!(skipClear && (p >> 24) == 0)) p = colour(p);
            continue;
          }
          const int x = col * 128 + tx, y = row * 128 + ty;
          int m = 0;
          if (aligned)
            m = mt ? mt->RowAddress(ty)[tx] : 0;
          else if (x < page.Width() && y < page.Height())
            m = area.mask->GetPixel(x + area.maskOffsetX, y + area.maskOffsetY);
          if (m != 0 && (p >> 24) != 0) p = blend(p, colour(p), uint8_t(m));
        }
    }
}

void RandomPage(refrandom::Rng& rng, CImageTile32& page) {
  page.Resize(rng.Int(1, 420), rng.Int(1, 300));
  for (int row = 0; row < page.TileRows(); ++row)
    for (int col = 0; col < page.TileCols(); ++col) {
      if (rng.Chance(0.2)) continue;
      CImage32* tile = page.GetOrCreateTile(col, row);
      const bool flat = rng.Chance(0.2);
      const uint32_t one = RandomPixel(rng);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) tile->RowAddress(y)[x] = flat ? one : RandomPixel(rng);
    }
}

struct TRandomArea {
  TFilterArea area;
  CImageTile8 mask;
  int kind = 0;  // none, aligned, offset

  TRandomArea(refrandom::Rng& rng, const CImageTile32& page) {
    area.rect = NRECT(rng.Int(-200, page.Width()), rng.Int(-200, page.Height()), rng.Int(0, 500),
                      rng.Int(0, 400));
    kind = rng.Int(0, 2);
    if (kind == 0) return;
    mask.Resize(rng.Int(1, 450), rng.Int(1, 350));
    for (int row = 0; row < mask.TileRows(); ++row)
      for (int col = 0; col < mask.TileCols(); ++col) {
        if (rng.Chance(0.15)) continue;
        CImage8* tile = mask.GetOrCreateTile(col, row);
        // full, empty runs, anything, or one dot a row (often at a row's
        // ends)
        const int style = rng.Int(0, 3);
        for (int y = 0; y < 128; ++y) {
          const int dot = rng.Chance(0.5) ? rng.Int(0, 1) * 127 : rng.Int(0, 127);
          for (int x = 0; x < 128; ++x)
            tile->RowAddress(y)[x] = uint8_t(style == 0        ? 255
                                             : style == 1      ? (rng.Chance(0.7) ? 0 : 255)
                                             : style == 3      ? (x == dot ? rng.Int(1, 255) : 0)
                                             : rng.Chance(0.3) ? 0
                                             : rng.Chance(0.3) ? 255
                                                               : rng.Int(1, 254));
        }
      }
    area.mask = &mask;
    if (kind == 2) do {
        area.maskOffsetX = rng.Int(-3, 3) * (rng.Chance(0.5) ? 1 : 128) + rng.Int(-2, 2);
        area.maskOffsetY = rng.Int(-3, 3) * (rng.Chance(0.5) ? 1 : 128) + rng.Int(-2, 2);
      } while (area.maskOffsetX == 0 && area.maskOffsetY == 0);
  }
};

// Tile by tile, all of each tile, padding included.
void ExpectSamePage(const CImageTile32& want, const CImageTile32& got, const char* what) {
  for (int row = 0; row < want.TileRows(); ++row)
    for (int col = 0; col < want.TileCols(); ++col) {
      const CImage32* w = want.GetTile(col, row);
      const CImage32* g = got.GetTile(col, row);
      ASSERT_EQ(w == nullptr, g == nullptr) << what << " tile " << col << "," << row;
      if (w == nullptr) continue;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          ASSERT_EQ(w->RowAddress(y)[x], g->RowAddress(y)[x])
              << what << " at " << col * 128 + x << "," << row * 128 + y << " of " << want.Width()
              << "x" << want.Height();
    }
}

struct TFilterCase {
  bool skipClear = false;
  std::function<uint32_t(uint32_t)> colour;
  std::function<uint32_t(uint32_t, uint32_t, uint8_t)> blend;
  std::function<void(const TFilterArea*, CImageTile32&)> filter;
  std::string what;
};

uint32_t BlendOver(uint32_t old, uint32_t now, uint8_t m) {
  return rule::BlendPixelOverOpaque(old, now, m);
}

// A filter on random pages and areas against the walk of the rules, at
// every vector width, on one thread, on several, and in order with a
// progress listener.
void CompareFilter(uint32_t seed, int cases,
                   const std::function<TFilterCase(refrandom::Rng&)>& make) {
  refrandom::Rng rng(seed);
  const int many = std::max(ThreadCount(), 3);
  const char* kinds[] = {"no mask", "aligned mask", "offset mask"};
  for (int c = 0; c < refrandom::Cases(cases); ++c) {
    CImageTile32 before, want, got;
    RandomPage(rng, before);
    want.Assign(before);
    const TRandomArea ra(rng, before);
    const TFilterCase fc = make(rng);
    RefWalk(ra.area, want, fc.skipClear, fc.colour, fc.blend);
    for (TSimdLevel level : Levels())
      for (int threads : {1, many, 0}) {
        SetSimdCap(level);
        SetThreadCap(threads == 0 ? many : threads);
        TFilterArea a = ra.area;
        if (threads == 0) a.progress = [](TProgressInfo) { return int32_t(1); };
        got.Assign(before);
        fc.filter(&a, got);
        const std::string what = fc.what + ", case " + std::to_string(c) + ", " + kinds[ra.kind] +
                                 ", " + SimdLevelName(level) + ", threads " +
                                 std::to_string(threads);
        ExpectSamePage(want, got, what.c_str());
        if (testing::Test::HasFailure()) {
          ClearSimdCap();
          SetThreadCap(0);
          return;
        }
      }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

TEST(ColorRowsReference, HsvFilterOnRandomPages) {
  CompareFilter(5680, 24, [](refrandom::Rng& rng) {
    TFilterCase fc;
    double h, s, v;
    if (rng.Chance(0.5)) {
      h = rng.Int(0, 360), s = rng.Int(1, 200) * 0.01, v = rng.Int(1, 200) * 0.01;
    } else {
      const auto f = [&] { return rng.Chance(0.15) ? rng.Real(-20, 0) : rng.Real(0, 20); };
      h = rng.Real(-400, 800), s = f(), v = f();
    }
    const THsvShift k = MakeHsvShift(h, s, v);
    fc.colour = [k](uint32_t p) { return rule::ShiftHsv(p, k); };
    fc.blend = BlendOver;
    fc.filter = [h, s, v](const TFilterArea* a, CImageTile32& page) {
      FilterHSV32(a, page, h, s, v);
    };
    fc.what = "hsv " + std::to_string(k.hue) + " " + std::to_string(k.saturation) + " " +
              std::to_string(k.value);
    return fc;
  });
}

TEST(ColorRowsReference, BalanceFilterOnRandomPages) {
  CompareFilter(5681, 24, [](refrandom::Rng& rng) {
    TFilterCase fc;
    const TBalanceParams bp = RandomBalance(rng);
    fc.skipClear = true;
    fc.colour = [bp](uint32_t p) {
      rule::AdjustBalancePixel(p, bp);
      return p;
    };
    fc.blend = BlendOver;
    fc.filter = [bp](const TFilterArea* a, CImageTile32& page) { FilterBalance32(a, page, bp); };
    fc.what = "balance mode " + std::to_string(bp.mode) + " amounts";
    for (int v : {bp.red, bp.yellow, bp.green, bp.cyan, bp.blue, bp.magenta})
      fc.what += " " + std::to_string(v);
    return fc;
  });
}

TEST(ColorRowsReference, GreyFiltersOnRandomPages) {
  CompareFilter(5682, 24, [](refrandom::Rng& rng) {
    TFilterCase fc;
    const bool luma = rng.Chance(0.5);
    fc.colour = luma ? rule::MonoLuma : rule::MonoAverage;
    fc.blend = rule::MixGrey;
    fc.filter = luma ? FilterMonoLuma32 : FilterMonoAverage32;
    fc.what = luma ? "luma" : "average";
    return fc;
  });
}

}  // namespace
}  // namespace gesk
