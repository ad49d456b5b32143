#pragma once

// Division by a divisor that stays the same over many pixels, as a multiply
// and a shift.
//
// For a divisor d >= 1 and numerators 0 <= x < 2^b, let L = ceil(log2 d),
// s = b + L and m = ceil(2^s / d). Then floor(x m / 2^s) = floor(x / d):
//   m = (2^s + e) / d for some 0 <= e < d, so
//   x m / 2^s = x / d + x e / (d 2^s), and 0 <= x e / (d 2^s) < x / 2^s
//   < 2^b / 2^s = 2^-L <= 1 / d.
//   Writing x = q d + r with 0 <= r <= d - 1, x / d lies in [q, q + (d - 1) / d],
//   so x m / 2^s lies in [q, q + 1): its floor is q.
// Since 2^(L-1) < d, m <= 2^(b+1); with b <= 30 the factor fits 32 bits and
// the product x m, below 2^61, fits 64.

#include <bit>
#include <cstdint>

namespace gesk {

struct TReciprocal {
  uint32_t factor = 0;
  int shift = 0;

  // False when b is above 30 or d is 0 (the caller divides then).
  bool Make(uint32_t d, int b) {
    if (d == 0 || b < 0 || b > 30) return false;
    const int l = std::bit_width(d - 1);  // ceil(log2 d), 0 for d = 1
    shift = b + l;
    const uint64_t p = uint64_t{1} << shift;
    factor = static_cast<uint32_t>((p + d - 1) / d);
    return true;
  }

  uint32_t Divide(uint32_t x) const {
    return static_cast<uint32_t>((uint64_t{x} * factor) >> shift);
  }
};

// The b of TReciprocal::Make for numerators up to and including most.
inline int NumeratorBits(uint64_t most) { return std::bit_width(most); }

}  // namespace gesk
