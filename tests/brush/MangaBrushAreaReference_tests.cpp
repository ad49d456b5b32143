// The area, circle and pixel operations of the brush renderer against plain
// restatements on seeded random input: polygons (several outlines, both
// windings, anti-aliased or not) and rects on every depth, under a
// selection read at the layer offset and an alpha lock, circle dabs by the
// grid of their radius, and the pixel reads and writes.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>

#include "brush/MangaBrush.h"
#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/ImageTile.h"
#include "image/NoisePlane.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"
#include "image/TilePolyFill.h"
#include "support/DabReference.h"
#include "support/PolyFillReference.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using Paths = std::vector<std::vector<Vector2d>>;
using dabref::Plane;

using refrandom::Cases;

// Adds weighted draws to the shared generator, so the extreme values that often take their own
// path in blending turn up far more often than an even draw would give.
struct Rng : refrandom::Rng {
  using refrandom::Rng::Rng;
  // 0 and 255 each come up a quarter of the time; the other half spreads over 1 to 254.
  uint8_t Byte() {
    const int k = Int(0, 3);
    return k == 0 ? 0 : k == 1 ? 255 : uint8_t(Int(1, 254));
  }
  // Alpha is 0 for a quarter of the draws, partial for a quarter and 255 for half. The colour bits
  // stay random even at alpha 0, so a transparent pixel can still carry colour.
  uint32_t Colour() {
    const int k = Int(0, 3);
    const uint32_t a = k == 0 ? 0 : k == 2 ? Int(1, 254) : 255;
    return (a << 24) | uint32_t(Int(0, 0xFFFFFF));
  }
};

// Mode 0 sets no pixel, mode 2 sets each one, and mode 1 leaves out blocks of 9 by 7 along
// diagonals: block (0, 0) is skipped, (1, 0) is set, (1, 2) is skipped. value() runs only for
// pixels that are set, so two generators with the same seed give the same image only when the
// sizes match too.
template <class TTile, class Fn>
void RandomFill(Rng& rng, TTile& tiles, int w, int h, Fn&& value) {
  tiles.Resize(w, h);
  const int mode = rng.Int(0, 2);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (mode != 0 && !(mode == 1 && ((x / 9 + y / 7) % 3 == 0))) tiles.SetPixel(x, y, value());
}

