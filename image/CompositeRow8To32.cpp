#include <algorithm>

#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"

namespace gesk {

namespace {

using namespace rowloop;

// Coverage v at opacity op, the div255 way (kinds 6..10, 17).
constexpr int CoverageDiv(int v, int op) { return op == 255 ? v : div255(v * op); }

// Coverage v at opacity op, the (op + 1) >> 8 way (kinds 22..27).
constexpr int CoverageShift(int v, int op) { return v * (op + 1) >> 8; }

// Inverse strengths per channel, computed once per row.
struct TInverseK {
  int b, g, r;
};

constexpr TInverseK InverseStrength(uint32_t c, int op) {
  return {op * (255 - PixB(c)) / 255, op * (255 - PixG(c)) / 255, op * (255 - PixR(c)) / 255};
}

constexpr uint32_t InvertByK(uint32_t d, TInverseK k, int f) {
  if (f < 0) {
    return PackBGRA(InvertToward(PixB(d), k.b), InvertToward(PixG(d), k.g),
                    InvertToward(PixR(d), k.r), PixA(d));
  }
  return PackBGRA(InvertToward(PixB(d), (f * k.b) >> 8), InvertToward(PixG(d), (f * k.g) >> 8),
                  InvertToward(PixR(d), (f * k.r) >> 8), PixA(d));
}

constexpr uint32_t Normal22(uint32_t d, uint32_t c, int v, int op) {
  const int da = PixA(d);
  if (da == 0) return WithAlpha(c, op == 255 ? v : CoverageShift(v, op));
  if (PixA(c) == 255 && op == 255 && v == 255) return c;
  const int b = CoverageShift(v, op);
  if (da == 255) {
    return MapRGB(d, c, 255, [b](int dc, int cc) { return (cc * b + dc * (256 - b)) >> 8; });
  }
  return BlendPixelOver(d, c, b);
}

template <uint32_t (*Over)(uint32_t, uint32_t, int)>
constexpr uint32_t ModeOver(uint32_t d, uint32_t c, int v, int op) {
  if (PixA(d) == 0) return WithAlpha(c, op == 255 ? v : CoverageShift(v, op));
  return Over(d, c, CoverageShift(v, op));
}

template <uint32_t (*Keep)(uint32_t, uint32_t, int)>
constexpr uint32_t ModeKeep(uint32_t d, uint32_t c, int v, int op) {
  return Keep(d, c, CoverageDiv(v, op));
}

// Runs f(d, c, v, op) on pixels whose coverage is not 0.
template <class F>
void RunCovered(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op, F f) {
  WithOpacity(op, [&](auto o) {
    Each(s, d, n, [=](uint32_t dp, uint8_t v) { return v != 0 ? f(dp, c, v, o) : dp; });
  });
}

}  // namespace

void CompositeRow8To32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst, int dx,
                       int count) {
  if (!src || !dst || count <= 0) return;
  const uint8_t* s = src + sx;
  uint32_t* d = dst + dx;
  const int op = param.opacity;
  const uint32_t c = param.color != 0 ? param.color : 0xFF000000u;
  using namespace BltKind;
  switch (param.kind) {
    case kPalette: {
      const uint32_t* pal = param.palette;
      if (!pal) return;
      WithOpacity(op, [&](auto o) {
        Each(s, d, count,
             [=](uint32_t dp, uint8_t v) { return BlendPixelOverOpaque(dp, pal[v], o); });
      });
      break;
    }
    case kNormalKeep:
      if (op == 0) return;
      RunCovered(s, d, count, c, op, [](uint32_t dp, uint32_t cc, int v, int o) {
        const int a = CoverageDiv(v, o);
        return a == 255 ? KeepAlpha(dp, cc) : BlendPixelOverOpaque(dp, cc, a);
      });
      break;
    case kAddKeep:
      if (op == 0) return;
      RunCovered(s, d, count, c, op, ModeKeep<AddPixelScaled>);
      break;
    case kMultiplyKeep:
      RunCovered(s, d, count, c, op, ModeKeep<MultiplyPixelOverOpaque>);
      break;
    case kOverlayKeep:
      RunCovered(s, d, count, c, op, ModeKeep<OverlayPixelOverOpaque>);
      break;
    case kScreenKeep:
      RunCovered(s, d, count, c, op, ModeKeep<ScreenPixelOverOpaque>);
      break;
    case kInverseKeep: {
      const TInverseK k = InverseStrength(c, op);
      RunCovered(s, d, count, c, op, [k](uint32_t dp, uint32_t, int v, int o) {
        return InvertByK(dp, k, v == 255 && o == 255 ? -1 : o * v / 255 + 1);
      });
      break;
    }
    case kNormal:
      if (op == 0) return;
      RunCovered(s, d, count, c, op, Normal22);
      break;
    case kMultiply:
    case kAdd:
    case kOverlay:
    case kScreen:
    case kInverse: {
      if (op == 0) return;
      const int kind = param.kind;
      if (kind == kMultiply) RunCovered(s, d, count, c, op, ModeOver<MultiplyPixelOver>);
      if (kind == kAdd) RunCovered(s, d, count, c, op, ModeOver<AddPixelOver>);
      if (kind == kOverlay) RunCovered(s, d, count, c, op, ModeOver<OverlayPixelOver>);
      if (kind == kScreen) RunCovered(s, d, count, c, op, ModeOver<ScreenPixelOver>);
      if (kind == kInverse) RunCovered(s, d, count, c, op, ModeOver<InversePixelOver>);
      break;
    }
    case kInvertedCoverage:
      if (op == 0) return;
      WithOpacity(op, [&](auto o) {
        Each(s, d, count, [=](uint32_t dp, uint8_t v) {
          if (v == 255) return dp;
          const int a = o * (255 - v) / 255;
          return a == 255 ? c : BlendPixelOverOpaque(dp, c, a);
        });
      });
      break;
    case kErase:
      RunCovered(s, d, count, c, op, [](uint32_t dp, uint32_t, int v, int o) {
        const int a = CoverageDiv(v, o);
        const int da = PixA(dp);
        return WithAlpha(dp, a == 255 ? 0 : (a < da ? da - a : 0));
      });
      break;
    case kEraseOutside:
      WithOpacity(op, [&](auto o) {
        Each(s, d, count, [=](uint32_t dp, uint8_t v) {
          if (v == 255) return dp;
          const int b = CoverageDiv(255 - v, o);
          return WithAlpha(dp, b == 255 ? 0 : std::max(0, PixA(dp) - b));
        });
      });
      break;
    case kToggle:
      RunCovered(s, d, count, c, op, [](uint32_t dp, uint32_t, int v, int o) {
        const int f = div255(div255(v * o) * 127);
        auto toggle = [f](int x) { return x >= 128 ? x - f : x + f; };
        return PackBGRA(toggle(PixB(dp)), toggle(PixG(dp)), toggle(PixR(dp)), toggle(PixA(dp)));
      });
      break;
    default:
      break;
  }
}

