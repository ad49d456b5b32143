#pragma once

// What a row onto a 32-bit target does to one pixel, for each source depth,
// written out kind by kind as plain rules: the same answer for every row
// length, every place in a row and every vector level, with no choice made
// once per row. The arithmetic of a kind's pixel comes from the pixel rules;
// which rule a kind and opacity take, and what a zero source does, is
// decided here again.

#include <algorithm>
#include <cstdint>

#include "image/BlendKinds.h"
#include "image/BlendMath.h"
#include "image/BlendPixel.h"
#include "image/BltParam.h"
#include "image/PixelRules32.h"

namespace gesk::rowrules {

// A 32-bit source pixel s onto d; key is the colour kind 20 skips.
inline uint32_t Source32(int kind, uint32_t d, uint32_t s, int op, uint32_t key) {
  using namespace BltKind;
  switch (kind) {
    case kCopy:
      return s;
    case kAnd:
      return d & s;
    case kOr:
      return d | s;
    case kNormalKeep:
      return rules32::Normal6(d, s, op);
    case kAddKeep:
      return rules32::AddKeep7(d, s, op);
    case kMultiplyKeep:
      return rules32::MultiplyKeep8(d, s, op);
    case kOverlayKeep:
      return rules32::OverlayKeep9(d, s, op);
    case kScreenKeep:
      return rules32::ScreenKeep10(d, s, op);
    case kInverseKeep:
      return op == 0 ? d : rules32::Inverse11(d, s, op);
    case kErase:
      return rules32::Erase17(d, s, op);
    case kEraseOutside:
      return rules32::EraseOutside18(d, s, op);
    case kColorKey:
      return s != key ? BlendPixelOverOpaque(d, s, op) : d;
    case kNormal:
      return rules32::Normal22(d, s, op);
    case kMultiply:
      return rules32::ModeOver<MultiplyPixelOver>(d, s, op);
    case kAdd:
      return rules32::ModeOver<AddPixelOver>(d, s, op);
    case kOverlay:
      return rules32::ModeOver<OverlayPixelOver>(d, s, op);
    case kScreen:
      return rules32::ModeOver<ScreenPixelOver>(d, s, op);
    case kInverse:
      return op == 0 ? d : rules32::Inverse27(d, s, op);
    default:
      return d;
  }
}

inline uint32_t Source32(const TBltParam32& p, uint32_t d, uint32_t s) {
  return Source32(p.kind, d, s, p.opacity, p.key);
}

// Each channel of d moved toward its inverse by k(colour channel) / 255.
template <class K>
uint32_t InvertBy(uint32_t d, uint32_t c, K k) {
  return MapRGB(d, c, PixA(d), [&](int dc, int cc) { return InvertToward(dc, k(cc)); });
}

// An 8-bit coverage v painting the descriptor's colour (opaque black when
// the colour is 0) onto d.
inline uint32_t Coverage8(const TBltParam32& p, uint32_t d, int v) {
  using namespace BltKind;
  const int op = p.opacity;
  const uint32_t c = p.color != 0 ? p.color : 0xFF000000u;
  switch (p.kind) {
    case kPalette:  // every pixel, zero coverage too
      return p.palette ? BlendPixelOverOpaque(d, p.palette[v], op) : d;
    case kInvertedCoverage: {
      if (op == 0 || v == 255) return d;
      const int a = op * (255 - v) / 255;
      return a == 255 ? c : BlendPixelOverOpaque(d, c, a);
    }
    case kEraseOutside:
      return v == 255 ? d : rules32::CoverageErase<true>(d, v, op);
    default:
      break;
  }
  if (v == 0) return d;
  switch (p.kind) {
    case kNormalKeep:
      return op == 0 ? d : rules32::CoverageNormal6(d, c, v, op);
    case kAddKeep:
      return rules32::CoverageKeep<AddPixelScaled>(d, c, v, op);
    case kMultiplyKeep:
      return rules32::CoverageKeep<MultiplyPixelOverOpaque>(d, c, v, op);
    case kOverlayKeep:
      return rules32::CoverageKeep<OverlayPixelOverOpaque>(d, c, v, op);
    case kScreenKeep:
      return rules32::CoverageKeep<ScreenPixelOverOpaque>(d, c, v, op);
    case kInverseKeep:
      return InvertBy(d, c, [&](int cc) {
        const int k = op * (255 - cc) / 255;
        return v == 255 && op == 255 ? k : ((op * v / 255 + 1) * k) >> 8;
      });
    case kNormal:
      return op == 0 ? d : rules32::CoverageNormal22(d, c, v, op);
    case kMultiply:
      return op == 0 ? d : rules32::CoverageOver<MultiplyPixelOver>(d, c, v, op);
    case kAdd:
      return op == 0 ? d : rules32::CoverageOver<AddPixelOver>(d, c, v, op);
    case kOverlay:
      return op == 0 ? d : rules32::CoverageOver<OverlayPixelOver>(d, c, v, op);
    case kScreen:
      return op == 0 ? d : rules32::CoverageOver<ScreenPixelOver>(d, c, v, op);
    case kInverse:
      return op == 0 ? d : rules32::CoverageOver<InversePixelOver>(d, c, v, op);
    case kErase:
      return rules32::CoverageErase<false>(d, v, op);
    case kToggle: {
      const int f = div255(div255(v * op) * 127);
      const auto push = [f](int b) { return b >= 128 ? b - f : b + f; };
      return PackBGRA(push(PixB(d)), push(PixG(d)), push(PixR(d)), push(PixA(d)));
    }
    default:
      return d;
  }
}

// A 1-bit source bit (set: ink in the descriptor's colour as it is) onto d.
inline uint32_t Ink1(const TBltParam32& p, uint32_t d, bool set) {
  using namespace BltKind;
  const int op = p.opacity;
  const uint32_t c = p.color;
  switch (p.kind) {
    case kCopy:
      return set ? 0xFF000000u : 0xFFFFFFFFu;
    case kOr:
      return set ? 0xFF000000u : d;
    case kEraseOutside:
      return op == 0 || set ? d : rules32::InkErase(d, op);
    default:
      break;
  }
  if (op == 0 || !set) return d;
  switch (p.kind) {
    case kInvertXor:
      return op == 255 ? ~d : BlendPixelOverOpaque(d, ~d, op);
    case kNormalKeep: {
      if (PixA(d) == 0) return d;
      if (PixA(c) == 255 && op == 255) return KeepAlpha(d, c);
      const int e = PixA(c) * (op + 1) >> 8;
      return MapRGB(d, c, PixA(d), [e](int dc, int cc) { return (cc * e + dc * (256 - e)) >> 8; });
    }
    case kAddKeep:
      return AddPixelScaled(d, c, op);
    case kMultiplyKeep:
      return MultiplyPixelOverOpaque(d, c, op);
    case kOverlayKeep:
      return OverlayPixelOverOpaque(d, c, op);
    case kScreenKeep:
      return ScreenPixelOverOpaque(d, c, op);
    case kInverseKeep:
      return InvertBy(d, c, [op](int cc) { return op * (255 - cc) / 255; });
    case kNormal:
      return rules32::InkNormal22(d, c, op);
    case kMultiply:
      return MultiplyPixelOver(d, c, op);
    case kAdd:
      return AddPixelOver(d, c, op);
    case kOverlay:
      return OverlayPixelOver(d, c, op);
    case kScreen:
      return ScreenPixelOver(d, c, op);
    case kInverse:
      return InversePixelOver(d, c, op);
    case kErase:
      return rules32::InkErase(d, op);
    default:
      return d;
  }
}

}  // namespace gesk::rowrules
