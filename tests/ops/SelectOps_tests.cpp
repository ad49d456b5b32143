/*
 * Checks the selection, wand, colour range, fill and clear commands by running them on a small
 * in-memory host and reading back the result. The command tests build a fresh FakeEditHost, paint
 * the selection mask or the layer pixel by pixel, run a command, then compare mask values, content
 * bounds, the shape kind and the label of the newest undo step. Many also undo the step to show
 * that pixels and kind come back together. The busy flag, the progress clock and the headless key
 * table live outside the host, so a test that sets one has to reset it before the next test runs.
 */
#include "ops/SelectOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "document/UndoData.h"
#include "image/AllocationLimit.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

// Returns a reference into the host, so it must not outlive it; a host without a current selection
// would make this a null dereference.
CMangaSelect& Sel(FakeEditHost& host) { return *host.engine.GetCurrentSelection(); }
CImageTile8& Mask(FakeEditHost& host) { return Sel(host).GetMask(); }

// The mask as rows of '#' (255), '.' (0) and '+' (anything between), over a
// window of it.
std::vector<std::string> Rows(const CImageTile8& m, int x0, int y0, int w, int h) {
  std::vector<std::string> out;
  for (int y = y0; y < y0 + h; ++y) {
    std::string row;
    for (int x = x0; x < x0 + w; ++x) {
      const int v = m.GetPixel(x, y);
      // A '+' hides the exact value: 1 and 254 look the same, so tests that care about the amount
      // read the pixel itself.
      row.push_back(v == 255 ? '#' : v == 0 ? '.' : '+');
    }
    out.push_back(row);
  }
  return out;
}

// Copies the full mask by value, row by row, so a snapshot taken before a command is not changed
// by it. Tiles that exist but hold only zeros give the same bytes as absent tiles.
std::vector<uint8_t> Pixels(const CImageTile8& m) {
  std::vector<uint8_t> out;
  for (int y = 0; y < m.Height(); ++y)
    for (int x = 0; x < m.Width(); ++x) out.push_back(m.GetPixel(x, y));
  return out;
}

// Writes mask values only and records no undo step. The shape kind is not touched either, which is
// why tests that check the kind set it by hand afterwards.
void FillBox(CImageTile8& m, int x, int y, int w, int h, uint8_t v) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) m.SetPixel(xx, yy, v);
}

// The first argument picks the direction: 0 steps back, and 1, used directly in the wand test,
// steps forward again.
void Undo(FakeEditHost& host) { host.undo.UndoRedo(0, host.engine, nullptr); }
// Gives an empty string when there is no step to undo, so a comparison fails cleanly instead of
// reading through null.
std::string LastLabel(FakeEditHost& host) {
  return host.undo.PeekUndo() ? host.undo.PeekUndo()->label : "";
}

// The selected rect: the content bounds of the mask.
NRECT Content(FakeEditHost& host) { return Mask(host).GetContentRect(); }

// Holds the global busy flag for one scope and drops it even when an ASSERT leaves the test early.
// The destructor writes 0 rather than the earlier value, so nested holds would release the flag
// too soon.
struct BusyHold {
  BusyHold() { SetBusyFlag(1); }
  ~BusyHold() { SetBusyFlag(0); }
};

// ---- whole-selection commands

TEST(SelectAll, ThenShrinkInsetsByNFromEveryEdge) {
  FakeEditHost host(300, 200, kLayer32);
  SelectAll(&host, nullptr);
  EXPECT_EQ(Sel(host).GetShapeKind(), 3);
  // The outline of a full canvas has one entry per edge pixel side: 2 * 300 + 2 * 200 = 1000.
  EXPECT_EQ(Sel(host).GetAnts().GetCount(), 2 * 300 + 2 * 200);
  SelectShrink(&host, nullptr, 5, nullptr);
  // Canvas edges count as selection edges here, so 5 is lost on both sides: 300 - 10 = 290 wide
  // and 200 - 10 = 190 high.
  EXPECT_EQ(Content(host), NRECT(5, 5, 290, 190));
  EXPECT_EQ(Mask(host).GetPixel(5, 5), 255);
  EXPECT_EQ(Mask(host).GetPixel(4, 100), 0);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  EXPECT_EQ(LastLabel(host), "Select (Shrink)");
  // One undo takes back the shrink alone; the full selection made before it, kind 3, is what must
  // return.
  Undo(host);
  EXPECT_EQ(Sel(host).GetShapeKind(), 3);
  EXPECT_EQ(Content(host), NRECT(0, 0, 300, 200));
}

