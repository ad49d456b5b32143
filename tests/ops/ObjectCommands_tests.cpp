/*
 * Exercises the commands on vector objects through real documents: selection, menu state, delete,
 * duplicate, scale and mirror, and at the end the halftone popup's condition. Page builds a small
 * document with its own undo history for the object commands, while MirrorPage wraps an edit host
 * for the mirror commands, which take a host instead of an engine. The tests mark objects, run a
 * command, then compare the returned refresh flags, the object list and the label of the newest
 * undo step. Refused commands are expected to return 0 and leave the history alone.
 */
#include "ops/ObjectCommands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "ops/SelectOps.h"
#include "support/DebugPng.h"
#include "support/DocumentFixture.h"
#include "support/FakeEditHost.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;

// A page with a raster layer 0 and a vector layer 1 of the given kinds.
struct Page {
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  // Object k gets an 8 x 8 rectangle at x = k, and its kind is overwritten afterwards. The kind
  // therefore changes without matching geometry, which is enough for commands that look only at
  // the kind; a test that needs real points sets them itself.
  explicit Page(std::vector<int32_t> kinds) {
    doc.engine.NewCanvas(64, 64, kLayer32);
    layer = InsertLayer(doc.engine, kLayerVector);
    for (size_t k = 0; k < kinds.size(); ++k) {
      CMangaVector* o = doc.engine.InsertVectorObject(layer, int32_t(k));
      o->SetRect(int32_t(k), 0, 8, 8);
      o->GetProp().kind = kinds[k];
    }
  }
  CVectorList& Objects() { return layer->GetVectorList(); }
  std::vector<int32_t> Selected() {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < Objects().GetCount(); ++i)
      if (Objects().IsFlagged(i)) out.push_back(i);
    return out;
  }
  // Sets the current object first and then adds flags. It has no step of its own that clears
  // earlier marks, so a second call in one test builds on what the previous command left.
  void Select(std::vector<int32_t> indexes, int32_t current) {
    Objects().SetCurrent(current);
    for (int32_t i : indexes) Objects().SetFlag(i, true);
  }
  std::string Label() const { return undo.PeekUndo() ? undo.PeekUndo()->label : ""; }
};

