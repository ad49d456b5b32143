// The layer widening, narrowing and the rect mirrors against plain
// pixel-by-pixel versions: a (2n + 1) square window with nothing outside the
// image, and a rect turned over one pixel at a time, reading 0 outside and
// never writing there.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "base/Clipboard.h"
#include "image/ClipboardImage.h"
#include "image/TileMirror.h"
#include "ops/LayerClipboard.h"
#include "ops/LayerCommands.h"
#include "ops/LayerMorph.h"
#include "ops/SelectOps.h"
#include "platform/Platform.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

template <class Tiles>
using Pixels = std::vector<typename Tiles::Pixel>;

// Copies the image row by row, so pixel (x, y) is at y * width + x. The plain versions below index
// their buffers in the same way.
template <class Tiles>
Pixels<Tiles> ReadAll(const Tiles& image) {
  Pixels<Tiles> p;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) p.push_back(image.GetPixel(x, y));
  return p;
}

// Collects (column, row) pairs of the tiles that exist. Comparing two such sets shows which tiles
// an operation created.
std::set<std::pair<int, int>> PresentTiles(const auto& image) {
  std::set<std::pair<int, int>> s;
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c)
      if (image.HasTile(c, r)) s.insert({c, r});
  return s;
}

// Blobs, lines, specks and some whole tiles, so that both the pixel paths
// and the whole-tile shortcuts run.
void Scribble(CImageTile1& image, Rng& rng) {
  const int w = image.Width(), h = image.Height();
  // No shapes at all is a valid draw, so blank images are tested as well.
  const int shapes = rng.Int(0, 6);
  for (int s = 0; s < shapes; ++s) {
    const int kind = rng.Int(0, 3);
    if (kind == 0) {
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
      image.SetPixel(x, y, 1);
    } else if (kind == 1 || kind == 2) {
      // A shape may start up to 20 pixels outside the image and run past the far edge. The loops
      // do not clip, so SetPixel has to ignore such coordinates.
      const int x0 = rng.Int(-20, w - 1), y0 = rng.Int(-20, h - 1);
      const int x1 = x0 + rng.Int(0, kind == 1 ? 300 : 3),
                y1 = y0 + rng.Int(0, kind == 1 ? 3 : 300);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) image.SetPixel(x, y, 1);
    } else {
      const int c = rng.Int(0, image.TileCols() - 1), r = rng.Int(0, image.TileRows() - 1);
      // Inks one whole 128 by 128 tile. In the last column or row part of it can lie beyond the
      // image.
      for (int y = r * 128; y < r * 128 + 128; ++y)
        for (int x = c * 128; x < c * 128 + 128; ++x) image.SetPixel(x, y, 1);
    }
  }
  if (rng.Chance(0.2)) {  // a noisy patch
    const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
    for (int y = y0; y < y0 + 40; ++y)
      for (int x = x0; x < x0 + 40; ++x)
        if (rng.Chance(0.5)) image.SetPixel(x, y, 1);
  }
}

// The reference for dilation and erosion. It counts the inked pixels in the window around each
// pixel: dilation needs at least one, and erosion needs the full window.
std::vector<uint8_t> SquareMorph(const std::vector<uint8_t>& in, int w, int h, int n, bool dilate) {
  std::vector<uint8_t> out(in.size());
  // Row-wise then column-wise prefix sums make the plain window count cheap
  // enough for radii of hundreds; the window itself is the plain one.
  std::vector<int> sum(size_t(w + 1) * (h + 1), 0);
  // The entry at (x + 1, y + 1) is the ink in the rectangle from the corner to (x, y). The extra
  // first row and column stay 0, so pixels on the edge need no special case.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum[size_t(y + 1) * (w + 1) + x + 1] =
          in[size_t(y) * w + x] + sum[size_t(y) * (w + 1) + x + 1] +
          sum[size_t(y + 1) * (w + 1) + x] - sum[size_t(y) * (w + 1) + x];
  const auto count = [&](int x0, int y0, int x1, int y1) {  // inclusive, clipped
    // The window's centre is inside the image, so the clipped window still holds at least that one
    // pixel.
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
    // Subtracts the part above and the part to the left, then adds back the corner that was taken
    // off twice.
    return sum[size_t(y1 + 1) * (w + 1) + x1 + 1] - sum[size_t(y0) * (w + 1) + x1 + 1] -
           sum[size_t(y1 + 1) * (w + 1) + x0] + sum[size_t(y0) * (w + 1) + x0];
  };
  // With n = 1 the window has 9 pixels, and with n = 2000 it has 16,008,001, more than the images
  // tested here contain.
  const long long full = (2LL * n + 1) * (2LL * n + 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = count(x - n, y - n, x + n, y + n);
      // The whole square must lie inside the image and be inked for erosion.
      const bool inside = x - n >= 0 && y - n >= 0 && x + n < w && y + n < h;
      out[size_t(y) * w + x] = dilate ? c > 0 : (inside && c == full);
    }
  return out;
}

