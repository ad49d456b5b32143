// Hue/saturation/value and colour balance of 32-bit tiles.
#include "filters/ColorFilters.h"

#include <algorithm>
#include <cstdlib>

#include "filters/PixelWalk32.h"
#include "image/BlendPixel.h"
#include "image/ColorModel.h"

namespace gesk {

namespace {

// Truncated toward zero; held where an int takes it (and the products with
// the channel values stay in range).
int TruncHeld(double v) { return v != v ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6)); }

}  // namespace

THsvShift MakeHsvShift(double hue, double saturation, double value) {
  THsvShift s;
  s.hue = TruncHeld(hue * 10);
  s.saturation = TruncHeld(saturation * 1000);
  s.value = TruncHeld(value * 1000);
  return s;
}

uint32_t ShiftHsvPixel(uint32_t pixel, const THsvShift& shift) {
  int hue = 0, s = 0, v = 0;
  RgbToHsvInt(pixel, hue, s, v);
  if (hue != -1) {
    hue += shift.hue;
    if (hue >= 3600) hue -= 3600;
  }
  s = std::clamp(s * shift.saturation / 1000, 0, 1000);
  v = std::clamp(v * shift.value / 1000, 0, 255);
  HsvToRgbInt(hue, s, v, pixel);
  return pixel;
}

void FilterHSV32(const TFilterArea* area, CImageTile32& image, double hue, double saturation,
                 double value) {
  const THsvShift shift = MakeHsvShift(hue, saturation, value);
  WalkPixels32(
      area, image, false, [&shift](uint32_t p) { return ShiftHsvPixel(p, shift); },
      [](uint32_t old, uint32_t now, uint8_t m) { return BlendPixelOverOpaque(old, now, m); });
}

void AdjustBalancePixel(uint32_t& pixel, const TBalanceParams& params) {
  const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  const int lightness = (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
  if (lightness <= 1 || lightness >= 254) return;
  const int w = 128 - std::abs(lightness - 128);
  const struct {
    int amount;
    uint32_t colour;
  } steps[6] = {{params.red, 0xFFFF0000u},   {params.yellow, 0xFFFFFF00u},
                {params.green, 0xFF00FF00u}, {params.cyan, 0xFF00FFFFu},
                {params.blue, 0xFF0000FFu},  {params.magenta, 0xFFFF00FFu}};
  for (const auto& step : steps) {
    if (step.amount <= 0) continue;
    const int o = (w * step.amount) >> 9;
    switch (params.mode) {
      case 0:
        pixel = BlendPixelOverOpaque(pixel, step.colour, o);
        break;
      case 1:
        pixel = AddPixelScaled(pixel, step.colour, o);
        break;
      case 2:
        pixel = SubtractPixelScaled(pixel, step.colour, o);
        break;
      default:
        break;
    }
  }
}

void FilterBalance32(const TFilterArea* area, CImageTile32& image, const TBalanceParams& params) {
  WalkPixels32(
      area, image, true,
      [&params](uint32_t p) {
        AdjustBalancePixel(p, params);
        return p;
      },
      [](uint32_t old, uint32_t now, uint8_t m) { return BlendPixelOverOpaque(old, now, m); });
}

}  // namespace gesk
