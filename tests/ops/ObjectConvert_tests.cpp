/*
 * Checks how a vector object changes from one kind to another, how a picture becomes an image
 * object, and how an image object's bitmap reaches the clipboard. ConvertFixture supplies a
 * document with one vector layer and a history, and its Add gives objects recognisable attributes
 * that conversions must carry over. The rectangle test on paths comes first, because the frame to
 * frame rectangle conversion depends on such a path. The picture tests pass one of three image
 * pointers, by bit depth, and also run with image memory cut short.
 */
#include "ops/ObjectConvert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Clipboard.h"
#include "base/ClipboardExchange.h"
#include "document/MangaUndo.h"
#include "image/AllocationLimit.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "platform/Platform.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::InsertLayer;
using TPath = std::vector<CVector2<double>>;

// Lays the points out as x, y, x, y, so a whole path is compared in one check and a failure prints
// plain numbers.
std::vector<double> Flat(const TPath& path) {
  std::vector<double> out;
  for (const auto& p : path) out.insert(out.end(), {p.x, p.y});
  return out;
}

// Form A starts along a horizontal side and form B along a vertical one. Either way x and y come
// back as the top left corner, whichever corner the path starts from: (10, 20) to (40, 50) gives
// 10, 20, 30, 30. The match is exact, so half a pixel is too much, and a fifth point that closes
// the path is refused too.
TEST(IsAxisAlignedRectPath, FourPointsOnARectangleInEitherOrderOfSides) {
  const struct {
    const char* what;
    TPath path;
    bool ok;
    double x, y, w, h;
  } cases[] = {
      {"A: clockwise from the top left",
       {{10, 20}, {40, 20}, {40, 50}, {10, 50}},
       true,
       10,
       20,
       30,
       30},
      {"A: clockwise from the bottom right",
       {{40, 50}, {10, 50}, {10, 20}, {40, 20}},
       true,
       10,
       20,
       30,
       30},
      {"B: down first", {{10, 20}, {10, 50}, {40, 50}, {40, 20}}, true, 10, 20, 30, 30},
      {"B: from the bottom right", {{40, 50}, {40, 20}, {10, 20}, {10, 50}}, true, 10, 20, 30, 30},
      {"both forms (a line): B's values", {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, true, 5, 5, 0, 0},
      {"five points", {{10, 20}, {40, 20}, {40, 50}, {10, 50}, {10, 20}}, false, 0, 0, 0, 0},
      {"half a pixel off", {{10, 20}, {40, 20}, {40.5, 50}, {10, 50}}, false, 0, 0, 0, 0},
      {"three points", {{10, 20}, {40, 20}, {40, 50}}, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    double x = 0, y = 0, w = 0, h = 0;
    ASSERT_EQ(IsAxisAlignedRectPath(c.path, x, y, w, h), c.ok) << c.what;
    // For a refused path only the verdict is checked; the four output values are not part of what
    // is tested.
    if (!c.ok) continue;
    EXPECT_EQ((std::vector<double>{x, y, w, h}), (std::vector<double>{c.x, c.y, c.w, c.h}))
        << c.what;
  }
}

struct ConvertFixture {
  Doc doc;
  CMangaUndo undo;
  CMangaLayer* layer = nullptr;

  ConvertFixture() {
    doc.engine.NewCanvas(64, 64, kLayer32);
    layer = InsertLayer(doc.engine, kLayerVector);
  }
  // Appends at the end of the list. The name, colour, alpha and anti-alias setting have unusual
  // values, so a conversion that reset them to defaults would show up at the end of the conversion
  // test.
  CMangaVector* Add() {
    CMangaVector* o = doc.engine.InsertVectorObject(layer, layer->GetVectorList().GetCount());
    o->SetName("kept");
    o->SetColor(0xFF123456);
    o->SetAlpha(77);
    o->SetAntiAlias(1);
    return o;
  }
};

// One object goes through a chain of conversions, each starting from what the previous one left,
// with setters in between to give it a new kind. The same pointer is read throughout, so a
// conversion must change the object in place. A conversion that does not fit the present kind
// returns 0.
TEST(ConvertCurrentObject, EachConversionRebuildsOnlyItsSourceKind) {
  ConvertFixture f;
  CMangaVector* o = f.Add();

  o->SetStroke({{1, 2, 0.3}, {5, 6, 0.8}}, 7, 0.25, false);
  EXPECT_EQ(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToPolygon, 3), 0u)
      << "a stroke is no frame";
  EXPECT_EQ(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToLine, 3), 0x88A0u);
  EXPECT_EQ(o->GetType(), 21);
  EXPECT_EQ(Flat(o->GetPoints()), (std::vector<double>{1, 2, 5, 6}));
  EXPECT_EQ(o->GetProp().width, 7);
  EXPECT_EQ(o->GetProp().round, 0);

  EXPECT_NE(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToStroke, 3), 0u);
  ASSERT_EQ(o->GetType(), 20);
  ASSERT_EQ(o->GetStrokePoints().size(), 2u);
  // The second point had pressure 0.8 as a stroke. A line keeps no pressure, so coming back to a
  // stroke gives full pressure and not the old value.
  EXPECT_EQ(o->GetStrokePoints()[1].pressure, 1.0);
  EXPECT_EQ(o->GetProp().minRatio, 0.25);
  EXPECT_EQ(o->GetProp().pressWidth, 1);

  o->SetPolygon({{0, 0}, {9, 0}, {9, 9}}, true, 0.5);
  EXPECT_NE(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToFrame, 12.9), 0u);
  EXPECT_EQ(o->GetType(), 5);
  EXPECT_EQ(o->GetProp().width, 12) << "the tool's frame width, truncated";
  EXPECT_EQ(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToFrameRect, 3), 0u)
      << "three points are no rectangle";
  EXPECT_NE(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToPolygon, 3), 0u);
  EXPECT_EQ(o->GetType(), 2);
  // The polygon was set with rounding on and a rate of 0.5 before it became a frame. Going back to
  // a polygon gives no rounding and a rate of 1.0, so the round trip does not restore them.
  EXPECT_EQ(o->GetProp().round, 0);
  EXPECT_EQ(o->GetProp().roundRate, 1.0);

  o->SetFrameRect(10, 20, 30, 40, 4);
  EXPECT_NE(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToFrame, 99), 0u);
  // The corners follow from position and size: 10 + 30 = 40 on the right and 20 + 40 = 60 at the
  // bottom, going along the top side first. That is a path the rectangle test accepts, so the way
  // back works.
  EXPECT_EQ(Flat(o->GetPoints()), (std::vector<double>{10, 20, 40, 20, 40, 60, 10, 60}));
  EXPECT_EQ(o->GetProp().width, 4) << "a frame rectangle keeps its own width";
  EXPECT_NE(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToFrameRect, 99), 0u);
  EXPECT_EQ(o->GetType(), 6);
  EXPECT_EQ(o->GetRect(), NRECT(10, 20, 30, 40));

  EXPECT_EQ(o->GetName(), "kept");
  EXPECT_EQ(o->GetColor(), 0xFF123456u);
  EXPECT_EQ(o->GetAlpha(), 77);
  EXPECT_EQ(o->GetAntiAlias(), 1);

  ASSERT_NE(f.undo.PeekUndo(), nullptr);
  EXPECT_EQ(f.undo.PeekUndo()->label, "Vector Convert");
  f.undo.UndoRedo(0, f.doc.engine, nullptr);
  // One undo takes back only the last conversion, from type 6 to type 5. The object is fetched
  // from the list again, because the old pointer need not be valid after an undo.
  EXPECT_EQ(f.layer->GetVectorList().GetItem(0)->GetType(), 5);
}

