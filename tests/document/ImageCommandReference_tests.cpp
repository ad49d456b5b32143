// Plain per-pixel models of the whole-image commands' engine work, compared
// with the engine on seeded random documents: tile copies at a layer offset,
// the flattening cut to a selection, canvas and layer turns with their undo
// turns and pyramids, and trimming.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/Rasterize.h"
#include "document/UndoSteps.h"
#include "image/MipLevels.h"
#include "image/TileOffsetCopy.h"
#include "support/DocumentFixture.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;
using testing_doc::Doc;

// Draws one value fitting the tile's depth: 32 random bits, 0 to 255, or 0 to 1. Zero can come up
// at each depth, so a painted blob may still hold no set pixel.
template <class TTile>
typename TTile::Pixel RandomValue(Rng& rng) {
  if constexpr (std::is_same_v<TTile, CImageTile32>) {
    // The two halves are drawn in separate statements because C++ leaves the order of operands of
    // | open; drawing both inside one expression could swap them between compilers and change the
    // document a seed produces.
    const uint32_t first = static_cast<uint32_t>(rng.Int(0, 0xFFFF)) << 16;
    const uint32_t second = static_cast<uint32_t>(rng.Int(0, 0xFFFF));
    return first | second;
  } else if constexpr (std::is_same_v<TTile, CImageTile8>)
    return static_cast<uint8_t>(rng.Int(0, 255));
  else
    return static_cast<uint8_t>(rng.Int(0, 1));
}

// Random blobs, sometimes whole tiles filled, sometimes empty tiles.
template <class TTile>
void Scatter(TTile& tiles, Rng& rng, int blobs) {
  for (int b = 0; b < blobs; ++b) {
    // The store needs a width and height of at least 1, or the range for the corner would be
    // empty. A blob starts inside but may run up to 89 pixels past the right or bottom edge, so
    // SetPixel is also called with coordinates outside the image.
    const int x0 = rng.Int(0, tiles.Width() - 1), y0 = rng.Int(0, tiles.Height() - 1);
    const int w = rng.Int(1, 90), h = rng.Int(1, 90);
    const auto v = RandomValue<TTile>(rng);
    const bool noisy = rng.Chance(0.5);
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x) tiles.SetPixel(x, y, noisy ? RandomValue<TTile>(rng) : v);
  }
  // Asks for a tile without writing a pixel, so that a tile can exist with no value in it. Code
  // that goes by tile presence and code that goes by pixel values then see different things, and
  // both cases get exercised.
  if (tiles.TileCount() > 0 && rng.Chance(0.3)) {
    const auto first = rng.Int(0, tiles.TileCols() - 1);
    const auto second = rng.Int(0, tiles.TileRows() - 1);
    tiles.GetOrCreateTile(first, second);
  }
}

// --- copies of whole tiles at a layer offset ------------------------------

template <class TTile>
void CheckTileOffsetCopy(const std::function<void(TTile&, int, int, const TTile&)>& copy,
                         uint32_t seed) {
  Rng rng(seed);
  for (int n = 0; n < refrandom::Cases(40); ++n) {
    TTile source, target;
    const auto [sourceW, sourceH] = rng.IntTwo(1, 700, 1, 500);
    source.Resize(sourceW, sourceH);
    const auto [targetW, targetH] = rng.IntTwo(1, 700, 1, 500);
    target.Resize(targetW, targetH);
    Scatter(source, rng, rng.Int(0, 6));
    Scatter(target, rng, 2);  // all freed first
    // The range of 900 exceeds the largest side, 700, so some copies move the source wholly off
    // the target. About a third of the offsets are cut to a multiple of 128, toward zero: -300
    // becomes -256.
    int ox = rng.Int(-900, 900), oy = rng.Int(-900, 900);
    if (rng.Chance(0.3)) ox = ox / 128 * 128, oy = oy / 128 * 128;
    SCOPED_TRACE(std::to_string(n) + ": offset " + std::to_string(ox) + ", " + std::to_string(oy));
    const int cols = target.TileCols(), rows = target.TileRows();
    copy(target, ox, oy, source);
    ASSERT_EQ(target.TileCols(), cols);
    ASSERT_EQ(target.TileRows(), rows);
    // The model shifts by whole tiles and drops the remainder: an offset of 200 moves by one tile,
    // -300 by two tiles to the left, and -100 does not move at all. Flooring instead would turn
    // -100 into a shift of one tile.
    const int dc = ox / 128, dr = oy / 128;  // toward zero
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        // A target tile must exist exactly where the shifted source has one. This also proves that
        // tiles scattered into the target beforehand are gone wherever the source has nothing to
        // give. The shifted indices may be negative or past the source grid, where HasTile has to
        // answer false.
        const bool from = source.HasTile(c - dc, r - dr);
        ASSERT_EQ(target.HasTile(c, r), from) << c << ", " << r;
        if (!from) continue;
        for (int y = 0; y < 128; ++y)
          for (int x = 0; x < 128; ++x) {
            const int tx = c * 128 + x, ty = r * 128 + y;
            // Tiles in the last column or row can reach past the image's size; those pixels are
            // not part of the target and are left out of the comparison.
            if (tx >= target.Width() || ty >= target.Height()) continue;
            const int sx = (c - dc) * 128 + x, sy = (r - dr) * 128 + y;
            ASSERT_EQ(target.GetPixel(tx, ty), source.GetPixel(sx, sy)) << tx << ", " << ty;
          }
      }
  }
}

