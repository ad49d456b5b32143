/*
 * Checks the edits that turn a pending drag into a document change: moving layers, vector objects
 * or selected pixels, turning paths and centring objects. The tests build a host holding an engine
 * and an undo list, leave an offset or angle on a layer or object, call the operation, then look
 * at the pixels or boxes. In the results, 0x123 goes with a recorded undo step and 0 with none.
 * UndoRedo with 0 steps back, after which the old state must show again.
 */
#include "ops/MoveOps.h"

#include <gtest/gtest.h>

#include <vector>

#include "document/MangaUndo.h"
#include "document/UndoData.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakeEditHost.h"
#include "view/MangaViewBCB.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;

// A canvas pixel of a raster layer, through its offset.
uint32_t CanvasPixel(CMangaLayer& layer, int x, int y) {
  // The offset is taken off because tiles keep their own coordinates: with an offset of 1, canvas
  // column 6 reads tile column 5. A moved layer can thus be checked at its canvas position,
  // whether the move changed the offset or the tiles.
  const int lx = x - layer.GetOffsetX(), ly = y - layer.GetOffsetY();
  switch (layer.GetType()) {
    case kLayer32:
      return layer.GetTile32().GetPixel(lx, ly);
    case kLayer8:
      return layer.GetTile8().GetPixel(lx, ly);
    default:
      return layer.GetTile1().GetPixel(lx, ly);
  }
}

// Makes the new object the current one, so the object added last is the one the next operation
// acts on. The tests count on that order. The index is filled in by Add.
CMangaVector& AddObject(CMangaLayer& layer, int32_t kind, const NRECT& rect) {
  int32_t index = 0;
  CMangaVector* object = layer.GetVectorList().Add(index);
  object->GetProp().kind = kind;
  object->GetRect() = rect;
  layer.GetVectorList().SetCurrent(index);
  return *object;
}

// Halves go up, not away from zero: 0.5 becomes 1, but -0.5 becomes 0 and only -0.51 reaches -1.
// When both axes round to 0 the call returns 0 and records nothing.
TEST(CommitLayerMove, RoundsTheOffsetHalvesUp) {
  struct Case {
    double x, y;
    TRefreshFlags flags;
    int movedTo;  // column of the pixel from column 5, row 5
  } cases[] = {{0.4, -0.4, 0, 5}, {0.5, 0, 0x123, 6}, {-0.5, 0.49, 0, 5}, {-0.51, 0, 0x123, 4}};
  for (const Case& c : cases) {
    FakeEditHost host(32, 32, kLayer32);
    CMangaLayer& layer = host.Layer();
    layer.GetTile32().SetPixel(5, 5, 0xFF112233u);
    layer.SetMoveOffset(c.x, c.y);
    EXPECT_EQ(CommitLayerMove(&host, nullptr, 1), c.flags) << c.x;
    EXPECT_EQ(host.undo.GetCount(), c.flags ? 1 : 0);
    EXPECT_EQ(CanvasPixel(layer, c.movedTo, 5), 0xFF112233u) << c.x;
    // The pending offset is used up even when it rounded to nothing, so a leftover of 0.4 cannot
    // add to the next drag.
    EXPECT_EQ(layer.GetMoveOffsetX(), 0.0);
  }
}

// With Shift held, 30 across beats 5 down and the vertical part is dropped, so the pixel goes from
// (1, 1) to (31, 1).
TEST(CommitLayerMove, ShiftKeepsTheDominantAxis) {
  FakeEditHost host(64, 64, kLayer8);
  CMangaLayer& layer = host.Layer();
  layer.GetTile8().SetPixel(1, 1, 9);
  CKeyStateTable& keys = DefaultHeadlessPlatform().keys;
  // The key table belongs to the shared default platform, not to this host. It is emptied before
  // the test and again after the commit, or a held Shift would reach the tests that follow.
  keys.ReleaseAll();
  keys.SetKeyDown(VK_SHIFT, true);
  layer.SetMoveOffset(30, 5);
  EXPECT_EQ(CommitLayerMove(&host, nullptr, 1), 0x123u);
  keys.ReleaseAll();
  EXPECT_EQ(CanvasPixel(layer, 31, 1), 9u);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Move Layer");
}

