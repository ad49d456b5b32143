// Plain models of how the panel lists lay out their cells, hit-test the
// pointer, pick drop rows and move entries, run against the views on seeded
// random sizes, counts, scroll positions and pointers.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/ScrollBar.h"
#include "view/panels/MangaBrushListView.h"
#include "view/panels/MangaPaletteView.h"
#include "view/panels/MangaTextureView.h"
#include "view/panels/PanelDrawing.h"
#include "view/panels/TileImage.h"

namespace gesk {
namespace {

// Integer division rounding down, so that a point left of or above a grid
// never lands in its first column or row.
int Floor(int a, int b) {
  // C++ division rounds toward zero, so -1 / 14 gives 0; with a remainder and unlike signs the
  // quotient is lowered to -1.
  int q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct RefGrid {
  int columns = 0, rows = 0;
};

// Cells placed one after the other: after a cell at x the next goes to
// x + cell while x + 2 cell is below the width, else a new row starts.
RefGrid RefLayout(int count, int cell, int width) {
  // For 9 cells of 50 in width 200, x goes 0, 50, 100 and then wraps because 100 + 100 < 200
  // fails: three columns and three rows. The columns are counted until the first wrap, so a single
  // short row has as many columns as cells, and a very narrow width still gives one. A wrap after
  // the last cell adds no row.
  RefGrid g;
  if (count <= 0) return g;
  int x = 0, breaks = 0;
  bool broke = false;
  for (int i = 0; i < count; ++i) {
    if (!broke) g.columns = i + 1;
    if (x + 2 * cell < width) {
      x += cell;
    } else {
      x = 0;
      broke = true;
      if (i + 1 < count) ++breaks;
    }
  }
  g.rows = 1 + breaks;
  return g;
}

int RefGridHit(const RefGrid& g, int cellW, int cellH, int count, int x, int gy) {
  // gy is already in grid coordinates, with the scroll added and the offset taken off. The column
  // is checked before the index is formed; otherwise a point right of the grid would land on the
  // first cells of the next row. The last check covers the empty places of a partly filled last
  // row.
  int column = Floor(x, cellW);
  if (column >= g.columns) return -1;
  int row = Floor(gy, cellH);
  if (row >= g.rows) return -1;
  if (column < 0 || row < 0) return -1;
  int index = column + row * g.columns;
  if (index < 0 || index >= count) return -1;
  return index;
}

TEST(PanelListReference, PaletteGridAndHitTestsMatchTheModel) {
  // The fixed seed repeats the same cases on each run with the same standard library, and the run
  // number in the message finds the failing one.
  std::mt19937 rng(2602);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int run = 0; run < 400; ++run) {
    int count = pick(0, 60), w = pick(1, 200), h = pick(1, 120), off = pick(0, 30);
    std::vector<CMangaPalette> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) palette[size_t(i)].color = 0xFF000000u | uint32_t(i);
    CHeadlessScrollBar bar;
    CMangaPaletteView view;
    view.Setup(&bar, off, &palette);
    view.Resize(w, h);
    view.Render();
    bar.SetPosition(pick(0, 300));
    // The position is read back instead of reusing the requested value, because the bar decides
    // what position it really takes.
    const int scroll = bar.Position();
    RefGrid g = RefLayout(count, 14, w);
    ASSERT_EQ(view.Columns(), g.columns) << count << " in " << w;
    ASSERT_EQ(view.Rows(), g.rows) << count << " in " << w;
    for (int k = 0; k < 50; ++k) {
      int x = pick(-30, w + 30), y = pick(-30, h + 60);
      ASSERT_EQ(view.HitTest(x, y), RefGridHit(g, 14, 14, count, x, scroll + y - off))
          << run << ": " << x << "," << y;
    }
  }
}

TEST(PanelListReference, BrushGridAndListHitTestsMatchTheModel) {
  std::mt19937 rng(2603);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int run = 0; run < 300; ++run) {
    int count = pick(0, 40), w = pick(1, 300), h = pick(1, 200), top = pick(0, 30);
    std::vector<CBrushInfo> brushes(static_cast<size_t>(count));
    CHeadlessScrollBar bar;
    CMangaBrushListView view;
    view.SetPreviewEnabled(false);
    view.Attach(&bar, top, &brushes);
    const int mode = pick(0, 1);
    view.SetMode(mode);
    view.Resize(w, h, 20, 20);
    view.Render(false);
    view.UpdateScrollBar();
    bar.SetPosition(pick(0, 400));
    const int scroll = bar.Position();
    RefGrid g = RefLayout(count, 40, w);
    if (mode == 0) {
      ASSERT_EQ(view.PerRow(), g.columns) << count << " in " << w;
      // The brush grid counts every row end, one after the last cell too,
      // and adds one: an exactly filled grid scrolls one empty row further.
      int x = 0, ends = 0;
      for (int i = 0; i < count; ++i) {
        if (x + 80 < w)
          x += 40;
        else
          x = 0, ++ends;
      }
      // For 6 brushes in width 125 there are three columns and two row ends, so Rows() is 3 while
      // the model grid has 2 rows. With no brushes it is 1. Hit tests are not affected, because an
      // index in the extra row is not below the count.
      ASSERT_EQ(view.Rows(), ends + 1) << count << " in " << w;
    }
    for (int k = 0; k < 40; ++k) {
      int x = pick(-50, w + 50), y = pick(-50, h + 80);
      int expected;
      if (mode == 0) {
        expected = RefGridHit(g, 40, 50, count, x, scroll + y - top);
      } else {
        int b = scroll + y - top;
        // The sign is tested before dividing, since -5 / 20 is 0 and would hit the first row. x
        // plays no part in list mode, so a pointer beside the list still finds its row.
        expected = b < 0 ? -1 : b / 20;
        if (expected >= count) expected = -1;
      }
      ASSERT_EQ(view.HitTest(x, y), expected) << run << " mode " << mode << ": " << x << "," << y;
    }
  }
}

