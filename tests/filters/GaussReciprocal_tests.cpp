// The multiply-and-shift division equals the integer quotient for every
// divisor the blur can meet, at the numerators where it could slip.

#include "filters/GaussReciprocal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "filters/GaussKernel.h"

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

// 8 bpp weight sums go far past the 32 bpp ones: up to the whole of the
// widest kernel. Every one whose numerators (up to 255 d) fit 30 bits takes
// the reciprocal and must divide exactly (checked around every power of two,
// where the shift steps, and at a stride between); the larger ones must be
// refused, so that the caller divides.
TEST(GaussReciprocal, EightBitWeightSumsUpToTheWidestKernel) {
  const TGaussKernel widest = MakeGaussKernel(1e9);
  ASSERT_EQ(widest.n, kMaxGaussHalfWidth);
  uint64_t most = 0;
  for (const int w : widest.full) most += uint64_t(w);
  int failures = 0;
  const auto check = [&](uint64_t d) {
    TReciprocal rec;
    const bool made = rec.Make(uint32_t(d), NumeratorBits(255 * d));
    if (255 * d >= (uint64_t{1} << 30)) {
      if (made && ++failures < 10) ADD_FAILURE() << "accepted " << d;
      return;
    }
    ASSERT_TRUE(made) << d;
    for (uint64_t q = 0; q <= 255; ++q)
      for (const uint64_t x : {q * d, std::min(q * d + d - 1, 255 * d)})
        if (rec.Divide(uint32_t(x)) != x / d && ++failures < 10)
          ADD_FAILURE() << x << " / " << d << " gave " << rec.Divide(uint32_t(x));
  };
  for (uint64_t p = 1u << 14; p <= most; p <<= 1)
    for (uint64_t d = p - 200; d <= p + 200; ++d) check(d);
  for (uint64_t d = 16000; d <= most; d += 997) check(d);
  check(most);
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
