// Plain, slow models of the selection operations, compared with the
// operations on seeded random masks and layers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/CpuLevel.h"
#include "document/MangaUndo.h"
#include "ops/FloodFill.h"
#include "ops/SelectOps.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "support/FakeEditHost.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using testing_ops::FakeEditHost;
using Grid = std::vector<uint8_t>;

// A mask as one flat array of bytes, row after row, on which the models work. At gives 0 for a
// position outside, which is how the canvas border comes to count as unselected in the models; Ref
// checks nothing and needs a position inside.
struct Plane {
  int w = 0, h = 0;
  Grid v;
  Plane(int w_, int h_) : w(w_), h(h_), v(size_t(w_) * h_, 0) {}
  uint8_t At(int x, int y) const {
    return x < 0 || y < 0 || x >= w || y >= h ? 0 : v[size_t(y) * w + x];
  }
  uint8_t& Ref(int x, int y) { return v[size_t(y) * w + x]; }
};

// Only pixels on the canvas are copied, so whatever an edge tile holds past the canvas plays no
// part in the comparisons.
Plane Read(const CImageTile8& m) {
  Plane p(m.Width(), m.Height());
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) p.Ref(x, y) = m.GetPixel(x, y);
  return p;
}

// The target must already have the plane's size. Its tiles are freed first and zeros are skipped,
// so that an empty plane leaves a mask without tiles; the rectangle and clear tests depend on that
// to tell "no selection" from a selection.
void Write(const Plane& p, CImageTile8& m) {
  m.FreeAllTiles();
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x)
      if (p.At(x, y)) m.SetPixel(x, y, p.At(x, y));
}

// Square minimum (erode) or maximum (dilate) of radius n, 0 outside.
Plane Square(const Plane& in, int n, bool erode) {
  // The square is taken as a pass along rows and then one along columns, which gives the same
  // extreme as the full square for 2 * (2n + 1) reads a pixel instead of (2n + 1) squared. A full
  // 5x5 plane eroded with n = 1 keeps its middle 3x3, because At reads 0 beyond the border.
  Plane rows(in.w, in.h), out(in.w, in.h);
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x) {
      int m = erode ? 255 : 0;
      for (int i = -n; i <= n; ++i)
        m = erode ? std::min<int>(m, in.At(x + i, y)) : std::max<int>(m, in.At(x + i, y));
      rows.Ref(x, y) = uint8_t(m);
    }
  // The second pass reads the finished row results of its neighbours, so it writes to a plane of
  // its own and not back into rows.
  for (int y = 0; y < in.h; ++y)
    for (int x = 0; x < in.w; ++x) {
      int m = erode ? 255 : 0;
      for (int i = -n; i <= n; ++i)
        m = erode ? std::min<int>(m, rows.At(x, y + i)) : std::max<int>(m, rows.At(x, y + i));
      out.Ref(x, y) = uint8_t(m);
    }
  return out;
}

// A mask of random boxes (mostly 255, some partial values), sometimes
// holding whole tiles and sometimes everything.
Plane RandomMask(refrandom::Rng& rng, int w, int h, bool binary) {
  Plane p(w, h);
  const int boxes = rng.Int(0, 8);
  for (int b = 0; b < boxes; ++b) {
    const int bw = rng.Int(1, w), bh = rng.Int(1, h);
    // A box may start up to half its size before the canvas, so boxes get cut by all four edges,
    // yet at least one pixel of each lands on it: a box 10 wide starts at -5 at the earliest and
    // still covers columns 0 to 4.
    const int x0 = rng.Int(-bw / 2, w - 1), y0 = rng.Int(-bh / 2, h - 1);
    // The condition groups as (binary || chance) ? 255 : partial, so a binary mask draws no random
    // number here.
    const uint8_t v = binary || rng.Chance(0.7) ? 255 : uint8_t(rng.Int(1, 254));
    const bool hole = rng.Chance(0.25);
    // Later boxes overwrite earlier ones, and a hole writes 0 over what was there, so the mask can
    // end up empty even when boxes were drawn.
    for (int y = std::max(0, y0); y < std::min(h, y0 + bh); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x0 + bw); ++x) p.Ref(x, y) = hole ? 0 : v;
  }
  if (rng.Chance(0.1)) std::fill(p.v.begin(), p.v.end(), 255);
  return p;
}

// Gives an empty string when the planes agree. Only the positions of want are visited, and a
// smaller got reads as 0 past its edge, so a difference in size has to be checked separately with
// SameSize.
std::string FirstDiff(const Plane& want, const Plane& got) {
  for (int y = 0; y < want.h; ++y)
    for (int x = 0; x < want.w; ++x)
      if (want.At(x, y) != got.At(x, y))
        return std::string("(")
            .append(std::to_string(x))
            .append(", ")
            .append(std::to_string(y))
            .append(") want ")
            .append(std::to_string(want.At(x, y)))
            .append(" got ")
            .append(std::to_string(got.At(x, y)));
  return "";
}

