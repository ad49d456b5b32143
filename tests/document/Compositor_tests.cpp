/*
 * Builds small layered documents, composites them through the engine, and compares the resulting
 * pixels with hand-written values, an independent floating-point formula, or another compositing
 * path. A shared fixture owns the system and the engine and adds layers from the bottom up; a
 * derived fixture fills one large document with many features at once. Finished pictures come from
 * the flatten calls, while the single-pixel, row, strip and tile-cache calls are checked against
 * them or against fixed colours. The merged caches do not notice edits, so the tests clear them
 * between a change and the next read. The busy flag, the progress clock and the report list
 * outlive a test, so the tests that touch the first two put them back.
 */
#include "document/Compositor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/ToolState.h"
#include "image/PixelValue.h"

namespace gesk {
namespace {

// The system is declared before the engine because the engine's initializer takes its address;
// members are built in declaration order and destroyed in reverse, so the system outlives the
// engine that points to it.
struct Doc {
  CMangaSystem system;
  CMangaEngine engine{nullptr, &system};
  explicit Doc(int w, int h) { engine.ResetDocument(w, h); }

  // Appends a canvas-sized layer above the existing ones and allocates only the raster that
  // matches its kind. Tests keep the returned reference while adding more layers, so a layer must
  // not move in memory when the list grows.
  CMangaLayer& Add(int kind) {
    CMangaLayer& layer = *engine.GetLayers().Add();
    layer.SetDocument(&engine);
    layer.SetKind(kind);
    layer.SetSize(engine.GetWidth(), engine.GetHeight());
    if (kind == kLayer32) layer.GetTile32().Resize(engine.GetWidth(), engine.GetHeight());
    if (kind == kLayer8) layer.GetTile8().Resize(engine.GetWidth(), engine.GetHeight());
    if (kind == kLayer1) layer.GetTile1().Resize(engine.GetWidth(), engine.GetHeight());
    return layer;
  }

  // Composites over opaque white unless told otherwise and expects the engine to return 1 for
  // success. The result is row-major: pixel (x, y) sits at index y * width + x, which the callers
  // rely on when they index it.
  std::vector<uint32_t> Flatten(uint32_t background = 0xFFFFFFFF) {
    CImage32 image(engine.GetWidth(), engine.GetHeight());
    TComposeOptions options;
    options.background = background;
    EXPECT_EQ(engine.FlattenToImage32(image, options, nullptr), 1);
    return Pixels(image);
  }

