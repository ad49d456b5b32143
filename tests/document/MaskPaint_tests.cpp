/*
 * Checks painters that pour a colour, or a screen tone of it, through an 8-bit coverage into gray,
 * one-bit and 32-bit layers. A test fills coverage and, where wanted, the selection's mask, calls
 * a painter with the engine and undo list, then reads back pixels, tiles, the returned rect and
 * undo records. Tiles are 128 pixels a side, and much of what is expected follows from that: which
 * tiles exist afterwards and how far the rect reaches. The last test calls one of the masked row
 * loops directly, without engine or undo.
 */
#include "document/MaskPaint.h"

#include <gtest/gtest.h>

#include "document/MangaUndo.h"
#include "image/TileBlit.h"
#include "support/DocumentFixture.h"
#include "support/DocumentState.h"

namespace gesk {
namespace {

using testing_doc::Doc;
using testing_doc::StateOf;

// A 300 x 200 document of one layer of the kind, and a coverage of the
// canvas's size.
struct Painting {
  // Must stay declared before e, because members are initialised in declaration order and e binds
  // to this document's engine.
  Doc d;
  CMangaEngine& e = d.engine;
  CMangaUndo undo;
  CImageTile8 coverage;
  explicit Painting(int kind) {
    e.NewCanvas(300, 200, kind);
    coverage.Resize(300, 200);
  }
  CMangaLayer& Layer() { return *e.GetLayer(0); }
  CImageTile8& Mask() { return e.GetSelection(0)->GetMask(); }
};

TEST(MaskPaint, TheGrayPainterPaintsTheColoursDarknessAndFreesWhatItEmptied) {
  // The density is 255 minus the gray level: 0x80 is 128, so 255 - 128 = 127. White gives 0, which
  // erases.
  const struct {
    uint32_t colour;
    uint8_t density;
  } cases[] = {{0xFF000000, 255}, {0xFF808080, 127}, {0xFFFFFFFF, 0}};
  for (const auto& c : cases) {
    Painting p(kLayer8);
    FillRect(p.Layer().GetTile8(), 0, 0, 128, 128, 90);  // tile (0, 0) holds ink
    FillRect(p.coverage, 0, 0, 140, 20, 255);
    // Taken after the 90 ink is laid down, so the undo has to bring back that ink and not just an
    // empty layer.
    const std::string before = StateOf(p.e);
    const NRECT r = CMangaCore::PaintMask8(c.colour, p.coverage, p.e, p.undo, "Fill (Rect)");
    // The rect is left, top, width, height. Coverage 140 wide touches tiles 0 and 1 across and one
    // tile down, so the sizes are 2 * 128 + 1 = 257 and 128 + 1 = 129.
    EXPECT_EQ(r, NRECT(0, 0, 257, 129));  // the coverage's tiles, counted to their far edges
    EXPECT_EQ(p.Layer().GetTile8().GetPixel(130, 5), c.density);
    EXPECT_EQ(p.Layer().GetTile8().GetPixel(5, 5), c.density);
    EXPECT_EQ(p.Layer().GetTile8().GetPixel(5, 25), 90);
    // White paint leaves nothing in tile (1, 0), so it must not remain allocated. Tile (0, 0)
    // survives in every case because its rows from 20 down still hold 90.
    EXPECT_EQ(p.Layer().GetTile8().HasTile(1, 0), c.density != 0);
    ASSERT_EQ(p.undo.GetCount(), 1);
    EXPECT_EQ(p.undo.PeekUndo()->label, "Fill (Rect)");
    p.undo.UndoRedo(0, p.e, nullptr);
    EXPECT_EQ(StateOf(p.e), before);
  }
}

TEST(MaskPaint, TheSelectionLetsThePaintThroughAsFarAsItIsSelected) {
  Painting p(kLayer8);
  FillRect(p.coverage, 0, 0, 300, 200, 255);
  FillRect(p.Mask(), 10, 10, 10, 10, 255);
  // Half selection scales the paint: 255 * 128 / 255 = 128, the value expected at (25, 15).
  FillRect(p.Mask(), 20, 10, 10, 10, 128);
  const NRECT r = CMangaCore::PaintMask8(0xFF000000, p.coverage, p.e, p.undo, "Fill (Rect)");
  EXPECT_EQ(r, NRECT(0, 0, 129, 129));  // the mask's one tile
  CImageTile8& t = p.Layer().GetTile8();
  EXPECT_EQ(t.GetPixel(15, 15), 255);
  EXPECT_EQ(t.GetPixel(25, 15), 128);
  EXPECT_EQ(t.GetPixel(35, 15), 0);
  EXPECT_EQ(t.GetPixel(200, 150), 0);
  EXPECT_EQ(t.CountTiles(), 1);

  // Coverage wholly outside the selection's tiles: nothing at all.
  Painting q(kLayer8);
  // This coverage lies in tile (2, 1) and the mask in tile (0, 0), so no tile is shared and not
  // even an undo record may appear.
  FillRect(q.coverage, 280, 150, 10, 10, 255);
  FillRect(q.Mask(), 10, 10, 10, 10, 255);
  EXPECT_EQ(CMangaCore::PaintMask8(0xFF000000, q.coverage, q.e, q.undo, "Fill"), NRECT());
  EXPECT_EQ(q.undo.GetCount(), 0);
  EXPECT_FALSE(q.Layer().GetTile8().HasAnyTile());

  // A selection whose mask holds no tile selects everything; a coverage
  // without tiles paints nothing and records nothing.
  Painting n(kLayer8);
  FillRect(n.coverage, 200, 150, 10, 10, 255);
  EXPECT_EQ(CMangaCore::PaintMask8(0xFF000000, n.coverage, n.e, n.undo, "Fill"),
            NRECT(128, 128, 129, 129));
  EXPECT_EQ(n.Layer().GetTile8().GetPixel(205, 155), 255);
  n.coverage.FreeAllTiles();
  EXPECT_EQ(CMangaCore::PaintMask8(0xFF000000, n.coverage, n.e, n.undo, "Fill"), NRECT());
  EXPECT_EQ(n.undo.GetCount(), 1);
}

TEST(MaskPaint, TheBitPainterInksForDarkColoursWhereCoverageReachesHalf) {
  // Gray 0x7F is luminance 127, the last level that still inks. Each case runs without a mask and
  // with a full one, which must give the same bits.
  const struct {
    uint32_t colour;
    bool masked;
  } cases[] = {{0xFF7F7F7F, false}, {0xFF7F7F7F, true}};
  for (const auto& c : cases) {
    Painting p(kLayer1);
    if (c.masked) FillRect(p.Mask(), 0, 0, 300, 200, 255);
    // Coverages 127 and 128 sit on either side of the threshold: the first ten pixels stay clear
    // and the next ten are inked.
    FillRect(p.coverage, 0, 0, 10, 1, 127);
    FillRect(p.coverage, 10, 0, 10, 1, 128);
    CMangaCore::PaintMask1(c.colour, p.coverage, p.e, p.undo, "Fill (Rect)");
    EXPECT_EQ(p.Layer().GetTile1().GetPixel(5, 0), 0) << c.masked;
    EXPECT_EQ(p.Layer().GetTile1().GetPixel(15, 0), 1) << c.masked;
    // Luminance 128 clears; a tile left without ink is freed.
    CMangaCore::PaintMask1(0xFF808080, p.coverage, p.e, p.undo, "Fill (Rect)");
    EXPECT_FALSE(p.Layer().GetTile1().HasAnyTile()) << c.masked;
  }
}

TEST(MaskPaint, TheColourPainterKeepsTheAlphaOfALayerThatProtectsIt) {
  Painting p(kLayer32);
  FillRect(p.Layer().GetTile32(), 0, 0, 50, 50, 0x80102030);
  FillRect(p.coverage, 0, 0, 100, 100, 255);
  p.Layer().GetProperties().protectAlpha = 1;
  CMangaCore::PaintMask32(0xFFFF0000, p.coverage, p.e, p.undo, "Fill (Rect)");
  EXPECT_EQ(p.Layer().GetTile32().GetPixel(10, 10), 0x80FF0000u);
  // Nothing was painted here before, so the alpha is 0 and protection keeps it 0, however full the
  // coverage.
  EXPECT_EQ(p.Layer().GetTile32().GetPixel(70, 70) >> 24, 0u);
  p.Layer().GetProperties().protectAlpha = 0;
  CMangaCore::PaintMask32(0xFFFF0000, p.coverage, p.e, p.undo, "Fill (Rect)");
  EXPECT_EQ(p.Layer().GetTile32().GetPixel(70, 70), 0xFFFF0000u);
}

// The layer's offset moves the paint, and the rect returned, into the
// layer's pixels.
TEST(MaskPaint, PaintLandsInLayerPixelsUnderTheLayersOffset) {
  Painting p(kLayer32);
  p.Layer().SetOffset(10, -5);
  FillRect(p.coverage, 20, 20, 4, 4, 255);
  const NRECT r = CMangaCore::PaintMask32(0xFF0000FF, p.coverage, p.e, p.undo, "Fill (Rect)");
  // Layer pixel = canvas pixel - offset, so the tile at (0, 0) starts at (0 - 10, 0 + 5) = (-10,
  // 5). Canvas (20, 20) likewise lands at (10, 25).
  EXPECT_EQ(r, NRECT(-10, 5, 129, 129));
  EXPECT_EQ(p.Layer().GetTile32().GetPixel(10, 25), 0xFF0000FFu);
  EXPECT_EQ(p.Layer().GetTile32().GetPixel(20, 20), 0u);
}

TEST(MaskPaint, TheScreenPainterInksThroughATone) {
  for (bool masked : {false, true}) {
    Painting p(kLayer1);
    p.Layer().SetOffset(0, 3);
    if (masked) FillRect(p.Mask(), 0, 0, 100, 200, 255);
    FillRect(p.coverage, 0, 0, 200, 100, 128);
    CMangaCore::PaintMaskHalftone1(0xFF000000, p.coverage, 70, 600, p.e, p.undo, "Fill");
    // Ink is counted rather than compared dot by dot. Coverage 128 is about half, so 30 to 70
    // percent of the area may be inked: 3000 to 7000 of 10000 pixels when masked.
    int inked = 0, beyond = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        // The loops run over canvas pixels; the 3 is the layer's vertical offset taken off again.
        const int bit = p.Layer().GetTile1().GetPixel(x, y - 3);
        (x < 100 || !masked ? inked : beyond) += bit;
      }
    const int area = masked ? 100 * 100 : 200 * 100;
    EXPECT_GT(inked, area * 3 / 10) << masked;
    EXPECT_LT(inked, area * 7 / 10) << masked;
    EXPECT_EQ(beyond, 0);
  }
}

// The row loops on their own: a coverage and a mask of different sizes
// paint nothing.
TEST(MaskPaint, MaskedRowsNeedACoverageAndMaskOfOneSize) {
  CImageTile8 target, coverage, mask;
  target.Resize(64, 64);
  coverage.Resize(64, 64);
  // Only the height differs, 32 against 64, which is enough for the call to return false before
  // any tile is made in the target.
  mask.Resize(64, 32);
  coverage.FillAll(255);
  mask.FillAll(255);
  TBltParam8 param;
  param.kind = 12;
  param.value = 200;
  EXPECT_FALSE(PaintMaskRowsMasked8(param, target, 0, 0, coverage, 0, 0, 64, 64, mask));
  EXPECT_FALSE(target.HasAnyTile());
  mask.Resize(64, 64);
  mask.FillAll(255);
  EXPECT_TRUE(PaintMaskRowsMasked8(param, target, 0, 0, coverage, 0, 0, 64, 64, mask));
  EXPECT_EQ(target.GetPixel(63, 63), 200);
}

}  // namespace
}  // namespace gesk