bool SameSize(const Plane& a, const Plane& b) { return a.w == b.w && a.h == b.h; }

void Undo(FakeEditHost& host) { host.undo.UndoRedo(0, host.engine, nullptr); }
CMangaSelect& Sel(FakeEditHost& host) { return *host.engine.GetCurrentSelection(); }
// This is the live mask of the selection, not a copy; take a Plane with Read before a command if
// the earlier values are needed.
CImageTile8& Mask(FakeEditHost& host) { return Sel(host).GetMask(); }

// ---- square widening and narrowing

TEST(SelectOpsReference, ErodeAndDilateAreTheSquareMinimumAndMaximum) {
  refrandom::Rng rng(4601);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 700);
    // The loop below halves h while the model would be too slow: 700x520 with n = 20 costs 14.9
    // million steps, so h drops to 261 and then 131. It ends because h settles at 2 or less, where
    // even 700 wide with the largest radius stays under 2 million.
    int h = rng.Int(1, 520);
    int n = rng.Chance(0.6) ? rng.Int(1, 20) : rng.Int(1, 900);
    // From 385 = 3 * 128 + 1 on, the radius reaches past three whole tiles, a range the even draw
    // above seldom meets on purpose.
    if (rng.Chance(0.1)) n = rng.Int(385, 520);
    // The plain model costs w h n: keep a case to a few seconds.
    while (double(w) * h * (2 * std::min(n, std::max(w, h)) + 1) > 6e6) h = h / 2 + 1;
    const Plane in = RandomMask(rng, w, h, false);
    // Both operations change the mask in place, so each gets a new one written from the same
    // plane.
    for (const bool erode : {true, false}) {
      CImageTile8 m;
      m.Resize(w, h);
      Write(in, m);
      const bool ok = erode ? ErodeMask(m, n, nullptr) : DilateMask(m, n, nullptr);
      ASSERT_TRUE(ok);
      // A radius equal to the longer side already reaches across the whole canvas and its border
      // from any pixel, so capping it saves time and leaves the result unchanged.
      const Plane want = Square(in, std::min(n, std::max(w, h)), erode);
      const Plane got = Read(m);
      ASSERT_TRUE(SameSize(want, got));
      ASSERT_EQ(FirstDiff(want, got), "")
          << "case " << c << (erode ? " erode" : " dilate") << " n " << n << " " << w << "x" << h;
      // Eroded or widened away tiles are not left behind as empty ones.
      for (int r = 0; r < m.TileRows(); ++r)
        for (int col = 0; col < m.TileCols(); ++col)
          if (m.TileSlot(col, r) && erode) {
            // An edge tile can extend past the canvas, so only its part on the canvas is searched
            // for a value.
            bool any = false;
            for (int y = r * 128; y < std::min(h, r * 128 + 128) && !any; ++y)
              for (int x = col * 128; x < std::min(w, col * 128 + 128); ++x)
                if (got.At(x, y)) any = true;
            EXPECT_TRUE(any) << "case " << c << " empty tile " << col << "," << r;
          }
    }
  }
}

// A canvas of full tiles with single 0 pixels farther than three tiles from
// the middle ones: the narrowing must still reach them (0 within n of a
// zero or of the border).
TEST(SelectOpsReference, ErodeReachesZerosBeyondThreeTiles) {
  const int w = 1100, h = 1000;
  struct Case {
    int n, zx, zy;
  } cases[] = {{400, 1050, 500}, {520, 1099, 0}, {700, 1000, 999}, {390, 899, 460}};
  for (const Case& c : cases) {
    CImageTile8 m;
    m.Resize(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) m.SetPixel(x, y, 255);
    m.SetPixel(c.zx, c.zy, 0);
    ASSERT_TRUE(ErodeMask(m, c.n, nullptr));
    for (int y = 0; y < h; y += 7)
      for (int x = 0; x < w; x += 3) {
        // With n = 400 the border alone leaves columns 400 to 699 and rows 400 to 599; the zero at
        // column 1050 then takes columns 650 and up, so those 50 columns show whether it was
        // reached. With n = 520 or 700 the border already clears everything, as twice n exceeds
        // the height.
        const bool zero = x < c.n || y < c.n || x >= w - c.n || y >= h - c.n ||
                          (std::abs(x - c.zx) <= c.n && std::abs(y - c.zy) <= c.n);
        ASSERT_EQ(m.GetPixel(x, y), zero ? 0 : 255) << "n " << c.n << " at " << x << "," << y;
      }
  }
}