  static std::vector<uint32_t> Pixels(const CImage32& image) {
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) out.push_back(image.GetPixel(x, y));
    return out;
  }
};

// Paints columns x0 up to but not including x1 on every row, so equal bounds paint nothing and (1,
// 3) paints columns 1 and 2.
void Span32(CMangaLayer& layer, int x0, int x1, uint32_t color) {
  for (int y = 0; y < layer.GetHeight(); ++y)
    for (int x = x0; x < x1; ++x) layer.GetTile32().SetPixel(x, y, color);
}

// An independent reference for a layer of each mode over an opaque picture:
// channels as fractions, the layer's weight a = source alpha x opacity.
double ModeChannel(int mode, double d, double s, double a) {
  // Moves the backdrop d towards the mode's result o by the weight a: a = 0 leaves d as it was, a
  // = 1 gives o.
  auto mix = [a, d](double o) { return d + (o - d) * a; };
  switch (mode) {
    case 1:
      return mix(d * s);
    case 2:
      // Add has no mix step: the weight scales the source alone, and the sum is capped at full
      // brightness.
      return std::min(1.0, d + s * a);
    case 4:
      // The backdrop, not the source, picks the branch. With s = 0.5 both leave d unchanged: d =
      // 0.25 gives 2 * 0.25 * 0.5 = 0.25, and d = 0.75 gives 1 - 2 * 0.25 * 0.5 = 0.75.
      return mix(d <= 0.5 ? 2 * d * s : 1 - 2 * (1 - d) * (1 - s));
    case 5:
      return mix(1 - (1 - d) * (1 - s));
    default:
      return mix(s);
  }
}

// Two random layers, the top one in each mode at opacity 201 over an opaque
// bottom one. Every rule truncates, so results sit at most 1 above the exact
// value; normal and screen also at most 1 below it. Multiply and overlay
// truncate twice (the mode colour, then the mix) and add divides by 256, so
// those may land up to 2 below.
TEST(Compositor, ModesOfTwoRandomLayersMatchTheirFormulas) {
  const int w = 200, h = 150;
  // The fixed seed makes a failure repeatable. The generator is not reseeded between modes, so
  // each mode gets different pixels, and reordering the cases changes what each one sees.
  std::mt19937 rng(12345);
  struct Case {
    int mode;
    double below;
  };
  for (Case c : {Case{0, 1}, Case{1, 2}, Case{5, 1}, Case{4, 2}, Case{2, 2}}) {
    Doc doc(w, h);
    CMangaLayer& bottom = doc.Add(kLayer32);
    CMangaLayer& top = doc.Add(kLayer32);
    top.GetProperties().mode = c.mode;
    top.GetProperties().alpha = 201;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Forcing the bottom alpha to 255 is what makes the reference valid, since its formulas
        // have no term for backdrop alpha. The top layer keeps a random alpha.
        bottom.GetTile32().SetPixel(x, y, 0xFF000000u | (rng() & 0xFFFFFF));
        top.GetTile32().SetPixel(x, y, rng());
      }
    const std::vector<uint32_t> got = doc.Flatten();
    // Both extremes start at 0 and only widen, so a mode whose errors all fall on one side still
    // passes the other bound. Each mode is judged once, after its last pixel.
    double lo = 0, hi = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t d = bottom.GetTile32().GetPixel(x, y), s = top.GetTile32().GetPixel(x, y);
        const uint32_t g = got[y * w + x];
        ASSERT_EQ(AlphaOf(g), 255);
        // The integer division truncates on purpose, to follow byte arithmetic: a source alpha of
        // 128 gives 128 * 201 / 255 = 100, so the weight is 100 / 255.0, not the exact 100.89 /
        // 255.
        const double a = (AlphaOf(s) * 201 / 255) / 255.0;  // the layer's weight, a byte
        for (int shift : {0, 8, 16}) {
          const double want = 255 * ModeChannel(c.mode, ((d >> shift) & 255) / 255.0,
                                                ((s >> shift) & 255) / 255.0, a);
          const double error = double((g >> shift) & 255) - want;
          lo = std::min(lo, error);
          hi = std::max(hi, error);
        }
      }
    EXPECT_LE(hi, 1.0) << "mode " << c.mode;
    EXPECT_GE(lo, -c.below) << "mode " << c.mode;
  }
}

// Pixels of a 4 x 1 canvas: red base, blue layers above; white background.
constexpr uint32_t R = 0xFFFF0000, B = 0xFF0000FF, W = 0xFFFFFFFF;

TEST(Compositor, ClipGroupsAndMasks) {
  struct Case {
    const char* what;
    bool baseVisible;
    int baseFrom, baseTo;  // the red columns
    bool clipping, masking;
    int maskingType;
    int topFrom, topTo;  // the blue columns
    std::vector<uint32_t> expected;
  };
  // In the two mask rows the top layer's blue never shows; only its coverage counts. Type 0
  // removes the red in columns 1 and 2 and uncovers the white background, while type 1 keeps the
  // red there and removes it elsewhere.
  const Case cases[] = {
      {"clipping layer alone", false, 0, 0, true, false, 0, 0, 4, {W, W, W, W}},
      {"hidden base hides its clipping layer", false, 0, 4, true, false, 0, 0, 4, {W, W, W, W}},
      {"clipping keeps to the base", true, 0, 2, true, false, 0, 0, 4, {B, B, W, W}},
      {"mask type 0 erases under the mask", true, 0, 4, false, true, 0, 1, 3, {R, W, W, R}},
      {"mask type 1 keeps only under the mask", true, 0, 4, false, true, 1, 1, 3, {W, R, R, W}},
      {"ordinary layer over the base", true, 0, 2, false, false, 0, 3, 4, {R, R, W, B}},
  };
  for (const Case& c : cases) {
    Doc doc(4, 1);
    // A baseTo of 0 means no base layer is added at all, so the clipping layer is the lowest one
    // and has nothing to clip to. That differs from the hidden base, which exists but is switched
    // off.
    if (c.baseTo > 0) {
      CMangaLayer& base = doc.Add(kLayer32);
      Span32(base, c.baseFrom, c.baseTo, R);
      base.GetProperties().visible = c.baseVisible;
    }
    CMangaLayer& top = doc.Add(kLayer32);
    Span32(top, c.topFrom, c.topTo, B);
    top.GetProperties().clipping = c.clipping;
    top.GetProperties().masking = c.masking;
    top.GetProperties().maskingType = c.maskingType;
    EXPECT_EQ(doc.Flatten(), c.expected) << c.what;
  }
}

