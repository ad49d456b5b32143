/*
 * Checks that hit flags are counted per axis against a shared threshold, and what a reset clears.
 */
#include "image/SampleHits.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TSampleHits, CountsFlagsAgainstTheThreshold) {
  TSampleHits hits;
  EXPECT_EQ(hits.threshold, 1);
  EXPECT_EQ(hits.keyX, -99999);
  EXPECT_FALSE(hits.EnoughX());
  hits.bankX[3] = 1;
  hits.bankY[19] = 1;
  EXPECT_TRUE(hits.EnoughX());
  hits.threshold = 2;
  EXPECT_FALSE(hits.EnoughX());
  hits.bankX[4] = 7;  // any non-zero flag counts
  EXPECT_TRUE(hits.EnoughX());
  // Y still has one flag against a threshold of 2; X flags don't count towards it.
  EXPECT_FALSE(hits.EnoughY());

  hits.keyX = 5;
  hits.lastY = 9;
  hits.Reset();
  EXPECT_EQ(hits.keyX, -99999);
  EXPECT_EQ(hits.lastY, -99999);
  EXPECT_EQ(hits.threshold, 2);
  // Reset keeps the threshold at 2, so lower it to 1, where even one leftover flag would fail the
  // checks below.
  hits.threshold = 1;
  EXPECT_FALSE(hits.EnoughX());
  EXPECT_FALSE(hits.EnoughY());
}

}  // namespace
}  // namespace gesk
