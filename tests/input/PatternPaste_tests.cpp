/*
 * Checks the pattern paste from file to layer: reading a pattern, turning zoom, angle and offset
 * into a texture record, and painting that into a layer or a view's preview. A pattern that has
 * loaded nothing still paints, because it starts as a black and white checker, and most paste and
 * preview tests compare pixels with that checker. Loading tests use small data files and pictures
 * written to a temporary directory. Paste tests go through a fake edit host whose undo list shows
 * the steps made, while preview tests read the view's own preview tiles and leave the layer alone.
 */
#include "input/PatternPaste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "document/MangaSelect.h"
#include "fileio/PngWrite.h"
#include "image/TileBlit.h"
#include "support/FakeEditHost.h"
#include "support/TempDir.h"
#include "support/ViewDocument.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using testing_ops::LayerPixels;

// A relative path, so the tests that read these bitmaps depend on the working directory they are
// started from.
const std::string kPatternData = "../fileio/data/pattern/";

// Uses EXPECT_TRUE because the fatal ASSERT macros need a function returning void. After a failed
// write the path is still returned, and the load that follows works on whatever is there.
std::string WriteSolidPng(const TempDir& dir, const std::string& name, int w, int h,
                          uint32_t colour) {
  CImage32 image(w, h);
  image.Fill(colour);
  const std::string path = dir / name;
  EXPECT_TRUE(WritePng32(path, image, nullptr));
  return path;
}

// The pattern made at creation: 16-pixel black and white squares, white at
// the top left.
uint32_t Checker(int x, int y, int side) {
  // Integer division gives the square's column and row, and an even sum is white. With side 16,
  // (16, 0) gives 1 + 0 and is black, while (16, 16) gives 1 + 1 and is white. Coordinates must
  // not be negative, since division rounds toward zero and would make the squares next to zero
  // twice as wide.
  return ((x / side + y / side) % 2 == 0) ? 0xFFFFFFFFu : 0xFF000000u;
}

TEST(PatternPasteLoad, KindTilesAndLevelsFollowTheFile) {
  TempDir dir;
  struct Case {
    std::string path;
    // kind is the bit depth the pattern is held in: 1, 8 or 32. A tilesW of 0 means that only the
    // kind and path are checked for that file.
    int kind, tilesW, tilesH;
  };
  // The tiles hold the picture repeated a whole number of times, equally in both directions: 100 x
  // 100 is repeated 4 times to 400, 40 x 40 is repeated 8 times and 20 x 20 16 times, both to 320,
  // and 128 x 128 stays as it is.
  const Case cases[] = {
      {kPatternData + "grey.bmp", 8, 48, 320},  // 6 x 40: 8 times
      {kPatternData + "mono.bmp", 1, 208, 80},  // 13 x 5: 16 times
      {kPatternData + "colour.bmp", 32, 0, 0},  // a coloured palette entry: colour
      {WriteSolidPng(dir, "a.png", 100, 100, 0xFF102030), 32, 400, 400},
      {WriteSolidPng(dir, "b.png", 40, 40, 0xFF102030), 32, 320, 320},
      {WriteSolidPng(dir, "c.png", 20, 20, 0xFF102030), 32, 320, 320},
      {WriteSolidPng(dir, "d.png", 200, 50, 0xFF102030), 32, 800, 200},
      {WriteSolidPng(dir, "e.png", 30, 70, 0xFF102030), 32, 120, 280},
      {WriteSolidPng(dir, "f.png", 128, 128, 0xFF102030), 32, 128, 128},
  };
  for (const Case& c : cases) {
    TPastePattern p;
    ASSERT_TRUE(LoadPastePattern(p, c.path)) << c.path;
    EXPECT_EQ(p.kind, c.kind) << c.path;
    EXPECT_EQ(p.loadedPath, c.path);
    if (c.tilesW == 0) continue;
    int w = 0, h = 0;
    if (c.kind == 32) w = p.tiles32.Width(), h = p.tiles32.Height();
    if (c.kind == 8) w = p.tiles8.Width(), h = p.tiles8.Height();
    if (c.kind == 1) w = p.tiles1.Width(), h = p.tiles1.Height();
    EXPECT_EQ(w, c.tilesW) << c.path;
    EXPECT_EQ(h, c.tilesH) << c.path;
    // Only the loaded kind keeps its data; its levels are built.
    EXPECT_EQ(p.image32.Extent().width == 1, c.kind != 32) << c.path;
    // An image of another kind is expected to be one pixel wide. None of the sized cases is that
    // narrow, so the width tells a loaded image from an emptied one.
    EXPECT_EQ(p.image8.Extent().width == 1, c.kind != 8) << c.path;
    EXPECT_EQ(p.image1.Extent().width == 1, c.kind != 1) << c.path;
    if (c.kind == 32) {
      // Fatal on null, because the next line dereferences the level. A solid colour must survive
      // the reduction unchanged.
      ASSERT_NE(p.levels32.GetLevel(1), nullptr);
      EXPECT_EQ(p.levels32.GetLevel(1)->GetPixel(3, 3), 0xFF102030u) << c.path;
    }
    if (c.kind == 8) {
      EXPECT_TRUE(p.levels8.GetLevel(1)->HasAnyTile());
    }
    if (c.kind == 1) {
      EXPECT_TRUE(p.levels1.GetLevel8(1)->HasAnyTile());
    }
  }
}