TEST(PanelListReference, TextureModesHitTestLikeTheModel) {
  std::mt19937 rng(2604);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int run = 0; run < 60; ++run) {
    int count = pick(0, 30), w = pick(1, 260), h = pick(1, 100), off = pick(0, 20);
    std::vector<CTextureInfo> textures(static_cast<size_t>(count));
    // The expected layout depends only on the cell size, so very small pictures are enough. The
    // icons are made before the view renders them.
    for (auto& t : textures) {
      t.thumbnail.Resize(4, 4);
      t.loopImage.Resize(3, 3);
      MakeTextureThumbnails(t);
    }
    CHeadlessScrollBar bar;
    CMangaTextureView view;
    view.Setup(&bar, off, &textures);
    const int mode = pick(0, 2);
    view.SetMode(mode);
    view.Resize(w, h, 10, 10);
    view.Render();
    view.UpdateScrollBar();
    bar.SetPosition(pick(0, 400));
    const int scroll = bar.Position();
    // Modes 0 and 2 are grids of square cells, 50 and 25 wide. Mode 1 is a list of rows 25 high,
    // so the grid is not used for it.
    const int cell = mode == 0 ? 50 : 25;
    RefGrid g = RefLayout(count, cell, w);
    for (int k = 0; k < 40; ++k) {
      int x = pick(-60, w + 60), y = pick(-60, h + 80);
      int expected;
      if (mode == 1) {
        int b = y + scroll - off;
        expected = b < 0 ? -1 : b / 25;
        if (expected >= count) expected = -1;
      } else {
        expected = RefGridHit(g, cell, cell, count, x, scroll + y - off);
      }
      ASSERT_EQ(view.HitTest(x, y), expected) << run << " mode " << mode << ": " << x << "," << y;
    }
  }
}