TEST(SelectShrink, NarrowerThanTwoNPlusOneLeavesNoTileAndNoOutline) {
  FakeEditHost host(300, 300, kLayer8);
  FillBox(Mask(host), 100, 20, 10, 200, 255);  // 10 wide, N = 5 needs 11
  SelectShrink(&host, nullptr, 5, nullptr);
  // Checks for absent tiles, not merely zero pixels. An inverse may leave zeroed tiles behind, but
  // a shrink that removes everything must drop them.
  EXPECT_FALSE(Mask(host).HasAnyTile());
  EXPECT_EQ(Sel(host).GetAnts().GetCount(), 0);
}

TEST(SelectInverse, OfAFullMaskKeepsEveryTileAtZero) {
  FakeEditHost host(300, 200, kLayer8);
  SelectAll(&host, nullptr);
  SelectInverse(&host, nullptr);
  // A mask can own a full grid of tiles and still select nothing, so having tiles is no proof of a
  // selection; the content bounds are.
  EXPECT_EQ(Mask(host).CountTiles(), Mask(host).TileCols() * Mask(host).TileRows());
  EXPECT_TRUE(Content(host).IsEmpty());
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  // Values turn to 255 - v.
  FillBox(Mask(host), 0, 0, 1, 1, 40);
  SelectInverse(&host, nullptr);
  // 255 - 40 = 215, while the untouched neighbour goes from 0 back to 255.
  EXPECT_EQ(Mask(host).GetPixel(0, 0), 215);
  EXPECT_EQ(Mask(host).GetPixel(1, 0), 255);
}

TEST(SelectToRect, LShapeBecomesItsFilledBoundingBox) {
  FakeEditHost host(200, 200, kLayer8);
  FillBox(Mask(host), 10, 10, 5, 40, 255);
  FillBox(Mask(host), 10, 45, 30, 5, 255);
  // The kind starts at 2 so that the undo at the end has something other than the command's own
  // result, 1, to restore.
  Sel(host).SetShapeKind(2);
  SelectToRect(&host, nullptr);
  EXPECT_EQ(Content(host), NRECT(10, 10, 30, 40));
  // Column 39 of row 10 lies in the open corner of the L: the upright covers columns 10 to 14 and
  // the foot starts at row 45.
  EXPECT_EQ(Mask(host).GetPixel(39, 10), 255);
  EXPECT_EQ(Sel(host).GetShapeKind(), 1);
  EXPECT_EQ(Sel(host).GetAnts().GetCount(), 2 * 30 + 2 * 40);
  Undo(host);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  EXPECT_EQ(Mask(host).GetPixel(39, 10), 0);
}

TEST(SelectLayerPixels, TakesCoverageByDepthReplacingOrKeepingTheLarger) {
  FakeEditHost host(256, 256, kLayer32);
  host.Layer().GetTile32().SetPixel(7, 8, 0x64102030);  // alpha 100
  host.Layer().GetTile32().SetPixel(9, 8, 0x80000000);  // alpha 128
  FillBox(Mask(host), 7, 8, 1, 1, 200);
  // The fourth argument set to 1 keeps the larger value: max(200, 100) stays 200 at (7, 8), and
  // max(0, 128) gives 128 at (9, 8).
  SelectLayerPixels(&host, nullptr, 0, 1, nullptr);
  EXPECT_EQ(Mask(host).GetPixel(7, 8), 200);
  EXPECT_EQ(Mask(host).GetPixel(9, 8), 128);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  EXPECT_EQ(LastLabel(host), "Select Pixels");
  // With 0 the layer's coverage replaces the mask, so 200 falls to the layer's 100 even though it
  // was larger.
  SelectLayerPixels(&host, nullptr, 0, 0, nullptr);
  EXPECT_EQ(Mask(host).GetPixel(7, 8), 100);
  Undo(host);
  EXPECT_EQ(Mask(host).GetPixel(7, 8), 200);

  // A missing layer records nothing.
  const int32_t steps = host.undo.GetCount();
  SelectLayerPixels(&host, nullptr, 5, 0, nullptr);
  EXPECT_EQ(host.undo.GetCount(), steps);

  FakeEditHost one(64, 64, kLayer1);
  one.Layer().GetTile1().SetPixel(3, 3, 1);
  FillBox(Mask(one), 4, 3, 2, 1, 90);
  SelectLayerPixels(&one, nullptr, 0, 1, nullptr);
  // The window covers columns 2 to 6. The set bit at column 3 becomes a full 255, and the old 90s
  // at columns 4 and 5 survive because the larger value is kept.
  EXPECT_EQ(Rows(Mask(one), 2, 3, 5, 1), (std::vector<std::string>{".#++."}));
}