TEST(ImageCommandReference, TileOffsetCopiesAtEveryDepth) {
  // The tile type is spelled out because a lambda cannot be used to deduce the parameter of a
  // std::function argument. Each depth has its own seed, so a failure at one depth can be replayed
  // without the others.
  CheckTileOffsetCopy<CImageTile32>(
      [](CImageTile32& t, int x, int y, const CImageTile32& s) {
        CopyTilesAtTileOffset32(t, x, y, s);
      },
      3301);
  CheckTileOffsetCopy<CImageTile8>([](CImageTile8& t, int x, int y,
                                      const CImageTile8& s) { CopyTilesAtTileOffset8(t, x, y, s); },
                                   3302);
  CheckTileOffsetCopy<CImageTile1>([](CImageTile1& t, int x, int y,
                                      const CImageTile1& s) { CopyTilesAtTileOffset1(t, x, y, s); },
                                   3303);
}

// --- random documents ------------------------------------------------------

void ScatterLayer(CMangaLayer& layer, Rng& rng) {
  // Fills the store that matches the layer's type; the other stores stay as they are. The default
  // branch treats whatever is not 32-bit or 8-bit as 1-bit, which suits the kinds FillDocument
  // creates.
  switch (layer.GetType()) {
    case kLayer32:
      Scatter(layer.GetTile32(), rng, rng.Int(1, 5));
      break;
    case kLayer8:
      Scatter(layer.GetTile8(), rng, rng.Int(1, 5));
      break;
    default:
      Scatter(layer.GetTile1(), rng, rng.Int(1, 5));
      break;
  }
}

void FillDocument(Doc& d, Rng& rng, int w, int h) {
  // Builds a 32-bit base layer plus up to three layers of random depth, then scatters pixels into
  // the layers and into about 70% of the selection masks. The result depends on the generator's
  // state alone, so two documents filled from equal seeds are equal; the check of the canvas
  // wrappers relies on that.
  d.engine.NewCanvas(w, h, kLayer32);
  const int extra = rng.Int(0, 3);
  for (int i = 0; i < extra; ++i) {
    const int kinds[] = {kLayer32, kLayer8, kLayer1};
    testing_doc::InsertLayer(d.engine, kinds[rng.Int(0, 2)]);
  }
  for (int i = 0; i < d.engine.GetLayerCount(); ++i) {
    ScatterLayer(*d.engine.GetLayer(i), rng);
  }
  for (int j = 0; j < d.engine.GetSelectionCount(); ++j)
    if (rng.Chance(0.7)) Scatter(d.engine.GetSelection(j)->GetMask(), rng, rng.Int(1, 3));
}

// The layer's value at a canvas point, as a number whatever its depth.
uint32_t LayerAt(const CMangaLayer& layer, int cx, int cy) {
  // Canvas to layer coordinates: with an offset of 128, canvas column 130 is layer column 2.
  // Points outside the layer's box are passed on too, so the comparisons count on GetPixel giving
  // a steady answer there.
  const int x = cx - layer.GetOffsetX(), y = cy - layer.GetOffsetY();
  switch (layer.GetType()) {
    case kLayer32:
      return layer.GetTile32().GetPixel(x, y);
    case kLayer8:
      return layer.GetTile8().GetPixel(x, y);
    case kLayer1:
      return layer.GetTile1().GetPixel(x, y);
    default:
      return 0;
  }
}

