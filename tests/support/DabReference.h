#pragma once

// Plain, slow restatements of the tiled dab rasterisers on flat pixel
// planes, written from the rules rather than from the code, for the
// differential tests. Nothing here is fast or clever on purpose.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "image/NoisePlane.h"
#include "image/PixelValue.h"

namespace gesk::dabref {

template <class T>
struct Plane {
  int w = 0, h = 0;
  std::vector<T> px;
  Plane() = default;
  Plane(int width, int height) : w(width), h(height), px(size_t(width) * height, T(0)) {}
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  T Get(int x, int y) const { return Inside(x, y) ? px[size_t(y) * w + x] : T(0); }
  T& At(int x, int y) { return px[size_t(y) * w + x]; }
  // Coordinates taken modulo the size, negatives wrapped too.
  T Wrap(int x, int y) const {
    const int wx = ((x % w) + w) % w, wy = ((y % h) + h) % h;
    return px[size_t(wy) * w + wx];
  }
};

inline int Div255(int v) { return (v + 1 + ((v + 1) >> 8)) >> 8; }

// The soft profile: a Gaussian of sigma 10/33 of the radius by distance in
// quarter pixels.
inline std::vector<int> Profile(double r, int opacity, double hardness) {
  int n = int(4 * r);
  if (n < 2) n = 1;
  const int count = int(4 * (r + 5));
  hardness = std::clamp(hardness, 1.0, 100.0);
  std::vector<int> table(count);
  for (int i = 0; i < count; ++i) {
    double w = double(i) / n;
    if (hardness != 1.0) w = std::pow(w, hardness);
    const double g = std::exp(-(w * w) / (2 * 0.30303030303030304 * 0.30303030303030304));
    table[i] = std::clamp(int(opacity * g * (1.0 / 255) * 255), 0, 255);
  }
  return table;
}

// Truncated 16.16 distance, as the shared distance table holds it.
inline int64_t Distance16(int dx, int dy) {
  const double d = double(dx) * dx + double(dy) * dy;
  return int64_t((d == 0 ? 0.0 : std::sqrt(d)) * 65536);
}

enum class Target { k32, k8, k1, kCopy8, kCopy1 };

struct Dab {
  double cx = 0, cy = 0, r = 1;
  uint32_t colour = 0xFF000000;  // 32-bit dabs
  int value = 0;                 // 8- and 1-bit dabs
  int opacity = 255;
  bool antiAlias = true;
  int grid = 5, stepX = 1, stepY = 1;
  bool normalBlend = true;  // 32-bit; false: alpha locked
  bool soft = false;
  double hardness = 1.0;
  bool noise = false;
  bool maxMode = false, overBlend = false;  // 8-bit
  int copyX = 0, copyY = 0;                 // copy dabs
  bool lerpCopy = true;                     // the level counts twice
  const Plane<uint32_t>* pattern32 = nullptr;
  const Plane<uint8_t>* pattern8 = nullptr;
  const Plane<uint8_t>* pattern1 = nullptr;
  const Plane<uint8_t>* selection = nullptr;
  int selX = 0, selY = 0;
};

// The clipped box; false when the dab is refused or misses the image.
inline bool DabBox(const Dab& d, int w, int h, int& x0, int& y0, int& x1, int& y1) {
  if (!(d.r > 0) || d.r > 500) return false;
  if (!std::isfinite(d.cx) || !std::isfinite(d.cy)) return false;
  // Worked in doubles so that far centres need no integer conversion.
  const double bx = std::trunc(d.cx - d.r), by = std::trunc(d.cy - d.r);
  const double side = std::trunc(2 * d.r + 2);
  const double l = std::max(bx, 0.0), t = std::max(by, 0.0);
  const double r = std::min(bx + side, double(w)), b = std::min(by + side, double(h));
  if (!(l < r) || !(t < b)) return false;
  x0 = int(l), y0 = int(t), x1 = int(r), y1 = int(b);  // x1, y1 exclusive
  return true;
}

// One pixel's outcome: skipped, or drawn with m and the opacity and the
// sub-sample coverage reached so far.
struct Cover {
  bool skip = true;
  int m = 0;
  int opacity = 0;
  int coverage = 255;
};

struct Geometry {
  int64_t X32, Y32, R32;
  bool small, hasInner;
  double inner;
  int icx, icy;
  int64_t limit = 0;
  std::vector<int> profile;
  int64_t GX, GY, GR;
  int tested;
  Geometry(const Dab& d) {
    X32 = int64_t(32 * d.cx);
    Y32 = int64_t(32 * d.cy);
    R32 = int64_t(32 * d.r);
    small = d.r <= 3;
    hasInner = d.r > 2;
    inner = (d.r - 2) * 32;
    icx = int(d.cx);
    icy = int(d.cy);
    if (d.soft) {
      profile = Profile(d.r, d.opacity, d.hardness);
      limit = int64_t(int((d.r + 1) * 256)) << 8;
    }
    GX = int64_t(d.grid * d.cx);
    GY = int64_t(d.grid * d.cy);
    GR = int64_t(d.grid * d.r);
    tested = 0;
    for (int sy = 0; sy < d.grid; sy += d.stepY)
      for (int sx = 0; sx < d.grid; sx += d.stepX) ++tested;
  }
};

// Steps 1 (disc or profile) and 5 (sub-samples) of a pixel; the selection
// and the write come from the callers.
inline Cover Coverage(const Dab& d, const Geometry& g, int x, int y) {
  Cover c;
  int op = d.opacity;
  int m;
  if (!d.soft) {
    if (g.small) {
      m = 1;
    } else {
      const int64_t X = 32 * int64_t(x) - g.X32, Y = 32 * int64_t(y) - g.Y32;
      if (g.hasInner && double(X * X + Y * Y) < g.inner * g.inner) {
        m = 4;
      } else {
        m = 0;
        for (int64_t cy : {Y, Y + 32})
          for (int64_t cx : {X, X + 32}) m += cx * cx + cy * cy < g.R32 * g.R32;
        if (m == 0) return c;
      }
    }
  } else {
    const int64_t dist = Distance16(std::abs(x - g.icx), std::abs(y - g.icy));
    if (dist > g.limit) return c;
    op = g.profile[size_t(dist >> 14)];
    if (op == 0) return c;
    m = g.small ? 1 : 4;
  }
  c.m = m;
  c.opacity = op;
  if (m != 4) {
    int inside = 0;
    for (int sy = 0; sy < d.grid; sy += d.stepY) {
      for (int sx = 0; sx < d.grid; sx += d.stepX) {
        const int64_t px = sx + d.grid * int64_t(x) - g.GX, py = sy + d.grid * int64_t(y) - g.GY;
        inside += px * px + py * py < g.GR * g.GR;
      }
    }
    c.coverage = inside * 255 / g.tested;
  }
  c.skip = false;
  return c;
}

inline uint32_t BlendNormal(uint32_t dst, uint32_t colour, int op) {
  const int ca = int(colour >> 24), da = int(dst >> 24);
  if (ca == 255 && op == 255) return colour;
  if (da == 0) return (colour & 0xFFFFFFu) | (uint32_t(ca * op / 255) << 24);
  const auto ch = [](uint32_t p, int s) { return int((p >> s) & 255); };
  if (da == 255) {
    const int a = Div255(ca * op);
    uint32_t out = 0xFF000000u;
    for (int s : {0, 8, 16})
      out |= uint32_t(Div255(ch(colour, s) * a + ch(dst, s) * (255 - a))) << s;
    return out;
  }
  const int s = ca * op;
  const int a = Div255(s);
  const int dd = Div255(255 * da);
  const int D = 255 * da + s - a * dd;
  if (D == 0) return dst;
  uint32_t out = uint32_t(Div255(D)) << 24;
  for (int sh : {0, 8, 16}) {
    const int dc = ch(dst, sh), sc = ch(colour, sh);
    const int v = dc == sc ? dc : (dc * (255 - a) * dd + sc * s) / D;
    out |= uint32_t(v) << sh;
  }
  return out;
}

inline uint32_t BlendLocked(uint32_t dst, uint32_t colour, int op) {
  const int ca = int(colour >> 24);
  if (op == 0 || ca == 0) return dst;
  if (ca == 255 && op == 255) return (dst & 0xFF000000u) | (colour & 0xFFFFFFu);
  const int a = Div255(ca * op);
  uint32_t out = dst & 0xFF000000u;
  for (int s : {0, 8, 16}) {
    const int dc = int((dst >> s) & 255), sc = int((colour >> s) & 255);
    out |= uint32_t(Div255(sc * a + dc * (255 - a))) << s;
  }
  return out;
}

inline int BlendValue(int pixel, const Dab& d, int value, int op) {
  if (d.maxMode) return std::max(pixel, op);
  if (op == 255) return value;
  if (d.overBlend) {
    const int o = value * op;
    return Div255(o + pixel * 255 - pixel * Div255(o));
  }
  return Div255(value * op + pixel * (255 - op));
}

// Colour (32), value (8) or bit (1) of the dab at (x, y), patterns applied
// in the order 32, 8, 1.
inline uint32_t SourceAt(const Dab& d, Target t, int x, int y) {
  uint32_t colour = d.colour;
  int value = d.value;
  if (d.pattern32) {
    const uint32_t p = d.pattern32->Wrap(x, y);
    colour = p;
    const int alpha = int(p >> 24);
    const int ink = 255 - LumaOfPixel(p);
    if (t == Target::k8) value = alpha == 255 ? ink : ink * alpha / 255;
    if (t == Target::k1) value = ink * alpha / 255 >= 128 ? 1 : 0;
  }
  if (d.pattern8) {
    const int v = d.pattern8->Wrap(x, y);
    const uint32_t grey = uint32_t(255 - v) * 0x010101u;
    colour = 0xFF000000u | grey;  // an opaque grey, as the bit pattern's black and white
    value = t == Target::k1 ? (v >= 128 ? 1 : 0) : v;
  }
  if (d.pattern1) {
    const int b = d.pattern1->Wrap(x, y) & 1;
    colour = b ? 0xFF000000u : 0xFFFFFFFFu;
    value = t == Target::k1 ? b : (b ? 255 : 0);
  }
  return t == Target::k32 ? colour : uint32_t(value);
}

// Mask at the selection offset; 0 outside it.
inline int MaskAt(const Dab& d, int x, int y) { return d.selection->Get(x + d.selX, y + d.selY); }

// Round dab on a 32-bit plane.
inline bool Dab32(Plane<uint32_t>& image, const Dab& d) {
  int x0, y0, x1, y1;
  if (!DabBox(d, image.w, image.h, x0, y0, x1, y1)) return false;
  const Geometry g(d);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Cover c = Coverage(d, g, x, y);
      if (c.skip) continue;
      const uint32_t colour = SourceAt(d, Target::k32, x, y);
      int op = c.opacity;
      if (d.selection) {
        const int mask = MaskAt(d, x, y);
        if (mask == 0) continue;
        op = (op + 1) * mask >> 8;
      }
      if (c.m != 4) {
        int cov = c.coverage;
        if (!d.antiAlias) {
          if (cov < 128) continue;
          cov = 255;
        }
        op = cov * op / 255;
      }
      if (op == 0) continue;  // nothing to blend, also no grain
      if (d.noise) {
        if (op < GetNoisePixel(x, y)) continue;
        op = 255;
      }
      uint32_t& p = image.At(x, y);
      if (d.normalBlend) {
        p = BlendNormal(p, colour, op);
      } else if (p >> 24) {  // alpha locked: only where there is alpha
        p = BlendLocked(p, colour, op);
      }
    }
  }
  return true;
}