TEST(PatternPasteLoad, TheLoadedPathIsNotReadAgainAndAFailedReadKeepsThePattern) {
  TempDir dir;
  TPastePattern p;
  const std::string red = WriteSolidPng(dir, "red.png", 10, 10, 0xFFFF0000);
  EXPECT_TRUE(LoadPastePattern(p, red));
  // The result says whether a new path was taken up, not whether the read worked: the same path
  // gives false here, and the broken file below gives true.
  EXPECT_FALSE(LoadPastePattern(p, red));
  EXPECT_EQ(p.fileReads, 1);
  // Small patterns are repeated over the whole picture.
  EXPECT_EQ(p.picture.GetPixel(0, 0), 0xFFFF0000u);
  // The bottom right corner of the 300 x 256 picture, far beyond the single 10 x 10 copy.
  EXPECT_EQ(p.picture.GetPixel(299, 255), 0xFFFF0000u);

  const std::string broken = dir / "broken.png";
  {
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    std::fputs("not a picture", f);
    std::fclose(f);
  }
  EXPECT_TRUE(LoadPastePattern(p, broken));
  // The failing path is remembered although kind, image and tiles still belong to the red file.
  // That is what stops the second attempt below from reading again, so fileReads ends at 2: one
  // for red, one for broken.
  EXPECT_EQ(p.loadedPath, broken);
  EXPECT_EQ(p.kind, 32);
  EXPECT_EQ(p.image32.GetPixel(5, 5), 0xFFFF0000u) << "the previous pattern stays";
  EXPECT_EQ(p.tiles32.GetPixel(100, 100), 0xFFFF0000u);
  // The picture shows the checker only.
  CImage32 checker(kPatternPictureWidth, kPatternPictureHeight);
  checker.FillCheckerOffset(0xFFFFFFFF, 0xFFE8E8E8, 5, 0, 0);
  // All four places would be red if the old picture had been left standing.
  for (int x : {0, 5, 40, 299}) EXPECT_EQ(p.picture.GetPixel(x, 7), checker.GetPixel(x, 7));
  EXPECT_FALSE(LoadPastePattern(p, broken));
  EXPECT_EQ(p.fileReads, 2);
}