// Masks filled whole (as "select all" does, so edge tiles hold 255 past the
// canvas too) with a few holes, narrowed on every vector level the processor
// has: the full-tile shortcut must not reach past the canvas's edge.
TEST(SelectOpsReference, ErodeOverWholeFilledTilesOnEveryVectorLevel) {
  refrandom::Rng rng(4603);
  struct Case {
    int w, h, n;
  } cases[] = {{266, 300, 100}, {266, 640, 100}, {640, 300, 60}, {512, 384, 1}, {640, 700, 8},
               {400, 520, 128}, {700, 390, 129}, {300, 300, 64}, {1, 600, 3},   {520, 256, 127}};
  // Levels are taken as counting up from 0, and those above the machine's own are left out because
  // their instructions could not run here.
  std::vector<TSimdLevel> levels;
  for (int l = 0; l <= int(MachineSimdLevel()); ++l) levels.push_back(TSimdLevel(l));
  for (const Case& c : cases) {
    Plane in(c.w, c.h);
    std::fill(in.v.begin(), in.v.end(), 255);
    CImageTile8 source;
    source.Resize(c.w, c.h);
    source.FillAll(255);
    for (int hole = 0; hole < 3; ++hole) {
      const int x = rng.Int(0, c.w - 1), y = rng.Int(0, c.h - 1);
      // Holes of up to 200 and not just 0 make sure the minimum carries partial values too. Should
      // two holes fall on one pixel, the later value wins in both the plane and the tiles.
      const uint8_t v = uint8_t(rng.Int(0, 200));
      in.Ref(x, y) = v;
      source.SetPixel(x, y, v);
    }
    // One expected plane serves all levels, since the choice of instructions must not change the
    // result.
    const Plane want = Square(in, std::min(c.n, std::max(c.w, c.h)), true);
    for (const TSimdLevel level : levels) {
      // The cap has to be in place before ErodeMask runs, and the mask is copied anew for each
      // level because the narrowing works in place.
      SetSimdCap(level);
      CImageTile8 m;
      m.Assign(source);
      ASSERT_TRUE(ErodeMask(m, c.n, nullptr));
      EXPECT_EQ(FirstDiff(want, Read(m)), "")
          << c.w << "x" << c.h << " n " << c.n << " " << SimdLevelName(level);
    }
    // Lifts the cap again, so that later cases and tests are not held to the last level tried.
    ClearSimdCap();
  }
}

// ---- whole-selection commands through the host

TEST(SelectOpsReference, WholeSelectionCommandsAndTheirUndo) {
  refrandom::Rng rng(4602);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 400), h = rng.Int(1, 300);
    FakeEditHost host(w, h, kLayer32);
    const Plane in = RandomMask(rng, w, h, false);
    Write(in, Mask(host));
    const int kind0 = rng.Int(0, 3);
    Sel(host).SetShapeKind(kind0);
    const int what = rng.Int(0, 5), n = rng.Int(1, 40);
    Plane want(w, h);
    // Inverting, widening and narrowing are expected to leave kind 2; the other commands set their
    // own value in the switch.
    int kind = 2;
    switch (what) {
      case 0:
        SelectInverse(&host, nullptr);
        for (size_t i = 0; i < in.v.size(); ++i) want.v[i] = uint8_t(255 - in.v[i]);
        break;
      case 1:
        SelectAll(&host, nullptr);
        std::fill(want.v.begin(), want.v.end(), 255);
        kind = 3;
        break;
      case 2: {
        SelectToRect(&host, nullptr);
        // The bounds start inverted, so an empty mask leaves x1 at -1, the filling loops below do
        // nothing and the expected mask stays empty.
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            if (in.At(x, y)) {
              x0 = std::min(x0, x), y0 = std::min(y0, y);
              x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        for (int y = y0; y <= y1; ++y)
          for (int x = x0; x <= x1; ++x) want.Ref(x, y) = 255;
        kind = 1;
        if (x1 >= 0) {
          // The outline counts one step for each pixel edge around the box: 3 wide and 2 high
          // gives 2 * 3 + 2 * 2 = 10.
          EXPECT_EQ(Sel(host).GetAnts().GetCount(), 2 * (x1 - x0 + 1) + 2 * (y1 - y0 + 1));
        }
        break;
      }
      case 3:
        SelectExtend(&host, nullptr, n, nullptr);
        want = Square(in, n, false);
        break;
      case 4:
        SelectShrink(&host, nullptr, n, nullptr);
        want = Square(in, n, true);
        break;
      default:
        SelectClear(&host, nullptr);
        kind = 0;
        break;
    }
    ASSERT_EQ(FirstDiff(want, Read(Mask(host))), "") << "case " << c << " command " << what;
    EXPECT_EQ(Sel(host).GetShapeKind(), kind) << "case " << c << " command " << what;
    // The inverse must hold a tile in the last column and row whatever its values are, even when a
    // full mask was inverted and only zeros remain.
    if (what == 0) {
      EXPECT_EQ(
          Mask(host).TileSlot(Mask(host).TileCols() - 1, Mask(host).TileRows() - 1) != nullptr,
          true);
    }
    Undo(host);
    EXPECT_EQ(Sel(host).GetShapeKind(), kind0) << "case " << c << " command " << what;
    // A restored step of kind 0 clears the mask and one of kind 3 fills it.
    if (kind0 != 0 && kind0 != 3) {
      EXPECT_EQ(FirstDiff(in, Read(Mask(host))), "") << "undo, case " << c << " command " << what;
    }
  }
}

// ---- shape selections