TEST(LayerMorphReference, DilateAndErodeEqualThePlainSquareWindow) {
  Rng rng(4711);
  const int cases = refrandom::Cases(60);
  for (int k = 0; k < cases; ++k) {
    const int w = rng.Int(1, 900), h = rng.Int(1, 900);
    int n;
    // The bands are set around the tile size of 128: within a tile, just past one, up to a few
    // tiles, three tiles and beyond, and radii that often exceed the image.
    switch (rng.Int(0, 4)) {
      case 0:
        n = rng.Int(0, 3);
        break;
      case 1:
        n = rng.Int(4, 140);
        break;
      case 2:
        n = rng.Int(120, 300);
        break;
      case 3:
        n = rng.Int(380, 700);
        break;
      default:
        n = rng.Int(0, 2000);
        break;
    }
    const bool dilate = rng.Chance(0.5);
    CImageTile1 image;
    ASSERT_TRUE(image.Resize(w, h));
    Scribble(image, rng);
    const auto in = ReadAll(image);
    const auto want = SquareMorph(in, w, h, n, dilate);
    // The call has to report success even when erosion leaves nothing or the image was blank.
    ASSERT_TRUE(dilate ? DilateMask1(image, n, nullptr) : ErodeMask1(image, n, nullptr));
    const auto got = ReadAll(image);
    // Keeps the index of the first difference, which the message turns back into x and y by
    // dividing by the width.
    int diff = 0, first = -1;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != want[i] && diff++ == 0) first = int(i);
    ASSERT_EQ(diff, 0) << (dilate ? "dilate" : "erode") << " case " << k << " " << w << "x" << h
                       << " n=" << n << " first at (" << first % w << ", " << first / w << ")";
  }
}

TEST(LayerMorphReference, WholeTilesGrowIntoEmptyNeighboursAndFarBeyondThreeTiles) {
  // A single full tile in the middle of a wide image, and n reaching
  // farther than three tiles: the square reaches every pixel within n.
  for (int n : {1, 127, 128, 200, 500, 1000}) {
    CImageTile1 image;
    ASSERT_TRUE(image.Resize(1280, 300));
    // This is exactly tile column 5, row 1. With n = 500 the ink reaches x 140 to 1267, and with n
    // = 1000 it covers the whole image.
    for (int y = 128; y < 256; ++y)
      for (int x = 640; x < 768; ++x) image.SetPixel(x, y, 1);
    const auto want = SquareMorph(ReadAll(image), 1280, 300, n, true);
    ASSERT_TRUE(DilateMask1(image, n, nullptr));
    EXPECT_TRUE(ReadAll(image) == want) << "n=" << n;
  }
}

template <class Tiles>
typename Tiles::Pixel RandomPixel(Rng& rng) {
  if constexpr (std::is_same_v<Tiles, CImageTile1>)
    return typename Tiles::Pixel(rng.Int(0, 1));
  else if constexpr (std::is_same_v<Tiles, CImageTile8>)
    return typename Tiles::Pixel(rng.Int(0, 255));
  else {
    // Two separate statements fix the order of the draws. Inside one expression the compiler could
    // choose the order, and the same seed could give different pixels.
    const uint32_t first = uint32_t(rng.Int(0, 0xFFFF)) << 16;
    const uint32_t second = uint32_t(rng.Int(0, 0xFFFF));
    return typename Tiles::Pixel(first | second);
  }
}

