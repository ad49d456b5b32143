#include "image/Mipmap.h"

#include <gtest/gtest.h>

#include "base/CpuLevel.h"
#include "base/CrtRandom.h"
#include "base/Parallel.h"
#include "image/BlendPixel.h"
#include "image/MipReduce.h"
#include "image/TileBlit.h"
#include "image/TileBlocks.h"

namespace gesk {
namespace {

// Random sparse content: a few tiles with scattered pixels, one uniform tile
// and one present tile of zeros.
template <class TTile>
void SparseContent(TTile& image, uint32_t seed) {
  CrtSrand(seed);
  const int cols = image.TileCols(), rows = image.TileRows();
  for (int t = 0; t < 6; ++t) {
    const int c = CrtRand() % cols, r = CrtRand() % rows;
    for (int i = 0; i < 3000; ++i) {
      const int x = c * 128 + CrtRand() % 128, y = r * 128 + CrtRand() % 128;
      if constexpr (TTile::Depth::kIsBits) {
        image.SetPixel(x, y, 1);
      } else if constexpr (TTile::Depth::kIsColor) {
        image.SetPixel(x, y, uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
      } else {
        image.SetPixel(x, y, uint8_t(CrtRand()));
      }
    }
  }
  image.GetOrCreateTile(cols - 1, 0);
  if constexpr (TTile::Depth::kIsBits) {
    image.GetOrCreateTile(0, rows - 1)->Fill(1);
  } else {
    image.GetOrCreateTile(0, rows - 1)->Fill(0x80);
  }
}

template <class A, class B>
::testing::AssertionResult SameLevel(const A& a, const B& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.GetPixel(x, y) != b.GetPixel(x, y))
        return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << +a.GetPixel(x, y)
                                             << " vs " << +b.GetPixel(x, y);
  return ::testing::AssertionSuccess();
}

TEST(CMipmapTile, LevelsAreSizedFromTheBase) {
  CImageTile32 base;
  base.Resize(1000, 3);
  CMangaMipmap32 ordinary;
  CMangaMipmapLoop32 loop;
  EXPECT_FALSE(ordinary.BuildAll());  // no base yet
  ordinary.SetSource(&base);
  loop.SetSource(&base);
  const int ordinaryWidths[] = {500, 250, 126, 62, 32, 16, 8};
  const int loopWidths[] = {500, 250, 124, 62, 30, 14, 6};
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(ordinary.GetLevelTiles(k)->Width(), ordinaryWidths[k - 1]);
    EXPECT_EQ(loop.GetLevel(k)->Width(), loopWidths[k - 1]);
  }
  EXPECT_EQ(ordinary.GetLevelTiles(1)->Height(), 2);
  EXPECT_EQ(loop.GetLevel(1)->Height(), 1);
  EXPECT_EQ(ordinary.GetBase(), &base);
  EXPECT_EQ(loop.GetLevel(0), &base);
  EXPECT_EQ(ordinary.GetLevelTiles(0), nullptr);  // the base is not a level
  EXPECT_EQ(ordinary.GetLevelTiles(8), nullptr);
  EXPECT_EQ(ordinary.GetLevelTiles(-1), nullptr);
  EXPECT_EQ(ordinary.GetReducedLevel(0), ordinary.GetLevelTiles(1));
  EXPECT_EQ(ordinary.GetReducedLevel(7), nullptr);
  EXPECT_EQ(ordinary.GetReducedLevel(-1), nullptr);
}

TEST(CMipmapTile, ReductionsOfOneBlock) {
  CImageTile32 colour;
  colour.Resize(256, 256);
  colour.SetPixel(0, 0, 0xFFFF0000u);
  colour.SetPixel(1, 0, 0xFF0000FFu);
  colour.SetPixel(0, 1, 0x0000FF00u);  // transparent: its colour does not count
  colour.GetOrCreateTile(1, 1)->Fill(0x80FF0000u);
  colour.GetOrCreateTile(0, 1);  // present but all zero
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&colour);
  EXPECT_TRUE(pyramid.BuildAll());
  const CLevelTile32& level1 = *pyramid.GetLevelTiles(1);
  EXPECT_EQ(level1.GetPixel(0, 0), 0x7F7F007Fu);
  EXPECT_EQ(level1.GetPixel(64, 64), 0x80FF0000u);
  EXPECT_EQ(level1.GetPixel(127, 127), 0x80FF0000u);
  // One level tile for each painted base tile: the zero tile made nothing.
  EXPECT_EQ(level1.CountTiles(), 2);
  EXPECT_FALSE(level1.HasTile(0, 1));

