// The tiled dab rasterisers and line stamps against the plain restatements
// of DabReference.h, bit for bit, on seeded random dabs: centres in and
// around the image, radii 0.3 to 300, anti-aliasing on and off, hard and
// soft, every blend mode, opacities, selections at an offset and patterns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <utility>

#include "brush/StampLine.h"
#include "brush/TileDab.h"
#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/NoisePlane.h"
#include "support/DabReference.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using dabref::Plane;

// More cases with KV_REFERENCE_CASES=n for a longer run by hand.
using refrandom::Cases;

// Zero pixels are skipped, so SetPixel is never called in a tile's area that is all zero, and a
// tile that turns up there later can be put down to the call under test.
template <class TTile, class T>
void ToTiles(const Plane<T>& plane, TTile& tiles) {
  tiles.Resize(plane.w, plane.h);
  for (int y = 0; y < plane.h; ++y)
    for (int x = 0; x < plane.w; ++x)
      if (plane.Get(x, y)) tiles.SetPixel(x, y, plane.Get(x, y));
}

// Which tiles exist, row-major.
template <class TTile>
std::vector<bool> TileMap(const TTile& tiles) {
  std::vector<bool> map;
  for (int r = 0; r < tiles.TileRows(); ++r)
    for (int c = 0; c < tiles.TileCols(); ++c) map.push_back(tiles.HasTile(c, r));
  return map;
}

// Same pixels as the plane, and every tile the call created holds something.
template <class TTile, class T>
::testing::AssertionResult SameAs(const TTile& tiles, const Plane<T>& plane,
                                  const std::vector<bool>& before) {
  for (int y = 0; y < plane.h; ++y) {
    for (int x = 0; x < plane.w; ++x) {
      if (T(tiles.GetPixel(x, y)) != plane.Get(x, y)) {
        // std::hex comes after the coordinates, so these print in decimal and the two pixel values
        // in hex. The casts to uint32_t keep an 8-bit value from being printed as a character.
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex
               << uint32_t(tiles.GetPixel(x, y)) << ", expected " << uint32_t(plane.Get(x, y));
      }
    }
  }
  const std::vector<bool> after = TileMap(tiles);
  for (int r = 0, i = 0; r < tiles.TileRows(); ++r) {
    for (int c = 0; c < tiles.TileCols(); ++c, ++i) {
      // A tile that existed before the call may rightly have been painted down to zeros, so the
      // check is limited to tiles that are new.
      if (!after[size_t(i)] || before[size_t(i)]) continue;
      bool any = false;
      // Tiles are 128 pixels square and the last ones are cut off by the plane: at a width of 260,
      // tile column 2 covers x 256 to 259. Reading the plane is enough here, since its pixels have
      // just been found equal to the tiles'.
      for (int y = r * 128; y < std::min(plane.h, r * 128 + 128) && !any; ++y)
        for (int x = c * 128; x < std::min(plane.w, c * 128 + 128) && !any; ++x)
          any = plane.Get(x, y) != 0;
      if (!any)
        return ::testing::AssertionFailure() << "tile " << c << ", " << r << " holds nothing";
    }
  }
  return ::testing::AssertionSuccess();
}

