#include "ops/PanelDivision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoData.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// A vector page with its margins in pixels.
struct Page {
  FakeEditHost host;
  Page(int32_t marginX, int32_t marginY, int32_t w = 400, int32_t h = 400)
      : host(w, h, kLayerVector) {
    host.system.SetFrameMarginUnit(1);
    host.system.SetFrameMarginX(marginX);
    host.system.SetFrameMarginY(marginY);
  }
  CVectorList& Objects() { return host.Layer().GetVectorList(); }
  CMangaVector& Panel(const NRECT& r, int32_t lw = 1) {
    CMangaVector* object = host.engine.InsertVectorObject(&host.Layer(), Objects().GetCount());
    object->SetFrameRect(r.x, r.y, r.width, r.height, lw);
    return *object;
  }
  std::vector<NRECT> Rects() {
    std::vector<NRECT> out;
    for (int32_t i = 0; i < Objects().GetCount(); ++i)
      out.push_back(Objects().GetItem(i)->GetRect());
    return out;
  }
};

TEST(SplitFrameAtPoint, LeavesAGapOfTheMargin) {
  struct Case {
    int32_t margin;
    NRECT top, bottom;
  } cases[] = {{4, NRECT(0, 0, 100, 48), NRECT(0, 52, 100, 48)},
               {5, NRECT(0, 0, 100, 47), NRECT(0, 52, 100, 48)},
               {0, NRECT(0, 0, 100, 50), NRECT(0, 50, 100, 50)}};
  for (const Case& c : cases) {
    Page page(0, c.margin);
    page.Panel(NRECT(0, 0, 100, 100));
    SplitFrameAtPoint(&page.host, nullptr, 30, 50, 1);
    // The new panel takes the old one's index; the old one moves up.
    EXPECT_EQ(page.Rects(), (std::vector<NRECT>{c.bottom, c.top})) << c.margin;
    EXPECT_EQ(page.host.undo.PeekUndo()->label, "Div Frame");
    page.host.undo.UndoRedo(0, page.host.engine, nullptr);
    EXPECT_EQ(page.Rects(), std::vector<NRECT>{NRECT(0, 0, 100, 100)});
  }
  Page page(5, 0);
  page.Panel(NRECT(10, 0, 100, 100));
  SplitFrameAtPoint(&page.host, nullptr, 60, 50, 0);
  EXPECT_EQ(page.Rects(), (std::vector<NRECT>{NRECT(62, 0, 48, 100), NRECT(10, 0, 47, 100)}));
}

TEST(SplitFrameAtPoint, RefusesPartsTooThin) {
  Page page(0, 0);
  page.Panel(NRECT(0, 0, 100, 100), 2);
  SplitFrameAtPoint(&page.host, nullptr, 50, 3, 1);    // 3 - 0 - 4 is not positive
  SplitFrameAtPoint(&page.host, nullptr, 500, 50, 1);  // no panel there
  EXPECT_EQ(page.Rects(), std::vector<NRECT>{NRECT(0, 0, 100, 100)});
  EXPECT_EQ(page.host.undo.GetCount(), 0);
  SplitFrameAtPoint(&page.host, nullptr, 50, 5, 1);
  EXPECT_EQ(page.Objects().GetCount(), 2);
}

