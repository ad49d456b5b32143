/*
 * Converts small canvases between the 1bpp, 8bpp and 32bpp kinds in place and compares pixels with
 * values worked out by hand or by a plain rule. A test fills the layer's store for its present
 * kind, calls the conversion on the engine and reads the store of the new kind, while the old one
 * must be left without tiles. Where a report function is passed, a ReshapeWatch made beforehand
 * counts the calls and whether the engine was reshaping during them. The before-edit image must
 * follow the converted pixels, and conversions that do not fit the layer's kind must change
 * nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "image/PixelValue.h"

#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;

// At least one report, every one made while reshaping, and the flag cleared
// afterwards.
void ExpectReshapedThroughout(const testing_doc::ReshapeWatch& watch, const CMangaEngine& e) {
  EXPECT_GT(watch.Reports(), 0);
  EXPECT_EQ(watch.ReshapingReports(), watch.Reports());
  EXPECT_FALSE(e.IsReshaping());
}

constexpr auto Report = &testing_doc::ReshapeWatch::Report;

TEST(LayerConvert, GrayFromOneBitCarriesTheInkColourWhenAsked) {
  for (bool useColour : {true, false}) {
    Doc d;
    d.engine.NewCanvas(200, 3, kLayer1);
    CMangaLayer* layer = d.engine.GetLayer(0);
    layer->SetColor(0xFFFF0000u);  // luminance 76
    // Tiles are 128 pixels wide, so x = 150 falls in the second of two and the first must stay
    // missing, which gives the tile count of 1 below.
    layer->GetTile1().SetPixel(150, 1, 1);
    testing_doc::ReshapeWatch watch(d.engine);
    d.engine.ConvertToGray(useColour, Report);
    ExpectReshapedThroughout(watch, d.engine);
    ASSERT_EQ(layer->GetType(), kLayer8);
    // Red's luminance of 76 makes a darkness of 255 - 76 = 179; without the colour a set bit is
    // full density, 255.
    EXPECT_EQ(layer->GetTile8().GetPixel(150, 1), useColour ? 179 : 255);
    EXPECT_EQ(layer->GetTile8().GetPixel(149, 1), 0);
    // Once the ink's darkness is in the values its colour goes back to black, or it would weigh
    // twice; otherwise the red is kept.
    EXPECT_EQ(layer->GetColor(), useColour ? 0xFF000000u : 0xFFFF0000u);
    EXPECT_EQ(layer->GetTile8().CountTiles(), 1);
    EXPECT_EQ(layer->GetTile1().CountTiles(), 0);
    EXPECT_EQ(layer->GetMipmap8().GetLevelTiles(1)->Width(), 100);
    EXPECT_EQ(d.engine.GetBeforeEditImage8().GetPixel(150, 1), layer->GetTile8().GetPixel(150, 1));
    EXPECT_FALSE(d.engine.GetBeforeEditImage1().HasAnyTile());
  }
}

TEST(LayerConvert, GrayFromColourWeighsDarknessByAlpha) {
  Doc d;
  d.engine.NewCanvas(4, 1, kLayer32);
  CImageTile32& pixels = d.engine.GetLayer(0)->GetTile32();
  pixels.SetPixel(0, 0, 0xFF000000u);  // opaque black
  pixels.SetPixel(1, 0, 0x80000000u);  // half black
  pixels.SetPixel(2, 0, 0xFFFFFFFFu);  // white: no ink
  pixels.SetPixel(3, 0, 0x00000000u);
  d.engine.ConvertToGray(false, nullptr);
  const CImageTile8& values = d.engine.GetLayer(0)->GetTile8();
  EXPECT_EQ(values.GetPixel(0, 0), 255);
  // Darkness 255 times alpha 128 over 255 gives 128.
  EXPECT_EQ(values.GetPixel(1, 0), 128);
  EXPECT_EQ(values.GetPixel(2, 0), 0);
  EXPECT_FALSE(d.engine.GetLayer(0)->GetTile32().HasAnyTile());
}

// Tile by tile over a canvas with part tiles at its edges: each pixel as the
// blend onto an empty value, a tile wherever some pixel holds ink (also when
// its value rounds to 0), nothing from past the canvas's edge.
TEST(LayerConvert, GrayFromColourTileByTileMatchesThePixelRule) {
  Doc d;
  const int w = 300, h = 140;
  d.engine.NewCanvas(w, h, kLayer32);
  CImageTile32& pixels = d.engine.GetLayer(0)->GetTile32();
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // Keeps the colours for the comparison, because the conversion empties the 32bpp store; whatever
  // is written to the layer has to be written here too.
  std::vector<uint32_t> source(size_t(w) * h, 0);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 256; ++x) {  // tiles (0, 0) and (1, 0) dense
      const uint32_t p = next() >> 1 ^ next() << 7;
      source[size_t(y) * w + x] = p;
      pixels.SetPixel(x, y, p);
    }
  pixels.SetPixel(5, 130, 0x01FEFEFEu);             // tile (0, 1): ink rounding to 0
  pixels.SetPixel(140, 135, 0xFFFFFFFFu);           // tile (1, 1): white only
  pixels.GetOrCreateTile(2, 0)->Fill(0xFF000000u);  // tile (2, 0): black past x = 300 too
  source[size_t(130) * w + 5] = 0x01FEFEFEu;
  source[size_t(135) * w + 140] = 0xFFFFFFFFu;
  for (int y = 0; y < 128; ++y)
    for (int x = 256; x < w; ++x) source[size_t(y) * w + x] = 0xFF000000u;
  d.engine.ConvertToGray(false, nullptr);
  const CImageTile8& values = d.engine.GetLayer(0)->GetTile8();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = source[size_t(y) * w + x];
      const int a = int(p >> 24), dark = 255 - LumaOfPixel(p);
      // Integer division cuts the result: alpha 128 with darkness 100 gives 12800 / 255 = 50, and
      // the pixel at (5, 130) with alpha 1 and darkness 1 gives 0, though its tile is still made.
      const int want = a == 0 || dark <= 0 ? 0 : a == 255 ? dark : a * dark / 255;
      ASSERT_EQ(values.GetPixel(x, y), want) << x << "," << y;
    }
  EXPECT_TRUE(values.HasTile(0, 1));
  EXPECT_FALSE(values.HasTile(1, 1));
  ASSERT_TRUE(values.HasTile(2, 0));
  // Column 43 of this tile is x = 256 + 43 = 299, the last one on the canvas.
  EXPECT_EQ(values.GetTile(2, 0)->GetPixel(43, 0), 255);
  EXPECT_EQ(values.GetTile(2, 0)->GetPixel(44, 0), 0);  // past the canvas
}

TEST(LayerConvert, MonoInksWhatIsDarkOverWhite) {
  {
    Doc d;
    d.engine.NewCanvas(4, 1, kLayer32);
    CImageTile32& pixels = d.engine.GetLayer(0)->GetTile32();
    // Over white this becomes about (255, 127, 127), luminance near 165, so it gets no ink; judged
    // by its own colour, at 76, it would be dark.
    pixels.SetPixel(0, 0, 0x80FF0000u);  // half red: light red over white
    pixels.SetPixel(1, 0, 0xFF202020u);
    pixels.SetPixel(2, 0, 0x00000000u);
    pixels.SetPixel(3, 0, 0x10000000u);  // a faint black stays light
    testing_doc::ReshapeWatch watch(d.engine);
    d.engine.ConvertToMono(Report);
    ExpectReshapedThroughout(watch, d.engine);
    const CImageTile1& bits = d.engine.GetLayer(0)->GetTile1();
    EXPECT_EQ(d.engine.GetLayer(0)->GetType(), kLayer1);
    EXPECT_EQ(bits.GetPixel(0, 0), 0);
    EXPECT_EQ(bits.GetPixel(1, 0), 1);
    EXPECT_EQ(bits.GetPixel(2, 0), 0);
    EXPECT_EQ(bits.GetPixel(3, 0), 0);
    EXPECT_EQ(d.engine.GetBeforeEditImage1().GetPixel(1, 0), 1);
  }
  {  // Without a screen the threshold is 128.
    Doc d;
    d.engine.NewCanvas(3, 1, kLayer8);
    CImageTile8& values = d.engine.GetLayer(0)->GetTile8();
    values.SetPixel(0, 0, 127);
    values.SetPixel(1, 0, 128);
    d.engine.ConvertToMono(nullptr);
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().GetPixel(0, 0), 0);
    EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().GetPixel(1, 0), 1);
    EXPECT_FALSE(d.engine.GetLayer(0)->GetTile8().HasAnyTile());
  }
  {  // With one, the screen decides.
    Doc d;
    d.engine.NewCanvas(64, 64, kLayer8);
    CMangaLayer* layer = d.engine.GetLayer(0);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) layer->GetTile8().SetPixel(x, y, uint8_t(40 + x + y));
    layer->SetHalftone(2, 30, true);
    d.engine.ConvertToMono(nullptr);
    CHalftoneData screen;
    // The same type and line count as the layer's own screen, so that the two patterns agree pixel
    // for pixel.
    screen.Setup(2, 30.0, 600);
    int inked = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        ASSERT_EQ(layer->GetTile1().GetPixel(x, y), screen.IsPixelOn(x, y, 40 + x + y));
        inked += layer->GetTile1().GetPixel(x, y);
      }
    // Both bounds are needed, as an empty or a full pattern would otherwise satisfy the comparison
    // too.
    EXPECT_GT(inked, 0);
    EXPECT_LT(inked, 64 * 64);
  }
}

TEST(LayerConvert, ColourFromInkAndDensity) {
  Doc d;
  d.engine.NewCanvas(3, 1, kLayer8);
  CMangaLayer* layer = d.engine.GetLayer(0);
  layer->SetColor(0xFF0000FFu);
  layer->GetTile8().SetPixel(0, 0, 255);
  layer->GetTile8().SetPixel(1, 0, 51);
  testing_doc::ReshapeWatch watch(d.engine);
  d.engine.ConvertToColor(Report);
  ExpectReshapedThroughout(watch, d.engine);
  ASSERT_EQ(layer->GetType(), kLayer32);
  EXPECT_EQ(layer->GetTile32().GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(layer->GetTile32().GetPixel(1, 0) & 0x00FFFFFFu, 0x0000FFu);
  EXPECT_NEAR(int(layer->GetTile32().GetPixel(1, 0) >> 24), 51, 1);
  // A pixel without density becomes 0 as a whole, not the ink's colour at alpha 0.
  EXPECT_EQ(layer->GetTile32().GetPixel(2, 0), 0u);
  EXPECT_FALSE(layer->GetTile8().HasAnyTile());

  Doc b;
  b.engine.NewCanvas(3, 1, kLayer1);
  b.engine.GetLayer(0)->SetColor(0xFF00FF00u);
  b.engine.GetLayer(0)->GetTile1().SetPixel(2, 0, 1);
  b.engine.ConvertToColor(nullptr);
  EXPECT_EQ(b.engine.GetLayer(0)->GetTile32().GetPixel(2, 0), 0xFF00FF00u);
  EXPECT_EQ(b.engine.GetLayer(0)->GetTile32().GetPixel(1, 0), 0u);
}

TEST(LayerConvert, ConversionsToTheSameKindOrFromVectorsDoNothing) {
  Doc d;
  d.engine.NewCanvas(3, 1, kLayer1);
  d.engine.GetLayer(0)->GetTile1().SetPixel(0, 0, 1);
  testing_doc::ReshapeWatch watch(d.engine);
  // None of the three fits a 1bpp layer: it is mono already, opaque needs 32bpp and the screen fix
  // needs 8bpp. They return before the first report.
  d.engine.ConvertToMono(Report);
  d.engine.MakeOpaqueOnWhite(Report);
  d.engine.FixHalftone(Report);
  EXPECT_EQ(watch.Reports(), 0);
  EXPECT_EQ(d.engine.GetLayer(0)->GetTile1().GetPixel(0, 0), 1);

  Doc v;
  v.engine.NewCanvas(3, 1, kLayerVector);
  v.engine.ConvertToColor(nullptr);
  v.engine.ConvertToGray(true, nullptr);
  EXPECT_EQ(v.engine.GetLayer(0)->GetType(), kLayerVector);
}

TEST(LayerConvert, OpaqueOnWhiteAndDarknessToAlpha) {
  Doc d;
  d.engine.NewCanvas(200, 130, kLayer32);
  CImageTile32& pixels = d.engine.GetLayer(0)->GetTile32();
  pixels.SetPixel(0, 0, 0x80000000u);
  testing_doc::ReshapeWatch watch(d.engine);
  d.engine.MakeOpaqueOnWhite(Report);
  ExpectReshapedThroughout(watch, d.engine);
  // A canvas of 200 by 130 takes two by two tiles. One existed before; the other three are made
  // because clear areas become opaque white as well.
  EXPECT_EQ(pixels.CountTiles(), 4);
  EXPECT_EQ(pixels.GetPixel(199, 129), 0xFFFFFFFFu);
  // Black at alpha 128 lets 255 - 128 = 127 of the white through, which is 0x7F.
  EXPECT_EQ(pixels.GetPixel(0, 0), 0xFF7F7F7Fu);

  Doc e;
  e.engine.NewCanvas(3, 1, kLayer32);
  CImageTile32& ink = e.engine.GetLayer(0)->GetTile32();
  ink.SetPixel(0, 0, 0xFF000000u);
  ink.SetPixel(1, 0, 0xFFFFFFFFu);
  // Darkness becomes the alpha and the given blue the colour: black turns into opaque blue, while
  // white and the untouched pixel end at alpha 0.
  e.engine.LumaToAlpha(0xFF0000FFu, nullptr);
  EXPECT_EQ(ink.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(ink.GetPixel(1, 0) >> 24, 0u);
  EXPECT_EQ(ink.GetPixel(2, 0) >> 24, 0u);
  EXPECT_EQ(e.engine.GetBeforeEditImage32().GetPixel(0, 0), 0xFF0000FFu);
}

TEST(LayerConvert, FixHalftoneInksTheScreenAndTurnsItOff) {
  Doc d;
  d.engine.NewCanvas(64, 64, kLayer8);
  CMangaLayer* layer = d.engine.GetLayer(0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) layer->GetTile8().SetPixel(x, y, uint8_t(1 + 3 * x));
  layer->SetHalftone(1, 40, true);
  layer->RebuildHalftone();
  testing_doc::ReshapeWatch watch(d.engine);
  d.engine.FixHalftone(Report);
  ExpectReshapedThroughout(watch, d.engine);
  CHalftoneData screen;
  screen.Setup(1, 40.0, 600);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(layer->GetTile8().GetPixel(x, y), screen.IsPixelOn(x, y, 1 + 3 * x) ? 255 : 0);
  // The screen is turned off, as its pattern now stands in the values as 0 or 255 and would be
  // screened a second time; the line count stays.
  EXPECT_EQ(layer->GetHalftoneType(), 0);
  EXPECT_EQ(layer->GetHalftoneLine(), 40);
  EXPECT_FALSE(layer->GetTile1().HasAnyTile());

  // A layer without a screen keeps its densities.
  layer->GetTile8().SetPixel(0, 0, 100);
  d.engine.FixHalftone(nullptr);
  EXPECT_EQ(layer->GetTile8().GetPixel(0, 0), 100);
}

}  // namespace
}  // namespace gesk