TEST(SelectLayerPixels, LayerOffsetMapsWholeTiles) {
  FakeEditHost host(256, 256, kLayer8);
  CMangaLayer& layer = host.Layer();
  // A layer grown to the left and above: its tile (2, 1) lies at canvas (0, 0).
  layer.GetTile8().Resize(256 + 256, 256 + 128);
  // Canvas position is layer position plus offset, so layer (261, 134) lands on (261 - 256, 134 -
  // 128) = (5, 6). The pixel at (100, 100) would land at (-156, -28) and must not show up.
  layer.GetProperties().ofsx = -256;
  layer.GetProperties().ofsy = -128;
  layer.GetTile8().SetPixel(256 + 5, 128 + 6, 77);
  layer.GetTile8().SetPixel(100, 100, 99);  // left of column 2: off the canvas
  SelectLayerPixels(&host, nullptr, 0, 0, nullptr);
  EXPECT_EQ(Mask(host).GetPixel(5, 6), 77);
  EXPECT_EQ(Content(host), NRECT(5, 6, 1, 1));
}

TEST(TrimToSelection, RectangleIsClearedFreeMaskIsCroppedAndEmptyMaskRefused) {
  {
    FakeEditHost host(300, 200, kLayer8);
    SelectRect(&host, nullptr, 10, 20, 50, 40, 50, 40, 0);
    // An ASSERT, because the rest of this block is about the rectangle case and would test another
    // path if the kind were different.
    ASSERT_EQ(Sel(host).GetShapeKind(), 1);
    EXPECT_EQ(TrimToSelection(&host, nullptr, nullptr), 0x11u);
    EXPECT_EQ(host.engine.GetWidth(), 50);
    EXPECT_EQ(host.engine.GetHeight(), 40);
    EXPECT_FALSE(Mask(host).HasAnyTile());
  }
  {
    FakeEditHost host(300, 200, kLayer8);
    FillBox(Mask(host), 10, 20, 50, 40, 255);
    // Clearing one corner makes the mask a non-rectangle without changing its bounds, since the
    // rest of row 20 and column 10 stays selected. After the crop that hole must sit at (0, 0).
    FillBox(Mask(host), 10, 20, 1, 1, 0);
    Sel(host).SetShapeKind(2);
    EXPECT_EQ(TrimToSelection(&host, nullptr, nullptr), 0x11u);
    EXPECT_EQ(host.engine.GetWidth(), 50);
    EXPECT_EQ(Mask(host).Width(), 50);
    EXPECT_EQ(Mask(host).GetPixel(0, 0), 0);
    EXPECT_EQ(Mask(host).GetPixel(1, 0), 255);
  }
  {
    // Tiles but no selected pixel: no canvas would be left.
    FakeEditHost host(300, 200, kLayer8);
    SelectAll(&host, nullptr);
    SelectInverse(&host, nullptr);
    // A refusal returns 0 and leaves the canvas size alone. A check for tiles alone would let this
    // mask through.
    EXPECT_EQ(TrimToSelection(&host, nullptr, nullptr), 0u);
    EXPECT_EQ(host.engine.GetWidth(), 300);
  }
  {
    FakeEditHost host(300, 200, kLayer8);
    FillBox(Mask(host), 10, 20, 5, 5, 255);
    BusyHold busy;
    EXPECT_EQ(TrimToSelection(&host, nullptr, nullptr), 0u);
  }
}

TEST(SelectCommands, BusyRecordsNothingAndUndoRestoresKind) {
  FakeEditHost host(200, 200, kLayer8);
  FillBox(Mask(host), 50, 50, 20, 20, 255);
  // The second box leaves a gap at columns 70 to 79, so turning the selection into its bounding
  // rectangle changes pixels. With a single box that step would be a no-op.
  FillBox(Mask(host), 80, 50, 3, 3, 255);
  Sel(host).SetShapeKind(2);
  {
    BusyHold busy;
    SelectAll(&host, nullptr);
    SelectClear(&host, nullptr);
    SelectExtend(&host, nullptr, 3, nullptr);
  }
  EXPECT_EQ(host.undo.GetCount(), 0);
  const std::vector<uint8_t> before = Pixels(Mask(host));
  // The lambdas capture nothing, which lets them convert to plain function pointers; anything a
  // step needs has to come through the host argument.
  struct Step {
    const char* label;
    void (*run)(FakeEditHost&);
  } steps[] = {
      {"Select (Clear)", [](FakeEditHost& h) { SelectClear(&h, nullptr); }},
      {"Select (All)", [](FakeEditHost& h) { SelectAll(&h, nullptr); }},
      {"Select (Inverse)", [](FakeEditHost& h) { SelectInverse(&h, nullptr); }},
      {"Select (Extend)", [](FakeEditHost& h) { SelectExtend(&h, nullptr, 4, nullptr); }},
      {"Select (Shrink)", [](FakeEditHost& h) { SelectShrink(&h, nullptr, 4, nullptr); }},
      {"Select (Gauss)", [](FakeEditHost& h) { SelectGauss(&h, nullptr, 4, nullptr); }},
      {"Select (to Rect)", [](FakeEditHost& h) { SelectToRect(&h, nullptr); }},
      {"Select (Move)", [](FakeEditHost& h) { MoveSelection(&h, nullptr, 5, 0); }},
  };
  for (const Step& s : steps) {
    s.run(host);
    EXPECT_EQ(LastLabel(host), s.label);
    // The mask has to change first, otherwise the comparison after the undo would pass for a
    // command that did nothing. Undoing at once also gives the next command the same starting
    // mask.
    EXPECT_NE(Pixels(Mask(host)), before) << s.label;
    Undo(host);
    EXPECT_EQ(Pixels(Mask(host)), before) << s.label;
    EXPECT_EQ(Sel(host).GetShapeKind(), 2) << s.label;
  }
}

