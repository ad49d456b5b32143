// The scaled copies of tiled images against a slow restatement of their
// rules: every kind (nearest, area average, six samples, unknown ones) on
// 1-, 8- and 32-bit sources, reductions and enlargements, plain and tiled
// targets, windows that overhang the target.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <type_traits>
#include <vector>

#include "base/CpuLevel.h"
#include "document/LayerStretch.h"
#include "image/TileImageCopy.h"
#include "support/RegionWindowReference.h"

namespace gesk {
namespace {

// Prefilled into both the expected pixels and the real 32-bit target, so a pixel the copy should
// leave alone must still hold it. The 8-bit targets use 0xA5 in the same way.
constexpr uint32_t kUntouched = 0xA5A5A5A5u;

// The tests pick a depth with Depth(c % 3), so the enumerators must stay three and number from 0.
enum class Depth { k32, k8, kBits };

// What target pixel (j, i) becomes, or false when nothing is written there.
// `get` reads the source (0 outside; set bits as 255 for 1-bit sources).
bool ReferencePixel(Depth depth, const std::function<uint32_t(int, int)>& get, int SW, int SH,
                    int TW, int TH, int kind, int j, int i, uint32_t& out) {
  const double stepX = double(SW) / TW, stepY = double(SH) / TH;
  // One axis at half a source pixel or less is enough to force nearest, whatever kind was asked
  // for. Even an unknown kind then writes pixels: 100 source columns on 200 target columns give a
  // step of 0.5.
  if (stepX <= 0.5 || stepY <= 0.5) kind = 0;
  // 16.16 fixed point, cut and not rounded. 3 columns onto 2 give 1.5, or 98304. 100 onto 3 give
  // 2184533, so the last footprint ends at 6553599, just inside column 99.
  const int64_t u = int64_t(stepX * 65536), v = int64_t(stepY * 65536);
  if (kind == 0) {
    out = get(int((u * j) >> 16), int((v * i) >> 16));
    return true;
  }
  // The footprint runs from u * j to u * j + u: the high bits name the first and last column, the
  // next 8 bits say how far into them it reaches. With 3 columns onto 2, target 0 has x0 = 0, x1 =
  // 1, fs = 0 and fe = 128, so the weights are 255 and 128. When the end falls exactly on a pixel
  // border, the last column has weight 0.
  if (kind == 1) {
    const int x0 = int((u * j) >> 16), x1 = int((u * j + u) >> 16);
    const int fs = int(((u * j) >> 8) & 255), fe = int(((u * j + u) >> 8) & 255);
    const int y0 = int((v * i) >> 16), y1 = int((v * i + v) >> 16);
    const int gs = int(((v * i) >> 8) & 255), ge = int(((v * i + v) >> 8) & 255);
    auto weightX = [&](int c) {
      // With both ends in one column the weight is the distance between them. The test must come
      // first, since that column is both x0 and x1.
      if (x0 == x1) return fe - fs;
      if (c == x0) return 255 - fs;
      if (c == x1) return fe;
      return 255;
    };
    auto weightY = [&](int r) {
      if (y0 == y1) return ge - gs;
      if (r == y0) return 255 - gs;
      if (r == y1) return ge;
      return 255;
    };
    if (depth == Depth::k32) {
      int64_t weight = 0, c = 0, b = 0, g = 0, rr = 0;
      for (int r = y0; r <= y1; ++r)
        for (int col = x0; col <= x1; ++col) {
          const int wx = weightX(col), wy = weightY(r);
          // Division drops the remainder here and again in I, pixel by pixel. Summing first and
          // dividing once would give slightly different totals, so the order of these steps is
          // part of the rule.
          const int64_t gw = (wx == 255 && wy == 255) ? 255 : wx * wy / 255;
          const uint32_t p = get(col, r);
          // Colour counts by coverage times alpha. Transparent pixels add to weight but not to c,
          // so they lower the result's alpha without tinting its colour.
          const int64_t I = gw * (p >> 24) / 255;
          weight += gw;
          c += I;
          b += (p & 255) * I;
          g += ((p >> 8) & 255) * I;
          rr += ((p >> 16) & 255) * I;
        }
      // Colours are divided by c and alpha by weight. Testing c for zero guards both divisions,
      // because c can be nonzero only if some gw was. One opaque and one transparent pixel, each
      // at 255, give alpha 255 * 255 / 510 = 127 and the opaque pixel's colour unchanged.
      out = c == 0 ? 0
                   : uint32_t(c * 255 / weight) << 24 | uint32_t(rr / c) << 16 |
                         uint32_t(g / c) << 8 | uint32_t(b / c);
      return true;
    }
    int64_t weight = 0, sum = 0;
    for (int r = y0; r <= y1; ++r)
      for (int col = x0; col <= x1; ++col) {
        const int wx = weightX(col), wy = weightY(r);
        const int64_t value = get(col, r);
        if (wx == 255 && wy == 255) {
          weight += 255;
          sum += value;
        } else {
          // Each partial contribution is cut to a whole number before it is added: value 100 at
          // weight 128 adds 50. Over a total weight of 383, 50 * 255 / 383 gives 33.
          const int64_t gw = wx * wy / 255;
          weight += gw;
          sum += value * gw / 255;
        }
      }
    out = sum == 0 ? 0 : uint32_t(sum * 255 / weight);
    return true;
  }
  if (kind == 3) {
    // Three samples across and two down, spaced evenly over one step. A 6 x 2 footprint is read at
    // columns 0, 2 and 4 of both rows.
    const int64_t a = int64_t(stepX / 3 * 65536), b = int64_t(stepY * 0.5 * 65536);
    int64_t sum[4] = {0, 0, 0, 0};
    for (int k = 0; k < 2; ++k)
      for (int l = 0; l < 3; ++l) {
        // Base and offset are cut to whole pixels separately, then added. At a step of 1.5, target
        // 1 starts at 1.5 and its second offset is 0.5: that reads column 1 + 0, not column 2.
        const uint32_t p =
            get(int((u * j) >> 16) + int((a * l) >> 16), int((v * i) >> 16) + int((b * k) >> 16));
        for (int s = 0; s < 4; ++s) sum[s] += (p >> (8 * s)) & 255;
      }
    out = 0;
    const int channels = depth == Depth::k32 ? 4 : 1;
    // 1530 is 6 * 255, so this is the sum over six, rounded down. The narrower depths keep only
    // the low channel and leave the upper bytes zero.
    for (int s = 0; s < channels; ++s) out |= uint32_t(sum[s] * 255 / 1530) << (8 * s);
    return true;
  }
  // Reached by unknown kinds when both steps exceed 0.5. `out` is left unset, so callers must
  // check the result before using it.
  return false;
}

struct Source {
  int w, h;
  std::vector<uint32_t> px;
  uint32_t Get(int x, int y) const {
    // Samples beyond the edge read as 0 yet still count in the averages' weights.
    return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : px[size_t(y) * w + x];
  }
};

Source RandomSource(std::mt19937& rng, Depth depth, int w, int h) {
  Source s{w, h, std::vector<uint32_t>(size_t(w) * h)};
  const int style = int(rng() % 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t v = rng();
      // Keeps one diagonal of 16 x 16 blocks in three and clears the others.
      if (style == 0 && (x / 16 + y / 16) % 3) v = 0;  // sparse blocks
      // About one pixel in eleven is opaque and the others have colour under zero alpha, which
      // would show up if colour were averaged without its alpha. The narrower depths mask the
      // alpha byte away below.
      if (style == 1) v = ((x * 7 + y * 3) % 11 == 0) ? v | 0xFF000000u : v & 0x00FFFFFFu;
      if (depth == Depth::k8) v &= 255;
      if (depth == Depth::kBits) v = (v & 1) ? 255 : 0;
      s.px[size_t(y) * w + x] = v;
    }
  return s;
}

// The source as a tiled image of its depth (set bits for 255).
template <class Tiles>
void ToTiles(const Source& src, Tiles& tiles) {
  tiles.Resize(src.w, src.h);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const uint32_t v = src.Get(x, y);
      if constexpr (std::is_same_v<Tiles, CImageTile1>) {
        tiles.SetPixel(x, y, v ? 1 : 0);
      } else {
        tiles.SetPixel(x, y, typename Tiles::Pixel(v));
      }
    }
}

// A third of the windows cover the whole target. The others start from 10 before it to 9 past its
// end, with sizes from -5 up, so empty and negative windows occur too.
NRECT RandomWindow(std::mt19937& rng, int tw, int th) {
  if (rng() % 3 == 0) return NRECT{0, 0, tw, th};
  return NRECT{int(rng() % (tw + 20)) - 10, int(rng() % (th + 20)) - 10, int(rng() % (tw + 30)) - 5,
               int(rng() % (th + 30)) - 5};
}

void RandomSizes(std::mt19937& rng, int& sw, int& sh, int& tw, int& th) {
  sw = 1 + int(rng() % 300), sh = 1 + int(rng() % 300);
  switch (rng() % 4) {
    case 0:  // enlargement by two or more
      // At least twice the source on both axes, so the steps are 0.5 or less and every kind turns
      // into nearest.
      tw = sw * 2 + int(rng() % 200), th = sh * 2 + int(rng() % 200);
      break;
    case 1:  // mild enlargement on one axis
      // The height is drawn independently, so one axis may grow while the other shrinks. A width
      // of exactly twice the source reaches the 0.5 limit.
      tw = sw + int(rng() % (sw + 1)), th = 1 + int(rng() % 300);
      break;
    default:
      tw = 1 + int(rng() % 150), th = 1 + int(rng() % 150);
  }
}

// The clipped window of the target.
NRECT ClipWindow(NRECT r, int tw, int th) {
  // The size shrinks by the part cut off: x = -10 with width 30 becomes x = 0 with width 20. A
  // window wholly outside ends with a size of zero or less, and the loops over it do not run.
  if (r.x < 0) r.width += r.x, r.x = 0;
  if (r.y < 0) r.height += r.y, r.y = 0;
  if (r.x + r.width > tw) r.width = tw - r.x;
  if (r.y + r.height > th) r.height = th - r.y;
  return r;
}

// 2, 4, -1 and 7 have no rule of their own and write nothing unless the steps force nearest.
const int kKinds[] = {0, 1, 2, 3, 4, -1, 7};

// Calls write(j, i, v) row by row for the pixels that get a value, leaving the caller's prefilled
// content in place elsewhere.
template <class Write>
void ReferenceWindow(Depth depth, const Source& src, int tw, int th, NRECT window, int kind,
                     Write write) {
  const NRECT r = ClipWindow(window, tw, th);
  auto get = [&](int x, int y) { return src.Get(x, y); };
  for (int i = r.y; i < r.y + r.height; ++i)
    for (int j = r.x; j < r.x + r.width; ++j) {
      uint32_t v;
      if (ReferencePixel(depth, get, src.w, src.h, tw, th, kind, j, i, v)) write(j, i, v);
    }
}

std::string Case(int c, int sw, int sh, int tw, int th, const NRECT& r, int kind) {
  char buf[200];
  std::snprintf(buf, sizeof buf, "case %d source %dx%d target %dx%d window %d,%d %dx%d kind %d", c,
                sw, sh, tw, th, r.x, r.y, r.width, r.height, kind);
  return buf;
}

TEST(LayerStretchReference, PlainTargetsFollowTheRulesOfEveryKind) {
  std::mt19937 rng(31);
  for (int c = 0; c < 120; ++c) {
    const Depth depth = Depth(c % 3);
    int sw, sh, tw, th;
    RandomSizes(rng, sw, sh, tw, th);
    const Source src = RandomSource(rng, depth, sw, sh);
    const NRECT window = RandomWindow(rng, tw, th);
    const int kind = kKinds[rng() % 7];
    const std::string what = Case(c, sw, sh, tw, th, window, kind);
    // Starts from the same fill as the real target, so a write outside the window or for an
    // unknown kind fails the comparison.
    std::vector<uint32_t> want(size_t(tw) * th, depth == Depth::k32 ? kUntouched : 0xA5);
    ReferenceWindow(depth, src, tw, th, window, kind,
                    [&](int x, int y, uint32_t v) { want[size_t(y) * tw + x] = v; });
    std::vector<uint32_t> got(want.size());
    if (depth == Depth::k32) {
      CImageTile32 tiles;
      ToTiles(src, tiles);
      CImage32 target(tw, th);
      target.Fill(kUntouched);
      StretchRectFromTiles32(target, tiles, window.x, window.y, window.width, window.height, kind,
                             nullptr);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) got[size_t(y) * tw + x] = target.GetPixel(x, y);
    } else {
      CImage8 target(tw, th);
      target.Fill(0xA5);
      if (depth == Depth::k8) {
        CImageTile8 tiles;
        ToTiles(src, tiles);
        StretchRectFromTiles(target, tiles, window.x, window.y, window.width, window.height, kind,
                             nullptr);
      } else {
        CImageTile1 tiles;
        ToTiles(src, tiles);
        StretchRectFromBits8(target, tiles, window.x, window.y, window.width, window.height, kind,
                             nullptr);
      }
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) got[size_t(y) * tw + x] = target.GetPixel(x, y);
    }
    for (size_t p = 0; p < want.size(); ++p)
      ASSERT_EQ(want[p], got[p]) << what << " at " << p % tw << "," << p / tw;
  }
}

