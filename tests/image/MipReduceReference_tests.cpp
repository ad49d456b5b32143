// A plain, slow model of the pyramid reductions (block means with a real
// division, pixel-wise level builds, quadrant builds, in-place refreshes),
// compared with the pyramids bit for bit: every level, every tile present or
// missing, pixels past a level's edge included, on every vector path and
// thread count, over random sparse and dense images of odd sizes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "image/MeanRow32.h"
#include "image/MipReduce.h"
#include "image/Mipmap.h"
#include "tests/support/ReferenceRandom.h"

namespace gesk {
namespace {

// The tiles of the images (bases and pattern levels) and of the image
// pyramids' reduced levels.
constexpr int kSide = 128;
constexpr int kLevelSide = 64;

// --- the model ---------------------------------------------------------

// One level: a grid of side x side tiles, an empty vector for a missing
// tile. 32-bit pixels, bytes and bits (0 / 1) are all kept as uint32_t.
struct Level {
  int w = 0, h = 0, cols = 0, rows = 0, side = kSide;
  std::vector<std::vector<uint32_t>> tiles;

  void Size(int width, int height, int tileSide) {
    w = width;
    h = height;
    side = tileSide;
    cols = (w + side - 1) / side;
    rows = (h + side - 1) / side;
    tiles.assign(static_cast<size_t>(cols) * rows, {});
  }
  std::vector<uint32_t>* Tile(int c, int r) {
    if (c < 0 || r < 0 || c >= cols || r >= rows) return nullptr;
    auto& t = tiles[c + r * cols];
    return t.empty() ? nullptr : &t;
  }
  std::vector<uint32_t>& Create(int c, int r) {
    auto& t = tiles[c + r * cols];
    if (t.empty()) t.assign(static_cast<size_t>(side) * side, 0);
    return t;
  }
  void Empty() {
    for (auto& t : tiles) t.clear();
  }
  // The tiled image's SetPixel: ignored outside, 0 creates no tile.
  void Set(int x, int y, uint32_t v) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    auto* t = Tile(x / side, y / side);
    if (!t) {
      if (!v) return;
      t = &Create(x / side, y / side);
    }
    (*t)[(y % side) * side + x % side] = v;
  }
};

uint32_t Mean32(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  const uint32_t p[4] = {p0, p1, p2, p3};
  uint32_t s = 0;
  for (uint32_t q : p) s += q >> 24;
  if (!s) return 0;
  uint32_t out = (s >> 2) << 24;
  for (int ch = 0; ch < 3; ++ch) {
    uint32_t n = 0;
    for (uint32_t q : p) n += (q >> 24) * ((q >> (8 * ch)) & 255);
    out |= (n / s) << (8 * ch);
  }
  return out;
}

enum class Kind { k32, k8, k1 };

// The 2 x 2 reduction of a block at (x, y) of a tile of this side, x and y
// even, no bounds.
uint32_t Reduce(Kind kind, const std::vector<uint32_t>& t, int side, int x, int y) {
  const uint32_t a = t[y * side + x], b = t[y * side + x + 1];
  const uint32_t c = t[(y + 1) * side + x], d = t[(y + 1) * side + x + 1];
  switch (kind) {
    case Kind::k32:
      return Mean32(a, b, c, d);
    case Kind::k8:
      return (a + b + c + d) >> 2;
    case Kind::k1: {
      const uint32_t n = 64 * (a + b + c + d);
      return n > 255 ? 255 : n;
    }
  }
  return 0;
}

bool Uniform(Kind kind, const std::vector<uint32_t>& t, uint32_t& v) {
  for (uint32_t p : t)
    if (p != t[0]) return false;
  v = kind == Kind::k1 ? (t[0] ? 255 : 0) : t[0];
  return true;
}

// FillRect clipped to the target: values go in where a tile exists or the
// value is not 0.
void Fill(Level& dst, int x, int y, int w, int h, uint32_t v) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) dst.Set(i, j, v);
}

// Whether the 128 x 128 block of a level that holds pixel (x, y) is all of
// value v, pixels past the level's edge and in missing tiles counting as 0.
bool BlockOf(const Level& src, int x, int y, uint32_t v) {
  const int bx = x / kSide * kSide, by = y / kSide * kSide;
  for (int j = by; j < by + kSide; ++j)
    for (int i = bx; i < bx + kSide; ++i) {
      uint32_t p = 0;
      if (i < src.w && j < src.h)
        if (const auto& t = src.tiles[i / src.side + (j / src.side) * src.cols]; !t.empty())
          p = t[(j % src.side) * src.side + i % src.side];
      if (p != v) return false;
    }
  return true;
}