// A box widened or blurred far into the tiles around it while memory
// runs out part way (there is room again for the step's return once the
// scratch images are gone): the mask is as it was and no step is left.
TEST(SelectCommands, OutOfMemoryPartWayLeavesTheMaskAsItWas) {
  struct Step {
    const char* label;
    void (*run)(FakeEditHost&);
  } steps[] = {
      {"Select (Extend)", [](FakeEditHost& h) { SelectExtend(&h, nullptr, 300, nullptr); }},
      {"Select (Gauss)", [](FakeEditHost& h) { SelectGauss(&h, nullptr, 100, nullptr); }},
  };
  for (const Step& s : steps) {
    // A new host per command keeps the later CanUndo check meaningful: nothing else has been
    // recorded, so a step could only come from the failed command.
    FakeEditHost host(1000, 1000, kLayer8);
    FillBox(Mask(host), 400, 400, 200, 200, 255);
    Sel(host).SetShapeKind(2);
    const std::vector<uint8_t> before = Pixels(Mask(host));
    {
      // The inner block ends the limit before the mask is read back. An extension by 300 would
      // take the box at 400 to 599 out to 100 to 899, far past the tiles it starts with.
      CImageAllocationLimit limit(12);
      s.run(host);
    }
    EXPECT_EQ(Pixels(Mask(host)), before) << s.label;
    EXPECT_FALSE(host.undo.CanUndo()) << s.label;
  }
}

// ---- ErodeMask

int stopCalls = 0, stopAfter = 0;
// Returns 1 to go on and 0 to stop. With stopAfter 4 the first three calls give 1 and the fourth
// gives 0; with 1 the first call already stops.
int32_t StopAfter(TProgressInfo) { return ++stopCalls < stopAfter ? 1 : 0; }
// A clock that lets every report through.
uint32_t clockMs = 0;
uint32_t FastClock() { return clockMs += 1000; }

TEST(ErodeMask, StopLeavesTheMaskAsItWasAndHugeRadiusEmptiesIt) {
  CImageTile8 mask;
  mask.Resize(300, 300);
  FillBox(mask, 0, 0, 300, 300, 255);
  const std::vector<uint8_t> before = Pixels(mask);
  SetProgressClock(&FastClock);
  for (int stopAt : {1, 4}) {
    stopCalls = 0;
    stopAfter = stopAt;
    EXPECT_FALSE(ErodeMask(mask, 2, &StopAfter)) << stopAt;  // first and second pass
    EXPECT_EQ(Pixels(mask), before) << stopAt;
  }
  // The clock setting outlives this test, so it is taken out again here.
  SetProgressClock(nullptr);
  // The width needed to survive, 2 * N + 1, is 2147483649 here and does not fit a 32-bit int. The
  // mask must still come out empty rather than be kept by a wrapped-around size.
  EXPECT_TRUE(ErodeMask(mask, 1 << 30, nullptr));
  EXPECT_FALSE(mask.HasAnyTile());
}

TEST(IsTileBlockFull, NeedsEveryTileOfTheBlockInsideTheGrid) {
  CImageTile8 m;
  m.Resize(128 * 5, 128 * 5);
  FillBox(m, 0, 0, 128 * 5, 128 * 5, 255);
  // The arguments are tile column, tile row, reach and value: a reach of 2 around (2, 2) covers
  // columns and rows 0 to 4, exactly the 5 x 5 grid.
  EXPECT_TRUE(IsTileBlockFull(m, 2, 2, 2, 255));
  EXPECT_FALSE(IsTileBlockFull(m, 1, 2, 2, 255));  // reaches column -1
  // This pixel is in the corner tile (4, 0). One value of 254 spoils the block of reach 2, while
  // reach 1 covers only tiles 1 to 3 and still counts as full.
  m.SetPixel(128 * 4 + 127, 0, 254);
  EXPECT_FALSE(IsTileBlockFull(m, 2, 2, 2, 255));
  EXPECT_TRUE(IsTileBlockFull(m, 2, 2, 1, 255));
}

// ---- shape selections

