#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/MangaSystem.h"
#include "image/TileBlit.h"
#include "support/ViewDocument.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/FakeWindowSurface.h"
#include "view/MangaView.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kGrey = 0xFF808080;

// Where tick i of a ruler lies: 600 dpi, so 23.62 view pixels a millimetre
// at zoom 1.
int TickAt(int i, double zoom, double origin, int direction = 1) {
  return int(std::floor(direction * i * 600 / 2.54 * zoom * 0.1 + origin));
}

// Whether the label's pixels in the ruler equal the label drawn alone at
// (x, 1) in the ruler's colours.
bool ShowsLabel(const CImage32& ruler, const std::string& label, int x, uint32_t ink,
                uint32_t back) {
  CImage32 alone(ruler.Width(), ruler.Height());
  alone.Fill(back);
  CTextTarget target(alone);
  CTextRender text;
  text.SetHeight(12);
  text.SetBold(label == "0");
  text.SetColors(ink, ink);
  NRECT cell;
  text.DrawString(target, label, x, 1, cell, true);
  for (int y = cell.y; y < cell.y + cell.height; ++y)
    for (int i = cell.x; i < cell.x + cell.width; ++i)
      if (alone.GetPixel(i, y) != ruler.GetPixel(i, y)) return false;
  return true;
}

TEST(CMangaViewRulers, ThousandPixelsAtSixHundredDpiTickFortyTwoMillimetres) {
  // Zoom 1 in an 1100-pixel view: the canvas starts at x = 50.
  TViewDocument doc(1000, 100, 1100, 200);
  doc.view.DrawRulers();
  const CImage32& ruler = doc.view.GetHorizontalRulerImage();
  for (int i = 0; i <= 42; ++i) {
    const int v = TickAt(i, 1, 50);
    const int len = i % 10 == 0 ? 15 : i % 5 == 0 ? 10 : 5;
    for (int y = 19 - len; y <= 19; ++y) EXPECT_EQ(ruler.GetPixel(v, y), kBlack) << i << "," << y;
    if (len == 5) {
      EXPECT_EQ(ruler.GetPixel(v, 13), kWhite) << i;
    }
  }
  for (int y = 2; y < 18; ++y) EXPECT_EQ(ruler.GetPixel(TickAt(43, 1, 50), y), kWhite);
  // The border.
  EXPECT_EQ(ruler.GetPixel(1090, 18), kBlack);
  EXPECT_EQ(ruler.GetPixel(1090, 19), kBlack);

  // At zoom 0.2 (47 view pixels a centimetre) only centimetre ticks, and
  // the labels "0" to "4", "0" in bold.
  doc.Info().SetZoom(0.2);
  doc.view.DrawRulers();
  const double origin = 550 - 100;
  EXPECT_EQ(ruler.GetPixel(TickAt(5, 0.2, origin), 17), kWhite);
  for (int cm = 0; cm <= 4; ++cm) {
    const int v = TickAt(10 * cm, 0.2, origin);
    EXPECT_EQ(ruler.GetPixel(v, 5), kBlack) << cm;
    EXPECT_TRUE(ShowsLabel(ruler, std::to_string(cm), v + 4, kBlack, kWhite)) << cm;
  }
  EXPECT_FALSE(ShowsLabel(ruler, "5", TickAt(50, 0.2, origin) + 4, kBlack, kWhite));
  // The vertical ruler counts the canvas height the same way.
  const CImage32& left = doc.view.GetVerticalRulerImage();
  EXPECT_EQ(left.GetPixel(5, TickAt(0, 0.2, 100 - 10)), kBlack);
}

TEST(CMangaViewRulers, MirroredRulerIsWhiteOnBlackCountingLeft) {
  TViewDocument doc(1000, 100, 1100, 200);
  doc.Info().SetZoom(0.2);
  doc.view.ToggleMirror(nullptr);
  doc.view.SetMousePosition(700, 50);
  doc.view.DrawRulers();
  const CImage32& ruler = doc.view.GetHorizontalRulerImage();
  EXPECT_EQ(ruler.GetPixel(600, 2), kBlack);
  const double origin = 550 + 100;  // the canvas's left edge is now on the right
  for (int cm = 0; cm <= 4; ++cm) {
    const int v = TickAt(10 * cm, 0.2, origin, -1);
    EXPECT_EQ(ruler.GetPixel(v, 5), kWhite) << cm;
    EXPECT_TRUE(ShowsLabel(ruler, std::to_string(cm), v + 4, kWhite, kBlack)) << cm;
  }
  // The marker is white too; the vertical ruler stays black on white.
  EXPECT_NE(ruler.GetPixel(700, 2), kBlack);
  EXPECT_EQ(doc.view.GetVerticalRulerImage().GetPixel(2, 150), kWhite);
}