TEST(Compositor, GroupReachesTheBandWithTheBaseModeAndOpacity) {
  Doc doc(2, 1);
  CMangaLayer& base = doc.Add(kLayer32);
  // Mid-grey multiplied onto white stays 0x80 (255 * 128 / 255 = 128). In column 1 the clipping
  // layer first turns the group white, and white multiplied onto white leaves white.
  Span32(base, 0, 2, 0xFF808080);
  base.GetProperties().mode = 1;  // multiply
  base.GetProperties().alpha = 255;
  CMangaLayer& clip = doc.Add(kLayer32);
  Span32(clip, 1, 2, 0xFFFFFFFF);
  clip.GetProperties().clipping = 1;
  // Over white the multiplied group shows grey where the white clipping
  // layer is absent and white where it painted the group white.
  EXPECT_EQ(doc.Flatten(), (std::vector<uint32_t>{0xFF808080, W}));
  clip.GetProperties().visible = 0;  // the base alone, still as a group
  // With the base at opacity 0 the group adds nothing, so both columns fall back to the
  // background.
  base.GetProperties().alpha = 0;
  EXPECT_EQ(doc.Flatten(), (std::vector<uint32_t>{W, W}));
}

TEST(Compositor, MonochromeAndBlackInkRecolourInkLayers) {
  struct Case {
    uint32_t color;
    bool mono, blackInk;
    uint32_t expected;
  };
  // Grey 0x80 and 0x7F sit on either side of the monochrome split and become white and black. The
  // last case sets both options on white ink: the result is black, so black ink wins over
  // monochrome.
  for (Case c :
       {Case{0xFF808080, true, false, 0xFFFFFFFF}, Case{0xFF7F7F7F, true, false, 0xFF000000},
        Case{0xFF808080, false, false, 0xFF808080}, Case{0xFFFFFFFF, true, true, 0xFF000000}}) {
    Doc doc(3, 2);
    CMangaLayer& layer = doc.Add(kLayer8);
    layer.SetColor(c.color);
    layer.GetTile8().FillAll(255);
    CImage32 image(3, 2);
    TComposeOptions options;
    // A transparent background with full ink coverage means the pixel read back is exactly the
    // recoloured ink, with no backdrop mixed in. The pixel checked is the far corner, so the last
    // row and column must have been reached.
    options.background = 0;
    options.monochrome = c.mono;
    options.blackInk = c.blackInk;
    CompositeRows(doc.engine, image, options, 0, 0);
    EXPECT_EQ(image.GetPixel(2, 1), c.expected) << std::hex << c.color;
  }
}

TEST(Compositor, HalftoneLayersShowTheirScreenUnlessPlainGray) {
  Doc doc(64, 64);
  CMangaLayer& layer = doc.Add(kLayer8);
  layer.GetTile8().FillAll(128);
  layer.SetHalftone(1, 60, true);
  layer.RebuildHalftone();
  CImage32 image(64, 64);
  TComposeOptions options;
  CompositeRows(doc.engine, image, options, 0, 0);
  // The picture is reduced to its set of distinct colours. Sorting comes first because std::unique
  // drops only neighbouring duplicates. Exactly black and white must remain, so a screen that came
  // out all one colour fails too.
  std::vector<uint32_t> screen = Doc::Pixels(image);
  std::sort(screen.begin(), screen.end());
  screen.erase(std::unique(screen.begin(), screen.end()), screen.end());
  EXPECT_EQ(screen, (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF}));
  // Without the screen, density 128 acts as partial black over white: 255 - 128 = 127, or 0x7F.
  // The same image is reused, so the second pass must fully replace the screened pixels.
  options.plainGray = 1;
  CompositeRows(doc.engine, image, options, 0, 0);
  EXPECT_EQ(image.GetPixel(10, 10), 0xFF7F7F7Fu);
  EXPECT_EQ(image.GetPixel(63, 63), 0xFF7F7F7Fu);
}