// Mirrors or flips random rects of random images and compares them with a turn done pixel by
// pixel. It then checks that no empty tile was added.
template <class Tiles>
void MirrorAgainstPlain(uint32_t seed) {
  Rng rng(seed);
  const int cases = refrandom::Cases(80);
  for (int k = 0; k < cases; ++k) {
    const int w = rng.Int(1, 400), h = rng.Int(1, 400);
    Tiles image;
    ASSERT_TRUE(image.Resize(w, h));
    // Sparse content in a few tiles, so missing tiles are met too.
    const int blobs = rng.Int(0, 5);
    for (int b = 0; b < blobs; ++b) {
      const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1), bw = rng.Int(1, 90),
                bh = rng.Int(1, 90);
      for (int y = y0; y < std::min(h, y0 + bh); ++y)
        for (int x = x0; x < std::min(w, x0 + bw); ++x)
          image.SetPixel(x, y, RandomPixel<Tiles>(rng));
    }
    // A whole-image case uses the functions without a rect, and the reference loop covers both
    // kinds by setting the rect to the full image.
    const bool whole = rng.Chance(0.2), vertical = rng.Chance(0.5);
    int rx = 0, ry = 0, rw = w, rh = h;
    if (!whole) {  // rects inside, across and beyond the edges
      // Width and height may be 0, in which case the reference stays equal to the image before the
      // call.
      rx = rng.Int(-150, w + 20), ry = rng.Int(-150, h + 20);
      rw = rng.Int(0, w + 200), rh = rng.Int(0, h + 200);
    }
    const auto before = ReadAll(image);
    const auto tilesBefore = PresentTiles(image);
    // Reads from the saved pixels, not from the buffer being written, so a pixel that was already
    // turned is not picked up again.
    const auto at = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < w && y < h ? before[size_t(y) * w + x]
                                                : typename Tiles::Pixel(0);
    };
    auto want = before;
    for (int j = 0; j < rh; ++j)
      for (int i = 0; i < rw; ++i) {
        // For a mirror with rx = 10 and rw = 4, source column 10 goes to 13 and column 11 to 12.
        // Flipping does the same with the rows.
        const int dx = vertical ? rx + i : rx + rw - 1 - i,
                  dy = vertical ? ry + rh - 1 - j : ry + j;
        // A target outside the image is skipped, but a source outside it still writes 0 into the
        // image.
        if (dx < 0 || dy < 0 || dx >= w || dy >= h) continue;
        want[size_t(dy) * w + dx] = at(rx + i, ry + j);
      }
    if (whole)
      vertical ? FlipVertical(image, nullptr) : Mirror(image, nullptr);
    else
      vertical ? FlipVerticalRect(image, rx, ry, rw, rh, nullptr)
               : MirrorRect(image, rx, ry, rw, rh, nullptr);
    ASSERT_TRUE(ReadAll(image) == want)
        << "case " << k << " " << w << "x" << h << " rect (" << rx << ", " << ry << ", " << rw
        << ", " << rh << ")" << (vertical ? " vertical" : " mirror");
    // Zeros written over missing tiles create none.
    for (const auto& [c, r] : PresentTiles(image)) {
      // Tiles that existed before may stay, even if the turn left them blank.
      if (tilesBefore.count({c, r})) continue;
      bool any = false;
      // Edge tiles are clipped to the image, since the reference buffer has no pixels beyond it.
      for (int y = r * 128; y < std::min(h, r * 128 + 128) && !any; ++y)
        for (int x = c * 128; x < std::min(w, c * 128 + 128) && !any; ++x)
          any = want[size_t(y) * w + x] != 0;
      EXPECT_TRUE(any) << "empty tile (" << c << ", " << r << ") created in case " << k;
    }
  }
}

TEST(TileMirrorReference, RectsAndWholeImagesAtEveryDepthEqualThePlainTurn) {
  // Each depth has its own seed, so a failing case at one depth can be repeated without the
  // others.
  MirrorAgainstPlain<CImageTile32>(11);
  MirrorAgainstPlain<CImageTile8>(12);
  MirrorAgainstPlain<CImageTile1>(13);
}