// Round dab on an 8-bit plane.
inline bool Dab8(Plane<uint8_t>& image, const Dab& d) {
  int x0, y0, x1, y1;
  if (!DabBox(d, image.w, image.h, x0, y0, x1, y1)) return false;
  const Geometry g(d);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      uint8_t& p = image.At(x, y);
      if (d.maxMode && p == 255) continue;
      Cover c = Coverage(d, g, x, y);
      if (c.skip) continue;
      const int value = int(SourceAt(d, Target::k8, x, y));
      int op = c.opacity;
      if (d.selection) {
        const int mask = MaskAt(d, x, y);
        if (mask == 0) continue;
        op = (op + 1) * mask >> 8;
      }
      if (c.m != 4) {
        int cov = c.coverage;
        if (!d.antiAlias) {
          if (cov < 128) continue;
          cov = 255;
        }
        op = cov * op / 255;
      }
      if (op == 0) continue;
      if (d.noise) {
        if (op < GetNoisePixel(x, y)) continue;
        op = 255;
      }
      p = uint8_t(BlendValue(p, d, value, op));
    }
  }
  return true;
}

// Round dab on a 1-bit plane (one byte per pixel, 0 or 1).
inline bool Dab1(Plane<uint8_t>& image, const Dab& d) {
  int x0, y0, x1, y1;
  if (!DabBox(d, image.w, image.h, x0, y0, x1, y1)) return false;
  const Geometry g(d);
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      Cover c = Coverage(d, g, x, y);
      if (c.skip) continue;
      const int bit = int(SourceAt(d, Target::k1, x, y));
      int op = c.opacity;
      if (d.selection && MaskAt(d, x, y) < 128) continue;
      if (c.m != 4) {
        int cov = c.coverage;
        if (cov < 128) continue;  // fewer than half the sub-samples
        if (!d.antiAlias) cov = 255;
        op = cov * op / 255;
      }
      if (d.noise) {
        if (op == 0 || op < GetNoisePixel(x, y)) continue;
      }
      image.At(x, y) = uint8_t(bit == 1 ? 1 : 0);
    }
  }
  return true;
}