TEST(Compositor, DraftLayersOnlyWhenAsked) {
  Doc doc(2, 2);
  CMangaLayer& layer = doc.Add(kLayer1);
  layer.GetTile1().SetPixel(0, 0, 1);
  layer.GetProperties().draft = 1;
  // A true last argument hides the draft dot here, and false shows it. In the GetMergedPixelOn
  // call below, false as the last argument gives 0 at the same inked pixel.
  EXPECT_EQ(doc.engine.GetMergedPixelEx(0, 0, false, true), W);
  EXPECT_EQ(doc.engine.GetMergedPixelEx(0, 0, false, false), 0xFF000000u);
  layer.SetColor(0xFF00FF00);
  // The third argument turns the green ink black. Monochrome would not explain this, because pure
  // green is brighter than the split at 128 and would become white.
  EXPECT_EQ(doc.engine.GetMergedPixelEx(0, 0, true, false), 0xFF000000u);
  EXPECT_EQ(doc.engine.GetMergedPixelOn(0, 0, 0, false), 0u);
  EXPECT_EQ(doc.engine.GetMergedPixel(5, 0), 0u);  // outside the columns
}

// A document of every depth with offsets, groups, masks, halftones and a
// hidden layer; every path that composites it must agree, whether it works
// in bands of 256 or 64 rows or in 128 x 128 tiles.
struct Mixed : Doc {
  // Neither side is a multiple of a tile or band: 300 columns make three tile columns, the last 44
  // wide, and 530 rows make three bands of 256 and five tile rows, the last 18 high. Partial edges
  // are therefore covered.
  Mixed() : Doc(300, 530) {
    std::mt19937 rng(7);
    auto fill = [&](CMangaLayer& layer) {
      for (int n = 0; n < 4000; ++n) {
        const int x = rng() % layer.GetWidth(), y = rng() % layer.GetHeight();
        // The OR keeps the alpha at 16 or more, so each painted pixel has some coverage; the 8-bit
        // line does the same by setting the lowest bit.
        if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, rng() | 0x10000000);
        if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(rng() | 1));
        if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
    };
    const int kinds[] = {kLayer32, kLayer8,  kLayer32, kLayer1,
                         kLayer8,  kLayer32, kLayer1,  kLayer32};
    for (int i = 0; i < 8; ++i) {
      CMangaLayer& layer = Add(kinds[i]);
      TMangaLayerProp& p = layer.GetProperties();
      p.mode = i % 6;
      p.alpha = uint8_t(120 + 17 * i);
      p.color = 0xFF000000u | (rng() & 0xFFFFFF);
      // Horizontal offsets cycle through -5, 2 and 9 and vertical ones through 0 and 9, so layers
      // stick out past the canvas on one side and leave a gap on the other.
      p.ofsx = (i % 3) * 7 - 5;
      p.ofsy = (i % 2) * 9;
      fill(layer);
    }
    // Indexes follow the order of the Add calls, so this block must come after the loop. Layer 6
    // clips to layer 5, which is hidden below, so that the case of a group with a hidden base is
    // included.
    GetLayer(2)->GetProperties().clipping = 1;
    GetLayer(3)->GetProperties().masking = 1;
    GetLayer(4)->SetHalftone(2, 30, true);
    GetLayer(4)->RebuildHalftone();
    GetLayer(6)->GetProperties().clipping = 1;
    GetLayer(7)->GetProperties().masking = 1;
    GetLayer(7)->GetProperties().maskingType = 1;
    GetLayer(5)->GetProperties().visible = 0;
    // A group whose base holds only a few rows in two bands: the group
    // picture that earlier groups filled must come back clean.
    CMangaLayer& base = Add(kLayer32);
    // Rows 20 and 30 fall in the first 256-row band and 400 and 405 in the second. The modulo
    // keeps x inside the canvas: row 400 paints column 110. The clipping layer covers everything
    // but may show only at these four pixels.
    for (int y : {20, 30, 400, 405}) base.GetTile32().SetPixel(y % 290, y, 0xFF3366CC);
    CMangaLayer& clip = Add(kLayer32);
    clip.GetTile32().FillAll(0x80FF8000);
    clip.GetProperties().clipping = 1;
  }
  CMangaLayer* GetLayer(int i) { return engine.GetLayer(i); }
};