// Stops at the first difference in row order. The casts to uint32_t make 8-bit and 1-bit values
// print as hex numbers rather than as characters.
template <class A, class B>
::testing::AssertionResult Same(const A& got, const B& want) {
  for (int y = 0; y < want.Height(); ++y)
    for (int x = 0; x < want.Width(); ++x)
      if (got.GetPixel(x, y) != want.GetPixel(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << uint32_t(got.GetPixel(x, y))
               << ", expected " << uint32_t(want.GetPixel(x, y));
  return ::testing::AssertionSuccess();
}

// Centres may lie up to 20 pixels outside the image, so outlines get clipped. The sign of turn
// sets the winding. A star steps about 275 degrees per point, which makes its edges cross and puts
// the non-zero rule to work.
Paths RandomPaths(Rng& rng, int w, int h) {
  Paths paths(size_t(rng.Int(1, 3)));
  for (auto& p : paths) {
    const double cx = rng.Real(-20, w + 20), cy = rng.Real(-20, h + 20);
    const double radius = rng.Real(1, std::max(w, h));
    // One outline in ten may have as few as one point. Those with one or two points must fill
    // nothing and must not grow the returned rect.
    const int n = rng.Int(rng.Chance(0.1) ? 1 : 3, 12);
    const bool star = rng.Chance(0.3);
    const double turn = rng.Chance(0.5) ? 1 : -1;
    for (int i = 0; i < n; ++i) {
      const double a = turn * (star ? i * 2 * 2.399 : i * 6.283185307179586 / n);
      const double rr = radius * rng.Real(0.3, 1.0);
      p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
      // One point in ten is moved to whole coordinates, where an edge runs exactly along a pixel
      // border and rounding matters most.
      if (rng.Chance(0.1)) p.back() = {std::round(p.back().x), std::round(p.back().y)};
    }
  }
  return paths;
}

std::string Describe(const Paths& paths) {
  // 17 significant digits are enough to read a double back exactly, so a failing outline can be
  // pasted into a test unchanged.
  std::ostringstream o;
  o.precision(17);
  for (const auto& p : paths) {
    o << "{";
    for (const auto& v : p) o << "{" << v.x << ", " << v.y << "}, ";
    o << "} ";
  }
  return o.str();
}

// Bounds of the points of the outlines that are filled, grown by 2.
NRECT PointsBox(const Paths& paths) {
  // The box starts inside out so that the first point sets both corners. At least one outline must
  // have three points: otherwise the 1e300 values remain and do not fit the int casts below. The
  // polygon test checks this before it calls.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& p : paths) {
    if (p.size() < 3) continue;
    for (const auto& v : p) {
      x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
    }
  }
  // Points from x 3.2 to 7.5 give l = 3 - 2 = 1 and a right edge of 8 + 2 = 10, so a width of 9.
  const int l = int(std::floor(x0)) - 2, t = int(std::floor(y0)) - 2;
  return NRECT(l, t, int(std::ceil(x1)) + 2 - l, int(std::ceil(y1)) + 2 - t);
}

// The polygon fill of the area operations on each depth, from the plain
// scan fill and the tiled spans and pixels.
void RefPolygon(CImageTile32& image, const Paths& paths, uint32_t colour, int op, bool aa) {
  // The scan fill hands over whole spans and single edge pixels. In the pixel callback g is the
  // only weight, op having been given to FillNonZero; the spans still have to apply op themselves.
  polyref::FillNonZero(
      paths, image.Width(), image.Height(), aa, aa, op, true,
      [&](int y, double x0, double x1) {
        if (aa) {
          BlendHSpanAA(image, x0, x1, y, colour, op);
        } else {
          // Without anti-aliasing both ends round to the nearest column and the right one then
          // steps back: 2.3 to 5.6 becomes 2 and 6, then 2 and 5. A span that rounds to a single
          // column, such as 2.6 to 3.2, stays at 3 and 3 instead of turning inside out.
          int a = int(x0 + 0.5), b = int(x1 + 0.5);
          if (b > a) --b;
          BlendHSpan(image, a, b, y, colour, op);
        }
      },
      [&](int x, int y, int g) { image.BlendPixel(x, y, colour, uint8_t(g)); });
}
void RefPolygon(CImageTile8& image, const Paths& paths, uint8_t value, int op, bool aa) {
  polyref::FillNonZero(
      paths, image.Width(), image.Height(), aa, aa, op, true,
      [&](int y, double x0, double x1) {
        if (aa) {
          DrawHSpan(image, x0, x1, y, value, op);
        } else {
          int a = int(x0 + 0.5), b = int(x1 + 0.5);
          if (b > a) --b;
          LerpHSpan(image, a, b, y, value, op);
        }
      },
      [&](int x, int y, int g) { LerpPixel(image, x, y, value, g); });
}
// A bit has no partial state, so 255 stands where the other depths pass an opacity, and
// SetBitIfOpaque decides the edge pixels from g.
void RefPolygon(CImageTile1& image, const Paths& paths, int bit, bool aa) {
  polyref::FillNonZero(
      paths, image.Width(), image.Height(), aa, aa, 255, true,
      [&](int y, double x0, double x1) {
        if (aa) {
          SetHSpanD(image, x0, x1, y, bit, 255);
        } else {
          int a = int(x0 + 0.5), b = int(x1 + 0.5);
          if (b > a) --b;
          SetHSpan(image, a, b, y, bit, 255);
        }
      },
      [&](int x, int y, int g) { SetBitIfOpaque(image, x, y, bit, g); });
}

// The part of the layer the selection (placed at minus the offset) covers.
template <class TTile>
NRECT Covered(const TTile& layer, const CImageTile8& sel, int ox, int oy) {
  // Layer pixel x reads selection pixel x + ox. With ox 10, a selection 50 wide covers layer
  // columns -10 to 39, of which 0 to 39 remain. The result can be empty, which the callers test
  // before they blit.
  NRECT r;
  r.Intersect(NRECT(0, 0, layer.Width(), layer.Height()),
              NRECT(-ox, -oy, sel.Width(), sel.Height()));
  return r;
}

// The routing of an area operation: straight into the layer, or under a
// selection or an alpha lock through an empty image of the layer's size
// that the selection clips before it is composited.
template <class Draw32>
void RefArea32(CImageTile32& layer, const CImageTile8* sel, int ox, int oy, bool lock,
               Draw32&& draw) {
  if (!sel && !lock) {
    draw(layer);
    return;
  }
  // The shape is built up alone on an empty image, because the selection has to cut it before it
  // meets the layer; once blended in, the new colour could no longer be told from the old.
  CImageTile32 scratch;
  scratch.Resize(layer.Width(), layer.Height());
  draw(scratch);
  NRECT r = sel ? Covered(layer, *sel, ox, oy) : NRECT(0, 0, layer.Width(), layer.Height());
  // A selection that misses the layer lets nothing through, so the layer stays as it was.
  if (r.IsEmpty()) return;
  if (sel) {
    TBltParam32 k18;
    k18.kind = BltKind::kEraseOutside;
    BlendTile8Rect(scratch, k18, r.x, r.y, const_cast<CImageTile8&>(*sel), r.x + ox, r.y + oy,
                   r.width, r.height);
  }
  if (!lock) {
    TBltParam32 paint;
    paint.kind = BltKind::kNormal;
    BlitRect(layer, paint, r.x, r.y, scratch, r.x, r.y, r.width, r.height);
    return;
  }
  // Locked: only pixels that show take the colour, their alpha kept.
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      const uint32_t d = layer.GetPixel(x, y), s = scratch.GetPixel(x, y);
      // The opacity here is 255 because op already went into the scratch pixel's alpha when the
      // shape was drawn; passing op again would apply it twice.
      if ((d >> 24) != 0 && (s >> 24) != 0) layer.SetPixel(x, y, BlendPixelOverOpaque(d, s, 255));
    }
  }
}

