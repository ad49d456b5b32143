/*
 * Exercises vector objects and the lists, layers, undo steps and clipboard check around them. The
 * object tests drive setters or write the kind number straight into the properties, then read back
 * kind, rectangle, widths and points, since the kind decides which data a copy carries and which
 * questions answer yes. The list tests pin how the current index and the flags move, and the layer
 * tests rely on both to choose what turns. Tests that need undo or several layers build an engine
 * on a local system object and reach objects by layer and index.
 */
#include "document/MangaVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/Clipboard.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"

namespace gesk {
namespace {

// Predicate answers as bits: path, rect, box, box-or-3D, point path, stroke,
// line width, round, shape, movable.
int PredicateBits(const TMangaVectorProp& p) {
  // The order here fixes the bit numbers: the entry at index i becomes bit i, so HasLineWidth at
  // index 6 answers as 64. A new predicate belongs at the end, with the loop bound and the enum in
  // KindPredicates extended to match.
  const bool answers[] = {p.IsPathKind(),  p.HasRect(),      p.IsBoxShape(),   p.IsBoxOr3D(),
                          p.IsPointPath(), p.IsStroke(),     p.HasLineWidth(), p.CanRound(),
                          p.IsShapeKind(), p.IsMovableKind()};
  int bits = 0;
  for (int i = 0; i < 10; ++i) bits |= answers[i] ? 1 << i : 0;
  return bits;
}

TEST(TMangaVectorProp, KindPredicates) {
  enum : int {
    kPath = 1,
    kRect = 2,
    kBox = 4,
    kBox3D = 8,
    kPoints = 16,
    kStroke = 32,
    kWidth = 64,
    kRound = 128,
    kShape = 256,
    kMove = 512,
  };
  // Each row is the full answer, so an unexpected yes fails as surely as a missing one. Kind 2
  // expects 1 + 16 + 128 + 256 + 512 = 913.
  const struct {
    int kind, bits;
  } cases[] = {
      {0, kMove},  // a new object
      {1, kRect | kBox | kBox3D | kRound | kShape | kMove},
      {2, kPath | kPoints | kRound | kShape | kMove},
      {3, kRect | kBox | kBox3D | kShape | kMove},
      {5, kPath | kPoints | kWidth | kShape | kMove},
      {6, kRect | kBox | kBox3D | kWidth | kMove},
      {11, kRect | kMove},
      {12, kRect | kMove},
      {20, kPath | kStroke | kWidth | kShape | kMove},
      {21, kPath | kPoints | kWidth | kShape | kMove},
      {30, 0},
      {31, kRect | kBox3D | kMove},
  };
  for (const auto& c : cases) {
    // A fresh property set with nothing but the kind changed shows that the answers hang on the
    // kind alone.
    TMangaVectorProp p;
    p.kind = c.kind;
    EXPECT_EQ(PredicateBits(p), c.bits) << c.kind;
  }
  CMangaVector fresh;
  EXPECT_EQ(fresh.GetType(), 0);
  EXPECT_TRUE(fresh.IsMovableKind());
  fresh.SetComicGuide("guide");
  EXPECT_FALSE(fresh.IsMovableKind());
}

TEST(CMangaVector, SettersGiveTheKindAndTruncate) {
  CMangaVector o;
  // A negative size is turned round: x becomes 10 - 4 = 6 with width 4.
  o.SetFrameRect(10, 10, -4, 6, 2.9);
  EXPECT_EQ(o.GetType(), 6);
  EXPECT_EQ(o.GetRect(), NRECT(6, 10, 4, 6));
  EXPECT_EQ(o.GetProp().width, 2);
  // The flip happens before the fraction is cut: 20 - 7.5 = 12.5 gives 12. Cutting the height to
  // -7 first would give 13.
  o.SetFrameRect(1.5, 20, 3, -7.5, 1);
  EXPECT_EQ(o.GetRect(), NRECT(1, 12, 3, 7));

  // Truncation goes toward zero, so -1.7 becomes -1 where rounding down would give -2.
  o.SetRect(-1.7, 2.9, 10.5, 4.2);
  EXPECT_EQ(o.GetType(), 1);
  EXPECT_EQ(o.GetRect(), NRECT(-1, 2, 10, 4));
  o.SetEllipse(1, 2, 3, 4);
  EXPECT_EQ(o.GetType(), 3);
  EXPECT_TRUE(o.SetPosition(7, 8));
  EXPECT_EQ(o.GetRect(), NRECT(7, 8, 3, 4));

  // The same object is reused, so the ellipse's rectangle is still stored after it turns into a
  // line. The refused SetPosition below must leave that rectangle alone too.
  o.SetLine({{0, 0}, {5, 5}}, true, 0.4, 3.99);
  EXPECT_EQ(o.GetType(), 21);
  EXPECT_EQ(o.GetProp().width, 3);
  EXPECT_EQ(o.GetProp().round, 1);
  EXPECT_EQ(o.GetProp().roundRate, 0.4);
  EXPECT_FALSE(o.SetPosition(1, 1));  // paths have no place rectangle
  EXPECT_EQ(o.GetRect(), NRECT(7, 8, 3, 4));

  o.SetStroke({{1, 2, 0.5}}, 6.5, 0.25, false);
  EXPECT_EQ(o.GetType(), 20);
  EXPECT_EQ(o.GetProp().width, 6);
  EXPECT_EQ(o.GetProp().minRatio, 0.25);
  EXPECT_EQ(o.GetProp().pressWidth, 0);

  // Values from files that fit no integer come out held, not undefined.
  o.SetRect(1e300, -1e300, std::nan(""), INFINITY);
  // Too large values stop at the nearest int32 limit, infinity included, and NaN becomes 0.
  EXPECT_EQ(o.GetRect(), NRECT(INT32_MAX, INT32_MIN, 0, INT32_MAX));

  CImage8 gray(5, 3);
  gray.Fill(0);
  // The far corner pixel is the one lost if the copy into tiles stops a row or column short.
  gray.SetPixel(4, 2, 200);
  o.SetImage8(gray, 11);
  EXPECT_EQ(o.GetType(), 11);
  EXPECT_EQ(o.GetImageBpp(), 8);
  EXPECT_EQ(o.GetRect(), NRECT(0, 0, 5, 3));
  EXPECT_EQ(o.GetImageTiles8().GetPixel(4, 2), 200);

  o.Set3DScene("scene");
  EXPECT_EQ(o.GetRect(), NRECT(0, 0, 640, 480));
  ASSERT_NE(o.GetObjects3D(), nullptr);
  // The camera refers to the object's own list, a link that copying has to rebuild.
  EXPECT_EQ(o.GetCamera3D().GetObjects(), o.GetObjects3D());
}

TEST(CMangaVector, CopiesOwnTheirSceneAndKeepTheirBitmap) {
  auto scene = std::make_unique<CMangaVector>();
  scene->Set3DScene("Scene");
  scene->GetObjects3D()->Add()->name = "Box1";
  CMangaVector copy;
  copy.CopyFrom(*scene, nullptr);
  scene.reset();  // the copy's list must not be the source's
  ASSERT_NE(copy.GetObjects3D(), nullptr);
  ASSERT_EQ(copy.GetObjects3D()->GetObject3DCount(), 1);
  EXPECT_EQ(copy.GetObjects3D()->GetObject3DAt(0)->GetName(), "Box1");
  // Had the camera pointer been copied as it was, it would now refer to the list destroyed with
  // the source.
  EXPECT_EQ(copy.GetCamera3D().GetObjects(), copy.GetObjects3D());

  // Image and text copies keep the depth and pixels of their bitmap.
  CImage1 bits;
  bits.Resize(9, 4);
  bits.SetBit(8, 3, 1);
  for (int kind : {11, 12}) {
    // Both kinds get balloon, cut mark and file data, so what is absent from the copy was dropped
    // by kind: 12 keeps the balloon, 11 keeps the file bytes, and both keep the cut mark.
    CMangaVector source;
    source.SetImage1(bits, kind);
    source.GetTextBalloon().SetEdgeWidth(3);
    source.GetTextBalloon().AddLine("line");
    source.SetCutMark(true);
    const uint8_t file[] = {1, 2, 3};
    source.SetFileData(file, 3, "png");
    CMangaVector c;
    c.CopyFrom(source, nullptr);
    EXPECT_EQ(c.GetImageBpp(), 1) << kind;
    EXPECT_EQ(c.GetRect(), NRECT(0, 0, 9, 4)) << kind;
    EXPECT_EQ(c.GetImageTiles1().GetPixel(8, 3), 1) << kind;
    EXPECT_TRUE(c.GetCutMark());
    EXPECT_EQ(c.GetTextBalloon().GetEdgeWidth(), kind == 12 ? 3 : 0);
    EXPECT_EQ(c.GetTextBalloon().GetLine(0), kind == 12 ? "line" : "");
    EXPECT_EQ(c.GetFileData().size(), kind == 11 ? 3u : 0u);
  }

  // Only strokes copy their samples; every kind copies its points.
  for (int kind : {20, 21, 1}) {
    CMangaVector source;
    // Writing the kind directly lets one object hold samples and points together, whatever its
    // kind.
    source.GetProp().kind = kind;
    source.GetStrokePoints() = {{1, 2, 0.5}};
    source.GetPoints() = {{3, 4}};
    CMangaVector c;
    c.CopyFrom(source, nullptr);
    EXPECT_EQ(c.GetStrokePoints().size(), kind == 20 ? 1u : 0u) << kind;
    EXPECT_EQ(c.GetPoints().size(), 1u) << kind;
  }

  // A copy of another kind gives up a held scene.
  copy.CopyFrom(CMangaVector(), nullptr);
  EXPECT_EQ(copy.GetObjects3D(), nullptr);
}

TEST(CVectorList, RemoveAtAndSelectOnly) {
  class_array<CMangaVector, 1024> items;
  for (int i = 0; i < 3; ++i) items.Add();
  // Add makes the newest item current, so three adds leave index 2.
  EXPECT_EQ(items.GetCurrentRaw(), 2);
  EXPECT_TRUE(items.RemoveAt(2));  // the current last one
  EXPECT_EQ(items.GetCount(), 2);
  EXPECT_EQ(items.GetCurrentRaw(), 1);
  EXPECT_FALSE(items.RemoveAt(2));
  EXPECT_FALSE(items.RemoveAt(-1));

  class_array<CMangaVector, 1024> one;
  one.Add();
  EXPECT_TRUE(one.RemoveAt(0));
  EXPECT_EQ(one.GetCount(), 0);
  // An emptied list reports 0, not -1, so the raw index alone does not prove that an item exists.
  EXPECT_EQ(one.GetCurrentRaw(), 0);
  EXPECT_FALSE(one.RemoveAt(0));

  CVectorList list;
  for (int i = 0; i < 4; ++i) list.Add();
  list.SetFlag(1, true);
  list.SelectOnly(2);
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  EXPECT_EQ(list.CountFlagged(), 1);
  EXPECT_TRUE(list.IsFlagged(2));
  // One below the first index and one past the last: both are ignored, keeping the current item
  // and its flag.
  for (int bad : {-1, 4}) {
    list.SelectOnly(bad);
    EXPECT_EQ(list.GetCurrentIndex(), 2);
    EXPECT_TRUE(list.IsFlagged(2));
  }
}

TEST(CMangaLayer, RotateMarkedObjectsAddsToThePendingAngleOnly) {
  CMangaLayer layer;
  layer.SetKind(kLayerVector);
  CMangaVector& box = *layer.GetVectorList().Add();
  box.SetRect(0, 0, 10, 10);
  CMangaVector& line = *layer.GetVectorList().Add();
  line.SetLine({{10, 0}, {20, 0}}, false, 1.0, 1);
  // Only the box is flagged. The line, added last, is turned as well without a flag.
  layer.GetVectorList().SetFlag(0, true);
  // The angles are radians and add up to 0.75. The line's points turn at once, (10, 0) ending near
  // (7.32, 6.82), while the box keeps its rectangle and carries the turn in the pending angle.
  layer.RotateMarkedObjects(0.5, 0, 0);
  layer.RotateMarkedObjects(0.25, 0, 0);
  for (CMangaVector* o : {&box, &line}) {
    EXPECT_DOUBLE_EQ(o->GetPendingRotation(), 0.75);
    EXPECT_EQ(o->GetRotation(), 0.0);
  }
  EXPECT_EQ(box.GetRect(), NRECT(0, 0, 10, 10));
  EXPECT_NEAR(line.GetPoints()[0].x, 10 * std::cos(0.75), 1e-12);
  EXPECT_NEAR(line.GetPoints()[0].y, 10 * std::sin(0.75), 1e-12);
}

// Point lists equal to rounding.
bool SamePoints(const std::vector<Vector2d>& a, const std::vector<Vector2d>& b) {
  // Equal sizes must be settled first, because the loop indexes both lists by the length of the
  // first.
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (std::abs(a[k].x - b[k].x) > 1e-9 || std::abs(a[k].y - b[k].y) > 1e-9) return false;
  return true;
}

TEST(CMangaLayer, RotateMarkedObjectsLeavesHiddenOnesForTheUndoStep) {
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  engine.NewCanvas(64, 64, kLayerVector);
  CMangaLayer& layer = *engine.GetLayer(0);
  CMangaVector& shown = *engine.InsertVectorObject(&layer, 0);
  shown.SetLine({{10, 0}, {20, 0}}, false, 1.0, 1);
  CMangaVector& hidden = *engine.InsertVectorObject(&layer, 1);
  hidden.SetLine({{0, 10}, {0, 20}}, false, 1.0, 1);
  hidden.GetProp().visible = 0;
  layer.GetVectorList().SetFlag(0, true);
  layer.GetVectorList().SetFlag(1, true);
  // These are copies, because the turn changes the objects' points in place.
  const std::vector<Vector2d> before[2] = {shown.GetPoints(), hidden.GetPoints()};
  layer.RotateMarkedObjects(0.5, 0, 0);
  EXPECT_FALSE(SamePoints(shown.GetPoints(), before[0]));
  EXPECT_TRUE(SamePoints(hidden.GetPoints(), before[1]));
  // The hidden current object still carries the turn's angle.
  EXPECT_DOUBLE_EQ(hidden.GetPendingRotation(), 0.5);
  CMangaUndo undo;
  // The step is pushed after the turn, with the same angle and centre. Undo must skip the hidden
  // line's points, which never moved: turning them back would send (0, 10) to about (4.79, 8.78).
  undo.PushRotateLayer(layer, 0, 0.5, 0, 0, "Rotate Layer");
  undo.UndoRedo(0, engine, nullptr);
  for (int i = 0; i < 2; ++i)
    EXPECT_TRUE(SamePoints(engine.GetVectorObjectAt(0, i)->GetPoints(), before[i])) << i;
}

TEST(HasObjectsOnClipboard, TrueOnlyForWellFormedXmlText) {
  CMemoryClipboard clipboard;
  CClipboardScope scope(clipboard);
  EXPECT_FALSE(HasObjectsOnClipboard());
  const auto put = [&](const std::string& text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    // The text is stored with a closing zero, so the empty case puts one byte on the clipboard,
    // not none.
    bytes.push_back(0);
    clipboard.SetData(TClipboardFormat::Text, bytes);
  };
  // The repeated attribute sits behind 2000 spaces, so looking at the start of the text is not
  // enough. The last case opens 5000 nested elements and closes none.
  const struct {
    std::string text;
    bool want;
  } cases[] = {
      {"<vector><rect x=\"1\"/></vector>", true},
      {"", false},
      {"plain words", false},
      {"<a><b></a>", false},
      {std::string(2000, ' ') + "<a x='1' x='2'/>", false},
      {[] {
         std::string deep;
         for (int i = 0; i < 5000; ++i) deep += "<a>";
         return deep;
       }(),
       false},
  };
  for (const auto& c : cases) {
    put(c.text);
    EXPECT_EQ(HasObjectsOnClipboard(), c.want) << c.text.substr(0, 40);
    // The clipboard has to be closed again after a no as well as a yes.
    EXPECT_FALSE(clipboard.IsOpen());
  }
  // Well-formed text goes in first, so the lock alone can cause the refusal.
  put("<a/>");
  clipboard.SetLocked(true);
  EXPECT_FALSE(HasObjectsOnClipboard());
}

TEST(CMangaEngine, ClearCutMarksReachesEveryVectorLayer) {
  CMangaSystem system;
  CMangaEngine engine(nullptr, &system);
  engine.NewCanvas(16, 16, kLayer32);
  for (int i = 0; i < 2; ++i) {
    CMangaLayer* layer = engine.GetLayers().Add();
    // The layer is added straight to the list, so it is tied to the engine by hand before objects
    // go in.
    layer->SetDocument(&engine);
    layer->SetKind(kLayerVector);
    for (int k = 0; k < 3; ++k) engine.InsertVectorObject(layer, k)->SetCutMark(true);
  }
  // Layer 0 is the bitmap layer from NewCanvas, so the marked objects are on layers 1 and 2.
  engine.ClearCutMarks();
  for (int i = 1; i <= 2; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(engine.GetVectorObjectAt(i, k)->GetCutMark());
}

TEST(CMangaVector, ThumbnailDepthFollowsTheBitmapOfImageAndTextObjects) {
  CMangaVector object;
  const struct {
    int32_t kind, bpp, want;
  } cases[] = {{11, 1, 8}, {11, 8, 8}, {11, 32, 32}, {12, 1, 8}, {1, 1, 32}, {20, 8, 32}};
  for (const auto& c : cases) {
    object.GetProp().kind = c.kind;
    object.SetImageBpp(c.bpp);
    EXPECT_EQ(object.GetThumbnailBpp(), c.want) << c.kind << " " << c.bpp;
  }
}

}  // namespace
}  // namespace gesk
