// Pyramid levels live in lazily committed tiles: a refresh takes only the
// pages it writes and may leave rows of zeros where no page is held, and a
// copy of a level copies only held pages. None of that may show in a pixel.
// These tests drive layer-like edits (sparse dots, strokes, dense and uniform
// rects, erasing with zeros, freed tiles) on 32-, 8- and 1-bit bases of sizes
// that are not tile multiples, refresh the levels in random pieces and order,
// duplicate levels into a second pyramid and go on editing both, and after
// every step compare every level with a plain 2 x 2 reduction of the base,
// pixels past a level's edge included, on every vector path the machine has
// with one and eight threads. A hook makes the kernel refuse to take pages
// ahead, which must leave the same pixels.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "image/Mipmap.h"
#include "image/NRect.h"
#include "image/TileBlocks.h"
#include "tests/support/ReferenceRandom.h"

namespace gesk {
namespace {

// The bases' tiles and the levels'.
constexpr int kSide = 128;
constexpr int kLevelSide = 64;

// --- the plain reduction -------------------------------------------------

// A level as a flat grid of whole tiles (pixels past the edge kept), every
// depth held as uint32_t (bits as 0 / 1).
struct Flat {
  int w = 0, h = 0, cols = 0, rows = 0, side = kSide;
  std::vector<uint32_t> px;
  // Sized and cleared to zeros. The storage of an earlier size is kept: the
  // checks read a pyramid often, and fresh megabytes each time, filled
  // element by element under the sanitizers, cost more than the pyramid.
  void Size(int width, int height, int tileSide) {
    w = width;
    h = height;
    side = tileSide;
    cols = (w + side - 1) / side;
    rows = (h + side - 1) / side;
    const size_t n = size_t(cols) * side * rows * side;
    if (px.size() < n) px.resize(n);
    std::memset(px.data(), 0, n * sizeof(uint32_t));
  }
  int Stride() const { return cols * side; }
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= cols * side || y >= rows * side) return 0;
    return px[size_t(y) * Stride() + x];
  }
};

int LevelSide(int side, int k) {
  const int s = static_cast<int>(side * (1.0 / (1 << k)));
  const int even = (s & 1) ? s + 1 : s;
  return even < 1 ? 1 : even;
}

uint32_t Mean32(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  const uint32_t p[4] = {a, b, c, d};
  uint32_t s = 0;
  for (uint32_t v : p) s += v >> 24;
  if (s == 0) return 0;
  uint32_t out = (s >> 2) << 24;
  for (int sh : {0, 8, 16}) {
    uint32_t sum = 0;
    for (uint32_t v : p) sum += ((v >> sh) & 255) * (v >> 24);
    out |= (sum / s) << sh;
  }
  return out;
}

enum class Kind { Colour32, Gray8, Bit1 };

uint32_t Reduce(Kind kind, const Flat& s, int x, int y, bool bitSource) {
  const uint32_t a = s.At(x, y), b = s.At(x + 1, y), c = s.At(x, y + 1), d = s.At(x + 1, y + 1);
  if (bitSource) return std::min<uint32_t>(255, 64 * (a + b + c + d));
  if (kind == Kind::Colour32) return Mean32(a, b, c, d);
  return (a + b + c + d) >> 2;
}

// Levels 1 and up of base into levels[1..].
void PlainPyramid(Kind kind, std::vector<Flat>& levels) {
  levels.resize(kMipLevels + 1);
  const Flat& base = levels[0];
  for (int k = 1; k <= kMipLevels; ++k) {
    Flat& t = levels[k];
    t.Size(LevelSide(base.w, k), LevelSide(base.h, k), kLevelSide);
    for (int y = 0; y < t.h; ++y)
      for (int x = 0; x < t.w; ++x)
        t.px[size_t(y) * t.Stride() + x] =
            Reduce(kind, levels[k - 1], 2 * x, 2 * y, kind == Kind::Bit1 && k == 1);
  }
}

