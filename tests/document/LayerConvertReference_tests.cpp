// The 32 to 8 bpp conversion against the plain per-pixel reading of it:
// every pixel of the layer blended by its alpha onto an empty value store
// through the store's own pixel calls, on random sparse layers of any size,
// compared tile by tile (which tiles exist, and every byte), with one
// progress report per row of the canvas.

#include <gtest/gtest.h>

#include <string>

#include "image/PixelValue.h"
#include "support/DocumentFixture.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_doc::Doc;

uint32_t RandomPixel(refrandom::Rng& rng) {
  static const int alphas[] = {0, 1, 2, 127, 128, 254, 255};
  const int a = rng.Chance(0.5) ? alphas[rng.Int(0, 6)] : rng.Int(0, 255);
  const uint32_t rgb = rng.Chance(0.15)   ? 0xFFFFFFu
                       : rng.Chance(0.1)  ? 0xFEFEFEu
                       : rng.Chance(0.05) ? 0u
                                          : uint32_t(rng.Int(0, 0xFFFFFF));
  return uint32_t(a) << 24 | rgb;
}

// Tiles missing, of one pixel, white or clear only, faint, or noise; the
// bytes past the canvas's edge hold noise too.
void RandomLayer(refrandom::Rng& rng, CImageTile32& pixels) {
  for (int r = 0; r < pixels.TileRows(); ++r)
    for (int c = 0; c < pixels.TileCols(); ++c) {
      const int kind = rng.Int(0, 5);
      if (kind == 0) continue;
      CImage32* tile = pixels.GetOrCreateTile(c, r);
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x) {
          uint32_t p = 0;
          if (kind == 2) p = rng.Chance(0.5) ? 0xFFFFFFFFu : 0x00123456u;
          if (kind == 3) p = rng.Chance(0.01) ? 0x01FEFEFEu : 0x00FFFFFFu;
          if (kind >= 4) p = RandomPixel(rng);
          tile->RowAddress(y)[x] = p;
        }
      if (kind == 1) tile->RowAddress(rng.Int(0, 127))[rng.Int(0, 127)] = RandomPixel(rng);
    }
}

std::string TileDiff(const CImageTile8& want, const CImageTile8& got) {
  if (want.Width() != got.Width() || want.Height() != got.Height()) return "size";
  for (int r = 0; r < want.TileRows(); ++r)
    for (int c = 0; c < want.TileCols(); ++c) {
      const CImage8* a = want.TileSlot(c, r);
      const CImage8* b = got.TileSlot(c, r);
      const std::string at = "tile " + std::to_string(c) + "," + std::to_string(r);
      if (!a != !b) return at + (a ? " missing" : " extra");
      if (!a) continue;
      for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
          if (a->RowAddress(y)[x] != b->RowAddress(y)[x])
            return at + " pixel " + std::to_string(x) + "," + std::to_string(y) + " want " +
                   std::to_string(a->RowAddress(y)[x]) + " got " +
                   std::to_string(b->RowAddress(y)[x]);
    }
  return "";
}

TEST(LayerConvertReference, GrayFromColourIsEachPixelsDarknessBlendedOntoNothing) {
  refrandom::Rng rng(3801);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 420), h = rng.Int(1, 300);
    Doc d;
    d.engine.NewCanvas(w, h, kLayer32);
    CMangaLayer* layer = d.engine.GetLayer(0);
    RandomLayer(rng, layer->GetTile32());

    CImageTile8 want;
    want.Resize(w, h);
    const CImageTile32& pixels = layer->GetTile32();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = pixels.GetPixel(x, y);
        const int dark = 255 - LumaOfPixel(p);
        if ((p >> 24) > 0 && dark > 0) want.BlendPixel(x, y, uint8_t(dark), uint8_t(p >> 24));
      }

    testing_doc::ReshapeWatch watch(d.engine);
    d.engine.ConvertToGray(false, &testing_doc::ReshapeWatch::Report);
    ASSERT_EQ(layer->GetType(), kLayer8);
    ASSERT_EQ(TileDiff(want, layer->GetTile8()), "") << "case " << c << " " << w << "x" << h;
    EXPECT_FALSE(layer->GetTile32().HasAnyTile());
    EXPECT_EQ(watch.Reports(), h) << "case " << c;
    EXPECT_EQ(watch.ReshapingReports(), h);
  }
}

}  // namespace
}  // namespace gesk
