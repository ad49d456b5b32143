// The colour filters' row kernels and whole filters beside their one-pixel
// rules: random rows of every length at every start alignment, random pages
// with missing and edge tiles under no mask, an aligned mask and masks at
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
#include "image/BlendPixel.h"
#include "image/ColorModel.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

namespace rule {

// The one-pixel rules the rows and filters must give, built from the colour
// model's conversions and the image core's blends (each pinned by known
// values of its own).

constexpr int PixA(uint32_t p) { return int(p >> 24); }
constexpr int Channel(uint32_t p, int shift) { return int(p >> shift & 255); }

// The HSV step: the hue turned once past a full turn (greys have none),
// saturation and value scaled in thousandths and held at 1000 and 255.
uint32_t ShiftHsv(uint32_t pixel, const THsvShift& k) {
  int hue = 0, s = 0, v = 0;
  RgbToHsvInt(pixel, hue, s, v);
  if (hue != -1) {
    hue += k.hue;
    if (hue >= 3600) hue -= 3600;
  }
  HsvToRgbInt(hue, std::min(s * k.saturation / 1000, 1000), std::min(v * k.value / 1000, 255),
              pixel);
  return pixel;
}

// Colour balance: the weight of the pixel's lightness (highest in the mid
// tones, none at the ends), then each colour with an amount above 0 in
// turn, red, yellow, green, cyan, blue, magenta, at opacity
// (weight x amount) >> 9; the colour channels only, alpha kept.
void AdjustBalancePixel(uint32_t& pixel, const TBalanceParams& params) {
  const int r = Channel(pixel, 16), g = Channel(pixel, 8), b = Channel(pixel, 0);
  const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
  if (lightness <= 1 || lightness >= 254 || params.mode < 0 || params.mode > 2) return;
  const int weight = 128 - std::abs(lightness - 128);
  const int amounts[6] = {params.red,  params.yellow, params.green,
                          params.cyan, params.blue,   params.magenta};
  const uint32_t colours[6] = {0xFFFF0000u, 0xFFFFFF00u, 0xFF00FF00u,
                               0xFF00FFFFu, 0xFF0000FFu, 0xFFFF00FFu};
  for (int i = 0; i < 6; ++i) {
    if (amounts[i] <= 0) continue;
    const int o = (weight * amounts[i]) >> 9;
    const uint32_t p = params.mode == 0   ? BlendPixelOverOpaque(pixel, colours[i], o)
                       : params.mode == 1 ? AddPixelScaled(pixel, colours[i], o)
                                          : SubtractPixelScaled(pixel, colours[i], o);
    pixel = (pixel & 0xFF000000u) | (p & 0x00FFFFFFu);
  }
}

constexpr uint32_t Grey(uint32_t p, int y) { return (p & 0xFF000000u) | uint32_t(y) * 0x010101u; }
uint32_t MonoLuma(uint32_t p) {
  const int y = (19595 * Channel(p, 16) + 38469 * Channel(p, 8) + 7471 * Channel(p, 0)) / 65535;
  return PixA(p) == 0 ? p : Grey(p, std::min(y, 255));
}
uint32_t MonoAverage(uint32_t p) {
  return PixA(p) == 0 ? p : Grey(p, (Channel(p, 16) + Channel(p, 8) + Channel(p, 0)) / 3);
}

// Each channel toward the grey by m; alpha kept.
uint32_t MixGrey(uint32_t old, uint32_t grey, uint8_t m) {
  if (m == 255) return grey;
  uint32_t out = old & 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= uint32_t((Channel(old, shift) * (255 - m) + Channel(grey, 0) * m) / 255) << shift;
  return out;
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
  const int r = ch();
  const int g = ch();
  const int b = ch();
  return Argb(a, r, g, b);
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
  const int w = rng.Int(1, 420);
  const int h = rng.Int(1, 300);
  page.Resize(w, h);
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
    const int rectX = rng.Int(-200, page.Width());
    const int rectY = rng.Int(-200, page.Height());
    const int w = rng.Int(0, 500);
    const int h = rng.Int(0, 400);
    area.rect = NRECT(rectX, rectY, w, h);
    kind = rng.Int(0, 2);
    if (kind == 0) return;
    const int maskW = rng.Int(1, 450);
    const int maskH = rng.Int(1, 350);
    mask.Resize(maskW, maskH);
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
    // A few pixels or a few tiles, give or take a pixel or two.
    const auto maskOffset = [&] {
      const int steps = rng.Int(-3, 3);
      const int unit = rng.Chance(0.5) ? 1 : 128;
      return steps * unit + rng.Int(-2, 2);
    };
    if (kind == 2) do {
        area.maskOffsetX = maskOffset();
        area.maskOffsetY = maskOffset();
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
  return BlendPixelOverOpaque(old, now, m);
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