  CImageTile1 bits;
  bits.Resize(128, 128);
  bits.SetPixel(0, 0, 1);
  bits.SetPixel(1, 0, 1);
  bits.SetPixel(0, 1, 1);
  for (int i = 0; i < 4; ++i) bits.SetPixel(2 + (i & 1), i >> 1, 1);
  CMangaMipmap1 mono;
  mono.SetSource(&bits);
  EXPECT_TRUE(mono.BuildAll());
  EXPECT_EQ(mono.GetLevel8(1)->GetPixel(0, 0), 192);
  EXPECT_EQ(mono.GetLevel8(1)->GetPixel(1, 0), 255);
  EXPECT_EQ(mono.GetLevel8(1)->GetPixel(2, 0), 0);
  EXPECT_EQ(mono.GetLevel8(0), nullptr);
  EXPECT_EQ(mono.GetBase(), &bits);
}

// Row operations carry whole tile rows, so an edge tile can hold data past
// the image's edge. Blocks of it that land outside the level store nothing
// and create no level tile, in the build and in the refresh.
TEST(CMipmapTile, DataPastTheEdgeMakesNoLevelTile) {
  CImageTile32 colour;
  colour.Resize(100, 100);
  colour.FillAll(0xFF00FF00u);
  FillRect(colour, 0, 0, 100, 100, 0);  // the pixels past 100 keep their colour
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&colour);
  EXPECT_TRUE(pyramid.BuildAll());
  EXPECT_EQ(pyramid.GetLevelTiles(1)->CountTiles(), 0);
  pyramid.SetSource(&colour);
  EXPECT_TRUE(pyramid.RefreshRect(0, 0, 128, 128, 7));
  EXPECT_EQ(pyramid.GetLevelTiles(1)->CountTiles(), 0);

  CImageTile8 gray;
  gray.Resize(100, 100);
  gray.FillAll(9);
  FillRect(gray, 0, 0, 100, 100, 0);
  CMangaMipmap8 grayPyramid;
  grayPyramid.SetSource(&gray);
  for (int k = 0; k < 7; ++k) grayPyramid.BuildLevel(k);
  EXPECT_EQ(grayPyramid.GetLevelTiles(1)->CountTiles(), 0);
}

// The fast tile-quadrant rebuilds must give the pixel-wise results.
TEST(CMipmapTile, FastRebuildsMatchThePixelwiseBuild) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    CImageTile8 gray;
    gray.Resize(1000, 700);
    SparseContent(gray, seed);
    CMangaMipmap8 fast, slow;
    fast.SetSource(&gray);
    slow.SetSource(&gray);
    fast.BuildAll();
    for (int k = 0; k < 7; ++k) slow.BuildLevel(k);
    CMangaMipmapLoop8 fastLoop, slowLoop;
    fastLoop.SetSource(&gray);
    slowLoop.SetSource(&gray);
    fastLoop.BuildAll();
    for (int k = 0; k < 7; ++k) slowLoop.BuildLevel(k);

    CImageTile1 bits;
    bits.Resize(1000, 700);
    SparseContent(bits, seed);
    CMangaMipmap1 fastBits, slowBits;
    fastBits.SetSource(&bits);
    slowBits.SetSource(&bits);
    fastBits.BuildLevels();
    slowBits.BuildAll();
    for (int k = 1; k <= 7; ++k) {
      EXPECT_TRUE(SameLevel(*fast.GetLevelTiles(k), *slow.GetLevelTiles(k)))
          << "seed " << seed << " level " << k;
      EXPECT_TRUE(SameLevel(*fastLoop.GetLevel(k), *slowLoop.GetLevel(k)))
          << "loop seed " << seed << " level " << k;
      EXPECT_TRUE(SameLevel(*fastBits.GetLevel8(k), *slowBits.GetLevel8(k)))
          << "1-bit seed " << seed << " level " << k;
    }
  }
}

