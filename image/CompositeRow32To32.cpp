#include <algorithm>
#include <cstring>

#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"

namespace gesk {

namespace {

using namespace rowloop;

// Normal keeping alpha.
constexpr uint32_t Normal6(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  if (sa == 255 && op == 255) return KeepAlpha(d, s);
  const int h = div255(op * sa);
  return MapRGB(d, s, PixA(d), [h](int dc, int sc) { return div255(dc * (255 - h) + sc * h); });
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

constexpr uint32_t Erase17(uint32_t d, uint32_t s, int op) {
  const int sa = PixA(s);
  if (sa == 0) return d;
  return LowerAlpha(d, op == 255 ? sa : div255(sa * op));
}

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

// Normal with alpha compositing.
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

// Blend modes 23..26: a transparent target takes the source, any other
// goes through the mode's compositing form.
template <uint32_t (*Over)(uint32_t, uint32_t, int)>
constexpr uint32_t ModeOver(uint32_t d, uint32_t s, int op) {
  if (PixA(s) == 0) return d;
  if (PixA(d) == 0) return OntoTransparent(s, op);
  return Over(d, s, op);
}

// Runs the per-pixel rule f(d, s, op) over the row with the opacity folded in.
template <class F>
void Run(const uint32_t* s, uint32_t* d, int n, int op, F f) {
  WithOpacity(op, [&](auto o) {
    Each(s, d, n, [o, f](uint32_t dp, uint32_t sp) { return f(dp, sp, o); });
  });
}

}  // namespace

void CompositeRow32To32(const TBltParam32& param, const uint32_t* src, int sx, uint32_t* dst,
                        int dx, int count) {
  if (!src || !dst || count <= 0) return;
  const uint32_t* s = src + sx;
  uint32_t* d = dst + dx;
  const int op = param.opacity;
  using namespace BltKind;
  switch (param.kind) {
    case kCopy:
      std::memmove(d, s, sizeof(uint32_t) * count);
      break;
    case kAnd:
      Each(s, d, count, [](uint32_t dp, uint32_t sp) { return dp & sp; });
      break;
    case kOr:
      Each(s, d, count, [](uint32_t dp, uint32_t sp) { return dp | sp; });
      break;
    case kNormalKeep:
      Run(s, d, count, op, Normal6);
      break;
    case kAddKeep:
      Run(s, d, count, op,
          [](uint32_t dp, uint32_t sp, int o) { return sp != 0 ? AddPixelScaled(dp, sp, o) : dp; });
      break;
    case kMultiplyKeep:
      Run(s, d, count, op, [](uint32_t dp, uint32_t sp, int o) {
        return PixA(sp) != 0 ? MultiplyPixelOverOpaque(dp, sp, o) : dp;
      });
      break;
    case kOverlayKeep:
      Run(s, d, count, op, [](uint32_t dp, uint32_t sp, int o) {
        return PixA(sp) != 0 ? OverlayPixelOverOpaque(dp, sp, o) : dp;
      });
      break;
    case kScreenKeep:
      Run(s, d, count, op, [](uint32_t dp, uint32_t sp, int o) {
        return PixA(sp) != 0 ? ScreenPixelOverOpaque(dp, sp, o) : dp;
      });
      break;
    case kInverseKeep:
      if (op == 0) return;
      Run(s, d, count, op, Inverse11);
      break;
    case kErase:
      Run(s, d, count, op, Erase17);
      break;
    case kEraseOutside:
      Run(s, d, count, op, EraseOutside18);
      break;
    case kColorKey: {
      const uint32_t key = param.key;
      Run(s, d, count, op, [key](uint32_t dp, uint32_t sp, int o) {
        return sp != key ? BlendPixelOverOpaque(dp, sp, o) : dp;
      });
      break;
    }
    case kNormal:
      Run(s, d, count, op, Normal22);
      break;
    case kMultiply:
      Run(s, d, count, op, ModeOver<MultiplyPixelOver>);
      break;
    case kAdd:
      Run(s, d, count, op, ModeOver<AddPixelOver>);
      break;
    case kOverlay:
      Run(s, d, count, op, ModeOver<OverlayPixelOver>);
      break;
    case kScreen:
      Run(s, d, count, op, ModeOver<ScreenPixelOver>);
      break;
    case kInverse:
      if (op == 0) return;
      Run(s, d, count, op, [](uint32_t dp, uint32_t sp, int o) {
        return PixA(sp) != 0 ? InversePixelOver(dp, sp, o) : dp;
      });
      break;
    default:
      break;
  }
}

}  // namespace gesk
