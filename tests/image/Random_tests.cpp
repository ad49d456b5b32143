/*
 * Checks the random helpers built on CrtRand, whose state is shared by the whole sequence, so a
 * test reseeds before it draws.
 */
#include "image/Random.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/CrtRandom.h"

namespace gesk {
namespace {

TEST(Random, ReseedDrawsOneValueThatIsNotUsed) {
  ReseedRandom(1);  // 346 is drawn and dropped
  EXPECT_EQ(CrtRand(), 130);
  ReseedRandom(1);
  // The same draw of 130, scaled by 32767, the largest value drawn, so exactly 1.0 can occur.
  EXPECT_DOUBLE_EQ(RandomUnit(), 130.0 / 32767.0);
}

TEST(Random, UnitStaysInsideZeroToOne) {
  ReseedRandom(12345);
  double lo = 1, hi = 0;
  for (int i = 0; i < 200000; ++i) {
    const double u = RandomUnit();
    lo = std::fmin(lo, u);
    hi = std::fmax(hi, u);
  }
  EXPECT_GE(lo, 0.0);
  EXPECT_LE(hi, 1.0);
  EXPECT_LT(lo, 0.001);
  EXPECT_GT(hi, 0.999);
}

TEST(Random, GaussianHasTheAskedSpread) {
  ReseedRandom(7);
  const int n = 20000;
  double sum = 0, sumSq = 0;
  for (int i = 0; i < n; ++i) {
    const double g = RandomGaussian(10.0, 2.0);
    sum += g;
    sumSq += g * g;
  }
  // The spread is the root of the mean square minus the squared mean. With 20000 draws the mean
  // strays by about 0.014, well within 0.1.
  const double mean = sum / n, sd = std::sqrt(sumSq / n - mean * mean);
  EXPECT_NEAR(mean, 10.0, 0.1);
  EXPECT_NEAR(sd, 2.0, 0.1);
  // The same seed gives the same values.
  ReseedRandom(3);
  const double first = RandomGaussian(0, 1);
  ReseedRandom(3);
  EXPECT_EQ(RandomGaussian(0, 1), first);
}

}  // namespace
}  // namespace gesk
