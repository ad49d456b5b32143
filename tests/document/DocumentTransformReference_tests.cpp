// Resampling, canvas size and quarter turns and mirrors of the whole page
// checked against a plain restatement done pixel by pixel on a clone of
// random documents; turn pairs restore the document exactly.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document/MangaEngine.h"
#include "image/ImageFlip.h"
#include "image/TileRemap.h"
#include "support/DocumentFixture.h"
#include "support/DocumentReference.h"

namespace gesk {
namespace {

using namespace docref;

// ---------------------------------------------------------------- reference

void RefAnchorOffset(int W, int H, int w, int h, int anchor, int& x, int& y) {
  const int cx = W / 2 - w / 2, cy = H / 2 - h / 2;
  const int xs[9] = {0, cx, W - w, 0, cx, W - w, 0, cx, W - w};
  const int ys[9] = {0, 0, 0, cy, cy, cy, H - h, H - h, H - h};
  x = xs[anchor];
  y = ys[anchor];
}

// Where pixel (x, y) of a w x h image goes under a transform code:
// 0 clockwise, 1 counter-clockwise, 2 mirror x, 3 mirror y, 4 half turn.
void MapPixel(int code, int w, int h, int x, int y, int& tx, int& ty) {
  switch (code) {
    case 0:
      tx = h - 1 - y, ty = x;
      break;
    case 1:
      tx = y, ty = w - 1 - x;
      break;
    case 2:
      tx = w - 1 - x, ty = y;
      break;
    case 3:
      tx = x, ty = h - 1 - y;
      break;
    default:
      tx = w - 1 - x, ty = h - 1 - y;
      break;
  }
}

template <class TTile>
void RefRemapTiles(TTile& image, int code) {
  TTile copy;
  copy.Assign(image);
  const int w = copy.Width(), h = copy.Height();
  if (code <= 1)
    image.Resize(h, w);
  else
    image.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (const auto v = copy.GetPixel(x, y)) {
        int tx, ty;
        MapPixel(code, w, h, x, y, tx, ty);
        image.SetPixel(tx, ty, v);
      }
}

template <class TImage>
void RefRemapImage(TImage& image, int code) {
  TImage copy(image);
  const int w = copy.Width(), h = copy.Height();
  if (code <= 1) image.Resize(h, w);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int tx, ty;
      MapPixel(code, w, h, x, y, tx, ty);
      image.SetPixel(tx, ty, copy.GetPixel(x, y));
    }
}

void RefResample(CMangaEngine& e, int newW, int newH) {
  const int oldW = e.GetWidth(), oldH = e.GetHeight();
  e.SetCanvasSize(newW, newH);
  const double sx = double(newW) / oldW, sy = double(newH) / oldH;
  for (int i = 0; i < e.GetLayerCount(); ++i) e.GetLayer(i)->Scale(sx, sy, true, nullptr);
  for (int j = 0; j < e.GetSelectionCount(); ++j)
    e.GetSelection(j)->Resample(e.GetWidth(), e.GetHeight(), nullptr);
  e.SetCurrentLayer(e.GetCurrentLayerIndex());
}

void RefResizeCanvasToRect(CMangaEngine& e, const NRECT& rect) {
  e.SetCanvasSize(rect.width, rect.height);
  for (int i = 0; i < e.GetLayerCount(); ++i) e.GetLayer(i)->CropToRect(rect);
  for (int j = 0; j < e.GetSelectionCount(); ++j) e.GetSelection(j)->CropToRect(rect);
  e.SetCurrentLayer(e.GetCurrentLayerIndex());
}

// Objects turn about the canvas before it turns, as they are made to (their
// own code).
void TurnObject(CMangaVector& v, int code, int W, int H) {
  switch (code) {
    case 0:
      v.RotateCanvasCW90(W, H);
      break;
    case 1:
      v.RotateCanvasCCW90(W, H);
      break;
    case 2:
      v.MirrorCanvas(W, H);
      break;
    case 3:
      v.FlipCanvas(W, H);
      break;
    default:
      v.RotateCanvas180(W, H);
      break;
  }
}

void RefRotateCanvas(CMangaEngine& e, int code) {
  const int W = e.GetWidth(), H = e.GetHeight();
  for (int i = 0; i < e.GetLayerCount(); ++i) {
    CMangaLayer& l = *e.GetLayer(i);
    const int lw = l.GetWidth(), lh = l.GetHeight(), ox = l.GetOffsetX(), oy = l.GetOffsetY();
    if (l.IsRaster()) {
      static const auto offsets = [](int code, int W, int H, int lw, int lh, int ox, int oy,
                                     int& nx, int& ny) {
        switch (code) {
          case 0:
            nx = H - lh - oy, ny = ox;
            break;
          case 1:
            nx = oy, ny = W - lw - ox;
            break;
          case 2:
            nx = W - lw - ox, ny = oy;
            break;
          case 3:
            nx = ox, ny = H - lh - oy;
            break;
          default:
            nx = W - lw - ox, ny = H - lh - oy;
            break;
        }
      };
      int nx, ny;
      offsets(code, W, H, lw, lh, ox, oy, nx, ny);
      l.SetOffset(nx, ny);
    }
    switch (l.GetType()) {
      case kLayer32:
        RefRemapTiles(l.GetTile32(), code);
        l.GetMipmap32().SetSource(&l.GetTile32());
        break;
      case kLayer8:
        RefRemapTiles(l.GetTile8(), code);
        l.GetMipmap8().SetSource(&l.GetTile8());
        l.SetHalftoneFromProperties();
        break;
      case kLayer1:
        RefRemapTiles(l.GetTile1(), code);
        l.GetMipmap1().SetSource(&l.GetTile1());
        break;
      default:
        for (int k = 0; k < l.GetVectorList().GetCount(); ++k)
          TurnObject(*l.GetVectorList().GetItem(k), code, W, H);
        if (code <= 1) l.SetSize(lh, lw);
        RefRemapImage(l.GetVectorPreview(), code);
        break;
    }
    l.ResizeThumbnails();
    if (l.IsRaster())
      l.RefreshAll();  // pyramid, thumbnails and the screen of an 8bpp layer
    else
      l.UpdateThumbnail();
  }
  for (int j = 0; j < e.GetSelectionCount(); ++j) {
    CMangaSelect& s = *e.GetSelection(j);
    RefRemapTiles(s.GetMask(), code);
    s.GetMask().FreeEmptyTiles();
    s.GetAnts().Build(s.GetMask());
    s.GetMipmap().SetSource(&s.GetMask());
    s.ResizePreview();
    s.RebuildCaches();
  }
  if (code <= 1)
    e.SetCanvasSize(H, W);
  else
    e.SetCanvasSize(W, H);
  e.SetCurrentLayer(e.GetCurrentLayerIndex());
}

// ---------------------------------------------------------------- comparison

// Random documents through random whole-page operations, compared after
// each: resampling up and down, new canvas sizes at every anchor, and every
// turn and mirror.
TEST(DocumentTransformReference, RandomOperationsMatchThePlainRestatement) {
  std::mt19937 rng(1304);
  for (int doc = 0; doc < Rounds(5); ++doc) {
    Doc a, b;
    BuildRandomDocument(a.engine, rng);
    CloneDocument(a.engine, b.engine);
    for (int step = 0; step < 4; ++step) {
      std::string what;
      const int W = a.engine.GetWidth(), H = a.engine.GetHeight();
      switch (Rand(rng, 0, 3)) {
        case 0: {
          const int first = W * Rand(rng, 20, 180) / 100;
          const int second = Rand(rng, -3, 3);
          const int w = std::max(1, first + second);
          const int h = Chance(rng, 50) ? std::max(1, H * w / W) : Rand(rng, 1, 300);
          what = "resample to " + std::to_string(w) + "x" + std::to_string(h);
          EXPECT_TRUE(a.engine.ResampleDocument(w, h, nullptr));
          RefResample(b.engine, w, h);
          break;
        }
        case 1: {
          const int w = Rand(rng, 1, 400), h = Rand(rng, 1, 400), anchor = Rand(rng, 0, 8);
          what = "canvas " + std::to_string(w) + "x" + std::to_string(h) + " anchor " +
                 std::to_string(anchor);
          int x, y;
          RefAnchorOffset(W, H, w, h, anchor, x, y);
          int ix = -99, iy = -99;
          GetCanvasAnchorOffset(a.engine, w, h, anchor, ix, iy);
          EXPECT_EQ(ix, x);
          EXPECT_EQ(iy, y);
          EXPECT_TRUE(a.engine.ResizeCanvas(w, h, anchor, nullptr));
          RefResizeCanvasToRect(b.engine, NRECT(x, y, w, h));
          break;
        }
        default: {
          const int code = Rand(rng, 0, 4);
          what = "turn " + std::to_string(code);
          EXPECT_TRUE(a.engine.RotateCanvas(code, nullptr));
          RefRotateCanvas(b.engine, code);
          break;
        }
      }
      ExpectSameDocument(
          a.engine, b.engine,
          "doc " + std::to_string(doc) + " step " + std::to_string(step) + ": " + what);
      EXPECT_EQ(a.engine.GetMemoryUse(), b.engine.GetMemoryUse());
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A turn followed by its inverse gives back the document: every pixel,
// offset, size, mask and cache.
TEST(DocumentTransformReference, TurnPairsRestoreTheDocument) {
  std::mt19937 rng(1342);
  CompareOptions loose;
  loose.strictMasks = false;  // the masks lose their empty tiles on the way
  RandomDocOptions clean;
  clean.beyondEdge = false;  // turns clear what lay beyond the edges
  for (int doc = 0; doc < Rounds(3); ++doc) {
    Doc a, original;
    BuildRandomDocument(a.engine, rng, clean);
    CloneDocument(a.engine, original.engine);
    for (auto [first, second] :
         {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 2}, std::pair{3, 3}, std::pair{4, 4}}) {
      a.engine.RotateCanvas(first, nullptr);
      a.engine.RotateCanvas(second, nullptr);
      ExpectSameDocument(a.engine, original.engine,
                         "doc " + std::to_string(doc) + " turns " + std::to_string(first) + ", " +
                             std::to_string(second),
                         loose);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// Quarter turns and mirrors of tiled images of every depth against pixel by
// pixel writes, on random sparse images with data beyond their edges; the
// result holds nothing beyond its own edges, so pyramids built from it match
// those of the written image.
template <class TTile>
void ExpectRemapsMatchWrites(std::mt19937& rng, int rounds) {
  for (int round = 0; round < rounds; ++round) {
    int w = Rand(rng, 1, 420), h = Rand(rng, 1, 420);
    if (Chance(rng, 20)) w = 128 * Rand(rng, 1, 3);
    if (Chance(rng, 20)) h = 128 * Rand(rng, 1, 3);
    for (int code = 0; code <= 4; ++code) {
      SCOPED_TRACE(::testing::Message()
                   << "round " << round << " code " << code << " " << w << "x" << h);
      TTile image, expected;
      image.Resize(w, h);
      FillRandom(image, rng);
      expected.Assign(image);
      RefRemapTiles(expected, code);
      static const TRemap kMaps[] = {TRemap::kCW90, TRemap::kCCW90, TRemap::kMirrorX,
                                     TRemap::kMirrorY, TRemap::k180};
      RemapTiles(image, kMaps[code], nullptr);
      ASSERT_TRUE(SameTiles(image, expected, true));
      for (int r = 0; r < image.TileRows(); ++r)
        for (int c = 0; c < image.TileCols(); ++c) {
          const auto* tile = image.GetTile(c, r);
          for (int y = 0; tile && y < 128; ++y)
            for (int x = 0; x < 128; ++x)
              if (c * 128 + x >= image.Width() || r * 128 + y >= image.Height()) {
                ASSERT_EQ(TTile::Depth::Get(*tile, x, y), 0)
                    << "beyond the edge at tile " << c << "," << r << " " << x << "," << y;
              }
        }
    }
  }
}

TEST(DocumentTransformReference, TiledRemapsMatchPixelWrites) {
  std::mt19937 rng(103);
  ExpectRemapsMatchWrites<CImageTile32>(rng, Rounds(6));
  ExpectRemapsMatchWrites<CImageTile8>(rng, Rounds(6));
  ExpectRemapsMatchWrites<CImageTile1>(rng, Rounds(6));
}

// A page whose width and height are odd and whose edge tiles carried data
// beyond the edge: after a turn, the pyramid built from the turned layer is
// the pyramid of a layer written pixel by pixel. Reused tiles must come
// clean beyond the image edge, since the reductions read there.
TEST(DocumentTransformReference, TurnedEdgeTilesLeaveNothingBeyondTheEdge) {
  for (int code = 0; code <= 4; ++code) {
    SCOPED_TRACE(code);
    Doc a, b;
    a.engine.NewCanvas(201, 131, kLayer8);
    CImageTile8& tiles = a.engine.GetLayer(0)->GetTile8();
    for (int r = 0; r < tiles.TileRows(); ++r)
      for (int c = 0; c < tiles.TileCols(); ++c) tiles.GetOrCreateTile(c, r)->Fill(200);
    a.engine.GetLayer(0)->RefreshAll();
    CloneDocument(a.engine, b.engine);
    a.engine.RotateCanvas(code, nullptr);
    RefRotateCanvas(b.engine, code);
    EXPECT_TRUE(SameLevels(a.engine.GetLayer(0)->GetMipmap8(), b.engine.GetLayer(0)->GetMipmap8()));
  }
}

}  // namespace
}  // namespace gesk
