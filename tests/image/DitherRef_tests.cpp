/*
 * Checks that CDitherRef passes pixel queries to the object it was made from and falls back to a
 * fixed threshold when empty.
 */
#include "image/DitherRef.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

struct FakeDither {
  int calls = 0;
  int IsPixelOn(int x, int y, int grey) const {
    ++const_cast<FakeDither*>(this)->calls;
    return (x + y) % 2 == 0 && grey > 10;
  }
};

TEST(CDitherRef, ForwardsToTheSettings) {
  FakeDither d;
  const CDitherRef ref = d;
  EXPECT_TRUE(ref.IsPixelOn(2, 2, 11));
  EXPECT_FALSE(ref.IsPixelOn(2, 3, 255));
  EXPECT_FALSE(ref.IsPixelOn(2, 2, 10));
  // The count is read from d itself, so three calls show that ref refers to d and holds no copy.
  EXPECT_EQ(d.calls, 3);
  const CDitherRef copy = ref;
  EXPECT_TRUE(copy.IsPixelOn(0, 0, 200));
}

TEST(CDitherRef, EmptyThresholdsAtHalf) {
  const CDitherRef none;
  EXPECT_FALSE(none.IsPixelOn(0, 0, 127));
  EXPECT_TRUE(none.IsPixelOn(0, 0, 128));
}

}  // namespace
}  // namespace gesk