// Offset copy on an 8-bit plane (bit = false) or a 1-bit plane (bit = true):
// each pixel moves toward the value at the copy offset (wrapped), read from
// the image as it stands before the current row is written.
template <bool kBit>
bool CopyDab(Plane<uint8_t>& image, const Dab& d) {
  int x0, y0, x1, y1;
  if (!DabBox(d, image.w, image.h, x0, y0, x1, y1)) return false;
  const Geometry g(d);
  for (int y = y0; y < y1; ++y) {
    std::vector<uint8_t> row(image.px.begin() + size_t(y) * image.w,
                             image.px.begin() + size_t(y + 1) * image.w);
    for (int x = x0; x < x1; ++x) {
      Cover c = Coverage(d, g, x, y);
      if (c.skip) continue;
      const int o = c.opacity;
      int o2 = o;
      if (c.m != 4) {
        int cov = c.coverage;
        if (!d.antiAlias) {
          if (cov < 128) continue;
          cov = 255;
        }
        o2 = cov * o / 255;
      }
      if (d.selection) {
        const int mask = MaskAt(d, x, y);
        if (mask == 0) continue;
        o2 = o2 * mask / 255;
      }
      if (o2 == 0) continue;
      if (d.noise) {  // grain on the level after coverage and selection
        if (o2 < GetNoisePixel(x, y)) continue;
        o2 = 255;
      }
      const int amount = d.lerpCopy ? o2 * o / 255 : o2;
      const int src = image.Wrap(x + d.copyX, y + d.copyY);
      uint8_t& p = row[size_t(x)];
      if (kBit) {
        if (amount >= 128) p = uint8_t(src & 1);
      } else if (amount == 255) {
        p = uint8_t(src);
      } else if (amount != 0) {
        p = uint8_t((src * amount + (255 - amount) * p) / 255);
      }
    }
    std::copy(row.begin(), row.end(), image.px.begin() + size_t(y) * image.w);
  }
  return true;
}