// Area averages of 32-bit tiles whose footprints span many whole columns of
// a tile row, at every vector level the machine has: a row's pixels summed
// several at a time give the per-pixel rule's values, with whole and partial
// row weights alike.
TEST(LayerStretchReference, WideAreaAveragesFollowTheRuleAtEveryVectorLevel) {
  // A failed ASSERT returns from the test at once. Clearing the cap in a destructor keeps it from
  // reaching later tests.
  struct TCapGuard {
    ~TCapGuard() { ClearSimdCap(); }
  } restore;
  std::mt19937 rng(77);
  for (int c = 0; c < 12; ++c) {
    // The smallest steps are 200 / 41 across and 20 / 31 down, both above 0.5, so kind 1 is never
    // replaced by nearest.
    const int sw = 200 + int(rng() % 700), sh = 20 + int(rng() % 200);
    const int tw = 2 + int(rng() % 40), th = 2 + int(rng() % 30);
    const Source src = RandomSource(rng, Depth::k32, sw, sh);
    const NRECT window{0, 0, tw, th};
    std::vector<uint32_t> want(size_t(tw) * th, kUntouched);
    ReferenceWindow(Depth::k32, src, tw, th, window, 1,
                    [&](int x, int y, uint32_t v) { want[size_t(y) * tw + x] = v; });
    CImageTile32 tiles;
    ToTiles(src, tiles);
    for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
      SetSimdCap(TSimdLevel(level));
      // A fresh target for each level, so one level's pixels cannot pass for the next one's.
      CImage32 target(tw, th);
      target.Fill(kUntouched);
      StretchRectFromTiles32(target, tiles, 0, 0, tw, th, 1, nullptr);
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          ASSERT_EQ(want[size_t(y) * tw + x], target.GetPixel(x, y))
              << Case(c, sw, sh, tw, th, window, 1) << " level " << level << " at " << x << ","
              << y;
    }
  }
}