// A 32-bit level next to its source read block by block: a missing source
// tile gives 0, a uniform 128 x 128 block of the source its value (colour
// kept under alpha 0; past the source's edge counts as 0), anything else the
// 2 x 2 mean; a level tile is present exactly where it holds something.
template <class TLevel, class TSource>
::testing::AssertionResult IsReductionOf(const TLevel& level, const TSource& src) {
  constexpr int kSide = TSource::kTileSide, kLevelSide = TLevel::kTileSide;
  constexpr int kBlock = 128;
  int lastBlock = -1;
  bool lastUniform = false;
  uint32_t uniform = 0;
  for (int y = 0; y < level.Height(); ++y)
    for (int x = 0; x < level.Width(); ++x) {
      const CImage32* tile = src.GetTile(2 * x / kSide, 2 * y / kSide);
      const int bx = 2 * x / kBlock * kBlock, by = 2 * y / kBlock * kBlock;
      if (tile && bx + by * src.Width() != lastBlock) {
        lastBlock = bx + by * src.Width();
        uniform = src.GetPixel(bx, by);
        lastUniform = kSide == kBlock ? tile->IsUniform(uniform) : true;
        for (int j = by; j < by + kBlock && lastUniform && kSide < kBlock; ++j)
          for (int i = bx; i < bx + kBlock && lastUniform; ++i)
            lastUniform = (i < src.Width() && j < src.Height() ? src.GetPixel(i, j) : 0) == uniform;
      }
      uint32_t want = tile && lastUniform ? uniform : 0;
      if (tile && !lastUniform)
        want = MeanPixel2x2(tile->RowAddress(2 * y % kSide) + 2 * x % kSide, kSide);
      if (level.GetPixel(x, y) != want)
        return ::testing::AssertionFailure()
               << "at " << x << "," << y << ": " << level.GetPixel(x, y) << " vs " << want;
    }
  for (int r = 0; r < level.TileRows(); ++r)
    for (int c = 0; c < level.TileCols(); ++c) {
      bool any = false;
      const int x0 = c * kLevelSide, y0 = r * kLevelSide;
      for (int y = y0; y < std::min(level.Height(), y0 + kLevelSide) && !any; ++y)
        for (int x = x0; x < std::min(level.Width(), x0 + kLevelSide) && !any; ++x)
          any = level.GetPixel(x, y) != 0;
      if (level.HasTile(c, r) != any)
        return ::testing::AssertionFailure()
               << "tile " << c << "," << r << " present " << level.HasTile(c, r);
    }
  return ::testing::AssertionSuccess();
}

TEST(CMipmapTile, ColourLevelsAreTheBlockMeansOfTheLevelBelow) {
  CImageTile32 base;
  base.Resize(1500, 900);
  SparseContent(base, 21);
  base.GetOrCreateTile(3, 2)->Fill(0x00FFFFFFu);  // uniform, all alpha 0
  base.GetOrCreateTile(5, 5)->Fill(0x40102030u);
  base.GetOrCreateTile(11, 6)->SetPixel(127, 127, 0xFF0000FFu);  // beyond the 1500 width
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&base);
  for (int round = 0; round < 2; ++round) {  // the second rebuild reuses the level tiles
    ASSERT_TRUE(pyramid.BuildAll());
    for (int k = 1; k <= 7; ++k)
      pyramid.VisitLevel(k - 1, [&](const auto& below) {
        EXPECT_TRUE(IsReductionOf(*pyramid.GetLevelTiles(k), below)) << "level " << k;
      });
    base.FreeTile(5, 5);
  }
}

