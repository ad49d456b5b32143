#include "image/FloatQuotient.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// Rounded division is monotonic in n, so it is exact for every n in range
// once it is at each whole quotient q * d and just below it, q * d - 1.
TEST(FloatQuotient, ExactOverTheWholeRange) {
  for (int d = 1; d <= 65535; ++d) {
    ASSERT_EQ(FloatQuotient(0, d), 0);
    for (int q = 1; q <= 255; ++q) {
      const int n = q * d;
      if (FloatQuotient(n - 1, d) != q - 1 || FloatQuotient(n, d) != q) FAIL() << n << " / " << d;
    }
  }
}

}  // namespace
}  // namespace gesk
