// The 8-bit, 1-bit and screened 1-bit mask painters against a plain per-pixel reading:
// the rect they return, every pixel and every tile of the layer afterwards,
// and the undo step that puts the layer back, over random coverages,
// selections, layer offsets, colours and layer contents.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document/MangaUndo.h"
#include "filters/HalftoneData.h"
#include "support/DocumentFixture.h"

namespace gesk {
namespace {

using testing_doc::Doc;

constexpr int kW = 300, kH = 260;

int Div255(int t) { return (t + 1 + ((t + 1) >> 8)) >> 8; }

// Random blobs of random values, sometimes none at all.
void Blobs(CImageTile8& image, std::mt19937& rng, int most) {
  const int n = int(rng() % uint32_t(most + 1));
  for (int k = 0; k < n; ++k) {
    const int x = int(rng() % kW), y = int(rng() % kH);
    const int w = 1 + int(rng() % 120), h = 1 + int(rng() % 120);
    const int v = (rng() % 3 == 0) ? 255 : int(rng() % 256);
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx)
        image.SetPixel(xx, yy, uint8_t((rng() % 4 == 0) ? rng() % 256 : v));
  }
}

// Some missing cells become present tiles of zeros, which read as nothing
// but are freed only where a painter looks for empty tiles.
template <class TTiles>
void ZeroTiles(TTiles& image, std::mt19937& rng) {
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col)
      if (!image.GetTile(col, row) && rng() % 2) image.GetOrCreateTile(col, row);
}

// The common frame: the coverage's tile bounds in layer space, cut to the
// selection's when the selection has tiles.
NRECT ExpectedRect(const CImageTile8& coverage, const CImageTile8& mask, int ox, int oy) {
  NRECT bounds = coverage.GetTileBounds();
  if (bounds.IsEmpty()) return NRECT();  // nothing to paint
  NRECT result(bounds.x - ox, bounds.y - oy, bounds.width, bounds.height);
  if (mask.HasAnyTile()) {
    const NRECT m = mask.GetTileBounds();
    NRECT cut;
    cut.Intersect(result, NRECT(m.x - ox, m.y - oy, m.width, m.height));
    result = cut;
  }
  return result;
}

// Calls paint(canvas x, canvas y, layer x, layer y) for every pixel the
// painter reaches.
template <class F>
void ForPainted(const CImageTile8& coverage, int layerW, int layerH, int ox, int oy, F paint) {
  const NRECT b = coverage.GetTileBounds();
  for (int y = b.y; y < b.y + b.height; ++y)
    for (int x = b.x; x < b.x + b.width; ++x) {
      if (x < 0 || y < 0 || x >= coverage.Width() || y >= coverage.Height()) continue;
      const int lx = x - ox, ly = y - oy;
      if (lx < 0 || ly < 0 || lx >= layerW || ly >= layerH) continue;
      paint(x, y, lx, ly);
    }
}

// Tiles of the painted rect (grown to the tile grid) that hold only zeros
// are freed; the others keep their presence.
template <class TTiles, class IsEmpty>
void FreeEmptyInRect(TTiles& image, const CImageTile8& coverage, int ox, int oy, IsEmpty empty) {
  // Even without coverage tiles: the empty bounds moved by the offset still
  // name the cell they fall in.
  const NRECT b = coverage.GetTileBounds();
  NRECT r(b.x - ox, b.y - oy, b.width, b.height);
  r.AlignToGrid(128);
  for (int row = 0; row < image.TileRows(); ++row)
    for (int col = 0; col < image.TileCols(); ++col) {
      const int x = col * 128, y = row * 128;
      const bool meets = x < r.x + r.width && x + 128 > r.x && y < r.y + r.height && y + 128 > r.y;
      if (meets && image.GetTile(col, row) && empty(*image.GetTile(col, row)))
        image.FreeTile(col, row);
    }
}

template <class TTiles>
::testing::AssertionResult Same(const TTiles& a, const TTiles& b, bool pixelsOnly = false) {
  for (int row = 0; row < (pixelsOnly ? 0 : a.TileRows()); ++row)
    for (int col = 0; col < a.TileCols(); ++col)
      if ((a.GetTile(col, row) == nullptr) != (b.GetTile(col, row) == nullptr))
        return ::testing::AssertionFailure()
               << "tile " << col << "," << row << " present " << (a.GetTile(col, row) != nullptr)
               << " against " << (b.GetTile(col, row) != nullptr);
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": " << int(a.GetPixel(x, y)) << " against "
               << int(b.GetPixel(x, y));
  return ::testing::AssertionSuccess();
}

struct TScene {
  Doc d;
  CMangaUndo undo;
  CImageTile8 coverage;
  uint32_t colour = 0;
  int ox = 0, oy = 0;

  TScene(int kind, std::mt19937& rng) {
    d.engine.NewCanvas(kW, kH, kind);
    coverage.Resize(kW, kH);
    Blobs(coverage, rng, 3);
    if (rng() % 2) Blobs(d.engine.GetSelection(0)->GetMask(), rng, 2);
    if (rng() % 2) {
      ox = int(rng() % 161) - 80;
      oy = int(rng() % 161) - 80;
    }
    d.engine.GetLayer(0)->SetOffset(ox, oy);
    const uint32_t greys[] = {0x00, 0x7F, 0x80, 0xFF};
    const uint32_t g = greys[rng() % 4];
    colour = (rng() % 2) ? (0xFF000000u | (g << 16) | (g << 8) | g) : (0xFF000000u | rng());
  }
  CImageTile8& Mask() { return d.engine.GetSelection(0)->GetMask(); }