TEST(Compositor, FlatAndTiledPathsAgree) {
  Mixed doc;
  const int w = 300, h = 530;
  const std::vector<uint32_t> flat = doc.Flatten(0x80402010);

  TComposeOptions options;
  options.background = 0x80402010;
  CImageTile32 tiles;
  tiles.Resize(w, h);
  ASSERT_EQ(doc.engine.FlattenToTile32(tiles, options, 0, h, nullptr), 1);
  CImageTile8 density;
  density.Resize(w, h);
  ASSERT_EQ(doc.engine.FlattenToTile8(density, options, 0, h, nullptr), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t p = flat[y * w + x];
      ASSERT_EQ(tiles.GetPixel(x, y), p) << x << "," << y;
      // The 8-bit result is ink density, alpha times darkness: opaque black gives 255 and white
      // gives 0. Alpha 128 with luma 55 gives 128 * 200 / 255 = 100 after truncation.
      ASSERT_EQ(density.GetPixel(x, y), AlphaOf(p) * (255 - LumaOfPixel(p)) / 255);
    }

  // The caches: transparent background, halftones as densities.
  options.background = 0;
  options.plainGray = 1;
  CImage32 plain(w, h);
  ASSERT_EQ(doc.engine.FlattenToImage32(plain, options, nullptr), 1);
  // Only every seventh row and third column is sampled here; the loop over tile rows further down
  // compares the whole canvas.
  for (int y = 0; y < h; y += 7) {
    const uint32_t* row = doc.engine.GetMergedRow(y, false);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < w; x += 3) {
      ASSERT_EQ(doc.engine.GetMergedPixelCached(x, y), plain.GetPixel(x, y)) << x << "," << y;
      ASSERT_EQ(row[x], plain.GetPixel(x, y));
    }
  }
  // Whole tile rows of the cache composited as one band: the same pixels,
  // and a tile already cached is left as it is.
  doc.engine.ClearMergedCache();
  // Pixel (130, 260) lies in tile column 1, row 2, so this caches that one tile. The marker
  // written at its corner is canvas pixel (128, 256), and it survives only if the row fill skips
  // cached tiles.
  doc.engine.GetMergedPixelCached(130, 260);
  doc.engine.GetMergedTiles().GetTile(1, 2)->SetPixel(0, 0, 0x01020304);
  // The loop runs one row past each end on purpose: valid tile rows are 0 to 4, while -1 and (530
  // + 127) / 128 = 5 lie outside and must do no harm.
  for (int row = -1; row <= (h + 127) / 128; ++row) doc.engine.FillMergedTileRow(row);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(doc.engine.GetMergedPixelCached(x, y),
                x == 128 && y == 256 ? 0x01020304u : plain.GetPixel(x, y))
          << x << "," << y;
  doc.engine.ClearMergedCache();
}