// Layers of every depth at offsets left of, right of and inside the canvas,
// with or without a rectangle selection, as the layer commands see them.
struct TPage {
  testing_ops::FakeEditHost host;
  // w and h are the canvas size, and ox and oy the layer's offset. Subtracting the offset from a
  // canvas coordinate gives the layer coordinate.
  int kind, w, h, ox, oy;
  // True when the mask really has a covered pixel, not merely when a selection was attempted. sel
  // has no usable value while this is false.
  bool selected = false;
  NRECT sel;  // canvas bounds of the selection's pixels
  // Delegates so that the canvas size is drawn first, because the host needs it in the initializer
  // list.
  TPage(Rng& rng, int kind_) : TPage(rng, rng.IntTwo(60, 330, 60, 330), kind_) {}
  TPage(Rng& rng, std::pair<int, int> size, int kind_)
      : host(size.first, size.second, kind_), kind(kind_), w(0), h(0), ox(0), oy(0) {
    w = host.engine.GetWidth(), h = host.engine.GetHeight();
    ox = rng.Chance(0.3) ? 0 : rng.Int(-200, 150), oy = rng.Chance(0.3) ? 0 : rng.Int(-200, 150);
    host.Layer().SetOffset(ox, oy);
    // Ink is placed in layer coordinates, so the layer's own size is used here and not the canvas
    // size.
    const int lw = host.Layer().GetWidth(), lh = host.Layer().GetHeight();
    for (int i = 0, n = rng.Int(0, 3000); i < n; ++i) {
      const int x = rng.Int(0, lw - 1), y = rng.Int(0, lh - 1);
      // The upper half is at least 1, so a 32 bit pixel is nonzero, although its alpha may still
      // be 0. An 8 bit layer takes the low byte of this half, which can be 0.
      const uint32_t first = uint32_t(rng.Int(1, 0xFFFF)) << 16;
      const uint32_t second = uint32_t(rng.Int(0, 0xFFFF));
      const uint32_t v = first | second;
      if (kind == kLayer32) host.Layer().GetTile32().SetPixel(x, y, v);
      if (kind == kLayer8) host.Layer().GetTile8().SetPixel(x, y, uint8_t(v >> 16));
      if (kind == kLayer1) host.Layer().GetTile1().SetPixel(x, y, 1);
    }
    if (rng.Chance(0.7)) {
      host.Options().selectAA = 0;
      // The rectangle may run past the right or bottom edge of the canvas, since its size is drawn
      // without regard to its position.
      const int selectRectX = rng.Int(0, w - 2);
      const int selectRectY = rng.Int(0, h - 2);
      const int selectRectW = rng.Int(1, w);
      const int selectRectH = rng.Int(1, h);
      SelectRect(&host, nullptr, selectRectX, selectRectY, selectRectW, selectRectH, 0, 0, 0);
      // The bounds are read from the mask and not taken from the request, so they describe the
      // covered pixels after any clipping.
      const CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
      // The bounds start inverted, so the first covered pixel sets all four. If there is none, x1
      // is still -1.
      int x0 = w, y0 = h, x1 = -1, y1 = -1;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (mask.GetPixel(x, y))
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      selected = x1 >= 0;
      sel = NRECT(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
  }
  // Reads whichever layer is current. After a paste that is the new layer, while ox and oy still
  // describe the first one.
  uint32_t At(int x, int y) {  // layer pixel, 0 outside
    CMangaLayer& l = host.Layer();
    if (kind == kLayer32) return l.GetTile32().GetPixel(x, y);
    if (kind == kLayer8) return l.GetTile8().GetPixel(x, y);
    return l.GetTile1().GetPixel(x, y);
  }
  std::string Describe() const {
    return "kind " + std::to_string(kind) + " canvas " + std::to_string(w) + "x" +
           std::to_string(h) + " offset (" + std::to_string(ox) + ", " + std::to_string(oy) + ")" +
           (selected
                ? " selection (" + std::to_string(sel.x) + ", " + std::to_string(sel.y) + ", " +
                      std::to_string(sel.width) + ", " + std::to_string(sel.height) + ")"
                : " no selection");
  }
};

class LayerCommandsReference : public testing::Test {
 protected:
  // The scopes below refer to the objects declared just before them, so this order has to be kept.
  CMemoryClipboard clipboard;
  CClipboardScope clipboardScope{clipboard};
  CHeadlessPlatform headless;
  CPlatformScope platformScope{headless.Services()};
};

void UndoOnce(testing_ops::FakeEditHost& host) { host.undo.UndoRedo(0, host.engine, nullptr); }

// Compares the layer's mirror and flip commands with a plain turn of the selected rect, or of the
// whole layer if nothing is selected. One undo must then bring back the pixels and the earlier
// history.
TEST_F(LayerCommandsReference,
       TurnsOfOffsetLayersMoveOnlyTheSelectionRectAndUndoRestoresEveryByte) {
  Rng rng(90210);
  const int cases = refrandom::Cases(45);
  for (int k = 0; k < cases; ++k) {
    TPage page(rng, k % 3 == 0 ? kLayer32 : k % 3 == 1 ? kLayer8 : kLayer1);
    const bool vertical = rng.Chance(0.5);
    const auto before = testing_ops::LayerPixels(page.host.Layer());
    const int lw = page.host.Layer().GetWidth(), lh = page.host.Layer().GetHeight();
    // The turned rect in layer pixels; reads outside the layer give 0,
    // writes there go nowhere.
    NRECT r(0, 0, lw, lh);
    // The selection is in canvas coordinates. With its left edge at 20 and the layer at -128 the
    // turn starts at layer column 148, and it may also reach outside the layer.
    if (page.selected)
      r = NRECT(page.sel.x - page.ox, page.sel.y - page.oy, page.sel.width, page.sel.height);
    auto want = before;
    const auto old = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < lw && y < lh ? before[size_t(y) * lw + x] : 0u;
    };
    for (int j = 0; j < r.height; ++j)
      for (int i = 0; i < r.width; ++i) {
        // The rect is turned about its own middle, even where it sticks out of the layer. Ink can
        // therefore move out of the layer, and zeros can move in.
        const int dx = vertical ? r.x + i : r.x + r.width - 1 - i,
                  dy = vertical ? r.y + r.height - 1 - j : r.y + j;
        if (dx >= 0 && dy >= 0 && dx < lw && dy < lh)
          want[size_t(dy) * lw + dx] = old(r.x + i, r.y + j);
      }
    // Making the selection may already have added a step, so the history is compared with its
    // state here and not with an empty one.
    const bool hadStep = page.host.undo.CanUndo();
    const auto* lastStep = page.host.undo.PeekUndo();
    // The label is copied as text, so the later comparison does not depend on the step object
    // staying alive.
    const std::string lastLabel = lastStep ? lastStep->label : "";
    ASSERT_EQ(vertical ? FlipLayerVertical(&page.host, nullptr) : MirrorLayer(&page.host, nullptr),
              0x121u);
    ASSERT_TRUE(testing_ops::LayerPixels(page.host.Layer()) == want)
        << page.Describe() << (vertical ? " flip" : " mirror");
    ASSERT_EQ(page.host.undo.PeekUndo()->label,
              vertical ? "Layer Edit (Upside Down)" : "Layer Edit (Mirror)");
    UndoOnce(page.host);
    ASSERT_TRUE(testing_ops::LayerPixels(page.host.Layer()) == before) << page.Describe();
    // Exactly one step: after its undo the history is where it was.
    ASSERT_EQ(page.host.undo.CanUndo(), hadStep) << page.Describe();
    if (hadStep) {
      ASSERT_EQ(page.host.undo.PeekUndo()->label, lastLabel);
    }
  }
}

struct TClipImage {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
};
// Returns size 0 when nothing can be read, so the size checks stop the test before the pixels are
// indexed.
TClipImage ReadClip() {
  TClipImage c;
  CImage32 i32;
  CImage8 i8;
  CImage1 i1;
  int depth = 0;
  if (!PasteDibFromClipboard(&i32, &i8, &i1, depth)) return c;
  c.w = depth == 32 ? i32.Width() : depth == 8 ? i8.Width() : i1.Width();
  c.h = depth == 32 ? i32.Height() : depth == 8 ? i8.Height() : i1.Height();
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x)
      c.px.push_back(depth == 32  ? i32.GetPixel(x, y)
                     : depth == 8 ? i8.GetPixel(x, y)
                                  : uint32_t(i1.GetBit(x, y)));
  return c;
}