void CompositeRow8MaskedTo32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst,
                             int dx, int count, const uint8_t* mask) {
  if (!src || !dst || !mask || count <= 0 || param.opacity == 0) return;
  const uint8_t* s = src + sx;
  const uint8_t* m = mask + sx;
  uint32_t* d = dst + dx;
  const uint32_t c = param.color;
  const int ca = PixA(c);
  if (param.kind == BltKind::kNormalKeep) {
    WithOpacity(param.opacity, [&](auto o) {
      EachMasked(s, m, d, count, [=](uint32_t dp, int v, int mv) {
        if (v == 0 || mv == 0) return dp;
        const int g = o == 255 ? v : v * o / 255;
        const int h = mv == 255 ? g : g * mv / 255;
        if (h == 255) return KeepAlpha(dp, c);
        const int l = h * ca / 255;
        return MapRGB(dp, c, PixA(dp),
                      [l](int dc, int cc) { return (dc * (255 - l) + cc * l) / 255; });
      });
    });
  } else if (param.kind == BltKind::kNormal) {
    WithOpacity(param.opacity, [&](auto o) {
      EachMasked(s, m, d, count, [=](uint32_t dp, int v, int mv) {
        if (v == 0 || mv == 0) return dp;
        int a = o == 255 ? v : v * o / 255;
        if (mv != 255) a = a * mv / 255;
        if (ca == 255 && a == 255) return c;
        const int da = PixA(dp);
        if (da == 0) return a == 255 ? c : WithAlpha(c, ca * a / 255);
        if (da == 255) return BlendPixelOverOpaque(dp, c, a);
        return BlendPixelOver(dp, c, a);
      });
    });
  }
}

}  // namespace gesk
