// The scaled blit clip against a slow, step-by-step restatement of its rules,
// over random targets and sources of every sign, size and kind of double.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "image/BlitClip.h"

namespace gesk {
namespace {

bool AllFinite(const TScaledBltRect& r) {
  for (double v : {r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw, r.sh, r.rx, r.ry})
    if (!std::isfinite(v)) return false;
  return true;
}

// The clip as its rules read, one step after the other. Inputs, scales or
// results that are not finite numbers are refused, and so is a scale that
// comes out 0 (a tiny target over a large source).
bool ReferenceClip(TSize target, TSize source, TScaledBltRect& r) {
  if (!AllFinite(r)) return false;
  const double TW = target.width, TH = target.height;
  const double SW = source.width, SH = source.height;
  double dx = r.dx, dy = r.dy, dw = r.dw, dh = r.dh;
  double sx = r.sx, sy = r.sy, sw = r.sw, sh = r.sh;
  // 1
  if (sw <= 0 || sh <= 0) return false;
  const double rx = dw / sw, ry = dh / sh;
  if (rx == 0 || ry == 0) return false;
  // 2
  if (dx < 0) {
    const double u = -dx / rx;
    sx += u;
    sw -= u;
    dx = 0;
  }
  if (dy < 0) {
    const double u = -dy / ry;
    sy += u;
    sh -= u;
    dy = 0;
  }
  // 3
  if (sx < 0) {
    dx -= rx * sx;
    dw += rx * sx;
    sw += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= ry * sy;
    dh += ry * sy;
    sh += sy;
    sy = 0;
  }
  // 4
  if (sx + sw > SW) sw = SW - sx;
  if (sy + sh > SH) sh = SH - sy;
  // 5
  if (rx * sw + dx > TW) sw -= (rx * sw + dx - TW) / rx;
  if (ry * sh + dy > TH) sh -= (ry * sh + dy - TH) / ry;
  // 6
  sw = std::ceil(sw);
  sh = std::ceil(sh);
  // 7
  if (sw + sx <= 0 || sh + sy <= 0 || SW <= sx || SH <= sy || sw <= 0 || sh <= 0 || dw <= 0 ||
      dh <= 0)
    return false;
  // 8
  dx -= rx * (sx - std::trunc(sx));
  dy -= ry * (sy - std::trunc(sy));
  if (dx < 0) dx = 0;
  if (dy < 0) dy = 0;
  const TScaledBltRect out{dx, dy, dw, dh, sx, sy, sw, sh, rx, ry};
  if (!AllFinite(out)) return false;
  r = out;
  return true;
}

std::string Describe(TSize t, TSize s, const TScaledBltRect& r) {
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "target %dx%d source %dx%d d(%.17g %.17g %.17g %.17g) s(%.17g %.17g %.17g %.17g)",
                t.width, t.height, s.width, s.height, r.dx, r.dy, r.dw, r.dh, r.sx, r.sy, r.sw,
                r.sh);
  return buf;
}

void ExpectSameRect(const TScaledBltRect& want, const TScaledBltRect& got,
                    const std::string& what) {
  EXPECT_EQ(want.dx, got.dx) << what;
  EXPECT_EQ(want.dy, got.dy) << what;
  EXPECT_EQ(want.dw, got.dw) << what;
  EXPECT_EQ(want.dh, got.dh) << what;
  EXPECT_EQ(want.sx, got.sx) << what;
  EXPECT_EQ(want.sy, got.sy) << what;
  EXPECT_EQ(want.sw, got.sw) << what;
  EXPECT_EQ(want.sh, got.sh) << what;
  EXPECT_EQ(want.rx, got.rx) << what;
  EXPECT_EQ(want.ry, got.ry) << what;
}

double RandomValue(std::mt19937& rng) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  switch (rng() % 16) {
    case 0:
      return 0.0;
    case 1: {
      static const double extremes[] = {nan, inf, -inf, 1e300, -1e300, 1e18, -1e18, 5e-324, -0.0};
      return extremes[rng() % 9];
    }
    case 2:
    case 3:
      return double(int(rng() % 41) - 20);
    case 4:
    case 5:
      return std::ldexp(double(int(rng() % 4001) - 2000), -4);
    case 6:
      return double(int(rng() % 3001) - 1500) * 0.1;
    default:
      return double(int(rng() % 321) - 110);
  }
}

TEST(BlitClipReference, ScaledClipFollowsEveryStepOnRandomBlits) {
  std::mt19937 rng(2024);
  int accepted = 0, acceptedNegative = 0;
  for (int i = 0; i < 50000; ++i) {
    const TSize target{int(1 + rng() % 200), int(1 + rng() % 200)};
    const TSize source{int(1 + rng() % 200), int(1 + rng() % 200)};
    TScaledBltRect in;
    in.dx = RandomValue(rng), in.dy = RandomValue(rng), in.dw = RandomValue(rng),
    in.dh = RandomValue(rng), in.sx = RandomValue(rng), in.sy = RandomValue(rng),
    in.sw = RandomValue(rng), in.sh = RandomValue(rng);
    // Many negative targets and plain sources, so every branch is reached.
    if (rng() % 3 == 0) in.sw = 1 + rng() % 100, in.sh = 1 + rng() % 100;
    TScaledBltRect want = in, got = in;
    const bool w = ReferenceClip(target, source, want);
    const bool g = ClipScaledBlitRect(target, source, got);
    const std::string what = Describe(target, source, in);
    ASSERT_EQ(w, g) << what;
    if (w) {
      ++accepted;
      acceptedNegative += in.dw < 0 || in.dh < 0;
      ExpectSameRect(want, got, what);
      if (::testing::Test::HasFailure()) return;
    }
  }
  // The draw reaches both outcomes, negative target sizes that survive included.
  EXPECT_GT(accepted, 500);
  EXPECT_GT(acceptedNegative, 5);
}

}  // namespace
}  // namespace gesk
