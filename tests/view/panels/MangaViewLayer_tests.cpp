#include "view/panels/MangaViewLayer.h"

#include <gtest/gtest.h>

#include "document/MangaUndo.h"
#include "document/UndoData.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "support/ViewDocument.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// Six 32-bit layers named L0 (bottom) to L5 (top, current) in a list
// 200 wide: row i from the top shows layer 5 - i at y = 40 i - scroll.
struct LayerListFixture : ::testing::Test {
  explicit LayerListFixture(int listH = 240) {
    doc.engine.GetLayer(0)->SetName("L0");
    for (int i = 1; i < 6; ++i)
      AddCanvasLayer(doc.engine, kLayer32).SetName("L" + std::to_string(i));
    list.Attach(&bar, 0);
    list.Resize(&window, &doc.view, 200, listH);
  }
  CMangaLayer& Layer(int i) { return *doc.engine.GetLayer(i); }
  std::string Order() {
    std::string s;
    for (int i = 0; i < doc.engine.GetLayerCount(); ++i) s += Layer(i).GetNameString().substr(1);
    return s;
  }
  TRefreshFlags Press(int x, int y) { return list.MouseDown(&window, &doc.view, x, y, false, out); }

  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  TViewDocument doc{200, 150, 100, 100};
  CHeadlessScrollBar bar;
  CFakeWindowSurface window{200, 300};
  CMangaUndo undo;
  CMangaViewLayer list;
  TLayerAction out;
};

TEST_F(LayerListFixture, PressWithCtrlDoesNothing) {
  platform.keys.SetKeyDown(VK_CONTROL, true);
  EXPECT_EQ(Press(10, 45), 0u);   // the eye of layer 4
  EXPECT_EQ(Press(100, 45), 0u);  // its name
  EXPECT_EQ(out.layer, -1);
  EXPECT_TRUE(Layer(4).IsVisible());
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 5);
  EXPECT_EQ(window.PresentCount(), 0);
}

TEST_F(LayerListFixture, LinkCellAnswersWithoutRedrawing) {
  const TRefreshFlags flags = Press(25, 45);
  EXPECT_EQ(out.layer, 4);
  EXPECT_EQ(out.action, 2);
  EXPECT_EQ(flags, RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT);
  EXPECT_EQ(window.PresentCount(), 0);
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 5);
  // A press on the name makes the layer current and redraws.
  EXPECT_EQ(Press(100, 45) & (RF_CANVAS | RF_LAYER_LIST), RF_CANVAS | RF_LAYER_LIST);
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 4);
  EXPECT_EQ(window.PresentCount(), 1);
}

TEST_F(LayerListFixture, PaintingVisibilityTogglesEachRowOnce) {
  EXPECT_TRUE(Press(10, 5) & RF_VIEW_RECACHE);  // layer 5
  for (int y : {45, 85, 125, 165, 125, 85, 45, 5, 45, 165}) list.MouseMove(&doc.view, 10, y);
  EXPECT_EQ(list.MouseUp(&window, &doc.view, &undo), 0u);
  for (int i = 1; i < 6; ++i) EXPECT_FALSE(Layer(i).IsVisible()) << i;
  EXPECT_TRUE(Layer(0).IsVisible());
  // After the release moving over the cells changes nothing.
  list.MouseMove(&doc.view, 10, 205);
  EXPECT_TRUE(Layer(0).IsVisible());

  // With Shift every other layer is inverted.
  platform.keys.SetKeyDown(VK_SHIFT, true);
  Press(10, 205);
  for (int i = 1; i < 6; ++i) EXPECT_TRUE(Layer(i).IsVisible()) << i;
  EXPECT_TRUE(Layer(0).IsVisible());
}

TEST_F(LayerListFixture, ShortOrSelfDropsMoveNothing) {
  struct {
    int y;
  } releases[] = {{25}, {5}, {35}, {-5}};  // under 20 pixels, or on its own row
  for (const auto& r : releases) {
    Press(100, 10);
    list.MouseMove(&doc.view, 100, r.y);
    EXPECT_EQ(list.GetDropTarget(&doc.view), -1) << r.y;
    EXPECT_EQ(list.MouseUp(&window, &doc.view, &undo), 0u) << r.y;
  }
  EXPECT_EQ(Order(), "012345");
  EXPECT_EQ(undo.GetCount(), 0);
}