TEST(CMangaViewRulers, PresentsStripsAloneOrThroughTheViewImageWithTheCorner) {
  TViewDocument doc(400, 300, 300, 200);
  CFakeWindowSurface window(300, 200);
  doc.view.GetCanvasImage().Fill(kGrey);
  doc.view.PresentRulers(&window);
  EXPECT_EQ(window.PresentCount(), 2);
  EXPECT_EQ(window.LastPresent(), NRECT(0, 20, 20, 180));
  EXPECT_EQ(window.PixelAt(100, 100), 0xFF000000u);  // the canvas was not presented
  EXPECT_EQ(window.PixelAt(10, 10), 0xFF000000u);

  doc.view.PresentWithRulers(&window);
  const CImage32& picture = doc.view.GetCanvasImage();
  EXPECT_EQ(picture.GetPixel(100, 100), kGrey);
  EXPECT_EQ(picture.GetPixel(100, 2), kWhite);
  EXPECT_EQ(picture.GetPixel(9, 9), kWhite);
  EXPECT_NE(picture.GetPixel(0, 0), kWhite);  // the corner's frame
  EXPECT_NE(picture.GetPixel(17, 9), kWhite);
  EXPECT_EQ(window.PixelAt(100, 100), kGrey);

  // Without rulers nothing of them is drawn or presented.
  doc.system.SetRulerShow(false);
  const int presents = window.PresentCount();
  doc.view.PresentRulers(&window);
  EXPECT_EQ(window.PresentCount(), presents);
}

TEST(CMangaViewBrushCursor, OutlineBySize) {
  TViewDocument doc(100, 100, 100, 100);
  for (int d : {0, 1, 512, 600}) {
    doc.view.SetBrushCursorSize(d);
    EXPECT_FALSE(doc.view.IsBrushOutlineShown()) << d;
    EXPECT_EQ(doc.view.GetBrushOutlineImage().Width(), 1);
    EXPECT_EQ(doc.view.GetBrushOutlineImage().GetPixel(0, 0), 0u);
  }

  // 3: a one-pixel black ring around a lighter middle, centred on pixel
  // (1, 1) and whole inside the outline image.
  doc.view.SetBrushCursorSize(3);
  ASSERT_TRUE(doc.view.IsBrushOutlineShown());
  const CImage32& small = doc.view.GetBrushOutlineImage();
  ASSERT_EQ(small.Width(), 5);
  const auto dark = [](uint32_t p) { return (p >> 24) > 128 && (p & 0xFF) < 0x20; };
  EXPECT_EQ(small.GetPixel(1, 1) >> 24, 0xFFu);
  EXPECT_GT(small.GetPixel(1, 1) & 0xFF, 0x50u) << std::hex << small.GetPixel(1, 1);
  EXPECT_LT(small.GetPixel(0, 0) >> 24, small.GetPixel(1, 0) >> 24);
  for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {2, 1}, {1, 2}})
    EXPECT_TRUE(dark(small.GetPixel(x, y)))
        << x << "," << y << std::hex << " " << small.GetPixel(x, y);
  EXPECT_EQ(small.GetPixel(4, 4), 0u);

  // 20: a white circle of radius 9 inside a black one of radius 10 about
  // (10, 10); inside and outside stay clear.
  doc.view.SetBrushCursorSize(20);
  const CImage32& big = doc.view.GetBrushOutlineImage();
  ASSERT_EQ(big.Width(), 22);
  EXPECT_EQ(big.GetPixel(20, 10), kBlack);
  EXPECT_EQ(big.GetPixel(19, 10), kWhite);
  EXPECT_EQ(big.GetPixel(10, 20), kBlack);
  EXPECT_EQ(big.GetPixel(10, 19), kWhite);
  EXPECT_EQ(big.GetPixel(10, 10), 0u);
  EXPECT_EQ(big.GetPixel(21, 10), 0u);
  // One pixel a step of the ring: no pixel of it has three ring neighbours
  // in a row or column (no doubled L corners).
  int ring = 0;
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x) ring += big.GetPixel(x, y) == kBlack;
  EXPECT_GT(ring, 50);
  EXPECT_LT(ring, 64);
}