// Source tile (c, r) of this side into its block of the target; every value
// written, zeros too (a build starts from an empty target, so that is the
// same as storing non-zero values only). A uniform tile fills its block with
// its value when the 128 x 128 block of the level it lies in is of that one
// value (a 32-bit value of alpha 0 with colour bytes means to 0).
void TileInto(Kind kind, const Level& src, const std::vector<uint32_t>& t, int c, int r,
              Level& dst) {
  const int side = src.side, half = side / 2;
  uint32_t u;
  if (Uniform(kind, t, u) && (side == kSide || BlockOf(src, side * c, side * r, t[0]))) {
    Fill(dst, half * c, half * r, half, half, u);
    return;
  }
  for (int y = 0; y < side; y += 2)
    for (int x = 0; x < side; x += 2)
      dst.Set((side * c + x) >> 1, (side * r + y) >> 1, Reduce(kind, t, side, x, y));
}

void RefPixelwise(Kind kind, Level& src, Level& dst) {
  dst.Empty();
  for (int r = 0; r < src.rows; ++r)
    for (int c = 0; c < src.cols; ++c)
      if (auto* t = src.Tile(c, r)) TileInto(kind, src, *t, c, r, dst);
}

// Tile build (8-bit levels, 1-bit base): a target tile exists where any of
// the source tiles under it does (one, or 2 x 2 when both have tiles of a
// side); pixels past the target's edge stay 0.
void RefByTiles(Kind kind, Level& src, Level& dst) {
  if (kind == Kind::k8 && (src.w < kSide || src.h < kSide)) {
    RefPixelwise(kind, src, dst);
    return;
  }
  const int half = src.side / 2, per = dst.side / half;
  for (int r = 0; r < dst.rows; ++r)
    for (int c = 0; c < dst.cols; ++c) {
      bool any = false;
      for (int q = 0; q < per * per; ++q)
        any |= src.Tile(per * c + q % per, per * r + q / per) != nullptr;
      if (!any) {
        dst.tiles[c + r * dst.cols].clear();
        continue;
      }
      auto& out = dst.Create(c, r);
      for (int y = 0; y < dst.side; ++y)
        for (int x = 0; x < dst.side; ++x) {
          const auto* q = src.Tile(per * c + x / half, per * r + y / half);
          const bool inside = dst.side * c + x < dst.w && dst.side * r + y < dst.h;
          out[y * dst.side + x] =
              q && inside ? Reduce(kind, *q, src.side, 2 * (x % half), 2 * (y % half)) : 0;
        }
    }
}

// The in-place refresh of the target under a rect of source pixels.
void RefRefresh(Kind kind, Level& src, Level& dst, int x, int y, int w, int h, int baseW,
                int baseH) {
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, baseW), y1 = std::min(y + h, baseH);
  if (x1 <= x0 || y1 <= y0) return;
  w = std::max(x1 - x0, 2);
  h = std::max(y1 - y0, 2);
  const int side = src.side, half = side / 2;
  if (w + h < 256) {
    for (int yy = y0 & ~1; yy < y0 + h; yy += 2)
      for (int xx = x0 & ~1; xx < x0 + w; xx += 2) {
        uint32_t v = 0;
        if (xx < src.w && yy < src.h)
          if (auto* t = src.Tile(xx / side, yy / side))
            v = Reduce(kind, *t, side, xx % side, yy % side);
        dst.Set(xx >> 1, yy >> 1, v);
      }
    return;
  }
  const int c0 = x0 / side, r0 = y0 / side;
  const int c1 = (x0 + w + side - 1) / side, r1 = (y0 + h + side - 1) / side;
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) {
      if (auto* t = src.Tile(c, r)) {
        TileInto(kind, src, *t, c, r, dst);
      } else {
        Fill(dst, half * c, half * r, half, half, 0);
      }
    }
}

int LevelSide(int side, int k, bool loop) {
  for (int i = 0; i < k; ++i) side /= 2;  // truncating halvings equal truncating side / 2^k
  if (side & 1) side += loop ? -1 : 1;
  return side < 1 ? 1 : side;
}

// --- moving between the model and the tiled images ---------------------