// Pyramids and their refreshes come out bit for bit the same on every vector
// path and for one thread or several.
TEST(CMipmapTile, SameBitsForEveryVectorPathAndThreadCount) {
  CImageTile32 colour;
  CImageTile8 gray;
  CImageTile1 bits;
  colour.Resize(1100, 700);
  gray.Resize(1100, 700);
  bits.Resize(1100, 700);
  CrtSrand(9);
  for (int y = 0; y < 700; ++y)
    for (int x = 0; x < 1100; ++x) {
      if ((x / 128 + y / 128) % 3 == 0) continue;  // missing tiles among the dense ones
      colour.SetPixel(x, y, uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2);
      gray.SetPixel(x, y, uint8_t(CrtRand()));
      bits.SetPixel(x, y, CrtRand() & 1);
    }
  struct Result {
    CMangaMipmap32 colour;
    CMangaMipmap8 gray;
    CMangaMipmap1 bits;
  };
  auto build = [&](Result& out) {
    out.colour.SetSource(&colour);
    out.gray.SetSource(&gray);
    out.bits.SetSource(&bits);
    out.colour.BuildAll();
    out.gray.BuildAll();
    out.bits.BuildLevels();
  };
  auto refresh = [&](Result& out) {
    out.colour.RefreshRect(200, 100, 700, 500, 7);
    out.gray.RefreshRect(200, 100, 700, 500, 7);
    out.bits.RefreshRect(200, 100, 700, 500, 7);
  };
  auto same = [](const Result& a, const Result& b, const char* what) {
    for (int k = 1; k <= 7; ++k) {
      EXPECT_TRUE(SameLevel(*a.colour.GetLevelTiles(k), *b.colour.GetLevelTiles(k))) << what << k;
      EXPECT_EQ(a.colour.GetLevelTiles(k)->CountTiles(), b.colour.GetLevelTiles(k)->CountTiles())
          << what;
      EXPECT_TRUE(SameLevel(*a.gray.GetLevelTiles(k), *b.gray.GetLevelTiles(k))) << what << k;
      EXPECT_TRUE(SameLevel(*a.bits.GetLevel8(k), *b.bits.GetLevel8(k))) << what << k;
    }
  };
  // A patch changed after the build, for the refresh to carry up.
  CImageTile32 before, after;
  before.Assign(colour);
  for (int y = 300; y < 500; ++y)
    for (int x = 400; x < 800; ++x) colour.SetPixel(x, y, 0x80FF8040u);
  colour.FreeTile(5, 3);
  after.Assign(colour);
  auto buildAndRefresh = [&](Result& out) {
    colour.Assign(before);
    build(out);
    colour.Assign(after);
    refresh(out);
  };
  SetSimdCap(TSimdLevel::Sse2);
  SetThreadCap(1);
  Result built, refreshed;
  build(built);
  buildAndRefresh(refreshed);
  for (TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512}) {
    if (static_cast<int>(level) > static_cast<int>(MachineSimdLevel())) continue;
    for (int threads : {1, 4}) {
      SetSimdCap(level);
      SetThreadCap(threads);
      SCOPED_TRACE(std::string(SimdLevelName(level)) + " threads " + std::to_string(threads));
      Result b, r;
      buildAndRefresh(r);
      same(r, refreshed, "refresh level ");
      build(b);
      same(b, built, "rebuild level ");
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

TEST(CMipmapTile, RefreshClearsAnErasedTileAtEveryLevel) {
  CImageTile32 base;
  base.Resize(1024, 1024);
  base.FillAll(0xFF204080u);
  CMangaMipmap32 pyramid;
  pyramid.SetSource(&base);
  pyramid.BuildAll();
  base.FreeTile(2, 3);
  EXPECT_TRUE(pyramid.RefreshRect(256, 384, 128, 128, 7));
  for (int k = 1; k <= 7; ++k) {
    const CLevelTile32& level = *pyramid.GetLevelTiles(k);
    const int x = 256 >> k, y = 384 >> k, side = std::max(1, 128 >> k);
    EXPECT_EQ(level.GetPixel(x, y), 0u) << k;
    EXPECT_EQ(level.GetPixel(x + side - 1, y + side - 1), 0u) << k;
    if (k < 7) {
      EXPECT_EQ(level.GetPixel(x - 1, y), 0xFF204080u) << k;
      EXPECT_EQ(level.GetPixel(x + side, y + side), 0xFF204080u) << k;
    }
  }
}

// After any change, refreshing the changed rect gives what a full rebuild
// gives, for small (pixel-wise) and large (tile-wise) rects.
template <class TPyramid, class TTile>
void CheckRefreshMatchesRebuild(TTile& base, const NRECT& change, uint32_t seed) {
  TPyramid refreshed, rebuilt;
  refreshed.SetSource(&base);
  refreshed.BuildAll();
  CrtSrand(seed);
  for (int i = 0; i < 500; ++i) {
    const int x = change.x + CrtRand() % change.width, y = change.y + CrtRand() % change.height;
    if constexpr (TTile::Depth::kIsBits) {
      base.SetPixel(x, y, CrtRand() & 1);
    } else {
      base.SetPixel(x, y, typename TTile::Pixel(CrtRand() * 131071u));
    }
  }
  if (change.width > 100) base.FreeTile(change.x / 128, change.y / 128);
  EXPECT_TRUE(refreshed.RefreshRect(change.x, change.y, change.width, change.height, 7));
  rebuilt.SetSource(&base);
  rebuilt.BuildAll();
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(SameLevel(*refreshed.GetReducedLevel(k - 1), *rebuilt.GetReducedLevel(k - 1)))
        << "level " << k << " change " << change.x << "," << change.y << " " << change.width;
}

TEST(CMipmapTile, RefreshMatchesAFullRebuild) {
  const NRECT changes[] = {{128, 256, 128, 128}, {0, 0, 512, 256}, {40, 60, 50, 50}};
  for (const NRECT& change : changes) {
    CImageTile32 colour;
    colour.Resize(700, 600);
    SparseContent(colour, 11);
    CheckRefreshMatchesRebuild<CMangaMipmap32>(colour, change, 5);
    CImageTile8 gray;
    gray.Resize(700, 600);
    SparseContent(gray, 12);
    CheckRefreshMatchesRebuild<CMangaMipmap8>(gray, change, 6);
    CImageTile1 bits;
    bits.Resize(700, 600);
    SparseContent(bits, 13);
    CheckRefreshMatchesRebuild<CMangaMipmap1>(bits, change, 7);
  }
}

TEST(CMipmapTile, RefreshNeedsABaseAndARectOnIt) {
  CMangaMipmap8 pyramid;
  EXPECT_FALSE(pyramid.RefreshRect(0, 0, 10, 10, 7));
  CImageTile8 base;
  base.Resize(100, 100);
  pyramid.SetSource(&base);
  EXPECT_FALSE(pyramid.RefreshRect(100, 0, 10, 10, 7));
  base.SetPixel(0, 0, 200);
  EXPECT_TRUE(pyramid.RefreshRect(0, 0, 10, 10, 0));
  EXPECT_EQ(pyramid.GetLevelTiles(1)->GetPixel(0, 0), 0);  // levels 0: nothing refreshed
  EXPECT_TRUE(pyramid.RefreshRect(0, 0, 1, 1, 1));
  EXPECT_EQ(pyramid.GetLevelTiles(1)->GetPixel(0, 0), 50);
  pyramid.ClearLevels();
  EXPECT_EQ(pyramid.GetLevelTiles(1), nullptr);
  EXPECT_TRUE(pyramid.RefreshRect(0, 0, 10, 10, 7));  // missing levels are skipped
}

// What pyramid levels cost: lazy level tiles hold memory only for the pages
// their sources reach, so a sparse page's levels stay small, also over
// rebuilds and refreshes that reuse the tiles, while every level keeps the
// pixels an ordinary build gives.

template <class TTile>
int64_t LevelTileBytes(const TTile& level) {
  int64_t n = 0;
  for (int r = 0; r < level.TileRows(); ++r)
    for (int c = 0; c < level.TileCols(); ++c)
      if (const auto* t = level.GetTile(c, r))
        n += HeldTileBytes(t->Bits(), static_cast<size_t>(t->Stride()) * t->Height());
  return n;
}

template <class TMip>
int64_t PyramidTileBytes(const TMip& mip) {
  int64_t n = 0;
  for (int k = 0; k < kMipLevels; ++k) n += LevelTileBytes(*mip.GetReducedLevel(k));
  return n;
}

// Each level of the pyramid against the level reduced from the one below
// into a level filled with ordinary tiles of junk first (so each is
// overwritten whole or freed; the 8-bit reduction starts from an emptied
// level), pixel for pixel and tile for tile.
template <class TMip, class TTile>
void ExpectOrdinaryLevels(const TMip& mip, const TTile& base) {
  ASSERT_EQ(mip.GetBase(), &base);
  for (int k = 1; k <= kMipLevels; ++k) {
    const auto& level = *mip.GetLevelTiles(k);
    std::decay_t<decltype(level)> plain;
    plain.Resize(level.Width(), level.Height());
    plain.FillAll(static_cast<typename TTile::Pixel>(0x5AA5C33Cu));
    mip.VisitLevel(k - 1, [&](const auto& below) { ReduceLevel(below, plain); });
    ASSERT_TRUE(SameLevel(level, plain)) << "level " << k;
    // The gray quadrant build keeps a tile wherever a source tile is.
    if constexpr (TTile::Depth::kIsColor) {
      EXPECT_EQ(level.CountTiles(), plain.CountTiles()) << "level " << k;
    }
  }
}

// 1 % of an A4 page at 600 dpi painted in whole tiles at scattered cells.
// Each painted tile reduces to one whole 64-pixel level 1 tile (four 4 KB
// pages), 32 rows of a level 2 tile (two pages), then a page on each level
// above: 11 pages at most, fewer where painted tiles share level tiles.
TEST(CMipmapTile, ScatteredPageLevelsHoldAboutWhatTheyShow) {
  if (!IsLazyTileBlockSize(65536)) GTEST_SKIP() << "pages are not 4 KB here";
  void* probe = AllocateLazyTileBlock(65536);
  const bool tells = HeldTilePages(probe, 65536) != ~uint64_t{0};
  FreeLazyTileBlock(probe, 65536);
  if (!tells) GTEST_SKIP() << "the system does not tell which pages are held";
  CImageTile32 base;
  base.Resize(4960, 7016);
  const int cells = base.TileCols() * base.TileRows(), painted = cells / 100;
  CrtSrand(17);
  for (int n = 0; n < painted;) {
    const int cell = (CrtRand() << 15 | CrtRand()) % cells;
    const int c = cell % base.TileCols(), r = cell / base.TileCols();
    if (base.HasTile(c, r)) continue;
    base.GetOrCreateTile(c, r)->Fill(0xFF000000u | uint32_t(CrtRand()));
    ++n;
  }
  const double paintedBytes = painted * 65536.0;
  CMangaMipmap32 mip;
  mip.SetSource(&base);
  ASSERT_TRUE(mip.BuildAll());
  const int64_t built = PyramidTileBytes(mip);
  // 4 + 2 + 1 + 1 + 1 + 1 + 1 pages: 44 KB a painted tile at most.
  EXPECT_LE(built, paintedBytes * 44 / 64);
  int64_t counted = 0;
  for (int k = 0; k < kMipLevels; ++k) counted += mip.GetReducedLevel(k)->ResidentBytes();
  EXPECT_GE(counted, built);
  EXPECT_LE(counted, built + 64 * 1024);  // the tables and row buffers

  // A rebuild and a refresh reuse the tiles and take no more.
  ASSERT_TRUE(mip.BuildAll());
  EXPECT_EQ(PyramidTileBytes(mip), built);
  mip.RefreshRect(0, 0, base.Width(), base.Height(), kMipLevels);
  EXPECT_EQ(PyramidTileBytes(mip), built);

  // Half the painted tiles erased: their level tiles and pages go back.
  int erased = 0;
  for (int r = 0; r < base.TileRows(); ++r)
    for (int c = 0; c < base.TileCols(); ++c)
      if (base.HasTile(c, r) && (erased++ & 1)) base.FreeTile(c, r);
  ASSERT_TRUE(mip.BuildAll());
  EXPECT_LT(PyramidTileBytes(mip), built * 3 / 4);
  // Last: reading every pixel takes every page where the system has no
  // shared page of zeros to show for the untouched ones.
  ExpectOrdinaryLevels(mip, base);
}

// A copy of a level (a layer duplicated) holds the pages the level holds and
// leaves the level's other pages untaken, pixel for pixel the same; copies of
// ordinary tiles stay whole.
TEST(CMipmapTile, CopiedLevelsHoldWhatTheLevelHolds) {
  if (!IsLazyTileBlockSize(64 * 64 * 4)) GTEST_SKIP() << "pages are not 4 KB here";
  CImageTile32 base;
  base.Resize(600, 300);
  for (int y = 20; y < 40; ++y)
    for (int x = 300; x < 330; ++x) base.SetPixel(x, y, 0xFF102030u + uint32_t(x * y));
  base.GetOrCreateTile(0, 2)->Fill(0x80406080u);  // whole: an ordinary level 1 tile
  CMangaMipmap32 mip;
  mip.SetSource(&base);
  ASSERT_TRUE(mip.BuildAll());
  const CLevelTile32& level = *mip.GetReducedLevel(0);
  const CImage32* tile = level.GetTile(2, 0);
  ASSERT_NE(tile, nullptr);
  constexpr size_t kTileBytes = 64 * 64 * 4;
  const uint64_t held = HeldTilePages(tile->Bits(), kTileBytes);
  if (held == ~uint64_t{0}) GTEST_SKIP() << "the system does not tell which pages are held";
  ASSERT_NE(held, 0u);
  CLevelTile32 copy;
  copy.Assign(level);
  EXPECT_EQ(HeldTilePages(tile->Bits(), kTileBytes), held);  // the level read no page it lacked
  EXPECT_EQ(HeldTilePages(copy.GetTile(2, 0)->Bits(), kTileBytes), held);
  EXPECT_EQ(LevelTileBytes(copy), LevelTileBytes(level));
  EXPECT_EQ(copy.CountTiles(), level.CountTiles());
  EXPECT_TRUE(SameLevel(copy, level));
  // Copied again over itself at the same size, and into a pyramid's levels.
  copy.Assign(copy);
  CLevelTile32 again;
  again.Resize(8, 8);
  again.FillAll(0xFFFFFFFFu);
  again.Assign(copy);
  EXPECT_TRUE(SameLevel(again, level));
}

// Rebuilds over reused level tiles whose sources grew, shrank or were
// cleared (the base tiles stay, holding zeros): rows the old content held are
// cleared, rows it never reached are left untouched, and the levels equal an
// ordinary build, for colour, gray and bit pyramids.
TEST(CMipmapTile, RebuildsOverReusedLazyTilesClearWhatTheOldContentLeft) {
  struct TStep {
    int x, y, w, h;
    bool paint;  // else cleared to 0
  };
  const TStep steps[] = {
      {130, 140, 60, 30, true},    // a small patch: lazy level tiles
      {600, 500, 300, 150, true},  // elsewhere
      {130, 140, 60, 20, false},   // the first patch shrinks to its last rows
      {1000, 650, 95, 45, true},   // the far edge, past which level pixels stay 0
      {0, 0, 1100, 700, true},     // dense: the new level tiles are written whole
      {0, 0, 1100, 600, false},    // cleared but for the bottom rows
  };
  CImageTile32 colour;
  CImageTile8 gray;
  CImageTile1 bits;
  colour.Resize(1100, 700);
  gray.Resize(1100, 700);
  bits.Resize(1100, 700);
  CMangaMipmap32 m32;
  CMangaMipmap8 m8;
  CMangaMipmap1 m1;
  m32.SetSource(&colour);
  m8.SetSource(&gray);
  m1.SetSource(&bits);
  CrtSrand(65);
  for (const TStep& s : steps) {
    SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y) +
                 (s.paint ? " painted" : " cleared"));
    for (int y = s.y; y < s.y + s.h; ++y)
      for (int x = s.x; x < s.x + s.w; ++x) {
        const uint32_t v = s.paint ? (uint32_t(CrtRand()) << 17 ^ uint32_t(CrtRand()) << 2) | 1 : 0;
        colour.SetPixel(x, y, v);
        gray.SetPixel(x, y, uint8_t(v >> 2));
        bits.SetPixel(x, y, (v >> 3) & 1);
      }
    ASSERT_TRUE(m32.BuildAll());
    ASSERT_TRUE(m8.BuildAll());
    ASSERT_TRUE(m1.BuildLevels());
    ExpectOrdinaryLevels(m32, colour);
    ExpectOrdinaryLevels(m8, gray);
    CLevelTile8 plain1;
    plain1.Resize(m1.GetLevel8(1)->Width(), m1.GetLevel8(1)->Height());
    ReduceLevel(bits, plain1);
    EXPECT_TRUE(SameLevel(*m1.GetLevel8(1), plain1));
    for (int k = 2; k <= kMipLevels; ++k) {
      CLevelTile8 plain;
      plain.Resize(m1.GetLevel8(k)->Width(), m1.GetLevel8(k)->Height());
      ReduceLevel(*m1.GetLevel8(k - 1), plain);
      EXPECT_TRUE(SameLevel(*m1.GetLevel8(k), plain)) << "1-bit level " << k;
    }
  }
}

TEST(CMipmap, FlatLevelsAverageWholeBlocks) {
  CImage8 brush(6, 4);
  brush.Fill(100);
  CMangaMipmapImage8 pyramid;
  EXPECT_EQ(pyramid.GetLevel(1)->Width(), 1);
  EXPECT_FALSE(pyramid.BuildAll());
  pyramid.SetSource(&brush);
  EXPECT_EQ(pyramid.GetLevel(1)->Width(), 4);  // 3 made even upward
  EXPECT_TRUE(pyramid.BuildAll());
  const CImage8& level1 = *pyramid.GetLevel(1);
  EXPECT_EQ(level1.GetPixel(0, 0), 100);
  EXPECT_EQ(level1.GetPixel(2, 1), 100);
  EXPECT_EQ(level1.GetPixel(3, 0), 0);  // no source block under the added column
  EXPECT_EQ(pyramid.GetLevel(2)->GetPixel(0, 0), 100);
}

}  // namespace
}  // namespace gesk
