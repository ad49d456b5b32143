#include "view/UprightStretch.h"

#include <gtest/gtest.h>

#include <iterator>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "image/AffineBlit.h"
#include "image/Image32.h"
#include "support/ReferenceRandom.h"

namespace gesk {
namespace {

using refrandom::Rng;

// Random pixels, alpha too, with runs of one colour and pixels taken from
// the one above, so that many 2 x 2 neighbourhoods are four equal pixels
// and many three equal pixels beside a fourth.
void FillRandom(CImage32& image, Rng& rng) {
  for (int y = 0; y < image.Height(); ++y) {
    uint32_t* row = image.RowAddress(y);
    uint32_t colour = 0;
    for (int x = 0; x < image.Width(); ++x) {
      if (x == 0 || rng.Chance(0.3)) {
        const uint32_t first = uint32_t(rng.Int(0, 0x7FFFFFFF)) * 2;
        const int second = rng.Int(0, 1);
        colour = first + second;
      }
      if (y > 0 && rng.Chance(0.3)) colour = image.RowAddress(y - 1)[x];
      row[x] = colour;
    }
    if (y > 0 && rng.Chance(0.3)) std::copy_n(image.RowAddress(y - 1), image.Width(), row);
  }
}

int CountDifferent(const CImage32& a, const CImage32& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += a.GetPixel(x, y) != b.GetPixel(x, y);
  return n;
}

// Held to the general transform at angle 0 on random pictures: source and
// target sizes, rects reaching outside the target, the reductions of the
// view's zooms, random scales, steps just over two source pixels and
// negative scales (the picture turned over both ways), centres on and off
// the source, at 1 and 3 threads, at each vector width the processor has.
// The target starts with random pixels, which those whose source
// neighbourhood falls outside keep.
TEST(UprightStretch, SamePixelsAsTheGeneralTransform) {
  Rng rng(79);
  // Whole steps (0.5, 1, 2) give every row the same fraction and the
  // columns one or two.
  const double zoomScales[] = {0.665, 0.75, 0.5 + 1.0 / 1024, 0.999, 0.8333333333, 0.5, 1.0, 2.0};
  const int zoomCount = int(std::size(zoomScales));
  // Then steps of a little over two source pixels: sixteen target pixels
  // read 32 source pixels or 33, one more than the two 16-pixel loads hold. Then
  // negative scales: the columns run from right to left. Last, sources of
  // each width from 33 to 96 reduced at 66.5 % into a target that holds them
  // whole, so that the loads of the last columns end at the row's last pixel
  // in every alignment, the last source row among the rows read.
  const double nearTwo[] = {0.4375, 0.45, 0.466, 0.48, 0.5 - 1.0 / 1024};
  const int cases = refrandom::Cases(80);
  for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
    SetSimdCap(TSimdLevel(level));
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      for (int n = 0; n < cases + 30 + 64; ++n) {
        const bool whole = n >= cases + 30;
        const int sourceWidth = whole ? 33 + n - cases - 30 : rng.Int(1, 320);
        const int height = rng.Int(1, 240);
        CImage32 source(sourceWidth, height);
        FillRandom(source, rng);
        const int tw = whole ? source.Width() : rng.Int(1, 300);
        const int th = whole ? source.Height() : rng.Int(1, 200);
        NRECT rect(0, 0, tw, th);
        if (!whole) {
          const auto [x, y] = rng.IntTwo(-40, tw, -40, th);
          const auto [w, h] = rng.IntTwo(0, tw + 80, 0, th + 80);
          rect = NRECT(x, y, w, h);
        }
        const double scale = whole             ? 0.665
                             : n >= cases + 20 ? -zoomScales[n % zoomCount]
                             : n >= cases      ? nearTwo[n % 5]
                             : n % 2           ? zoomScales[n / 2 % zoomCount]
                                               : rng.Real(0.2, 3.0);
        double cx = source.Width() / 2, cy = source.Height() / 2;
        if (n % 3 == 0 && !whole) {
          cx += rng.Real(-source.Width(), source.Width());
          cy += rng.Real(-source.Height(), source.Height());
        }
        CImage32 general(tw, th);
        FillRandom(general, rng);
        CImage32 upright(general);
        TransformImageRect(general, rect, source, 0, scale, true, 1, 1, cx, cy);
        ASSERT_TRUE(StretchUprightBilinear(upright, rect, source, scale, cx, cy));
        ASSERT_EQ(CountDifferent(general, upright), 0)
            << SimdLevelName(TSimdLevel(level)) << ", " << threads << " threads, case " << n << ": "
            << source.Width() << "x" << source.Height() << " into " << tw << "x" << th << " scale "
            << scale << " centre " << cx << "," << cy;
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

// A window of the plane, its pixels copied and junk around them where it
// reaches past the plane: where the window is found to give the same reads,
// the windowed reduction draws what the whole plane's does. Random planes,
// windows, scales and centres, at 1 and 3 threads; the windows that miss a
// pixel read or hold one the plane lacks are found too.
TEST(UprightStretch, WindowOfThePlaneGivesThePlanesPixels) {
  Rng rng(6650);
  int same = 0, other = 0;
  for (const int threads : {1, 3}) {
    SetThreadCap(threads);
    for (int n = 0; n < 200; ++n) {
      const int planeWidth = rng.Int(2, 320);
      const int planeHeight = rng.Int(2, 240);
      CImage32 plane(planeWidth, planeHeight);
      FillRandom(plane, rng);
      const int tw = rng.Int(1, 160), th = rng.Int(1, 120);
      const double scale = n % 2 ? 0.665 : rng.Real(0.3, 2.0);
      const double cx = plane.Width() / 2 + rng.Real(-20, 20);
      const double cy = plane.Height() / 2 + rng.Real(-20, 20);
      const int x0 = rng.Int(-4, 60), y0 = rng.Int(-4, 60);
      const int w = std::max(1, plane.Width() - x0 - rng.Int(-4, 60));
      const int h = std::max(1, plane.Height() - y0 - rng.Int(-4, 60));
      const NRECT window(x0, y0, w,
                         h);
      CImage32 part(window.width, window.height);
      FillRandom(part, rng);
      for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
          const int px = window.x + x, py = window.y + y;
          if (px >= 0 && py >= 0 && px < plane.Width() && py < plane.Height())
            part.RowAddress(y)[x] = plane.RowAddress(py)[px];
        }
      const bool alike = UprightReadsSameInWindow(tw, th, scale, cx, cy, plane.Width(),
                                                  plane.Height(), window);
      (alike ? same : other)++;
      if (!alike) continue;
      CImage32 whole(tw, th);
      FillRandom(whole, rng);
      CImage32 windowed(whole);
      const NRECT rect(0, 0, tw, th);
      ASSERT_TRUE(StretchUprightBilinear(whole, rect, plane, scale, cx, cy));
      ASSERT_TRUE(
          StretchUprightBilinear(windowed, rect, part, scale, cx, cy, window.x, window.y));
      ASSERT_EQ(CountDifferent(whole, windowed), 0)
          << threads << " threads, case " << n << ": " << plane.Width() << "x"
          << plane.Height() << " window " << window.x << "," << window.y << " " << window.width
          << "x" << window.height << " into " << tw << "x" << th << " scale " << scale;
    }
  }
  SetThreadCap(0);
  EXPECT_GT(same, 0);
  EXPECT_GT(other, 0);
}

// Columns found once and used for many calls, as the view's bands use
// them: every run of target rows, each from its own window of source rows
// (a band of work rows made apart), draws what StretchUprightBilinear draws
// from that window. Random sizes (odd widths, rows past the target's
// ends), the view's reductions and random scales, negative ones too, at
// 1 and 3 threads and at each vector width; columns found for other
// images are found again for the images given.
TEST(UprightStretch, ColumnsFoundOnceDrawWhatEachCallDraws) {
  Rng rng(1330);
  const double scales[] = {0.665, 0.3325, 0.75, 0.5, 0.45, -0.665};
  for (int level = 0; level <= int(MachineSimdLevel()); ++level) {
    SetSimdCap(TSimdLevel(level));
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      for (int n = 0; n < 60; ++n) {
        const int sw = rng.Int(2, 300), planeH = rng.Int(2, 200);
        const int tw = rng.Int(1, 260), th = rng.Int(1, 150);
        const double scale = n % 3 ? scales[n % std::size(scales)] : rng.Real(0.2, 1.5);
        const double cx = sw / 2 + rng.Real(-30, 30), cy = planeH / 2 + rng.Real(-30, 30);
        const int x = rng.Int(0, tw - 1), w = rng.Int(1, tw - x), sourceX = rng.Int(-3, 3);
        TUprightColumns columns;
        const bool upright = FindUprightColumns(columns, tw, th, x, w, scale, cx, cy, sw, sourceX);
        ASSERT_TRUE(upright);
        CImage32 want(tw, th);
        FillRandom(want, rng);
        CImage32 got(want);
        for (int k = 0; k < 4; ++k) {
          const int top = rng.Int(-2, planeH - 2), rows = rng.Int(1, 40);
          CImage32 window(k == 3 ? sw + 1 : sw, rows);
          FillRandom(window, rng);
          const int y = rng.Int(-5, th), h = rng.Int(0, th + 5);
          ASSERT_TRUE(
              StretchUprightBilinear(want, NRECT(x, y, w, h), window, scale, cx, cy, sourceX, top));
          StretchUprightRows(got, y, h, window, top, columns);
          ASSERT_EQ(CountDifferent(want, got), 0)
              << SimdLevelName(TSimdLevel(level)) << ", " << threads << " threads, case " << n
              << " call " << k << ": " << sw << " wide into " << tw << "x" << th << " columns " << x
              << "+" << w << " rows " << y << "+" << h << " scale " << scale;
        }
      }
    }
  }
  ClearSimdCap();
  SetThreadCap(0);
}

}  // namespace
}  // namespace gesk
