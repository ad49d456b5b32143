#include "view/FakeWindowSurface.h"

#include <gtest/gtest.h>

namespace gesk {
namespace {

// A 6 x 4 image whose pixel (x, y) is 0x00xxyy10 with alpha 0x80: presents
// show it opaque.
struct TNumbered : CImageView {
  TNumbered() : CImageView(6, 4) {
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) SetPixel(x, y, 0x80000010u | x << 16 | y << 8);
  }
};

TEST(CFakeWindowSurface, PresentsAtAPlaceOrInPlaceClippedToBoth) {
  const TNumbered image;
  struct Case {
    bool whole;  // DrawToWindowAt, else DrawToWindowRect
    int x, y, w, h;
    NRECT shown;
    int firstX, firstY;  // image pixel at the top left of what is shown
  } cases[] = {
      {true, 2, 1, 0, 0, {2, 1, 6, 4}, 0, 0},   {true, -3, -2, 0, 0, {0, 0, 3, 2}, 3, 2},
      {true, 7, 4, 0, 0, {7, 4, 1, 1}, 0, 0},   {false, 1, 1, 3, 2, {1, 1, 3, 2}, 1, 1},
      {false, -1, 2, 9, 9, {0, 2, 6, 2}, 0, 2}, {true, 8, 0, 0, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    CFakeWindowSurface window(8, 5);
    if (c.whole) {
      image.DrawToWindowAt(window, c.x, c.y);
    } else {
      image.DrawToWindowRect(window, c.x, c.y, c.w, c.h);
    }
    EXPECT_EQ(window.LastPresent(), c.shown) << c.x << "," << c.y;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool in = c.shown.Contains(x, y);
        const uint32_t expected =
            in ? image.GetPixel(c.firstX + x - c.shown.x, c.firstY + y - c.shown.y) | 0xFF000000u
               : 0xFF000000u;
        ASSERT_EQ(window.PixelAt(x, y), expected) << x << "," << y;
      }
  }
}

TEST(CFakeWindowSurface, OverlayStaysUntilAPresentCoversIt) {
  CFakeWindowSurface window(40, 30);
  CImageView grey(40, 30);
  grey.Fill(0xFF808080);
  grey.DrawToWindowAt(window, 0, 0);
  DrawGuideLine(window, 5, 10, 30, 10);  // black at y 10, white twin at y 11
  window.SetPixel(35, 25, 0x00FF0000);
  EXPECT_EQ(window.PixelAt(5, 10), kGuideBlack);
  EXPECT_EQ(window.PixelAt(30, 11), kGuideWhite);
  EXPECT_EQ(window.PixelAt(35, 25), 0xFFFF0000u);
  EXPECT_EQ(window.PixelAt(5, 12), 0xFF808080u);
  // A present beside the guide leaves it; one over part of it removes that
  // part.
  grey.DrawToWindowRect(window, 0, 20, 40, 4);
  EXPECT_EQ(window.PixelAt(20, 10), kGuideBlack);
  grey.DrawToWindowRect(window, 0, 0, 20, 15);
  EXPECT_EQ(window.PixelAt(19, 10), 0xFF808080u);
  EXPECT_EQ(window.PixelAt(19, 11), 0xFF808080u);
  EXPECT_EQ(window.PixelAt(20, 10), kGuideBlack);
  grey.DrawToWindowAt(window, 0, 0);
  EXPECT_TRUE(window.Overlay().IsEmpty());
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(window.PixelAt(x, y), 0xFF808080u);
}

TEST(CFakeWindowSurface, GuideShapesDrawOutlinesInTheOverlay) {
  CFakeWindowSurface window(40, 30);
  DrawGuideRect(window, 5, 5, 10, 8);
  EXPECT_EQ(window.PixelAt(5, 5), kGuideBlack);
  EXPECT_EQ(window.PixelAt(15, 13), kGuideBlack);
  EXPECT_EQ(window.PixelAt(10, 9), 0xFF000000u);  // inside: the screen, black here too
  EXPECT_EQ(window.Overlay().Image().GetPixel(10, 9), 0u);
  DrawGuideEllipse(window, 20, 2, 31, 13);  // a circle of 10 pixels inscribed in the box
  const CImage32& o = window.Overlay().Image();
  EXPECT_NE(o.GetPixel(20, 7), 0u);
  EXPECT_NE(o.GetPixel(25, 2), 0u);
  EXPECT_EQ(o.GetPixel(25, 7), 0u);
  EXPECT_EQ(o.GetPixel(32, 7), 0u);
  DrawGuidePolyline(window, {{1.0, 20.0}, {10.0, 20.0}, {10.0, 28.0}});
  EXPECT_EQ(o.GetPixel(5, 21), kGuideWhite);
  EXPECT_EQ(o.GetPixel(5, 20), kGuideBlack);
  // Far outside the client area nothing is drawn and nothing breaks.
  DrawGuideLine(window, -2000000000, 5, 2000000000, 5);
  window.SetPixel(-1, 0, kGuideWhite);
  EXPECT_EQ(o.GetPixel(0, 5), kGuideBlack);
}

}  // namespace
}  // namespace gesk
