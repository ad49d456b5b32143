/*
 * Converts packed pixels to and from hue-based colour models: HSV in doubles and in integers, and
 * HLS in doubles. The double versions use degrees for hue and 0 to 1 for the rest; the integer one
 * counts hue in tenths of a degree and saturation in thousandths, with value as a byte. A grey has
 * no hue and is reported as -1, which the double conversions back to RGB insist on when saturation
 * is 0. Results are written through StoreRgb.
 */
#include "image/ColorModel.h"

#include <cmath>

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

constexpr double kInv255 = 1.0 / 255.0;
constexpr double kInv60 = 1.0 / 60.0;

// A unit value stored as a byte: truncated, and held inside 0..255 so that
// values slightly outside the unit range cannot wrap around.
int UnitToByte(double x) { return TruncToByte(x * 255.0); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Keeps the alpha byte already in the pixel, so callers must pass an initialised one. Without the
// clamps a channel above 255 would spill into its neighbour.
void StoreRgb(Pixel32& pixel, int r, int g, int b) {
  pixel = (pixel & 0xFF000000u) | (uint32_t(Clamp(r, 0, 255)) << 16) |
          (uint32_t(Clamp(g, 0, 255)) << 8) | uint32_t(Clamp(b, 0, 255));
}

// The hue of the six-sector model: the maximum channel decides, red before
// green before blue on ties. Result in degrees [0, 360).
double HueFromChannels(double r, double g, double b, double hi, double d) {
  // Needs d above 0, so callers deal with greys first. Comparing doubles for equality works
  // because hi is an exact copy of one of the channels.
  double h;
  if (r == hi)
    h = (g - b) / d;
  else if (g == hi)
    h = (b - r) / d + 2.0;
  else
    h = (r - g) / d + 4.0;
  h *= 60.0;
  // Reds that lean towards blue come out negative: r 1, g 0, b 0.5 gives -0.5, then -30, and wraps
  // to 330.
  if (h < 0.0) h += 360.0;
  return h;
}

}  // namespace

bool RgbToHsv(Pixel32 pixel, double& hue, double& saturation, double& value) {
  const double r = RedOf(pixel) * kInv255, g = GreenOf(pixel) * kInv255,
               b = BlueOf(pixel) * kInv255;
  const double hi = std::fmax(r, std::fmax(g, b)), lo = std::fmin(r, std::fmin(g, b));
  value = hi;
  saturation = hi == 0.0 ? 0.0 : (hi - lo) / hi;
  if (saturation == 0.0) {
    hue = -1.0;
    return true;
  }
  hue = HueFromChannels(r, g, b, hi, hi - lo);
  return true;
}

bool HsvToRgb(double hue, double saturation, double value, Pixel32& pixel) {
  if (saturation == 0.0) {
    // A grey with a real hue is refused, and the pixel stays as it was.
    if (hue != -1.0) return false;
    const int c = UnitToByte(value);
    StoreRgb(pixel, c, c, c);
    return true;
  }
  // 360 is the same hue as 0; unfolded it would land in sector 6 and come out black.
  const double h = (hue == 360.0 ? 0.0 : hue) * kInv60;
  const double fl = std::floor(h);
  // A sector outside 0..5 (a negative or huge hue) gives black.
  const int i = (fl >= 0.0 && fl < 6.0) ? int(fl) : -1;
  const double f = h - fl;
  // p is the lowest channel, q the one falling across the sector and t the one rising. Hue 90 at
  // full saturation and value is halfway through sector 1, so q is 0.5 and the pixel gets 127,
  // 255, 0.
  const double p = value * (1.0 - saturation), q = value * (1.0 - saturation * f),
               t = value * (1.0 - saturation * (1.0 - f));
  double r = 0, g = 0, b = 0;
  switch (i) {
    case 0:
      r = value, g = t, b = p;
      break;
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    case 5:
      r = value, g = p, b = q;
      break;
    default:
      break;
  }
  StoreRgb(pixel, UnitToByte(r), UnitToByte(g), UnitToByte(b));
  return true;
}