// Random documents: the merged tile cache filled a tile row at a time (one
// tile of it cached beforehand) holds the same tiles, bytes past the canvas
// too, as the cache filled tile by tile, and the pixels of a plain flatten;
// an edit cleared by rect fills again the same way.
TEST(Compositor, TileRowsOfTheMergedCacheMatchTilesFilledAlone) {
  std::mt19937 rng(4654);
  // Both ends are included, and hi must not be below lo. Each call consumes one random number, so
  // adding, removing or moving a call changes all the documents that follow it.
  const auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  for (int c = 0; c < 12; ++c) {
    const int w = pick(1, 420), h = pick(1, 300);
    Doc doc(w, h);
    const int kinds[] = {kLayer32, kLayer8, kLayer1};
    for (int i = pick(1, 7); i > 0; --i) {
      CMangaLayer& layer = doc.Add(kinds[pick(0, 2)]);
      TMangaLayerProp& p = layer.GetProperties();
      p.mode = pick(0, 5);
      p.alpha = uint8_t(pick(1, 255));
      p.color = 0xFF000000u | (rng() & 0xFFFFFF);
      // Offsets reach past the tile size of 128 in both directions, so a layer's tiles can land in
      // a different cache tile, or miss a small canvas entirely.
      p.ofsx = pick(-140, 140);
      p.ofsy = pick(-140, 140);
      p.clipping = pick(0, 3) == 0;
      p.masking = pick(0, 4) == 0;
      p.maskingType = pick(0, 1);
      p.visible = pick(0, 5) != 0;
      for (int n = pick(0, 3000); n > 0; --n) {
        const int x = pick(0, w - 1), y = pick(0, h - 1);
        if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, rng());
        if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(rng()));
        if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
      if (layer.GetType() == kLayer8 && pick(0, 1)) {
        layer.SetHalftone(2, 30, true);
        layer.RebuildHalftone();
      }
    }
    TComposeOptions options;
    options.background = 0;
    options.plainGray = 1;
    // Rounds up, so a partial tile counts as a whole one: a width of 128 needs one column and 129
    // needs two.
    const int cols = (w + 127) / 128, rows = (h + 127) / 128;
    // An ASSERT inside this lambda returns from the lambda only, so after a failure the test
    // carries on with the next step. The lambda also draws from the shared generator, so calling
    // it moves the random sequence on.
    const auto check = [&](const char* when) {
      CImage32 plain(w, h);
      ASSERT_EQ(doc.engine.FlattenToImage32(plain, options, nullptr), 1);
      doc.engine.ClearMergedCache();
      // Reading the top left pixel of a tile is enough to composite and cache the whole tile.
      for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) doc.engine.GetMergedPixelCached(col * 128, r * 128);
      CImageTile32 alone;
      // The tiles filled one by one are set aside here, because the next line empties the cache
      // they came from.
      alone.Assign(doc.engine.GetMergedTiles());
      doc.engine.ClearMergedCache();
      const int keepCol = pick(0, cols - 1), keepRow = pick(0, rows - 1);
      doc.engine.GetMergedPixelCached(keepCol * 128, keepRow * 128);
      for (int r = 0; r < rows; ++r) doc.engine.FillMergedTileRow(r);
      CImageTile32& cache = doc.engine.GetMergedTiles();
      for (int r = 0; r < rows; ++r)
        for (int col = 0; col < cols; ++col) {
          const CImage32* a = alone.GetTile(col, r);
          const CImage32* b = cache.GetTile(col, r);
          ASSERT_TRUE(a && b) << when << " case " << c;
          for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
              ASSERT_EQ(b->GetPixel(x, y), a->GetPixel(x, y))
                  << when << " case " << c << " tile " << col << "," << r << " at " << x << ","
                  << y;
              const int px = col * 128 + x, py = r * 128 + y;
              // Pixels past the canvas exist only in the tiles, so the flat picture can be
              // consulted only inside the canvas; the tile-to-tile comparison above has already
              // covered the rest.
              if (px < w && py < h) {
                ASSERT_EQ(b->GetPixel(x, y), plain.GetPixel(px, py)) << when << " case " << c;
              }
            }
        }
    };
    check("before");
    // An edit seen only where the cache is cleared, then filled by rows.
    const int ex = pick(0, w - 1), ey = pick(0, h - 1);
    CMangaLayer& top = doc.Add(kLayer32);
    top.GetTile32().SetPixel(ex, ey, 0xFF123456);
    // The check just made left every tile cached without the new layer. That layer has a single
    // painted pixel, so clearing a 1 x 1 rectangle is enough, and the tiles still cached remain
    // correct.
    doc.engine.ClearMergedCacheRect(ex, ey, 1, 1);
    for (int r = 0; r < rows; ++r) doc.engine.FillMergedTileRow(r);
    EXPECT_EQ(doc.engine.GetMergedPixelCached(ex, ey), 0xFF123456u) << "case " << c;
    check("after");
  }
}