TEST(SelectRect, ReplaceIsClippedWithARectOutline) {
  FakeEditHost host(100, 80, kLayer8);
  SelectRect(&host, nullptr, 90.7, 70.2, -30.5, 40, 30.5, 40, 0);  // x 60.2 .. 90.7
  // The width is signed, so the box runs left from its start point. Columns 60 to 89 remain, and
  // the rows from 70 are cut at the canvas height of 80.
  EXPECT_EQ(Content(host), NRECT(60, 70, 30, 10));
  EXPECT_EQ(Sel(host).GetShapeKind(), 1);
  EXPECT_EQ(Sel(host).GetAnts().GetCount(), 2 * 30 + 2 * 10);
  EXPECT_EQ(LastLabel(host), "Select (Rect)");
  // Entirely outside: an empty box clears the selection through its own step.
  SelectRect(&host, nullptr, 200, 200, 10, 10, 10, 10, 1);
  // Mode 1 adds to the selection for a normal box, yet an empty one drops what was selected.
  EXPECT_EQ(LastLabel(host), "Select (Clear)");
  EXPECT_FALSE(Mask(host).HasAnyTile());
}

TEST(SelectRect, RotatedViewGivesAFreeMaskAndTheStepRect) {
  FakeEditHost host(200, 200, kLayer8);
  // atan(1) is 45 degrees, which turns the square into a diamond around (100, 100).
  host.angle = std::atan(1.0);
  SelectRect(&host, nullptr, 80, 80, 40, 40, 40, 40, 0);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  EXPECT_EQ(host.undo.PeekUndo()->rect, NRECT(0, 0, 200, 200));
  // The half diagonal is about 28.3, so the diamond reaches up to about row 71.7. The unrotated
  // square would begin at row 80 and leave this pixel unselected.
  EXPECT_EQ(Mask(host).GetPixel(100, 75), 255);  // the diamond's top
  SelectRect(&host, nullptr, 80, 80, 40, 40, 40, 40, 1);
  // Replacing records the whole canvas, but adding records only a square around the shape's
  // centre: 28.28 * 2 * 1.414 + 10 is about 90, starting near 55. The value sits right at a whole
  // number before int() truncates it, so the order of these operations matters.
  const double side = std::hypot(20.0, 20.0) * 2 * std::sqrt(2.0) + 10;
  EXPECT_EQ(host.undo.PeekUndo()->rect,
            NRECT(int(100 - side / 2), int(100 - side / 2), int(side), int(side)));
  EXPECT_EQ(LastLabel(host), "Select (+Rect)");
}

TEST(SelectEllipse, SubtractWithAntiAliasingLeavesPartialValues) {
  FakeEditHost host(100, 100, kLayer8);
  SelectAll(&host, nullptr);
  host.Options().selectAA = 1;
  SelectEllipse(&host, nullptr, 20, 20, 60, 60, 60, 60, 2);
  EXPECT_EQ(LastLabel(host), "Select (-Ellipse)");
  EXPECT_EQ(Mask(host).GetPixel(50, 50), 0);
  EXPECT_EQ(Mask(host).GetPixel(5, 5), 255);
  int partial = 0;
  for (int x = 0; x < 100; ++x) {
    const int v = Mask(host).GetPixel(x, 50);
    partial += v > 0 && v < 255;
  }
  // Row 50 crosses the ellipse's edge near columns 20 and 80, and each crossing should give at
  // least one value between 0 and 255.
  EXPECT_GE(partial, 2);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
}

TEST(SelectPolygon, TriangleSameUnderBothRulesStarCentreOnlyWithOddEven) {
  const TPointList triangle = {{10, 10}, {90, 20}, {40, 80}};
  std::vector<uint8_t> masks[2];
  for (int oddEven : {0, 1}) {
    FakeEditHost host(100, 100, kLayer8);
    host.Options().selectOddEven = uint8_t(oddEven);
    // SelectPolygon empties the list it is given, so the loops pass a copy and keep the original
    // for the second rule.
    TPointList p = triangle;
    SelectPolygon(&host, nullptr, p, 0);
    EXPECT_TRUE(p.empty());
    masks[oddEven] = Pixels(Mask(host));
  }
  EXPECT_EQ(masks[0], masks[1]);

  TPointList star;
  for (int i = 0; i < 5; ++i) {
    // Steps of 144 degrees visit every second corner, which draws a five-pointed star that crosses
    // itself. The centre is wound around twice: odd-even leaves it open, the other rule fills it.
    const double a = -M_PI / 2 + i * 4 * M_PI / 5;
    star.push_back({50 + 40 * std::cos(a), 50 + 40 * std::sin(a)});
  }
  for (int oddEven : {0, 1}) {
    FakeEditHost host(100, 100, kLayer8);
    host.Options().selectOddEven = uint8_t(oddEven);
    TPointList p = star;
    SelectPolygon(&host, nullptr, p, 0);
    EXPECT_EQ(Mask(host).GetPixel(50, 50), oddEven ? 0 : 255);
    EXPECT_EQ(Mask(host).GetPixel(50, 15), 255);  // a point of the star
  }
  // One or two points leave an empty selection.
  FakeEditHost host(100, 100, kLayer8);
  // Starts from a full selection, so an empty result shows that the degenerate polygon replaced it
  // rather than being ignored.
  SelectAll(&host, nullptr);
  TPointList two = {{1, 1}, {50, 50}};
  SelectPolygon(&host, nullptr, two, 0);
  EXPECT_TRUE(Content(host).IsEmpty());
}

