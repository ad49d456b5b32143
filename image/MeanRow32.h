#pragma once

// The alpha-weighted 2 x 2 mean of 32-bit pixels (MeanPixel2x2) for a whole
// row of blocks, without a division per channel.

#include <cstdint>

namespace gesk {

// floor(n / s) for 1 <= s <= 1020 (a sum of four alphas) and
// 0 <= n <= 255 * s, by a multiply with ceil(2^32 / s): the rounding error
// n * (ceil(2^32 / s) * s - 2^32) < 260100 * 1020 stays below 2^32, so the
// quotient is exact over that whole range.
int DivideByAlphaSum(int n, int s);

// out[i] = MeanPixel2x2 of a[2i], a[2i + 1], b[2i], b[2i + 1], for i < count.
void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count);

}  // namespace gesk
