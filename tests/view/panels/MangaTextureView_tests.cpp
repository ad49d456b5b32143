/*
 * Checks the texture panel: how its three list modes place and hit-test cells, what clicks answer,
 * what the preview and the list rows show, and how icons and repeated tiles are made from a
 * pattern's pictures. The fixture fills a vector of patterns, hands its address and a headless
 * scroll bar to the view, and sizes the view. The tests then click or draw and compare the answers
 * or single pixels. The tiling and thumbnail functions are also called directly on small images.
 */
#include "view/panels/MangaTextureView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/TextConvert.h"
#include "platform/ScrollBar.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/FakeWindowSurface.h"
#include "view/panels/TileImage.h"

namespace gesk {
namespace {

// One colour fills both pictures, so an icon pixel tells which pattern it came from. The icons are
// built last because they are derived from the two pictures.
CTextureInfo Pattern(const std::string& name, uint32_t colour, int tileW = 4, int tileH = 3) {
  CTextureInfo entry;
  entry.name = name;
  entry.thumbnail.Resize(50, 50);
  entry.thumbnail.Fill(colour);
  entry.loopImage.Resize(tileW, tileH);
  entry.loopImage.Fill(colour);
  MakeTextureThumbnails(entry);
  return entry;
}

struct TextureFixture : ::testing::Test {
  void Make(int n, int w = 200, int h = 120) {
    textures.clear();
    for (int i = 0; i < n; ++i)
      textures.push_back(Pattern("p" + std::to_string(i), 0xFF000000u | uint32_t(i * 0x302010)));
    view.Setup(&bar, 0, &textures);
    view.Resize(w, h, 40, 30);
  }
  // The view is handed the addresses of the vector and the scroll bar, so both are declared before
  // it and are destroyed after it.
  std::vector<CTextureInfo> textures;
  CHeadlessScrollBar bar;
  CMangaTextureView view;
};

TEST_F(TextureFixture, ModesLayOutAndHitTestTheirCells) {
  // At width 200 the 50-pixel cells of mode 0 make three columns, not four: a further column needs
  // its right edge strictly below the width, and 200 < 200 fails. So x = 149 is still cell 2 and x
  // = 150 hits nothing. Mode 2 has 25-pixel cells and seven columns by the same rule, which puts
  // (30, 25) in column 1 of row 1, index 8. Mode 1 has rows 25 high that answer at x = 190 too.
  Make(9, 200);
  struct {
    int mode, x, y, index;
  } cases[] = {
      {0, 0, 0, 0},     {0, 149, 0, 2},  {0, 150, 0, -1}, {0, 10, 60, 3}, {0, 60, 110, 7},
      {0, 120, 110, 8}, {0, 0, 150, -1}, {1, 190, 0, 0},  {1, 0, 24, 0},  {1, 0, 25, 1},
      {1, 0, 224, 8},   {1, 0, 225, -1}, {2, 0, 0, 0},    {2, 170, 0, 6}, {2, 175, 0, -1},
      {2, 0, 25, 7},    {2, 30, 25, 8},  {2, -1, 0, -1},
  };
  for (const auto& c : cases) {
    view.SetMode(c.mode);
    view.UpdateScrollBar();
    EXPECT_EQ(view.HitTest(c.x, c.y), c.index) << "mode " << c.mode << " at " << c.x << "," << c.y;
  }
  view.SetMode(0);
  view.UpdateScrollBar();
  EXPECT_EQ(view.Columns(), 3);
  EXPECT_EQ(view.Rows(), 3);
  // A mode outside 0 to 2 is ignored and the former mode stays.
  view.SetMode(3);
  EXPECT_EQ(view.GetMode(), 0);
  view.SetMode(-1);
  EXPECT_EQ(view.GetMode(), 0);
}

TEST_F(TextureFixture, ClicksSelectAndAClickOnTheSelectedEntryAnswersTwo) {
  Make(4, 200);
  // x = 60 lies in column 1 of the 50-pixel cells, so the press finds entry 1.
  const TTextureResult first = view.MouseDown(60, 10, false);
  EXPECT_EQ(first.action, 1);
  EXPECT_EQ(first.index, 1);
  EXPECT_EQ(view.GetSelectedIndex(), 1);
  EXPECT_EQ(view.MouseDown(60, 10, false).action, 2);
  EXPECT_EQ(view.GetSelectedIndex(), 1);
  EXPECT_EQ(view.MouseDown(10, 10, true).action, 0);  // skipped
  EXPECT_EQ(view.GetSelectedIndex(), 1);
  EXPECT_EQ(view.MouseDown(190, 10, false).action, 0);  // no cell
  // Nothing starts a drag, so a release moves nothing.
  view.MouseMove(10, 10);
  EXPECT_EQ(view.MouseUp().action, 0);
  EXPECT_EQ(textures[0].name, "p0");
}

TEST_F(TextureFixture, PreviewRepeatsTheTileFromTheTopLeft) {
  Make(2);
  CTextureInfo& small = textures[1];
  // A 3 x 2 tile whose six pixels all differ shows a wrong phase or swapped axes at once. For
  // example (20, 27) must show tile pixel (20 % 3, 27 % 2) = (2, 1), whose low byte is 81.
  small.loopImage.Resize(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) small.loopImage.SetPixel(x, y, 0xFF000000u | uint32_t(x * 40 + y));
  view.Select(1);
  view.DrawPreview();
  // Kept as a reference on purpose: the checks after the second DrawPreview read the new picture
  // through it.
  const CImage32& p = view.Preview();
  for (auto [x, y] : {std::pair{1, 1}, {4, 3}, {8, 5}, {20, 27}})
    EXPECT_EQ(p.GetPixel(x, y), small.loopImage.GetPixel(x % 3, y % 2)) << x << "," << y;

  // A tile larger than the preview shows its top left only.
  CImage32 big(100, 100), target(10, 10);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) big.SetPixel(x, y, 0xFF000000u | uint32_t(y << 8 | x));
  TileImage32(target, big);
  EXPECT_EQ(target.GetPixel(9, 7), big.GetPixel(9, 7));

