// The plain scaled copy, which copies a target row from the row before it
// when both read the same source row, against the copy that reads every
// target pixel from the source, over random images, rects of every sign
// and whole or fractional scales, at one thread and at three.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "base/Parallel.h"
#include "image/BlitClip.h"
#include "image/Image32.h"

namespace gesk {
namespace {

// Every target pixel found from the source on its own, as the rules of the
// scaled copy say (kind 0; other kinds write nothing).
void ReferenceStretch(CImage32& target, const TBltParam32& param, int dx, int dy, int dw, int dh,
                      const CImage32& source, int sx, int sy, int sw, int sh) {
  TScaledBltRect r;
  r.dx = dx, r.dy = dy, r.dw = dw, r.dh = dh;
  r.sx = sx, r.sy = sy, r.sw = sw, r.sh = sh;
  if (!ClipScaledBlitRect(target.Extent(), source.Extent(), r) || param.kind != 0) return;
  const int64_t bias = param.subPixel ? 512 : 0;
  const int64_t xStep = int64_t(double(sw) / dw * 65536.0);
  const int64_t yStep = int64_t(double(sh) / dh * 65536.0);
  const int64_t sx16 = int64_t(r.sx * 65536.0), sy16 = int64_t(r.sy * 65536.0);
  if (r.dx >= target.Width() || r.dy >= target.Height()) return;
  const int tx = int(r.dx), rowFirst = int(r.dy);
  const int rowEnd = int(std::min(std::trunc(r.dy + r.dh), double(target.Height())));
  const int count = int(std::min(std::trunc(r.dw), double(target.Width() - tx)));
  for (int i = rowFirst; i < rowEnd; ++i) {
    const int64_t v = (sy16 + (i - rowFirst) * yStep + bias) / 65536;
    if (v < 0 || v >= source.Height()) continue;
    for (int j = 0; j < count; ++j) {
      const int64_t u = (sx16 + bias + j * xStep) >> 16;
      if (u >= 0 && u < source.Width()) target.RowAddress(i)[tx + j] = source.RowAddress(int(v))[u];
    }
  }
}

TEST(Image32StretchReference, RowsFromOneSourceRowMatchThePixelByPixelCopy) {
  std::mt19937 rng(2079);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  for (int round = 0; round < 400; ++round) {
    const auto width = pick(1, 60);
    const auto height = pick(1, 60);
    CImage32 source(width, height);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) source.RowAddress(y)[x] = uint32_t(rng());
    const int tw = pick(1, 300), th = pick(1, 300);
    // Whole enlargements (the view's), then any scale, mirrored or not.
    const int g = 1 << pick(0, 5);
    const int sw = pick(-2, source.Width() + 2), sh = pick(-2, source.Height() + 2);
    int dw = sw * g, dh = sh * g;
    if (round % 3 == 1) dw = pick(-200, 400), dh = pick(-200, 400);
    if (round % 3 == 2) dh = pick(-200, 400);
    const int dx = pick(-150, tw), dy = pick(-150, th);
    const int sx = pick(-4, source.Width()), sy = pick(-4, source.Height());
    TBltParam32 param;
    param.subPixel = uint8_t(pick(0, 1));
    // Every target pixel different before: a row copied wider than the
    // run its source row gives shows.
    CImage32 before(tw, th), expected, got;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) before.RowAddress(y)[x] = uint32_t(rng());
    expected.CopyFrom(before);
    ReferenceStretch(expected, param, dx, dy, dw, dh, source, sx, sy, sw, sh);
    for (const int threads : {1, 3}) {
      SetThreadCap(threads);
      got.CopyFrom(before);
      got.StretchBlitRect(param, dx, dy, dw, dh, source, sx, sy, sw, sh);
      SetThreadCap(0);
      for (int y = 0; y < th; ++y)
        ASSERT_TRUE(std::equal(got.RowAddress(y), got.RowAddress(y) + tw, expected.RowAddress(y)))
            << "round " << round << " threads " << threads << " row " << y << ": " << dx << ","
            << dy << " " << dw << "x" << dh << " from " << sx << "," << sy << " " << sw << "x" << sh
            << " of " << source.Width() << "x" << source.Height() << " into " << tw << "x" << th
            << " subpixel " << int(param.subPixel);
    }
  }
}

// A stretch restricted to a range of target rows writes exactly what the
// whole stretch writes in those rows and nothing elsewhere: each row still
// finds its source row from the clipped rect's first row, and a row that
// repeats the source row of the one before it is not copied from a row the
// range left out.
TEST(Image32StretchReference, RowRangeWritesWhatTheWholeStretchWritesThere) {
  std::mt19937 rng(4417);
  const auto pick = [&rng](int lo, int hi) {
    return std::uniform_int_distribution<int>(lo, hi)(rng);
  };
  for (int round = 0; round < 300; ++round) {
    const auto width = pick(1, 23);
    const auto height = pick(1, 23);
    CImage32 source(width, height);
    for (int y = 0; y < source.Height(); ++y)
      for (int x = 0; x < source.Width(); ++x) source.RowAddress(y)[x] = uint32_t(rng());
    const int tw = pick(1, 90), th = pick(1, 90);
    int w = source.Width() * pick(1, 7), h = source.Height() * pick(1, 7);
    if (round % 2) w = pick(-60, 150), h = pick(-60, 150);
    const int x = pick(-80, tw + 4), y = pick(-80, th + 4);
    CImage32 before(tw, th), whole, got;
    for (int r = 0; r < th; ++r)
      for (int c = 0; c < tw; ++c) before.RowAddress(r)[c] = uint32_t(rng());
    whole.CopyFrom(before);
    whole.StretchImageTo(x, y, w, h, source);
    for (int range = 0; range < 6; ++range) {
      int first = pick(-3, th + 2), end = pick(-3, th + 3);
      if (range == 0) first = 0, end = th;
      if (range == 1) end = first + 1;
      for (const int threads : {1, 3}) {
        SetThreadCap(threads);
        got.CopyFrom(before);
        got.StretchImageRowsTo(x, y, w, h, source, first, end);
        SetThreadCap(0);
        for (int r = 0; r < th; ++r) {
          const CImage32& want = r >= first && r < end ? whole : before;
          ASSERT_TRUE(std::equal(got.RowAddress(r), got.RowAddress(r) + tw, want.RowAddress(r)))
              << "round " << round << " threads " << threads << " rows [" << first << ", " << end
              << ") row " << r << ": " << x << "," << y << " " << w << "x" << h << " of "
              << source.Width() << "x" << source.Height() << " into " << tw << "x" << th;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gesk