TEST(PatternPasteLoad, LargePatternsShowTheirSecondLevel) {
  TempDir dir;
  TPastePattern p;
  // A left half of blue, the rest transparent, 1200 x 1024: level 2 is
  // 300 x 256 and covers the picture exactly.
  CImage32 image(1200, 1024);
  image.Fill(0);
  // The blue edge at 600 falls on 600 / 4 = 150 in level 2, so column 149 is the last blue one and
  // column 150 the first where the checker shows.
  image.FillRect(0, 0, 600, 1024, 0xFF0000FF);
  const std::string path = dir / "large.png";
  ASSERT_TRUE(WritePng32(path, image, nullptr));
  ASSERT_TRUE(LoadPastePattern(p, path));
  EXPECT_EQ(p.picture.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(p.picture.GetPixel(149, 255), 0xFF0000FFu);
  CImage32 checker(kPatternPictureWidth, kPatternPictureHeight);
  checker.FillCheckerOffset(0xFFFFFFFF, 0xFFE8E8E8, 5, 0, 0);
  for (int x : {150, 155, 170, 299})
    EXPECT_EQ(p.picture.GetPixel(x, 9), checker.GetPixel(x, 9)) << "the checker shows through";
}

// A grey PSD header whose pixels stop short: its reads fail, and the
// pattern loaded before keeps every pixel (the stamp paints with it).
TEST(PatternPasteLoad, AFailedDepthReadLeavesThePreviousPatternWhole) {
  TempDir dir;
  TPastePattern p;
  ASSERT_TRUE(LoadPastePattern(p, kPatternData + "grey.bmp"));
  ASSERT_EQ(p.kind, 8);
  // The pixels are copied out before the second load, so a reader that wrote into the old image in
  // place would be caught by the comparison.
  std::vector<uint8_t> before;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 6; ++x) before.push_back(p.image8.GetPixel(x, y));
  std::vector<uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0,  0, 0, 0, 0, 0, 1,  // one channel
                              0,   0,   0,   50,  0, 0, 0, 50, 0, 8, 0, 1,  // 50 x 50, 8 bits, grey
                              0,   0,   0,   0,   0, 0, 0, 0,  0, 0, 0, 0, 0, 0};  // raw
  // 700 bytes make 14 of the 50 rows, so the header is accepted and the data runs out partway
  // through the pixels, not at the start.
  psd.resize(psd.size() + 700, 0x40);  // 2500 bytes are due
  const std::string path = dir / "short.psd";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(psd.data(), 1, psd.size(), f);
    std::fclose(f);
  }
  EXPECT_TRUE(LoadPastePattern(p, path));
  EXPECT_EQ(p.kind, 8);
  // The size is settled first, because the loop below reads a fixed 6 x 40 area.
  ASSERT_EQ(p.image8.Extent().width, 6);
  ASSERT_EQ(p.image8.Extent().height, 40);
  std::vector<uint8_t> after;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 6; ++x) after.push_back(p.image8.GetPixel(x, y));
  EXPECT_EQ(after, before);
}

TEST(PatternPasteSettings, ZoomDensityAndTheOffsetDrag) {
  // Text is a percentage, held between 0.05 and 100 as a factor: "3" would be 0.03 and is raised,
  // "1e9" is lowered. Text that gives no usable number, including "nan" and the empty string,
  // means 1.0.
  const std::pair<const char*, double> zooms[] = {
      {"3", 0.05},  {"x", 1.0},     {"", 1.0},     {"100", 1.0},   {"200", 2.0},
      {"25", 0.25}, {"1e9", 100.0}, {"-50", 0.05}, {" 75 ", 0.75}, {"nan", 1.0}};
  for (auto [text, factor] : zooms) EXPECT_DOUBLE_EQ(ParsePasteZoom(text), factor) << text;
  // Percent of 255, rounded to nearest: 50 gives 127.5 and becomes 128, 1 gives 2.55 and becomes
  // 3, 99 gives 252.45 and becomes 252.
  const std::pair<double, int> densities[] = {{100, 255}, {50, 128}, {1, 3}, {0, 0}, {99, 252}};
  for (auto [d, o] : densities) EXPECT_EQ(PasteOpacity(d), o) << d;

  // Canvas zoom 2 and pattern zoom 200 %: a quarter of the drag.
  TPasteSettings s;
  s.zoom = 2.0;
  DragPasteOffset(s, 8, -4, true, 2.0);
  // The drag is divided by 2 x 2 and subtracted: 0 - 8 / 4 = -2, and 0 + 4 / 4 = 1.
  EXPECT_DOUBLE_EQ(s.offsetX, -2.0);
  EXPECT_DOUBLE_EQ(s.offsetY, 1.0);
  // Without a document the drag is taken as pointer pixels.
  DragPasteOffset(s, 8, -4, false, 2.0);
  // Drags add up, and here neither zoom divides: -2 - 8 = -10 and 1 + 4 = 5.
  EXPECT_DOUBLE_EQ(s.offsetX, -10.0);
  EXPECT_DOUBLE_EQ(s.offsetY, 5.0);
  // Turned back by the angle: a drag right at 90 degrees moves up the pattern.
  TPasteSettings t;
  t.angle = 90;
  DragPasteOffset(t, 10, 0, true, 1.0);
  // Compared with a tolerance because the cosine of 90 degrees is not exactly zero in floating
  // point.
  EXPECT_NEAR(t.offsetX, 0.0, 1e-9);
  EXPECT_NEAR(t.offsetY, 10.0, 1e-9);
}