// Value after painting v with coverage a (0..255) over m.
int Over(int m, int v, int a) { return m + (v - m) * a / 255; }

TEST(SelectOpsReference, RectanglesAreClippedAndCombineByMode) {
  refrandom::Rng rng(4603);
  for (int c = 0; c < refrandom::Cases(60); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    FakeEditHost host(w, h, kLayer8);
    const Plane in = RandomMask(rng, w, h, false);
    Write(in, Mask(host));
    const int mode = rng.Int(0, 2);
    const double x = rng.Real(-100, w + 50), y = rng.Real(-100, h + 50);
    const double bw = rng.Real(-150, 150), bh = rng.Real(-150, 150);
    SelectRect(&host, nullptr, x, y, bw, bh, std::abs(bw), std::abs(bh), mode);
    // A negative size extends the box to the left or upwards from its start: x = 10 with width -4
    // spans 6 to 10.
    double x0 = bw < 0 ? x + bw : x, y0 = bh < 0 ? y + bh : y;
    // Start and size are cut to whole numbers separately, not the far edge: a box at 1.9 that is
    // 2.9 wide covers columns 1 and 2, although 1.9 + 2.9 = 4.8. The cut goes towards zero, so a
    // start of -0.5 becomes 0.
    const int ix0 = int(x0), iy0 = int(y0), ix1 = ix0 + int(std::abs(bw)),
              iy1 = iy0 + int(std::abs(bh));
    const int cx0 = std::max(0, ix0), cy0 = std::max(0, iy0), cx1 = std::min(w, ix1),
              cy1 = std::min(h, iy1);
    const bool empty = cx0 >= cx1 || cy0 >= cy1;
    Plane want = in;
    bool anyTile = false;
    for (uint8_t v : in.v) anyTile |= v != 0;
    if (empty) {
      // A box with nothing on the canvas clears the selection (when it held
      // any value here, as our random masks hold tiles exactly where
      // non-zero values are).
      if (anyTile) std::fill(want.v.begin(), want.v.end(), 0);
    } else {
      // Mode 0 replaces the old selection, 1 adds the box to it and 2 takes the box out, so only
      // mode 0 starts from an empty mask.
      if (mode == 0) std::fill(want.v.begin(), want.v.end(), 0);
      for (int yy = cy0; yy < cy1; ++yy)
        for (int xx = cx0; xx < cx1; ++xx) want.Ref(xx, yy) = mode == 2 ? 0 : 255;
    }
    ASSERT_EQ(FirstDiff(want, Read(Mask(host))), "")
        << "case " << c << " mode " << mode << " box " << x << "," << y << " " << bw << "x" << bh;
    // Only a box that replaced the selection is still a plain rectangle of kind 1, with an outline
    // as long as the border of its clipped part; after adding or subtracting, the kind is 2.
    if (!empty) {
      EXPECT_EQ(Sel(host).GetShapeKind(), mode == 0 ? 1 : 2) << "case " << c;
      if (mode == 0) {
        EXPECT_EQ(Sel(host).GetAnts().GetCount(), 2 * (cx1 - cx0) + 2 * (cy1 - cy0));
      }
    }
  }
}

// Anti-aliased ellipses and polygons: the add and subtract modes paint the
// coverage the replace mode writes, over the mask as it was.
TEST(SelectOpsReference, ShapesCombineTheirCoverageByMode) {
  refrandom::Rng rng(4604);
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    const int w = rng.Int(20, 260), h = rng.Int(20, 260);
    const bool aa = rng.Chance(0.6), oddEven = rng.Chance(0.5), ellipse = rng.Chance(0.4);
    TPointList points;
    const int count = rng.Int(3, 9);
    for (int i = 0; i < count; ++i)
      points.push_back({rng.Real(-20, w + 20), rng.Real(-20, h + 20)});
    const double x = rng.Real(-30, w), y = rng.Real(-30, h), bw = rng.Real(2, 200),
                 bh = rng.Real(2, 200);
    // Sets the options on each host it is given, so that the lone shape and the three combined
    // ones are drawn alike. SelectPolygon is expected to empty the list it receives, hence the
    // copy of points for each run.
    const auto run = [&](FakeEditHost& host, int mode) {
      host.Options().selectAA = aa;
      host.Options().selectOddEven = oddEven;
      host.Options().selectRound = 0;
      if (ellipse) {
        SelectEllipse(&host, nullptr, x, y, bw, bh, bw, bh, mode);
      } else {
        TPointList p = points;
        SelectPolygon(&host, nullptr, p, mode);
        EXPECT_TRUE(p.empty());
      }
    };
    // Replacing an empty selection yields the bare coverage of the shape. It comes from the
    // operation itself, so what the test checks is how coverage is combined, not where the shape's
    // edge runs.
    FakeEditHost alone(w, h, kLayer8);
    run(alone, 0);
    const Plane cover = Read(Mask(alone));
    EXPECT_EQ(Sel(alone).GetShapeKind(), 2);
    bool partial = false;
    for (uint8_t v : cover.v) partial |= v != 0 && v != 255;
    if (!aa) {
      EXPECT_FALSE(partial) << "case " << c;
    }

    const Plane in = RandomMask(rng, w, h, false);
    for (int mode = 0; mode <= 2; ++mode) {
      FakeEditHost host(w, h, kLayer8);
      Write(in, Mask(host));
      Sel(host).SetShapeKind(2);  // a restored kind 0 would clear the mask
      run(host, mode);
      const Plane got = Read(Mask(host));
      for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) {
          const int base = mode == 0 ? 0 : in.At(xx, yy);
          // With a base of 200 and coverage 128, adding gives 200 + 55 * 128 / 255 = 227 and
          // subtracting gives 200 - 200 * 128 / 255 = 100.
          const int want = Over(base, mode == 2 ? 0 : 255, cover.At(xx, yy));
          // A difference of 1 is allowed for, as the blend may round where the model cuts off.
          ASSERT_LE(std::abs(want - got.At(xx, yy)), 1)
              << "case " << c << (ellipse ? " ellipse" : " polygon") << " mode " << mode << " at "
              << xx << "," << yy << " base " << base << " cover " << int(cover.At(xx, yy));
        }
      Undo(host);
      ASSERT_EQ(FirstDiff(in, Read(Mask(host))), "") << "undo, case " << c << " mode " << mode;
    }
  }
}