uint32_t RawGet(const CImage32& t, int x, int y) { return t.RowAddress(y)[x]; }
uint32_t RawGet(const CImage8& t, int x, int y) { return t.RowAddress(y)[x]; }
uint32_t RawGet(const CImage1& t, int x, int y) {
  return (t.Bits()[y * t.Stride() + x / 8] >> (x & 7)) & 1;
}
void RawSet(CImage32& t, int x, int y, uint32_t v) { t.RowAddress(y)[x] = v; }
void RawSet(CImage8& t, int x, int y, uint32_t v) { t.RowAddress(y)[x] = static_cast<uint8_t>(v); }
void RawSet(CImage1& t, int x, int y, uint32_t v) {
  uint8_t& b = t.Bits()[y * t.Stride() + x / 8];
  b = static_cast<uint8_t>(v ? b | (1 << (x & 7)) : b & ~(1 << (x & 7)));
}

template <class TTile>
Level Load(const TTile& image) {
  constexpr int side = TTile::kTileSide;
  Level m;
  m.Size(image.Width(), image.Height(), side);
  for (int r = 0; r < m.rows; ++r)
    for (int c = 0; c < m.cols; ++c)
      if (const auto* t = image.GetTile(c, r)) {
        auto& out = m.Create(c, r);
        for (int y = 0; y < side; ++y)
          for (int x = 0; x < side; ++x) out[y * side + x] = RawGet(*t, x, y);
      }
  return m;
}

// Same size, same present tiles, same pixels inside and past the edge.
template <class TTile>
::testing::AssertionResult Same(const Level& want, const TTile& got) {
  constexpr int kSide = TTile::kTileSide;
  if (got.Width() != want.w || got.Height() != want.h)
    return ::testing::AssertionFailure() << "size " << got.Width() << "x" << got.Height();
  if (want.side != kSide) return ::testing::AssertionFailure() << "tiles of " << kSide;
  for (int r = 0; r < want.rows; ++r)
    for (int c = 0; c < want.cols; ++c) {
      const auto& w = want.tiles[c + r * want.cols];
      const auto* t = got.GetTile(c, r);
      if (w.empty() != !t)
        return ::testing::AssertionFailure()
               << "tile (" << c << ", " << r << ") " << (t ? "present" : "missing");
      if (!t) continue;
      for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
          if (RawGet(*t, x, y) != w[y * kSide + x]) {
            const bool inside = c * kSide + x < want.w && r * kSide + y < want.h;
            return ::testing::AssertionFailure()
                   << "pixel (" << c * kSide + x << ", " << r * kSide + y << ")"
                   << (inside ? "" : " past the edge") << " got " << std::hex << RawGet(*t, x, y)
                   << " want " << w[y * kSide + x];
          }
    }
  return ::testing::AssertionSuccess();
}

// --- random content ----------------------------------------------------

template <class TTile>
uint32_t RandomPixel(refrandom::Rng& rng) {
  if constexpr (TTile::Depth::kIsBits) {
    return rng.Int(0, 1);
  } else if constexpr (TTile::Depth::kIsGray) {
    return rng.Chance(0.3) ? 0 : rng.Int(0, 255);
  } else {
    const uint32_t colour = static_cast<uint32_t>(rng.Int(0, 0xFFFFFF));
    switch (rng.Int(0, 5)) {
      case 0:
        return 0;
      case 1:
        return colour;  // transparent with colour bytes
      case 2:
        return 0xFF000000u | colour;
      case 3:
        return static_cast<uint32_t>(rng.Int(1, 3)) << 24 | colour;
      default:
        return static_cast<uint32_t>(rng.Int(0, 255)) << 24 | colour;
    }
  }
}

// Writes one tile cell whole (past the image's edge too) with a random kind
// of content: scattered, dense, uniform (also transparent with colour), a
// present tile of zeros, or transparent blocks with colour bytes.
template <class TTile>
void RandomTile(TTile& image, int c, int r, refrandom::Rng& rng) {
  auto* t = image.GetOrCreateTile(c, r);
  const int mode = rng.Int(0, 5);
  const uint32_t u = mode == 2                             ? RandomPixel<TTile>(rng)
                     : TTile::Depth::kIsColor && mode == 3 ? 0x00FFFFFFu
                                                           : 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      uint32_t v = 0;
      switch (mode) {
        case 0:
          v = rng.Chance(0.05) ? RandomPixel<TTile>(rng) : 0;
          break;
        case 1:
          v = RandomPixel<TTile>(rng);
          break;
        case 2:
        case 3:
        case 4:
          v = u;
          break;
        default:
          v = rng.Chance(0.5) ? RandomPixel<TTile>(rng) & 0x00FFFFFFu : 0;
          break;
      }
      RawSet(*t, x, y, v);
    }
}

