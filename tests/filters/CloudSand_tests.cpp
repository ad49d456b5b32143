#include "filters/CloudSand.h"

#include <gtest/gtest.h>

#include "base/CallLog.h"

namespace gesk {
namespace {

TEST(CloudSand, PatternsLeaveTheLayerAsItWas) {
  CCallLogScope scope;
  CImageTile32 tiles32;
  tiles32.Resize(200, 100);
  tiles32.SetPixel(5, 5, 0x80FF0000);
  CImageTile8 tiles8;
  tiles8.Resize(200, 100);
  TFilterArea area;
  area.rect = NRECT(0, 0, 200, 100);

  SetPatternSeed(1234);
  EXPECT_TRUE(CloudPattern32(&area, tiles32, 0xFF000000, 0xFFFFFFFF));
  EXPECT_TRUE(SandPattern32(&area, tiles32, 0xFF000000, 0xFFFFFFFF));
  EXPECT_TRUE(CloudPattern8(&area, tiles8, 0, 255));
  EXPECT_TRUE(SandPattern8(&area, tiles8, 0, 255));

  EXPECT_EQ(tiles32.GetPixel(5, 5), 0x80FF0000u);
  EXPECT_EQ(tiles32.GetPixel(6, 5), 0u);
  EXPECT_EQ(tiles8.GetPixel(5, 5), 0);
  EXPECT_EQ(StandInCalls().Calls().size(), 5u);
  EXPECT_EQ(StandInCalls().Last("SetPatternSeed")->args[0], 1234);
}

}  // namespace
}  // namespace gesk