// ---- the wand on the active layer

TEST(SelectOpsReference, WandTakesTheFourConnectedExactColourWidened) {
  refrandom::Rng rng(4605);
  // The last colour is fully transparent zero. Such blobs erase what lay below them in px and are
  // skipped when the layer is written, yet a fill that starts on zero pixels still follows them
  // like any other colour.
  const uint32_t palette[] = {0xFF000000, 0xFFFFFFFF, 0x80FF0000, 0xFF0000FF, 0x00000000};
  for (int c = 0; c < refrandom::Cases(40); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    FakeEditHost host(w, h, kLayer32);
    CImageTile32& layer = host.Layer().GetTile32();
    std::vector<uint32_t> px(size_t(w) * h, 0);
    const int blobs = rng.Int(0, 30);
    for (int b = 0; b < blobs; ++b) {
      const uint32_t col = palette[rng.Int(0, 4)];
      const int bw = rng.Int(1, 80), bh = rng.Int(1, 80), bx = rng.Int(0, w - 1),
                by = rng.Int(0, h - 1);
      for (int y = by; y < std::min(h, by + bh); ++y)
        for (int x = bx; x < std::min(w, bx + bw); ++x) px[size_t(y) * w + x] = col;
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (px[size_t(y) * w + x]) layer.SetPixel(x, y, px[size_t(y) * w + x]);
    // With these two options the expected fill follows the layer's own pixels and has hard edges,
    // which lets the model work with 0 and 255 alone.
    host.Options().wandType = 1;
    host.Options().wandAA = 0;
    const Plane in = RandomMask(rng, w, h, false);
    Write(in, Mask(host));
    const int sx = rng.Int(0, w - 1), sy = rng.Int(0, h - 1), mode = rng.Int(0, 2);
    const int ext = rng.Chance(0.5) ? 0 : rng.Int(1, 12);
    SelectAuto(&host, nullptr, sx, sy, mode, ext, nullptr);

    Plane fill(w, h);
    const uint32_t seed = px[size_t(sy) * w + sx];
    std::vector<std::pair<int, int>> todo{{sx, sy}};
    // The fill plane doubles as the record of visited pixels: each is marked when it is pushed, so
    // none is pushed twice and the loop ends. Pixels that touch only at a corner are not joined.
    fill.Ref(sx, sy) = 255;
    while (!todo.empty()) {
      auto [x, y] = todo.back();
      todo.pop_back();
      const int dx[] = {1, -1, 0, 0}, dy[] = {0, 0, 1, -1};
      for (int d = 0; d < 4; ++d) {
        const int nx = x + dx[d], ny = y + dy[d];
        if (nx < 0 || ny < 0 || nx >= w || ny >= h || fill.At(nx, ny)) continue;
        if (px[size_t(ny) * w + nx] != seed) continue;
        fill.Ref(nx, ny) = 255;
        todo.push_back({nx, ny});
      }
    }
    // Widening comes before combining, so in mode 2 the widened area is what gets subtracted.
    if (ext) fill = Square(fill, ext, false);
    Plane want = in;
    // Values saturate: adding 255 to 100 stops at 255, subtracting 255 from 200 stops at 0, and
    // pixels outside the fill keep their base.
    for (size_t i = 0; i < want.v.size(); ++i) {
      const int base = mode == 0 ? 0 : in.v[i];
      want.v[i] =
          uint8_t(mode == 2 ? std::max(0, base - fill.v[i]) : std::min(255, base + fill.v[i]));
    }
    ASSERT_EQ(FirstDiff(want, Read(Mask(host))), "")
        << "case " << c << " mode " << mode << " ext " << ext << " seed " << sx << "," << sy;
    EXPECT_EQ(Sel(host).GetShapeKind(), 2);
  }
}

// ---- colour range

int Distance(uint32_t a, uint32_t b) {
  int s = 0;
  for (int sh = 0; sh < 32; sh += 8) s += std::abs(int((a >> sh) & 255) - int((b >> sh) & 255));
  // Alpha counts like the colours, and the sum is still divided by 3. Greys 20 and 25 are 15 / 3 =
  // 5 apart; a single channel off by 1 would give 0 and is raised to 1, so that only equal colours
  // have distance 0. Opaque white against transparent black gives 340, held to 255.
  return s == 0 ? 0 : std::clamp(s / 3, 1, 255);
}

// Every merged pixel of the page through the tile cache, as the pick reads it.
std::vector<uint32_t> CachedPixels(CMangaEngine& engine, int w, int h) {
  // Reading this way fills the engine's merged cache as a side effect, so callers clear it before
  // the pick under test.
  std::vector<uint32_t> merged(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) merged[size_t(y) * w + x] = engine.GetMergedPixelCached(x, y);
  return merged;
}

// The work mask after a pick: cleared unless Shift or Ctrl is held, colours
// closer than the threshold set (or cleared under Ctrl).
void MarkCloser(Plane& work, int key, uint32_t ref, const std::vector<uint32_t>& merged, int t) {
  // The comparison below is strict, so a threshold of 1 marks only pixels of exactly the reference
  // colour.
  if (!key) std::fill(work.v.begin(), work.v.end(), 0);
  for (int y = 0; y < work.h; ++y)
    for (int x = 0; x < work.w; ++x)
      if (Distance(ref, merged[size_t(y) * work.w + x]) < t)
        work.Ref(x, y) = key == VK_CONTROL ? 0 : 255;
}

TEST(SelectOpsReference, ColourRangeMarksColoursCloserThanTheThreshold) {
  refrandom::Rng rng(4606);
  // The key table belongs to the shared platform and not to the host, so keys left down would
  // carry over into later picks and tests; hence the release before each pick and after the last.
  CKeyStateTable& keys = DefaultHeadlessPlatform().keys;
  for (int c = 0; c < refrandom::Cases(20); ++c) {
    const int w = rng.Int(1, 200), h = rng.Int(1, 150);
    FakeEditHost host(w, h, kLayer32);
    CImageTile32& layer = host.Layer().GetTile32();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The greys form four groups 20 apart with steps of 1 inside each. For greys the distance
        // equals the difference in level, so thresholds up to 30 cut both within a group and
        // between groups.
        const int first = rng.Int(0, 3) * 20;
        const int second = rng.Int(0, 2);
        const int g = first + second;
        layer.SetPixel(x, y, 0xFF000000u | uint32_t(g) << 16 | uint32_t(g) << 8 | uint32_t(g));
      }
    Plane work(w, h);
    const int picks = rng.Int(1, 3);
    for (int p = 0; p < picks; ++p) {
      const int t = rng.Int(1, 30);
      host.Options().range = t;
      // The first pick holds no key and so starts from a cleared work mask; later ones add with
      // Shift or remove with Ctrl.
      const int key = p == 0 ? 0 : rng.Chance(0.5) ? VK_SHIFT : VK_CONTROL;
      keys.ReleaseAll();
      if (key) keys.SetKeyDown(key, true);
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
      const uint32_t ref = host.engine.GetMergedPixelCached(x, y);
      const std::vector<uint32_t> merged = CachedPixels(host.engine, w, h);
      host.engine.ClearMergedCache();
      PickColorRange(&host, nullptr, x, y, nullptr);
      MarkCloser(work, key, ref, merged, t);
      ASSERT_EQ(FirstDiff(work, Read(host.engine.GetMaskWorkTile())), "")
          << "case " << c << " pick " << p << " t " << t;
    }
    keys.ReleaseAll();
    SelectRange(&host, nullptr);
    ASSERT_EQ(FirstDiff(work, Read(Mask(host))), "") << "case " << c;
    // SelectRange turns the work mask into the selection and must leave no tiles behind in the
    // work mask.
    EXPECT_FALSE(host.engine.GetMaskWorkTile().HasAnyTile());
  }
}

