// A plain second reading of how a printed page is laid out: where the picture
// lands, which picture pixel every printer dot of a band shows at another
// resolution, and the whole page as the band loop sends it, compared with the
// fast code on seeded random pictures and pages.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "image/ScaledTileBlit.h"
#include "ops/PrintBands.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

TPrintPlacement RefPlace(int w, int h, int dpi, const TPrintPage& page, int position) {
  TPrintPlacement p;
  p.scale = double(page.dpiX) / double(dpi);
  p.width = int(std::lround(w * p.scale));
  p.height = int(std::lround(h * p.scale));
  p.x = page.offsetX;
  p.y = page.offsetY;
  if (position == 1) {
    p.x = page.printableWidth / 2 - p.width / 2;
    p.y = page.printableHeight / 2 - p.height / 2;
  }
  return p;
}

// The whole source drawn scaled into (dx, dy, dw, dh) of the target: the
// rectangles clipped as scaled blits clip them, then 16.16 steps rounded,
// target rows from round(top) to round(bottom) - 1, each taking the source
// row its position reaches. Only opaque source pixels are written; pixels
// outside the source or transparent leave the target as it was.
void RefScaledWhole(CImage32& target, double dx, double dy, double dw, double dh,
                    const CImage32& source, bool subPixel = false) {
  const double SW = source.Width(), SH = source.Height();
  const double TW = target.Width(), TH = target.Height();
  double sx = 0, sy = 0, sw = SW, sh = SH;
  const double rx = dw / sw, ry = dh / sh;
  if (dx < 0) {
    const double u = -dx / rx;
    sx += u, sw -= u, dx = 0;
  }
  if (dy < 0) {
    const double u = -dy / ry;
    sy += u, sh -= u, dy = 0;
  }
  if (sx + sw > SW) sw = SW - sx;
  if (sy + sh > SH) sh = SH - sy;
  if (rx * sw + dx > TW) sw -= (rx * sw + dx - TW) / rx;
  if (ry * sh + dy > TH) sh -= (ry * sh + dy - TH) / ry;
  sw = std::ceil(sw), sh = std::ceil(sh);
  if (sw + sx <= 0 || sh + sy <= 0 || SW <= sx || SH <= sy || sw <= 0 || sh <= 0 || dw <= 0 ||
      dh <= 0)
    return;
  dx = std::max(0.0, dx - rx * (sx - std::trunc(sx)));
  dy = std::max(0.0, dy - ry * (sy - std::trunc(sy)));
  const int64_t xStep = std::llround(65536.0 / rx), yStep = std::llround(65536.0 / ry);
  const int64_t bias = subPixel ? 512 : 0;
  const int64_t x16 = std::llround(sx * 65536.0) + bias;
  int64_t y16 = std::llround(sy * 65536.0) + bias;
  for (int64_t ty = std::llround(dy); ty < std::llround(dy + dh); ++ty, y16 += yStep) {
    const int64_t row = y16 >> 16;
    if (ty < 0 || ty >= TH || row >= SH) continue;
    int64_t pos = x16;
    for (int64_t tx = std::llround(dx); tx < std::llround(dx + dw); ++tx, pos += xStep) {
      const int64_t col = pos >> 16;
      if (tx < 0 || tx >= TW || col >= SW) continue;
      const uint32_t v = source.GetPixel(int(col), int(row));
      if ((v >> 24) == 0xFF) target.SetPixel(int(tx), int(ty), v);
    }
  }
}

CImage32 RandomPicture(refrandom::Rng& rng, int w, int h) {
  CImage32 image(w, h);
  const int mode = rng.Int(0, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = kWhite;
      if (mode == 0 || (mode == 1 && (x / 5 + y / 3) % 4 == 0) || (mode == 2 && y > h / 2))
        v = 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
      image.SetPixel(x, y, v);
    }
  return image;
}

TEST(PrintBandsReference, PlacementMatchesOnRandomPages) {
  refrandom::Rng rng(3501);
  for (int n = 0; n < refrandom::Cases(2000); ++n) {
    TPrintPage page;
    page.dpiX = rng.Int(72, 1200);
    page.offsetX = rng.Int(0, 300);
    page.offsetY = rng.Int(0, 300);
    page.printableWidth = rng.Int(1, 8000);
    page.printableHeight = rng.Int(1, 8000);
    const int w = rng.Int(1, 6000), h = rng.Int(1, 6000), dpi = rng.Int(10, 1200);
    const int position = rng.Int(0, 1);
    const TPrintPlacement want = RefPlace(w, h, dpi, page, position);
    const TPrintPlacement got = PlacePrint(w, h, dpi, page, position);
    ASSERT_EQ(got.scale, want.scale);
    ASSERT_EQ(got.width, want.width) << w << " " << dpi << " " << page.dpiX;
    ASSERT_EQ(got.height, want.height);
    ASSERT_EQ(got.x, want.x);
    ASSERT_EQ(got.y, want.y);
  }
}

