#pragma once

#include <cstdint>
#include <cstdlib>

#include "image/BlendMath.h"

namespace gesk {

// A 32-bit pixel is 0xAARRGGBB with straight alpha; in memory its bytes read
// B, G, R, A. An 8-bit pixel is one byte, a 1-bit pixel the low bit of a byte.
using Pixel32 = uint32_t;
using Pixel8 = uint8_t;
using Pixel1 = uint8_t;

// Byte offsets of the channels inside a 32-bit pixel in memory.
inline constexpr int kChannelB = 0;
inline constexpr int kChannelG = 1;
inline constexpr int kChannelR = 2;
inline constexpr int kChannelA = 3;

constexpr Pixel32 MakePixel32(uint32_t value) { return value; }
constexpr Pixel8 MakePixel8(uint8_t value) { return value; }
constexpr Pixel1 MakePixel1(uint8_t value) { return value; }

// The channels, as PixA .. PixB of the blending code read them.
constexpr int AlphaOf(Pixel32 p) { return PixA(p); }
constexpr int RedOf(Pixel32 p) { return PixR(p); }
constexpr int GreenOf(Pixel32 p) { return PixG(p); }
constexpr int BlueOf(Pixel32 p) { return PixB(p); }

// Perceived brightness 0..255. The weights add up to 65535, so white is 255.
constexpr int LumaOfBGR(int b, int g, int r) {
  const int luma = (19595 * r + 38469 * g + 7471 * b) / 65535;
  return luma > 255 ? 255 : luma;
}
// The pixel is given by the address of its B, G, R(, A) bytes.
constexpr int LumaOfBGR(const uint8_t* bgr) { return LumaOfBGR(bgr[0], bgr[1], bgr[2]); }
constexpr int LumaOfPixel(const uint8_t* bgra) { return LumaOfBGR(bgra); }
constexpr int LumaOfPixel(Pixel32 p) { return LumaOfBGR(BlueOf(p), GreenOf(p), RedOf(p)); }

constexpr int AverageOfBGR(const uint8_t* bgr) { return (bgr[0] + bgr[1] + bgr[2]) / 3; }
constexpr int AverageOfBGR(Pixel32 p) { return (BlueOf(p) + GreenOf(p) + RedOf(p)) / 3; }

// Ink for 8- and 1-bit targets: how dark the colour is (alpha ignored).
constexpr int InkDensity(Pixel32 colour) { return 255 - AverageOfBGR(colour); }
constexpr bool IsDarkColour(Pixel32 colour) { return AverageOfBGR(colour) < 128; }

constexpr int LightnessOfBGR(const uint8_t* bgr) {
  const int b = bgr[0], g = bgr[1], r = bgr[2];
  int hi = r > g ? r : g, lo = r < g ? r : g;
  if (b > hi) hi = b;
  if (b < lo) lo = b;
  return (hi + lo) >> 1;
}

// Squared distance of the colour channels; alpha is ignored.
constexpr int ColorDistanceSq(Pixel32 p, Pixel32 q) {
  const int dr = RedOf(p) - RedOf(q), dg = GreenOf(p) - GreenOf(q), db = BlueOf(p) - BlueOf(q);
  return dr * dr + dg * dg + db * db;
}

// Summed channel difference (alpha included) scaled to 1..255; 0 only for
// identical pixels, so any change at all gives at least 1.
constexpr int ColorDifference(Pixel32 p, Pixel32 q) {
  const auto absd = [](int a, int b) { return a > b ? a - b : b - a; };
  const int s = absd(AlphaOf(p), AlphaOf(q)) + absd(RedOf(p), RedOf(q)) +
                absd(GreenOf(p), GreenOf(q)) + absd(BlueOf(p), BlueOf(q));
  if (s == 0) return 0;
  const int d = s / 3;
  return d == 0 ? 1 : (d > 255 ? 255 : d);
}

constexpr bool IsColorBlack(Pixel32 p) { return (p & 0x00FFFFFFu) == 0; }

}  // namespace gesk
