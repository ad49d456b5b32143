#include "image/DeviceContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "image/ImageView.h"
#include "support/ImageGrid.h"

namespace gesk {
namespace {

TEST(CImageView, CopiesThroughDeviceContextsAndCapturesOpaque) {
  CImageView view(3, 2);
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
  EXPECT_EQ(Grid(shot), (std::vector<std::vector<uint32_t>>{
                            {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u},
                            {0xFF000000u, 0xFF000000u, 0xFF000011u, 0xFF000011u, 0xFF000000u}}));
}

// A window that records what was presented to it.
class CRecordingWindow : public CWindowSurface {
 public:
  struct TPresent {
    const CImageView* image;
    NRECT source;
    int x, y;
    friend bool operator==(const TPresent&, const TPresent&) = default;
  };
  std::vector<TPresent> presents;

  TSize ClientSize() const override { return {4, 4}; }
  void Present(const CImageView& image, const NRECT& source, int x, int y) override {
    presents.push_back({&image, source, x, y});
  }
  void Forget(const CImageView&) override {}
  void SetPixel(int, int, Pixel32) override {}
  void DrawLine(int, int, int, int, Pixel32) override {}
  void DrawEllipse(int, int, int, int, Pixel32) override {}
  void DrawPolyline(const std::vector<TGuidePoint>&, Pixel32) override {}
};

TEST(CImageView, DrawToWindowPresentsTheWholeViewOrARectInPlace) {
  CImageView view(3, 2);
  CRecordingWindow window;
  view.DrawToWindow(window);
  view.DrawToWindowAt(window, -1, 5);
  view.DrawToWindowRect(window, 1, 1, 2, 7);
  using P = CRecordingWindow::TPresent;
  EXPECT_EQ(window.presents, (std::vector<P>{{&view, NRECT(0, 0, 3, 2), 0, 0},
                                             {&view, NRECT(0, 0, 3, 2), -1, 5},
                                             {&view, NRECT(1, 1, 2, 7), 1, 1}}));
}

}  // namespace
}  // namespace gesk
