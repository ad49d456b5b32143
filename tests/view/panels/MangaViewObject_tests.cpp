/*
 * Drives the object list of a vector layer through presses, drags and double clicks, and checks
 * the returned refresh flags, the selection, the order and the undo steps. The fixture inserts a
 * vector layer into a test document and fills it with five named objects; the view receives the
 * document with each call and changes that layer's list. The list answers differently without a
 * vector layer or without a document. Kind labels and the halftone ramp are checked on their own.
 */
#include "view/panels/MangaViewObject.h"

#include <gtest/gtest.h>

#include "base/MessageText.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"
#include "document/UndoData.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// A vector layer of five rectangles o0 (bottom) to o4 (top); the row of
// object i lies at y = 40 (4 - i).
struct ObjectListFixture : ::testing::Test {
  ObjectListFixture() {
    int index;
    // The layer belongs to the document's engine; the fixture only keeps the pointer.
    layer = doc.engine.InsertVectorLayer(index);
    for (int i = 0; i < 5; ++i) {
      CMangaVector& o = *layer->GetVectorList().Add();
      o.GetProp().kind = 1;
      o.GetProp().name = "o" + std::to_string(i);
    }
    list.SetScrollBar(&bar);
    list.Resize(&window, &doc.view, 200, 240);
  }
  CVectorList& Objects() { return layer->GetVectorList(); }
  // Reads the digits of the names from the bottom object up, so the untouched order is 01234
  // although the top row shows o4.
  std::string Order() {
    std::string s;
    for (int i = 0; i < Objects().GetCount(); ++i) s += Objects().GetItem(i)->GetName().substr(1);
    return s;
  }
  TRefreshFlags Press(int x, int y) { return list.MouseDown(&window, &doc.view, x, y); }
  // Answers the flags of the release alone; those of the press are dropped.
  TRefreshFlags Drag(int x0, int y0, int x1, int y1) {
    Press(x0, y0);
    list.MouseMove(&window, &doc.view, x1, y1);
    return list.MouseUp(&window, &doc.view, &undo);
  }

  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TViewDocument doc{200, 150, 100, 100};
  CMangaLayer* layer = nullptr;
  CHeadlessScrollBar bar;
  CFakeWindowSurface window{200, 240};
  CMangaUndo undo;
  CMangaViewObject list;
};

TEST_F(ObjectListFixture, DoubleClickOnALabelSwallowsTheNextPressOnTheEyeNothing) {
  // y = 45 is in row 1, which shows object 4 - 1 = 3. The move must come first because DoubleClick
  // takes no position.
  list.MouseMove(&window, &doc.view, 100, 45);  // object 3
  EXPECT_EQ(list.DoubleClick(&window, &doc.view), 3);
  EXPECT_EQ(Press(100, 45), 0u);
  EXPECT_EQ(Objects().GetCurrentIndex(), 4);  // the press was swallowed
  EXPECT_FALSE(list.IsDragging());
  list.MouseUp(&window, &doc.view, &undo);

  list.MouseMove(&window, &doc.view, 10, 45);
  EXPECT_EQ(list.DoubleClick(&window, &doc.view), -1);
  EXPECT_EQ(Press(10, 45), RF_NAVI);  // acts: the eye toggles
  EXPECT_FALSE(Objects().GetItem(3)->IsVisible());
}

TEST_F(ObjectListFixture, ClicksSelectAndCtrlOrShiftExtend) {
  EXPECT_EQ(Press(100, 125), RF_CANVAS | RF_DOCUMENT_CHANGED);  // object 1
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_EQ(Objects().GetCurrentIndex(), 1);
  EXPECT_EQ(Objects().CountFlagged(), 1);
  platform.keys.SetKeyDown(VK_SHIFT, true);
  // Shift flags the whole range from the current object 1 up to 4, four objects.
  Press(100, 5);  // up to object 4
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_EQ(Objects().CountFlagged(), 4);
  EXPECT_EQ(Objects().GetCurrentIndex(), 4);
  platform.keys.SetKeyDown(VK_SHIFT, false);
  platform.keys.SetKeyDown(VK_CONTROL, true);
  // Ctrl flips one object and leaves the rest, so 1, 2 and 4 stay flagged.
  Press(100, 45);  // object 3 off
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_FALSE(Objects().IsFlagged(3));
  EXPECT_EQ(Objects().CountFlagged(), 3);
  // Nothing under the pointer below the last row.
  platform.keys.SetKeyDown(VK_CONTROL, false);
  // Five rows end at y = 200, so 205 is inside the list but on no object. Such a press returns 0
  // and keeps the selection.
  EXPECT_EQ(Press(100, 205), 0u);
  EXPECT_EQ(Objects().CountFlagged(), 3);
}