template <class Draw8>
void RefArea8(CImageTile8& layer, const CImageTile8* sel, int ox, int oy, uint8_t value, int op,
              Draw8&& draw) {
  if (!sel) {
    draw(layer, value, op);
    return;
  }
  CImageTile8 scratch;
  scratch.Resize(layer.Width(), layer.Height());
  // The shape is drawn at full value and full opacity so that the scratch holds coverage only. The
  // real value and op come in once, in the last blit.
  draw(scratch, 255, 255);
  NRECT r = Covered(layer, *sel, ox, oy);
  if (r.IsEmpty()) return;
  TBltParam8 k5;
  k5.kind = BltKind::kSubtractInverse;
  BlitRect(scratch, k5, r.x, r.y, const_cast<CImageTile8&>(*sel), r.x + ox, r.y + oy, r.width,
           r.height);
  TBltParam8 k12;
  k12.kind = BltKind::kPaintValue;
  k12.opacity = uint8_t(op);
  k12.value = value;
  BlitRect(layer, k12, r.x, r.y, scratch, r.x, r.y, r.width, r.height);
}

// 1-bit: the selection keeps the filled bits where it reaches 128.
template <class Draw1>
void RefArea1(CImageTile1& layer, const CImageTile8* sel, int ox, int oy, int bit, Draw1&& draw) {
  if (!sel) {
    draw(layer, bit);
    return;
  }
  CImageTile1 scratch;
  scratch.Resize(layer.Width(), layer.Height());
  // The scratch is drawn with 1 even when bit is 0: it marks which pixels the shape covers, and a
  // shape of zeros on an empty image would leave no mark. The loop then writes the real bit, so a
  // light colour can clear pixels.
  draw(scratch, 1);
  for (int y = 0; y < layer.Height(); ++y)
    for (int x = 0; x < layer.Width(); ++x)
      if (scratch.GetPixel(x, y) && sel->GetPixel(x + ox, y + oy) >= 128) layer.SetPixel(x, y, bit);
}

