#include "view/panels/MangaPaletteView.h"

#include <gtest/gtest.h>

#include "platform/ScrollBar.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

std::vector<CMangaPalette> Colours(int n) {
  std::vector<CMangaPalette> list;
  for (int i = 0; i < n; ++i)
    list.push_back({0xFF000000u | uint32_t(i * 0x10203), std::to_string(i)});
  return list;
}

struct PaletteFixture : ::testing::Test {
  void Make(int n, int w, int h = 60, int offsetY = 0) {
    palette = Colours(n);
    view.Setup(&bar, offsetY, &palette);
    view.Resize(w, h);
  }
  std::vector<CMangaPalette> palette;
  CHeadlessScrollBar bar;
  CMangaPaletteView view;
};

TEST_F(PaletteFixture, CellsWrapBeforeTheRightEdge) {
  struct {
    int count, width, columns, rows;
  } cases[] = {{20, 100, 7, 3}, {7, 100, 7, 1}, {8, 100, 7, 2}, {3, 100, 3, 1}, {5, 20, 1, 5}};
  for (const auto& c : cases) {
    Make(c.count, c.width);
    EXPECT_EQ(view.Columns(), c.columns) << c.count << " in " << c.width;
    EXPECT_EQ(view.Rows(), c.rows) << c.count << " in " << c.width;
  }
  Make(20, 100);
  // Column 6 starts at 84; x = 98 lies past the seventh column.
  EXPECT_EQ(view.HitTest(84, 0), 6);
  EXPECT_EQ(view.HitTest(98, 0), -1);
  EXPECT_EQ(view.HitTest(0, 14), 7);
  EXPECT_EQ(view.HitTest(13, 42), -1);      // row 3 does not exist
  EXPECT_EQ(view.HitTest(14 * 6, 28), -1);  // past the last entry (19)
  EXPECT_EQ(view.HitTest(14 * 5, 28), 19);
  // Left of or above the grid is outside, not the end of the row before.
  EXPECT_EQ(view.HitTest(-3, 20), -1);
  EXPECT_EQ(view.HitTest(3, -1), -1);
}

TEST_F(PaletteFixture, HitTestFollowsScrollAndOffset) {
  Make(70, 100, 30, 8);  // 10 rows of 140 pixels in a 30-pixel window
  EXPECT_TRUE(bar.Enabled());
  bar.SetPosition(28);
  EXPECT_EQ(view.HitTest(0, 8), 14);
  EXPECT_EQ(view.HitTest(15, 8 + 13), 15);
}

TEST_F(PaletteFixture, RightDragMovesAnEntryAndShiftsTheOthers) {
  Make(8, 200);
  const auto before = palette;
  EXPECT_EQ(view.MouseDown(2 * 14 + 3, 3, true).action, 0);
  EXPECT_TRUE(view.IsDragging());
  view.MouseMove(5 * 14 + 3, 3);
  const TPaletteResult r = view.MouseUp();
  EXPECT_EQ(r.action, 1);
  EXPECT_EQ(r.index, 5);
  const int order[] = {0, 1, 3, 4, 5, 2, 6, 7};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(palette[size_t(i)].color, before[size_t(order[i])].color) << i;
    EXPECT_EQ(palette[size_t(i)].name, before[size_t(order[i])].name) << i;
  }
  EXPECT_FALSE(view.IsDragging());

  // Back the other way, and a release on the pressed cell.
  view.MouseDown(5 * 14, 0, true);
  view.MouseMove(2 * 14, 0);
  EXPECT_EQ(view.MouseUp().index, 2);
  EXPECT_EQ(palette[2].color, before[2].color);
  view.MouseDown(3 * 14, 0, true);
  view.MouseMove(3 * 14 + 5, 5);
  const TPaletteResult same = view.MouseUp();
  EXPECT_EQ(same.action, 2);
  EXPECT_EQ(same.extra, 3);

  // A right press outside any cell starts nothing; the release answers nothing.
  view.MouseDown(150, 40, true);
  EXPECT_FALSE(view.IsDragging());
  view.MouseMove(0, 0);
  EXPECT_EQ(view.MouseUp().action, 0);
  // A left press chooses the entry.
  const TPaletteResult left = view.MouseDown(14, 0, false);
  EXPECT_EQ(left.action, 1);
  EXPECT_EQ(left.index, 1);
  EXPECT_FALSE(view.IsDragging());
}

TEST_F(PaletteFixture, SelectionByColourAndDeletion) {
  Make(5, 200);
  palette[3].color = palette[1].color;
  view.SelectColour(palette[1].color);
  EXPECT_EQ(view.GetSelectedIndex(), 1);
  view.SelectColour(0x12345678);  // not in the palette: the selection stays
  EXPECT_EQ(view.GetSelectedIndex(), 1);
  view.Select(9);
  EXPECT_EQ(view.GetSelectedIndex(), 1);

  view.DeleteSelected();
  EXPECT_EQ(palette.size(), 4u);
  EXPECT_EQ(palette[1].name, "2");
  EXPECT_EQ(view.GetSelectedIndex(), -1);
  EXPECT_FALSE(view.HasSelection());
  // Nothing selected: deleting leaves every entry.
  view.DeleteSelected();
  EXPECT_EQ(palette.size(), 4u);
  EXPECT_EQ(palette[0].name, "0");
}

TEST_F(PaletteFixture, DrawsSwatchesAndMarksAtTheOffset) {
  Make(10, 100, 40, 6);
  view.Select(1);
  view.SetHover(2);
  CFakeWindowSurface window(100, 50);
  view.Draw(window);
  EXPECT_EQ(window.PixelAt(7, 6 + 7), palette[0].color);  // inside cell 0
  EXPECT_EQ(window.PixelAt(14 + 7, 6 + 7), palette[1].color);
  EXPECT_EQ(window.PixelAt(0, 0), 0xFF000000u);  // above the offset: still black
  const uint32_t selectedEdge = window.PixelAt(14 + 7, 6);
  const uint32_t hoverEdge = window.PixelAt(28 + 7, 6);
  EXPECT_GT(int(selectedEdge >> 16 & 0xFF), int(selectedEdge >> 8 & 0xFF));
  EXPECT_GT(int(hoverEdge >> 16 & 0xFF), int(hoverEdge >> 8 & 0xFF));
}

}  // namespace
}  // namespace gesk
