/*
 * Checks how new vector objects get their place, shape and settings, and how a dialog's edit is
 * committed. The first tests feed plain numbers to the placing, star and clamping helpers. Later
 * ones use a page with a raster layer at index 0 and a vector layer at index 1, add or edit
 * objects there and follow the result through the undo list. Refused calls give -1 or false, and
 * where an add is refused the undo list must not grow.
 */
#include "ops/ObjectAddOps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/MessageText.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "image/Shape.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// Each placement reads only its own inputs: the 7, 7 passed with the canvas centre has no effect.
// Sizes and positions are cut toward zero, so 101.9 wide becomes 101 and -3.9 becomes -3. On the
// 1000 x 700 canvas that box starts at 500 - 50 = 450.
TEST(ObjectAddOps, PlacedBoxes) {
  struct Case {
    int32_t placement;
    double x, y, w, h, viewX, viewY;
    NRECT want;
  } const cases[] = {
      {kAddAtViewCentre, 0, 0, 101, 51, 300.7, 200.2, {250, 175, 101, 51}},
      {kAddAtCanvasCentre, 7, 7, 100, 100, 0, 0, {450, 300, 100, 100}},
      {kAddAtCanvasCentre, 0, 0, 101.9, 51.9, 0, 0, {450, 325, 101, 51}},
      {kAddAtPosition, 12.9, -3.9, 10.5, 20.99, 0, 0, {12, -3, 10, 20}},
      // The half of an odd size is taken toward zero before the subtraction.
      {kAddAtViewCentre, 0, 0, 3, 3, -0.5, 10.9, {-1, 9, 3, 3}},
  };
  // In the last row half of 3 is taken as 1: -0.5 - 1 = -1.5 is cut to -1, where a half of 1.5
  // would have given -2.
  for (const Case& c : cases)
    EXPECT_EQ(PlaceAddedBox(c.placement, c.x, c.y, c.w, c.h, c.viewX, c.viewY, 1000, 700), c.want)
        << c.placement << " " << c.w;
}

TEST(ObjectAddOps, StarOutlines) {
  CShape s;
  // Three points with an inner ratio of 1.0 put the inner corners on the outer circle, giving six
  // even corners. The outline starts at the top, since y grows downward: 50 - 45 = 5.
  s.SetStar(50, 50, 45, 1.0, 3);  // a regular hexagon
  ASSERT_EQ(s.points.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    const double a = double(i) * M_PI / 3 - M_PI / 2;
    EXPECT_NEAR(s.points[i].x, 50 + 45 * std::cos(a), 1e-9) << i;
    EXPECT_NEAR(s.points[i].y, 50 + 45 * std::sin(a), 1e-9) << i;
  }
  EXPECT_NEAR(s.points[0].x, 50, 1e-12);
  EXPECT_NEAR(s.points[0].y, 5, 1e-12);

  // Outer and inner corners alternate every 36 degrees, beginning with an outer one. The second is
  // at radius 0.4 * 10 = 4, that is x = 4 cos 54 = 2.351141.
  s.SetStar(0, 0, 10, 0.4, 5);  // five points, inner corners at 4
  const double want[10][2] = {{0, -10},
                              {2.351141, -3.236068},
                              {9.510565, -3.090170},
                              {3.804226, 1.236068},
                              {5.877853, 8.090170},
                              {0, 4},
                              {-5.877853, 8.090170},
                              {-3.804226, 1.236068},
                              {-9.510565, -3.090170},
                              {-2.351141, -3.236068}};
  ASSERT_EQ(s.points.size(), 10u);
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_NEAR(s.points[i].x, want[i][0], 1e-6) << i;
    EXPECT_NEAR(s.points[i].y, want[i][1], 1e-6) << i;
  }
}

TEST(ObjectAddOps, WindowCentreHeldToTheCanvas) {
  int32_t x = 0, y = 0;
  // The upper limit is the canvas size itself, so 800.2 becomes 700 and not 699.
  ClampCentreToCanvas(-5.5, 800.2, 1000, 700, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 700);
  // NaN fails every ordered comparison, so a plain pair of limit tests would let it through to the
  // integer conversion, which is undefined for it. It has to come out as 0.
  ClampCentreToCanvas(NAN, 12.99, 1000, 700, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 12);
}

struct Page {
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;
  Page() {
    doc.engine.NewCanvas(300, 200, kLayer32);
    layer = InsertLayer(doc.engine, kLayerVector);
  }
  // Gives an empty label when nothing has been recorded.
  std::string Label() const { return undo.PeekUndo() ? undo.PeekUndo()->label : ""; }
};