// One random layer held twice: the brush draws on the layer of the chosen depth, the reference
// code on its ref twin. The brush is given pointers to members of this object, so a case must stay
// where it is once Make has run.
struct TLayerCase {
  int depth = 32;
  int w = 0, h = 0;
  CImageTile32 layer32, ref32;
  CImageTile8 layer8, ref8;
  CImageTile1 layer1, ref1;
  CImageTile8 sel;
  bool hasSel = false, lock = false, aa = true;
  int ox = 0, oy = 0;
  CMangaBrush brush;

  void Make(Rng& rng) {
    depth = std::array<int, 3>{32, 8, 1}[size_t(rng.Int(0, 2))];
    w = rng.Int(1, 200), h = rng.Int(1, 160);
    uint32_t seed = uint32_t(rng.gen());
    // Two generators with one seed fill the layer and its twin with the same pixels. Both fills
    // must use the same size and the same draws, or the images differ before anything is drawn.
    Rng a(seed), b(seed);
    if (depth == 32) {
      RandomFill(a, layer32, w, h, [&] { return a.Colour(); });
      RandomFill(b, ref32, w, h, [&] { return b.Colour(); });
    } else if (depth == 8) {
      RandomFill(a, layer8, w, h, [&] { return a.Byte(); });
      RandomFill(b, ref8, w, h, [&] { return b.Byte(); });
    } else {
      RandomFill(a, layer1, w, h, [&] { return uint8_t(a.Int(0, 1)); });
      RandomFill(b, ref1, w, h, [&] { return uint8_t(b.Int(0, 1)); });
    }
    hasSel = rng.Chance(0.5);
    ox = rng.Int(-30, 30), oy = rng.Int(-30, 30);
    if (hasSel) {
      // The selection's size is drawn apart from the layer's, so together with the offset it may
      // cover the layer wholly, partly or not at all.
      const int selW = rng.Int(1, w + 60);
      const int selH = rng.Int(1, h + 60);
      RandomFill(rng, sel, selW, selH, [&] { return rng.Byte(); });
    }
    // Only 32-bit layers are tested with the alpha lock; the references for the other depths have
    // no locked path.
    lock = depth == 32 && rng.Chance(0.4);
    aa = rng.Chance(0.6);
    brush.SetLayerOffset(ox, oy);
    brush.SetProtectAlpha(lock);
    brush.antiAlias = aa;
    CImageTile8* s = hasSel ? &sel : nullptr;
    if (depth == 32) brush.SetTarget32(&layer32, nullptr, nullptr, nullptr, nullptr, s, nullptr);
    if (depth == 8) brush.SetTarget8(&layer8, nullptr, nullptr, nullptr, s, nullptr);
    if (depth == 1) brush.SetTarget1(&layer1, nullptr, nullptr, nullptr, s);
  }
  const CImageTile8* Sel() const { return hasSel ? &sel : nullptr; }
  ::testing::AssertionResult Check() const {
    if (depth == 32) return Same(layer32, ref32);
    if (depth == 8) return Same(layer8, ref8);
    return Same(layer1, ref1);
  }
  std::string Describe() const {
    std::ostringstream o;
    o << "depth " << depth << " " << w << "x" << h << " sel " << hasSel << " @" << ox << "," << oy
      << " lock " << lock << " aa " << aa;
    return o.str();
  }
};