TEST(CommitLayerMove, LinkedLayersMoveTogetherWithOneStep) {
  FakeEditHost host(64, 64, kLayer32);
  CMangaEngine& doc = host.engine;
  // The index is set back to -1 before each insert because the call takes it by reference. The
  // last part of the test relies on b being at index 1.
  int32_t index = -1;
  CMangaLayer* b = doc.InsertLayer8(index);
  index = -1;
  CMangaLayer* c = doc.InsertLayer1(index);
  index = -1;
  CMangaLayer* d = doc.InsertLayer32(index);  // not linked
  CMangaLayer* a = doc.GetLayer(0);
  // Sharing group 4 is what links a, b and c; d stays outside it and must not move.
  for (CMangaLayer* layer : {a, b, c}) layer->SetGroup(4);
  a->GetTile32().SetPixel(2, 2, 0xFF0000FFu);
  b->GetTile8().SetPixel(2, 2, 200);
  c->GetTile1().SetPixel(2, 2, 1);
  d->GetTile32().SetPixel(2, 2, 0xFF00FF00u);
  // Neither hiding b nor locking c keeps a linked layer from following the current one.
  b->GetProperties().visible = 0;
  c->GetProperties().locked = 1;
  doc.SetCurrentLayer(0);
  // Only the current layer is given an offset. It rounds to (10, 4), so the pixels of all three
  // linked layers go from (2, 2) to (12, 6).
  a->SetMoveOffset(10.2, 3.7);
  EXPECT_EQ(CommitLayerMove(&host, nullptr, 1), 0x123u);
  EXPECT_EQ(host.undo.GetCount(), 1);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Move Layers");
  EXPECT_EQ(CanvasPixel(*a, 12, 6), 0xFF0000FFu);
  EXPECT_EQ(CanvasPixel(*b, 12, 6), 200u);
  EXPECT_EQ(CanvasPixel(*c, 12, 6), 1u);
  EXPECT_EQ(CanvasPixel(*d, 2, 2), 0xFF00FF00u);
  // One undo puts back all three layers, which also returns them to (2, 2) for the next move.
  host.undo.UndoRedo(0, doc, nullptr);
  EXPECT_EQ(CanvasPixel(*a, 2, 2), 0xFF0000FFu);
  EXPECT_EQ(CanvasPixel(*b, 2, 2), 200u);
  EXPECT_EQ(CanvasPixel(*c, 2, 2), 1u);
  EXPECT_EQ(CanvasPixel(*a, 12, 6), 0u);

  // A hidden current layer of the group still moves with it.
  doc.SetCurrentLayer(1);
  b->SetMoveOffset(-2, 0);
  EXPECT_EQ(CommitLayerMove(&host, nullptr, 1), 0x123u);
  EXPECT_EQ(CanvasPixel(*a, 0, 2), 0xFF0000FFu);
}

// The object added last is current, so it alone moves: (4.6, -1) rounds to (5, -1) and takes its
// corner from (50, 50) to (55, 49).
TEST(CommitLayerMove, MovesTheSelectedVisibleObjects) {
  FakeEditHost host(200, 200, kLayerVector);
  CMangaLayer& layer = host.Layer();
  CMangaVector& kept = AddObject(layer, 1, NRECT(0, 0, 10, 10));
  CMangaVector& moved = AddObject(layer, 1, NRECT(50, 50, 10, 10));
  layer.SetMoveOffset(4.6, -1);
  EXPECT_EQ(CommitLayerMove(&host, nullptr, 0), 0x123u);
  EXPECT_EQ(moved.GetRect(), NRECT(55, 49, 10, 10));
  EXPECT_EQ(kept.GetRect(), NRECT(0, 0, 10, 10));
  EXPECT_EQ(host.undo.PeekUndo()->label, "Move Vector");
  // A comic guide alone does not move.
  AddObject(layer, 30, NRECT(0, 0, 200, 200));
  layer.SetMoveOffset(3, 3);
  EXPECT_EQ(CommitLayerMove(&host, nullptr, 0), 0u);
  // Still the one step from the first move: the refused one adds none.
  EXPECT_EQ(host.undo.GetCount(), 1);
}

