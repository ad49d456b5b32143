#pragma once

// Per-pixel blend operations on straight-alpha 0xAARRGGBB pixels. Each takes
// the target pixel d, the source pixel s and an opacity op (0..255) and
// returns the new target pixel. Every operation keeps its own rounding; they
// look alike but are not interchangeable.

#include <algorithm>
#include <cstdint>

#include "image/BlendMath.h"

namespace gesk {

// Normal blend keeping the target alpha.
constexpr uint32_t BlendPixelOverOpaque(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (op == 0 || sa == 0) return d;
  if (sa == 255 && op == 255) return KeepAlpha(d, s);
  const int a = op == 255 ? sa : div255(sa * op);
  return MapRGB(d, s, PixA(d), [a](int dc, int sc) { return div255(sc * a + dc * (255 - a)); });
}

// Straight-alpha source-over onto a translucent target. f is 255 times the
// new alpha; the colour is the alpha-weighted mean of target and source.
constexpr uint32_t BlendPixelOver(uint32_t d, uint32_t s, int op) {
  const int t = PixA(s) * op;
  const int a = div255(t);
  const int da = PixA(d);
  const int f = 255 * da + t - a * da;
  if (f == 0) return d;
  const int w = (255 - a) * da;
  return MapRGB(d, s, div255(f),
                [=](int dc, int sc) { return dc == sc ? dc : (dc * w + sc * t) / f; });
}

// Normal blending of a colour at an opacity, as constant-colour rows (kind
// 2) and the dab and polygon rasterisers paint: an opaque colour at full
// opacity replaces the pixel, a transparent target takes the colour with
// alpha colour-alpha x opacity / 255 (truncated), an opaque target keeps its
// alpha, anything else is composited with BlendPixelOver. Opacity 0 changes
// nothing.
constexpr uint32_t BlendPixelNormal(uint32_t d, uint32_t c, int op) {
  if (op == 0) return d;
  const int ca = PixA(c);
  if (ca == 255 && op == 255) return c;
  const int da = PixA(d);
  if (da == 0) return op == 255 ? c : WithAlpha(c, op * ca / 255);
  if (da == 255) return BlendPixelOverOpaque(d, c, op);
  return BlendPixelOver(d, c, op);
}

// Alpha-locked blending: the colour channels move as BlendPixelOverOpaque
// moves them and the alpha stays; a transparent pixel is left as it is, so
// a locked layer gains no colour where nothing shows.
constexpr uint32_t BlendPixelLocked(uint32_t d, uint32_t c, int op) {
  return PixA(d) == 0 ? d : BlendPixelOverOpaque(d, c, op);
}

// Add keeping alpha.
constexpr uint32_t AddPixelScaled(uint32_t d, uint32_t s, int op) {
  const int c = div255(op * PixA(s));
  if (c == 0) return d;
  return MapRGB(d, s, PixA(d), [c](int dc, int sc) { return std::min(255, dc + div255(sc * c)); });
}

// Subtract keeping alpha.
constexpr uint32_t SubtractPixelScaled(uint32_t d, uint32_t s, int op) {
  const int c = div255(op * PixA(s));
  if (c == 0) return d;
  return MapRGB(d, s, PixA(d), [c](int dc, int sc) { return std::max(0, dc - div255(sc * c)); });
}

// Multiply keeping alpha; a white source is a no-op at any opacity.
constexpr uint32_t MultiplyPixelOverOpaque(uint32_t d, uint32_t s, int op) {
  if ((s & 0x00FFFFFFu) == 0x00FFFFFFu) return d;
  const int c = div255(op * PixA(s));
  if (c == 0) return d;
  return MapRGB(d, s, PixA(d),
                [c](int dc, int sc) { return div255(dc * (255 - div255((255 - sc) * c))); });
}

constexpr int OverlayChannel(int d, int s) {
  return d < 128 ? div255(2 * d * s) : 255 - div255((511 - 2 * d) * (255 - s));
}

constexpr int ScreenChannel(int d, int s) { return 255 - div255((255 - s) * (255 - d)); }

// Overlay keeping alpha.
constexpr uint32_t OverlayPixelOverOpaque(uint32_t d, uint32_t s, int op) {
  const int b = div255(PixA(s) * op);
  if (b == 0) return d;
  return MapRGB(d, s, PixA(d), [b](int dc, int sc) {
    const int o = OverlayChannel(dc, sc);
    return b == 255 ? o : Mix(dc, o, b);
  });
}

// Screen keeping alpha.
constexpr uint32_t ScreenPixelOverOpaque(uint32_t d, uint32_t s, int op) {
  const int b = div255(PixA(s) * op);
  if (b == 0) return d;
  return MapRGB(d, s, PixA(d), [b](int dc, int sc) {
    const int o = ScreenChannel(dc, sc);
    return b == 255 ? o : Mix(dc, o, b);
  });
}

// The frame shared by the alpha-compositing blend modes: the mode colour
// m = mode(d, s, a) is mixed with the plain source-over colour by the share
// the target had; the alpha is composited with source-over.
template <class Mode>
constexpr uint32_t CompositeModeOver(uint32_t d, uint32_t s, int op, Mode mode) {
  const int t = op * PixA(s);
  const int a = div255(t);
  const int da = PixA(d);
  const int f = 255 * da + t - a * da;
  if (f == 0) return d;
  const int q = (f + 510) >> 8;
  const int share = da == 255 ? q : div255(q * da);
  return MapRGB(d, s, div255(f), [=](int dc, int sc) {
    const int m = mode(dc, sc, a);
    if (share >= 255) return m;
    const int v = (da * (255 - a) * dc + t * sc) / f;
    return div255(m * share + v * (255 - share));
  });
}

constexpr uint32_t AddPixelOver(uint32_t d, uint32_t s, int op) {
  return CompositeModeOver(d, s, op, [](int dc, int sc, int a) {
    return std::min(255, dc + sc * a / 256);  // 256 here, not 255
  });
}

constexpr uint32_t MultiplyPixelOver(uint32_t d, uint32_t s, int op) {
  return CompositeModeOver(d, s, op, [](int dc, int sc, int a) {
    return div255(div255(sc * a + 255 * (255 - a)) * dc);
  });
}

constexpr uint32_t OverlayPixelOver(uint32_t d, uint32_t s, int op) {
  return CompositeModeOver(d, s, op, [](int dc, int sc, int a) {
    const int o = OverlayChannel(dc, sc);
    return a < 255 ? Mix(dc, o, a) : o;
  });
}

constexpr uint32_t ScreenPixelOver(uint32_t d, uint32_t s, int op) {
  return CompositeModeOver(d, s, op, [](int dc, int sc, int a) {
    const int o = ScreenChannel(dc, sc);
    return a < 255 ? Mix(dc, o, a) : o;
  });
}

// Inverse with alpha compositing. Plain truncating divisions by 255 here.
constexpr uint32_t InversePixelOver(uint32_t d, uint32_t s, int op) {
  const int t = PixA(s) * op;
  const int da = PixA(d);
  const int e = 255 * da + t - (t / 255) * da;
  if (e == 0) return d;
  const int keep = (65025 - t) / 255;
  const int g = (e / 255) * da / 255;
  return MapRGB(d, s, e / 255, [=](int dc, int sc) {
    const int v = (da * keep * dc + t * sc) / e;
    const int k = (t / 255) * (255 - sc) / 255;
    const int i = InvertToward(dc, k);
    return (i * g + v * (255 - g)) / 255;
  });
}

// Alpha-weighted mean of a 2 x 2 block; transparent pixels add no colour.
constexpr uint32_t MeanPixel2x2(const uint32_t* p, int stride) {
  const uint32_t q[4] = {p[0], p[1], p[stride], p[stride + 1]};
  int sum = 0, b = 0, g = 0, r = 0;
  for (uint32_t x : q) {
    const int a = PixA(x);
    sum += a;
    b += PixB(x) * a;
    g += PixG(x) * a;
    r += PixR(x) * a;
  }
  if (sum == 0) return 0;
  return PackBGRA(b / sum, g / sum, r / sum, sum >> 2);
}

// 8-bit values.
constexpr uint8_t BlendValue8(uint8_t d, uint8_t s, int a) {
  if (a == 0) return d;
  if (a == 255) return s;
  return static_cast<uint8_t>((s * a + (255 - a) * d) / 255);
}

constexpr uint8_t AddValue8(uint8_t d, uint8_t s, int a) {
  return static_cast<uint8_t>(std::min(255, d + a * s / 255));
}

constexpr uint8_t SubtractValue8(uint8_t d, uint8_t s, int a) {
  return static_cast<uint8_t>(std::max(0, d - a * s / 255));
}

// The mean of a 2 x 2 block of 8-bit values whose rows start at a and b.
constexpr uint8_t MeanValue2x2(const uint8_t* a, const uint8_t* b) {
  return static_cast<uint8_t>((a[0] + a[1] + b[0] + b[1]) >> 2);
}
constexpr uint8_t MeanValue2x2(const uint8_t* p, int stride) { return MeanValue2x2(p, p + stride); }

// The 8-bit coverage of a 2 x 2 block of bits with n (0..4) of them set.
constexpr uint8_t CoverageOfBits2x2(int n) { return static_cast<uint8_t>(n == 4 ? 255 : n * 64); }

}  // namespace gesk
