/*
 * Pins CrtRand to an exact sequence after CrtSrand(1), and checks that a large seed still gives
 * only values from 0 to kCrtRandMax.
 */
#include "base/CrtRandom.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CrtRandom, SequenceFromSeedOne) {
  CrtSrand(1);
  EXPECT_EQ(CrtRand(), 346);
  EXPECT_EQ(CrtRand(), 130);
  EXPECT_EQ(CrtRand(), 10982);
  EXPECT_EQ(CrtRand(), 1090);
}

TEST(CrtRandom, ValuesStayWithinFifteenBits) {
  CrtSrand(0xDEADBEEF);
  for (int i = 0; i < 100000; ++i) {
    int v = CrtRand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kCrtRandMax);
  }
}

}  // namespace
}  // namespace gesk