TEST(PatternPasteRecord, ColourAndDensityTakeTheLevelOfTheZoom) {
  TPastePattern p;
  TPasteSettings s;
  s.offsetX = 7.4;
  s.offsetY = -3.6;
  struct Case {
    double zoom;
    int level;
    double scale;
    int ox, oy;
    bool smooth;
  };
  // The level is the deepest one whose remaining scale, zoom x 2^level, does not pass 1: 0.3 gives
  // 0.6 at level 1, as level 2 would need 1.2, and 0.05 gives 0.8 at level 4. Offsets shrink with
  // the level and are rounded: 7.4 / 2 = 3.7 becomes 4. Smoothing is off just where the scale is
  // exactly 1.
  const Case cases[] = {{1.0, 0, 1.0, 7, -4, false},  {2.0, 0, 2.0, 7, -4, true},
                        {0.5, 1, 1.0, 4, -2, false},  {0.3, 1, 0.6, 4, -2, true},
                        {0.25, 2, 1.0, 2, -1, false}, {0.05, 4, 0.8, 0, 0, true}};
  for (const Case& c : cases) {
    s.zoom = c.zoom;
    // Starts at a value no case expects, so a call that leaves the level unset fails.
    int level = -1;
    const TTextureMapParam r = PastePatternRecord(p, s, level, nullptr);
    EXPECT_EQ(level, c.level) << c.zoom;
    EXPECT_DOUBLE_EQ(r.scale, c.scale) << c.zoom;
    EXPECT_EQ(r.offsetX, c.ox) << c.zoom;
    EXPECT_EQ(r.offsetY, c.oy) << c.zoom;
    EXPECT_EQ(r.smooth, c.smooth) << c.zoom;
  }
  // A turn always smooths; ink patterns stay at full size, never smoothed.
  s.zoom = 0.5;
  s.angle = 45;
  int level = -1;
  EXPECT_TRUE(PastePatternRecord(p, s, level, nullptr).smooth);
  // Settings hold the angle in degrees, the record in radians: 45 becomes pi / 4.
  EXPECT_NEAR(PastePatternRecord(p, s, level, nullptr).angle, std::acos(-1.0) / 4, 1e-12);
  // Zoom 0.5 and the 45 degree turn are still set, so this shows that ink ignores both reasons to
  // smooth. The offset stays 7, not 4, because level 0 is used.
  p.kind = 1;
  const TTextureMapParam ink = PastePatternRecord(p, s, level, nullptr);
  EXPECT_EQ(level, 0);
  EXPECT_EQ(ink.scale, 0.5);
  EXPECT_EQ(ink.offsetX, 7);
  EXPECT_FALSE(ink.smooth);
}