bool RgbToHsvInt(Pixel32 pixel, int& hue, int& saturation, int& value) {
  const int r = RedOf(pixel), g = GreenOf(pixel), b = BlueOf(pixel);
  int hi = r > g ? r : g, lo = r < g ? r : g;
  if (b > hi) hi = b;
  if (b < lo) lo = b;
  value = hi;
  // The smallest difference, 1 in 255, still gives 3, so 0 here means all channels are equal and d
  // below cannot be 0.
  saturation = hi == 0 ? 0 : (hi - lo) * 1000 / hi;
  if (saturation == 0) {
    hue = -1;
    return true;
  }
  const int d = hi - lo;
  int h;
  // Each sector is 100 steps, and the factor 6 below makes it 600 tenths of a degree. For 255,
  // 128, 0 this gives 50, then a hue of 300, or 30 degrees.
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

bool HsvToRgbInt(int hue, int saturation, int value, Pixel32& pixel) {
  // Out-of-range inputs are held to their ranges so the channels cannot
  // leave 0..255.
  const int s = Clamp(saturation, 0, 1000), v = Clamp(value, 0, 255);
  // Unlike the double version, this takes any hue for a grey.
  if (s == 0) {
    StoreRgb(pixel, v, v, v);
    return true;
  }
  const int h = hue == 3600 ? 0 : hue;
  const int sector = h / 600;
  if (sector < 0 || sector > 5) {  // decided before f, which would overflow
    StoreRgb(pixel, 0, 0, 0);
    return true;
  }
  // Position inside the sector in thousandths, in steps of 10. Hue 300 gives 500; with s 1000 and
  // v 255, t is then 127, so 255, 128, 0 returns from a round trip as 255, 127, 0.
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

bool RgbToHls(Pixel32 pixel, double& hue, double& lightness, double& saturation) {
  const double r = RedOf(pixel) * kInv255, g = GreenOf(pixel) * kInv255,
               b = BlueOf(pixel) * kInv255;
  const double hi = std::fmax(r, std::fmax(g, b)), lo = std::fmin(r, std::fmin(g, b));
  lightness = (hi + lo) * 0.5;
  // Returning here also keeps black and white from dividing by 0 in the saturation below.
  if (hi == lo) {
    saturation = 0.0;
    hue = -1.0;
    return true;
  }
  const double d = hi - lo;
  saturation = lightness <= 0.5 ? d / (hi + lo) : d / (2.0 - hi - lo);
  hue = HueFromChannels(r, g, b, hi, d);
  return true;
}

// One channel as a function of hue: it climbs from m1 to m2 over the first 60 degrees, holds until
// 180, falls back by 240 and then stays at m1. Only one turn is added or removed, which is enough
// for a hue of 0 to 360 shifted by 120 either way.
double HlsValue(double m1, double m2, double hue) {
  if (hue > 360.0)
    hue -= 360.0;
  else if (hue < 0.0)
    hue += 360.0;
  if (hue < 60.0) return m1 + (m2 - m1) * hue * kInv60;
  if (hue < 180.0) return m2;
  if (hue < 240.0) return m1 + (m2 - m1) * (240.0 - hue) * kInv60;
  return m1;
}

bool HlsToRgb(double hue, double lightness, double saturation, Pixel32& pixel) {
  if (saturation == 0.0) {
    if (hue != -1.0) return false;
    const int c = UnitToByte(lightness);
    StoreRgb(pixel, c, c, c);
    return true;
  }
  const double l = lightness, s = saturation;
  // m2 is the highest channel and m1 the lowest, with lightness midway between them. Hue 120,
  // lightness 0.5 and saturation 1 give m2 1 and m1 0; red is then read at 240, green at 120 and
  // blue at 0, which makes pure green.
  const double m2 = l <= 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  StoreRgb(pixel, UnitToByte(HlsValue(m1, m2, hue + 120.0)), UnitToByte(HlsValue(m1, m2, hue)),
           UnitToByte(HlsValue(m1, m2, hue - 120.0)));
  return true;
}

}  // namespace gesk