template <class TTile>
void RandomImage(TTile& image, int w, int h, bool dense, refrandom::Rng& rng) {
  image.Resize(w, h);
  for (int r = 0; r < image.TileRows(); ++r)
    for (int c = 0; c < image.TileCols(); ++c)
      if (rng.Chance(dense ? 0.9 : 0.15)) RandomTile(image, c, r, rng);
}

// Changes the base under a rect: random pixels, a freed tile, a new
// uniform or random tile, a present tile of zeros.
template <class TTile>
void RandomEdit(TTile& image, int x, int y, int w, int h, refrandom::Rng& rng) {
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, image.Width()), y1 = std::min(y + h, image.Height());
  if (x1 <= x0 || y1 <= y0) return;
  for (int r = y0 / kSide; r <= (y1 - 1) / kSide; ++r)
    for (int c = x0 / kSide; c <= (x1 - 1) / kSide; ++c) {
      const int what = rng.Int(0, 4);
      if (what == 0) {
        image.FreeTile(c, r);
      } else if (what == 1) {
        RandomTile(image, c, r, rng);
      } else if (what == 2) {
        image.GetOrCreateTile(c, r)->Fill(0);
      }
    }
  for (int i = 0, n = rng.Chance(0.4) ? 0 : rng.Int(0, 300); i < n; ++i) {
    const int px = rng.Int(x0, x1 - 1), py = rng.Int(y0, y1 - 1);
    if (auto* t = image.GetOrCreateTile(px / kSide, py / kSide))
      RawSet(*t, px % kSide, py % kSide, RandomPixel<TTile>(rng));
  }
}

// --- whole pyramids ----------------------------------------------------

struct Path {
  TSimdLevel simd;
  int threads;
};