// Each draw advances the one generator, so a case depends on the number and order of the draws
// before it: adding, dropping or moving one changes the cases that follow. The standard fixes the
// generator's output but not the distributions', so a seed may give other cases with another
// standard library.
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen_); }
  double Real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen_); }
  bool Chance(double p) { return Real(0, 1) < p; }
  // Radii from 0.3 to 300, evenly over their logarithm, sometimes a whole
  // or half number.
  double Radius() {
    double r = std::exp(Real(std::log(0.3), std::log(300.0)));
    if (Chance(0.2)) r = std::round(r * 2) / 2;
    // Rounding cannot give 0, as even 0.3 doubles to 0.6, rounds to 1 and comes back as 0.5. The
    // floor catches a logarithm and exponential that together land just under 0.3.
    return std::max(r, 0.3);
  }
  // Pixel values biased to the interesting ones: 0, 255 and the rest.
  uint8_t Byte() {
    const int k = Int(0, 3);
    return k == 0 ? 0 : k == 1 ? 255 : uint8_t(Int(1, 254));
  }
  uint32_t Colour() {
    // Alpha is 0 for k 0, partial for k 2 and 255 for k 1 and 3, so half the colours are opaque.
    // The colour bits are random at alpha 0 too, which yields transparent pixels that are not zero
    // as numbers.
    const int k = Int(0, 3);
    const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : k == 2 ? Int(1, 254) : 255;
    return (a << 24) | uint32_t(Int(0, 0xFFFFFF));
  }
  std::mt19937& Gen() { return gen_; }

 private:
  std::mt19937 gen_;
};

// A plane with some empty tiles, some flat areas and some noise.
template <class T, class Fn>
Plane<T> RandomPlane(Rng& rng, int w, int h, Fn&& value) {
  Plane<T> p(w, h);
  // Mode 3 fills each pixel. value() is not called for a pixel left out, so the mode also decides
  // how many numbers the plane takes from the generator.
  const int mode = rng.Int(0, 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (mode == 0) continue;  // empty
      // Leaves out whole tiles in a chequerboard: (130, 5) gives 1 + 0, an odd sum, and stays
      // empty. A dab that draws there has to create the tile.
      if (mode == 1 && ((x / 128 + y / 128) & 1)) continue;
      // Mixes empty 7 by 5 blocks with filled ones inside a tile: (15, 5) gives 2 + 1 = 3 and
      // stays empty.
      if (mode == 2 && ((x / 7 + y / 5) % 3 == 0)) continue;
      p.At(x, y) = value();
    }
  }
  return p;
}

// The patterns in two forms with the same content: planes for the restatement, images for the
// rasterisers. A Dab points into the planes and a parameter record at the images, so this has to
// outlive both. pat1p keeps one bit per byte.
struct Shared {
  Plane<uint32_t> pat32p;
  Plane<uint8_t> pat8p, pat1p;
  CImage32 pat32;
  CImage8 pat8;
  CImage1 pat1;
};

void MakePatterns(Rng& rng, Shared& s) {
  const int w = rng.Int(1, 40), h = rng.Int(1, 40);
  s.pat32p = Plane<uint32_t>(w, h);
  s.pat8p = Plane<uint8_t>(w, h);
  s.pat1p = Plane<uint8_t>(w, h);
  s.pat32.Resize(w, h);
  s.pat8.Resize(w, h);
  s.pat1.Resize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      s.pat32p.At(x, y) = rng.Colour();
      s.pat8p.At(x, y) = rng.Byte();
      s.pat1p.At(x, y) = uint8_t(rng.Int(0, 1));
      s.pat32.SetPixel(x, y, s.pat32p.At(x, y));
      s.pat8.SetPixel(x, y, s.pat8p.At(x, y));
      s.pat1.SetBit(x, y, s.pat1p.At(x, y));
    }
  }
}

// A random dab and the records both sides take.
struct Case {
  dabref::Dab d;
  // RandomDab points d.selection at this member, so a Case has to stay where it is once filled; a
  // copy would still point into the old one.
  Plane<uint8_t> selPlane;
  CImageTile8 sel;
  bool hasSel = false;
};

