#pragma once

// The alpha-weighted 2 x 2 mean of 32-bit pixels (MeanPixel2x2) for a whole
// row of blocks, without a division per channel: each quotient is a multiply
// by the block's reciprocal and a shift, exact over every value a block can
// give. The widest vector path the processor has (SimdLevel) is taken.

#include <cstdint>

namespace gesk {

// out[i] = MeanPixel2x2 of a[2i], a[2i + 1], b[2i], b[2i + 1], for i < count.
void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count);

// The largest alpha sum of a block and the largest weighted channel sum.
inline constexpr int kMeanMaxSum = 4 * 255;

// ceil(2^31 / sum) for 1 <= sum <= kMeanMaxSum, 0 for 0.
uint32_t MeanReciprocal(int sum);

// floor(n / sum) as the rows compute it: (n * MeanReciprocal(sum)) >> 31.
// Equal to the division for 1 <= sum <= kMeanMaxSum and 0 <= n <= 255 * sum:
// with reciprocal * sum = 2^31 + e, 0 <= e < sum, the shifted product is
// n / sum + n * e / (sum * 2^31), and n * e < 255 * 1020 * 1020 < 2^31, so
// the excess stays below 1 / sum and never reaches the next whole number.
// A test walks the whole range.
inline int MeanQuotient(int n, int sum) {
  return static_cast<int>((static_cast<uint64_t>(n) * MeanReciprocal(sum)) >> 31);
}

}  // namespace gesk
