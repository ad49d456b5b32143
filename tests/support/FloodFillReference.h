#pragma once

// Plain, slow restatements of the seed fills, the mask widening and the
// mask edge smoothing for the differential tests, on flat row-major arrays.
//
// Where the rules leave room, this reads them so:
// - Seed fill: the mask is the 4-connected set of pixels equal to the seed's
//   pixel, reached from the seed without leaving the clip rectangle
//   (columns x..x+w-1, rows y..y+h-1, also cut to the image). A seed outside
//   the image or a value of 0 gives false and no change. A seed inside the
//   image but outside the clip: the scan as written would mark pixels left of
//   the clip; the sound reading marks nothing (true, empty mask). The input
//   mask is taken to be empty.
// - Widening: the square maximum of side 2n+1 with 0 outside the image;
//   n <= 0 changes nothing; the result does not depend on tiles.
// - Edge smoothing, as the rule reads word for word: pixels outside the
//   image read 0; a pattern is
//   only tried while the pixel at the current column is empty (0), so a
//   pattern never starts on the full pixel that ended the previous run; the
//   run is not limited by the rectangle, only by the image (past its edge
//   both rows read empty, which ends the run); the pixel that ends a run is
//   not part of the ramp (n >= 1); "255 blended with opacity a" into the
//   scratch value s is (a*255 + (255-a)*s)/255, the 8-bit image's own blend;
//   the horizontal pass runs first, rows top to bottom, then the vertical
//   pass, columns left to right; the scratch is ORed into the mask at the end.
//   "Full" is exactly 255, "empty" exactly 0; anything else keeps a run going.
//   Two departures can be switched on, the ones the program makes: a run
//   that rises and falls again (kind 1: a straight edge or a one-pixel
//   plateau, no step at either end) draws nothing, so that only stair steps
//   get ramps; and a run stays inside the rectangle, one that reaches the
//   rectangle's end before it ends drawing nothing. The walk goes on past
//   such a run either way. (The bucket passes the tile rectangle, one pixel
//   wider than the tiles, so there the run meets empty pixels first and the
//   two readings agree.)

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace gesk::floodref {

struct Rect {
  int x, y, w, h;
};

// img: W*H pixel words (32-bit ARGB, 8-bit value or bit 0/1).
inline bool SeedFill(const std::vector<uint32_t>& img, int W, int H, int sx, int sy, uint8_t value,
                     const Rect* clip, std::vector<uint8_t>& mask) {
  mask.assign(size_t(W) * H, 0);
  if (value == 0) return false;
  if (sx < 0 || sy < 0 || sx >= W || sy >= H) return false;
  int x0 = 0, y0 = 0, x1 = W, y1 = H;
  if (clip) {
    x0 = std::max(x0, clip->x);
    y0 = std::max(y0, clip->y);
    x1 = std::min(x1, clip->x + clip->w);
    y1 = std::min(y1, clip->y + clip->h);
  }
  if (sx < x0 || sx >= x1 || sy < y0 || sy >= y1) return true;
  const uint32_t seed = img[size_t(sy) * W + sx];
  std::deque<std::pair<int, int>> q;
  q.push_back({sx, sy});
  mask[size_t(sy) * W + sx] = value;
  while (!q.empty()) {
    auto [x, y] = q.front();
    q.pop_front();
    const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    for (int k = 0; k < 4; ++k) {
      int nx = x + dx[k], ny = y + dy[k];
      if (nx < x0 || nx >= x1 || ny < y0 || ny >= y1) continue;
      size_t i = size_t(ny) * W + nx;
      if (mask[i] || img[i] != seed) continue;
      mask[i] = value;
      q.push_back({nx, ny});
    }
  }
  return true;
}

inline std::vector<uint8_t> Dilate(const std::vector<uint8_t>& m, int W, int H, int n) {
  if (n <= 0) return m;
  std::vector<uint8_t> out(m.size(), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t best = 0;
      for (int yy = std::max(0, y - n); yy <= std::min(H - 1, y + n); ++yy)
        for (int xx = std::max(0, x - n); xx <= std::min(W - 1, x + n); ++xx)
          best = std::max(best, m[size_t(yy) * W + xx]);
      out[size_t(y) * W + x] = best;
    }
  return out;
}

// Same result in O(W*H*n) for larger n, by the separable form.
inline std::vector<uint8_t> DilateSeparable(const std::vector<uint8_t>& m, int W, int H, int n) {
  if (n <= 0) return m;
  std::vector<uint8_t> t(m.size(), 0), out(m.size(), 0);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t b = 0;
      for (int xx = std::max(0, x - n); xx <= std::min(W - 1, x + n); ++xx)
        b = std::max(b, m[size_t(y) * W + xx]);
      t[size_t(y) * W + x] = b;
    }
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t b = 0;
      for (int yy = std::max(0, y - n); yy <= std::min(H - 1, y + n); ++yy)
        b = std::max(b, t[size_t(yy) * W + x]);
      out[size_t(y) * W + x] = b;
    }
  return out;
}