// Every layer's values over the canvas, row by row.
std::vector<std::vector<uint32_t>> Snapshot(const CMangaEngine& e) {
  // One plane per layer in layer order, then one per selection mask. A point sits at y * width + x
  // in its plane, using the canvas width at the time of the call, so callers must index with the
  // width from before or after an operation to match.
  std::vector<std::vector<uint32_t>> all;
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    std::vector<uint32_t> v;
    v.reserve(static_cast<size_t>(e.GetWidth()) * e.GetHeight());
    for (int y = 0; y < e.GetHeight(); ++y)
      for (int x = 0; x < e.GetWidth(); ++x) v.push_back(LayerAt(*e.GetLayer(i), x, y));
    all.push_back(std::move(v));
  }
  // Masks are read directly in canvas coordinates, without an offset.
  for (int j = 0; j < e.GetSelectionCount(); ++j) {
    std::vector<uint32_t> v;
    for (int y = 0; y < e.GetHeight(); ++y)
      for (int x = 0; x < e.GetWidth(); ++x)
        v.push_back(e.GetSelection(j)->GetMask().GetPixel(x, y));
    all.push_back(std::move(v));
  }
  return all;
}

// --- flattening cut to a selection ----------------------------------------

TEST(ImageCommandReference, FlatteningToASelectionAtBothDepths) {
  Rng rng(3310);
  for (int n = 0; n < refrandom::Cases(12); ++n) {
    SCOPED_TRACE(n);
    Doc d;
    const int w = rng.Int(1, 400), h = rng.Int(1, 400);
    FillDocument(d, rng, w, h);
    CImageTile8 mask;
    mask.Resize(w, h);
    // In about a fifth of the cases no mask is passed at all, which must flatten the whole canvas.
    const bool withMask = rng.Chance(0.8);
    if (withMask) Scatter(mask, rng, rng.Int(1, 3));
    TComposeOptions options;
    options.background = 0;
    options.monochrome = rng.Chance(0.3);

    // Mask bounds by a plain scan.
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    // The maxima start at -1 and stay there if no pixel is set, which is how a mask without a
    // value is recognised further down.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (mask.GetPixel(x, y))
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // Whether a selection exists is decided by tiles, not by values. A mask with no tile counts as
    // no selection and gives the full canvas, while a mask whose tiles hold only zeros is a
    // selection of nothing and must make both calls fail.
    const bool masked = withMask && mask.HasAnyTile();
    if (!masked) x0 = 0, y0 = 0, x1 = w - 1, y1 = h - 1;

    CImageTile32 full32, out32;
    CImageTile8 full8, out8;
    full32.Resize(w, h);
    full8.Resize(w, h);
    // The uncut flattening by the engine is the base of the model; what is tested here is the cut
    // and the masking applied to it, not the composing.
    ASSERT_EQ(d.engine.FlattenToTile32(full32, options, 0, h, nullptr), 1);
    ASSERT_EQ(d.engine.FlattenToTile8(full8, options, 0, h, nullptr), 1);
    const bool ok32 =
        FlattenSelection32(d.engine, options, withMask ? &mask : nullptr, out32, nullptr);
    const bool ok8 =
        FlattenSelection8(d.engine, options, withMask ? &mask : nullptr, out8, nullptr);
    if (masked && x1 < 0) {  // tiles without a value
      EXPECT_FALSE(ok32);
      EXPECT_FALSE(ok8);
      continue;
    }
    ASSERT_TRUE(ok32);
    ASSERT_TRUE(ok8);
    ASSERT_EQ(out32.Width(), x1 - x0 + 1);
    ASSERT_EQ(out32.Height(), y1 - y0 + 1);
    ASSERT_EQ(out8.Width(), x1 - x0 + 1);
    ASSERT_EQ(out8.Height(), y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        uint32_t p = full32.GetPixel(x, y);
        int v = full8.GetPixel(x, y);
        if (masked) {
          const int m = mask.GetPixel(x, y);
          // The unselected part 255 - m comes off the alpha (the colour stays)
          // and off the 8-bit value.
          if (m != 255) {
            const int a = static_cast<int>(p >> 24);
            // With alpha 200 and mask 155 the unselected part is 100, so alpha 100 is left. An
            // 8-bit value of 50 under the same mask would fall to -50 and is held at 0.
            const int left = m == 0 ? 0 : std::max(0, a - (255 - m));
            p = (p & 0xFFFFFFu) | static_cast<uint32_t>(left) << 24;
            v = std::max(0, v - (255 - m));
          }
        }
        ASSERT_EQ(out32.GetPixel(x - x0, y - y0) >> 24, p >> 24) << x << ", " << y;
        // Where alpha is 0 the colour bits are not compared, since they have no visible effect;
        // alpha itself has already been checked above.
        if (p >> 24) {
          ASSERT_EQ(out32.GetPixel(x - x0, y - y0), p) << x << ", " << y;
        }
        ASSERT_EQ(out8.GetPixel(x - x0, y - y0), v) << x << ", " << y;
      }
  }
}

