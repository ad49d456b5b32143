#pragma once

#include <bit>
#include <cstdint>

namespace gesk {

static_assert(std::endian::native == std::endian::little,
              "32-bit pixels are read as 0xAARRGGBB from B, G, R, A bytes");

// Exact floor(t / 255) for 0 <= t <= 65535, without a division.
constexpr int div255(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }

// d moved toward s by a / 255, rounded down.
constexpr int Mix(int d, int s, int a) { return div255(s * a + d * (255 - a)); }

// Channels of a 0xAARRGGBB pixel.
constexpr int PixB(uint32_t p) { return static_cast<int>(p & 0xFFu); }
constexpr int PixG(uint32_t p) { return static_cast<int>((p >> 8) & 0xFFu); }
constexpr int PixR(uint32_t p) { return static_cast<int>((p >> 16) & 0xFFu); }
constexpr int PixA(uint32_t p) { return static_cast<int>(p >> 24); }

constexpr uint32_t PackBGRA(int b, int g, int r, int a) {
  return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
         static_cast<uint32_t>(a) << 24;
}

constexpr uint32_t WithAlpha(uint32_t p, int a) {
  return (p & 0x00FFFFFFu) | static_cast<uint32_t>(a) << 24;
}

// The colour of s under the alpha of d.
constexpr uint32_t KeepAlpha(uint32_t d, uint32_t s) {
  return (d & 0xFF000000u) | (s & 0x00FFFFFFu);
}

// Applies f(targetChannel, sourceChannel) to R, G and B; the result carries
// the given alpha.
template <class F>
constexpr uint32_t MapRGB(uint32_t d, uint32_t s, int alpha, F f) {
  return PackBGRA(f(PixB(d), PixB(s)), f(PixG(d), PixG(s)), f(PixR(d), PixR(s)), alpha);
}

// Moves a channel toward its inverse by k / 255 (signed, truncated toward zero).
constexpr int InvertToward(int d, int k) { return d + k * (255 - 2 * d) / 255; }

}  // namespace gesk
