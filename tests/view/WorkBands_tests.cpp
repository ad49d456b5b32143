#include "view/WorkBands.h"

#include <gtest/gtest.h>

#include <set>

namespace gesk {
namespace {

// Each band image serves one thread at a time: none is handed out twice
// while held, and one given back is taken again.
TEST(CWorkBands, ABandImageServesOneThreadAtATime) {
  CWorkBands bands;
  {
    CWorkBands::THeld none = bands.Take();
    EXPECT_FALSE(none);  // none provided
  }
  bands.Provide(2);
  std::set<const CReusedImage32*> held;
  {
    CWorkBands::THeld a = bands.Take();
    CWorkBands::THeld b = bands.Take();
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(&a.Image(), &b.Image());
    CWorkBands::THeld c = bands.Take();
    EXPECT_FALSE(c);  // both busy
    held = {&a.Image(), &b.Image()};
  }
  CWorkBands::THeld again = bands.Take();
  ASSERT_TRUE(again);
  EXPECT_TRUE(held.count(&again.Image()));
}

// A band's rows follow the setting, else about 256 KB of a row that wide.
TEST(CWorkBands, TheRowsFollowTheSettingElseTheCache) {
  CWorkBands bands;
  const struct {
    int setting, width, rows;
  } cases[] = {{0, 1024, 64}, {0, 4096, 16}, {0, 1 << 20, 8},
               {0, 0, 65536}, {5, 1024, 5},  {-1, 1024, 64}};
  for (const auto& c : cases) {
    bands.SetRows(c.setting);
    EXPECT_EQ(bands.Rows(c.width), c.rows) << c.setting << " at " << c.width;
  }
}

// Reserved, each thread's image holds a band of the widest work image.
TEST(CWorkBands, TheReserveHoldsABandPerThread) {
  CWorkBands bands;
  bands.Reserve(3, 2000);
  EXPECT_GE(bands.CapacityBytes(), int64_t(3) * 2000 * (bands.Rows(2000) + 3) * 4);
  bands.Reserve(3, 2000);  // no more threads, no more images
  CWorkBands::THeld a = bands.Take(), b = bands.Take(), c = bands.Take(), d = bands.Take();
  EXPECT_TRUE(a && b && c);
  EXPECT_FALSE(d);
}

}  // namespace
}  // namespace gesk