TEST(GetPointListBounds, CellsOfTruncatedPointsGrownByOne) {
  EXPECT_TRUE(GetPointListBounds({}).IsEmpty());
  // The points truncate to (10, 5) and (3, 7), covering cells 3 to 10 by 5 to 7. Grown by one on
  // every side that is 2 to 11 by 4 to 8, or 10 x 5 cells.
  EXPECT_EQ(GetPointListBounds({{10.9, 5.2}, {3.1, 7.8}}), NRECT(2, 4, 10, 5));
}

// ---- the wand

TEST(SelectAuto, ActiveLayerSeedMovesByTheOffsetAndBackOntoTheCanvas) {
  FakeEditHost host(256, 128, kLayer8);
  host.Options().wandType = 1;
  CMangaLayer& layer = host.Layer();
  layer.GetTile8().Resize(256 + 128, 128);
  layer.GetProperties().ofsx = -128;
  // A 20 x 20 square of 50 at layer (130, 0): canvas (2, 0).
  FillBox(layer.GetTile8(), 130, 0, 20, 20, 50);
  // The canvas seed (10, 10) becomes layer (138, 10), inside the square at columns 130 to 149.
  // Without the offset it would land at layer column 10, outside the square.
  SelectAuto(&host, nullptr, 10, 10, 0, 0, nullptr);
  EXPECT_EQ(Content(host), NRECT(2, 0, 20, 20));
  EXPECT_EQ(LastLabel(host), "Select (Auto)");
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
}

TEST(SelectAuto, AddSaturatesSubtractRemovesExtensionWidens) {
  FakeEditHost host(100, 100, kLayer32);
  host.Options().wandType = 1;
  host.Options().wandAA = 0;
  // An anti-aliased edge: the seed's colour, then one pixel that differs in
  // blue only, then a line.
  CImageTile32& tiles = host.Layer().GetTile32();
  for (int y = 0; y < 100; ++y) {
    tiles.SetPixel(40, y, 0xFF000001);
    tiles.SetPixel(41, y, 0xFF000000);
  }
  // Gives the wand an earlier selection of kind 1 to replace, so the undo below can tell the old
  // kind from the wand's 2.
  SelectRect(&host, nullptr, 0, 0, 5, 5, 5, 5, 0);
  SelectAuto(&host, nullptr, 10, 10, 0, 0, nullptr);
  EXPECT_EQ(Content(host), NRECT(0, 0, 40, 100));
  // Undo gives back the rectangle and its kind, not the wand's.
  Undo(host);
  EXPECT_EQ(Sel(host).GetShapeKind(), 1);
  EXPECT_EQ(Content(host), NRECT(0, 0, 5, 5));
  host.undo.UndoRedo(1, host.engine, nullptr);
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  SelectAuto(&host, nullptr, 10, 10, 1, 0, nullptr);
  // The same area is added onto itself, so 255 + 255 has to stop at 255 and not wrap in the 8-bit
  // mask.
  EXPECT_EQ(Mask(host).GetPixel(10, 10), 255);
  EXPECT_EQ(LastLabel(host), "Select (+Auto)");
  SelectAuto(&host, nullptr, 10, 10, 0, 3, nullptr);
  // The wand stops at column 39; an extension of 3 carries it on to column 42, hence a width of
  // 43.
  EXPECT_EQ(Content(host), NRECT(0, 0, 43, 100));
  SelectAuto(&host, nullptr, 10, 10, 2, 0, nullptr);
  // The subtraction runs without an extension and removes columns 0 to 39, leaving just the 3
  // columns the extension had added.
  EXPECT_EQ(Content(host), NRECT(40, 0, 3, 100));
  EXPECT_EQ(LastLabel(host), "Select (-Auto)");
  // A seed outside the reference records nothing.
  const int32_t steps = host.undo.GetCount();
  SelectAuto(&host, nullptr, 500, 10, 0, 0, nullptr);
  EXPECT_EQ(host.undo.GetCount(), steps);
  // The refused seed must not leave the busy flag set, since a set flag makes other selection
  // commands do nothing.
  EXPECT_EQ(GetBusyFlag(), 0);
}