TEST(ObjectAddOps, ThreeDSceneAddsAtThePlacement) {
  Page p;
  // Without a selection the box is 640 x 480 around the given centre: 150 - 320 = -170 and 100 -
  // 240 = -140.
  EXPECT_EQ(Placement3D(p.doc.engine, 150, 100), NRECT(-170, -140, 640, 480));
  CMangaSelect* selection = p.doc.engine.GetCurrentSelection();
  ASSERT_NE(selection, nullptr);
  // Two far corners are enough, because the bounds of the mask are used: columns 40 to 49 and rows
  // 30 to 34 make 10 x 5. The centre passed in no longer matters.
  selection->GetMask().SetPixel(40, 30, 255);
  selection->GetMask().SetPixel(49, 34, 255);
  EXPECT_EQ(Placement3D(p.doc.engine, 150, 100), NRECT(40, 30, 10, 5));

  int stored = 0;
  const int32_t index =
      Add3DSceneObject(p.doc.engine, &p.undo, NRECT(1, 2, 3, 4), [&](CMangaVector& o) {
        // The box is already set when the callback runs, and the callback runs once.
        EXPECT_EQ(o.GetRect(), NRECT(1, 2, 3, 4));
        ++stored;
      });
  ASSERT_EQ(index, 0);
  EXPECT_EQ(stored, 1);
  const CMangaVector* o = p.layer->GetVectorList().GetItem(0);
  EXPECT_EQ(o->GetType(), 31);
  EXPECT_EQ(o->GetName(), GetMessageText(46));
  EXPECT_NE(o->GetObjects3D(), nullptr);
  EXPECT_EQ(o->GetDocument(), &p.doc.engine);
  EXPECT_EQ(p.Label(), "Vector (3D)");
  EXPECT_TRUE(p.doc.engine.IsModified());

  // Not on a raster layer, and not on a full one; nothing recorded.
  const int32_t steps = p.undo.GetCount();
  // Layer 0 is the raster layer from NewCanvas, where vector objects have no place.
  p.doc.engine.SetCurrentLayer(0);
  EXPECT_EQ(Add3DSceneObject(p.doc.engine, &p.undo, NRECT(0, 0, 1, 1), nullptr), -1);
  EXPECT_EQ(AddComicGuideObject(p.doc.engine, &p.undo, "x", TComicTemplate()), -1);
  // Back on the vector layer, which is then filled to 1024 objects; at that count the next add is
  // refused.
  p.doc.engine.SetCurrentLayer(1);
  while (p.layer->GetVectorList().GetCount() < 1024) p.doc.engine.InsertVectorObject(p.layer, 0);
  EXPECT_EQ(Add3DSceneObject(p.doc.engine, &p.undo, NRECT(0, 0, 1, 1), nullptr), -1);
  EXPECT_EQ(p.undo.GetCount(), steps);
}

// The sizes are read in order, inner width and height, then outer, and each good one is stored at
// once. With "abc" third, 10 and 11 stay stored while the outer sizes keep the preset's 18.2 and
// 25.7. Blanks around a number are allowed; an empty text or one too large for a double, such as
// 1e999, is not a number.
TEST(ObjectAddOps, ComicFieldsStopAtTheFirstSizeThatIsNoNumber) {
  TComicTemplate old;
  old.SetDoujinshiPreset();
  // Values unlike the 0.7 and -1.2 that a full read gives, so an untouched field can be told from
  // a written one.
  old.cutSize = 0.5;
  old.openOffset = 0.2;
  struct Case {
    const char* texts[4];
    bool ok;
    double want[4];
  } const cases[] = {
      {{"10", " 11.5 ", "12", "13"}, true, {10, 11.5, 12, 13}},
      {{"10", "11", "abc", "13"}, false, {10, 11, 18.2, 25.7}},
      {{"", "11", "12", "13"}, false, {15, 22, 18.2, 25.7}},
      {{"1", "2", "3", "1e999"}, false, {1, 2, 3, 25.7}},
  };
  for (const Case& c : cases) {
    TComicTemplate g = old;
    TComicFields f{c.texts[0], c.texts[1], c.texts[2], c.texts[3], true, 7, -12};
    EXPECT_EQ(ReadComicFields(f, g), c.ok) << c.texts[0];
    EXPECT_EQ(g.innerWidth, c.want[0]);
    EXPECT_EQ(g.innerHeight, c.want[1]);
    EXPECT_EQ(g.outerWidth, c.want[2]);
    EXPECT_EQ(g.outerHeight, c.want[3]);
    // Spread, bleed and offset only after all four sizes.
    EXPECT_EQ(g.open, c.ok ? 1 : 0);
    // Bleed and offset are entered in tenths: 7 becomes 0.7 and -12 becomes -1.2.
    EXPECT_NEAR(g.cutSize, c.ok ? 0.7 : 0.5, 1e-12);
    EXPECT_NEAR(g.openOffset, c.ok ? -1.2 : 0.2, 1e-12);
  }
}