  // Without a selection (or past the list) only the checkerboard and frame.
  view.Select(7);
  // Index 7 is past the two patterns, so Select leaves -1. The pixels at x = 1 and x = 6 fall in
  // squares of different shade, and (0, 0) belongs to the frame.
  view.DrawPreview();
  EXPECT_EQ(view.GetSelectedIndex(), -1);
  EXPECT_EQ(p.GetPixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(p.GetPixel(6, 1), 0xFFE8E8E8u);
  EXPECT_NE(p.GetPixel(0, 0), 0xFFFFFFFFu);
}

TEST(TileImage, InkTilesBlendBlackByValueOrBit) {
  CImage8 values(2, 1);
  values.SetPixel(0, 0, 0);
  values.SetPixel(1, 0, 255);
  CImage1 bits;
  bits.Resize(2, 1);
  bits.SetBit(0, 0, 1);
  bits.SetBit(1, 0, 0);
  CImage32 a(4, 1), b(4, 1);
  a.Fill(0xFFFFFFFF);
  b.Fill(0xFFFFFFFF);
  // The two formats mean ink in their own way: an 8-bit value is the amount of black, so 0 leaves
  // the white target alone and 255 covers it, while a set bit is black. The tiles are two wide and
  // the targets four, so each pattern must appear twice.
  TileImage8AsInk(a, values);
  TileImage1AsInk(b, bits);
  const uint32_t expectA[] = {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
  const uint32_t expectB[] = {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(a.GetPixel(x, 0), expectA[x]) << x;
    EXPECT_EQ(b.GetPixel(x, 0), expectB[x]) << x;
  }
}

TEST(TextureThumbnails, IconsAreTheReducedPictureAndTileCorner) {
  CTextureInfo entry;
  entry.thumbnail.Resize(50, 50);
  entry.thumbnail.Fill(0xFF2040FF);
  entry.loopImage.Resize(256, 128);
  entry.loopImage.Fill(0xFF000000);
  entry.loopImage.FillRect(0, 0, 50, 100, 0xFFFFFFFF);  // left half of the corner
  // The icon takes the top left 100 x 100 of the tile at four to one, not the whole tile. Icon
  // pixel (3, 20) covers tile x 12 to 15, inside the white part, and (20, 3) starts at tile x 80,
  // in the black.
  MakeTextureThumbnails(entry);
  ASSERT_EQ(entry.listIcon.Width(), 25);
  ASSERT_EQ(entry.loopIcon.Height(), 25);
  EXPECT_EQ(entry.listIcon.GetPixel(12, 12), 0xFF2040FFu);
  EXPECT_EQ(entry.loopIcon.GetPixel(3, 20), 0xFFFFFFFFu);
  EXPECT_EQ(entry.loopIcon.GetPixel(20, 3), 0xFF000000u);

  // A tile smaller than 100 x 100 leaves the rest of the icon empty.
  entry.loopImage.Resize(40, 40);
  entry.loopImage.Fill(0xFFFFFFFF);
  // The 40 x 40 tile covers only the first 10 x 10 icon pixels. The same entry is used again, so
  // alpha 0 at (20, 20) also shows that nothing opaque is left from the first icon.
  MakeTextureThumbnails(entry);
  EXPECT_EQ(entry.loopIcon.GetPixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(entry.loopIcon.GetPixel(20, 20) >> 24, 0u);
}

TEST_F(TextureFixture, ListModeDrawsRowsWithIconsAtTheOffset) {
  Make(3, 200, 100);
  // With offset 10 row i starts at y = 10 + 25 i, both for drawing and for hit tests: y = 36 is
  // one pixel into row 1.
  view.Setup(&bar, 10, &textures);
  view.SetMode(1);
  view.Select(1);
  CFakeWindowSurface window(200, 120);
  view.Draw(window);
  EXPECT_EQ(window.PixelAt(12, 10 + 12), textures[0].listIcon.GetPixel(12, 12));
  EXPECT_EQ(window.PixelAt(12, 10 + 25 + 12), textures[1].listIcon.GetPixel(12, 12));
  // Tested as less red than blue instead of an exact colour, so the shade of the tint can change.
  const uint32_t tinted = window.PixelAt(150, 10 + 25 + 20);  // the selected row
  EXPECT_LT(int(tinted >> 16 & 0xFF), int(tinted & 0xFF));
  EXPECT_EQ(window.PixelAt(150, 10 + 50 + 20), 0xFFFFFFFFu);
  EXPECT_EQ(view.HitTest(100, 10 + 26), 1);
}

// A pattern's name is its file's name in UTF-8; the list shows it as that
// text, as wide as the renderer makes it, not its bytes read as Shift_JIS.
TEST_F(TextureFixture, ListModeShowsJapaneseFileNames) {
  Make(1, 200, 100);
  const std::string name = "日本の網点.png";
  textures[0].name = name;
  view.SetMode(1);
  // Without a selection the row has no tint, so the dark pixels counted below come from the text.
  view.Select(-1);
  CFakeWindowSurface window(200, 100);
  view.Draw(window);
  int right = -1;
  // Finds the rightmost dark column of the name in row 0. The range stays off the row's edges and
  // starts at x = 60, where the reference text is drawn too.
  for (int y = 1; y < 24; ++y)
    for (int x = 60; x < 199; ++x)
      if ((window.PixelAt(x, y) & 0xFF) < 128) right = std::max(right, x);
  CImage32 scratch(200, 30);
  CTextTarget dc(scratch);
  CTextRender text;
  text.SetHeight(13);
  NRECT shown, garbled;
  text.DrawString(dc, Utf8ToSjis(name), 60, 4, shown, false);
  text.DrawString(dc, name, 60, 4, garbled, false);
  // If both readings were equally wide, the check below could not tell the right text from the
  // garbled one.
  ASSERT_NE(shown.width, garbled.width);
  // right is the last inked column, so right + 1 is compared with the end of the text's rectangle.
  // The last glyph's ink need not reach that end, hence the tolerance.
  EXPECT_NEAR(right + 1, shown.x + shown.width, 2);
}

}  // namespace
}  // namespace gesk