  // The painter's rect, the layer against the expected one, the undo step
  // recorded when the rect is not empty, and the layer's pixels after undo.
  template <class TTiles>
  ::testing::AssertionResult PaintedAsExpected(const NRECT& got, TTiles& layer,
                                               const TTiles& expected, const TTiles& before) {
    const NRECT want = ExpectedRect(coverage, Mask(), ox, oy);
    const NRECT b = coverage.GetTileBounds();
    const auto failure = [&]() {
      return ::testing::AssertionFailure() << (Mask().HasAnyTile() ? "masked, " : "") << "offset "
                                           << ox << "," << oy << ", coverage tiles " << b.x << ","
                                           << b.y << "," << b.width << "," << b.height << ": ";
    };
    if (got != want) return failure() << "rect " << got.x << "," << got.y << "," << got.width;
    if (auto same = Same(layer, expected); !same) return failure() << same.message();
    if (undo.GetCount() != (want.IsEmpty() ? 0 : 1)) return failure() << "undo count";
    undo.UndoRedo(0, d.engine, nullptr);
    // A zero tile outside the selection that the paint freed stays freed.
    if (auto same = Same(layer, before, true); !same)
      return failure() << "undone: " << same.message();
    return ::testing::AssertionSuccess();
  }
};

template <class TTiles>
void CopyTiles(const TTiles& from, TTiles& to) {
  to.Resize(from.Width(), from.Height());
  to.Assign(from);
}

TEST(MaskPaintReference, GrayPainterFollowsThePlainReading) {
  std::mt19937 rng(102);
  for (int i = 0; i < 30; ++i) {
    TScene s(kLayer8, rng);
    CImageTile8& layer = s.d.engine.GetLayer(0)->GetTile8();
    Blobs(layer, rng, 2);
    ZeroTiles(layer, rng);
    CImageTile8 before, expected;
    CopyTiles(layer, before);
    CopyTiles(layer, expected);

    const int r = int((s.colour >> 16) & 0xFF), g = int((s.colour >> 8) & 0xFF),
              b = int(s.colour & 0xFF);
    const int paint = 255 - (r + g + b) / 3;
    const bool masked = s.Mask().HasAnyTile();
    ForPainted(s.coverage, layer.Width(), layer.Height(), s.ox, s.oy,
               [&](int x, int y, int lx, int ly) {
                 const int v = s.coverage.GetPixel(x, y);
                 int d = expected.GetPixel(lx, ly);
                 if (!masked) {
                   if (v == 0) return;
                   d = v == 255 ? paint : Div255((255 - v) * d + paint * v);
                 } else {
                   const int m = s.Mask().GetPixel(x, y);
                   if (v == 0 || m == 0) return;
                   int a = v;
                   if (m != 255) a = a * m / 255;
                   d = (v == 255 && a == 255) ? paint : (a * paint + (255 - a) * d) / 255;
                 }
                 expected.SetPixel(lx, ly, uint8_t(d));
               });
    FreeEmptyInRect(expected, s.coverage, s.ox, s.oy,
                    [](const CImage8& t) { return t.IsAllZero(); });

    const NRECT got = CMangaCore::PaintMask8(s.colour, s.coverage, s.d.engine, s.undo, "Fill");
    ASSERT_TRUE(s.PaintedAsExpected(got, layer, expected, before)) << "case " << i;
  }
}

// Plain ink where the coverage reaches half, or ink through a screen of 70
// lines at 600 dpi wherever the screen inks the coverage's value.
TEST(MaskPaintReference, InkPaintersFollowThePlainReading) {
  std::mt19937 rng(103);
  CHalftoneData screen;
  screen.Setup(1, 70.0, 600);
  int screenInk = 0;  // pixels the screen inked, so the run means something
  for (int i = 0; i < 40; ++i) {
    const bool screened = i % 2 == 1;
    TScene s(kLayer1, rng);
    CImageTile1& layer = s.d.engine.GetLayer(0)->GetTile1();
    for (int k = 0; k < 3; ++k) {
      const int x = int(rng() % kW), y = int(rng() % kH);
      for (int yy = y; yy < y + 90; ++yy)
        for (int xx = x; xx < x + 90; ++xx) layer.SetPixel(xx, yy, (rng() % 3) != 0);
    }
    ZeroTiles(layer, rng);
    CImageTile1 before, expected;
    CopyTiles(layer, before);
    CopyTiles(layer, expected);

    const int r = int((s.colour >> 16) & 0xFF), g = int((s.colour >> 8) & 0xFF),
              b = int(s.colour & 0xFF);
    const int ink = (19595 * r + 38469 * g + 7471 * b) / 65535 < 128 ? 1 : 0;
    const bool masked = s.Mask().HasAnyTile();
    ForPainted(s.coverage, layer.Width(), layer.Height(), s.ox, s.oy,
               [&](int x, int y, int lx, int ly) {
                 const int v = s.coverage.GetPixel(x, y);
                 if (screened ? screen.IsPixelOn(x, y, v) == 0 : v < 128) return;
                 screenInk += screened ? 1 : 0;
                 if (masked && s.Mask().GetPixel(x, y) < 128) return;
                 expected.SetPixel(lx, ly, uint8_t(ink));
               });
    FreeEmptyInRect(expected, s.coverage, s.ox, s.oy, [](const CImage1& t) {
      int bit;
      return t.IsUniform(bit) && bit == 0;
    });

    const NRECT got =
        screened ? CMangaCore::PaintMaskHalftone1(s.colour, s.coverage, 70, 600, s.d.engine, s.undo,
                                                  "Fill")
                 : CMangaCore::PaintMask1(s.colour, s.coverage, s.d.engine, s.undo, "Fill");
    ASSERT_TRUE(s.PaintedAsExpected(got, layer, expected, before))
        << "case " << i << (screened ? " screened" : "");
  }
  EXPECT_GT(screenInk, 1000);
}

}  // namespace
}  // namespace gesk