// --- reading the tiled images -------------------------------------------

uint32_t Raw(const CImage32& t, int x, int y) { return t.RowAddress(y)[x]; }
uint32_t Raw(const CImage8& t, int x, int y) { return t.RowAddress(y)[x]; }
uint32_t Raw(const CImage1& t, int x, int y) { return uint32_t(t.GetBit(x, y)); }

template <class TTile>
void Read(const TTile& image, Flat& f) {
  constexpr int side = TTile::kTileSide;
  f.Size(image.Width(), image.Height(), side);
  for (int r = 0; r < f.rows; ++r)
    for (int c = 0; c < f.cols; ++c)
      if (const auto* t = image.GetTile(c, r))
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x)
            f.px[size_t(r * side + y) * f.Stride() + c * side + x] = Raw(*t, x, y);
}

// First difference of a level with the plain one, "" when none.
std::string Differs(const Flat& got, const Flat& want, int k) {
  if (got.w != want.w || got.h != want.h) return "level " + std::to_string(k) + " size";
  if (got.side != want.side) return "level " + std::to_string(k) + " tile side";
  for (int y = 0; y < want.rows * want.side; ++y)
    for (int x = 0; x < want.cols * want.side; ++x)
      if (got.At(x, y) != want.At(x, y)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "level %d (%d, %d)%s: %08x, plain %08x", k, x, y,
                      x >= want.w || y >= want.h ? " past the edge" : "", got.At(x, y),
                      want.At(x, y));
        return buf;
      }
  return "";
}

// --- the three pyramids behind one face ----------------------------------

template <class TMip>
struct PyramidOf;
template <>
struct PyramidOf<CMangaMipmap32> {
  using Base = CImageTile32;
  using Level = CLevelTile32;
  static constexpr Kind kKind = Kind::Colour32;
  static Level* At(const CMangaMipmap32& m, int k) { return m.GetLevelTiles(k); }
};
template <>
struct PyramidOf<CMangaMipmap8> {
  using Base = CImageTile8;
  using Level = CLevelTile8;
  static constexpr Kind kKind = Kind::Gray8;
  static Level* At(const CMangaMipmap8& m, int k) { return m.GetLevelTiles(k); }
};
template <>
struct PyramidOf<CMangaMipmap1> {
  using Base = CImageTile1;
  using Level = CLevelTile8;
  static constexpr Kind kKind = Kind::Bit1;
  static Level* At(const CMangaMipmap1& m, int k) { return m.GetLevel8(k); }
};

template <class TMip>
std::string PyramidDiffers(const TMip& mip, const typename PyramidOf<TMip>::Base& base) {
  // Kept from check to check (see Flat::Size).
  static std::vector<Flat> plain(1);
  static Flat level;
  Read(base, plain[0]);
  PlainPyramid(PyramidOf<TMip>::kKind, plain);
  for (int k = 1; k <= kMipLevels; ++k) {
    Read(*PyramidOf<TMip>::At(mip, k), level);
    const std::string d = Differs(level, plain[k], k);
    if (!d.empty()) return d;
  }
  return "";
}

// --- layer-like edits -------------------------------------------------------

uint32_t RandomValue(Kind kind, refrandom::Rng& rng) {
  switch (kind) {
    case Kind::Colour32: {
      if (rng.Chance(0.3)) return 0xFF000000u | uint32_t(rng.Int(0, 0xFFFFFF));
      const uint32_t alpha = uint32_t(rng.Int(1, 255)) << 24;
      return alpha | uint32_t(rng.Int(0, 0xFFFFFF));
    }
    case Kind::Gray8:
      return uint32_t(rng.Int(1, 255));
    case Kind::Bit1:
      return 1;
  }
  return 0;
}

template <class TTile>
void Put(TTile& image, int x, int y, uint32_t v) {
  image.SetPixel(x, y, static_cast<typename TTile::Pixel>(v));
}

