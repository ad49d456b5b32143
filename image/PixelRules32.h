#pragma once

// The per-pixel rules of the kinds whose 32-bit rows have vectorised paths.
// These are the definitions: every fast path in the row compositors must give
// exactly what these give, pixel for pixel, and the tests hold them to it.

#include <algorithm>
#include <cstdint>

#include "image/BlendMath.h"
#include "image/BlendPixel.h"

namespace gesk::rules32 {

// --- 32-bit source onto a 32-bit target ---

// Normal keeping alpha (kind 6).
constexpr uint32_t Normal6(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  if (sa == 255 && op == 255) return KeepAlpha(d, s);
  const int h = div255(op * sa);
  return MapRGB(d, s, PixA(d), [h](int dc, int sc) { return div255(dc * (255 - h) + sc * h); });
}

// The other alpha-keeping kinds 7..11 (opacity 0 does nothing to kind 11's
// whole row before it gets here).
constexpr uint32_t AddKeep7(uint32_t d, uint32_t s, int op) {
  return s != 0 ? AddPixelScaled(d, s, op) : d;
}
constexpr uint32_t MultiplyKeep8(uint32_t d, uint32_t s, int op) {
  return PixA(s) != 0 ? MultiplyPixelOverOpaque(d, s, op) : d;
}
constexpr uint32_t OverlayKeep9(uint32_t d, uint32_t s, int op) {
  return PixA(s) != 0 ? OverlayPixelOverOpaque(d, s, op) : d;
}
constexpr uint32_t ScreenKeep10(uint32_t d, uint32_t s, int op) {
  return PixA(s) != 0 ? ScreenPixelOverOpaque(d, s, op) : d;
}

// Inverse keeping alpha: each channel moves toward its inverse by k / 255.
constexpr uint32_t Inverse11(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  if (sa == 255 && op == 255) {
    return MapRGB(d, s, PixA(d), [](int dc, int sc) { return InvertToward(dc, 255 - sc); });
  }
  const int h = ((op * (sa + 1)) >> 8) + 1;
  return MapRGB(d, s, PixA(d),
                [h](int dc, int sc) { return InvertToward(dc, ((255 - sc) * h) >> 8); });
}

constexpr uint32_t LowerAlpha(uint32_t d, int e) {
  return WithAlpha(d, e == 255 ? 0 : std::max(0, PixA(d) - e));
}

// Erase by the source alpha (kind 17).
constexpr uint32_t Erase17(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  return LowerAlpha(d, op == 255 ? sa : div255(sa * op));
}

// Erase by the source's transparency (kind 18).
constexpr uint32_t EraseOutside18(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 255) return d;
  int e = 255 - sa;
  if (op != 255) e = div255(e * op);
  return LowerAlpha(d, e);
}

// A transparent target takes the source whole, alpha scaled by the opacity.
constexpr uint32_t OntoTransparent(uint32_t s, int op) {
  return op == 255 ? s : WithAlpha(s, div255(PixA(s) * op));
}

// Normal with alpha compositing (kind 22).
constexpr uint32_t Normal22(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  const int da = PixA(d);
  if (da == 0) return OntoTransparent(s, op);
  if (sa == 255 && op == 255) return s;
  const int t = sa * op;
  const int h = div255(t);
  if (da == 255) {
    return MapRGB(d, s, 255, [h](int dc, int sc) { return div255(dc * (255 - h) + sc * h); });
  }
  const int f = 255 * da + t - h * da;
  if (f == 0) return d;
  const int w = (255 - h) * da;
  return MapRGB(d, s, div255(f),
                [=](int dc, int sc) { return dc == sc ? dc : (dc * w + sc * t) / f; });
}

// Blend modes 23..26 (Over is the mode's CompositeModeOver form): a
// transparent target takes the source, any other goes through Over.
template <uint32_t (*Over)(uint32_t, uint32_t, int)>
constexpr uint32_t ModeOver(uint32_t d, uint32_t s, int op) {
  if (PixA(s) == 0) return d;
  if (PixA(d) == 0) return OntoTransparent(s, op);
  return Over(d, s, op);
}

// Inverse with alpha compositing (kind 27).
constexpr uint32_t Inverse27(uint32_t d, uint32_t s, int op) {
  return PixA(s) != 0 ? InversePixelOver(d, s, op) : d;
}

// --- 8-bit coverage v in colour c onto a 32-bit target ---

// Coverage v at opacity op, the (op + 1) >> 8 way (kinds 22..27).
constexpr int CoverageShift(int v, int op) { return v * (op + 1) >> 8; }

// Coverage v at opacity op, the div255 way (kinds 6..10, 17).
constexpr int CoverageDiv(int v, int op) { return op == 255 ? v : div255(v * op); }

// Kinds 7..10 (Keep is the pixel form keeping alpha); v is not 0.
template <uint32_t (*Keep)(uint32_t, uint32_t, int)>
constexpr uint32_t CoverageKeep(uint32_t d, uint32_t c, int v, int op) {
  return Keep(d, c, CoverageDiv(v, op));
}

// Kinds 23..27 (Over is the compositing pixel form); v is not 0.
template <uint32_t (*Over)(uint32_t, uint32_t, int)>
constexpr uint32_t CoverageOver(uint32_t d, uint32_t c, int v, int op) {
  if (PixA(d) == 0) return WithAlpha(c, op == 255 ? v : CoverageShift(v, op));
  return Over(d, c, CoverageShift(v, op));
}

// Erase by the coverage (kind 17) or by what it leaves uncovered (kind 18).
template <bool kOutside>
constexpr uint32_t CoverageErase(uint32_t d, int v, int op) {
  return LowerAlpha(d, CoverageDiv(kOutside ? 255 - v : v, op));
}

// Normal keeping alpha (kind 6); v is not 0.
constexpr uint32_t CoverageNormal6(uint32_t d, uint32_t c, int v, int op) {
  const int a = op == 255 ? v : div255(v * op);
  return a == 255 ? KeepAlpha(d, c) : BlendPixelOverOpaque(d, c, a);
}

// Normal with alpha compositing (kind 22); v is not 0.
constexpr uint32_t CoverageNormal22(uint32_t d, uint32_t c, int v, int op) {
  const int da = PixA(d);
  if (da == 0) return WithAlpha(c, op == 255 ? v : CoverageShift(v, op));
  if (PixA(c) == 255 && op == 255 && v == 255) return c;
  const int b = CoverageShift(v, op);
  if (da == 255) {
    return MapRGB(d, c, 255, [b](int dc, int cc) { return (cc * b + dc * (256 - b)) >> 8; });
  }
  return BlendPixelOver(d, c, b);
}

// --- set 1-bit ink in colour c onto a 32-bit target ---

// Normal with alpha compositing (kind 22), for a set bit.
constexpr uint32_t InkNormal22(uint32_t d, uint32_t c, int op) {
  const int da = PixA(d);
  const int ca = PixA(c);
  if (da == 0) return op == 255 ? c : WithAlpha(c, (op + 1) * ca >> 8);
  if (ca == 255 && op == 255) return c;
  if (da == 255) {
    const int g = (op + 1) * ca >> 8;
    return MapRGB(d, c, 255, [g](int dc, int cc) { return (dc * (256 - g) + cc * g) >> 8; });
  }
  return BlendPixelOver(d, c, op);
}

// Erase by the opacity where the ink decides (kinds 17 and 18).
constexpr uint32_t InkErase(uint32_t d, int op) {
  return WithAlpha(d, op == 255 ? 0 : std::max(0, PixA(d) - op));
}

}  // namespace gesk::rules32
