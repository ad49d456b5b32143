/*
 * Checks that a stamp's offset is source minus target, fixed by the first press after a pick.
 */
#include "document/StampState.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(TStampState, TheFirstPressAfterPickingFixesTheOffset) {
  TStampState stamp;
  int32_t ox = 7, oy = 8;
  EXPECT_FALSE(stamp.PressTarget(50, 60, ox, oy));  // no source yet
  EXPECT_EQ(ox, 7);
  EXPECT_FALSE(stamp.IsStampOffsetPending());

  stamp.PickSource(100, 40);
  EXPECT_TRUE(stamp.IsStampOffsetPending());
  EXPECT_EQ(stamp.sourceSet, 1);
  EXPECT_TRUE(stamp.PressTarget(130, 10, ox, oy));
  // 100 - 130 is -30 and 40 - 10 is 30.
  EXPECT_EQ(ox, -30);
  EXPECT_EQ(oy, 30);
  EXPECT_EQ(stamp.targetX, 130);
  EXPECT_FALSE(stamp.IsStampOffsetPending());

  // With no new pick, a press returns false and keeps the offset and target.
  EXPECT_FALSE(stamp.PressTarget(0, 0, ox, oy));
  EXPECT_EQ(ox, -30);
  EXPECT_EQ(stamp.targetX, 130);
}

}  // namespace
}  // namespace gesk
