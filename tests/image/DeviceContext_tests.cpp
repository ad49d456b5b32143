/*
 * Copies image views through device contexts: onto another image, from a surface into a new image,
 * and into a window's client area. In the first test distinct pixel values show where a copy lands
 * and what becomes of its alpha; in the second CFakeWindow counts the contexts lent and returned.
 */
#include "image/DeviceContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/ImageView.h"
#include "support/ImageGrid.h"

namespace gesk {
namespace {

TEST(CImageView, CopiesThroughDeviceContextsAndCapturesOpaque) {
  CImageView view(3, 2);
  // Alpha marks the column and the low byte the row: pixel (2, 1) is 0x30000022.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) view.SetPixel(x, y, 0x10000000u * (x + 1) + 0x11 * (y + 1));
  CImageView target(4, 3);
  target.Fill(0);
  // An image's own context keeps alpha; the rect is clipped to both images.
  ASSERT_TRUE(view.BltRectToDC(target.GetDC(), 2, 1, 1, 0, 5, 5));
  EXPECT_EQ(Grid(target),
            (std::vector<std::vector<uint32_t>>{
                {0, 0, 0, 0}, {0, 0, 0x20000011u, 0x30000011u}, {0, 0, 0x20000022u, 0x30000022u}}));
  EXPECT_FALSE(view.BltToDC(target.GetDC(), 4, 0));

  CImage32 shot;
  ASSERT_TRUE(shot.CaptureDC(target.GetDC(), 5, 2));  // one column past the surface
  // Capture sets alpha to 255: 0x20000011 becomes 0xFF000011, and the column past the surface
  // reads opaque black.
  EXPECT_EQ(Grid(shot), (std::vector<std::vector<uint32_t>>{
                            {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u},
                            {0xFF000000u, 0xFF000000u, 0xFF000011u, 0xFF000011u, 0xFF000000u}}));
}

// A window whose client area is a plain image; it can refuse to be drawn.
class CFakeWindow : public IWindow {
 public:
  // Must stay ahead of dc, which is built from it, as members are initialised in declaration
  // order.
  CImage32 client{4, 4};
  CImageDC dc{client};
  bool drawable = true;
  int lent = 0, returned = 0;

  IDeviceContext* GetDC() override {
    if (!drawable) return nullptr;
    ++lent;
    return &dc;
  }
  void ReleaseDC(IDeviceContext* given) override {
    EXPECT_EQ(given, &dc);
    ++returned;
  }
};

TEST(CImageView, DrawToWindowCopiesToTheClientAreaAndGivesItBack) {
  CImageView view(2, 2);
  view.Fill(0xFF123456u);
  CFakeWindow window;
  window.client.Fill(0);
  ASSERT_TRUE(view.DrawToWindow(window));
  EXPECT_EQ(window.lent, 1);
  EXPECT_EQ(window.returned, 1);
  EXPECT_EQ(window.client.GetPixel(1, 1), 0xFF123456u);
  EXPECT_EQ(window.client.GetPixel(2, 0), 0u);
  window.drawable = false;
  EXPECT_FALSE(view.DrawToWindow(window));
  // No context was lent this time, so none may be returned.
  EXPECT_EQ(window.returned, 1);
}

}  // namespace
}  // namespace gesk