// Predicts the copied rect, its origin and its pixels from simple rules. With a selection it goes
// on to cut, paste and undo twice on the same page.
TEST_F(LayerCommandsReference, CopyCutAndPasteTakeTheRectTheOriginAndTheHoleOfPlainRules) {
  Rng rng(1234);
  const int cases = refrandom::Cases(45);
  for (int k = 0; k < cases; ++k) {
    TPage page(rng, k % 3 == 0 ? kLayer32 : k % 3 == 1 ? kLayer8 : kLayer1);
    const int lw = page.host.Layer().GetWidth(), lh = page.host.Layer().GetHeight();
    const auto before = testing_ops::LayerPixels(page.host.Layer());
    const auto old = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < lw && y < lh ? before[size_t(y) * lw + x] : 0u;
    };
    // What the copy must hold and where it lies on the canvas.
    int cx = 0, cy = 0, cw = lw, ch = lh, srcX = 0, srcY = 0;
    if (page.selected) {
      cx = page.sel.x, cy = page.sel.y, cw = page.sel.width, ch = page.sel.height;
      // The copy is placed by canvas coordinates but read by layer coordinates. The two differ by
      // the layer's offset.
      srcX = cx - page.ox, srcY = cy - page.oy;
    } else if (page.ox < 0 || page.oy < 0) {
      // Both start one past the end, so a blank layer can be recognised after the scan.
      int bx = lw, by = lh;  // first inked column and row
      for (int y = 0; y < lh; ++y)
        for (int x = 0; x < lw; ++x)
          if (old(x, y)) bx = std::min(bx, x), by = std::min(by, y);
      // A blank layer has no first inked pixel, so the whole layer is expected.
      if (bx == lw) bx = by = 0;
      // cx and cy stay 0 here, because the trimmed lead is not recorded in the origin.
      srcX = bx, srcY = by, cw = lw - bx, ch = lh - by;
    }
    CopyToClipboard(&page.host, nullptr);
    const TClipImage c = ReadClip();
    // Fatal on purpose, since the loop below indexes the pixels with cw and ch.
    ASSERT_EQ(c.w, cw) << page.Describe();
    ASSERT_EQ(c.h, ch) << page.Describe();
    int wrong = 0;
    for (int y = 0; y < ch; ++y)
      for (int x = 0; x < cw; ++x) wrong += c.px[size_t(y) * cw + x] != old(srcX + x, srcY + y);
    ASSERT_EQ(wrong, 0) << page.Describe();
    int32_t px = -1, py = -1;
    page.host.system.GetPasteOrigin(&page.host.engine, px, py);
    ASSERT_EQ(px, cx) << page.Describe();
    ASSERT_EQ(py, cy) << page.Describe();
    // The cut and paste checks need the selection's bounds, so pages without one end here.
    if (!page.selected) continue;

    // Cut leaves a hole under the selection, a paste puts the pixels on a
    // new canvas-placed layer at their old canvas place, two undos restore.
    ASSERT_EQ(CutToClipboard(&page.host, nullptr), 0x121u);
    // Kept from before the paste, so that the test can show that the current layer has changed to
    // another object.
    CMangaLayer& cut = page.host.Layer();
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x) {
        // Adds the offset to go from layer to canvas coordinates before comparing with the
        // selection.
        const bool in = x + page.ox >= cx && x + page.ox < cx + cw && y + page.oy >= cy &&
                        y + page.oy < cy + ch;
        const uint32_t o = old(x, y), hole = page.kind == kLayer32 ? o & 0x00FFFFFFu : 0u;
        // The counter is still 0 at this point, because the fatal check above would have ended the
        // test otherwise.
        wrong += page.At(x, y) != (in ? hole : o);
      }
    ASSERT_EQ(wrong, 0) << page.Describe() << " cut";
    ASSERT_EQ(PasteFromClipboard(&page.host, nullptr), 0x9A0u);
    ASSERT_EQ(page.host.engine.GetLayerCount(), 2);
    CMangaLayer& pasted = page.host.Layer();
    ASSERT_NE(&pasted, &cut);
    for (int y = 0; y < pasted.GetHeight(); ++y)
      for (int x = 0; x < pasted.GetWidth(); ++x) {
        const bool in = x >= cx && x < cx + cw && y >= cy && y < cy + ch;
        // The pasted layer is read by canvas coordinates, and the old layer by its own. Where the
        // selection lay outside the old layer, old gives 0 and the new layer must be blank.
        wrong += page.At(x, y) != (in ? old(x - page.ox, y - page.oy) : 0u);
      }
    ASSERT_EQ(wrong, 0) << page.Describe() << " paste";
    UndoOnce(page.host);
    UndoOnce(page.host);
    ASSERT_EQ(page.host.engine.GetLayerCount(), 1);
    ASSERT_TRUE(testing_ops::LayerPixels(page.host.Layer()) == before) << page.Describe();
  }
}