// The same on pages of several layers (every kind, offsets, clipping,
// masking, halftone, hidden ones) over more than one tile, with one merged
// tile cached before the pick and left stale by a later edit: the pick reads
// the cache as it is, whole tile rows composited only where tiles lack.
TEST(SelectOpsReference, ColourRangeOnLayeredPagesReadsTheMergedCache) {
  refrandom::Rng rng(4608);
  CKeyStateTable& keys = DefaultHeadlessPlatform().keys;
  const uint32_t palette[] = {0xFF000000u, 0xFFFFFFFFu, 0xFF808080u, 0x80FF0000u, 0xFF00C040u};
  for (int c = 0; c < refrandom::Cases(16); ++c) {
    const int w = rng.Int(1, 400), h = rng.Int(1, 300);
    FakeEditHost host(w, h, kLayer32);
    const int kinds[] = {kLayer32, kLayer8, kLayer1};
    for (int i = rng.Int(1, 5); i > 0; --i) {
      CMangaLayer& layer = *host.engine.GetLayers().Add();
      layer.SetDocument(&host.engine);
      layer.SetKind(kinds[rng.Int(0, 2)]);
      layer.SetSize(w, h);
      if (layer.GetType() == kLayer32) layer.GetTile32().Resize(w, h);
      if (layer.GetType() == kLayer8) layer.GetTile8().Resize(w, h);
      if (layer.GetType() == kLayer1) layer.GetTile1().Resize(w, h);
      TMangaLayerProp& p = layer.GetProperties();
      p.mode = rng.Int(0, 5);
      p.alpha = uint8_t(rng.Int(1, 255));
      // The palette's half-transparent red is made opaque here; transparency of the layer comes
      // from alpha.
      p.color = palette[rng.Int(0, 4)] | 0xFF000000u;
      // Offsets go beyond 128 either way, so a layer can be shifted by more than a whole tile.
      p.ofsx = rng.Int(-140, 140);
      p.ofsy = rng.Int(-140, 140);
      p.clipping = rng.Chance(0.25);
      p.masking = rng.Chance(0.2);
      p.maskingType = rng.Int(0, 1);
      p.visible = rng.Chance(0.85);
      for (int b = rng.Int(0, 6); b > 0; --b) {
        const int x0 = rng.Int(0, w - 1), y0 = rng.Int(0, h - 1);
        const int x1 = std::min(w, x0 + rng.Int(1, 200)), y1 = std::min(h, y0 + rng.Int(1, 200));
        const uint32_t colour = palette[rng.Int(0, 4)];
        const uint8_t value = uint8_t(rng.Int(1, 255));
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x) {
            if (layer.GetType() == kLayer32) layer.GetTile32().SetPixel(x, y, colour);
            if (layer.GetType() == kLayer8) layer.GetTile8().SetPixel(x, y, value);
            if (layer.GetType() == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
          }
      }
      // The halftone is rebuilt only after the blocks are drawn, since it has to reflect the
      // finished pixels.
      if (layer.GetType() == kLayer8 && rng.Chance(0.5)) {
        layer.SetHalftone(2, 30, true);
        layer.RebuildHalftone();
      }
    }
    Plane work(w, h);
    // The limit is drawn anew at each check, which still gives one to three picks. Moving the draw
    // out of the loop would shift the random sequence for all that follows.
    for (int p = 0; p < rng.Int(1, 3); ++p) {
      const int t = rng.Int(1, 60);
      host.Options().range = t;
      const int key = p == 0 ? 0 : rng.Chance(0.5) ? VK_SHIFT : VK_CONTROL;
      keys.ReleaseAll();
      if (key) keys.SetKeyDown(key, true);
      const int x = rng.Int(0, w - 1), y = rng.Int(0, h - 1);
      // One tile cached, then the page under it edited without clearing.
      const bool near = rng.Chance(0.5);
      const int sx = near ? x : rng.Int(0, w - 1), sy = near ? y : rng.Int(0, h - 1);
      CImageTile32& bottom = host.Layer().GetTile32();
      const uint32_t edit = rng.Chance(0.5) ? 0xFF0000FFu : 0;
      // Rounds down to the start of the tile that holds the point: 300 / 128 * 128 = 256. The
      // right and bottom ends are cut to the canvas.
      const int bx0 = sx / 128 * 128, by0 = sy / 128 * 128;
      const int bx1 = std::min(w, bx0 + 128), by1 = std::min(h, by0 + 128);
      std::vector<uint32_t> old;
      for (int yy = by0; yy < by1; ++yy)
        for (int xx = bx0; xx < bx1; ++xx) old.push_back(bottom.GetPixel(xx, yy));
      // Writes the tile's block with the edit colour, or puts back the saved pixels, in the same
      // row order in which old was filled.
      const auto setBlock = [&](bool edited) {
        size_t i = 0;
        for (int yy = by0; yy < by1; ++yy)
          for (int xx = bx0; xx < bx1; ++xx, ++i) bottom.SetPixel(xx, yy, edited ? edit : old[i]);
      };
      // One tile is cached from the unedited page and the page changes under it. The pixels read
      // next are therefore old inside that tile and new elsewhere, which is what the pick should
      // see.
      host.engine.GetMergedPixelCached(sx, sy);
      setBlock(true);
      const std::vector<uint32_t> merged = CachedPixels(host.engine, w, h);
      // Reading all the pixels has filled the whole cache, so the state is built a second time:
      // clear, restore the block, cache the one tile, edit again. Without this the pick would find
      // no tile lacking.
      host.engine.ClearMergedCache();
      setBlock(false);
      host.engine.GetMergedPixelCached(sx, sy);
      setBlock(true);
      // The reference colour is asked for separately after the edit and not taken from merged,
      // whose pixels in the stale tile predate it.
      const uint32_t ref = host.engine.GetMergedPixelOn(x, y, 0, false);
      PickColorRange(&host, nullptr, x, y, nullptr);
      MarkCloser(work, key, ref, merged, t);
      ASSERT_EQ(FirstDiff(work, Read(host.engine.GetMaskWorkTile())), "")
          << "case " << c << " " << w << "x" << h << " pick " << p << " t " << t;
      // The pick must drop the merged tiles when done, so the next round starts without a stale
      // one.
      EXPECT_FALSE(host.engine.GetMergedTiles().HasAnyTile());
    }
    keys.ReleaseAll();
  }
}