void RandomDab(Rng& rng, int w, int h, Shared& shared, Case& c, bool patterns) {
  dabref::Dab& d = c.d;
  d = dabref::Dab();
  d.r = rng.Radius();
  // The centre may lie up to r + 3 outside the plane, so some dabs miss it completely. With w 100
  // and r 10 the range is -13 to 113.
  d.cx = rng.Real(-d.r - 3, w + d.r + 3);
  d.cy = rng.Real(-d.r - 3, h + d.r + 3);
  if (rng.Chance(0.1)) d.cx = std::round(d.cx), d.cy = std::round(d.cy);
  d.colour = rng.Colour();
  d.value = rng.Byte();
  d.opacity = rng.Chance(0.3) ? 255 : rng.Byte();
  d.antiAlias = rng.Chance(0.7);
  d.grid = rng.Int(1, 9);
  d.stepX = rng.Chance(0.7) ? 1 : rng.Int(1, 3);
  d.stepY = rng.Chance(0.7) ? 1 : rng.Int(1, 3);
  d.normalBlend = rng.Chance(0.7);
  d.soft = rng.Chance(0.35);
  d.hardness = rng.Chance(0.5) ? 1.0 : rng.Real(0.5, 8);
  d.noise = rng.Chance(0.2);
  d.copyX = rng.Int(-2 * w, 2 * w);
  d.copyY = rng.Int(-2 * h, 2 * h);
  d.lerpCopy = rng.Chance(0.8);
  c.hasSel = rng.Chance(0.4);
  if (c.hasSel) {
    // The selection may be smaller or larger than the plane: for w 100 its width is 1 to 140.
    // Parts of a dab can therefore fall outside it.
    const int sw = rng.Int(1, w + 40), sh = rng.Int(1, h + 40);
    c.selPlane = RandomPlane<uint8_t>(rng, sw, sh, [&] { return rng.Byte(); });
    ToTiles(c.selPlane, c.sel);
    d.selection = &c.selPlane;
    d.selX = rng.Int(-20, 20);
    d.selY = rng.Int(-20, 20);
  }
  // With patterns false the && stops before Chance, so no number is drawn and shared stays
  // untouched.
  if (patterns && rng.Chance(0.3)) {
    MakePatterns(rng, shared);
    if (rng.Chance(0.5)) d.pattern32 = &shared.pat32p;
    if (rng.Chance(0.5)) d.pattern8 = &shared.pat8p;
    if (rng.Chance(0.5)) d.pattern1 = &shared.pat1p;
  }
}

TDabParam Param32(const dabref::Dab& d, const Shared& s) {
  TDabParam p;
  p.Init();
  p.color = d.colour;
  p.opacity = uint8_t(d.opacity);
  p.antiAlias = d.antiAlias;
  p.samples = d.grid;
  p.stepX = d.stepX;
  p.stepY = d.stepY;
  p.fullBlend = d.normalBlend;
  p.soft = d.soft;
  p.hardness = d.hardness;
  p.noise = d.noise;
  // The Dab's pattern pointer serves as a flag here: it points to a plane, and the rasteriser gets
  // the image of the same content from Shared.
  p.pattern32 = d.pattern32 ? &s.pat32 : nullptr;
  p.pattern8 = d.pattern8 ? &s.pat8 : nullptr;
  p.pattern1 = d.pattern1 ? &s.pat1 : nullptr;
  return p;
}

TDabParam8 Param8(const dabref::Dab& d, const Shared& s) {
  TDabParam8 p;
  p.Init();
  p.value = uint8_t(d.value);
  p.opacity = uint8_t(d.opacity);
  p.maxMode = d.maxMode;
  p.antiAlias = d.antiAlias;
  p.grid = d.grid;
  p.stepX = d.stepX;
  p.stepY = d.stepY;
  p.overBlend = d.overBlend;
  p.lerpCopy = d.lerpCopy;
  p.softFalloff = d.soft;
  p.hardness = d.hardness;
  p.noise = d.noise;
  p.pattern32 = d.pattern32 ? &s.pat32 : nullptr;
  p.pattern8 = d.pattern8 ? &s.pat8 : nullptr;
  p.pattern1 = d.pattern1 ? &s.pat1 : nullptr;
  return p;
}

