#include "view/panels/ColorPalette.h"

#include <gtest/gtest.h>

#include "image/ColorModel.h"

namespace gesk {
namespace {

// The square built one step at a time on the image's own pixel operations.
void ReferenceSquare(uint32_t c, CImage32& image) {
  const int w = image.Width(), h = image.Height();
  image.Fill(0xFFFFFFFF);
  for (int i = 1; i <= h - 1; ++i)
    image.BlendPixelOverOpaque(0, i, 0xFF000000, int(double(i) / double(h) * 255));
  for (int i = 0; i <= h - 1; ++i) {
    image.SetPixel(w - 1, i, c);
    if (i >= 1) image.BlendPixelOverOpaque(w - 1, i, 0xFF000000, int(double(i) / double(h) * 255));
  }
  for (int x = 0; x < w; ++x) image.SetPixel(x, h - 1, 0xFF000000);
  image.SetPixel(0, 0, 0xFFFFFFFF);
  for (int i = 0; i < h; ++i) {
    const uint32_t l = image.GetPixel(0, i), r = image.GetPixel(w - 1, i);
    for (int j = 1; j <= w - 2; ++j) {
      image.SetPixel(j, i, l);
      image.BlendPixelOverOpaque(j, i, r, j * 255 / w);
    }
  }
}

void ExpectSame(const CImage32& a, const CImage32& b, const char* what) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << what << " at " << x << "," << y;
}

class ColorPaletteTest : public ::testing::Test {
 protected:
  // The colour panel's geometry: the square at (52, 4), the strip 132 to its right.
  void SetUp() override { palette.Init(128, 20, NRECT(52, 4, 128, 128), NRECT(184, 4, 20, 128)); }
  CColorPalette palette;
};

TEST_F(ColorPaletteTest, StripRunsFromRedThroughMagentaAndMarkerIsHollow) {
  CImage32& strip = palette.GetStrip();
  ASSERT_EQ(strip.Width(), 20);
  EXPECT_EQ(strip.GetPixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(strip.GetPixel(19, 0), 0xFFFF0000u);
  for (int row = 0; row < 128; ++row) {
    Pixel32 expected = 0xFF000000;
    HsvToRgb(360.0 - row / 128.0 * 360.0, 1, 1, expected);
    ASSERT_EQ(strip.GetPixel(7, row), expected) << row;
  }
  // Row 32 is hue 270: violet, blue above red.
  EXPECT_GT(BlueOf(strip.GetPixel(0, 32)), RedOf(strip.GetPixel(0, 32)));

  CImage32& marker = palette.GetMarker();
  EXPECT_EQ(marker.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(marker.GetPixel(7, 7), 0xFFFFFFFFu);
  EXPECT_EQ(marker.GetPixel(1, 1), 0xFF000000u);
  EXPECT_EQ(marker.GetPixel(6, 6), 0xFF000000u);
  EXPECT_EQ(marker.GetPixel(3, 3), CColorPalette::kMarkerKey);

  // Reset: hue row 0, black corner; the displays carry the marks.
  EXPECT_EQ(palette.GetHueRow(), 0);
  EXPECT_EQ(palette.GetPickX(), 0);
  EXPECT_EQ(palette.GetPickY(), 127);
  EXPECT_EQ(palette.GetColor(), 0xFF000000u);
  EXPECT_EQ(palette.GetSquareDisplay().GetPixel(3, 123), 0xFF000000u);        // black frame
  EXPECT_EQ(palette.GetSquareDisplay().GetPixel(2, 124), 0xFFFFFFFFu);        // white frame
  EXPECT_EQ(palette.GetStripDisplay().GetPixel(2, 0), 0xFFFFFFFFu);           // marker at row -3
  EXPECT_EQ(palette.GetStripDisplay().GetPixel(5, 2), strip.GetPixel(5, 2));  // key not drawn
  EXPECT_EQ(palette.GetStripDisplay().GetPixel(1, 0), 0xFFFF0000u);
}

TEST_F(ColorPaletteTest, SquareOfEveryHueMatchesTheStepByStepBuild) {
  CImage32 mine(128, 128), reference(128, 128);
  for (int row = 0; row < 128; ++row) {
    const uint32_t hue = palette.GetStrip().GetPixel(0, row);
    CColorPalette::BuildSquare(hue, mine);
    ReferenceSquare(hue, reference);
    ExpectSame(mine, reference, "hue row");
    if (HasFailure()) return;
  }
  // Odd sizes, down to one pixel, and a colour that is not opaque.
  const int sizes[][2] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 7}, {20, 128}};
  for (const auto& s : sizes) {
    CImage32 a(s[0], s[1]), b(s[0], s[1]);
    CColorPalette::BuildSquare(0x8040C020, a);
    ReferenceSquare(0x8040C020, b);
    ExpectSame(a, b, "odd size");
  }
  // White at the top left, the hue at the top right, black at the bottom.
  CColorPalette::BuildSquare(0xFF00FF00, mine);
  EXPECT_EQ(mine.GetPixel(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(mine.GetPixel(127, 0), 0xFF00FF00u);
  EXPECT_EQ(mine.GetPixel(64, 127), 0xFF000000u);
}

TEST_F(ColorPaletteTest, SetColorFindsWhiteAndBlackInTheFirstSearchedRow) {
  palette.SetColor(0xFFFFFFFF);
  EXPECT_EQ(palette.GetHueRow(), 125);
  EXPECT_EQ(palette.GetPickX(), 0);
  EXPECT_EQ(palette.GetPickY(), 0);
  EXPECT_EQ(palette.GetColor(), 0xFFFFFFFFu);
  palette.SetColor(0xFF000000);
  EXPECT_EQ(palette.GetHueRow(), 125);
  EXPECT_EQ(palette.GetPickX(), 0);
  EXPECT_EQ(palette.GetPickY(), 127);
}

TEST_F(ColorPaletteTest, SetColorLandsOnAColourTheSquareShows) {
  // A colour taken from a square comes back exactly, with any alpha.
  const int picks[][3] = {{0, 127, 0}, {10, 40, 90}, {64, 5, 5}, {100, 127, 126}, {127, 64, 64}};
  for (const auto& p : picks) {
    CImage32 square(128, 128);
    CColorPalette::BuildSquare(palette.GetStrip().GetPixel(0, p[0]), square);
    const uint32_t c = square.GetPixel(p[1], p[2]);
    palette.SetColor(c & 0x00FFFFFF);
    EXPECT_EQ(palette.GetColor(), c | 0xFF000000u) << p[0] << " " << p[1] << " " << p[2];
  }
  // Pure red sits at the top right of the first searched row; the search
  // wraps around the strip's end.
  palette.SetColor(0xFFFF0000);
  EXPECT_EQ(palette.GetColor(), 0xFFFF0000u);
  EXPECT_EQ(palette.GetPickY(), 0);
}

TEST_F(ColorPaletteTest, MouseDragsMoveOnlyWhatThePressStarted) {
  // A press in the square picks; a move beyond its edge clamps.
  palette.MouseDown(52 + 30, 4 + 20);
  EXPECT_TRUE(palette.IsDragging());
  EXPECT_EQ(palette.GetPickX(), 30);
  EXPECT_EQ(palette.GetPickY(), 20);
  palette.MouseMove(400, -50);
  EXPECT_EQ(palette.GetPickX(), 127);
  EXPECT_EQ(palette.GetPickY(), 0);
  EXPECT_EQ(palette.GetHueRow(), 0);
  palette.MouseUp();
  EXPECT_FALSE(palette.IsDragging());
  palette.MouseMove(60, 60);
  EXPECT_EQ(palette.GetPickX(), 127);

  // A press in the strip, dragged into the square, keeps changing the hue
  // and leaves the pick where it was.
  palette.MouseDown(190, 4 + 10);
  EXPECT_EQ(palette.GetHueRow(), 10);
  for (int y : {40, 80, 131, 500}) {
    palette.MouseMove(100, y);
    EXPECT_EQ(palette.GetHueRow(), std::min(y - 4, 127));
    EXPECT_EQ(palette.GetPickX(), 127);
    EXPECT_EQ(palette.GetPickY(), 0);
    // The square follows the hue: its top right is the strip's colour.
    EXPECT_EQ(palette.GetSquare().GetPixel(127, 0),
              palette.GetStrip().GetPixel(0, palette.GetHueRow()));
  }
  palette.MouseUp();
  // A press outside both starts nothing.
  palette.MouseDown(10, 10);
  EXPECT_FALSE(palette.IsDragging());
  EXPECT_EQ(palette.GetHueRow(), 127);
}

}  // namespace
}  // namespace gesk