TEST(MoveSelection, ColumnsMovedOffTheCanvasAreLostForGood) {
  FakeEditHost host(200, 100, kLayer8);
  FillBox(Mask(host), 0, 10, 80, 20, 255);
  Sel(host).SetShapeKind(1);
  MoveSelection(&host, nullptr, -50, 0);
  // Columns 0 to 79 move to -50 to 29, and only 0 to 29 are on the canvas. Moving back by 50 gives
  // 50 to 79, not the original 80 columns.
  EXPECT_EQ(Content(host), NRECT(0, 10, 30, 20));
  EXPECT_EQ(host.redraws, 1);  // the moved outline is shown at once
  MoveSelection(&host, nullptr, 50, 0);
  EXPECT_EQ(Content(host), NRECT(50, 10, 30, 20));
  EXPECT_EQ(Sel(host).GetShapeKind(), 1);
}

// ---- colour range

TEST(PickColorRange, ThresholdOneTakesTheExactColourShiftAddsCtrlRemoves) {
  FakeEditHost host(64, 64, kLayer32);
  CImageTile32& tiles = host.Layer().GetTile32();
  // A selected pixel unrelated to the colour rows. It shows later that the range replaces the
  // selection, and gives the undo something to bring back.
  FillBox(Mask(host), 0, 0, 1, 1, 255);
  for (int x = 0; x < 64; ++x) {
    tiles.SetPixel(x, 1, 0xFF102030);
    tiles.SetPixel(x, 2, 0xFF102031);
    tiles.SetPixel(x, 3, 0xFF405060);
  }
  host.Options().range = 1;
  CKeyStateTable& keys = DefaultHeadlessPlatform().keys;
  // The key table belongs to the shared platform object, so keys left down elsewhere would turn a
  // plain pick into an add or a remove.
  keys.ReleaseAll();
  PickColorRange(&host, nullptr, 5, 1, nullptr);
  // Picks collect in this work mask, apart from the selection, until SelectRange takes them over.
  // Row 2 differs by one in blue and is already outside a range of 1.
  CImageTile8& work = host.engine.GetMaskWorkTile();
  EXPECT_EQ(work.GetContentRect(), NRECT(0, 1, 64, 1));
  keys.SetKeyDown(VK_SHIFT, true);
  PickColorRange(&host, nullptr, 5, 3, nullptr);
  EXPECT_EQ(work.GetPixel(9, 1), 255);
  EXPECT_EQ(work.GetPixel(9, 3), 255);
  EXPECT_EQ(work.GetPixel(9, 2), 0);
  keys.SetKeyDown(VK_SHIFT, false);
  keys.SetKeyDown(VK_CONTROL, true);
  PickColorRange(&host, nullptr, 5, 1, nullptr);
  keys.ReleaseAll();
  EXPECT_EQ(work.GetContentRect(), NRECT(0, 3, 64, 1));

  Sel(host).SetShapeKind(1);
  SelectRange(&host, nullptr);
  EXPECT_EQ(Content(host), NRECT(0, 3, 64, 1));
  EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  // Taking over the range also empties the work mask, so the next pick does not start from old
  // rows.
  EXPECT_FALSE(work.HasAnyTile());
  EXPECT_EQ(LastLabel(host), "Select (Range)");
  Undo(host);
  EXPECT_EQ(Content(host), NRECT(0, 0, 1, 1));
  EXPECT_EQ(Sel(host).GetShapeKind(), 1);
}

// ---- fills

TEST(FillSelected, HalfMaskGivesHalfAlphaAndProtectAlphaKeepsTransparency) {
  FakeEditHost host(64, 64, kLayer32);
  FillBox(Mask(host), 0, 0, 10, 10, 128);
  EXPECT_EQ(FillSelected(&host, nullptr, kBlack), 0x221u);
  // Opaque black through a mask of 128 on an empty pixel leaves an alpha of 128.
  EXPECT_EQ(host.Layer().GetTile32().GetPixel(3, 3) >> 24, 128u);
  EXPECT_EQ(LastLabel(host), "Fill (Selected)");

  // Runs with and without a selection, because alpha protection has to hold in both cases: the
  // colour changes under the old alpha 0x80, and an empty pixel stays empty.
  for (bool selection : {true, false}) {
    FakeEditHost p(64, 64, kLayer32);
    p.Layer().GetProperties().protectAlpha = 1;
    p.Layer().GetTile32().SetPixel(5, 5, 0x80102030);
    if (selection) FillBox(Mask(p), 0, 0, 20, 20, 255);
    FillSelected(&p, nullptr, 0xFFFF0000);
    EXPECT_EQ(p.Layer().GetTile32().GetPixel(5, 5), 0x80FF0000u) << selection;
    EXPECT_EQ(p.Layer().GetTile32().GetPixel(6, 5) >> 24, 0u) << selection;
  }
}

