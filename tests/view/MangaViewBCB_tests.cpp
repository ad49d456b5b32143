/*
 * These tests check the link between a view's scroll offset and its two scroll bars.
 * UpdateScrollRange derives range and page from canvas size, zoom and view size,
 * UpdateScrollPosition moves the bars to match the scroll, and ScrollFromBars reads them back into
 * it. The range has to be set before positions mean anything, and both bars must be attached
 * before any of this takes effect.
 */
#include "view/MangaViewBCB.h"

#include <gtest/gtest.h>

#include "support/ViewDocument.h"

namespace gesk {
namespace {

struct TBars {
  CHeadlessScrollBar h, v;
};

TEST(CMangaViewBCB, RangeLetsTheCanvasLeaveTheViewOnEitherSide) {
  TViewDocument doc(1000, 500, 600, 400);
  TBars bars;
  bars.h.SetVisible(false);
  doc.view.SetScrollBars(&bars.h, &bars.v);
  doc.Info().SetZoom(0.5);
  doc.view.UpdateScrollRange();
  // The range is the zoomed canvas plus a view's width on both sides: 500 + 2 * 600 = 1700. Scroll
  // 0 sits midway along the travel, (1700 - 600) / 2 = 550; vertically, (1050 - 400) / 2 = 325.
  EXPECT_EQ(bars.h.Maximum(), 1700);
  EXPECT_EQ(bars.h.Page(), 600);
  EXPECT_EQ(bars.h.LargeChange(), 32);
  EXPECT_EQ(bars.h.SmallChange(), 16);
  EXPECT_EQ(bars.h.Position(), 550);
  EXPECT_TRUE(bars.h.Visible());
  EXPECT_EQ(bars.v.Maximum(), 1050);
  EXPECT_EQ(bars.v.Page(), 400);
  EXPECT_EQ(bars.v.Position(), 325);
}

// The window creates its bars disabled with nothing to scroll; they must
// take input once the view gives them a range.
TEST(CMangaViewBCB, SettingTheRangeEnablesTheBars) {
  TViewDocument doc(1000, 500, 600, 400);
  TBars bars;
  for (CHeadlessScrollBar* bar : {&bars.h, &bars.v}) {
    bar->SetEnabled(false);
    bar->SetMaximum(0);
  }
  bars.v.SetVisible(false);
  doc.view.SetScrollBars(&bars.h, &bars.v);
  doc.view.UpdateScrollRange();
  EXPECT_TRUE(bars.h.Enabled());
  EXPECT_TRUE(bars.v.Enabled());
  EXPECT_TRUE(bars.v.Visible());
  EXPECT_EQ(bars.h.Maximum(), 2200);
}

// Position is the middle of the travel minus the scroll, so the two run in opposite directions:
// scroll 100 gives 550 - 100 = 450, and -50 gives 325 + 50 = 375.
TEST(CMangaViewBCB, BarsAndScrollConvertBothWays) {
  // (scroll, expected bar position) of a 1000 x 500 canvas at zoom 0.5 in
  // a 600 x 400 view; positions run from 0 to 1100 and 650.
  struct Case {
    double sx, sy;
    int px, py;
  } cases[] = {{0, 0, 550, 325}, {100, -50, 450, 375}, {550, 325, 0, 0}, {-550, -325, 1100, 650}};
  for (const Case& c : cases) {
    TViewDocument doc(1000, 500, 600, 400);
    TBars bars;
    doc.view.SetScrollBars(&bars.h, &bars.v);
    doc.Info().SetZoom(0.5);
    doc.view.UpdateScrollRange();
    doc.Info().SetScroll(c.sx, c.sy);
    doc.view.UpdateScrollPosition();
    EXPECT_EQ(bars.h.Position(), c.px);
    EXPECT_EQ(bars.v.Position(), c.py);
    // Overwrites the scroll with unrelated numbers, so the values checked next can only have come
    // from the bars.
    doc.Info().SetScroll(1234, 5678);
    doc.view.ScrollFromBars();
    EXPECT_EQ(doc.Info().GetScrollX(), c.sx);
    EXPECT_EQ(doc.Info().GetScrollY(), c.sy);
  }
}

TEST(CMangaViewBCB, FarScrollAndLargeZoomStayInRange) {
  TViewDocument doc(32760, 32760, 1920, 1080);
  TBars bars;
  doc.view.SetScrollBars(&bars.h, &bars.v);
  doc.Info().SetZoom(64);
  doc.view.UpdateScrollRange();
  EXPECT_EQ(bars.h.Maximum(), 32760 * 64 + 2 * 1920);
  // These scrolls exceed what an int holds, so they must be limited to the travel before
  // conversion. A large positive scroll ends at 0 and a large negative one at maximum minus page;
  // the vertical bar gets the opposite sign to cover both ends at once.
  for (double s : {1e300, -1e300, 3e9, -3e9}) {
    doc.Info().SetScroll(s, -s);
    doc.view.UpdateScrollPosition();
    EXPECT_EQ(bars.h.Position(), s > 0 ? 0 : bars.h.Maximum() - 1920) << s;
    EXPECT_EQ(bars.v.Position(), s < 0 ? 0 : bars.v.Maximum() - 1080) << s;
  }
}

TEST(CMangaViewBCB, NothingHappensUntilBothBarsAreSet) {
  TViewDocument doc(1000, 500, 600, 400);
  TBars bars;
  doc.view.SetScrollBars(&bars.h, nullptr);
  doc.view.SetSize(600, 400);
  doc.view.UpdateScrollPosition();
  doc.view.ScrollFromBars();
  // With one bar missing, the attached one keeps its initial maximum of 100 even after a resize.
  EXPECT_EQ(bars.h.Maximum(), 100);
  EXPECT_EQ(doc.Info().GetScrollX(), 0);
  // SetSize resizes and sets the range.
  doc.view.SetScrollBars(&bars.h, &bars.v);
  doc.view.SetSize(301, 200);
  // The odd width 301 counts as 302 in both page and range, giving 1000 + 604 = 1604.
  EXPECT_EQ(bars.h.Page(), 302);
  EXPECT_EQ(bars.h.Maximum(), 1000 + 2 * 302);
}

}  // namespace
}  // namespace gesk