TEST(PatternPasteArea, SelectionBoundsDecideTheQuestion) {
  FakeEditHost host(4000, 3000, kLayer8);
  EXPECT_EQ(PastePatternArea(host.engine).width, 4000);
  EXPECT_TRUE(IsLargePaste(PastePatternArea(host.engine)));
  CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
  // 2048 x 2047 is one row short of the size that counts as large.
  FillRect(mask, 100, 50, 2048, 2047, 255);
  EXPECT_FALSE(IsLargePaste(PastePatternArea(host.engine)));
  // One pixel of the faintest value, just below the filled rows, stretches the bounds to 2048 x
  // 2048. The bounds decide, not the number of selected pixels.
  mask.SetPixel(100, 50 + 2047, 1);
  const TSize area = PastePatternArea(host.engine);
  EXPECT_EQ(area.width, 2048);
  EXPECT_EQ(area.height, 2048);
  EXPECT_TRUE(IsLargePaste(area));
}

TEST(PatternPasteInto, OneStepInsideTheSelectionUndoneExactly) {
  for (int kind : {kLayer32, kLayer8, kLayer1}) {
    FakeEditHost host(200, 100, kind);
    CMangaLayer& layer = host.Layer();
    // A mark outside the selection, which ends at x 73. It shows that the paste leaves the rest
    // alone, and it is part of the state that undo must bring back.
    if (kind == kLayer32) layer.GetTile32().SetPixel(150, 60, 0xFF00FF00);
    if (kind == kLayer8) layer.GetTile8().SetPixel(150, 60, 77);
    if (kind == kLayer1) layer.GetTile1().SetPixel(150, 60, 1);
    FillRect(host.engine.GetCurrentSelection()->GetMask(), 10, 20, 64, 40, 255);
    const std::vector<uint32_t> before = LayerPixels(layer);
    TPastePattern p;
    TPasteSettings s;
    PastePatternInto(&host, nullptr, p, s, nullptr);
    ASSERT_EQ(host.undo.GetCount(), 1) << kind;
    EXPECT_EQ(host.undo.PeekUndo()->label, "Fill (Texture)");
    // Exact colours are compared on the colour layer; for the other two kinds the test asks only
    // that the pixels changed.
    if (kind == kLayer32) {
      for (int y = 20; y < 60; ++y)
        for (int x = 10; x < 74; ++x)
          ASSERT_EQ(layer.GetTile32().GetPixel(x, y), Checker(x, y, 16)) << x << "," << y;
      EXPECT_EQ(layer.GetTile32().GetPixel(9, 20), 0u);
      EXPECT_EQ(layer.GetTile32().GetPixel(150, 60), 0xFF00FF00u);
    }
    EXPECT_NE(LayerPixels(layer), before) << kind;
    host.undo.UndoRedo(0, host.engine, nullptr);
    EXPECT_EQ(LayerPixels(layer), before) << kind;
  }
}

TEST(PatternPasteInto, ReducedZoomPastesFromTheLevelAndOffsetsMove) {
  FakeEditHost host(64, 64, kLayer32);
  CMangaLayer& layer = host.Layer();
  TPastePattern p;
  TPasteSettings s;
  s.zoom = 0.5;  // level 1 at scale 1: squares of 8
  PastePatternInto(&host, nullptr, p, s, nullptr);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(layer.GetTile32().GetPixel(x, y), Checker(x, y, 8)) << x << "," << y;
  // A 16-pixel offset at zoom 1 swaps the squares.
  s.zoom = 1.0;
  s.offsetX = 16;
  PastePatternInto(&host, nullptr, p, s, nullptr);
  // The offset is added to the layer position before the pattern is looked up, so (0, 0) now takes
  // the colour of (16, 0), black. The checker is opaque and fully replaces the first paste.
  for (int y = 0; y < 64; y += 5)
    for (int x = 0; x < 64; x += 3)
      ASSERT_EQ(layer.GetTile32().GetPixel(x, y), Checker(x + 16, y, 16)) << x << "," << y;
  EXPECT_EQ(host.undo.GetCount(), 2);
}

