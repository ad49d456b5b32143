#pragma once

// The 16.16 fixed point of the resamplers and their integer bilinear
// weights: from the 8-bit fractions ax, ay of a position (bits 8..15 of its
// 16.16 coordinates), four weights that always sum to 255; and the
// alpha-weighted mix of 32-bit pixels under them.

#include <cstdint>

#include "image/BlendMath.h"

namespace gesk {

struct TBilinearWeights {
  int w00;  // (x0, y0)
  int w10;  // (x0 + 1, y0)
  int w01;  // (x0, y0 + 1)
  int w11;  // (x0 + 1, y0 + 1)

  // The weights at the 16.16 position (x, y).
  static constexpr TBilinearWeights At(int64_t x, int64_t y);
};

constexpr TBilinearWeights BilinearWeights(int ax, int ay) {
  const int w00 = ((256 - ax) * (255 - ay)) >> 8;
  const int w10 = ((ax + 1) * (255 - ay)) >> 8;
  const int w01 = ((256 - ax) * ay) >> 8;
  return {w00, w10, w01, 255 - w00 - w10 - w01};
}

// A double in 16.16 fixed point, truncated; NaN gives 0 and magnitudes are
// held within 1e9 pixels so that stepping across any image stays in range.
// B, G and R of a pixel spread into 16-bit lanes of a 64-bit word, so that
// one multiply weights all three.
constexpr uint64_t SpreadBGR(uint32_t p) {
  return (p & 0xFFu) | (uint64_t(p & 0xFF00u) << 8) | (uint64_t(p & 0xFF0000u) << 16);
}

// Bilinear mix of four pixels, each channel (sum of weight x channel + 510)
// >> 8; the lanes cannot carry, as a weighted sum is at most 65535. The
// result is opaque.
constexpr uint32_t MixFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                           const TBilinearWeights& w) {
  constexpr uint64_t kRound = 510 | (uint64_t(510) << 16) | (uint64_t(510) << 32);
  const uint64_t s = w.w00 * SpreadBGR(a) + w.w10 * SpreadBGR(b) + w.w01 * SpreadBGR(c) +
                     w.w11 * SpreadBGR(d) + kRound;
  return static_cast<uint32_t>((s >> 8) & 0xFF) | static_cast<uint32_t>((s >> 24) & 0xFF) << 8 |
         static_cast<uint32_t>((s >> 40) & 0xFF) << 16 | 0xFF000000u;
}

constexpr int64_t ToFixed16(double v) {
  constexpr double kLimit = 1e9;
  if (!(v > -kLimit)) return v != v ? 0 : static_cast<int64_t>(-kLimit * 65536);
  if (v > kLimit) v = kLimit;
  return static_cast<int64_t>(v * 65536);
}

// Integer pixel and 8-bit fraction of a 16.16 position (floor for negative
// positions).
constexpr int FixedPixel(int64_t p) { return static_cast<int>(p >> 16); }
constexpr int FixedFraction(int64_t p) { return static_cast<int>((p >> 8) & 255); }

constexpr TBilinearWeights TBilinearWeights::At(int64_t x, int64_t y) {
  return BilinearWeights(FixedFraction(x), FixedFraction(y));
}

// The alpha-weighted mix of 32-bit pixels: each adds its colour in
// proportion to weight x alpha, so blending toward a transparent neighbour
// lowers the alpha without darkening. Nothing but transparent pixels gives 0.
class TAlphaWeightedMix {
 public:
  constexpr void Add(uint32_t p, int weight) {
    const int c = PixA(p) * weight;
    s_ += c;
    b_ += int64_t(c) * PixB(p);
    g_ += int64_t(c) * PixG(p);
    r_ += int64_t(c) * PixR(p);
  }
  constexpr uint32_t Pixel() const {
    if (s_ == 0) return 0;
    return PackBGRA(static_cast<int>(b_ / s_), static_cast<int>(g_ / s_), static_cast<int>(r_ / s_),
                    static_cast<int>(s_ / 255));
  }

 private:
  int64_t s_ = 0, b_ = 0, g_ = 0, r_ = 0;
};

}  // namespace gesk
