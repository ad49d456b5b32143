#pragma once

// The alpha-weighted 2 x 2 mean of 32-bit pixels (MeanPixel2x2) for a whole
// row of blocks, without an integer division per channel.

#include <cstdint>

namespace gesk {

// floor(n / s) for 1 <= s <= 1020 (a sum of four alphas) and
// 0 <= n <= 255 * s, as a truncated float quotient: n and s are exact in a
// float, and a quotient that is not a whole number lies at least 1 / s from
// one, far more than the rounding error of at most 255 * 2^-24.
inline int DivideByAlphaSum(int n, int s) {
  return static_cast<int>(static_cast<float>(n) / static_cast<float>(s));
}

// out[i] = MeanPixel2x2 of a[2i], a[2i + 1], b[2i], b[2i + 1], for i < count.
void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count);

}  // namespace gesk