TEST(FillSelected, WhiteRemovesDensityButInksOneBit) {
  FakeEditHost eight(64, 64, kLayer8);
  FillBox(eight.Layer().GetTile8(), 0, 0, 64, 64, 200);
  FillBox(Mask(eight), 0, 0, 10, 10, 255);
  // An 8-bit layer holds density, so white takes it to 0 inside the mask.
  FillSelected(&eight, nullptr, kWhite);
  EXPECT_EQ(eight.Layer().GetTile8().GetPixel(5, 5), 0);
  EXPECT_EQ(eight.Layer().GetTile8().GetPixel(15, 5), 200);

  FakeEditHost one(64, 64, kLayer1);
  FillBox(Mask(one), 0, 0, 10, 10, 255);
  // On a 1-bit layer the same white sets the bit instead, so the two depths cannot share one
  // colour rule.
  FillSelected(&one, nullptr, kWhite);
  EXPECT_EQ(one.Layer().GetTile1().GetPixel(5, 5), 1);
  EXPECT_EQ(one.Layer().GetTile1().GetPixel(15, 5), 0);
}

TEST(FillSelected, LayerOffsetAndRefusals) {
  FakeEditHost host(256, 256, kLayer8);
  CMangaLayer& layer = host.Layer();
  layer.GetTile8().Resize(384, 384);
  layer.GetProperties().ofsx = -128;
  layer.GetProperties().ofsy = -128;
  FillBox(Mask(host), 0, 0, 10, 10, 255);
  FillSelected(&host, nullptr, kBlack);
  // With an offset of -128 on both axes, canvas (0, 0) is layer (128, 128), so the ink must land
  // there.
  EXPECT_EQ(layer.GetTile8().GetContentRect(), NRECT(128, 128, 10, 10));

  const int32_t steps = host.undo.GetCount();
  // A held mouse button and a hidden layer both refuse with 0, and the step count taken just
  // before shows that neither leaves an undo entry.
  host.mouseDown = true;
  EXPECT_EQ(FillSelected(&host, nullptr, kBlack), 0u);
  EXPECT_EQ(ClearSelected(&host, nullptr), 0u);
  host.mouseDown = false;
  layer.GetProperties().visible = 0;
  EXPECT_EQ(FillSelected(&host, nullptr, kBlack), 0u);
  EXPECT_EQ(FillBorder(&host, nullptr, kBlack, 0, 3, nullptr), 0u);
  EXPECT_EQ(host.undo.GetCount(), steps);
}

TEST(FillBorder, PositionsPaintInsideOutsideAndAcross) {
  struct Case {
    int position;
    const char* row;  // columns 12 .. 27 of a row through the rect 16 .. 23
  } cases[] = {
      {0, "....###..###...."},  // three inside
      {1, ".###........###."},  // three outside
      {2, "..###......###.."},  // two outside, one inside
  };
  for (const Case& c : cases) {
    FakeEditHost host(40, 40, kLayer8);
    FillBox(Mask(host), 16, 16, 8, 8, 255);
    EXPECT_EQ(FillBorder(&host, nullptr, kBlack, c.position, 3, nullptr), 0x221u);
    std::string row;
    for (int x = 12; x < 28; ++x)
      row.push_back(host.Layer().GetTile8().GetPixel(x, 20) ? '#' : '.');
    EXPECT_EQ(row, c.row) << c.position;
    EXPECT_EQ(LastLabel(host), "Fill (Border)");
  }
}

TEST(ClearSelected, WithoutSelectionEmptiesTheLayerAndUndoRestoresIt) {
  for (int kind : {kLayer1, kLayer8, kLayer32}) {
    FakeEditHost host(200, 200, kind);
    FillSelected(&host, nullptr, kBlack);
    // Inked hides how each depth stores ink, so the same checks serve the three layer kinds.
    ASSERT_TRUE(testing_ops::Inked(host.Layer(), 150, 150));
    EXPECT_EQ(ClearSelected(&host, nullptr), 0x221u);
    EXPECT_FALSE(testing_ops::Inked(host.Layer(), 150, 150));
    EXPECT_EQ(LastLabel(host), "Clear (Selected)");
    Undo(host);
    EXPECT_TRUE(testing_ops::Inked(host.Layer(), 150, 150)) << kind;

    // Now with a selection: only the 10 x 10 corner may be cleared, and column 15, just outside
    // it, must keep its ink.
    FillBox(Mask(host), 0, 0, 10, 10, 255);
    ClearSelected(&host, nullptr);
    EXPECT_FALSE(testing_ops::Inked(host.Layer(), 5, 5)) << kind;
    EXPECT_TRUE(testing_ops::Inked(host.Layer(), 15, 5)) << kind;
  }
}

}  // namespace
}  // namespace gesk
