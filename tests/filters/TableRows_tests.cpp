/*
 * Checks the row functions that map pixels through lookup tables, on short arrays with no tiles
 * involved. Expected values follow integer division that rounds down.
 */
#include "filters/TableRows.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TLookupTable Inverted() {
  TLevelParams p;
  p.outLow = 255;
  p.outHigh = 0;
  TLookupTable t;
  BuildLevelsTable(p, t);
  return t;
}

TEST(TableRows, HomogenizeKeepsZeroAndMaskBlendsTowardTable) {
  TLookupTable t;
  BuildHomogenizeTable(200, t);
  uint8_t row[4] = {0, 1, 100, 255};
  ApplyTableRow8(row, 4, t);
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 200);
  EXPECT_EQ(row[2], 200);
  EXPECT_EQ(row[3], 200);

  const TLookupTable inv = Inverted();
  uint8_t values[4] = {10, 10, 10, 10};
  const uint8_t mask[4] = {0, 255, 128, 1};
  ApplyTableRow8Masked(values, mask, 4, inv);
  EXPECT_EQ(values[0], 10);
  EXPECT_EQ(values[1], 245);
  // (31360 + 1270) / 255 rounds down to 127.
  EXPECT_EQ(values[2], (128 * 245 + 127 * 10) / 255);
  // 2785 / 255 rounds down to 10, so a mask of 1 leaves this value unchanged.
  EXPECT_EQ(values[3], (245 + 254 * 10) / 255);
}

TEST(TableRows, ThirtyTwoBitRowMapsColourAndKeepsAlpha) {
  TLookupTable r, g, b;
  BuildChannelScaleTable(0, r);
  BuildLevelsTable(TLevelParams{}, g);
  b = Inverted();
  uint32_t row[2] = {0x80112233u, 0x00FFFFFFu};
  ApplyTablesRow32(row, 2, r, g, b);
  // Red 0x11 is scaled to 0, green 0x22 passes unchanged, and blue 0x33 inverts to 0xCC.
  EXPECT_EQ(row[0], 0x800022CCu);
  EXPECT_EQ(row[1], 0x0000FF00u);  // alpha 0 keeps its alpha, colour still mapped
}

}  // namespace
}  // namespace gesk