// The band loop's draw: the whole picture into a 256-line white band at
// (x0, y0 - 256 i), scaled to the printed size.
TEST(PrintBandsReference, BandDrawPicksTheSamePixels) {
  refrandom::Rng rng(3502);
  int differing = 0, cases = 0;
  for (int n = 0; n < refrandom::Cases(400); ++n) {
    const int sw = rng.Int(1, 90), sh = rng.Int(1, 90);
    const CImage32 picture = RandomPicture(rng, sw, sh);
    CImageTile32 tiles;
    ASSERT_TRUE(tiles.Resize(sw, sh));
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x) tiles.SetPixel(x, y, picture.GetPixel(x, y));
    const double first = double(rng.Int(72, 1200));
    const double second = double(rng.Int(72, 1200));
    const double scale = first / second;
    const int bandW = rng.Int(1, 300);
    const int x0 = rng.Int(-60, 200), y0 = rng.Int(-300, 600);
    const int band = rng.Int(0, 4);
    CImage32 want(bandW, 256), got(bandW, 256);
    want.Fill(kWhite);
    got.Fill(kWhite);
    const double tx = x0, ty = double(y0) - 256.0 * band, tw = sw * scale, th = sh * scale;
    const bool subPixel = rng.Chance(0.25);
    RefScaledWhole(want, tx, ty, tw, th, picture, subPixel);
    TBltParam32 param;
    param.kind = 6;
    param.subPixel = subPixel ? 1 : 0;
    ScaledBlitTile32Whole(param, got, tx, ty, tw, th, tiles);
    ++cases;
    bool same = true;
    for (int y = 0; y < 256 && same; ++y)
      for (int x = 0; x < bandW && same; ++x) same = want.GetPixel(x, y) == got.GetPixel(x, y);
    if (!same) {
      ++differing;
      if (differing <= 5) {
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < bandW; ++x)
            if (want.GetPixel(x, y) != got.GetPixel(x, y)) {
              ADD_FAILURE() << "shift " << subPixel << " picture " << sw << "x" << sh << " scale "
                            << scale << " at " << tx << "," << ty << " band " << bandW << ": dot "
                            << x << "," << y << " want " << std::hex << want.GetPixel(x, y)
                            << " got " << got.GetPixel(x, y);
              y = 256;
              break;
            }
      }
    }
  }
  EXPECT_EQ(differing, 0) << "of " << cases;
}

// The page as a printer receives it: bands (or strips at the same
// resolution) laid at their dots, white where nothing was sent.
class CPage : public IPrintTarget {
 public:
  CPage(int w, int h) : page(w, h) { page.Fill(kWhite); }
  bool BeginDoc() override { return true; }
  void DrawBand(int32_t x, int32_t y, const CImage32& band) override {
    ++bands;
    for (int by = 0; by < band.Height(); ++by)
      for (int bx = 0; bx < band.Width(); ++bx) {
        const int px = x + bx, py = y + by;
        if (px >= 0 && py >= 0 && px < page.Width() && py < page.Height())
          page.SetPixel(px, py, band.GetPixel(bx, by));
      }
  }
  void EndDoc() override {}
  CImage32 page;
  int bands = 0;
};

TEST(PrintBandsReference, WholePagesMatchTheBandRule) {
  refrandom::Rng rng(3503);
  for (int n = 0; n < refrandom::Cases(24); ++n) {
    TPrintPage page;
    page.dpiX = rng.Chance(0.5) ? 600 : rng.Int(100, 700);
    page.offsetX = rng.Int(0, 40);
    page.offsetY = rng.Int(0, 40);
    page.printableWidth = rng.Int(50, 700);
    page.printableHeight = rng.Int(50, 1100);
    const int w = rng.Int(1, 300), h = rng.Int(1, 700);
    const int dpi = rng.Chance(0.4) ? page.dpiX : rng.Int(72, 800);
    const int position = rng.Int(0, 1);
    const CImage32 picture = RandomPicture(rng, w, h);
    CMangaSystem system;
    CMangaEngine engine{nullptr, &system};
    ASSERT_TRUE(engine.CreateFromBitmap32(picture));
    engine.SetDpi(dpi);
    CPage got(page.printableWidth + 2 * page.offsetX, page.printableHeight + 2 * page.offsetY);
    ASSERT_TRUE(PrintDocument(got, engine, page, position, nullptr));

    // The reference page, band by band as described: same resolution puts
    // the picture unscaled at the origin, others draw it scaled into
    // printable-width bands laid from the top.
    const TPrintPlacement at = RefPlace(w, h, dpi, page, position);
    CImage32 want(got.page.Width(), got.page.Height());
    want.Fill(kWhite);
    if (page.dpiX == dpi) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int px = at.x + x, py = at.y + y;
          if (px >= 0 && py >= 0 && px < want.Width() && py < want.Height())
            want.SetPixel(px, py, picture.GetPixel(x, y));
        }
    } else {
      for (int i = 0; i <= page.printableHeight / 256; ++i) {
        CImage32 band(page.printableWidth, 256);
        band.Fill(kWhite);
        RefScaledWhole(band, at.x, double(at.y) - 256.0 * i, w * at.scale, h * at.scale, picture);
        for (int y = 0; y < 256; ++y)
          for (int x = 0; x < band.Width(); ++x)
            if (256 * i + y < want.Height()) want.SetPixel(x, 256 * i + y, band.GetPixel(x, y));
      }
    }
    int mismatches = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < want.Height(); ++y)
      for (int x = 0; x < want.Width(); ++x)
        if (want.GetPixel(x, y) != got.page.GetPixel(x, y)) {
          if (mismatches++ == 0) firstX = x, firstY = y;
        }
    EXPECT_EQ(mismatches, 0) << "case " << n << ": " << w << "x" << h << " at " << dpi << " dpi on "
                             << page.dpiX << " dpi, position " << position << ", placed " << at.x
                             << "," << at.y << " first dot " << firstX << "," << firstY;
  }
}

}  // namespace
}  // namespace gesk