// --- turns of the canvas and of one layer ---------------------------------

// Where a canvas point of a w x h canvas goes for each RotateCanvas code.
void TurnPoint(int code, int w, int h, int x, int y, int& nx, int& ny) {
  // The sizes are those before the turn. On a 300 x 200 canvas the corner 0, 0 goes to 199, 0
  // clockwise, as the turned canvas is 200 wide, and to 0, 299 counterclockwise. Codes without a
  // case of their own are treated as a half turn.
  switch (code) {
    case kCanvasRotateCW:
      nx = h - 1 - y, ny = x;
      break;
    case kCanvasRotateCCW:
      nx = y, ny = w - 1 - x;
      break;
    case kCanvasMirror:
      nx = w - 1 - x, ny = y;
      break;
    case kCanvasFlip:
      nx = x, ny = h - 1 - y;
      break;
    default:
      nx = w - 1 - x, ny = h - 1 - y;
      break;
  }
}

// Checks the sizes of the reduced levels that exist, then whether level 1 matches its base. The
// second part rebuilds the pyramid, so stale levels are replaced by the check itself.
template <class TMip, class TBase>
void CheckPyramid(TMip& mip, const TBase& base) {
  for (int k = 0; k < kMipLevels; ++k) {
    const auto* level = mip.GetReducedLevel(k);
    if (!level) continue;
    // Index 0 is the first reduction, not the base, hence k + 1.
    ASSERT_EQ(level->Width(), MipLevelSide(base.Width(), k + 1, false)) << k;
    ASSERT_EQ(level->Height(), MipLevelSide(base.Height(), k + 1, false)) << k;
  }
  // The levels are up to date: a rebuild changes nothing in level 1.
  const auto* l1 = mip.GetReducedLevel(0);
  if (!l1) return;
  // The values are copied out first because l1 points into the pyramid that BuildAll rewrites;
  // comparing through the pointer alone would compare the level with itself.
  std::vector<uint32_t> before;
  for (int y = 0; y < l1->Height(); ++y)
    for (int x = 0; x < l1->Width(); ++x) before.push_back(l1->GetPixel(x, y));
  mip.BuildAll();
  size_t i = 0;
  for (int y = 0; y < l1->Height(); ++y)
    for (int x = 0; x < l1->Width(); ++x)
      ASSERT_EQ(l1->GetPixel(x, y), before[i++]) << x << ", " << y;
}

void CheckPyramids(CMangaLayer& layer) {
  switch (layer.GetType()) {
    case kLayer32:
      CheckPyramid(layer.GetMipmap32(), layer.GetTile32());
      break;
    case kLayer8:
      CheckPyramid(layer.GetMipmap8(), layer.GetTile8());
      break;
    case kLayer1:
      CheckPyramid(layer.GetMipmap1(), layer.GetTile1());
      break;
    default:
      break;
  }
}