// Inked pixels inside the selection take the given density, and blank or unselected ones keep
// their value. Without a selection the whole layer counts as selected.
TEST_F(LayerCommandsReference, HomogenizeOfOffsetLayersTouchesOnlyInkedSelectedPixels) {
  Rng rng(777);
  const int cases = refrandom::Cases(30);
  for (int k = 0; k < cases; ++k) {
    TPage page(rng, kLayer8);
    const int lw = page.host.Layer().GetWidth(), lh = page.host.Layer().GetHeight();
    const auto before = testing_ops::LayerPixels(page.host.Layer());
    // Blank pixels stay blank, so the command has no reason to add tiles, and the count may not
    // grow.
    const int tiles = page.host.Layer().GetTile8().CountTiles();
    // Density 0 is possible and turns the inked pixels blank. The tile count may then shrink,
    // which is why the check below is not for equality.
    const uint8_t density = uint8_t(rng.Int(0, 255));
    std::vector<uint32_t> want(before.size());
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x) {
        const int cx = x + page.ox, cy = y + page.oy;
        const bool in = !page.selected || (cx >= page.sel.x && cx < page.sel.x + page.sel.width &&
                                           cy >= page.sel.y && cy < page.sel.y + page.sel.height);
        const uint32_t o = before[size_t(y) * lw + x];
        // With density 200 a selected pixel of 40 becomes 200, while a 0 stays 0.
        want[size_t(y) * lw + x] = o && in ? density : o;
      }
    HomogenizeLayer(&page.host, nullptr, density, nullptr);
    ASSERT_TRUE(testing_ops::LayerPixels(page.host.Layer()) == want)
        << page.Describe() << " density " << int(density);
    ASSERT_LE(page.host.Layer().GetTile8().CountTiles(), tiles) << page.Describe();
    ASSERT_EQ(page.host.undo.PeekUndo()->label, "Layer (Homogenize)");
    UndoOnce(page.host);
    ASSERT_TRUE(testing_ops::LayerPixels(page.host.Layer()) == before) << page.Describe();
  }
}