// Both polygons could become frames on their own, so the number of marked objects alone causes the
// refusal, and the refused call must leave no undo step.
TEST(ConvertCurrentObject, NeedsExactlyOneSelectedObject) {
  ConvertFixture f;
  f.Add()->SetPolygon({{0, 0}, {9, 0}, {9, 9}}, false, 1);
  f.Add()->SetPolygon({{0, 0}, {9, 0}, {9, 9}}, false, 1);
  f.layer->SetMarkedObjects({0, 1});
  EXPECT_FALSE(CanConvertObject(f.doc.engine, EObjectConversion::ToFrame));
  EXPECT_EQ(ConvertCurrentObject(f.doc.engine, &f.undo, EObjectConversion::ToFrame, 3), 0u);
  EXPECT_FALSE(f.undo.CanUndo());
  f.layer->SetMarkedObjects({1});
  EXPECT_TRUE(CanConvertObject(f.doc.engine, EObjectConversion::ToFrame));
}

// With object 0 marked, the new one goes just above it to index 1, not to the end at index 2. It
// becomes the current object and the only marked one, and the bit depth follows from which image
// pointer was given.
TEST(AddImageObject, AddsAtTheInsertPlaceRecordsAndMarksModified) {
  ConvertFixture f;
  f.Add();
  f.Add();
  f.layer->SetMarkedObjects({0});
  CImage8 scan(6, 4);
  const int32_t index =
      AddImageObject(f.doc.engine, &f.undo, nullptr, &scan, nullptr, "Import", 300);
  ASSERT_EQ(index, 1);
  const CMangaVector* o = f.layer->GetVectorList().GetItem(1);
  EXPECT_EQ(o->GetType(), 11);
  EXPECT_EQ(o->GetImageBpp(), 8);
  EXPECT_EQ(o->GetRect(), NRECT(0, 0, 6, 4));
  EXPECT_EQ(o->GetProp().dpi, 300);
  EXPECT_EQ(o->GetName(), "Import");
  EXPECT_EQ(f.layer->GetVectorList().CountFlagged(), 1);
  EXPECT_EQ(f.layer->GetVectorList().GetCurrentIndex(), 1);
  EXPECT_EQ(f.undo.PeekUndo()->label, "Vector (Add)");
  EXPECT_TRUE(f.doc.engine.IsModified());
}