// Rows of 40 pixels, the last index first.
int RefRowAt(int scroll, int y, int height, int count) {
  // Content scrolled out of the visible height cannot be hit. With scroll 10 and six entries, y =
  // 29 gives 39, row 0, entry 5, and y = 30 gives row 1, entry 4.
  if (y < 0 || y >= height) return -1;
  int b = scroll + y;
  int row = Floor(b, 40);
  if (row >= 0 && row < count) return count - 1 - row;
  return -1;
}

int RefDrop(int scroll, int y, int pressY, int height, int count, int source) {
  // A pointer over the source's own row is no drop, however far it has moved.
  if (RefRowAt(scroll, y, height, count) == source) return -1;
  int moved = y - pressY;
  if (moved < 0) moved = -moved;
  if (moved < 20) return -1;
  // This must come before the shift below: a pointer at -5 after a press at 50 would otherwise be
  // moved to 15 and find row 0.
  if (y < 0 || y >= height) return -1;
  // The point is moved 20 pixels, half a row, back toward the press, so a row becomes the target
  // only when the pointer is past its middle. With six entries, no scroll and a press at 10, y =
  // 95 gives 75, entry 4, and y = 105 gives 85, entry 3. At y = 45 the result is 25, row 0, which
  // is the source itself, so an answer equal to the source is possible. A pointer less than 20
  // pixels below the last row still gives that row when dragging down.
  int b = y < pressY ? scroll + y + 20 : scroll + y - 20;
  int row = Floor(b, 40);
  if (row >= 0 && row < count) return count - 1 - row;
  return -1;
}

TEST(PanelListReference, LayerRowsAndDropRowsMatchTheModel) {
  std::mt19937 rng(2605);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int k = 0; k < 20000; ++k) {
    int count = pick(0, 12), height = pick(1, 400), scroll = pick(0, 300);
    // The ranges go past both ends on purpose: y and pressY may lie outside the list, and a source
    // of -1 or count names no entry.
    int y = pick(-50, height + 50), pressY = pick(-10, height + 10), source = pick(-1, count);
    ASSERT_EQ(ListRowAt(scroll, y, height, count), RefRowAt(scroll, y, height, count));
    ASSERT_EQ(ListDropIndex(scroll, y, pressY, height, count, source),
              RefDrop(scroll, y, pressY, height, count, source))
        << scroll << " " << y << " " << pressY << " " << height << " " << count << " " << source;
  }
}

TEST(PanelListReference, MovingAnEntryShiftsTheOnesBetween) {
  std::mt19937 rng(2606);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int k = 0; k < 3000; ++k) {
    int n = pick(1, 12), from = pick(0, n - 1), to = pick(0, n - 1);
    std::vector<int> list(static_cast<size_t>(n)), ref;
    for (int i = 0; i < n; ++i) list[size_t(i)] = i;
    ref = list;
    // Copy the moved entry, shift each entry from its place toward the
    // target one place over, store the copy at the target.
    int moved = ref[size_t(from)];
    // The target is the moved entry's final index, not a gap counted before it is taken out: 0, 1,
    // 2, 3 with 0 -> 2 becomes 1, 2, 0, 3. When both are equal neither loop runs and the entry is
    // written back to its place.
    if (from < to)
      for (int i = from; i < to; ++i) ref[size_t(i)] = ref[size_t(i + 1)];
    else
      for (int i = from; i > to; --i) ref[size_t(i)] = ref[size_t(i - 1)];
    ref[size_t(to)] = moved;
    MoveEntry(list, from, to);
    ASSERT_EQ(list, ref) << from << " -> " << to;
  }
}