std::string Describe(const dabref::Dab& d) {
  std::ostringstream o;
  // Seventeen significant digits let a printed double be typed back exactly; a bit-for-bit
  // mismatch may hang on the last digit of a centre or radius.
  o.precision(17);
  o << "c=(" << d.cx << ", " << d.cy << ") r=" << d.r << " colour=" << std::hex << d.colour
    << std::dec << " value=" << d.value << " op=" << d.opacity << " aa=" << d.antiAlias
    << " grid=" << d.grid << "/" << d.stepX << "/" << d.stepY << " normal=" << d.normalBlend
    << " soft=" << d.soft << " h=" << d.hardness << " noise=" << d.noise << " max=" << d.maxMode
    << " over=" << d.overBlend << " copy=" << d.copyX << "," << d.copyY
    << " sel=" << (d.selection != nullptr) << "@" << d.selX << "," << d.selY
    << " pat=" << (d.pattern32 != nullptr) << (d.pattern8 != nullptr) << (d.pattern1 != nullptr);
  return o.str();
}

// The noise plane is reached without being passed to the rasterisers, so it is state shared
// between tests. Filling it from a fixed seed before each test keeps dabs with noise independent
// of the order in which tests run.
class TileDabReference : public ::testing::Test {
 protected:
  void SetUp() override { FillNoisePlane(20240611); }
};

// One dab rasteriser against its restatement on random planes of one depth:
// `draw` may draw more of the dab from rng, then runs both sides and returns
// what each reported, {restatement, rasteriser}.
template <class TTile, class T, class Value, class Draw>
void ExpectDabs(uint32_t seed, int cases, bool patterns, Value value, Draw draw) {
  Rng rng(seed);
  Shared shared;
  for (int i = 0; i < Cases(cases); ++i) {
    // Up to 260 by 200 pixels gives one to three tile columns and one or two rows, so dabs also
    // cross tile borders.
    const int w = rng.Int(1, 260), h = rng.Int(1, 200);
    Plane<T> ref = RandomPlane<T>(rng, w, h, [&] { return value(rng); });
    TTile tiles;
    ToTiles(ref, tiles);
    const std::vector<bool> before = TileMap(tiles);
    Case c;
    RandomDab(rng, w, h, shared, c, patterns);
    const auto [want, got] = draw(rng, c, shared, ref, tiles);
    ASSERT_EQ(got, want) << "case " << i << ": " << Describe(c.d);
    ASSERT_TRUE(SameAs(tiles, ref, before)) << "case " << i << ": " << Describe(c.d);
  }
}

uint32_t AnyColour(Rng& rng) { return rng.Colour(); }
uint8_t AnyByte(Rng& rng) { return rng.Byte(); }
uint8_t AnyBit(Rng& rng) { return uint8_t(rng.Int(0, 1)); }
const CImageTile8* Selection(const Case& c) { return c.hasSel ? &c.sel : nullptr; }

TEST_F(TileDabReference, ColourDabsMatchBitForBit) {
  ExpectDabs<CImageTile32, uint32_t>(
      1701, 150, true, AnyColour,
      [](Rng&, Case& c, const Shared& s, Plane<uint32_t>& ref, CImageTile32& tiles) {
        const dabref::Dab& d = c.d;
        return std::pair{dabref::Dab32(ref, d), DrawTileDab32(tiles, Selection(c), d.selX, d.selY,
                                                              d.cx, d.cy, d.r, Param32(d, s))};
      });
}

TEST_F(TileDabReference, ValueDabsMatchBitForBit) {
  ExpectDabs<CImageTile8, uint8_t>(
      1702, 200, true, AnyByte,
      [](Rng& rng, Case& c, const Shared& s, Plane<uint8_t>& ref, CImageTile8& tiles) {
        dabref::Dab& d = c.d;
        // Mode 0 sets neither flag, 1 sets maxMode and 2 overBlend, so the two are never set
        // together. This comes before the pair is built because Param8 copies both.
        const int mode = rng.Int(0, 2);
        d.maxMode = mode == 1;
        d.overBlend = mode == 2;
        return std::pair{dabref::Dab8(ref, d), DrawTileDab8(tiles, Selection(c), d.selX, d.selY,
                                                            d.cx, d.cy, d.r, Param8(d, s))};
      });
}

