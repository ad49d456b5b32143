/*
 * Checks the foreground and background colours of CMangaControl and the ink values derived from
 * them: setting, swapping and resetting, with alpha forced to opaque.
 */
#include "document/MangaControl.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(CMangaControl, ColoursAndInkDensities) {
  CMangaControl control;
  EXPECT_EQ(control.GetForeColor(), 0xFF000000u);
  EXPECT_EQ(control.GetBackColor(), 0xFFFFFFFFu);
  control.SetForeColor(0x00123456);
  EXPECT_EQ(control.GetForeColor(), 0xFF123456u);
  struct Case {
    uint32_t color;
    int density, bit;
  };
  // Density is 255 minus the grey level, so 0x80 gives 127 and 0x7F gives 128. The bit turns to 1
  // between these two.
  for (Case c : {Case{0xFF808080, 127, 0}, Case{0xFF7F7F7F, 128, 1}, Case{0xFFFFFFFF, 0, 0},
                 Case{0xFF000000, 255, 1}}) {
    control.SetForeColor(c.color);
    EXPECT_EQ(control.GetForeDensity(), c.density) << std::hex << c.color;
    EXPECT_EQ(control.GetForeBit(), c.bit) << std::hex << c.color;
  }
  control.SetForeColor(0xFF102030);
  control.SetBackColor(0xFF405060);
  control.SwapColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF405060u);
  // The old foreground is now behind: (16 + 32 + 48) / 3 = 32, so its density is 223.
  EXPECT_EQ(control.GetBackDensity(), 255 - (0x10 + 0x20 + 0x30) / 3);
  control.SwapColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF102030u);
  EXPECT_EQ(control.GetBackColor(), 0xFF405060u);
  control.ResetColors();
  EXPECT_EQ(control.GetForeColor(), 0xFF000000u);
  EXPECT_EQ(control.GetBackColor(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gesk