TEST(MangaBrushAreaReference, PolygonsMatchOnEveryDepth) {
  Rng rng(1801);
  for (int i = 0; i < Cases(150); ++i) {
    TLayerCase s;
    s.Make(rng);
    const Paths paths = RandomPaths(rng, s.w, s.h);
    const uint32_t colour = rng.Colour();
    // Byte() gives 0 and 255 as well, so 255 is used in about 47 percent of cases and 0 in about
    // 17 percent.
    const int op = rng.Chance(0.3) ? 255 : rng.Byte();
    // Taken before the fill, since the returned rect is expected to be this one joined with the
    // box of the new points, or this one unchanged when no outline has three points.
    const NRECT before = s.brush.scriptRect;
    const NRECT got = paths.size() == 1 ? s.brush.FillPolygon(paths[0], colour, op)
                                        : s.brush.FillPolygons(paths, colour, op);
    bool any = false;
    for (const auto& p : paths) any |= p.size() >= 3;
    if (s.depth == 32) {
      RefArea32(s.ref32, s.Sel(), s.ox, s.oy, s.lock,
                [&](CImageTile32& im) { RefPolygon(im, paths, colour, op, s.aa); });
    } else if (s.depth == 8) {
      RefArea8(s.ref8, s.Sel(), s.ox, s.oy, uint8_t(InkDensity(colour)), op,
               [&](CImageTile8& im, uint8_t v, int o) { RefPolygon(im, paths, v, o, s.aa); });
    } else {
      RefArea1(s.ref1, s.Sel(), s.ox, s.oy, IsDarkColour(colour) ? 1 : 0,
               [&](CImageTile1& im, int bit) { RefPolygon(im, paths, bit, s.aa); });
    }
    ASSERT_TRUE(s.Check()) << "case " << i << ": " << s.Describe() << " " << Describe(paths)
                           << " colour " << std::hex << colour << std::dec << " op " << op;
    NRECT want = before;
    if (any) want.Union(PointsBox(paths));
    ASSERT_EQ(got.x, want.x) << "case " << i;
    ASSERT_EQ(got.y, want.y) << "case " << i;
    ASSERT_EQ(got.width, want.width) << "case " << i;
    ASSERT_EQ(got.height, want.height) << "case " << i;
  }
}

TEST(MangaBrushAreaReference, RectsMatchOnEveryDepth) {
  Rng rng(1802);
  for (int i = 0; i < Cases(250); ++i) {
    TLayerCase s;
    s.Make(rng);
    const int x = rng.Int(-40, s.w + 10), y = rng.Int(-40, s.h + 10);
    // Sizes start at -2, so empty and negative rects are drawn too. The reference loops then run
    // zero times and the layer must stay unchanged.
    const int w = rng.Int(-2, s.w + 40), h = rng.Int(-2, s.h + 40);
    const uint32_t colour = rng.Colour();
    const int op = rng.Chance(0.3) ? 255 : rng.Byte();
    const NRECT got = s.brush.FillRect(x, y, w, h, colour, op);
    if (s.depth == 32) {
      RefArea32(s.ref32, s.Sel(), s.ox, s.oy, s.lock, [&](CImageTile32& im) {
        for (int py = std::max(y, 0); py < std::min(y + h, s.h); ++py)
          for (int px = std::max(x, 0); px < std::min(x + w, s.w); ++px)
            im.SetPixel(px, py, BlendPixelNormal(im.GetPixel(px, py), colour, op));
      });
    } else if (s.depth == 8) {
      RefArea8(s.ref8, s.Sel(), s.ox, s.oy, uint8_t(InkDensity(colour)), op,
               [&](CImageTile8& im, uint8_t v, int o) {
                 TBltParamColor8 k2;
                 k2.kind = 2;
                 k2.opacity = uint8_t(o);
                 k2.value = v;
                 if (w > 0 && h > 0) BlendColorRect(im, k2, x, y, w, h);
               });
    } else {
      RefArea1(s.ref1, s.Sel(), s.ox, s.oy, IsDarkColour(colour) ? 1 : 0,
               [&](CImageTile1& im, int bit) {
                 for (int py = std::max(y, 0); py < std::min(y + h, s.h); ++py)
                   for (int px = std::max(x, 0); px < std::min(x + w, s.w); ++px)
                     im.SetPixel(px, py, uint8_t(bit));
               });
    }
    ASSERT_TRUE(s.Check()) << "case " << i << ": " << s.Describe() << " rect " << x << "," << y
                           << " " << w << "x" << h;
    // The returned rect is not clipped to the layer: x -5 with width 8 comes back as -5 and 8,
    // though only columns 0 to 2 can be painted.
    if (w > 0 && h > 0) {
      ASSERT_EQ(got.x, x);
      ASSERT_EQ(got.width, w);
    }
  }
}

