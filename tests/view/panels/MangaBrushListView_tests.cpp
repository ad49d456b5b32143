/*
 * Drives the brush list through its public calls on a small in-memory brush vector: layout and hit
 * tests in both modes, reordering by right drag, selection by left click, and drawing into a fake
 * window. The fixture hands the view pointers to its vector and scroll bar, so the tests see
 * reordering directly in the vector and can edit brushes between Make and Draw. Free functions for
 * labels, kind colours and opacity are checked without a view.
 */
#include "view/panels/MangaBrushListView.h"

#include <gtest/gtest.h>

#include "platform/ScrollBar.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// The view is declared last and so destroyed first, before the vector and bar it was given.
struct BrushListFixture : ::testing::Test {
  void Make(int n, int w = 200, int h = 120) {
    brushes.assign(size_t(n), CBrushInfo());
    for (int i = 0; i < n; ++i) brushes[size_t(i)].name = "b" + std::to_string(i);
    view.Attach(&bar, 0, &brushes);
    view.SetPreviewEnabled(false);
    view.Resize(w, h, 60, 40);
  }
  std::vector<CBrushInfo> brushes;
  CHeadlessScrollBar bar;
  CMangaBrushListView view;
};

TEST_F(BrushListFixture, GridWrapsBeforeTheRightEdgeAndHitTestsCells) {
  struct {
    // A cell is 40 wide and must end before the right edge, so 120 holds two, not three; a width
    // of 40 still gets one.
    int width, perRow;
  } cases[] = {{120, 2}, {160, 3}, {200, 4}, {40, 1}};
  for (const auto& c : cases) {
    Make(10, c.width);
    EXPECT_EQ(view.PerRow(), c.perRow) << c.width;
  }
  Make(7, 120);  // 2 per row, 4 rows
  EXPECT_EQ(view.Rows(), 4);
  // Cells are 50 high: column 1, row 1, two per row, gives 1 * 2 + 1 = 3.
  EXPECT_EQ(view.HitTest(41, 51), 3);
  EXPECT_EQ(view.HitTest(80, 0), -1);    // column 2 of 2
  EXPECT_EQ(view.HitTest(41, 151), -1);  // after the last brush
  EXPECT_EQ(view.HitTest(0, 151), 6);
  bar.SetPosition(50);
  // Scrolled by 50, window y 1 is content y 51, the second row.
  EXPECT_EQ(view.HitTest(0, 1), 2);

  view.SetMode(1);
  view.UpdateScrollBar();
  bar.SetPosition(0);
  EXPECT_EQ(view.HitTest(150, 19), 0);
  // Mode 1 has one brush per 20-pixel row across the width, so y = 140 is row 7, past the last of
  // seven.
  EXPECT_EQ(view.HitTest(150, 20), 1);
  EXPECT_EQ(view.HitTest(0, 140), -1);
  // A refused mode is handed back while the current one stays.
  EXPECT_EQ(view.SetMode(2), 2);
  EXPECT_EQ(view.GetMode(), 1);
}

TEST_F(BrushListFixture, RightDragReordersAndSelectsTheTarget) {
  Make(7, 400);  // one row: brush i at x = 40 i
  view.MouseDown(5 * 40 + 5, 10, 1);
  EXPECT_TRUE(view.IsDragging());
  view.MouseMove(2 * 40 + 5, 10, 1);
  // The release point lies over brush 0, yet the target is 2: the last move decides it.
  const TBrushListResult r = view.MouseUp(0, 0, 1);
  EXPECT_EQ(r.changed, 1);
  EXPECT_EQ(r.index, 2);
  EXPECT_EQ(view.GetSelected(), 2);
  const char* order[] = {"b0", "b1", "b5", "b2", "b3", "b4", "b6"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(brushes[size_t(i)].name, order[i]) << i;

  // Onto itself: nothing moves, nothing reported.
  view.MouseDown(3 * 40, 10, 1);
  view.MouseMove(3 * 40 + 30, 40, 1);
  EXPECT_EQ(view.MouseUp(0, 0, 1).changed, 0);
  EXPECT_EQ(brushes[3].name, "b2");
  EXPECT_FALSE(view.IsDragging());
}

TEST_F(BrushListFixture, LeftClickSelectsOnceAndRendersThePreview) {
  Make(3, 400);
  view.SetPreviewEnabled(true);
  const TBrushListResult first = view.MouseDown(45, 10, 0);
  EXPECT_EQ(first.changed, 1);
  EXPECT_EQ(first.index, 1);
  EXPECT_EQ(view.GetSelected(), 1);
  uint32_t corner = view.Preview().GetPixel(0, 0);
  EXPECT_EQ(corner >> 24, 0xFFu);  // framed
  EXPECT_EQ(view.MouseDown(45, 10, 0).changed, 0);
  // 300 / 40 is column 7 of three brushes, and a miss keeps the selection.
  EXPECT_EQ(view.MouseDown(300, 10, 0).changed, 0);  // no cell
  EXPECT_EQ(view.GetSelected(), 1);
}

TEST(BrushListLabels, WidthLabelKindColourAndOpacity) {
  struct {
    double width;
    const char* label;
  } widths[] = {{123.45, "123"}, {12.34, "12.3"}, {100.0, "100"}, {99.99, "99.9"}, {3.0, "3"}};
  CBrushInfo b;
  for (const auto& w : widths) {
    b.width = w.width;
    EXPECT_EQ(BrushWidthLabel(b), w.label) << w.width;
  }
  EXPECT_EQ(BrushKindColour(kBrushPen), 0xFF303030u);
  EXPECT_EQ(BrushKindColour(kBrushWatercolorOld), BrushKindColour(kBrushWatercolor));
  EXPECT_EQ(BrushKindColour(kBrushProgram), 0xFFFF3A3Au);
  EXPECT_EQ(BrushKindColour(77), 0xFFFFFFFFu);
  // Brush files do not range-check alpha.
  struct {
    double alpha;
    int opacity;
  } alphas[] = {{0.5, 127}, {1.0, 255}, {3.0, 255}, {-2.0, 0}, {0.0, 0}};
  for (const auto& a : alphas) EXPECT_EQ(BrushOpacity(a.alpha), a.opacity) << a.alpha;
}

TEST_F(BrushListFixture, CellShowsTipsLabelAndKindSwatch) {
  Make(2, 200);
  brushes[0].width = 30;
  brushes[0].R = 30;
  brushes[1].kind = kBrushErase;
  brushes[1].width = 8;    // differs from R: red label
  brushes[1].alpha = 4.0;  // out of range: drawn opaque, not wrapped
  CFakeWindowSurface window(200, 120);
  view.Draw(window, false);
  EXPECT_EQ(window.PixelAt(20, 30), 0xFF808080u);  // outer disc (minR 0: no inner)
  EXPECT_EQ(window.PixelAt(3, 3), 0xFF303030u);    // pen swatch inside its frame
  EXPECT_EQ(window.PixelAt(40 + 20, 30), 0xFFC0C0C0u);
  EXPECT_EQ(window.PixelAt(40 + 20, 45), 0xFFA0A0A0u);  // eraser background
  bool red = false;
  // Searches the label's area, as the exact glyph pixels depend on the font.
  for (int y = 1; y < 12; ++y)
    for (int x = 40 + 12; x < 40 + 38; ++x) red |= window.PixelAt(x, y) == 0xFFFF0000u;
  EXPECT_TRUE(red);
  view.Draw(window, true);  // disabled: washed out
  EXPECT_NE(window.PixelAt(20, 30), 0xFF808080u);
}

}  // namespace
}  // namespace gesk