TEST_F(ObjectListFixture, ReorderRecordsOneStepAndAnswersTheLayouts) {
  EXPECT_EQ(Drag(100, 5, 100, 20), 0u);  // under 20 pixels
  EXPECT_EQ(Drag(100, 5, 100, 35), 0u);  // its own row
  EXPECT_EQ(undo.GetCount(), 0);
  // The target is looked up 20 pixels back toward the press: 105 - 20 = 85 is row 2, index 2.
  // Object 4 takes that index, and 2 and 3 move up by one, giving 01423.
  EXPECT_EQ(Drag(100, 5, 100, 105), 0x9A0u);  // object 4 to 2
  EXPECT_EQ(Order(), "01423");
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "Vector (Insert)");
  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_EQ(Order(), "01234");

  // A locked layer allows selection but no drag.
  layer->GetProperties().locked = 1;
  // Without the lock this drag would reach row 3, since 165 - 20 = 145. The press still makes
  // object 3 current.
  EXPECT_EQ(Drag(100, 45, 100, 165), 0u);
  EXPECT_EQ(Objects().GetCurrentIndex(), 3);
  EXPECT_EQ(Order(), "01234");
}

TEST_F(ObjectListFixture, ListOrLayerInformationOrGrey) {
  // The return value tells what was drawn: 1 for the object list, 0 for the information on another
  // kind of layer, and -1 for the plain grey without a document.
  EXPECT_EQ(list.Redraw(&window, &doc.view), 1);
  doc.engine.SetCurrentLayer(0);
  EXPECT_EQ(list.Redraw(&window, &doc.view), 0);
  EXPECT_EQ(list.Redraw(&window, nullptr), -1);
  EXPECT_EQ(window.PixelAt(100, 100), 0xFF808080u);
}

TEST(ObjectLabels, ByKind) {
  CMangaVector o;
  TMangaVectorProp& p = o.GetProp();
  p.kind = 2;
  o.GetPoints().resize(5);
  // The expected texts are put together from the message table, so the test does not depend on its
  // wording. The object keeps its five points through the later kinds, whose labels must not
  // mention them.
  EXPECT_EQ(CMangaViewObject::KindLabel(o),
            GetMessageText(38) + " [5 " + GetMessageText(112) + "]");
  p.kind = 6;
  p.width = 3;
  EXPECT_EQ(CMangaViewObject::KindLabel(o),
            GetMessageText(44) + " [" + GetMessageText(111) + " 3 px ]");
  p.kind = 11;
  o.SetImageBpp(8);
  EXPECT_EQ(CMangaViewObject::KindLabel(o), GetMessageText(42) + " [8bpp]");
  p.kind = 1;
  p.round = 1;
  EXPECT_EQ(CMangaViewObject::KindLabel(o), GetMessageText(36));
}

TEST(HalftoneRamp, RunsWhiteToBlackOrThroughTheScreen) {
  CImage32 image(256, 4);
  // At 256 pixels wide each column is one grey level, 255 - x, so column 128 is 127, or 0x7F. The
  // null argument asks for the plain ramp without a screen.
  DrawHalftoneRamp(image, 0, 0, 256, 4, nullptr);
  EXPECT_EQ(image.GetPixel(0, 1), 0xFFFFFFFFu);
  EXPECT_EQ(image.GetPixel(255, 1), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(128, 1), 0xFF7F7F7Fu);
}

}  // namespace
}  // namespace gesk