// The pixel a copy keeps at coverage c, and the one a cut leaves.
uint32_t CopiedAt(int kind, uint32_t v, int c) {
  // One bit pixels are kept whole from coverage 128 upwards and dropped below it.
  if (kind == kLayer1) return c >= 128 ? v : 0;
  // A value of 200 at coverage 100 is copied as 200 - 155 = 45, and 120 is copied as 0.
  if (kind == kLayer8) return uint32_t(std::max(0, int(v) - (255 - c)));
  return (v & 0x00FFFFFFu) | uint32_t(std::max(0, int(v >> 24) - (255 - c))) << 24;
}
// The cut takes off the coverage itself, so 200 at coverage 100 leaves 100. That and the 45 a copy
// keeps do not add up to the old value, so the two rules need separate functions.
uint32_t LeftAt(int kind, uint32_t v, int c) {
  if (kind == kLayer1) return c >= 128 ? 0 : v;
  if (kind == kLayer8) return uint32_t(std::max(0, int(v) - c));
  return (v & 0x00FFFFFFu) | uint32_t(std::max(0, int(v >> 24) - c)) << 24;
}
// When a has no alpha, b must have none either. If a has alpha the values must be equal, so a
// transparent b is still reported as different.
bool SamePixel(int kind, uint32_t a, uint32_t b) {
  // A colour without alpha is not compared.
  return kind == kLayer32 && (a >> 24) == 0 ? (b >> 24) == 0 : a == b;
}