std::vector<Path> Paths() {
  std::vector<Path> paths;
  for (TSimdLevel level : {TSimdLevel::Sse2, TSimdLevel::Avx2, TSimdLevel::Avx512})
    if (static_cast<int>(level) <= static_cast<int>(MachineSimdLevel()))
      for (int threads : {1, 4}) paths.push_back({level, threads});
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

// The model pyramid: base and seven levels, the levels of a repeating
// pattern in 128-pixel tiles, the others in 64-pixel ones.
struct RefPyramid {
  Level levels[kMipLevels + 1];
  void Size(int w, int h, bool loop) {
    for (int k = 1; k <= kMipLevels; ++k)
      levels[k].Size(LevelSide(w, k, loop), LevelSide(h, k, loop), loop ? kSide : kLevelSide);
  }
  // The pyramid's walk over the levels: made even once, each level the
  // halved rect with its far edge rounded up.
  void Refresh(Kind kind, Kind levelKind, int x, int y, int w, int h) {
    const int bw = levels[0].w, bh = levels[0].h;
    const int cx0 = std::max(x, 0), cy0 = std::max(y, 0);
    const int cx1 = std::min(x + w, bw), cy1 = std::min(y + h, bh);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    int x0 = cx0 & ~1, y0 = cy0 & ~1, x1 = cx1 + (cx1 & 1), y1 = cy1 + (cy1 & 1);
    for (int k = 0; k < kMipLevels; ++k) {
      RefRefresh(k == 0 ? kind : levelKind, levels[k], levels[k + 1], x0, y0, x1 - x0, y1 - y0, bw,
                 bh);
      x0 /= 2;
      y0 /= 2;
      x1 = (x1 + 1) / 2;
      y1 = (y1 + 1) / 2;
    }
  }
};

template <class TPyramid, class TLevelOf>
::testing::AssertionResult SameLevels(const RefPyramid& ref, const TPyramid& pyramid,
                                      TLevelOf levelOf) {
  for (int k = 1; k <= kMipLevels; ++k) {
    auto result = Same(ref.levels[k], *levelOf(pyramid, k));
    if (!result) return result << " at level " << k;
  }
  return ::testing::AssertionSuccess();
}

// Garbage in present and missing cells of every level, inside and past the
// edge: a rebuild that reuses level tiles must leave none of it.
template <class TLevel>
void Scribble(TLevel& level, refrandom::Rng& rng) {
  for (int r = 0; r < level.TileRows(); ++r)
    for (int c = 0; c < level.TileCols(); ++c)
      if (rng.Chance(0.5)) level.GetOrCreateTile(c, r)->Fill(0x5A);
}

struct Case {
  int w, h;
  bool dense;
};

Case RandomCase(refrandom::Rng& rng) {
  Case c;
  const int big = rng.Chance(0.3) ? 1300 : 420;
  c.w = rng.Int(1, big);
  c.h = rng.Int(1, big);
  // Sides about the tile edges of the base and the levels, and an A4 page at
  // 600 dpi (4960 x 7016) scaled down.
  static constexpr int kAwkward[] = {1, 2, 63, 64, 65, 127, 128, 129, 255, 257, 620, 877};
  if (rng.Chance(0.3)) c.w = kAwkward[rng.Int(0, 11)];
  if (rng.Chance(0.3)) c.h = kAwkward[rng.Int(0, 11)];
  if (rng.Chance(0.2)) c.w |= 1;
  // A level edge just past a tile edge: the next level ends where a source
  // tile begins.
  if (rng.Chance(0.25)) {
    const int first = kSide * rng.Int(1, 4);
    const int second = rng.Int(1, 2);
    c.w = first + second;
  }
  if (rng.Chance(0.2)) c.h = 2 * kSide + rng.Int(-3, 3);
  c.dense = rng.Chance(0.5);
  return c;
}

void RandomRect(const Case& c, refrandom::Rng& rng, int& x, int& y, int& w, int& h) {
  if (rng.Chance(0.4)) {  // a tile-aligned rect, as the layers give
    x = kSide * rng.Int(0, (c.w - 1) / kSide);
    y = kSide * rng.Int(0, (c.h - 1) / kSide);
    w = kSide * rng.Int(1, 3);
    h = kSide * rng.Int(1, 3);
  } else {
    x = rng.Int(-40, c.w);
    y = rng.Int(-40, c.h);
    w = rng.Chance(0.5) ? rng.Int(1, 120) : rng.Int(1, c.w + 60);
    h = rng.Chance(0.5) ? rng.Int(1, 120) : rng.Int(1, c.h + 60);
  }
}

TEST(MipReduceReference, Colour32PyramidsRebuildAndRefreshLikeTheModel) {
  refrandom::Rng rng(6501);
  for (int n = refrandom::Cases(12), i = 0; i < n; ++i) {
    const Case cs = RandomCase(rng);
    const bool loop = rng.Chance(0.25);
    CImageTile32 base;
    RandomImage(base, cs.w, cs.h, cs.dense, rng);
    const uint32_t seed = static_cast<uint32_t>(rng.Int(0, 1 << 30));
    for (const Path& p : Paths()) {
      PathGuard guard(p);
      SCOPED_TRACE(testing::Message()
                   << "case " << i << " " << cs.w << "x" << cs.h << " " << SimdLevelName(p.simd)
                   << " threads " << p.threads << (loop ? " loop" : ""));
      refrandom::Rng local(seed);
      CImageTile32 image;
      image.Assign(base);
      RefPyramid ref;
      ref.levels[0] = Load(image);
      ref.Size(cs.w, cs.h, loop);
      for (int k = 0; k < kMipLevels; ++k)
        RefPixelwise(Kind::k32, ref.levels[k], ref.levels[k + 1]);
      auto levelOf = [](const auto& m, int k) { return m.GetLevelTiles(k); };
      if (loop) {
        CMangaMipmapLoop32 mip;
        mip.SetSource(&image);
        for (int k = 1; k <= kMipLevels; ++k) Scribble(*mip.GetLevelTiles(k), local);
        ASSERT_TRUE(mip.BuildAll());
        ASSERT_TRUE(SameLevels(ref, mip, levelOf));
        continue;
      }
      CMangaMipmap32 mip;
      mip.SetSource(&image);
      ASSERT_TRUE(mip.BuildAll());
      ASSERT_TRUE(SameLevels(ref, mip, levelOf)) << "first build";
      for (int e = 0; e < 4; ++e) {
        int x, y, w, h;
        RandomRect(cs, local, x, y, w, h);
        RandomEdit(image, x, y, w, h, local);
        ref.levels[0] = Load(image);
        ref.Refresh(Kind::k32, Kind::k32, x, y, w, h);
        mip.RefreshRect(x, y, w, h, kMipLevels);
        ASSERT_TRUE(SameLevels(ref, mip, levelOf))
            << "refresh " << e << " of " << x << "," << y << " " << w << "x" << h;
      }
      // A rebuild over the refreshed levels, with garbage in them.
      for (int k = 1; k <= kMipLevels; ++k) Scribble(*mip.GetLevelTiles(k), local);
      for (int k = 0; k < kMipLevels; ++k)
        RefPixelwise(Kind::k32, ref.levels[k], ref.levels[k + 1]);
      ASSERT_TRUE(mip.BuildAll());
      ASSERT_TRUE(SameLevels(ref, mip, levelOf)) << "second build";
    }
  }
}

// A base one pixel wider and higher than a tile gives a level 1 of 64 x 64:
// the tiles beyond the first, uniform or not, land past its edge and must
// leave no level tile, on a build and on a refresh.
TEST(MipReduceReference, SourceTilesPastTheLevelEdgeLeaveNoTile) {
  refrandom::Rng rng(6504);
  for (const Path& p : Paths()) {
    PathGuard guard(p);
    CImageTile32 image;
    image.Resize(kSide + 1, kSide + 1);
    image.GetOrCreateTile(1, 0)->Fill(0xFF102030);
    RandomTile(image, 1, 1, rng);
    image.GetOrCreateTile(0, 1)->Fill(0x80FFFFFF);
    CMangaMipmap32 mip;
    mip.SetSource(&image);
    ASSERT_TRUE(mip.BuildAll());
    EXPECT_EQ(mip.GetLevelTiles(1)->CountTiles(), 0) << SimdLevelName(p.simd);
    mip.RefreshRect(0, 0, kSide + 1, kSide + 1, kMipLevels);
    EXPECT_EQ(mip.GetLevelTiles(1)->CountTiles(), 0) << SimdLevelName(p.simd);
  }
}

template <class TPyramid, class TBaseTile>
void GrayOrBitsCase(Kind kind, refrandom::Rng& rng, int i) {
  const Case cs = RandomCase(rng);
  TBaseTile base;
  RandomImage(base, cs.w, cs.h, cs.dense, rng);
  const uint32_t seed = static_cast<uint32_t>(rng.Int(0, 1 << 30));
  const bool pixelwise = rng.Chance(0.3);
  for (const Path& p : Paths()) {
    PathGuard guard(p);
    SCOPED_TRACE(testing::Message()
                 << "case " << i << " " << cs.w << "x" << cs.h << " " << SimdLevelName(p.simd)
                 << " threads " << p.threads << (pixelwise ? " pixelwise" : ""));
    refrandom::Rng local(seed);
    TBaseTile image;
    image.Assign(base);
    RefPyramid ref;
    ref.levels[0] = Load(image);
    ref.Size(cs.w, cs.h, false);
    TPyramid mip;
    mip.SetSource(&image);
    for (int k = 0; k < kMipLevels; ++k) {
      const Kind from = k == 0 ? kind : Kind::k8;
      if (pixelwise) {
        RefPixelwise(from, ref.levels[k], ref.levels[k + 1]);
      } else {
        RefByTiles(from, ref.levels[k], ref.levels[k + 1]);
      }
    }
    if constexpr (TBaseTile::Depth::kIsBits) {
      ASSERT_TRUE(pixelwise ? mip.BuildAll() : mip.BuildLevels());
    } else {
      if (pixelwise) {
        for (int k = 0; k < kMipLevels; ++k) ASSERT_TRUE(mip.BuildLevel(k));
      } else {
        ASSERT_TRUE(mip.BuildAll());
      }
    }
    auto levelOf = [](const auto& m, int k) { return m.GetReducedLevel(k - 1); };
    ASSERT_TRUE(SameLevels(ref, mip, levelOf)) << "build";
    for (int e = 0; e < 4; ++e) {
      int x, y, w, h;
      RandomRect(cs, local, x, y, w, h);
      RandomEdit(image, x, y, w, h, local);
      ref.levels[0] = Load(image);
      ref.Refresh(kind, Kind::k8, x, y, w, h);
      mip.RefreshRect(x, y, w, h, kMipLevels);
      ASSERT_TRUE(SameLevels(ref, mip, levelOf))
          << "refresh " << e << " of " << x << "," << y << " " << w << "x" << h;
    }
  }
}

TEST(MipReduceReference, GrayAndBitPyramidsBuildAndRefreshLikeTheModel) {
  refrandom::Rng rng(6502);
  for (int n = refrandom::Cases(8), i = 0; i < n; ++i) {
    GrayOrBitsCase<CMangaMipmap8, CImageTile8>(Kind::k8, rng, i);
    GrayOrBitsCase<CMangaMipmap1, CImageTile1>(Kind::k1, rng, i);
  }
}

// A pyramid lives through many edits: refreshed rects, whole rebuilds over
// levels that already hold tiles (content that grew, shrank or went away),
// and a base resized and rebound. After every step each level equals the
// model built from scratch (or refreshed the same way), tile for tile.
template <class TPyramid, class TBaseTile>
void LifetimeCase(Kind kind, refrandom::Rng& rng, int i) {
  Case cs = RandomCase(rng);
  TBaseTile base;
  RandomImage(base, cs.w, cs.h, cs.dense, rng);
  const uint32_t seed = static_cast<uint32_t>(rng.Int(0, 1 << 30));
  const Kind levelKind = kind == Kind::k32 ? Kind::k32 : Kind::k8;
  for (const Path& p : Paths()) {
    PathGuard guard(p);
    refrandom::Rng local(seed);
    Case now = cs;
    TBaseTile image;
    image.Assign(base);
    TPyramid mip;
    mip.SetSource(&image);
    RefPyramid ref;
    auto rebuild = [&] {
      ref.levels[0] = Load(image);
      for (int k = 0; k < kMipLevels; ++k) {
        Level& src = ref.levels[k];
        Level& dst = ref.levels[k + 1];
        if (kind == Kind::k32) {
          RefPixelwise(Kind::k32, src, dst);
        } else {
          RefByTiles(k == 0 ? kind : Kind::k8, src, dst);
        }
      }
      if constexpr (TBaseTile::Depth::kIsBits) {
        return mip.BuildLevels();
      } else {
        return mip.BuildAll();
      }
    };
    ref.Size(now.w, now.h, false);
    ASSERT_TRUE(rebuild());
    auto levelOf = [](const auto& m, int k) { return m.GetReducedLevel(k - 1); };
    for (int step = 0; step < 8; ++step) {
      SCOPED_TRACE(testing::Message()
                   << "case " << i << " step " << step << " " << now.w << "x" << now.h << " "
                   << SimdLevelName(p.simd) << " threads " << p.threads);
      const int what = local.Int(0, 9);
      if (what < 5) {
        int x, y, w, h;
        RandomRect(now, local, x, y, w, h);
        RandomEdit(image, x, y, w, h, local);
        ref.levels[0] = Load(image);
        ref.Refresh(kind, levelKind, x, y, w, h);
        mip.RefreshRect(x, y, w, h, kMipLevels);
        ASSERT_TRUE(SameLevels(ref, mip, levelOf))
            << "refresh of " << x << "," << y << " " << w << "x" << h;
      } else if (what < 8) {
        // Content grows or shrinks everywhere, then a whole rebuild.
        const bool dense = local.Chance(0.5);
        for (int r = 0; r < image.TileRows(); ++r)
          for (int c = 0; c < image.TileCols(); ++c) {
            if (local.Chance(dense ? 0.6 : 0.3)) {
              RandomTile(image, c, r, local);
            } else if (local.Chance(0.5)) {
              image.FreeTile(c, r);
            }
          }
        // Sometimes over levels holding other values (filled whole, as a
        // selection of everything leaves them).
        if (local.Chance(0.5))
          for (int k = 1; k <= kMipLevels; ++k) Scribble(*levelOf(mip, k), local);
        ASSERT_TRUE(rebuild());
        ASSERT_TRUE(SameLevels(ref, mip, levelOf)) << "rebuild";
      } else {
        // The layer resized: the base emptied and repainted, the pyramid
        // rebound and rebuilt.
        if (local.Chance(0.5)) now = RandomCase(local);
        RandomImage(image, now.w, now.h, now.dense, local);
        mip.SetSource(&image);
        ref.Size(now.w, now.h, false);
        ASSERT_TRUE(rebuild());
        ASSERT_TRUE(SameLevels(ref, mip, levelOf)) << "resize";
      }
    }
  }
}

TEST(MipReduceReference, PyramidsFollowEditsRebuildsAndResizes) {
  refrandom::Rng rng(6505);
  for (int n = refrandom::Cases(6), i = 0; i < n; ++i) {
    LifetimeCase<CMangaMipmap32, CImageTile32>(Kind::k32, rng, i);
    LifetimeCase<CMangaMipmap8, CImageTile8>(Kind::k8, rng, i);
    LifetimeCase<CMangaMipmap1, CImageTile1>(Kind::k1, rng, i);
  }
}

// A level tile made in a rebuild with only its lower half written (the
// sources of its upper half missing) feeds a kept next-level tile holding
// other values: the rows from the unwritten half must come out 0.
TEST(MipReduceReference, KeptLevelTilesClearRowsFromUnwrittenHalves) {
  refrandom::Rng rng(6506);
  for (const Path& p : Paths()) {
    PathGuard guard(p);
    SCOPED_TRACE(SimdLevelName(p.simd));
    CImageTile8 image;
    image.Resize(4 * kSide, 4 * kSide);
    RandomTile(image, 0, 1, rng);
    RandomTile(image, 1, 1, rng);
    CMangaMipmap8 mip;
    mip.SetSource(&image);
    for (int k = 2; k <= kMipLevels; ++k) mip.GetReducedLevel(k - 1)->FillAll(0x5A);
    RefPyramid ref;
    ref.levels[0] = Load(image);
    ref.Size(image.Width(), image.Height(), false);
    for (int k = 0; k < kMipLevels; ++k) RefByTiles(Kind::k8, ref.levels[k], ref.levels[k + 1]);
    ASSERT_TRUE(mip.BuildAll());
    ASSERT_TRUE(
        SameLevels(ref, mip, [](const auto& m, int k) { return m.GetReducedLevel(k - 1); }));
  }
}

// The row means on every vector path. A quotient by multiplying with a
// rounded reciprocal of the alpha sum s goes wrong first where n / s is
// closest to a whole number: remainder s - 1 (reciprocal rounded up, the
// excess carries it over) or 0 (rounded down, it falls short). So for every
// alpha sum every channel sum with those remainders that a block can give
// is checked, plus random blocks at every start and short row length.
TEST(MipReduceReference, RowMeansEqualTheDivisionOnEveryPath) {
  std::vector<uint32_t> a, b, want;
  // Alphas summing to s with the smallest alpha as small as it can be; the
  // channels are chosen greedily for a channel sum of n.
  auto block = [&](int s, int n) {
    int alpha[4] = {0, 0, 0, std::max(1, s - 765)};
    for (int i = 0, rest = s - alpha[3]; i < 3; ++i) {
      alpha[i] = std::min(255, rest);
      rest -= alpha[i];
    }
    int ch[4] = {0, 0, 0, 0}, r = n;
    for (int i = 0; i < 4; ++i)
      if (alpha[i]) {
        ch[i] = std::min(255, r / alpha[i]);
        r -= ch[i] * alpha[i];
      }
    if (r != 0) return false;  // not a channel sum these alphas can give
    uint32_t px[4];
    for (int i = 0; i < 4; ++i)
      px[i] = static_cast<uint32_t>(alpha[i]) << 24 | static_cast<uint32_t>(ch[i]) << 16 |
              static_cast<uint32_t>(ch[3 - i]) << 8 | static_cast<uint32_t>(255 - ch[i]);
    a.push_back(px[0]);
    a.push_back(px[1]);
    b.push_back(px[2]);
    b.push_back(px[3]);
    want.push_back(Mean32(px[0], px[1], px[2], px[3]));
    return true;
  };
  for (int s = 1; s <= kMeanMaxSum; ++s)
    for (int q = 0; q <= 255; ++q) {
      block(s, q * s);
      if (q) block(s, q * s - 1);
    }
  refrandom::Rng rng(6503);
  for (int i = 0; i < 20000; ++i) {
    uint32_t px[4];
    for (auto& p : px) p = RandomPixel<CImageTile32>(rng);
    a.push_back(px[0]);
    a.push_back(px[1]);
    b.push_back(px[2]);
    b.push_back(px[3]);
    want.push_back(Mean32(px[0], px[1], px[2], px[3]));
  }
  const int count = static_cast<int>(want.size());
  for (const Path& p : Paths()) {
    if (p.threads != 1) continue;
    PathGuard guard(p);
    SCOPED_TRACE(SimdLevelName(p.simd));
    std::vector<uint32_t> out(count + 1, 0xDEADBEEF);
    MeanRow2x2(a.data(), b.data(), out.data(), count);
    for (int i = 0; i < count; ++i) ASSERT_EQ(out[i], want[i]) << "block " << i;
    ASSERT_EQ(out[count], 0xDEADBEEF) << "wrote past the row";
    // Every short length and start, so each tail path runs.
    for (int start = 0; start < 17; ++start)
      for (int len = 0; len <= 70; ++len) {
        std::fill(out.begin(), out.end(), 0xDEADBEEF);
        MeanRow2x2(a.data() + 2 * start, b.data() + 2 * start, out.data(), len);
        for (int i = 0; i < len; ++i) ASSERT_EQ(out[i], want[start + i]) << start << " " << len;
        ASSERT_EQ(out[len], 0xDEADBEEF) << "wrote past " << len;
      }
  }
}

}  // namespace
}  // namespace gesk