TEST(MangaBrushAreaReference, CircleDabsMatchTheRoundDabs) {
  Rng rng(1803);
  FillNoisePlane(99);
  for (int i = 0; i < Cases(150); ++i) {
    TLayerCase s;
    s.Make(rng);
    dabref::Dab d;
    // The radius is even on a log scale, so half the draws fall below about 4.2, the square root
    // of 0.3 times 60, and the finer grids of small dabs are well covered.
    d.r = std::exp(rng.Real(std::log(0.3), std::log(60.0)));
    d.cx = rng.Real(-d.r, s.w + d.r);
    d.cy = rng.Real(-d.r, s.h + d.r);
    d.colour = rng.Colour();
    d.opacity = rng.Chance(0.3) ? 255 : rng.Byte();
    d.antiAlias = s.aa;
    // Smaller dabs use a finer grid. The limits belong to the coarser side: radius 1.9 takes 9, 2
    // takes 7, 3 takes 5, and 5 takes 4.
    d.grid = d.r < 2 ? 9 : d.r < 3 ? 7 : d.r < 5 ? 5 : 4;
    const bool hard = rng.Chance(0.5);
    d.soft = !hard;
    d.hardness = rng.Real(1, 5);
    d.normalBlend = !s.lock;
    // Declared outside the if because d keeps a pointer to it until the dab has been drawn.
    Plane<uint8_t> selPlane;
    if (s.hasSel) {
      selPlane = Plane<uint8_t>(s.sel.Width(), s.sel.Height());
      for (int y = 0; y < selPlane.h; ++y)
        for (int x = 0; x < selPlane.w; ++x) selPlane.At(x, y) = s.sel.GetPixel(x, y);
      d.selection = &selPlane;
      d.selX = s.ox, d.selY = s.oy;
    }
    s.brush.DrawCircleDab(d.cx, d.cy, d.r, d.colour, d.opacity, hard, d.hardness);
    if (s.depth == 32) {
      Plane<uint32_t> p(s.w, s.h);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) p.At(x, y) = s.ref32.GetPixel(x, y);
      dabref::Dab32(p, d);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) s.ref32.SetPixel(x, y, p.At(x, y));
    } else {
      Plane<uint8_t> p(s.w, s.h);
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
          p.At(x, y) = s.depth == 8 ? s.ref8.GetPixel(x, y) : s.ref1.GetPixel(x, y);
      if (s.depth == 8) {
        d.value = InkDensity(d.colour);
        dabref::Dab8(p, d);
      } else {
        d.value = IsDarkColour(d.colour) ? 1 : 0;
        // On 1-bit layers the drawn opacity and softness must make no difference, so the reference
        // overrides both.
        d.opacity = 255;
        d.soft = false;
        // Unselected dabs with a radius above 10 are held to a separate circle reference; a radius
        // of exactly 10, or any selection, goes by the grid.
        if (d.r > 10 && !s.hasSel) {
          dabref::Circle1(p, d, d.value);
        } else {
          dabref::Dab1(p, d);
        }
      }
      for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x) {
          if (s.depth == 8)
            s.ref8.SetPixel(x, y, p.At(x, y));
          else
            s.ref1.SetPixel(x, y, p.At(x, y));
        }
    }
    ASSERT_TRUE(s.Check()) << "case " << i << ": " << s.Describe() << " r " << d.r << " hard "
                           << hard;
  }
}

