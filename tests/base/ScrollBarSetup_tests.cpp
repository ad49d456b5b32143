/*
 * Checks with fixed numbers that the bar is enabled only when the rows are taller than the view,
 * and that positions stop at Maximum less Page.
 */
#include "base/ScrollBarSetup.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

TEST(SetupScrollBar, EnablesTheBarOnlyWhenTheRowsDoNotFit) {
  CHeadlessScrollBar bar;
  SetupScrollBar(bar, 10, 40, 300);
  EXPECT_TRUE(bar.Enabled());
  EXPECT_EQ(bar.Maximum(), 400);
  // A third of the 40-pixel row, rounded down.
  EXPECT_EQ(bar.SmallChange(), 13);
  EXPECT_EQ(bar.LargeChange(), 40);
  EXPECT_EQ(bar.Page(), 301);
  EXPECT_EQ(GetScrollBarPage(bar), 301);

  bar.SetPosition(99);
  SetupScrollBar(bar, 7, 40, 300);  // 280 pixels fit
  EXPECT_FALSE(bar.Enabled());
  EXPECT_EQ(bar.Position(), 0);

  // The product is 4,000,000,000; the total must not turn negative and disable the bar.
  SetupScrollBar(bar, 100000, 40000, 300);  // past what an int holds
  EXPECT_TRUE(bar.Enabled());
  EXPECT_GT(bar.Maximum(), 300);
}

TEST(SetScrollBarPosition, HoldsAtMaximumLessPageAndSkipsDisabledBars) {
  CHeadlessScrollBar bar;
  SetupScrollBar(bar, 10, 40, 300);
  SetScrollBarPosition(bar, 50);
  EXPECT_EQ(bar.Position(), 50);
  SetScrollBarPosition(bar, 1000);
  // 400 - 301 = 99 is the furthest position.
  EXPECT_EQ(bar.Position(), 99);
  ClampScrollBarPosition(bar);
  EXPECT_EQ(bar.Position(), 99);

  bar.SetEnabled(false);
  SetScrollBarPosition(bar, 10);
  EXPECT_EQ(bar.Position(), 99);
}

}  // namespace
}  // namespace gesk
