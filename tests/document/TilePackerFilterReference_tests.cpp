// Snapshots that keep only some tile cells (the cells a stroke changed)
// against a plain reading: the record count is the number of kept cells,
// the records are those of the unfiltered stream for exactly those cells in
// the same order, and unpacking rewrites those cells and nothing else.
// Then damaged streams: every unpack must end cleanly, never read or write
// outside the stream or a tile.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/LittleEndian.h"
#include "base/Parallel.h"
#include "document/TilePacker.h"
#include "tests/document/TilePackerReference.h"
#include "tests/support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// The records of `rect` kept by `keep`, in grid order, after their count.
template <class TTiles>
std::vector<uint8_t> PackKept(const TTiles& image, NRECT rect, int mode,
                              const std::vector<std::vector<bool>>& keep, int kc0, int kr0) {
  // Each cell's record cut from the unfiltered stream of that one cell.
  NRECT grid = rect;
  grid.AlignToGridXY(128, 128);
  grid.DivideBy(128);
  std::vector<uint8_t> out;
  packref::Put32(out, 0);
  uint32_t count = 0;
  for (int r = grid.y; r < grid.y + grid.height; ++r)
    for (int c = grid.x; c < grid.x + grid.width; ++c) {
      if (!keep[size_t(r - kr0)][size_t(c - kc0)]) continue;
      const std::vector<uint8_t> one = packref::Pack(image, NRECT(c * 128, r * 128, 1, 1), mode);
      out.insert(out.end(), one.begin() + 4, one.end());
      ++count;
    }
  for (int i = 0; i < 4; ++i) out[size_t(i)] = uint8_t(count >> (8 * i));
  return out;
}

// Random tiles: missing, zero, one value, one value but a byte, sparse
// noise, dense noise (1-bit tiles also all ink and all paper).
template <class TTiles>
void Scatter(TTiles& image, Rng& rng, int density) {
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c) {
      if (rng.Int(0, 9) >= density) continue;
      auto* tile = image.GetOrCreateTile(c, r);
      uint8_t* bits = tile->Bits();
      const size_t n = size_t(tile->Stride()) * tile->Height();
      const uint8_t v = rng.Chance(0.3) ? 0xFF : uint8_t(rng.Int(0, 255));
      switch (rng.Int(0, 4)) {
        case 0:
          std::fill(bits, bits + n, 0);
          break;
        case 1:
          std::fill(bits, bits + n, v);
          break;
        case 2:
          std::fill(bits, bits + n, v);
          bits[size_t(rng.Int(0, int(n) - 1))] ^= 0x21;
          break;
        case 3:
          std::fill(bits, bits + n, 0);
          for (int k = 0; k < 40; ++k)
            bits[size_t(rng.Int(0, int(n) - 1))] = uint8_t(rng.Int(0, 255));
          break;
        default:
          for (size_t i = 0; i < n; ++i) bits[i] = uint8_t(rng.Int(0, 255));
      }
    }
}

template <class TTiles>
void CompareFiltered(uint32_t seed, int cases) {
  Rng rng(seed);
  for (int i = 0; i < cases; ++i) {
    const int w = rng.Int(1, 700), h = rng.Int(1, 500);
    TTiles image;
    ASSERT_TRUE(image.Resize(w, h));
    Scatter(image, rng, rng.Chance(0.5) ? 2 : 9);
    const int rectX = rng.Int(-200, w);
    const int rectY = rng.Int(-200, h);
    const int rectW = rng.Int(0, w + 300);
    const int rectH = rng.Int(0, h + 300);
    const NRECT rect(rectX, rectY, rectW, rectH);
    const int mode = std::vector<int>{kPackStored, kPackLz4, kPackSnappy}[size_t(rng.Int(0, 2))];

    // The kept cells over the rect's grid and one cell around it, so a
    // filter that says yes outside the rect is seen to be ignored there.
    NRECT grid = rect;
    grid.AlignToGridXY(128, 128);
    grid.DivideBy(128);
    const int kc0 = grid.x - 1, kr0 = grid.y - 1;
    const double p = std::vector<double>{0.0, 0.2, 0.7, 1.0}[size_t(rng.Int(0, 3))];
    std::vector<std::vector<bool>> keep(size_t(grid.height + 2),
                                        std::vector<bool>(size_t(grid.width + 2)));
    for (auto& row : keep)
      for (size_t k = 0; k < row.size(); ++k) row[k] = rng.Chance(p);
    const TCellFilter only = [&](int32_t c, int32_t r) {
      const int kr = r - kr0, kc = c - kc0;
      if (kr < 0 || kc < 0 || kr >= int(keep.size()) || kc >= int(keep[0].size())) return true;
      return bool(keep[size_t(kr)][size_t(kc)]);
    };
    std::vector<std::vector<bool>> inside(keep.size(), std::vector<bool>(keep[0].size(), false));
    for (int r = grid.y; r < grid.y + grid.height; ++r)
      for (int c = grid.x; c < grid.x + grid.width; ++c)
        inside[size_t(r - kr0)][size_t(c - kc0)] = keep[size_t(r - kr0)][size_t(c - kc0)];
    const std::vector<uint8_t> expected = PackKept(image, rect, mode, inside, kc0, kr0);

    for (const int threads : {1, 0}) {
      SCOPED_TRACE(testing::Message() << "case " << i << " " << w << "x" << h << " rect " << rect.x
                                      << "," << rect.y << "," << rect.width << "," << rect.height
                                      << " mode " << mode << " p " << p << " threads " << threads);
      SetThreadCap(threads);
      CTilePacker<TTiles> packer(mode);
      const bool packed = packer.Pack(image, rect, only);
      SetThreadCap(0);
      ASSERT_TRUE(packed);
      const std::vector<uint8_t> got(packer.GetData(), packer.GetData() + packer.GetLength());
      ASSERT_EQ(got, expected);
      ASSERT_EQ(packer.GetSize(), packref::Charged(expected.size()));

      // Into a random image of the same size or a smaller one.
      const int tw = rng.Chance(0.3) ? rng.Int(1, w) : w;
      const int th = rng.Chance(0.3) ? rng.Int(1, h) : h;
      TTiles target, reference;
      ASSERT_TRUE(target.Resize(tw, th));
      Scatter(target, rng, 6);
      ASSERT_TRUE(reference.Resize(tw, th));
      reference.Assign(target);
      packer.Unpack(target);
      packref::Unpack(expected, reference);
      ASSERT_TRUE(packref::SameTiles(target, reference));
      // A same-size round trip gives back every kept cell and leaves the
      // others as the target had them.
      if (tw == w && th == h) {
        TTiles back;
        ASSERT_TRUE(back.Resize(w, h));
        ASSERT_TRUE(packer.Unpack(back));
        for (int r = 0; r < back.TileRows(); ++r)
          for (int c = 0; c < back.TileCols(); ++c) {
            const bool kept = r >= grid.y && r < grid.y + grid.height && c >= grid.x &&
                              c < grid.x + grid.width && keep[size_t(r - kr0)][size_t(c - kc0)];
            const auto* a = back.GetTile(c, r);
            const auto* b = image.GetTile(c, r);
            if (!kept) {
              ASSERT_EQ(a, nullptr) << c << "," << r;
              continue;
            }
            ASSERT_EQ(a == nullptr, b == nullptr) << c << "," << r;
            if (a) {
              ASSERT_EQ(std::memcmp(a->Bits(), b->Bits(), size_t(packer.kTileBytes)), 0)
                  << c << "," << r;
            }
          }
      }
    }
  }
}