TEST(MangaBrushAreaReference, PixelReadsAndWrites) {
  Rng rng(1804);
  for (int i = 0; i < Cases(150); ++i) {
    TLayerCase s;
    s.Make(rng);
    for (int k = 0; k < 50; ++k) {
      // Positions reach three pixels beyond the layer, so reads and writes outside it are compared
      // as well.
      const int x = rng.Int(-3, s.w + 3), y = rng.Int(-3, s.h + 3);
      const int r = rng.Byte(), g = rng.Byte(), b = rng.Byte(), op = rng.Byte();
      const uint32_t colour = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
      const int mask = s.hasSel ? s.sel.GetPixel(x + s.ox, y + s.oy) : 255;
      if (s.depth == 32) {
        // The division drops the fraction: op 200 under mask 128 gives 25600 / 255 = 100. A faint
        // pair such as op 1 under mask 254 gives 0, and then nothing is written.
        const int o = s.hasSel ? op * mask / 255 : op;
        const uint32_t p = s.ref32.GetPixel(x, y);
        ASSERT_EQ(s.brush.GetPixel(x, y), p);
        ASSERT_EQ(s.brush.GetPixelAlpha(x, y), int(p >> 24));
        if (o != 0 && !s.lock) s.ref32.BlendPixel(x, y, colour, uint8_t(o));
        if (o != 0 && s.lock && (p >> 24))
          s.ref32.SetPixel(x, y, BlendPixelOverOpaque(p, colour, o));
      } else if (s.depth == 8) {
        const int o = s.hasSel ? op * mask / 255 : op;
        const int v = s.ref8.GetPixel(x, y);
        // 8-bit layers store ink, not light: 0 reads back as white, 255 as black, and 55 as the
        // grey 200.
        ASSERT_EQ(s.brush.GetPixel(x, y), 0xFF000000u + uint32_t(255 - v) * 0x010101u);
        ASSERT_EQ(s.brush.GetPixelAlpha(x, y), v);
        if (o != 0) s.ref8.BlendPixel(x, y, uint8_t(255 - LumaOfPixel(colour)), uint8_t(o));
      } else {
        const int v = s.ref1.GetPixel(x, y);
        ASSERT_EQ(s.brush.GetPixel(x, y), v ? 0xFF000000u : 0xFFFFFFFFu);
        ASSERT_EQ(s.brush.GetPixelAlpha(x, y), v ? 255 : 0);
        // The opacity plays no part here: a mask of 128 or more writes the bit even when op is 0,
        // and a light colour clears it.
        if (mask >= 128) s.ref1.SetPixel(x, y, LumaOfPixel(colour) < 128 ? 1 : 0);
      }
      // The brush writes only after its reads were compared with the reference, so those reads see
      // the pixel as the earlier rounds left it.
      s.brush.SetPixel(x, y, r, g, b, op);
      ASSERT_TRUE(s.depth != 32 || s.layer32.GetPixel(x, y) == s.ref32.GetPixel(x, y)) << i;
      ASSERT_TRUE(s.depth != 8 || s.layer8.GetPixel(x, y) == s.ref8.GetPixel(x, y)) << i;
      ASSERT_TRUE(s.depth != 1 || s.layer1.GetPixel(x, y) == s.ref1.GetPixel(x, y)) << i;
    }
    // The checks in the loop look only at the pixel just written; this one catches a write that
    // landed elsewhere.
    ASSERT_TRUE(s.Check()) << "case " << i << ": " << s.Describe();
  }
}

}  // namespace
}  // namespace gesk