TEST(ImageCommandReference, CanvasTurnsAndTheirUndoTurns) {
  Rng rng(3320);
  // Indexed by the turn's own code, so it depends on the constants being numbered 0 to 4 as
  // clockwise, counterclockwise, mirror, flip, half turn. The quarter turns undo each other and
  // the other three undo themselves.
  const int undoCode[] = {kCanvasRotateCCW, kCanvasRotateCW, kCanvasMirror, kCanvasFlip,
                          kCanvasRotate180};
  for (int n = 0; n < refrandom::Cases(10); ++n) {
    Doc d;
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    FillDocument(d, rng, w, h);
    // The same document goes through the five codes. This works because each pass ends by turning
    // back and proving the snapshot equal, so w, h and the contents hold for the next code.
    for (int code = 0; code < 5; ++code) {
      SCOPED_TRACE(std::to_string(n) + ", code " + std::to_string(code));
      const auto before = Snapshot(d.engine);
      ASSERT_TRUE(RunCanvasTurn(code, d.engine, nullptr));
      const bool quarter = code == kCanvasRotateCW || code == kCanvasRotateCCW;
      ASSERT_EQ(d.engine.GetWidth(), quarter ? h : w);
      ASSERT_EQ(d.engine.GetHeight(), quarter ? w : h);
      // Layers, then selection masks, in canvas coordinates.
      const auto after = Snapshot(d.engine);
      ASSERT_EQ(after.size(), before.size());
      // A quarter turn changes the row length. On a 3 x 2 canvas, point 2, 0 has index 2 before;
      // clockwise it goes to 1, 2, and with the new width of 2 its index is 2 * 2 + 1 = 5.
      const int nw = d.engine.GetWidth();
      for (size_t i = 0; i < after.size(); ++i)
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x) {
            int nx, ny;
            TurnPoint(code, w, h, x, y, nx, ny);
            ASSERT_EQ(after[i][static_cast<size_t>(ny) * nw + nx],
                      before[i][static_cast<size_t>(y) * w + x])
                << "plane " << i << " at " << x << ", " << y;
          }
      // Done while the canvas is still turned, so that the pyramids are checked against the turned
      // pixels rather than the restored ones.
      for (int i = 0; i < d.engine.GetLayerCount(); ++i) CheckPyramids(*d.engine.GetLayer(i));
      ASSERT_TRUE(RunCanvasTurn(undoCode[code], d.engine, nullptr));
      ASSERT_EQ(d.engine.GetWidth(), w);
      ASSERT_EQ(d.engine.GetHeight(), h);
      ASSERT_EQ(Snapshot(d.engine), before);
    }
  }
  // The five wrappers are the codes in order.
  bool (*const kinds[])(CMangaEngine&, TProgressCallback) = {RotateCanvasKind0, RotateCanvasKind1,
                                                             RotateCanvasKind2, RotateCanvasKind3,
                                                             RotateCanvasKind4};
  for (int code = 0; code < 5; ++code) {
    Doc a, b;
    // Equal seeds give two equal documents. One is turned by the wrapper and then by RotateCanvas,
    // the other twice by RotateCanvas, so the snapshots agree only if the wrapper's turn had the
    // same effect as its code. The sides differ, so a wrong quarter turn cannot hide behind a
    // square canvas.
    Rng ra(77), rb(77);
    FillDocument(a, ra, 150, 90);
    FillDocument(b, rb, 150, 90);
    kinds[code](a.engine, nullptr);
    a.engine.RotateCanvas(code, nullptr);
    b.engine.RotateCanvas(code, nullptr);
    b.engine.RotateCanvas(code, nullptr);
    EXPECT_EQ(Snapshot(a.engine), Snapshot(b.engine)) << code;
  }
}

