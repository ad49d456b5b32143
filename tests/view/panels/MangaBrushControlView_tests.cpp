#include "view/panels/MangaBrushControlView.h"

#include <gtest/gtest.h>

#include "document/MangaControl.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

struct BrushControlFixture : ::testing::Test {
  BrushControlFixture() {
    off.Resize(30, 14);
    off.Fill(0xFF202020);
    on.Resize(30, 14);
    on.Fill(0xFF20E020);
    brush.width = brush.R = 20;
    brush.property.count = 2;
    brush.property.mins = {0, 5};
    brush.property.maxs = {1, 80};
    brush.property.values = {0, 40};
    control.GetStroke().SetBrush(&brush);
  }
  void Attach() {
    view.Setup(nullptr, nullptr, nullptr, &off, &on, &control);
    view.Resize(220, 110);
  }
  // A click: press and release at one point.
  void Click(int x, int y) {
    view.MouseDown(x, y, 0);
    view.MouseUp(x, y);
  }
  CImage32 off, on;
  CBrushInfo brush;
  CMangaControl control;
  CMangaBrushControlView view;
};

TEST_F(BrushControlFixture, SwitchTogglesOnEachClickAndBarValuesAreClamped) {
  Attach();
  EXPECT_TRUE(CMangaBrushControlView::IsSwitchParam(brush, 0));
  EXPECT_FALSE(CMangaBrushControlView::IsSwitchParam(brush, 1));
  for (int expected : {1, 0, 1}) {
    Click(80, 65 + 3);
    EXPECT_EQ(brush.property.values[0], expected);
  }
  struct {
    int x, value;
  } drags[] = {{80, 5}, {180, 80}, {120, 43}};
  for (const auto& d : drags) {
    view.MouseDown(100, 81 + 3, 0);  // on the bar of parameter 1
    view.MouseMove(d.x, 200, 0);
    view.MouseUp(d.x, 200);
    EXPECT_EQ(brush.property.values[1], d.value) << d.x;
  }
  view.MouseMove(100, 81, 0);  // after the release nothing follows the pointer
  EXPECT_EQ(brush.property.values[1], 43);
}

TEST_F(BrushControlFixture, WidthBeyondTheSliderStaysUntilDragged) {
  brush.width = brush.R = 300;
  Attach();
  EXPECT_DOUBLE_EQ(view.WidthBar().GetValue(0), 300);
  view.Render(1.0);
  EXPECT_DOUBLE_EQ(brush.width, 300);
  // Dragging it: x = 83 + 60 is the middle of the 0..100 slider.
  view.MouseDown(83 + 60, 10, 0);
  EXPECT_DOUBLE_EQ(brush.width, 50);
  view.MouseMove(83 + 119 + 200, 10, 0);  // far right: no upper clamp
  EXPECT_GT(brush.width, 100);
  view.MouseUp(0, 0);
  EXPECT_FALSE(view.IsPressed());

  // Opacity and ratio sliders store their knob values.
  view.MouseDown(83 + 30, 24 + 5, 0);
  EXPECT_DOUBLE_EQ(brush.minR, 0.25);
  view.MouseUp(0, 0);
  view.MouseDown(83 + 90, 44 + 5, 0);
  EXPECT_DOUBLE_EQ(brush.alpha, 0.75);
  view.MouseUp(0, 0);
}

TEST_F(BrushControlFixture, PreviewShowsTipsMarkAndHoverFrame) {
  brush.width = brush.R = 200;
  Attach();
  view.Render(1.0);
  const CImage32& p = view.Preview();
  EXPECT_EQ(p.GetPixel(5, 60), 0xFF808080u);  // radius 100 fills the preview
  EXPECT_EQ(p.GetPixel(60, 5), 0xFF808080u);

  brush.width = 40;  // now differs from R
  brush.minR = 0.5;
  view.Render(1.0);
  EXPECT_EQ(p.GetPixel(32, 32), 0xFF000000u);  // zero-pressure tip, radius 10
  EXPECT_EQ(p.GetPixel(32 + 15, 32), 0xFF808080u);
  EXPECT_EQ(p.GetPixel(60, 60), 0xFFFFFFFFu);
  bool mark = false;
  for (int y = 2; y < 14; ++y)
    for (int x = 2; x < 12; ++x) mark |= p.GetPixel(x, y) == 0xFF404040u;
  EXPECT_TRUE(mark);

  const uint32_t plainEdge = p.GetPixel(30, 1);
  view.MouseMove(10, 70, 0);  // below the preview: no hover frame
  view.Render(1.0);
  EXPECT_EQ(p.GetPixel(30, 1), plainEdge);
  view.MouseMove(10, 20, 0);
  view.Render(1.0);
  const uint32_t hoverEdge = p.GetPixel(30, 1);
  EXPECT_GT(int(hoverEdge >> 16 & 0xFF), int(hoverEdge & 0xFF));

  CFakeWindowSurface window(220, 110);
  view.Draw(window, 1.0);
  EXPECT_EQ(window.PixelAt(80, 65 + 5), 0xFF202020u);       // the switch, off
  EXPECT_EQ(window.PixelAt(77 + 60, 81 + 7), 0xFFFFFFFFu);  // the bar right of the value
  const uint32_t marker = window.PixelAt(76 + 40, 81 + 7);  // at the value 40
  EXPECT_EQ(marker >> 16 & 0xFF, 0xFFu);
  EXPECT_LT(marker >> 8 & 0xFF, 0x50u);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// A script brush may give any int range: a value far past the bar draws
// like one just past it (the value text aside).
TEST_F(BrushControlFixture, ValuesFarPastTheBarDrawLikeOnesJustPastIt) {
  Attach();
  auto rowPixels = [&](int value) {
    brush.property.mins[1] = brush.property.maxs[1] = brush.property.values[1] = value;
    view.Render(1.0);
    std::vector<uint32_t> row;
    for (int x = 0; x < 180; ++x) row.push_back(view.Surface().GetPixel(x, 16 + 65 + 7));
    return row;
  };
  const auto far = rowPixels(2147483647), near = rowPixels(200000);
  EXPECT_EQ(far, near);
  EXPECT_EQ(rowPixels(-2147483647 - 1), rowPixels(-200000));
}

}  // namespace
}  // namespace gesk