// Gives the selected pixels random coverage and checks the copy and the cut against the two
// functions above, with the layer shifted against the canvas.
TEST_F(LayerCommandsReference, PartialCoverageCopiesAndCutsByTheEraseRulesOfEachDepth) {
  Rng rng(31337);
  for (int k = 0; k < refrandom::Cases(24); ++k) {
    const int kind = k % 3 == 0 ? kLayer32 : k % 3 == 1 ? kLayer8 : kLayer1;
    testing_ops::FakeEditHost host(200, 150, kind);
    const int ox = rng.Int(-100, 60), oy = rng.Int(-100, 60);
    host.Layer().SetOffset(ox, oy);
    const int lw = host.Layer().GetWidth(), lh = host.Layer().GetHeight();
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x) {
        if (!rng.Chance(0.6)) continue;
        const uint32_t first = uint32_t(rng.Int(0, 0xFFFF)) << 16;
        const uint32_t second = uint32_t(rng.Int(0, 0xFFFF));
        const uint32_t v = first | second;
        if (kind == kLayer32) host.Layer().GetTile32().SetPixel(x, y, v);
        if (kind == kLayer8) host.Layer().GetTile8().SetPixel(x, y, uint8_t(v));
        if (kind == kLayer1) host.Layer().GetTile1().SetPixel(x, y, 1);
      }
    CImageTile8& mask = host.engine.GetCurrentSelection()->GetMask();
    // The size is limited by the position, so the rect stays inside the 200 by 150 canvas and
    // holds at least one pixel.
    const int mx = rng.Int(0, 150), my = rng.Int(0, 100), mw = rng.Int(1, 200 - mx),
              mh = rng.Int(1, 150 - my);
    for (int y = my; y < my + mh; ++y)
      for (int x = mx; x < mx + mw; ++x) mask.SetPixel(x, y, uint8_t(rng.Int(0, 255)));
    // Random coverage may be 0 along an edge, which would shrink the bounds. Two opposite corners
    // at 255 fix the copy's size at mw by mh.
    mask.SetPixel(mx, my, 255), mask.SetPixel(mx + mw - 1, my + mh - 1, 255);  // the bounds
    host.engine.GetCurrentSelection()->SetShapeKind(2);
    const auto before = testing_ops::LayerPixels(host.Layer());
    const auto old = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < lw && y < lh ? before[size_t(y) * lw + x] : 0u;
    };
    CopyToClipboard(&host, nullptr);
    const TClipImage c = ReadClip();
    ASSERT_EQ(c.w, mw);
    ASSERT_EQ(c.h, mh);
    int wrong = 0;
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x)
        wrong += !SamePixel(
            kind, c.px[size_t(y) * mw + x],
            CopiedAt(kind, old(mx + x - ox, my + y - oy), mask.GetPixel(mx + x, my + y)));
    ASSERT_EQ(wrong, 0) << "copy kind " << kind << " offset (" << ox << ", " << oy << ")";
    // The mask is read again below, so the check relies on the cut leaving the selection as it
    // was.
    ASSERT_EQ(CutToClipboard(&host, nullptr), 0x121u);
    for (int y = 0; y < lh; ++y)
      for (int x = 0; x < lw; ++x)
        wrong += !SamePixel(kind,
                            (kind == kLayer32  ? host.Layer().GetTile32().GetPixel(x, y)
                             : kind == kLayer8 ? host.Layer().GetTile8().GetPixel(x, y)
                                               : host.Layer().GetTile1().GetPixel(x, y)),
                            LeftAt(kind, old(x, y), mask.GetPixel(x + ox, y + oy)));
    ASSERT_EQ(wrong, 0) << "cut kind " << kind << " offset (" << ox << ", " << oy << ")";
    UndoOnce(host);
    ASSERT_TRUE(testing_ops::LayerPixels(host.Layer()) == before);
  }
}

}  // namespace
}  // namespace gesk