TEST(PatternPasteInto, OnlyVisibleUnlockedRasterLayersTakeIt) {
  FakeEditHost host(32, 32, kLayer8);
  EXPECT_TRUE(CanPastePattern(&host.engine));
  host.Layer().GetProperties().visible = 0;
  EXPECT_FALSE(CanPastePattern(&host.engine));
  // Made visible again before locking, so the refusal below can come only from the lock.
  host.Layer().GetProperties().visible = 1;
  host.Layer().GetProperties().locked = 1;
  EXPECT_FALSE(CanPastePattern(&host.engine));
  FakeEditHost vector(32, 32, kLayerVector);
  EXPECT_FALSE(CanPastePattern(&vector.engine));
  EXPECT_FALSE(CanPastePattern(nullptr));
}

TEST(PatternPastePreview, OneBitLayersPreviewThroughTheEightBitTileAtHalfZoom) {
  // At a view zoom of 0.5 and below the preview is expected in the 8-bit tile, and at 0.75 and 1.0
  // in the 1-bit tile. The checks below want exactly one of the two filled.
  for (auto [zoom, eight] : {std::pair{0.5, true}, {0.75, false}, {1.0, false}, {0.25, true}}) {
    TViewDocument doc(400, 300, 200, 150, kLayer1);
    doc.engine.GetCurrentLayer()->RefreshAll();
    doc.Info().SetZoom(zoom);
    TPastePattern p;
    TPasteSettings s;
    ASSERT_TRUE(PreviewPatternPaste(doc.view, p, s, true, CDitherRef()));
    EXPECT_EQ(doc.view.GetPreviewTile8().HasAnyTile(), eight) << zoom;
    EXPECT_EQ(doc.view.GetPreviewTile1().HasAnyTile(), !eight) << zoom;
    doc.view.EndPreview();
  }
}

TEST(PatternPastePreview, TheSelectionClipsThePreviewOnlyWhenAsked) {
  for (bool through : {true, false}) {
    TViewDocument doc(256, 256, 256, 256, kLayer32);
    doc.engine.GetCurrentLayer()->RefreshAll();
    doc.Info().SetZoom(1.0);
    CMangaSelect* selection = doc.engine.GetCurrentSelection();
    FillRect(selection->GetMask(), 40, 40, 20, 20, 255);
    // The mask was written directly, so the selection's caches are rebuilt before the preview
    // runs.
    selection->RebuildCaches();
    TPastePattern p;
    TPasteSettings s;
    s.previewThroughSelection = through;
    ASSERT_TRUE(PreviewPatternPaste(doc.view, p, s, false, CDitherRef()));
    CImageTile32& preview = doc.view.GetPreviewTile32();
    EXPECT_EQ(preview.GetPixel(45, 45), Checker(45, 45, 16)) << through;
    // Checker gives black here, as 7 + 8 is odd. Opaque black is 0xFF000000, so it cannot be
    // mistaken for the 0 of a clipped pixel.
    EXPECT_EQ(preview.GetPixel(120, 130), through ? 0u : Checker(120, 130, 16)) << through;
    // The layer itself is untouched.
    EXPECT_FALSE(doc.engine.GetCurrentLayer()->GetTile32().HasAnyTile());
    doc.view.EndPreview();
  }
}

TEST(PatternPastePreview, ReducedViewsMatchThePasteAtTheirLevel) {
  // At a view zoom of 0.5 the preview of a colour pattern at zoom 1 is the
  // level-1 picture of the paste: squares of 8 preview pixels.
  TViewDocument doc(512, 512, 256, 256, kLayer32);
  doc.engine.GetCurrentLayer()->RefreshAll();
  doc.Info().SetZoom(0.5);
  TPastePattern p;
  TPasteSettings s;
  ASSERT_TRUE(PreviewPatternPaste(doc.view, p, s, true, CDitherRef()));
  CImageTile32& preview = doc.view.GetPreviewTile32();
  for (int y = 0; y < 128; y += 3)
    for (int x = 0; x < 128; x += 5)
      ASSERT_EQ(preview.GetPixel(x, y), Checker(x, y, 8)) << x << "," << y;
  // The starting pattern is one period of the checker: two squares of 16 each way.
  EXPECT_EQ(PatternStatusText(p), "32 * 32 pixel (32bpp)");
}

}  // namespace
}  // namespace gesk
