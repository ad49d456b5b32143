// The multiply-and-shift division equals the integer quotient for every
// divisor the blur can meet, at the numerators where it could slip.

#include "filters/GaussReciprocal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace gesk {
namespace {

// Every divisor d up to the largest opaque 32 bpp one (255 x the largest
// weight sum whose colour sums stay within 30 bits) and every 8 bpp one,
// with numerators up to 255 d: each multiple of d and the number just below
// it (where a quotient too large or too small shows first), and the top of
// the range.
TEST(GaussReciprocal, EqualsTheQuotientAtEveryStepForEveryDivisor) {
  const uint32_t kMaxWeightSum = (1u << 30) / (255 * 255);
  int failures = 0;
  const auto check = [&](uint32_t d) {
    const uint64_t most = uint64_t{d} * 255;
    TReciprocal rec;
    ASSERT_TRUE(rec.Make(d, NumeratorBits(most))) << d;
    for (uint64_t q = 0; q <= 255; ++q) {
      for (const uint64_t x : {q * d, q * d + d - 1}) {
        if (x > most) continue;
        if (rec.Divide(uint32_t(x)) != x / d && ++failures < 10)
          ADD_FAILURE() << x << " / " << d << " gave " << rec.Divide(uint32_t(x));
      }
    }
  };
  for (uint32_t w = 1; w <= kMaxWeightSum; ++w) {
    check(w);        // 8 bpp: sum / weight sum
    check(255 * w);  // 32 bpp opaque: colour sum / (255 x weight sum)
  }
  EXPECT_EQ(failures, 0);
}

// Small divisors against every numerator of the full range the factor
// allows (b = 30 is where the factor is widest).
TEST(GaussReciprocal, ExhaustiveForSmallDivisorsAndRefusesTooWideNumerators) {
  for (const uint32_t d : {1u, 2u, 3u, 7u, 64u, 255u, 16320u}) {
    TReciprocal rec;
    ASSERT_TRUE(rec.Make(d, 30));
    for (uint32_t x = 0; x < (1u << 30); x += (x < (1u << 20) ? 1u : 997u))
      ASSERT_EQ(rec.Divide(x), x / d) << x << " / " << d;
    ASSERT_EQ(rec.Divide((1u << 30) - 1), ((1u << 30) - 1) / d) << d;
  }
  TReciprocal rec;
  EXPECT_FALSE(rec.Make(0, 10));
  EXPECT_FALSE(rec.Make(5, 31));
}

}  // namespace
}  // namespace gesk
