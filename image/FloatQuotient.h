#pragma once

// Exact integer quotients of the weighted means, by float division.

namespace gesk {

// floor(n / d) for whole numbers 1 <= d <= 65535 and 0 <= n <= 255 * d.
// Both are exact in a float and the division is correctly rounded, so the
// quotient (at most 255) is off by at most half an ulp, 2^-17; a quotient
// that is not whole lies at least 1 / d > 2^-17 below the next whole number,
// and truncation finds the floor. Vector code divides the same way.
inline int FloatQuotient(int n, int d) {
  return static_cast<int>(static_cast<float>(n) / static_cast<float>(d));
}

}  // namespace gesk