// One edit of the base; returns the rect it changed (may reach past the
// image, the refresh clips it).
template <class TTile>
NRECT Edit(TTile& base, Kind kind, refrandom::Rng& rng) {
  const int W = base.Width(), H = base.Height();
  const int what = rng.Int(0, 7);
  if (what <= 1) {  // a stroke: a thin or wide line of dots, sparse or dense
    const int x0 = rng.Int(-20, W + 20), y0 = rng.Int(-20, H + 20);
    const int x1 = rng.Int(-20, W + 20), y1 = rng.Int(-20, H + 20);
    const int width = rng.Chance(0.5) ? 1 : rng.Int(2, 9);
    const bool erase = rng.Chance(0.25);
    const double gap = rng.Chance(0.5) ? 1.0 : rng.Real(3, 40);
    const int steps = int(std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / gap) + 1;
    const uint32_t v = RandomValue(kind, rng);
    for (int i = 0; i <= steps; ++i) {
      const int cx = x0 + (x1 - x0) * i / steps, cy = y0 + (y1 - y0) * i / steps;
      for (int dy = 0; dy < width; ++dy)
        for (int dx = 0; dx < width; ++dx) Put(base, cx + dx, cy + dy, erase ? 0 : v);
    }
    return NRECT(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + width + 1,
                 std::abs(y1 - y0) + width + 1);
  }
  const int x = rng.Int(-10, W - 1), y = rng.Int(-10, H - 1);
  const int w = rng.Chance(0.5) ? rng.Int(1, 40) : rng.Int(1, W + 10);
  const int h = rng.Chance(0.5) ? rng.Int(1, 40) : rng.Int(1, H + 10);
  if (what <= 3) {  // a dense rect: noise or one colour
    const bool noise = rng.Chance(0.5);
    const uint32_t v = RandomValue(kind, rng);
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx)
        Put(base, xx, yy, noise ? (rng.Chance(0.3) ? 0 : RandomValue(kind, rng)) : v);
    return NRECT(x, y, w, h);
  }
  if (what <= 5) {  // erased with zeros (present tiles keep their zeros)
    for (int yy = y; yy < y + h; ++yy)
      for (int xx = x; xx < x + w; ++xx) Put(base, xx, yy, 0);
    return NRECT(x, y, w, h);
  }
  // Whole tiles: freed, or filled with one opaque value or zeros.
  const int c = rng.Int(0, base.TileCols() - 1), r = rng.Int(0, base.TileRows() - 1);
  const int n = rng.Int(1, 3);
  for (int rr = r; rr < std::min(r + n, base.TileRows()); ++rr)
    for (int cc = c; cc < std::min(c + n, base.TileCols()); ++cc) {
      const uint32_t v = rng.Chance(0.3) ? 0 : RandomValue(kind, rng);
      const auto p =
          static_cast<typename TTile::Pixel>(kind == Kind::Colour32 && v ? v | 0xFF000000u : v);
      if (rng.Chance(0.4)) {
        base.FreeTile(cc, rr);
      } else if (kSide * (cc + 1) <= W && kSide * (rr + 1) <= H) {
        base.GetOrCreateTile(cc, rr)->Fill(p);
      } else {  // an edge tile: a layer never writes past its edge
        for (int yy = kSide * rr; yy < std::min(kSide * (rr + 1), H); ++yy)
          for (int xx = kSide * cc; xx < std::min(kSide * (cc + 1), W); ++xx) Put(base, xx, yy, p);
      }
    }
  return NRECT(kSide * c, kSide * r, kSide * n, kSide * n);
}