// With objects 0 and 1 marked and 1 current, the inverse marks 2 and 3. Object 1 is then no longer
// marked, so the current index has to move into the new selection, here to 3.
TEST(ObjectSelection, InverseRepairsTheSelectionAndAllSelectedDisablesBoth) {
  Page p({1, 1, 1, 1});
  p.Select({0, 1}, 1);
  EXPECT_TRUE(GetObjectMenuState(&p.doc.engine).selectInverse);
  ASSERT_TRUE(InvertObjectSelection(p.doc.engine));
  EXPECT_EQ(p.Selected(), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(p.Objects().GetCurrentIndex(), 3);

  p.Select({1}, 1);
  SelectAllObjects(p.doc.engine);
  EXPECT_EQ(p.Selected().size(), 4u);
  EXPECT_EQ(p.Objects().GetCurrentIndex(), 1) << "select all keeps the current object";
  const TObjectMenuState all = GetObjectMenuState(&p.doc.engine);
  EXPECT_FALSE(all.selectAll || all.selectInverse);

  // An empty vector layer still offers add and import, because neither needs an object to work on.
  Page empty({});
  const TObjectMenuState none = GetObjectMenuState(&empty.doc.engine);
  EXPECT_FALSE(none.selectAll || none.selectInverse || none.remove || none.exportFile);
  EXPECT_TRUE(none.add && none.importFile);
}

// Several marked objects keep the properties entry only if all are kind 12; one object of another
// kind among them turns it off. A single object has it whatever its kind here, as the {1} row
// shows.
TEST(ObjectMenuState, PropertiesForOneObjectOrOnlyTexts) {
  const struct {
    std::vector<int32_t> kinds, selected;
    bool properties;
  } cases[] = {
      {{12, 12, 12}, {0, 1, 2}, true},
      {{12, 1}, {0, 1}, false},
      {{1}, {0}, true},
      {{1, 1}, {0, 1}, false},
  };
  for (const auto& c : cases) {
    Page p(c.kinds);
    p.Select(c.selected, c.selected.back());
    EXPECT_EQ(GetObjectMenuState(&p.doc.engine).properties, c.properties)
        << c.kinds.size() << " objects";
  }
}

// No object is marked by hand, so the state is read just as the insertion leaves it. The kinds
// match those the conversion tests produce: 20 stroke, 21 line, 2 polygon, 5 frame, 6 frame
// rectangle, 11 image.
TEST(ObjectMenuState, ConversionsFollowTheCurrentKindAndComicAddTheDocument) {
  const struct {
    int32_t kind;
    bool line, stroke, polygon, frame, frameRect, image;
  } cases[] = {
      {20, true, false, false, false, false, false}, {21, false, true, false, false, false, false},
      {2, false, false, false, true, false, false},  {6, false, false, false, true, false, false},
      {11, false, false, false, false, false, true}, {12, false, false, false, false, false, true},
      {1, false, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    Page p({c.kind});
    const TObjectMenuState m = GetObjectMenuState(&p.doc.engine);
    // The six flags are compared as one list, so an entry that is wrongly enabled fails just as
    // one that is missing.
    EXPECT_EQ((std::vector<bool>{m.toLine, m.toStroke, m.toPolygon, m.toFrame, m.toFrameRect,
                                 m.copyImage}),
              (std::vector<bool>{c.line, c.stroke, c.polygon, c.frame, c.frameRect, c.image}))
        << "kind " << c.kind;
  }
  Page frame({5});
  frame.Objects().GetItem(0)->SetFramePath({{0, 0}, {9, 0}, {9, 9}, {0, 9}}, 2);
  EXPECT_TRUE(GetObjectMenuState(&frame.doc.engine).toFrameRect);
  // Moves one corner in place from x = 9 to 9.5. The right side now runs from 9 to 9.5, so the
  // path is no upright rectangle any more, yet it remains a frame that can become a polygon.
  frame.Objects().GetItem(0)->GetPoints()[2].x = 9.5;
  EXPECT_FALSE(GetObjectMenuState(&frame.doc.engine).toFrameRect);
  EXPECT_TRUE(GetObjectMenuState(&frame.doc.engine).toPolygon);

  Page guides({1});
  EXPECT_TRUE(GetObjectMenuState(&guides.doc.engine).addComic);
  CMangaLayer* other = InsertLayer(guides.doc.engine, kLayerVector);
  // The guide is put on a second layer and layer 1 is made current before asking again, so the
  // lost addComic entry comes from the document's objects and not from a change to the first
  // layer's own object.
  guides.doc.engine.InsertVectorObject(other, 0)->SetComicGuide("guide");
  guides.doc.engine.SetCurrentLayer(1);
  EXPECT_FALSE(GetObjectMenuState(&guides.doc.engine).addComic);
  EXPECT_FALSE(GetObjectMenuState(nullptr).add);
}

// One marked object and several give different undo labels, and both kinds of step must restore
// the list. The counts run 4, 3, 1, and after two undos 4 again.
TEST(ObjectCommands, DeleteRecordsOneObjectOrTheWholeLayer) {
  Page p({1, 2, 3, 1});
  p.Select({2}, 2);
  EXPECT_EQ(DeleteSelectedObjects(p.doc.engine, &p.undo), 0x8080u);
  EXPECT_EQ(p.Label(), "Vector (Delete)");
  EXPECT_EQ(p.Objects().GetCount(), 3);
  p.Select({0, 1}, 1);
  DeleteSelectedObjects(p.doc.engine, &p.undo);
  EXPECT_EQ(p.Label(), "Vector (Deletes)");
  ASSERT_EQ(p.Objects().GetCount(), 1);
  p.undo.UndoRedo(0, p.doc.engine, nullptr);
  p.undo.UndoRedo(0, p.doc.engine, nullptr);
  EXPECT_EQ(p.Objects().GetCount(), 4);
  // Type 3 was at index 2 at the start, so this checks that the deleted object returns to its old
  // place and not to the end of the list.
  EXPECT_EQ(p.Objects().GetItem(2)->GetType(), 3);
}

// The copy of object 0 lands at index 1 and pushes the old object 1 up to 2. Only the copy is
// marked afterwards, so a following command acts on it and not on the source.
TEST(ObjectCommands, DuplicateGoesJustAboveTheCurrentObject) {
  Page p({1, 2});
  p.Objects().GetItem(0)->SetName("first");
  p.Select({0}, 0);
  ASSERT_TRUE(DuplicateCurrentObject(p.doc.engine, &p.undo));
  EXPECT_EQ(p.Objects().GetCount(), 3);
  EXPECT_EQ(p.Objects().GetItem(1)->GetName(), "first");
  EXPECT_EQ(p.Selected(), std::vector<int32_t>{1});
  EXPECT_EQ(p.Label(), "Vector (Copy)");
}

// The two texts are percentages. Text that is no number, an empty text, zero and a negative value
// are each refused before anything is recorded, even when the other value is good.
TEST(ObjectCommands, ScaleNeedsTwoPositiveNumbers) {
  Page p({1});
  for (const auto& [x, y] : std::vector<std::pair<std::string, std::string>>{
           {"abc", "100"}, {"0", "100"}, {"100", "-50"}, {"", "100"}}) {
    EXPECT_EQ(ScaleSelectedObjects(p.doc.engine, &p.undo, x, y, false), 0u) << x << " " << y;
  }
  EXPECT_FALSE(p.undo.CanUndo());
  // The 8 x 8 rectangle becomes 8 * 50 / 100 = 4 wide and 8 * 200 / 100 = 16 high, which also
  // shows that the two factors are not swapped.
  EXPECT_EQ(ScaleSelectedObjects(p.doc.engine, &p.undo, "50", "200", true), 0x80A1u);
  EXPECT_EQ(p.Label(), "Transform Vector");
  EXPECT_EQ(p.Objects().GetItem(0)->GetRect().width, 4);
  EXPECT_EQ(p.Objects().GetItem(0)->GetRect().height, 16);
}

// A 200 x 120 page: on its vector layer an arrow polygon, a turned
// rectangle and an image object; the arrow and the image selected.
// Points as (x, y) pairs, to compare whole lists.
std::vector<std::pair<double, double>> Pairs(const std::vector<CVector2<double>>& points) {
  std::vector<std::pair<double, double>> out;
  for (const auto& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// The host must stay declared before the layer reference, since members are initialised in that
// order and the reference is taken from the host. The shapes lie off the page's centre lines, so a
// mirrored object lands visibly elsewhere.
struct MirrorPage {
  testing_ops::FakeEditHost host{200, 120, kLayerVector};
  CMangaLayer& layer = host.Layer();

  MirrorPage() {
    CMangaVector& arrow = *host.engine.InsertVectorObject(&layer, 0);
    arrow.SetPolygon({{20, 20}, {70, 20}, {70, 10}, {90, 30}, {70, 50}, {70, 40}, {20, 40}}, false,
                     0);
    arrow.GetProp().color = 0xFF2040C0;
    CMangaVector& box = *host.engine.InsertVectorObject(&layer, 1);
    box.SetRect(110, 70, 40, 20);
    box.GetProp().kind = 1;
    box.GetProp().color = 0xFF20A040;
    CImage32 picture(16, 24);
    picture.Fill(0xFFE02020);
    // The top 6 of the picture's 24 rows are black, which makes its upper edge recognisable after
    // a turn. The band spans the full width, so a left-right mirror leaves it at the top.
    picture.FillRect(0, 0, 16, 6, 0xFF000000);
    CMangaVector& image = *host.engine.InsertVectorObject(&layer, 2);
    image.SetImage(picture, 11);
    image.SetPosition(30, 80);
    layer.SetMarkedObjects({0, 2});
  }
  CMangaVector& Object(int i) { return *layer.GetVectorList().GetItem(i); }
  // Renders the objects in list order on opaque white, so a later object covers an earlier one and
  // the result depends on nothing but the objects.
  CImage32 Picture() {
    CImage32 page(200, 120);
    page.Fill(0xFFFFFFFF);
    TVectorDrawParam param;
    for (int i = 0; i < layer.GetVectorList().GetCount(); ++i) Object(i).Render(page, param);
    return page;
  }
};

TEST(ObjectMirror, SelectedObjectsTurnOverAcrossThePageInOneUndoStep) {
  for (const bool upsideDown : {false, true}) {
    MirrorPage p;
    // A copy, not a reference, because the mirror changes the points of the object itself and the
    // old ones are needed for comparison afterwards.
    const std::vector<CVector2<double>> arrow = p.Object(0).GetPoints();
    const NRECT box = p.Object(1).GetBounds(), image = p.Object(2).GetBounds();
    const int32_t steps = p.host.undo.GetCount();
    EXPECT_EQ(MirrorSelectedObjects(&p.host, nullptr, upsideDown), 0x121u);
    ASSERT_EQ(p.host.undo.GetCount(), steps + 1);
    EXPECT_EQ(p.host.undo.PeekUndo()->label, upsideDown ? "Vector UpsideDown" : "Vector Mirror");
    // Each point of the arrow mirrored across the page; the unselected box
    // stays; the image's box lands mirrored across the page.
    for (size_t k = 0; k < arrow.size(); ++k) {
      // A point at x = 20 goes to 200 - 20 = 180, and upside down a point at y = 10 goes to 120 -
      // 10 = 110. The other coordinate must stay exactly as it was.
      EXPECT_EQ(p.Object(0).GetPoints()[k].x, upsideDown ? arrow[k].x : 200 - arrow[k].x);
      EXPECT_EQ(p.Object(0).GetPoints()[k].y, upsideDown ? 120 - arrow[k].y : arrow[k].y);
    }
    EXPECT_EQ(p.Object(1).GetBounds(), box);
    const NRECT turned = p.Object(2).GetBounds();
    // A box is placed by its top left corner, so its size has to come off as well: one at x = 30
    // and 16 wide lands at 200 - 30 - 16 = 154.
    EXPECT_EQ(turned.x, upsideDown ? image.x : 200 - image.x - image.width);
    EXPECT_EQ(turned.y, upsideDown ? 120 - image.y - image.height : image.y);
    // The image's pixels turn with it: its black band changes sides.
    const CImage32 after = p.Picture();
    // Samples 2 pixels inside the edge where the band is expected, well within its 6 rows, and 8
    // pixels in from the left, the middle of the picture's 16 columns.
    const int bandY = upsideDown ? turned.y + turned.height - 2 : turned.y + 2;
    EXPECT_EQ(after.GetPixel(turned.x + 8, bandY), 0xFF000000u);

    // One undo brings every object back.
    p.host.undo.UndoRedo(0, p.host.engine, nullptr);
    ASSERT_EQ(p.layer.GetVectorList().GetCount(), 3);
    EXPECT_EQ(Pairs(p.Object(0).GetPoints()), Pairs(arrow));
    EXPECT_EQ(p.Object(2).GetBounds(), image);
  }
}

// Both refusals are checked against the history count. The wand selection adds a step of its own,
// so the count is taken again after it and compared with the first one at the end.
TEST(ObjectMirror, RefusedWithoutAStepOnARasterLayerOrAFreeFormSelection) {
  MirrorPage p;
  const std::vector<CVector2<double>> arrow = p.Object(0).GetPoints();
  // A wand selection on the empty raster layer below is no rectangle.
  p.host.engine.SetCurrentLayer(0);
  const int32_t steps = p.host.undo.GetCount();
  EXPECT_EQ(MirrorSelectedObjects(&p.host, nullptr, false), 0u);
  p.host.Options().wandType = 1;
  SelectAuto(&p.host, nullptr, 5, 5, 0, 0, nullptr);
  ASSERT_EQ(p.host.engine.GetCurrentSelection()->GetShapeKind(), CMangaSelect::kShapeOther);
  p.host.engine.SetCurrentLayer(1);
  const int32_t selected = p.host.undo.GetCount();
  EXPECT_EQ(MirrorSelectedObjects(&p.host, nullptr, false), 0u);
  EXPECT_EQ(MirrorSelectedObjects(&p.host, nullptr, true), 0u);
  EXPECT_EQ(p.host.undo.GetCount(), selected);
  EXPECT_EQ(selected, steps + 1);
  EXPECT_EQ(Pairs(p.Object(0).GetPoints()), Pairs(arrow));
  EXPECT_EQ(MirrorSelectedObjects(nullptr, nullptr, false), 0u);
}

// The page, mirrored and turned upside down, side by side for review by eye.
TEST(ObjectMirror, SheetOfMirroredObjects) {
  // Three panels, each 200 x 120 with a 2 pixel margin on every side, give a stride of 204 and
  // start at x = 2, 206 and 410: unchanged, mirrored, upside down.
  CImage32 sheet(3 * 204, 124);
  sheet.Fill(0xFF808080);
  for (int k = 0; k < 3; ++k) {
    MirrorPage p;
    if (k > 0) MirrorSelectedObjects(&p.host, nullptr, k == 2);
    sheet.CopyImage(2 + 204 * k, 2, p.Picture());
  }
  // The picture is written only if the environment variable names a folder. Without it the test
  // still runs the mirror and the drawing, but compares nothing.
  if (const char* dir = std::getenv("KV_SHEET_DIR")) {
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(WriteDebugPng(std::string(dir) + "/objects_mirrored.png", sheet));
  }
}

// The layer and the mode must both fit. Each is made wrong in turn while the other is right, so
// neither condition can hide a missing check of the other.
TEST(HalftonePopup, OnlyOnAOneBitLayerInScreenToneMode) {
  Page p({});
  CDither dither;
  dither.SetMode(0);
  EXPECT_FALSE(HalftonePopupApplies(&p.doc.engine, dither)) << "vector layer";
  int32_t index = 0;
  p.doc.engine.InsertLayer1(index);
  EXPECT_TRUE(HalftonePopupApplies(&p.doc.engine, dither));
  dither.SetMode(1);
  EXPECT_FALSE(HalftonePopupApplies(&p.doc.engine, dither));
  p.doc.engine.SetCurrentLayer(0);
  dither.SetMode(0);
  EXPECT_FALSE(HalftonePopupApplies(&p.doc.engine, dither)) << "32-bit layer";
  EXPECT_FALSE(HalftonePopupApplies(nullptr, dither));

  // Setting the line count must leave the mode at 0, and the call is made with a null second
  // argument.
  SetHalftoneLines(dither, nullptr, 30);
  EXPECT_EQ(dither.GetLines(), 30);
  EXPECT_EQ(dither.GetMode(), 0);
}

}  // namespace
}  // namespace gesk
