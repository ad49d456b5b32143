#pragma once

// The integer bilinear weights of the resamplers: from the 8-bit fractions
// ax, ay of a 16.16 position, four weights that always sum to 255.

#include <cstdint>

namespace gesk {

struct TBilinearWeights {
  int w00;  // (x0, y0)
  int w10;  // (x0 + 1, y0)
  int w01;  // (x0, y0 + 1)
  int w11;  // (x0 + 1, y0 + 1)
};

constexpr TBilinearWeights BilinearWeights(int ax, int ay) {
  const int w00 = ((256 - ax) * (255 - ay)) >> 8;
  const int w10 = ((ax + 1) * (255 - ay)) >> 8;
  const int w01 = ((256 - ax) * ay) >> 8;
  return {w00, w10, w01, 255 - w00 - w10 - w01};
}

// Integer pixel and 8-bit fraction of a 16.16 position (floor for negative
// positions).
constexpr int FixedPixel(int64_t p) { return static_cast<int>(p >> 16); }
constexpr int FixedFraction(int64_t p) { return static_cast<int>((p >> 8) & 255); }

}  // namespace gesk