TEST_F(TileDabReference, BitDabsMatchBitForBit) {
  ExpectDabs<CImageTile1, uint8_t>(
      1703, 200, true, AnyBit,
      [](Rng& rng, Case& c, const Shared& s, Plane<uint8_t>& ref, CImageTile1& tiles) {
        dabref::Dab& d = c.d;
        d.value = rng.Int(0, 1);
        return std::pair{dabref::Dab1(ref, d), DrawTileDab1(tiles, Selection(c), d.selX, d.selY,
                                                            d.cx, d.cy, d.r, Param8(d, s))};
      });
}

TEST_F(TileDabReference, HardBitDiscsMatchBitForBit) {
  ExpectDabs<CImageTile1, uint8_t>(
      1704, 200, false, AnyBit,
      [](Rng& rng, Case& c, const Shared& s, Plane<uint8_t>& ref, CImageTile1& tiles) {
        dabref::Dab& d = c.d;
        d.value = rng.Int(0, 1);
        return std::pair{
            dabref::Circle1(ref, d, d.value),
            FillTileCircle1(tiles, Selection(c), d.selX, d.selY, d.cx, d.cy, d.r, Param8(d, s))};
      });
}

// Has its own loop because the depth changes from case to case and the dab is drawn before the
// image. Patterns are off, so Param8 sets no pattern from shared.
TEST_F(TileDabReference, OffsetCopiesMatchBitForBit) {
  Rng rng(1705);
  Shared shared;
  for (int i = 0; i < Cases(200); ++i) {
    const bool bits = rng.Chance(0.4);
    const int w = rng.Int(1, 260), h = rng.Int(1, 200);
    Case c;
    RandomDab(rng, w, h, shared, c, false);
    if (bits) {
      Plane<uint8_t> ref = RandomPlane<uint8_t>(rng, w, h, [&] { return uint8_t(rng.Int(0, 1)); });
      CImageTile1 tiles;
      ToTiles(ref, tiles);
      const std::vector<bool> before = TileMap(tiles);
      const bool want = dabref::CopyDab<true>(ref, c.d);
      const bool got = DrawCopyDab1(tiles, c.hasSel ? &c.sel : nullptr, c.d.selX, c.d.selY, c.d.cx,
                                    c.d.cy, c.d.r, Param8(c.d, shared), c.d.copyX, c.d.copyY);
      ASSERT_EQ(got, want) << "case " << i << ": " << Describe(c.d);
      ASSERT_TRUE(SameAs(tiles, ref, before)) << "case " << i << " (1 bit): " << Describe(c.d);
    } else {
      Plane<uint8_t> ref = RandomPlane<uint8_t>(rng, w, h, [&] { return rng.Byte(); });
      CImageTile8 tiles;
      ToTiles(ref, tiles);
      const std::vector<bool> before = TileMap(tiles);
      const bool want = dabref::CopyDab<false>(ref, c.d);
      const bool got = DrawCopyDab8(tiles, c.hasSel ? &c.sel : nullptr, c.d.selX, c.d.selY, c.d.cx,
                                    c.d.cy, c.d.r, Param8(c.d, shared), c.d.copyX, c.d.copyY);
      ASSERT_EQ(got, want) << "case " << i << ": " << Describe(c.d);
      ASSERT_TRUE(SameAs(tiles, ref, before)) << "case " << i << " (8 bit): " << Describe(c.d);
    }
  }
}