// Refreshes the levels under a changed rect: as a layer does (the rect grown
// to the tile grid), or that grid rect cut into pieces of whole tiles
// refreshed in random order, sometimes with an unchanged piece elsewhere.
template <class TMip>
void Refresh(TMip& mip, const NRECT& changed, int W, int H, refrandom::Rng& rng) {
  int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
  int x1 = std::min(changed.x + changed.width, W), y1 = std::min(changed.y + changed.height, H);
  if (x1 <= x0 || y1 <= y0) return;
  x0 = x0 / kSide * kSide;
  y0 = y0 / kSide * kSide;
  x1 = (x1 + kSide - 1) / kSide * kSide;
  y1 = (y1 + kSide - 1) / kSide * kSide;
  if (rng.Chance(0.4)) {
    EXPECT_TRUE(mip.RefreshRect(x0, y0, x1 - x0, y1 - y0, kMipLevels));
    return;
  }
  std::vector<NRECT> pieces;
  for (int y = y0; y < y1;) {
    const int ph = kSide * rng.Int(1, 3);
    for (int x = x0; x < x1;) {
      const int pw = kSide * rng.Int(1, 3);
      pieces.push_back(NRECT(x, y, std::min(pw, x1 - x), std::min(ph, y1 - y)));
      x += pw;
    }
    y += ph;
  }
  if (rng.Chance(0.3)) {
    const int c = rng.Int(0, (W - 1) / kSide), r = rng.Int(0, (H - 1) / kSide);
    pieces.push_back(NRECT(kSide * c, kSide * r, kSide, kSide));
  }
  std::shuffle(pieces.begin(), pieces.end(), rng.gen);
  for (const NRECT& p : pieces)
    EXPECT_TRUE(mip.RefreshRect(p.x, p.y, p.width, p.height, kMipLevels));
}

// The pyramid's copy, as a duplicated layer gets it: the base and every level
// assigned from the source's.
template <class TMip>
void Duplicate(const TMip& mip, const typename PyramidOf<TMip>::Base& base, TMip& copyMip,
               typename PyramidOf<TMip>::Base& copyBase) {
  copyBase.Assign(base);
  copyMip.SetSource(&copyBase);
  for (int k = 1; k <= kMipLevels; ++k)
    PyramidOf<TMip>::At(copyMip, k)->Assign(*PyramidOf<TMip>::At(mip, k));
}

struct Path {
  TSimdLevel simd;
  int threads;
};