TEST(PanelListReference, WidthLabelsAndKindColours) {
  // Widths of 100 and more show no decimals; smaller ones are cut to tenths, not rounded, so 99.99
  // gives 99.9. A zero tenth is dropped, which is why 1.05 reads 1.
  struct {
    double width;
    const char* label;
  } labels[] = {{123.45, "123"}, {12.34, "12.3"}, {100.0, "100"}, {99.99, "99.9"},
                {5.0, "5"},      {0.5, "0.5"},    {1.05, "1"},    {499.9, "499"}};
  for (const auto& c : labels) {
    CBrushInfo b;
    b.width = c.width;
    EXPECT_EQ(BrushWidthLabel(b), c.label) << c.width;
  }
  const uint32_t colours[] = {0xFF303030, 0xFFFFFFFF, 0xFF83E6FF, 0xFFD0D0D0, 0xFF1BBB00,
                              0xFFFFB4FE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFF83E6FF, 0xFFD0D0D0,
                              0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFAA6E14, 0xFFFF3A3A,
                              0xFFEEE323, 0xFFFFFFFF};
  for (int kind = 0; kind < 17; ++kind) EXPECT_EQ(BrushKindColour(kind), colours[kind]) << kind;
  // A kind outside the table falls back to white.
  EXPECT_EQ(BrushKindColour(-1), 0xFFFFFFFFu);
  // Opacity is alpha times 255 cut to a whole number, so 0.5 gives 127.5 and then 127. Values
  // outside 0 to 1 are clamped, and 1e300 has to be clamped before the conversion, because
  // converting a double that does not fit into an int is undefined.
  struct {
    double alpha;
    int opacity;
  } opacities[] = {{1.0, 255}, {0.5, 127},   {0.0, 0},   {-0.2, 0},
                   {3.0, 255}, {1e300, 255}, {-1e300, 0}};
  for (const auto& c : opacities) EXPECT_EQ(BrushOpacity(c.alpha), c.opacity) << c.alpha;
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Brush files do not range-check the width: a label never goes through an
// out-of-range conversion.
TEST(PanelListReference, WidthLabelsOfUnreadableWidths) {
  // Large widths stop at the greatest 32-bit int. NaN fails every ordered comparison, so limits
  // alone do not catch it, and it has its own result, 0. Negative widths are cut toward zero:
  // -2.25 gives -2.2.
  struct {
    double width;
    const char* label;
  } cases[] = {{1e300, "2147483647"},
               {5e9, "2147483647"},
               {-1e300, "-99999"},
               {std::nan(""), "0"},
               {-2.25, "-2.2"}};
  for (const auto& c : cases) {
    CBrushInfo b;
    b.width = c.width;
    EXPECT_EQ(BrushWidthLabel(b), c.label) << c.width;
  }
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// A pattern whose pictures failed to load still gets its thumbnails, and its
// preview shows only the checkerboard.
TEST(PanelListReference, EmptyPatternPictures) {
  std::vector<CTextureInfo> textures(1);
  // Neither picture has been given a size, yet both icons must come out at 25 x 25, because the
  // list draws them in every mode.
  MakeTextureThumbnails(textures[0]);
  EXPECT_EQ(textures[0].listIcon.Width(), 25);
  EXPECT_EQ(textures[0].loopIcon.Height(), 25);
  CHeadlessScrollBar bar;
  CMangaTextureView view;
  view.Setup(&bar, 0, &textures);
  view.Resize(60, 60, 20, 20);
  for (int mode = 0; mode < 3; ++mode) {
    view.SetMode(mode);
    view.Render();
  }
  // The loop leaves mode 2 set, where (5, 5) is in the first 25-pixel cell. An entry without
  // pictures can still be selected, and the preview is then drawn for it.
  EXPECT_EQ(view.MouseDown(5, 5, false).action, 1);
  view.DrawPreview();
  CImage32 empty(20, 20);
  // These calls have no expectation; they only have to return. An empty tile has width and height
  // 0, so taking a position modulo its size would divide by zero.
  TileImage32(empty, textures[0].loopImage);
  TileImage8AsInk(empty, CImage8());
  TileImage1AsInk(empty, CImage1());
}

}  // namespace
}  // namespace gesk