TEST(TilePackerFilterReference, KeptCellsAgreeWithThePlainReading) {
  CompareFiltered<CImageTile32>(481, refrandom::Cases(25));
  CompareFiltered<CImageTile8>(482, refrandom::Cases(60));
  CompareFiltered<CImageTile1>(483, refrandom::Cases(150));
}

// Damaged streams: a count larger than the records, a last record that
// ends before its block's size, sizes past the tile, random words
// overwritten. The unpack
// must stay inside the stream and the tiles (the sanitizers watch) and
// report the damage when it reads past the end.
template <class TTiles>
void Damage(uint32_t seed, int cases) {
  Rng rng(seed);
  for (int i = 0; i < cases; ++i) {
    TTiles image;
    const auto [w, h] = rng.IntTwo(1, 600, 1, 400);
    ASSERT_TRUE(image.Resize(w, h));
    Scatter(image, rng, 7);
    const int mode = std::vector<int>{kPackStored, kPackLz4, kPackSnappy}[size_t(rng.Int(0, 2))];
    const int how = rng.Int(0, 4);
    const int lastC = image.TileCols() - 1, lastR = image.TileRows() - 1;
    // The last cell missing, so the stream ends on its code.
    if (how == 2) image.FreeTile(lastC, lastR);
    CTilePacker<TTiles> packer(mode);
    const TCellFilter only = rng.Chance(0.5) ? TCellFilter{} : [=](int32_t c, int32_t r) {
      return ((c + r) & 1) == 0 || (c == lastC && r == lastR);
    };
    ASSERT_TRUE(packer.Pack(image, NRECT(0, 0, image.Width(), image.Height()), only));
    uint8_t* s = const_cast<uint8_t*>(packer.GetData());
    const int words = packer.GetLength() / 4;
    const uint32_t count = LoadLE32(s);
    if (how == 0) {
      StoreLE32(s, count + uint32_t(rng.Int(1, 1000)));
    } else if (how == 1) {
      StoreLE32(s, 0xFFFFFFFFu);
    } else if (how == 2) {
      // The missing cell's code turned into a block whose size is cut off.
      ASSERT_EQ(LoadLE32(s + 4 * (words - 1)), 128u);
      StoreLE32(s + 4 * (words - 1), uint32_t(mode));
    } else {
      for (int k = rng.Int(1, 4); k > 0; --k) {
        const int at = rng.Int(0, words - 1);
        const uint32_t v =
            std::vector<uint32_t>{0u,
                                  2u,
                                  3u,
                                  128u,
                                  255u,
                                  0x7FFFFFFFu,
                                  0xFFFFFFFFu,
                                  uint32_t(packer.kTileBytes),
                                  uint32_t(packer.kTileBytes + 1),
                                  uint32_t(rng.Int(0, 1 << 30))}[size_t(rng.Int(0, 9))];
        StoreLE32(s + 4 * at, v);
      }
    }
    TTiles target;
    ASSERT_TRUE(target.Resize(image.Width(), image.Height()));
    const bool ok = packer.Unpack(target);
    if (how <= 2) {
      EXPECT_FALSE(ok) << "case " << i << ": the stream ends inside a record (" << how << ")";
    }
  }
}

TEST(TilePackerFilterReference, DamagedStreamsEndCleanly) {
  Damage<CImageTile32>(491, refrandom::Cases(80));
  Damage<CImageTile8>(492, refrandom::Cases(150));
  Damage<CImageTile1>(493, refrandom::Cases(300));
}

}  // namespace
}  // namespace gesk