std::vector<Path> Paths() {
  std::vector<Path> paths;
  for (TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    if (static_cast<int>(level) <= static_cast<int>(MachineSimdLevel()))
      for (int threads : {1, 8}) paths.push_back({level, threads});
  return paths;
}

struct PathGuard {
  explicit PathGuard(const Path& p) {
    SetSimdCap(p.simd);
    SetThreadCap(p.threads);
  }
  ~PathGuard() {
    ClearSimdCap();
    SetThreadCap(0);
  }
};

// A base, its pyramid and a duplicate made part way, both edited on.
template <class TMip>
void RunEdits(const Path& path, uint32_t seed, int W, int H, int steps) {
  using Traits = PyramidOf<TMip>;
  refrandom::Rng rng(seed);
  const Kind kind = Traits::kKind;
  typename Traits::Base base, copyBase;
  base.Resize(W, H);
  TMip mip, copyMip;
  mip.SetSource(&base);
  ASSERT_TRUE(mip.BuildAll());
  bool copied = false;
  const std::string where = "seed " + std::to_string(seed) + " " + std::to_string(W) + "x" +
                            std::to_string(H) + " simd " +
                            std::to_string(static_cast<int>(path.simd)) + " threads " +
                            std::to_string(path.threads);
  for (int step = 0; step < steps; ++step) {
    const bool onCopy = copied && rng.Chance(0.4);
    auto& b = onCopy ? copyBase : base;
    auto& m = onCopy ? copyMip : mip;
    if (rng.Chance(0.08)) {
      ASSERT_TRUE(m.BuildAll());  // over level tiles that already hold pages
    } else {
      const NRECT changed = Edit(b, kind, rng);
      Refresh(m, changed, W, H, rng);
    }
    if (!copied && step == steps / 3) {
      Duplicate(mip, base, copyMip, copyBase);
      copied = true;
      ASSERT_EQ(PyramidDiffers(copyMip, copyBase), "") << where << " fresh copy";
    }
    // Checked now and then only: reading a level makes its pages count as
    // held, and the refreshes in between should also meet pages not held.
    if (step + 1 < steps && !rng.Chance(0.3)) continue;
    ASSERT_EQ(PyramidDiffers(mip, base), "") << where << " step " << step;
    if (copied) {
      ASSERT_EQ(PyramidDiffers(copyMip, copyBase), "") << where << " copy, step " << step;
    }
  }
}

template <class TMip>
void RunAllPaths(uint32_t seedBase) {
  const int sizes[][2] = {{300, 200}, {129, 515}, {520, 260}, {10, 10}};
  const int cases = refrandom::Cases(1);
  for (const Path& path : Paths()) {
    PathGuard guard(path);
    for (int i = 0; i < cases; ++i) {
      for (const auto& s : sizes) {
        RunEdits<TMip>(path, seedBase + 97 * i + s[0] * 7 + s[1], s[0], s[1], 20);
        if (::testing::Test::HasFatalFailure()) return;
      }
      // Large enough that whole refreshes and rebuilds share out their tiles.
      RunEdits<TMip>(path, seedBase + 97 * i + 5, 1100, 600, 8);
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(MipPagesReference, Colour32LevelsEqualThePlainReductionThroughEditsAndCopies) {
  RunAllPaths<CMangaMipmap32>(1000);
}

TEST(MipPagesReference, Gray8LevelsEqualThePlainReductionThroughEditsAndCopies) {
  RunAllPaths<CMangaMipmap8>(2000);
}

TEST(MipPagesReference, BitLevelsEqualThePlainReductionThroughEditsAndCopies) {
  RunAllPaths<CMangaMipmap1>(3000);
}

// The pages of a level's lazy tiles that hold memory are the pages holding
// something else than zeros: a refresh takes no page it leaves at zero.
// (Asked before anything reads the level; "" also where the system cannot
// tell.)
std::string HeldPagesDiffer(const CLevelTile32& level, int k) {
  constexpr int side = CLevelTile32::kTileSide, rowsPerPage = 4096 / (side * 4);
  std::vector<uint64_t> held;
  for (int r = 0; r < level.TileRows(); ++r)
    for (int c = 0; c < level.TileCols(); ++c)
      if (const CImage32* t = level.GetTile(c, r))
        held.push_back(IsLazyTileBlock(t->Bits(), size_t(t->Stride()) * side)
                           ? HeldTilePages(t->Bits(), size_t(t->Stride()) * side)
                           : ~uint64_t{0});
  size_t i = 0;
  for (int r = 0; r < level.TileRows(); ++r)
    for (int c = 0; c < level.TileCols(); ++c)
      if (const CImage32* t = level.GetTile(c, r)) {
        const uint64_t h = held[i++];
        if (h == ~uint64_t{0}) continue;
        uint64_t written = 0;
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x)
            if (t->RowAddress(y)[x]) written |= uint64_t{1} << (y / rowsPerPage);
        if (h != written) {
          char buf[120];
          std::snprintf(buf, sizeof buf, "level %d tile (%d, %d): pages held %llx, written %llx", k,
                        c, r, (unsigned long long)h, (unsigned long long)written);
          return buf;
        }
      }
  return "";
}

// Zeros written over a level tile's pages, held or not, in every page of it
// (the last one included): dots in the rows of every page of level 1's
// first tile, then erased a page at a time, each refresh checked.
void ZerosOverHeldAndUnheldPages(const Path& path) {
  const std::string where =
      "simd " + std::to_string(int(path.simd)) + " threads " + std::to_string(path.threads);
  CImageTile32 base;
  base.Resize(512, 300);
  CMangaMipmap32 mip;
  mip.SetSource(&base);
  ASSERT_TRUE(mip.BuildAll());
  // A page of a 16 KB level tile is 16 level rows = 32 base rows.
  for (int y = 0; y < 256; y += 32)
    for (int x = 0; x < 256; x += 5) base.SetPixel(x, y + (x & 15), 0xFF000000u | uint32_t(x * y));
  base.SetPixel(255, 255, 0xFFABCDEFu);  // the block's last page
  base.SetPixel(300, 299, 0x80ABCDEFu);  // a level tile cut by the edge
  ASSERT_TRUE(mip.RefreshRect(0, 0, 256, 256, kMipLevels));
  ASSERT_TRUE(mip.RefreshRect(256, 256, 128, 128, kMipLevels));
  for (int k = 1; k <= 2; ++k) ASSERT_EQ(HeldPagesDiffer(*mip.GetLevelTiles(k), k), "") << where;
  ASSERT_EQ(PyramidDiffers(mip, base), "") << where;
  for (int y = 0; y < 256; y += 16) {
    for (int yy = y; yy < y + 16; ++yy)
      for (int x = 0; x < 256; ++x) base.SetPixel(x, yy, 0);
    ASSERT_TRUE(mip.RefreshRect(0, y / kSide * kSide, 256, kSide, kMipLevels));
    ASSERT_EQ(PyramidDiffers(mip, base), "") << where << " erased to row " << y + 16;
  }
  // Written again after erasing: pages that read as zeros take values.
  for (int x = 0; x < 256; ++x) base.SetPixel(x, 250, 0xFF00FF00u);
  ASSERT_TRUE(mip.RefreshRect(0, 128, 256, 128, kMipLevels));
  ASSERT_EQ(PyramidDiffers(mip, base), "") << where << " written again";
}

// A line on one base row of a fresh pyramid, refreshed through the
// pixel-wise path or the tile path, then erased and refreshed again before
// anything reads the levels, for every row of the first and last pages of
// the first level tiles: the zeros land also on a page's last row before a
// page not held, and on the block's last page.
template <class TMip>
void LinesOnEveryRow() {
  using Traits = PyramidOf<TMip>;
  const uint32_t v = Traits::kKind == Kind::Colour32 ? 0xFF336699u : 1;
  for (int y = 0; y < 256; y += y == 63 ? 129 : 1) {  // rows 0..63 and 192..255
    typename Traits::Base base;
    base.Resize(300, 260);
    TMip mip;
    mip.SetSource(&base);
    ASSERT_TRUE(mip.BuildAll());
    const int side = (y & 1) ? 64 : 128;  // 128 x 64: pixel by pixel; 128 x 128: by tile
    for (int x = 0; x < 128; ++x) Put(base, x, y, v);
    ASSERT_TRUE(mip.RefreshRect(0, y / side * side, 128, side, kMipLevels));
    for (int x = 0; x < 128; ++x) Put(base, x, y, 0);
    ASSERT_TRUE(mip.RefreshRect(0, y / side * side, 128, side, kMipLevels));
    ASSERT_EQ(PyramidDiffers(mip, base), "") << "row " << y;
  }
}

TEST(MipPagesReference, ZerosOnEveryRowOfFreshLevelPages) {
  LinesOnEveryRow<CMangaMipmap32>();
  LinesOnEveryRow<CMangaMipmap8>();
  LinesOnEveryRow<CMangaMipmap1>();
}

// A duplicate of levels that hold every other page, the first and the last
// page of each tile included, read from nothing before it is made: equal to
// the source, and each goes on alone when the other is erased or drawn on.
template <class TMip>
void DuplicateBandedLevels(uint32_t seed) {
  using Traits = PyramidOf<TMip>;
  const Kind kind = Traits::kKind;
  refrandom::Rng rng(seed);
  typename Traits::Base base, copyBase;
  base.Resize(512, 500);
  TMip mip, copyMip;
  mip.SetSource(&base);
  ASSERT_TRUE(mip.BuildAll());  // levels made by the refresh below
  // A level 1 page is 32 base rows of 32-bit pixels, 128 of bytes (a whole
  // level 1 tile of 64 rows).
  const int band = kind == Kind::Colour32 ? 32 : 128;
  for (int y = 0; y < 500; ++y)
    if ((y / band) % 2 == 0 || y % 128 >= 128 - band)
      for (int x = 0; x < 512; ++x)
        if (rng.Chance(0.5)) Put(base, x, y, RandomValue(kind, rng));
  ASSERT_TRUE(mip.RefreshRect(0, 0, 512, 500, kMipLevels));
  Duplicate(mip, base, copyMip, copyBase);
  ASSERT_EQ(PyramidDiffers(copyMip, copyBase), "") << "copy";
  ASSERT_EQ(PyramidDiffers(mip, base), "") << "source";
  for (int y = 0; y < 500; ++y)
    for (int x = 0; x < 256; ++x) Put(base, x, y, 0);
  ASSERT_TRUE(mip.RefreshRect(0, 0, 256, 500, kMipLevels));
  for (int x = 0; x < 512; ++x) Put(copyBase, x, 250, RandomValue(kind, rng));
  ASSERT_TRUE(copyMip.RefreshRect(0, 128, 512, 256, kMipLevels));
  ASSERT_EQ(PyramidDiffers(copyMip, copyBase), "") << "copy after edits";
  ASSERT_EQ(PyramidDiffers(mip, base), "") << "source after edits";
}

TEST(MipPagesReference, DuplicatedLevelsHoldTheirOwnPixels) {
  DuplicateBandedLevels<CMangaMipmap32>(7);
  DuplicateBandedLevels<CMangaMipmap8>(8);
  DuplicateBandedLevels<CMangaMipmap1>(9);
}

TEST(MipPagesReference, ZerosOverHeldAndUnheldPagesOfALevelTile) {
  for (const Path& path : Paths()) {
    PathGuard guard(path);
    ZerosOverHeldAndUnheldPages(path);
    if (HasFatalFailure()) return;
  }
}

// The system refuses to take pages ahead (an old kernel: EINVAL; memory
// running out: ENOMEM; EFAULT): nothing is held that was asked for, and
// every level still comes out as the plain reduction, the pages taken as
// they are written.
TEST(MipPagesReference, RefusedPageTakingLeavesThePixels) {
  for (int error : {EINVAL, ENOMEM, EFAULT}) {
    RefuseTakingTilePagesForTests(error);
    if (IsLazyTileBlockSize(65536)) {
      void* b = AllocateLazyTileBlock(65536);
      ASSERT_NE(b, nullptr);
      const uint64_t before = HeldTilePages(b, 65536);
      TakeTilePages(b, 65536, 0xF00F);
      EXPECT_EQ(HeldTilePages(b, 65536), before) << error;
      static_cast<uint8_t*>(b)[65535] = 1;  // written all the same
      EXPECT_EQ(static_cast<uint8_t*>(b)[65535], 1);
      FreeLazyTileBlock(b, 65536);
    }
    for (const Path& path : {Path{TSimdLevel::Sse2, 1}, Path{MachineSimdLevel(), 8}}) {
      PathGuard guard(path);
      ZerosOverHeldAndUnheldPages(path);
      RunEdits<CMangaMipmap32>(path, 4000 + error, 300, 200, 12);
      RunEdits<CMangaMipmap8>(path, 5000 + error, 129, 515, 12);
      RunEdits<CMangaMipmap1>(path, 6000 + error, 520, 260, 12);
      if (HasFatalFailure()) break;
    }
    RefuseTakingTilePagesForTests(0);
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace gesk