inline int RampOpacity(int kind, int i, int n) {
  const int c = n + 2, half = n / 2;
  switch (kind) {
    case 0:
      return (i + 1) * 255 / c;
    case 1:
      return i < half ? ((i + 1) * 255 / c) * 2 : 255 - ((i - half + 1) * 255 / c) * 2;
    case 2:
      return 255 - (i + 1) * 255 / c;
    default:
      return i < half ? 255 - ((i + 1) * 255 / c) * 2 : ((i - half + 1) * 255 / c) * 2;
  }
}

struct SmoothStats {
  int ramps[4] = {0, 0, 0, 0};  // runs found per kind
  int unfinished = 0;           // runs that reached the rectangle's end
};

struct SmoothRule {
  bool dropRiseAndFall = false;
  bool runsStopAtRect = false;
};

// The edge smoothing. m is changed in place.
inline void SmoothEdges(std::vector<uint8_t>& m, int W, int H, Rect r, SmoothRule rule = {},
                        SmoothStats* stats = nullptr) {
  auto at = [&](int x, int y) -> int {
    return (x < 0 || y < 0 || x >= W || y >= H) ? 0 : m[size_t(y) * W + x];
  };
  std::vector<uint8_t> s(m.size(), 0);
  auto put = [&](int x, int y, int a) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    uint8_t& p = s[size_t(y) * W + x];
    p = uint8_t((a * 255 + (255 - a) * p) / 255);
  };
  // One generic pass: along(u, v) maps (position along the walk, line) to
  // pixel coordinates; nb lines are v+1 (patterns 1, 2) and v-1 (3, 4).
  auto pass = [&](bool vertical) {
    auto get = [&](int u, int v) { return vertical ? at(v, u) : at(u, v); };
    auto set = [&](int u, int v, int a) {
      if (vertical)
        put(v, u, a);
      else
        put(u, v, a);
    };
    const int vBegin = vertical ? r.x : r.y, vEnd = vertical ? r.x + r.w : r.y + r.h;
    const int uBegin = vertical ? r.y : r.x, uEnd = vertical ? r.y + r.h : r.x + r.w;
    for (int v = vBegin; v < vEnd; ++v) {
      int u = uBegin;
      while (u < uEnd) {
        if (get(u, v) != 0) {
          ++u;
          continue;
        }
        bool any = false;
        for (int p = 0; p < 4; ++p) {
          if (get(u, v) != 0) break;
          const int nb = p < 2 ? v + 1 : v - 1;
          const bool diagFull = get(u - 1, nb) == 255, diagEmpty = get(u - 1, nb) == 0;
          const bool below = get(u, nb) == 255;
          const bool rising = (p % 2) == 0;  // patterns 1 and 3
          if (!below || !(rising ? diagEmpty : diagFull)) continue;
          int k = u + 1, kind = -1;
          for (;; ++k) {
            if (rule.runsStopAtRect && k >= uEnd) break;
            const int a = get(k, v), b = get(k, nb);
            if (a == 255) {
              kind = rising ? 0 : 3;
              break;
            }
            if (a == 0 && b == 0) {
              kind = rising ? 1 : 2;
              break;
            }
          }
          const int n = k - u;
          const bool draw = kind >= 0 && !(rule.dropRiseAndFall && kind == 1);
          if (draw)
            for (int i = 0; i < n; ++i) set(u + i, v, RampOpacity(kind, i, n));
          if (stats && kind >= 0) stats->ramps[kind]++;
          if (stats && kind < 0) stats->unfinished++;
          u = k;
          any = true;
        }
        if (!any) ++u;
      }
    }
  };
  pass(false);
  pass(true);
  for (size_t i = 0; i < m.size(); ++i) m[i] |= s[i];
}

}  // namespace gesk::floodref