TEST(Compositor, FlattenWhileBusyIsRefused) {
  Doc doc(20, 20);
  doc.Add(kLayer32).GetTile32().FillAll(0xFF00FF00);
  CImage32 image(20, 20);
  // An arbitrary pattern that no layer here produces, so any write by a refused call would show
  // up.
  image.Fill(0x12345678);
  CImageTile32 tiles;
  tiles.Resize(20, 20);
  CImageTile8 gray;
  gray.Resize(20, 20);
  // The flag is global, so it must be reset before the test ends. The checks up to the reset use
  // EXPECT, not ASSERT, because an early return would leave later tests locked out.
  SetBusyFlag(1);
  EXPECT_EQ(doc.engine.FlattenToImage32(image, TComposeOptions(), nullptr), 0);
  EXPECT_EQ(doc.engine.FlattenToTile32(tiles, TComposeOptions(), 0, 20, nullptr), 0);
  EXPECT_EQ(doc.engine.FlattenToTile8(gray, TComposeOptions(), 0, 20, nullptr), 0);
  // A refused call must not clear a flag that someone else set, while the successful call below
  // has to leave it at 0 when done.
  EXPECT_EQ(GetBusyFlag(), 1);
  SetBusyFlag(0);
  EXPECT_TRUE(image.IsAll(0x12345678));
  EXPECT_FALSE(tiles.HasAnyTile());
  EXPECT_FALSE(gray.HasAnyTile());
  EXPECT_EQ(doc.engine.FlattenToImage32(image, TComposeOptions(), nullptr), 1);
  EXPECT_EQ(GetBusyFlag(), 0);
  EXPECT_TRUE(image.IsAll(0xFF00FF00));
}

// The progress callbacks capture nothing, so they record through this global. It is cleared before
// each measured call.
std::vector<std::pair<int, int>> g_reports;
uint32_t g_clock = 0;