// ---- border band and clear

TEST(SelectOpsReference, BorderBandPaintsInkWhereTheBandIs) {
  refrandom::Rng rng(4607);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    FakeEditHost host(w, h, kLayer1);
    Plane in = RandomMask(rng, w, h, true);
    bool any = false;
    for (uint8_t v : in.v) any |= v != 0;
    // An empty mask gets one pixel, so that there is a selection whose border can be painted.
    if (!any) in.Ref(0, 0) = 255;
    Write(in, Mask(host));
    const int pos = rng.Int(0, 2), n = rng.Int(1, 30);
    ASSERT_EQ(FillBorder(&host, nullptr, 0xFFFFFFFF, pos, n, nullptr), 0x221u);
    Plane outer = in, inner = in;
    if (pos == 0) inner = Square(in, n, true);
    if (pos == 1) outer = Square(in, n, false);
    // Position 2 splits the width over both sides, with the odd pixel going outside: n = 5 widens
    // by 3 and narrows by 2, and n = 1 widens by 1 and leaves the inner mask as it is.
    if (pos == 2) outer = Square(in, n / 2 + n % 2, false), inner = Square(in, n / 2, true);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The layer has one bit a pixel, so the band counts as painted from half coverage on.
        const bool band = std::max(0, outer.At(x, y) - inner.At(x, y)) >= 128;
        ASSERT_EQ(host.Layer().GetTile1().GetPixel(x, y) != 0, band)
            << "case " << c << " position " << pos << " n " << n << " at " << x << "," << y;
      }
  }
}

