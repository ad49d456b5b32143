// Scroll-bar set-up against a plain model of its arithmetic, over random
// list sizes and positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "base/ScrollBarSetup.h"

namespace gesk {
namespace {

TEST(ScrollBarSetupReference, RandomListsMatchTheModel) {
  std::mt19937 rng(1505);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  CHeadlessScrollBar bar;
  for (int i = 0; i < 5000; ++i) {
    const int count = pick(0, 200), unit = pick(1, 120), visible = pick(0, 6000);
    const int before = bar.Position();
    SetupScrollBar(bar, count, unit, visible);
    const int total = count * unit;
    if (visible < total) {
      ASSERT_TRUE(bar.Enabled()) << i;
      ASSERT_EQ(bar.Maximum(), total) << i;
      ASSERT_EQ(bar.SmallChange(), unit / 3) << i;
      ASSERT_EQ(bar.LargeChange(), unit) << i;
      ASSERT_EQ(bar.Page(), visible + 1) << i;
      // The position itself is the bar's to keep within its range.
      ASSERT_LE(bar.Position(), std::min(before, total - (visible + 1))) << i;
      ASSERT_GE(bar.Position(), 0) << i;
    } else {
      ASSERT_FALSE(bar.Enabled()) << i;
      ASSERT_EQ(bar.Position(), 0) << i;
    }
    const int last = bar.Maximum() - bar.Page();
    const int wanted = pick(0, 30000);
    const int was = bar.Position();
    SetScrollBarPosition(bar, wanted);
    ASSERT_EQ(bar.Position(), bar.Enabled() ? std::min(wanted, last) : was) << i;
    ClampScrollBarPosition(bar);
    ASSERT_LE(bar.Position(), std::max(last, 0)) << i;
  }
}

}  // namespace
}  // namespace gesk