TEST(DivideFrameGrid, CellsOfWholePixelsFromTheTopLeft) {
  Page page(0, 0);
  page.Panel(NRECT(7, 9, 100, 61));
  DivideFrameGrid(&page.host, nullptr, 20, 20, 2, 3, 0, 0, 1);
  std::vector<NRECT> rects = page.Rects();
  std::sort(rects.begin(), rects.end(),
            [](const NRECT& a, const NRECT& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  EXPECT_EQ(rects, (std::vector<NRECT>{NRECT(7, 9, 33, 30), NRECT(40, 9, 33, 30),
                                       NRECT(73, 9, 33, 30), NRECT(7, 39, 33, 30),
                                       NRECT(40, 39, 33, 30), NRECT(73, 39, 33, 30)}));
  EXPECT_EQ(page.host.undo.GetCount(), 1);
  // Margins leaving no cell are refused.
  DivideFrameGrid(&page.host, nullptr, 20, 20, 1, 40, 3, 0, 1);
  DivideFrameGrid(&page.host, nullptr, 20, 20, 0, 2, 0, 0, 1);
  EXPECT_EQ(page.host.undo.GetCount(), 1);
}

TEST(DivideFrameGrid, AFullListEndsTheGrid) {
  // A grid of 1 x 1 cells over a wide panel asks for far more cells than a
  // layer holds: the cells up to the full list are made, row by row, and
  // the division ends there (it does not go on through the cells left).
  Page page(0, 0);
  page.Panel(NRECT(0, 0, 30000, 30000));
  DivideFrameGrid(&page.host, nullptr, 5, 5, 30000, 30000, 0, 0, 1);
  ASSERT_EQ(page.Objects().GetCount(), 1024);
  std::vector<NRECT> rects = page.Rects(), want;
  for (int32_t j = 0; j < 1024; ++j) want.push_back(NRECT(j, 0, 1, 1));
  std::sort(rects.begin(), rects.end(), [](const NRECT& a, const NRECT& b) { return a.x < b.x; });
  EXPECT_EQ(rects, want);
  EXPECT_EQ(page.host.undo.GetCount(), 1);
  page.host.undo.UndoRedo(0, page.host.engine, nullptr);
  EXPECT_EQ(page.Rects(), std::vector<NRECT>{NRECT(0, 0, 30000, 30000)});
}

TEST(DivideFrameByDrag, OneStepCutsEveryPanelCrossedTwice) {
  Page page(4, 6);
  page.Panel(NRECT(0, 0, 100, 100));
  page.Panel(NRECT(110, 0, 100, 100));
  page.Panel(NRECT(220, 0, 100, 100));
  DivideFrameByDrag(&page.host, nullptr, -5, 40, 250, 40, 0);
  EXPECT_EQ(page.Rects(), (std::vector<NRECT>{NRECT(0, 0, 100, 37), NRECT(110, 0, 100, 37),
                                              NRECT(220, 0, 100, 100), NRECT(0, 43, 100, 57),
                                              NRECT(110, 43, 100, 57)}));
  EXPECT_EQ(page.host.undo.GetCount(), 1);
  page.host.undo.UndoRedo(0, page.host.engine, nullptr);
  EXPECT_EQ(page.Objects().GetCount(), 3);
}

TEST(DivideFrameByDrag, DragsThatCutNothingRecordNothing) {
  struct Case {
    int32_t x1, y1, x2, y2;
  } cases[] = {
      {50, 50, 50, 50},     // no length
      {-10, 50, 50, 50},    // ends inside the panel
      {-10, 0, 150, 0},     // along the top border
      {0, -10, 0, 150},     // along the left border
      {-10, 10, 10, -10},   // touches the top left corner only
      {-20, -20, 120, 120}  // through two corners: four crossings
  };
  for (const Case& c : cases) {
    Page page(4, 4);
    page.Panel(NRECT(0, 0, 100, 100));
    DivideFrameByDrag(&page.host, nullptr, c.x1, c.y1, c.x2, c.y2, 0);
    EXPECT_EQ(page.Rects(), std::vector<NRECT>{NRECT(0, 0, 100, 100)}) << c.x1 << "," << c.y1;
    EXPECT_EQ(page.host.undo.GetCount(), 0);
  }
}

TEST(DivideFrameByDrag, ASlantedCutMakesTwoPathPanels) {
  for (uint8_t noGap : {0, 1}) {
    Page page(10, 10);
    page.Panel(NRECT(0, 0, 100, 100));
    DivideFrameByDrag(&page.host, nullptr, 40, -20, 60, 120, noGap);
    ASSERT_EQ(page.Objects().GetCount(), 2);
    const CMangaVector& a = *page.Objects().GetItem(0);
    const CMangaVector& b = *page.Objects().GetItem(1);
    EXPECT_EQ(a.GetType(), 5);
    EXPECT_EQ(b.GetType(), 5);
    // The top edge is crossed at x = 42.857..., the bottom at 57.142...
    const double top = 40 + 20.0 / 7, bottom = 60 - 20.0 / 7;
    const double h = noGap ? 0 : 5;
    const std::vector<Vector2d> left = {{0, 0}, {top - h, 0}, {bottom - h, 100}, {0, 100}};
    const std::vector<Vector2d> right = {{top + h, 0}, {100, 0}, {100, 100}, {bottom + h, 100}};
    ASSERT_EQ(a.GetPoints().size(), left.size());
    ASSERT_EQ(b.GetPoints().size(), right.size());
    for (size_t i = 0; i < left.size(); ++i) {
      EXPECT_NEAR(a.GetPoints()[i].x, left[i].x, 1e-9);
      EXPECT_NEAR(a.GetPoints()[i].y, left[i].y, 1e-9);
      EXPECT_NEAR(b.GetPoints()[i].x, right[i].x, 1e-9);
      EXPECT_NEAR(b.GetPoints()[i].y, right[i].y, 1e-9);
    }
    // Path panels are not found by a point.
    int32_t index = 7;
    EXPECT_FALSE(FindPanelAt(&page.host, 10, 50, index));
    EXPECT_EQ(index, -1);
  }
}

TEST(PanelDivision, BusyOrARasterLayerChangesNothing) {
  Page page(4, 4);
  page.Panel(NRECT(0, 0, 100, 100));
  SetBusyFlag(1);
  SplitFrameAtPoint(&page.host, nullptr, 50, 50, 1);
  DivideFrameGrid(&page.host, nullptr, 50, 50, 2, 2, 0, 0, 1);
  DivideFrameByDrag(&page.host, nullptr, -10, 50, 150, 50, 0);
  SelectObjectsInRect(&page.host, nullptr, 0, 0, 10, 10, 0);
  SetBusyFlag(0);
  page.host.engine.SetCurrentLayer(0);  // the 32-bit layer under the vector one
  int32_t index = 0;
  EXPECT_FALSE(FindPanelAt(&page.host, 50, 50, index));
  SplitFrameAtPoint(&page.host, nullptr, 50, 50, 1);
  DivideFrameByDrag(&page.host, nullptr, -10, 50, 150, 50, 0);
  EXPECT_EQ(page.host.undo.GetCount(), 0);
  page.host.engine.SetCurrentLayer(1);
  EXPECT_EQ(page.Objects().GetCount(), 1);
}

TEST(SelectObjectsInRect, HitsByOutlinePointsElseTakesTheNearest) {
  Page page(0, 0);
  CVectorList& objects = page.Objects();
  page.Panel(NRECT(0, 0, 20, 20));
  page.Panel(NRECT(100, 100, 20, 20));
  objects.GetItem(1)->GetProp().visible = 0;
  page.Panel(NRECT(200, 0, 20, 20));
  // Over the hidden object: it is selected.
  SelectObjectsInRect(&page.host, nullptr, 90, 90, 20, 20, 0);
  EXPECT_EQ(objects.CountFlagged(), 1);
  EXPECT_TRUE(objects.IsFlagged(1));
  // Shift adds, drawn from the far corner (negative sizes).
  SelectObjectsInRect(&page.host, nullptr, 30, 30, -40, -40, 1);
  EXPECT_TRUE(objects.IsFlagged(0));
  EXPECT_TRUE(objects.IsFlagged(1));
  // Ctrl toggles.
  SelectObjectsInRect(&page.host, nullptr, -5, -5, 10, 10, 2);
  EXPECT_FALSE(objects.IsFlagged(0));
  // Around nothing: the object with the outline point nearest the centre.
  SelectObjectsInRect(&page.host, nullptr, 160, 0, 30, 30, 0);
  EXPECT_EQ(objects.CountFlagged(), 1);
  EXPECT_TRUE(objects.IsFlagged(2));
  EXPECT_EQ(objects.GetCurrentIndex(), 2);
}

}  // namespace
}  // namespace gesk
