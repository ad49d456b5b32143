// The one-pixel rules of the colour filters: the HSV change and the colour
// balance.
#include "filters/ColorPixel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "image/BlendPixel.h"

namespace gesk {

namespace {

// Truncated toward zero; held where an int takes it (and the products with
// the channel values stay in range).
int TruncHeld(double v) { return v != v ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6)); }

// v x scale truncated as the exact product, not as the double it rounds to:
// a factor of 3 x 0.01 is stored just below 0.03 and gives 29 thousandths,
// although the rounded product is 30.
int TruncProduct(double v, int scale) {
  const double p = v * scale;
  const double rest = std::fma(v, double(scale), -p);  // p + rest is exact
  double t = std::trunc(p);
  if (t == p && p > 0 && rest < 0) t -= 1;
  if (t == p && p < 0 && rest > 0) t += 1;
  return TruncHeld(t);
}

}  // namespace

THsvShift MakeHsvShift(double hue, double saturation, double value) {
  THsvShift s;
  s.hue = TruncProduct(hue, 10);
  s.saturation = TruncProduct(saturation, 1000);
  s.value = TruncProduct(value, 1000);
  return s;
}

namespace {

// ceil(2^32 / d): n / d for 0 <= n and n x d < 2^32 is (n x r[d]) >> 32,
// exactly (the error of the rounded-up reciprocal stays below 1 / d).
struct TReciprocals {
  uint64_t r[256] = {};
  constexpr TReciprocals() {
    for (uint64_t d = 1; d < 256; ++d) r[d] = ((uint64_t{1} << 32) + d - 1) / d;
  }
};
constexpr TReciprocals kReciprocals;

inline int DivSmall(int n, int d) { return int((uint64_t(n) * kReciprocals.r[d]) >> 32); }

// Truncated toward zero, as C division does.
inline int DivSmallSigned(int n, int d) {
  const int q = DivSmall(n < 0 ? -n : n, d);
  return n < 0 ? -q : q;
}

// Which of (v, t, p, q) each sector of the hue gives red, green and blue.
constexpr uint8_t kSectorPick[6][3] = {{0, 1, 2}, {3, 0, 2}, {2, 0, 1},
                                       {2, 3, 0}, {1, 2, 0}, {0, 2, 3}};

// Each channel held inside 0..255, as the colour model stores them (only a
// hue turned below 0 takes a channel out of range).
inline uint32_t WithRgb(uint32_t pixel, int r, int g, int b) {
  return (pixel & 0xFF000000u) | uint32_t(std::clamp(r, 0, 255)) << 16 |
         uint32_t(std::clamp(g, 0, 255)) << 8 | uint32_t(std::clamp(b, 0, 255));
}

}  // namespace

// RgbToHsvInt, the shift and HsvToRgbInt in one, with the two divisions by
// a channel value done through reciprocals (the tests hold it to the three
// steps done one after the other).
uint32_t ShiftHsvPixel(uint32_t pixel, const THsvShift& shift) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
  const int d = hi - lo;
  const int v = std::clamp(hi * shift.value / 1000, 0, 255);
  if (d == 0) return WithRgb(pixel, v, v, v);  // a grey: no hue, saturation 0
  const int num = r == hi ? g - b : g == hi ? b - r : r - g;
  int hue = DivSmallSigned(num * 100, d) + (r == hi ? 0 : g == hi ? 200 : 400);
  hue *= 6;
  if (hue < 0) hue += 3600;
  hue += shift.hue;
  if (hue >= 3600) hue -= 3600;
  const int s = std::clamp(DivSmall(d * 1000, hi) * shift.saturation / 1000, 0, 1000);
  if (s == 0) return WithRgb(pixel, v, v, v);
  if (hue == 3600) hue = 0;
  const int sector = hue / 600;
  if (sector < 0 || sector > 5) return WithRgb(pixel, 0, 0, 0);
  const int f = (hue / 6) * 10 - sector * 1000;
  const int p = v * (1000 - s) / 1000;
  const int t = v * (1000 - (1000 - f) * s / 1000) / 1000;
  const int q = v * (1000 - f * s / 1000) / 1000;
  // Picked by selects rather than from an array on the stack: the array's
  // one wide store read back a lane at a time stalls every pixel.
  const auto choose = [v, t, p, q](int i) {
    int c = v;
    c = i == 1 ? t : c;
    c = i == 2 ? p : c;
    return i == 3 ? q : c;
  };
  const uint8_t* pick = kSectorPick[sector];
  return WithRgb(pixel, choose(pick[0]), choose(pick[1]), choose(pick[2]));
}

namespace {

// A step moves each channel by a rule of its own: the blend, add or subtract
// of the step's colour at the step's opacity. The six colours have channels
// of 0 or 255 only and the dialog's amounts give opacities up to 63
// ((128 x 255) >> 9), so the steps look their channels up in a table made
// from the pixel rules themselves; larger opacities call the rules.
constexpr int kTableOpacities = 64;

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

}  // namespace

struct TBalanceTable {
  uint8_t channel[3][kTableOpacities][2][256];  // mode, opacity, colour 0 / 255, old
};

const TBalanceTable& BalanceTable() {
  static const TBalanceTable table = [] {
    TBalanceTable t{};
    for (int mode = 0; mode < 3; ++mode)
      for (int o = 0; o < kTableOpacities; ++o)
        for (int c = 0; c < 2; ++c)
          for (uint32_t old = 0; old < 256; ++old)
            t.channel[mode][o][c][old] =
                uint8_t(BalanceRule(mode, 0xFF000000u | old, c ? 0xFF0000FFu : 0xFF000000u, o));
    return t;
  }();
  return table;
}

uint32_t BalancePixel(uint32_t pixel, const TBalanceSteps& steps, const TBalanceTable& table) {
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
  if (lightness <= 1 || lightness >= 254 || steps.count == 0) return pixel;
  const int w = 128 - std::abs(lightness - 128);
  for (int i = 0; i < steps.count; ++i) {
    const int o = (w * steps.amount[i]) >> 9;
    const uint32_t colour = steps.colour[i];
    if (o < kTableOpacities) {
      const auto& rows = table.channel[steps.mode][o];
      r = rows[(colour >> 16) & 1][r];
      g = rows[(colour >> 8) & 1][g];
      b = rows[colour & 1][b];
    } else {
      const uint32_t p = BalanceRule(steps.mode, WithRgb(pixel, r, g, b), colour, o);
      r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    }
  }
  return WithRgb(pixel, r, g, b);
}

TBalanceSteps MakeBalanceSteps(const TBalanceParams& params) {
  TBalanceSteps steps;
  steps.mode = params.mode;
  const struct {
    int amount;
    uint32_t colour;
  } all[6] = {{params.red, 0xFFFF0000u},   {params.yellow, 0xFFFFFF00u},
              {params.green, 0xFF00FF00u}, {params.cyan, 0xFF00FFFFu},
              {params.blue, 0xFF0000FFu},  {params.magenta, 0xFFFF00FFu}};
  if (params.mode < 0 || params.mode > 2) return steps;  // no colour changes
  for (const auto& step : all)
    if (step.amount > 0) {
      steps.amount[steps.count] = step.amount;
      steps.colour[steps.count++] = step.colour;
    }
  return steps;
}

void AdjustBalancePixel(uint32_t& pixel, const TBalanceParams& params) {
  pixel = BalancePixel(pixel, MakeBalanceSteps(params), BalanceTable());
}

}  // namespace gesk
