/*
 * Checks how CQtScrollBar maps a range that includes the page onto QScrollBar, whose maximum is
 * the last reachable value. The adapter's maximum is therefore Qt's maximum plus the page. Canvas,
 * list and extreme ranges are tried, reading both sides.
 */
#include "view/qt/QtScrollBar.h"

#include <gtest/gtest.h>
#include <QScrollBar>

#include <climits>

#include "base/ScrollBarSetup.h"
#include "support/QtTestApp.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

TEST(CQtScrollBar, CanvasBarsRunFromZeroToMaximumLessPage) {
  CQtTestApp app;
  QScrollBar h(Qt::Horizontal), v(Qt::Vertical);
  h.hide();
  CQtScrollBar hBar(h), vBar(v);
  TViewDocument doc(1000, 500, 600, 400);
  doc.view.SetScrollBars(&hBar, &vBar);
  doc.Info().SetZoom(0.5);
  doc.view.UpdateScrollRange();
  EXPECT_EQ(h.minimum(), 0);
  // The zoomed canvas plus the view: 1000 * 0.5 + 600 = 1100, and 500 * 0.5 + 400 = 650
  // vertically. The middle value stands for no scroll, so 450 later gives 550 - 450 = 100.
  EXPECT_EQ(h.maximum(), 1100);
  EXPECT_EQ(h.pageStep(), 600);
  EXPECT_EQ(h.singleStep(), 16);
  EXPECT_EQ(h.value(), 550);
  EXPECT_FALSE(h.isHidden());
  EXPECT_EQ(hBar.Maximum(), 1700);
  EXPECT_EQ(hBar.LargeChange(), 32);
  EXPECT_EQ(v.maximum(), 650);
  EXPECT_EQ(v.value(), 325);
  // The user drags the bars.
  h.setValue(450);
  v.setValue(1000);  // held at 650
  doc.view.ScrollFromBars();
  EXPECT_EQ(doc.Info().GetScrollX(), 100);
  EXPECT_EQ(doc.Info().GetScrollY(), -325);
}

TEST(CQtScrollBar, ListSetUpAndClamping) {
  CQtTestApp app;
  QScrollBar q(Qt::Vertical);
  CQtScrollBar bar(q);
  SetupScrollBar(bar, 10, 20, 100);  // 200 pixels of rows in 100
  EXPECT_TRUE(q.isEnabled());
  EXPECT_EQ(q.maximum(), 99);
  EXPECT_EQ(q.pageStep(), 101);
  EXPECT_EQ(q.singleStep(), 6);
  SetScrollBarPosition(bar, 500);
  EXPECT_EQ(bar.Position(), 99);
  // The total stays 200, so the last position drops to 200 - 150 = 50.
  bar.SetPage(150);
  ClampScrollBarPosition(bar);
  EXPECT_EQ(q.value(), 50);
  SetupScrollBar(bar, 2, 20, 100);  // fits
  EXPECT_FALSE(q.isEnabled());
  EXPECT_EQ(q.value(), 0);
}

TEST(CQtScrollBar, TakesABarRunningToTheLargestInt) {
  CQtTestApp app;
  QScrollBar q(Qt::Horizontal);
  q.setRange(0, INT_MAX);
  q.setPageStep(600);
  CQtScrollBar bar(q);
  // Adding the page of 600 would overflow int, so the sum is held at INT_MAX.
  EXPECT_EQ(bar.Maximum(), INT_MAX);
  EXPECT_EQ(bar.Page(), 600);
}

}  // namespace
}  // namespace gesk