// Hard 1-bit disc by spans.
inline bool Circle1(Plane<uint8_t>& image, const Dab& d, int bit) {
  int x0, y0, x1, y1;
  if (!DabBox(d, image.w, image.h, x0, y0, x1, y1)) return false;
  for (int y = y0; y < y1; ++y) {
    const double s = d.r * d.r - (y - d.cy) * (y - d.cy);
    if (!(s > 0)) continue;
    const double hw = std::sqrt(s);
    const double left = std::max(d.cx - hw, 0.0), right = std::min(d.cx + hw, double(image.w));
    if (right < left) continue;  // the span ends left of the image
    // Pixels int(left) .. int(right), the one at the width left out.
    for (int x = int(left); x <= int(right) && x < image.w; ++x)
      if (!d.selection || MaskAt(d, x, y) >= 128) image.At(x, y) = uint8_t(bit);
  }
  return true;
}

// The line-stamp memory of the dot kinds.
struct StampMemory {
  uint8_t columns[20] = {};
  uint8_t rows[20] = {};
  int column = -99999, row = -99999;
  int threshold = 1;
  int lastX = -99999, lastY = -99999;
};

// Squares of n x n pixels along a line, one per whole pixel the walk in
// 0.05-pixel steps enters. Bit planes take the bit where the opacity
// reaches 128; 8-bit planes move toward the value.
template <bool kBit>
bool StampLine(Plane<uint8_t>& image, double x0, double y0, double x1, double y1, int n, int value,
               int opacity, StampMemory& memory, bool& first, const Plane<uint8_t>* selection,
               int selX, int selY) {
  // Ends ordered along the major axis and cut to the image on that axis.
  const bool xMajor = std::fabs(x0 - x1) > std::fabs(y0 - y1);
  const double left = 0, top = 0, right = image.w, bottom = image.h;
  if ((x0 < left && x1 < left) || (y0 < top && y1 < top) || (x0 > right && x1 > right) ||
      (y0 > bottom && y1 > bottom))
    return false;
  if (xMajor) {
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    const double k = x1 == x0 ? 0.0 : (y1 - y0) / (x1 - x0);
    if (x0 < left) y0 += (left - x0) * k, x0 = left;
    if (x1 > right) y1 -= k * (x1 - right), x1 = right;
  } else {
    if (y1 < y0) std::swap(x0, x1), std::swap(y0, y1);
    const double k = y1 == y0 ? 0.0 : (x1 - x0) / (y1 - y0);
    if (y0 < top) x0 += (top - y0) * k, y0 = top;
    if (y1 > bottom) x1 -= k * (y1 - bottom), y1 = bottom;
  }
  const double extent = xMajor ? x1 - x0 : y1 - y0;
  const double slope = extent == 0 ? 0.0 : (xMajor ? (y1 - y0) : (x1 - x0)) / extent;
  const int steps = int(std::fabs(extent) / 0.05) + 1;
  double major = xMajor ? x0 : y0, minor = xMajor ? y0 : x0;
  for (int i = 0; i < steps; ++i, major += 0.05, minor += 0.05 * slope) {
    const double x = xMajor ? major : minor, y = xMajor ? minor : major;
    uint8_t* slots = xMajor ? memory.columns : memory.rows;
    int& current = xMajor ? memory.column : memory.row;
    if (int(major) != current) {
      std::fill(slots, slots + 20, uint8_t(0));
      current = int(major);
    }
    slots[std::clamp(int((major - int(major)) * 20), 0, 19)] = 1;
    int marked = 0;
    for (int k = 0; k < 20; ++k) marked += slots[k] != 0;
    const int px = int(x), py = int(y);
    if (!(first || marked >= memory.threshold)) continue;
    if (!first && px == memory.lastX && py == memory.lastY) continue;
    for (int sy = py; sy < py + n; ++sy) {
      for (int sx = px; sx < px + n; ++sx) {
        if (!image.Inside(sx, sy)) continue;
        int o = opacity;
        if (selection) o = o * selection->Get(sx + selX, sy + selY) / 255;
        if (o == 0) continue;
        uint8_t& p = image.At(sx, sy);
        if (kBit) {
          if (o >= 128) p = uint8_t(value & 1);
        } else if (o == 255) {
          p = uint8_t(value);
        } else {
          p = uint8_t((value * o + (255 - o) * p) / 255);
        }
      }
    }
    memory.lastX = px;
    memory.lastY = py;
    first = false;
  }
  return true;
}

}  // namespace gesk::dabref
