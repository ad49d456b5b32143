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

#include "image/TileMirror.h"
#include "ops/LayerMorph.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

template <class Tiles>
using Pixels = std::vector<typename Tiles::Pixel>;

template <class Tiles>
Pixels<Tiles> ReadAll(const Tiles& image) {
  Pixels<Tiles> p;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) p.push_back(image.GetPixel(x, y));
  return p;
}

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
  const int shapes = rng.Int(0, 6);
  for (int s = 0; s < shapes; ++s) {
    const int kind = rng.Int(0, 3);
    if (kind == 0) {
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
      image.SetPixel(x, y, 1);
    } else if (kind == 1 || kind == 2) {
      const int x0 = rng.Int(-20, w - 1), y0 = rng.Int(-20, h - 1);
      const int x1 = x0 + rng.Int(0, kind == 1 ? 300 : 3),
                y1 = y0 + rng.Int(0, kind == 1 ? 3 : 300);
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) image.SetPixel(x, y, 1);
    } else {
      const int c = rng.Int(0, image.TileCols() - 1), r = rng.Int(0, image.TileRows() - 1);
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

std::vector<uint8_t> SquareMorph(const std::vector<uint8_t>& in, int w, int h, int n, bool dilate) {
  std::vector<uint8_t> out(in.size());
  // Row-wise then column-wise prefix sums make the plain window count cheap
  // enough for radii of hundreds; the window itself is the plain one.
  std::vector<int> sum(size_t(w + 1) * (h + 1), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      sum[size_t(y + 1) * (w + 1) + x + 1] =
          in[size_t(y) * w + x] + sum[size_t(y) * (w + 1) + x + 1] +
          sum[size_t(y + 1) * (w + 1) + x] - sum[size_t(y) * (w + 1) + x];
  const auto count = [&](int x0, int y0, int x1, int y1) {  // inclusive, clipped
    x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, w - 1), y1 = std::min(y1, h - 1);
    return sum[size_t(y1 + 1) * (w + 1) + x1 + 1] - sum[size_t(y0) * (w + 1) + x1 + 1] -
           sum[size_t(y1 + 1) * (w + 1) + x0] + sum[size_t(y0) * (w + 1) + x0];
  };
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
    ASSERT_TRUE(dilate ? DilateMask1(image, n, nullptr) : ErodeMask1(image, n, nullptr));
    const auto got = ReadAll(image);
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
  else
    return typename Tiles::Pixel(uint32_t(rng.Int(0, 0xFFFF)) << 16 | uint32_t(rng.Int(0, 0xFFFF)));
}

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
    const bool whole = rng.Chance(0.2), vertical = rng.Chance(0.5);
    int rx = 0, ry = 0, rw = w, rh = h;
    if (!whole) {  // rects inside, across and beyond the edges
      rx = rng.Int(-150, w + 20), ry = rng.Int(-150, h + 20);
      rw = rng.Int(0, w + 200), rh = rng.Int(0, h + 200);
    }
    const auto before = ReadAll(image);
    const auto tilesBefore = PresentTiles(image);
    const auto at = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < w && y < h ? before[size_t(y) * w + x]
                                                : typename Tiles::Pixel(0);
    };
    auto want = before;
    for (int j = 0; j < rh; ++j)
      for (int i = 0; i < rw; ++i) {
        const int dx = vertical ? rx + i : rx + rw - 1 - i,
                  dy = vertical ? ry + rh - 1 - j : ry + j;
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
      if (tilesBefore.count({c, r})) continue;
      bool any = false;
      for (int y = r * 128; y < std::min(h, r * 128 + 128) && !any; ++y)
        for (int x = c * 128; x < std::min(w, c * 128 + 128) && !any; ++x)
          any = want[size_t(y) * w + x] != 0;
      EXPECT_TRUE(any) << "empty tile (" << c << ", " << r << ") created in case " << k;
    }
  }
}

TEST(TileMirrorReference, RectsAndWholeImagesAtEveryDepthEqualThePlainTurn) {
  MirrorAgainstPlain<CImageTile32>(11);
  MirrorAgainstPlain<CImageTile8>(12);
  MirrorAgainstPlain<CImageTile1>(13);
}

}  // namespace
}  // namespace gesk