TEST(Compositor, TiledFlattenCompositesOnlyTheBandsOfTheRows) {
  // Each reading is 1000 later than the last, so elapsed time never depends on how fast the
  // machine runs. The real clock is put back at the end of the test.
  SetProgressClock([] { return g_clock += 1000; });
  Doc doc(130, 1000);
  doc.Add(kLayer32).GetTile32().FillAll(0xFF0000FF);
  CImageTile32 tiles;
  tiles.Resize(130, 1000);
  g_reports.clear();
  // Asks for one row starting at 256. Bands 0 and 1 get composited, which is rows 0 to 511: four
  // tile rows of two tiles for a width of 130, hence the 2 * 4 below. Tile row 4 starts at 512 and
  // stays empty.
  doc.engine.FlattenToTile32(tiles, TComposeOptions(), 256, 1, [](TProgressInfo info) {
    g_reports.emplace_back(info.current, info.count);
    return 1;
  });
  // Band 0 too, since 0 + 256 >= 256; band 2 onwards not.
  EXPECT_EQ(tiles.GetPixel(129, 0), 0xFF0000FFu);
  EXPECT_EQ(tiles.GetPixel(0, 511), 0xFF0000FFu);
  EXPECT_FALSE(tiles.HasTile(0, 4));
  EXPECT_EQ(tiles.CountTiles(), 2 * 4);
  EXPECT_EQ(g_reports.size(), 4u);  // bands 0..3 of n = 3

  // A canvas of exactly 512 rows reports a third, empty band.
  Doc exact(10, 512);
  exact.Add(kLayer1);
  CImage32 image(10, 512);
  g_reports.clear();
  exact.engine.FlattenToImage32(image, TComposeOptions(), [](TProgressInfo info) {
    g_reports.emplace_back(info.current, info.count);
    return 1;
  });
  EXPECT_EQ(g_reports, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  EXPECT_TRUE(image.IsAll(W));
  SetProgressClock(nullptr);
}

TEST(Compositor, CompositeStripSaysWhetherTheBandStartsInside) {
  Doc doc(300, 512);
  doc.Add(kLayer1).GetTile1().SetPixel(299, 300, 1);
  CImageTile32 strip;
  EXPECT_TRUE(doc.engine.CompositeStrip(strip, 1, TComposeOptions()));
  EXPECT_EQ(strip.Width(), 300);
  EXPECT_EQ(strip.Height(), 256);
  // Band 1 starts at canvas row 256, so the dot on row 300 appears on strip row 44.
  EXPECT_EQ(strip.GetPixel(299, 44), 0xFF000000u);
  // Band 2 starts at row 512, exactly the canvas height, and still counts; band 3 starts at 768
  // and does not.
  EXPECT_TRUE(doc.engine.CompositeStrip(strip, 2, TComposeOptions()));
  EXPECT_FALSE(doc.engine.CompositeStrip(strip, 3, TComposeOptions()));
  // The start row would be 2^28 * 256 = 2^36, which wraps to 0 in 32 bits and would then look like
  // a band inside the canvas.
  EXPECT_FALSE(doc.engine.CompositeStrip(strip, 1 << 28, TComposeOptions()));
  EXPECT_TRUE(strip.GetTile(1, 1)->IsAll(W));
}

TEST(Compositor, MergedCachesFillLazilyAndClearByRect) {
  Doc doc(300, 300);
  CMangaLayer& layer = doc.Add(kLayer32);
  layer.GetTile32().SetPixel(200, 10, 0xFF00FF00);
  EXPECT_EQ(doc.engine.GetMergedPixelCached(-1, 5), 0u);
  EXPECT_EQ(doc.engine.GetMergedPixelCached(5, 300), 0u);
  // Lookups outside the canvas return 0 without creating a tile; the first valid one creates just
  // the tile it falls in.
  EXPECT_FALSE(doc.engine.GetMergedTiles().HasAnyTile());
  EXPECT_EQ(doc.engine.GetMergedPixelCached(200, 10), 0xFF00FF00u);
  EXPECT_EQ(doc.engine.GetMergedTiles().CountTiles(), 1);
  EXPECT_EQ(doc.engine.GetMergedRow(10, false)[200], 0xFF00FF00u);

  // Edits leave the caches until the caller clears them.
  layer.GetTile32().SetPixel(200, 10, 0xFFFF0000);
  EXPECT_EQ(doc.engine.GetMergedPixelCached(200, 10), 0xFF00FF00u);
  // One call has to drop both the cached tile and the cached row, as the two reads that follow
  // show.
  doc.engine.ClearMergedCacheRect(200, 10, 1, 1);
  EXPECT_EQ(doc.engine.GetMergedPixelCached(200, 10), 0xFFFF0000u);
  EXPECT_EQ(doc.engine.GetMergedRow(10, false)[200], 0xFFFF0000u);

  // A tinted row needs a selection; the mask pushes bytes towards the middle.
  doc.engine.ClearMergedCache();
  doc.engine.GetCurrentSelection()->GetMask().SetPixel(200, 10, 255);
  const uint32_t* tinted = doc.engine.GetMergedRow(10, true);
  ASSERT_NE(tinted, nullptr);
  EXPECT_NE(tinted[200], 0xFFFF0000u);
  EXPECT_EQ(tinted[199], 0u);
  doc.engine.ClearMergedCache();
  // With no selection left, the tinted row is refused with a null pointer, while the plain row is
  // still served.
  doc.engine.GetSelections().Clear();
  EXPECT_EQ(doc.engine.GetMergedRow(10, true), nullptr);
  EXPECT_NE(doc.engine.GetMergedRow(10, false), nullptr);
  EXPECT_EQ(doc.engine.GetMergedRow(300, false), nullptr);

  // The table of rows follows the page's size: a taller page serves its
  // last row, a shorter one refuses rows past its end.
  doc.engine.SetCanvasSize(300, 500);
  ASSERT_NE(doc.engine.GetMergedRow(499, false), nullptr);
  // The pixel painted before the resize is still there, so changing the page height keeps the
  // layer content.
  EXPECT_EQ(doc.engine.GetMergedRow(10, false)[200], 0xFFFF0000u);
  doc.engine.SetCanvasSize(300, 100);
  EXPECT_NE(doc.engine.GetMergedRow(99, false), nullptr);
  EXPECT_EQ(doc.engine.GetMergedRow(100, false), nullptr);
}

// The last case has zero alpha yet gives opaque white: the split looks at the colour channels
// only, and the result is always fully opaque in these cases.
TEST(Compositor, ToMonochromeColorSplitsAtLuminance128) {
  EXPECT_EQ(ToMonochromeColor(0xFF808080), 0xFFFFFFFFu);
  EXPECT_EQ(ToMonochromeColor(0xFF7F7F7F), 0xFF000000u);
  EXPECT_EQ(ToMonochromeColor(0x00FFFFFF), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace gesk
