/*
 * Pins how a filter region maps to a range of 128-pixel tiles, and the state of a filter area
 * nobody has filled in.
 */
#include "filters/FilterArea.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(GetFilterTileRange, CoversTheRegionWithTwoSpareTiles) {
  // Counts come from the size alone, rounded up to tiles plus two: height 129 gives 2 + 2 = 4, and
  // an empty rect still gives 2.
  const struct {
    NRECT rect;
    TTileRange range;
  } cases[] = {
      {NRECT(0, 0, 128, 128), {0, 0, 3, 3}},
      {NRECT(130, 260, 1, 129), {1, 2, 3, 4}},
      {NRECT(-50, -300, 100, 400), {0, -2, 3, 6}},  // truncation toward zero
      {NRECT(0, 0, 0, 0), {0, 0, 2, 2}},
  };
  for (const auto& c : cases) {
    const TTileRange r = GetFilterTileRange(c.rect);
    EXPECT_EQ(r.firstCol, c.range.firstCol);
    EXPECT_EQ(r.firstRow, c.range.firstRow);
    EXPECT_EQ(r.colCount, c.range.colCount);
    EXPECT_EQ(r.rowCount, c.range.rowCount);
  }
}

TEST(TFilterArea, StartsEmpty) {
  // Being const without an initializer, this compiles only while the type itself supplies its
  // defaults.
  const TFilterArea area;
  EXPECT_EQ(area.progress, nullptr);
  EXPECT_TRUE(area.rect.IsEmpty());
  EXPECT_EQ(area.mask, nullptr);
  EXPECT_EQ(area.maskOffsetX, 0);
  EXPECT_EQ(area.maskOffsetY, 0);
}

}  // namespace
}  // namespace gesk