TEST(SelectOpsReference, ClearRemovesCoverageAtEveryDepth) {
  refrandom::Rng rng(4608);
  for (int c = 0; c < refrandom::Cases(30); ++c) {
    const int w = rng.Int(1, 300), h = rng.Int(1, 300);
    const int kinds[] = {kLayer32, kLayer8, kLayer1};
    const int kind = kinds[rng.Int(0, 2)];
    FakeEditHost host(w, h, kind);
    CMangaLayer& layer = host.Layer();
    std::vector<int> before(size_t(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        if (!rng.Chance(0.7)) continue;
        const int v = rng.Int(1, 255);
        before[size_t(y) * w + x] = v;
        if (kind == kLayer32) layer.GetTile32().SetPixel(x, y, uint32_t(v) << 24 | 0x123456);
        if (kind == kLayer8) layer.GetTile8().SetPixel(x, y, uint8_t(v));
        if (kind == kLayer1) layer.GetTile1().SetPixel(x, y, 1);
      }
    const bool selection = rng.Chance(0.8);
    // For 32-bit layers the mask is binary, which keeps the expected alpha at either the old value
    // or 0; the other depths also get partial coverage.
    const Plane in = RandomMask(rng, w, h, kind == kLayer32);
    if (selection) Write(in, Mask(host));
    // Must be read before the clearing. A mask without tiles means no selection, and then the
    // whole layer is cleared as if coverage were 255.
    const bool withSel = Mask(host).HasAnyTile();
    ASSERT_EQ(ClearSelected(&host, nullptr), 0x221u);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int b = before[size_t(y) * w + x], cov = withSel ? in.At(x, y) : 255;
        int want = 0, got = 0;
        if (kind == kLayer32) {
          want = b * (255 - cov) / 255;  // binary coverage here
          got = int(layer.GetTile32().GetPixel(x, y) >> 24);
        } else if (kind == kLayer8) {
          // Coverage is subtracted rather than multiplied: 200 under coverage 60 leaves 140. A
          // 1-bit pixel below stays at coverage 127 and goes at 128.
          want = std::max(0, b - cov);
          got = layer.GetTile8().GetPixel(x, y);
        } else {
          want = b && cov < 128 ? 1 : 0;
          got = layer.GetTile1().GetPixel(x, y);
        }
        ASSERT_EQ(got, want) << "case " << c << " kind " << kind << " at " << x << "," << y
                             << " coverage " << cov;
      }
    Undo(host);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int b = before[size_t(y) * w + x];
        // A 1-bit layer stored only that a pixel was set, not the value drawn for it, so a set
        // pixel is read back as b.
        const int got = kind == kLayer32  ? int(layer.GetTile32().GetPixel(x, y) >> 24)
                        : kind == kLayer8 ? layer.GetTile8().GetPixel(x, y)
                                          : (layer.GetTile1().GetPixel(x, y) ? b : 0);
        ASSERT_EQ(got, b) << "undo, case " << c << " at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace gesk