// A 32-bit page with a 4 x 4 block selected and lifted by a move drag.
struct MovePage {
  // The members point at each other: the view at the host's engine, the floating pixels at the
  // view, and the host at the floating pixels. Use the page where it was built, since a copy would
  // still point into the first one.
  FakeEditHost host{64, 64, kLayer32};
  CMangaViewBCB view;
  TFloatingPixelsOf<CMangaView> floating{&view};

  explicit MovePage(bool cut) {
    view.SetEngine(&host.engine);
    host.floating = &floating;
    CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
    for (int y = 8; y < 12; ++y)
      for (int x = 8; x < 12; ++x) {
        host.Layer().GetTile32().SetPixel(x, y, 0xFF336699u);
        mask.SetPixel(x, y, 255);
      }
    // Taken before BeginMove, so that the undo check compares with the layer as it was before the
    // drag touched it.
    before = testing_ops::LayerPixels(host.Layer());
    view.BeginMove(cut);
    // The 10.4 counts as 10 whole pixels, so the block at columns 8 to 11 lands on 18 to 21.
    view.MoveBy(10.4, 0);
  }
  std::vector<uint32_t> before;  // the layer before the drag
  CImageTile8& Mask() { return host.engine.GetCurrentSelection()->GetMask(); }
};

// With cut false the block ends up in both places, while the mask stays at column 8 and does not
// follow the copy.
TEST(MoveSelectedPixels, CopyLeavesSourceAndSelection) {
  MovePage page(false);
  EXPECT_EQ(MoveSelectedPixels(&page.host, nullptr), 0x123u);
  EXPECT_EQ(page.host.undo.PeekUndo()->label, "Copy Selected");
  CImageTile32& tiles = page.host.Layer().GetTile32();
  EXPECT_EQ(tiles.GetPixel(8, 8), 0xFF336699u);
  EXPECT_EQ(tiles.GetPixel(18, 8), 0xFF336699u);
  EXPECT_EQ(page.Mask().GetPixel(8, 8), 255);
  EXPECT_EQ(page.Mask().GetPixel(18, 8), 0);
}

TEST(MoveSelectedPixels, MoveTakesPixelsAndSelectionAlong) {
  MovePage page(true);
  EXPECT_EQ(MoveSelectedPixels(&page.host, nullptr), 0x123u);
  EXPECT_EQ(page.host.undo.PeekUndo()->label, "Move Selected");
  CImageTile32& tiles = page.host.Layer().GetTile32();
  // Only the alpha is checked: the place left behind must be transparent, whatever colour remains
  // there.
  EXPECT_EQ(tiles.GetPixel(8, 8) >> 24, 0u);
  EXPECT_EQ(tiles.GetPixel(18, 11), 0xFF336699u);
  EXPECT_EQ(page.Mask().GetContentRect(), NRECT(18, 8, 4, 4));
  // The selection outline must exist after the mask has moved.
  EXPECT_GT(page.host.engine.GetCurrentSelection()->GetAnts().GetCount(), 0);
  page.host.undo.UndoRedo(0, page.host.engine, nullptr);
  // The step has to give back the pixels lifted by the drag too, not just remove the block from
  // its new place.
  EXPECT_EQ(testing_ops::LayerPixels(page.host.Layer()), page.before);
  EXPECT_EQ(page.Mask().GetContentRect(), NRECT(8, 8, 4, 4));
}