TEST_F(LayerListFixture, DropMovesTheLayerAsOneUndoStep) {
  Press(100, 10);                      // layer 5
  list.MouseMove(&doc.view, 100, 95);  // half a row later than the row under it
  EXPECT_EQ(list.GetDropTarget(&doc.view), 4);
  list.MouseMove(&doc.view, 100, 105);
  EXPECT_EQ(list.GetDropTarget(&doc.view), 3);
  EXPECT_EQ(list.MouseUp(&window, &doc.view, &undo), RF_CANVAS | RF_NAVI_LAYOUT);
  EXPECT_EQ(Order(), "012534");
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 3);
  ASSERT_EQ(undo.GetCount(), 1);
  EXPECT_EQ(undo.PeekUndo()->label, "Layer (Insert)");
  // Passing over the list afterwards shows no drag.
  list.MouseMove(&doc.view, 100, 200);
  EXPECT_EQ(list.GetDropTarget(&doc.view), -1);

  undo.UndoRedo(0, doc.engine, nullptr);
  EXPECT_EQ(Order(), "012345");

  // Upwards: from layer 1 (row 4) to above layer 3.
  Press(100, 170);
  list.MouseMove(&doc.view, 100, 75);
  EXPECT_EQ(list.GetDropTarget(&doc.view), 3);
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_EQ(Order(), "023145");
}

TEST_F(LayerListFixture, ScrolledListPutsRowZeroAboveTheTop) {
  list.Resize(&window, &doc.view, 200, 160);
  ASSERT_TRUE(bar.Enabled());
  bar.SetPosition(10);
  struct {
    int y, layer, offset;
  } hits[] = {{0, 5, 10}, {29, 5, 39}, {30, 4, 0}, {159, 1, 9}, {160, -1, 0}, {-1, -1, 0}};
  for (const auto& h : hits) {
    list.MouseMove(&doc.view, 100, h.y);
    int offset = 0;
    EXPECT_EQ(list.HitRow(&doc.view, offset), h.layer) << h.y;
    if (h.layer != -1) {
      EXPECT_EQ(offset, h.offset) << h.y;
    }
  }
  list.MouseMove(&doc.view, 300, 300);
  list.Draw(&window, &doc.view);
  // Row 0 (the current layer, tinted) ends at y = 29; its bottom border is
  // there and row 1 starts white below it.
  const CImage32& image = list.Image();
  const uint32_t tinted = image.GetPixel(195, 28);
  EXPECT_LT(int(tinted >> 16 & 0xFF), int(tinted & 0xFF));
  EXPECT_EQ(image.GetPixel(195, 29), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(195, 30), 0xFF000000u);
  EXPECT_EQ(image.GetPixel(195, 31), 0xFFFFFFFFu);
}

TEST_F(LayerListFixture, KindLabels) {
  CMangaLayer layer;
  struct {
    int kind, halftone, lines, masking;
    const char* label;
  } cases[] = {
      {kLayer32, 0, 60, 0, " (32bpp)"},   {kLayer8, 0, 60, 0, " (8bpp)"},
      {kLayer8, 1, 60, 0, " (8bpp/60L)"}, {kLayer8, 3, 85, 0, " (8bpp/85L)"},
      {kLayer1, 0, 60, 0, " (1bpp)"},     {kLayerVector, 0, 60, 0, " (Vector)"},
      {kLayer8, 1, 60, 1, " (Mask)"},
  };
  for (const auto& c : cases) {
    layer.SetKind(c.kind);
    layer.GetProperties().halftoneType = c.halftone;
    layer.GetProperties().halftoneLine = c.lines;
    layer.GetProperties().masking = uint8_t(c.masking);
    EXPECT_EQ(CMangaViewLayer::KindLabel(layer), c.label);
  }
}

TEST(LayerList, WithoutADocumentTheListIsGrey) {
  CMangaViewLayer list;
  CFakeWindowSurface window(50, 50);
  list.Resize(&window, nullptr, 50, 40);
  list.Draw(&window, nullptr);
  EXPECT_EQ(window.PixelAt(25, 20), 0xFF808080u);
  TLayerAction out;
  EXPECT_EQ(list.MouseDown(&window, nullptr, 10, 10, false, out), RF_CANVAS);
  EXPECT_EQ(list.DoubleClick(&window, nullptr), -1);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// A double click is followed by its own press, as on the object list: off
// the name area the double click itself must not act as a second press.
TEST_F(LayerListFixture, DoubleClickOnTheEyeTogglesOncePerPress) {
  Press(10, 45);  // the eye of layer 4
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_FALSE(Layer(4).IsVisible());
  EXPECT_EQ(list.DoubleClick(&window, &doc.view), -1);
  EXPECT_FALSE(Layer(4).IsVisible());
  Press(10, 45);  // the press that follows the double click
  list.MouseUp(&window, &doc.view, &undo);
  EXPECT_TRUE(Layer(4).IsVisible());
  // With Ctrl held throughout, nothing happens, and the next plain press
  // still acts.
  platform.keys.SetKeyDown(VK_CONTROL, true);
  Press(100, 45);
  list.DoubleClick(&window, &doc.view);
  Press(100, 45);
  platform.keys.SetKeyDown(VK_CONTROL, false);
  EXPECT_EQ(doc.engine.GetCurrentLayerIndex(), 5);
  Press(10, 45);
  EXPECT_FALSE(Layer(4).IsVisible());
}

}  // namespace
}  // namespace gesk