TEST(ObjectAddOps, ComicPresets) {
  std::string name;
  TComicTemplate g;
  // Junk values that the preset must overwrite.
  g.cutSize = 9;
  g.openOffset = 9;
  ASSERT_TRUE(ComicPreset(3, name, g));
  EXPECT_EQ(name, "\223\257\220l\216\217\227p (\214\251\212J\202\253)");
  EXPECT_EQ(g.innerWidth, 15.0);
  EXPECT_EQ(g.outerWidth, 18.2);
  EXPECT_EQ(g.open, 1);
  EXPECT_EQ(g.cutSize, 0.3);
  EXPECT_EQ(g.openOffset, 0.0);
  // Uses the same template again, so preset 0 has to clear the open flag that preset 3 set.
  ASSERT_TRUE(ComicPreset(0, name, g));
  EXPECT_EQ(g.innerHeight, 27.0);
  EXPECT_EQ(g.open, 0);
  // Valid presets run from 0 to 3; the numbers on either side are refused.
  EXPECT_FALSE(ComicPreset(4, name, g));
  EXPECT_FALSE(ComicPreset(-1, name, g));
}

// OK of a dialog that changed the object live: one step brings back the
// state from before the dialog, the record or the whole object.
TEST(ObjectAddOps, CommitRecordsTheStateBeforeTheDialog) {
  for (const bool whole : {false, true}) {
    Page p;
    CMangaVector* o = p.doc.engine.InsertVectorObject(p.layer, 0);
    o->SetRect(0, 0, 10, 10);
    o->SetAlpha(100);
    o->SetName("old");
    // A copy by value, so the live change to 200 does not reach it. Taken after that change, it
    // would make undo stop at 200 instead of 100.
    const TMangaVectorProp saved = o->GetProp();
    o->SetAlpha(200);  // live
    ASSERT_TRUE(
        CommitObjectEdit(p.doc.engine, &p.undo, 1, 0, saved, "new", "Vector Property", whole));
    // Looked up again after the commit, and once more after the undo, rather than trusting a
    // pointer from before the step.
    o = p.layer->GetVectorList().GetItem(0);
    EXPECT_EQ(o->GetAlpha(), 200);
    EXPECT_EQ(o->GetName(), "new");
    EXPECT_EQ(p.Label(), "Vector Property");
    EXPECT_TRUE(p.doc.engine.IsModified());
    p.undo.UndoRedo(0, p.doc.engine, nullptr);
    o = p.layer->GetVectorList().GetItem(0);
    EXPECT_EQ(o->GetAlpha(), 100) << whole;
    EXPECT_EQ(o->GetName(), "old") << whole;
    // There is no object 5, so nothing can be committed.
    EXPECT_FALSE(CommitObjectEdit(p.doc.engine, &p.undo, 1, 5, saved, "", "x", whole));
    EXPECT_FALSE(RestoreVectorProp(p.doc.engine, 0, 0, saved)) << "a raster layer";
  }
}

// The two versions part where the fraction matters: 127 of 255 is 49.8 percent, 50 rounded but 49
// cut. 129 is 50.6, giving 51 and 50, and 254 reaches 100 only when rounded.
TEST(ObjectAddOps, AlphaPercents) {
  const double knobs[] = {0, 1, 127, 128, 129, 254, 255};
  const int rounded[] = {0, 0, 50, 50, 51, 100, 100};
  const int truncated[] = {0, 0, 49, 50, 50, 99, 100};
  for (size_t i = 0; i < std::size(knobs); ++i) {
    EXPECT_EQ(AlphaPercentRounded(knobs[i]), rounded[i]) << knobs[i];
    EXPECT_EQ(AlphaPercentTruncated(knobs[i]), truncated[i]) << knobs[i];
  }
}

}  // namespace
}  // namespace gesk