// At 1024 objects the layer is full. The result is -1, as 0 would be a valid index, and the
// history must stay empty.
TEST(AddImageObject, AFullLayerTakesNothingAndRecordsNothing) {
  ConvertFixture f;
  for (int k = 0; k < 1024; ++k) f.doc.engine.InsertVectorObject(f.layer, k);
  CImage32 picture(2, 2);
  EXPECT_EQ(AddImageObject(f.doc.engine, &f.undo, &picture, nullptr, nullptr, "p", 600), -1);
  EXPECT_FALSE(f.undo.CanUndo());
}

// A picture added while memory runs out at every point: either the object
// is whole, or the objects, their marks and the history are as before and
// the warning says why.
TEST(AddImageObject, OutOfMemoryLeavesTheLayerAsItWas) {
  CHeadlessPlatform headless;
  // Puts the headless services in place for the whole test, so warnings are collected as a list
  // that can be counted and read.
  CPlatformScope platform{headless.Services()};
  CImage32 picture32(300, 200);
  CImage8 picture8(300, 200);
  CImage1 picture1;
  ASSERT_TRUE(picture1.Resize(300, 200));
  picture32.Fill(0xFF406080u);
  picture8.Fill(90);
  picture1.Fill(1);
  for (int depth : {32, 8, 1}) {
    // Writes the current index, the number of undo steps and the names with a star on marked
    // objects into one text. The object part starts as "o0*;o1;o2*;", so a lost mark or a leftover
    // object changes the text.
    const auto state = [](ConvertFixture& f) {
      const CVectorList& objects = f.layer->GetVectorList();
      std::string s =
          std::to_string(objects.GetCurrentIndex()) + "|" + std::to_string(f.undo.GetCount()) + "|";
      for (int32_t i = 0; i < objects.GetCount(); ++i)
        s += objects.GetItem(i)->GetName() + (objects.IsFlagged(i) ? "*;" : ";");
      return s;
    };
    bool whole = false;
    int refused = 0;
    // Allows one image allocation more on each round, starting from none, until the picture fits.
    // Each round builds a new fixture, so a refused attempt cannot influence the next.
    for (int64_t allowed = 0; allowed < 200 && !whole; ++allowed) {
      ConvertFixture f;
      for (int k = 0; k < 3; ++k) f.Add()->SetName(std::string("o").append(std::to_string(k)));
      f.layer->SetMarkedObjects({0, 2});
      const std::string before = state(f);
      const size_t boxes = headless.messageBox.Calls().size();
      int32_t index = -1;
      {
        // The limit lives only in this inner block, so it covers the add itself and is lifted
        // before the checks look at the result.
        CImageAllocationLimit limit(allowed);
        index = AddImageObject(f.doc.engine, &f.undo, depth == 32 ? &picture32 : nullptr,
                               depth == 8 ? &picture8 : nullptr, depth == 1 ? &picture1 : nullptr,
                               "pic", 600);
      }
      if (index >= 0) {
        const CMangaVector& o = *f.layer->GetVectorList().GetItem(index);
        EXPECT_EQ(o.GetImageBpp(), depth);
        // Reads the corner pixel farthest from the origin, which would be wrong if the copy had
        // stopped part way.
        whole = depth == 32  ? o.GetImageTiles32().GetPixel(299, 199) == 0xFF406080u
                : depth == 8 ? o.GetImageTiles8().GetPixel(299, 199) == 90
                             : o.GetImageTiles1().GetPixel(299, 199) == 1;
        EXPECT_TRUE(whole) << depth << " allowed " << allowed;
        EXPECT_EQ(f.undo.GetCount(), 1);
        EXPECT_EQ(headless.messageBox.Calls().size(), boxes);
        continue;
      }
      ++refused;
      ASSERT_EQ(state(f), before) << depth << " allowed " << allowed;
      ASSERT_EQ(headless.messageBox.Calls().size(), boxes + 1) << depth << " allowed " << allowed;
      EXPECT_EQ(headless.messageBox.Calls().back().text, "Not enough memory\n\n0 MB");
    }
    // Both ends of the sweep must have been reached: a round with enough memory, and at least one
    // without. Otherwise the checks above would have proved nothing.
    EXPECT_TRUE(whole) << depth;
    EXPECT_GT(refused, 0) << depth;
  }
}

// A polygon has no bitmap and is refused. The same object turned into an image then puts two
// things on the clipboard, a general bitmap and the program's own marker.
TEST(CopyObjectImageToClipboard, PutsTheImageObjectsBitmapWithTheMarker) {
  CMemoryClipboard clipboard;
  CClipboardScope scope(clipboard);
  ConvertFixture f;
  CMangaVector* o = f.Add();
  o->SetPolygon({{0, 0}, {9, 0}, {9, 9}}, false, 1);
  EXPECT_FALSE(CopyObjectImageToClipboard(f.doc.engine));
  CImage32 picture(3, 2);
  o->SetImage(picture, 11);
  EXPECT_TRUE(CopyObjectImageToClipboard(f.doc.engine));
  EXPECT_TRUE(ClipboardHasDib());
  EXPECT_TRUE(ClipboardHasOwnImage());
}

}  // namespace
}  // namespace gesk