TEST(RotateLayer, RecordsOnlyTurnsOfPaths) {
  FakeEditHost host(100, 100, kLayerVector);
  CMangaLayer& layer = host.Layer();
  AddObject(layer, 1, NRECT(0, 0, 10, 10));
  CMangaVector& ellipse = AddObject(layer, 3, NRECT(20, 0, 10, 10));
  // Flags the first object as well, so the call has more than the current ellipse to deal with.
  layer.GetVectorList().SetFlag(0, true);
  ellipse.AddPendingRotation(0.3);
  // Boxes and ellipses of kinds 1 and 3 give no recorded turn here, yet the ellipse's pending
  // angle is still cleared.
  EXPECT_EQ(RotateLayer(&host, nullptr, 5, 5), 0u);
  EXPECT_EQ(host.undo.GetCount(), 0);
  EXPECT_EQ(ellipse.GetPendingRotation(), 0.0);

  // Kind 2 carries its shape in points, so its angle of 0.2 is a real change and is recorded; the
  // box can stay empty.
  CMangaVector& poly = AddObject(layer, 2, NRECT());
  poly.GetPoints() = {{0, 0}, {10, 0}, {5, 10}};
  poly.AddPendingRotation(0.2);
  EXPECT_EQ(RotateLayer(&host, nullptr, 5, 5), 0x123u);
  EXPECT_EQ(host.undo.PeekUndo()->label, "Rotate Layer");
  // No angle left: nothing to record.
  EXPECT_EQ(RotateLayer(&host, nullptr, 5, 5), 0u);
  EXPECT_EQ(host.undo.GetCount(), 1);
}

TEST(CenterVectors, PutsTheMeanCentreOnTheCanvasCentre) {
  FakeEditHost host(600, 400, kLayerVector);
  CMangaVector& object = AddObject(host.Layer(), 1, NRECT(0, 0, 101, 51));
  EXPECT_EQ(CenterVectors(&host, nullptr), 0x123u);
  // The canvas centre is (300, 200). Exact halves of the odd size would give 249.5 and 174.5; the
  // corner expected is the whole pixel (250, 175).
  EXPECT_EQ(object.GetRect(), NRECT(250, 175, 101, 51));
  EXPECT_EQ(host.undo.PeekUndo()->label, "Vector Centering");
  host.undo.UndoRedo(0, host.engine, nullptr);
  // Fetched again from the list, so the check does not depend on the earlier reference outliving
  // the undo.
  EXPECT_EQ(host.Layer().GetVectorList().GetItem(0)->GetRect(), NRECT(0, 0, 101, 51));
}

TEST(CenterVectors, UndoPutsBackEveryObjectItMoved) {
  FakeEditHost host(600, 400, kLayerVector);
  CVectorList& objects = host.Layer().GetVectorList();
  AddObject(host.Layer(), 1, NRECT(0, 0, 100, 50));
  // The hidden object still counts toward the mean. The centres (50, 25) and (150, 75) average to
  // (100, 50), which makes the shift (200, 150); the first object alone would have moved by (250,
  // 175).
  AddObject(host.Layer(), 1, NRECT(100, 50, 100, 50)).GetProp().visible = 0;
  objects.SetFlag(0, true);
  objects.SetFlag(1, true);
  EXPECT_EQ(CenterVectors(&host, nullptr), 0x123u);
  EXPECT_EQ(objects.GetItem(0)->GetRect(), NRECT(200, 150, 100, 50));
  host.undo.UndoRedo(0, host.engine, nullptr);
  EXPECT_EQ(objects.GetItem(0)->GetRect(), NRECT(0, 0, 100, 50));
  // The hidden object must be back at its old place as well, whether or not the centring moved it.
  EXPECT_EQ(objects.GetItem(1)->GetRect(), NRECT(100, 50, 100, 50));
}

}  // namespace
}  // namespace gesk