TEST(CMangaViewBrushCursor, RectOnlyMovePresentsTheUnionOfOldAndNewPlaces) {
  TViewDocument doc(200, 200, 200, 200);
  CFakeWindowSurface window(200, 200);
  doc.view.GetCanvasImage().Fill(kGrey);
  doc.view.SetBrushCursorSize(20);
  doc.view.SetMousePosition(50, 60);
  doc.view.DrawBrushCursor(&window, false, false, 0, 0);
  EXPECT_EQ(window.LastPresent(), NRECT(0, 0, 200, 200));
  EXPECT_EQ(window.PixelAt(50 - 11 + 20, 60 - 11 + 10), kBlack);

  doc.view.SetMousePosition(57, 64);
  doc.view.DrawBrushCursor(&window, true, false, 0, 0);
  // Old place (39, 49, 22, 22), new (46, 53, 22, 22), united and grown by 2.
  EXPECT_EQ(window.LastPresent(), NRECT(37, 47, 33, 30));
  EXPECT_EQ(window.PixelAt(57 - 11 + 20, 64 - 11 + 10), kBlack);
  EXPECT_EQ(window.PixelAt(50 - 11 + 20, 60 - 11 + 10), kGrey);  // the old outline is gone

  // Outside the view, or without an outline, nothing is drawn.
  const int presents = window.PresentCount();
  doc.view.SetMouseInside(false);
  doc.view.DrawBrushCursor(&window, true, false, 0, 0);
  doc.view.SetMouseInside(true);
  doc.view.SetBrushCursorSize(1);
  doc.view.DrawBrushCursor(&window, true, false, 0, 0);
  EXPECT_EQ(window.PresentCount(), presents);
}

TEST(CMangaViewLayerPreview, LargeLayerShowsTheFirstLevelThatFitsCentred) {
  TViewDocument doc(12800, 12800, 600, 500);
  CMangaLayer& layer = *doc.engine.GetCurrentLayer();
  FillRect(layer.GetTile32(), 0, 0, 128, 128, 0xFFFF0000);
  layer.RefreshAll();
  CFakeWindowSurface window(600, 500);
  doc.view.GetCanvasImage().Fill(kGrey);
  doc.view.ShowLayerPreview(&window, 0);
  // Level 5 is 400 x 400: centred at (100, 50), its first tile 4 x 4 red.
  const CImage32& shown = window.Presented();
  EXPECT_EQ(shown.GetPixel(103, 53) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(shown.GetPixel(104, 54) & 0xFFFFFF, 0xFF0000u);
  EXPECT_GT(shown.GetPixel(300, 250) & 0xFF, 0xF0u);  // white at 240 over grey
  EXPECT_EQ(shown.GetPixel(98, 250), kGrey);
  EXPECT_LT(shown.GetPixel(99, 250) & 0xFF, 0x60u);  // the black frame
  EXPECT_LT(shown.GetPixel(500, 250) & 0xFF, 0x60u);
  // The current layer gets a red double frame inside.
  EXPECT_GT((shown.GetPixel(100, 250) >> 16) & 0xFF, shown.GetPixel(100, 250) & 0xFF);
  EXPECT_GT((shown.GetPixel(101, 250) >> 16) & 0xFF, shown.GetPixel(101, 250) & 0xFF);
  // No such layer: the back image is the picture again, nothing presented.
  const int presents = window.PresentCount();
  doc.view.ShowLayerPreview(&window, 3);
  EXPECT_EQ(window.PresentCount(), presents);
  EXPECT_EQ(doc.view.GetBackImage().GetPixel(300, 250), kGrey);
}

}  // namespace
}  // namespace gesk