TEST(ImageCommandReference, LayerTurnsAtEveryDepth) {
  Rng rng(3330);
  for (int n = 0; n < refrandom::Cases(12); ++n) {
    // Here 0 is clockwise, 1 counterclockwise and 2 a half turn, a numbering of TurnLayerQuarter
    // that differs from the canvas codes; the lambda below translates it for TurnPoint.
    for (const int kind : {0, 1, 2}) {
      for (const int depth : {kLayer32, kLayer8, kLayer1}) {
        SCOPED_TRACE(std::to_string(n) + ", kind " + std::to_string(kind) + ", depth " +
                     std::to_string(depth));
        Doc d;
        const int cw = rng.Int(1, 300), ch = rng.Int(1, 300);
        d.engine.NewCanvas(cw, ch, depth);
        CMangaLayer& layer = *d.engine.GetLayer(0);
        // The layer's size is drawn apart from the canvas size, so the layer may be smaller or
        // larger than the canvas.
        const int lw = rng.Int(1, 330), lh = rng.Int(1, 330);
        layer.GetTile32().Resize(lw, lh);
        layer.GetTile8().Resize(lw, lh);
        layer.GetTile1().Resize(lw, lh);
        if (rng.Chance(0.5)) {
          // Offsets are whole tiles, from -256 to 256, so the layer's box can lie partly or wholly
          // off the canvas.
          const int offsetX = rng.Int(-2, 2) * 128;
          const int offsetY = rng.Int(-2, 2) * 128;
          layer.SetOffset(offsetX, offsetY);
        }
        ScatterLayer(layer, rng);
        // Each turn moves the pixels of the layer's box about its origin;
        // the re-cut may change the box, so the turn back is checked on the
        // box it finds.
        const auto turnAndCheck = [&](int k) {
          // Origin and size are taken before the turn, since the turn may change both. The
          // comparison afterwards stays in canvas coordinates: LayerAt subtracts the layer's new
          // offset, while bx and by remain the old origin. For a 200 x 100 box at 128, 0, the
          // pixel at its corner must be found at 128 + 99 = 227, 0 after a clockwise turn.
          const int bx = layer.GetOffsetX(), by = layer.GetOffsetY();
          const int bw = depth == kLayer32  ? layer.GetTile32().Width()
                         : depth == kLayer8 ? layer.GetTile8().Width()
                                            : layer.GetTile1().Width();
          const int bh = depth == kLayer32  ? layer.GetTile32().Height()
                         : depth == kLayer8 ? layer.GetTile8().Height()
                                            : layer.GetTile1().Height();
          std::vector<uint32_t> before;
          for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) before.push_back(LayerAt(layer, bx + x, by + y));
          TurnLayerQuarter(layer, k);
          for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
              int nx, ny;
              TurnPoint(k == 0   ? kCanvasRotateCW
                        : k == 1 ? kCanvasRotateCCW
                                 : kCanvasRotate180,
                        bw, bh, x, y, nx, ny);
              ASSERT_EQ(LayerAt(layer, bx + nx, by + ny), before[static_cast<size_t>(y) * bw + x])
                  << k << ": " << x << ", " << y;
            }
          CheckPyramids(layer);
        };
        turnAndCheck(kind);
        // Turns back with the opposite quarter, or a second half turn. It measures the box anew,
        // so it does not require the layer to regain its first size.
        turnAndCheck(kind == 0 ? 1 : kind == 1 ? 0 : 2);
      }
    }
  }
}

// --- trimming ---------------------------------------------------------------

TEST(ImageCommandReference, TrimmingKeepsTheRectOfEveryLayer) {
  Rng rng(3340);
  for (int n = 0; n < refrandom::Cases(15); ++n) {
    SCOPED_TRACE(n);
    Doc d;
    const int w = rng.Int(1, 260), h = rng.Int(1, 260);
    FillDocument(d, rng, w, h);
    const int rx = rng.Int(0, w - 1), ry = rng.Int(0, h - 1);
    // The size is limited by what remains right of and below the corner, so the rectangle always
    // lies inside the canvas and has at least one pixel.
    const int rw = rng.Int(1, w - rx), rh = rng.Int(1, h - ry);
    const auto before = Snapshot(d.engine);
    // The composed picture is saved as well as the planes, because layers could each be cut
    // correctly and still combine differently afterwards.
    std::vector<uint32_t> merged;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) merged.push_back(d.engine.GetMergedPixel(x, y));
    ASSERT_TRUE(d.engine.TrimToRect(NRECT(rx, ry, rw, rh), nullptr));
    ASSERT_EQ(d.engine.GetWidth(), rw);
    ASSERT_EQ(d.engine.GetHeight(), rh);
    const auto after = Snapshot(d.engine);  // layers, then selection masks
    ASSERT_EQ(after.size(), before.size());
    // Row length changes from w to rw. With w = 200 and a corner at 10, 5, the new pixel 0, 0 must
    // equal the old index 5 * 200 + 10 = 1010.
    for (size_t i = 0; i < after.size(); ++i)
      for (int y = 0; y < rh; ++y)
        for (int x = 0; x < rw; ++x)
          ASSERT_EQ(after[i][static_cast<size_t>(y) * rw + x],
                    before[i][static_cast<size_t>(y + ry) * w + x + rx])
              << i << ": " << x << ", " << y;
    for (int y = 0; y < rh; ++y)
      for (int x = 0; x < rw; ++x)
        ASSERT_EQ(d.engine.GetMergedPixel(x, y), merged[static_cast<size_t>(y + ry) * w + x + rx]);
  }
}

}  // namespace
}  // namespace gesk
