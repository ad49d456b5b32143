// The colour filters of 32-bit tiles: hue/saturation/value, colour balance
// and the two monochrome filters, pixel by pixel and along the three mask
// paths of the tile walk.

#include "filters/ColorFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "filters/MonoFilters.h"
#include "image/BlendPixel.h"
#include "image/ColorModel.h"
#include "image/PixelValue.h"

namespace gesk {
namespace {

uint32_t Hsv(uint32_t pixel, double h, double s, double v) {
  return ShiftHsvPixel(pixel, MakeHsvShift(h, s, v));
}

TEST(FilterHSV32, PixelCases) {
  const struct {
    uint32_t in;
    double h, s, v;
    uint32_t out;
  } cases[] = {
      {0xFFFF0000u, 180, 1, 1, 0xFF00FFFFu},  // red turns cyan
      {0xFF808080u, 180, 1, 1, 0xFF808080u},  // a grey has no hue to turn
      {0x40FF0000u, 180, 1, 1, 0x4000FFFFu},  // alpha kept
      {0xFFFF0000u, 0, 2, 1, 0xFFFF0000u},    // saturation held at 1000
      {0xFFC80000u, 0, 1, 2, 0xFFFF0000u},    // value 200 doubled is held at 255
      {0xFF00FF00u, 360, 1, 1, 0xFF00FF00u},  // a whole turn
      {0xFF404040u, 90, 1, 2, 0xFF808080u},   // grey brightened stays grey
  };
  for (const auto& c : cases)
    EXPECT_EQ(Hsv(c.in, c.h, c.s, c.v), c.out) << std::hex << c.in << " h " << c.h;
}

TEST(FilterHSV32, FactorsAreTruncatedNotRounded) {
  // Truncated, not rounded (the dialog's 3 % giving 29 is in the reference test).
  EXPECT_EQ(MakeHsvShift(0, 0.02999, 1).saturation, 29);
  EXPECT_EQ(MakeHsvShift(0, 100 * 0.01, 1).saturation, 1000);
  EXPECT_EQ(MakeHsvShift(12.37, 1, 0.5).hue, 123);
  EXPECT_EQ(MakeHsvShift(0, 1, 0.5).value, 500);
}

// The three steps one after the other, as the colour model gives them.
uint32_t HsvByTheModel(uint32_t pixel, const THsvShift& shift) {
  int hue = 0, s = 0, v = 0;
  RgbToHsvInt(pixel, hue, s, v);
  if (hue != -1) {
    hue += shift.hue;
    if (hue >= 3600) hue -= 3600;
  }
  HsvToRgbInt(hue, std::clamp(s * shift.saturation / 1000, 0, 1000),
              std::clamp(v * shift.value / 1000, 0, 255), pixel);
  return pixel;
}

TEST(FilterHSV32, OnePassEqualsTheColourModelsSteps) {
  CrtSrand(7);
  const double shifts[][3] = {{0, 1, 1},         {180, 1, 1},     {359, 2, 2}, {360, 0.01, 0.01},
                              {45.5, 0.37, 1.9}, {300, 1.5, 0.5}, {-30, 1, 1}, {1000, 3, 3}};
  for (const auto& sh : shifts) {
    const THsvShift shift = MakeHsvShift(sh[0], sh[1], sh[2]);
    for (int i = 0; i < 60000; ++i) {
      uint32_t p = uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2 ^ uint32_t(CrtRand());
      if (i % 7 == 0) p = (p & 0xFF000000u) | (p & 0xFF) * 0x010101u;  // greys
      ASSERT_EQ(ShiftHsvPixel(p, shift), HsvByTheModel(p, shift))
          << std::hex << p << " shift " << sh[0] << "," << sh[1] << "," << sh[2];
    }
  }
}

uint32_t Balanced(uint32_t pixel, TBalanceParams p) {
  AdjustBalancePixel(pixel, p);
  return pixel;
}

TEST(AdjustBalancePixel, MidGreyTakesRedAtOpacity63AndTheExtremesStay) {
  TBalanceParams red;
  red.red = 255;
  EXPECT_EQ(Balanced(0xFF808080u, red), 0xFF9F6060u);  // (159, 96, 96)
  EXPECT_EQ(Balanced(0xFF808080u, red), BlendPixelOverOpaque(0xFF808080u, 0xFFFF0000u, 63));
  // Lightness 1 and 254 and above are left.
  for (uint32_t p : {0xFF020000u, 0xFF000000u, 0xFFFFFDFDu, 0xFFFFFFFFu})
    EXPECT_EQ(Balanced(p, red), p) << std::hex << p;
  // Lightness 2 is changed (w = 2, opacity (2 x 255) >> 9 = 0: only the
  // mid tones move visibly).
  EXPECT_EQ(Balanced(0xFF040000u, red), 0xFF040000u);
  TBalanceParams add = red, sub = red;
  add.mode = 1;
  sub.mode = 2;
  EXPECT_EQ(Balanced(0xFF808080u, add), AddPixelScaled(0xFF808080u, 0xFFFF0000u, 63));
  EXPECT_EQ(Balanced(0xFF808080u, sub), SubtractPixelScaled(0xFF808080u, 0xFFFF0000u, 63));
  // Subtracting red takes only from the red channel.
  EXPECT_EQ(Balanced(0xFF808080u, sub) & 0x00FFFFu, 0x8080u);
  EXPECT_LT(Balanced(0xFF808080u, sub) >> 16 & 0xFF, 0x80u);
}

TEST(AdjustBalancePixel, TheColoursApplyInTurnWithTheWeightOfTheUnchangedPixel) {
  TBalanceParams p;
  p.cyan = 200;
  p.yellow = 100;
  p.magenta = 40;
  const uint32_t in = 0xFF603020u;  // L = (0x60 + 0x20) / 2 = 64, w = 64
  uint32_t want = in;
  want = BlendPixelOverOpaque(want, 0xFFFFFF00u, (64 * 100) >> 9);
  want = BlendPixelOverOpaque(want, 0xFF00FFFFu, (64 * 200) >> 9);
  want = BlendPixelOverOpaque(want, 0xFFFF00FFu, (64 * 40) >> 9);
  EXPECT_EQ(Balanced(in, p), want);
}

// The steps by the pixel rules, one after the other.
uint32_t BalanceByTheRules(uint32_t pixel, const TBalanceParams& p) {
  const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
  const int l = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
  if (l <= 1 || l >= 254) return pixel;
  const int w = 128 - std::abs(l - 128);
  const std::pair<int, uint32_t> steps[] = {{p.red, 0xFFFF0000u},   {p.yellow, 0xFFFFFF00u},
                                            {p.green, 0xFF00FF00u}, {p.cyan, 0xFF00FFFFu},
                                            {p.blue, 0xFF0000FFu},  {p.magenta, 0xFFFF00FFu}};
  for (const auto& [amount, colour] : steps) {
    if (amount <= 0) continue;
    const int o = (w * amount) >> 9;
    pixel = p.mode == 0   ? BlendPixelOverOpaque(pixel, colour, o)
            : p.mode == 1 ? AddPixelScaled(pixel, colour, o)
            : p.mode == 2 ? SubtractPixelScaled(pixel, colour, o)
                          : pixel;
  }
  return pixel;
}

TEST(AdjustBalancePixel, EqualsThePixelRulesForEveryModeAndAmount) {
  CrtSrand(8);
  for (int i = 0; i < 3000; ++i) {
    TBalanceParams p;
    int* amounts[6] = {&p.red, &p.yellow, &p.green, &p.cyan, &p.blue, &p.magenta};
    for (int* a : amounts) *a = CrtRand() % 3 == 0 ? 0 : CrtRand() % 600 - 40;  // some past 255
    p.mode = CrtRand() % 4;
    for (int k = 0; k < 40; ++k) {
      const uint32_t px =
          uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2 ^ uint32_t(CrtRand());
      ASSERT_EQ(Balanced(px, p), BalanceByTheRules(px, p)) << std::hex << px << " mode " << p.mode;
    }
  }
}

TEST(FilterMono32, LumaAndAverageOfPureGreen) {
  CImageTile32 image;
  image.Resize(4, 1);
  const TFilterArea area{nullptr, NRECT(0, 0, 4, 1), nullptr, 0, 0};
  image.SetPixel(0, 0, 0xFF00FF00u);
  image.SetPixel(1, 0, 0x00123456u);  // transparent: left alone
  FilterMonoLuma32(&area, image);
  EXPECT_EQ(image.GetPixel(0, 0), 0xFF959595u);  // 149
  EXPECT_EQ(image.GetPixel(1, 0), 0x00123456u);
  image.SetPixel(0, 0, 0x8000FF00u);
  FilterMonoAverage32(&area, image);
  EXPECT_EQ(image.GetPixel(0, 0), 0x80555555u);  // 85, alpha kept
  EXPECT_EQ(image.GetPixel(1, 0), 0x00123456u);
}

// Each filter beside a plain per-pixel rule over all three mask paths, on
// an image whose edge tiles are partly outside it.
struct TFilterCase {
  const char* name;
  std::function<void(const TFilterArea&, CImageTile32&)> run;
  std::function<uint32_t(uint32_t)> pixel;
  bool keepsTransparent;  // unmasked: pixels with alpha 0 stay
  bool monoBlend;         // masked: channel mix instead of the alpha-weighted blend
};

uint32_t MixGrey(uint32_t old, uint32_t grey, int m) {
  if (m == 255) return grey;
  uint32_t out = old & 0xFF000000u;
  for (int s : {0, 8, 16})
    out |= uint32_t(((old >> s & 0xFF) * (255 - m) + (grey & 0xFF) * m) / 255) << s;
  return out;
}

TEST(ColorFilters, MaskPathsMatchThePerPixelRule) {
  TBalanceParams bal;
  bal.red = 180;
  bal.green = 60;
  bal.cyan = 30;
  bal.magenta = 255;
  bal.mode = 0;
  TBalanceParams balAdd = bal;
  balAdd.mode = 1;
  TBalanceParams balPast = bal;  // past the dialog's amounts: pixel by pixel
  balPast.blue = 700;
  balPast.mode = 2;
  const THsvShift shift = MakeHsvShift(75, 1.4, 0.8);
  const std::vector<TFilterCase> cases = {
      {"hsv", [](const TFilterArea& a, CImageTile32& t) { FilterHSV32(&a, t, 75, 1.4, 0.8); },
       [&](uint32_t p) { return ShiftHsvPixel(p, shift); }, false, false},
      {"balance", [&](const TFilterArea& a, CImageTile32& t) { FilterBalance32(&a, t, bal); },
       [&](uint32_t p) { return Balanced(p, bal); }, true, false},
      {"balance add",
       [&](const TFilterArea& a, CImageTile32& t) { FilterBalance32(&a, t, balAdd); },
       [&](uint32_t p) { return Balanced(p, balAdd); }, true, false},
      {"balance past 255",
       [&](const TFilterArea& a, CImageTile32& t) { FilterBalance32(&a, t, balPast); },
       [&](uint32_t p) { return Balanced(p, balPast); }, true, false},
      {"luma", [](const TFilterArea& a, CImageTile32& t) { FilterMonoLuma32(&a, t); },
       [](uint32_t p) { return (p & 0xFF000000u) | uint32_t(LumaOfPixel(p)) * 0x010101u; }, true,
       true},
      {"average", [](const TFilterArea& a, CImageTile32& t) { FilterMonoAverage32(&a, t); },
       [](uint32_t p) { return (p & 0xFF000000u) | uint32_t(AverageOfBGR(p)) * 0x010101u; }, true,
       true},
  };
  constexpr int kW = 300, kH = 200;
  CImageTile32 source;
  source.Resize(kW, kH);
  CImageTile8 mask;
  mask.Resize(kW + 40, kH + 40);
  CrtSrand(56);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (x >= 256 && y >= 128) continue;  // one edge tile stays missing
      uint32_t a = uint32_t(CrtRand() % 4 == 0 ? 0 : CrtRand() % 3 == 0 ? CrtRand() & 0xFF : 255);
      const uint32_t rgb = uint32_t(CrtRand()) << 9 ^ uint32_t(CrtRand());
      source.SetPixel(x, y, a << 24 | (rgb & 0xFFFFFF));
    }
  for (int y = 0; y < kH + 40; ++y)
    for (int x = 0; x < kW + 40; ++x)
      if (x > 20 && y > 10 && x < 260) mask.SetPixel(x, y, uint8_t(CrtRand() % 3 ? CrtRand() : 0));
  const struct {
    bool masked;
    int ox, oy;
  } paths[] = {{false, 0, 0}, {true, 0, 0}, {true, 37, -5}, {true, -64, 3}};
  // One thread and every core the machine has (the walks share tile rows
  // out), and each vector width the machine has, give the same pixels.
  for (const TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    for (const int threads : {1, 0})
      for (const TFilterCase& c : cases)
        for (const auto& path : paths) {
          if (int(level) > int(MachineSimdLevel())) continue;
          SetSimdCap(level);
          SetThreadCap(threads);
          SCOPED_TRACE(std::string(c.name) + " masked " + std::to_string(path.masked) + " at " +
                       std::to_string(path.ox) + " threads " + std::to_string(threads) + " " +
                       SimdLevelName(level));
          CImageTile32 image;
          image.Assign(source);
          TFilterArea area;
          area.rect = NRECT(0, 0, kW, kH);
          if (path.masked)
            area.mask = &mask, area.maskOffsetX = path.ox, area.maskOffsetY = path.oy;
          c.run(area, image);
          EXPECT_FALSE(image.HasTile(2, 1));
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              const uint32_t old = source.GetPixel(x, y);
              uint32_t want = old;
              if (!source.TileAtPixel(x, y)) {
                want = 0;
              } else if (!path.masked) {
                if (!(c.keepsTransparent && (old >> 24) == 0)) want = c.pixel(old);
              } else {
                const int m = mask.GetPixel(x + path.ox, y + path.oy);
                if (m != 0 && (old >> 24) != 0)
                  want = c.monoBlend ? MixGrey(old, c.pixel(old), m)
                                     : BlendPixelOverOpaque(old, c.pixel(old), m);
              }
              ASSERT_EQ(image.GetPixel(x, y), want) << x << "," << y;
            }
        }
  SetThreadCap(0);
  ClearSimdCap();
}

}  // namespace
// The grey filters on every opaque colour once, on each vector width the
// machine has: the luma and the channel mean of each equal the pixel rules,
// and a transparent pixel is kept.
TEST(MonoFilters, EveryColourMatchesThePixelRules) {
  CImageTile32 source;
  source.Resize(4096, 4097);
  for (uint32_t i = 0; i < (1u << 24); ++i)
    source.SetPixel(int(i & 4095), int(i >> 12), 0xFF000000u | i);
  source.SetPixel(0, 4096, 0x00123456);
  TFilterArea area;
  area.rect = NRECT(0, 0, 4096, 4097);
  for (const TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    for (const bool luma : {true, false}) {
      if (int(level) > int(MachineSimdLevel())) continue;
      SetSimdCap(level);
      CImageTile32 image;
      image.Assign(source);
      if (luma)
        FilterMonoLuma32(&area, image);
      else
        FilterMonoAverage32(&area, image);
      for (uint32_t i = 0; i < (1u << 24); ++i) {
        const uint32_t p = 0xFF000000u | i;
        const uint32_t grey = uint32_t(luma ? LumaOfPixel(p) : AverageOfBGR(p));
        ASSERT_EQ(image.GetPixel(int(i & 4095), int(i >> 12)), 0xFF000000u | grey * 0x010101u)
            << std::hex << i << (luma ? " luma " : " average ") << SimdLevelName(level);
      }
      EXPECT_EQ(image.GetPixel(0, 4096), 0x00123456u);
    }
  ClearSimdCap();
}

}  // namespace gesk