// Tiled targets: the same values, and no tile made for a zero result.
TEST(LayerStretchReference, TiledTargetsFollowTheRulesAndMakeNoTileForZero) {
  std::mt19937 rng(32);
  for (int c = 0; c < 90; ++c) {
    const Depth depth = Depth(c % 3);
    int sw, sh, tw, th;
    RandomSizes(rng, sw, sh, tw, th);
    const Source src = RandomSource(rng, depth, sw, sh);
    const NRECT window = RandomWindow(rng, tw, th);
    // Bits to bits takes the nearest pixel whatever the kind.
    const int kind = depth == Depth::kBits ? 0 : kKinds[rng() % 7];
    const std::string what = Case(c, sw, sh, tw, th, window, kind);
    const int cols = (tw + 127) / 128, rows = (th + 127) / 128;
    std::vector<uint32_t> want(size_t(tw) * th, 0);
    std::vector<bool> wantTile(size_t(cols) * rows, false);
    // Some target pixels hold content before the copy.
    std::vector<std::pair<int, int>> seeds;
    for (int s = 0; s < 6; ++s) {
      // Separate statements fix which draw becomes x. As arguments of one call, their order would
      // be up to the compiler.
      const int first = int(rng() % tw);
      const int second = int(rng() % th);
      seeds.emplace_back(first, second);
    }
    const uint32_t seedValue = depth == Depth::k32 ? 0x80402010u : depth == Depth::k8 ? 0x40 : 1;
    for (auto [x, y] : seeds) {
      want[size_t(y) * tw + x] = seedValue;
      wantTile[size_t(y / 128) * cols + x / 128] = true;
    }
    ReferenceWindow(depth, src, tw, th, window, kind, [&](int x, int y, uint32_t v) {
      if (depth == Depth::kBits) v = v ? 1 : 0;
      // Marks the tile before the next line tests it. A zero result overwrites a seeded pixel but
      // neither creates a tile nor removes one.
      if (v) wantTile[size_t(y / 128) * cols + x / 128] = true;
      if (v || wantTile[size_t(y / 128) * cols + x / 128]) want[size_t(y) * tw + x] = v;
    });
    auto check = [&](auto& target) {
      for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x)
          ASSERT_EQ(want[size_t(y) * tw + x], uint32_t(target.GetPixel(x, y)))
              << what << " at " << x << "," << y;
      // Comparing pixels cannot tell a missing tile from one full of zeros, so tile presence is
      // checked separately.
      for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < cols; ++tx)
          ASSERT_EQ(bool(wantTile[size_t(ty) * cols + tx]), target.HasTile(tx, ty))
              << what << " tile " << tx << "," << ty;
    };
    if (depth == Depth::k32) {
      CImageTile32 tiles, target;
      ToTiles(src, tiles);
      target.Resize(tw, th);
      for (auto [x, y] : seeds) target.SetPixel(x, y, seedValue);
      StretchTileRectFrom32(target, tiles, window.x, window.y, window.width, window.height, kind,
                            nullptr);
      check(target);
    } else if (depth == Depth::k8) {
      CImageTile8 tiles, target;
      ToTiles(src, tiles);
      target.Resize(tw, th);
      for (auto [x, y] : seeds) target.SetPixel(x, y, uint8_t(seedValue));
      StretchTileRectFrom8(target, tiles, window.x, window.y, window.width, window.height, kind,
                           nullptr);
      check(target);
    } else {
      CImageTile1 tiles, target;
      ToTiles(src, tiles);
      target.Resize(tw, th);
      for (auto [x, y] : seeds) target.SetPixel(x, y, 1);
      StretchTileRectFrom1(target, tiles, window.x, window.y, window.width, window.height, nullptr);
      check(target);
    }
    // An ASSERT inside the check lambda leaves only the lambda, so the test has to stop itself
    // here.
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// A source region maps onto the target pixels whose footprints meet it, and
// the copy runs over that window.
TEST(LayerStretchReference, RegionsMapOntoTheirWindow) {
  std::mt19937 rng(33);
  for (int c = 0; c < 60; ++c) {
    int sw, sh, tw, th;
    RandomSizes(rng, sw, sh, tw, th);
    // The origin lies inside the source, but the size may carry the region past its right or
    // bottom edge.
    const NRECT region{int(rng() % sw), int(rng() % sh), 1 + int(rng() % sw), 1 + int(rng() % sh)};
    const NRECT window = testing_window::RegionWindow(region, sw, sh, tw, th);
    const NRECT mapped = MapRegion(region, sw, sh, tw, th);
    ASSERT_EQ(window.x, mapped.x);
    ASSERT_EQ(window.y, mapped.y);
    ASSERT_EQ(window.width, mapped.width);
    ASSERT_EQ(window.height, mapped.height);
    const int kind = kKinds[rng() % 7];
    const Source src = RandomSource(rng, Depth::k8, sw, sh);
    std::vector<uint32_t> want(size_t(tw) * th, 0xA5);
    ReferenceWindow(Depth::k8, src, tw, th, window, kind,
                    [&](int x, int y, uint32_t v) { want[size_t(y) * tw + x] = v; });
    CImageTile8 tiles;
    ToTiles(src, tiles);
    CImage8 target(tw, th);
    target.Fill(0xA5);
    // Takes the source region, not the window, so the pixels agree only if the copy covers the
    // same window as the one checked above.
    StretchImageRegion8(target, tiles, region, kind);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x)
        ASSERT_EQ(want[size_t(y) * tw + x], target.GetPixel(x, y))
            << Case(c, sw, sh, tw, th, window, kind) << " at " << x << "," << y;
  }
}

}  // namespace
}  // namespace gesk