TEST_F(TileDabReference, LineStampsMatchBitForBit) {
  Rng rng(1706);
  for (int i = 0; i < Cases(200); ++i) {
    const bool bits = rng.Chance(0.5);
    const int w = rng.Int(1, 200), h = rng.Int(1, 200);
    Plane<uint8_t> ref =
        bits ? RandomPlane<uint8_t>(rng, w, h, [&] { return uint8_t(rng.Int(0, 1)); })
             : RandomPlane<uint8_t>(rng, w, h, [&] { return rng.Byte(); });
    Plane<uint8_t> selPlane;
    CImageTile8 sel;
    const bool hasSel = rng.Chance(0.4);
    const int selX = rng.Int(-10, 10), selY = rng.Int(-10, 10);
    if (hasSel) {
      const int selW = rng.Int(1, w + 20);
      const int selH = rng.Int(1, h + 20);
      selPlane = RandomPlane<uint8_t>(rng, selW, selH, [&] { return rng.Byte(); });
      ToTiles(selPlane, sel);
    }
    const int size = rng.Int(1, 4);
    const int value = bits ? rng.Int(0, 1) : rng.Byte();
    const int opacity = rng.Chance(0.4) ? 255 : rng.Byte();
    // Each side keeps its own record of the last stamp. Both live outside the segment loop because
    // a segment has to carry on from the one before, and they are compared after each.
    dabref::StampMemory memory;
    TStampHistory history;
    bool firstRef = rng.Chance(0.5), first = firstRef;
    // A polyline of a few segments sharing the memory, as a stroke does.
    double x = rng.Real(-20, w + 20), y = rng.Real(-20, h + 20);
    CImageTile8 tiles8;
    CImageTile1 tiles1;
    if (bits) {
      ToTiles(ref, tiles1);
    } else {
      ToTiles(ref, tiles8);
    }
    // The bound is drawn anew at each pass: the first segment runs for certain, a second follows
    // three times in four, and a fourth is the last possible.
    for (int s = 0; s < rng.Int(1, 4); ++s) {
      double nx = x + rng.Real(-60, 60), ny = y + rng.Real(-60, 60);
      // Makes exactly vertical and, below, exactly horizontal segments, which random doubles would
      // hardly give. When both apply, the segment has no length.
      if (rng.Chance(0.15)) nx = x;
      if (rng.Chance(0.15)) ny = y;
      // Taken again for each segment, since tiles made by an earlier one count as existing for the
      // next.
      const std::vector<bool> before = bits ? TileMap(tiles1) : TileMap(tiles8);
      bool want, got;
      if (bits) {
        want = dabref::StampLine<true>(ref, x, y, nx, ny, size, value, opacity, memory, firstRef,
                                       hasSel ? &selPlane : nullptr, selX, selY);
        got = StampLine1(tiles1, x, y, nx, ny, size, value, opacity, history, first,
                         hasSel ? &sel : nullptr, selX, selY);
      } else {
        want = dabref::StampLine<false>(ref, x, y, nx, ny, size, value, opacity, memory, firstRef,
                                        hasSel ? &selPlane : nullptr, selX, selY);
        got = StampLine8(tiles8, x, y, nx, ny, size, value, opacity, history, first,
                         hasSel ? &sel : nullptr, selX, selY);
      }
      // The carried state is compared as well as the pixels, since a difference in it may show in
      // the image a segment later.
      ASSERT_EQ(first, firstRef) << "case " << i << " segment " << s;
      ASSERT_EQ(got, want) << "case " << i << " segment " << s;
      ASSERT_EQ(history.lastX, memory.lastX) << "case " << i << " segment " << s;
      ASSERT_EQ(history.lastY, memory.lastY) << "case " << i << " segment " << s;
      if (bits) {
        ASSERT_TRUE(SameAs(tiles1, ref, before)) << "case " << i << " segment " << s;
      } else {
        ASSERT_TRUE(SameAs(tiles8, ref, before)) << "case " << i << " segment " << s;
      }
      x = nx, y = ny;
    }
  }
}

}  // namespace
}  // namespace gesk
