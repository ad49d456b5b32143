#include <algorithm>
#include <cstring>

#include "image/BlendKinds.h"
#include "image/BlendLanes.h"
#include "image/BlendPixel.h"
#include "image/PixelRules32.h"
#include "image/PixelSimd.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"

namespace gesk {

namespace {

using namespace rowloop;

// The kinds below go four pixels at a time where vectors exist; each block
// gives what the kind's rule gives, and pixels a block does not settle (and
// the tail of the row) go through the rule itself. kFull is opacity 255. A
// row blitted onto itself a few pixels to the right keeps the plain loop,
// which reads each source pixel after the writes before it.

// Kind 6: every pixel is the same mix (a transparent source mixes by 0, an
// opaque one at full opacity by 255), the target alpha kept.
template <bool kFull>
void Normal6Row(const uint32_t* s, uint32_t* d, int n, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    const V dv = Load4(d + i);
    if (kFull && Match4(sv, kAlphaBits, kAlphaBits) == 0xF) {
      Store4(d + i, ColourWithAlphaOf(sv, dv));
    } else {
      Store4(d + i, ColourWithAlphaOf(MixBySourceAlpha<kFull>(dv, sv, op16), dv));
    }
  }
#endif
  for (; i < n; ++i) d[i] = rules32::Normal6(d[i], s[i], op);
}

#if defined(KV_PIXEL_SIMD)
// Kind 22 on four pixels whose targets are not all opaque, t = sa * op and
// h = div255(t): an opaque target takes the same mix as kind 6 with alpha
// 255, a transparent one the source colour with alpha h, and any other the
// weighted mean of the rule. A transparent source leaves the pixel alone.
template <bool kFull>
simd::V Normal22Block(simd::V dv, simd::V sv, simd::V op16, int opaque) {
  using namespace simd;
  const V zero = _mm_setzero_si128();
  const V sa = _mm_srli_epi32(sv, 24);
  const V t = _mm_mullo_epi16(sa, op16);
  const V h = Div255(t);
  const V mean = MeanOver(dv, sv, t);
  const V onto = _mm_or_si128(_mm_andnot_si128(Splat32(kAlphaBits), sv), _mm_slli_epi32(h, 24));
  V r = Select(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero), onto, mean);
  if (opaque) {
    const V mixed = _mm_or_si128(MixBySourceAlpha<kFull>(dv, sv, op16), Splat32(kAlphaBits));
    r = Select(LaneMask(opaque), mixed, r);
  }
  return Select(_mm_cmpeq_epi32(sa, zero), dv, r);
}
#endif

// Kind 22: blocks whose targets are all opaque take the kind 6 mix with
// alpha 255, other blocks Normal22Block.
template <bool kFull>
void Normal22Row(const uint32_t* s, uint32_t* d, int n, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    if (kFull && Match4(sv, kAlphaBits, kAlphaBits) == 0xF) {
      Store4(d + i, sv);
      continue;
    }
    const V dv = Load4(d + i);
    const int opaque = Match4(dv, kAlphaBits, kAlphaBits);
    if (opaque == 0xF) {
      Store4(d + i, _mm_or_si128(MixBySourceAlpha<kFull>(dv, sv, op16), Splat32(kAlphaBits)));
    } else {
      Store4(d + i, Normal22Block<kFull>(dv, sv, op16, opaque));
    }
  }
#endif
  for (; i < n; ++i) d[i] = rules32::Normal22(d[i], s[i], op);
}

// Kinds 17 and 18 lower the target alpha by e, never below 0, where e is the
// source alpha (17) or its complement (18) at the opacity; e = 0 where the
// rule leaves the pixel alone.
template <bool kOutside, bool kFull>
void EraseRow(const uint32_t* s, uint32_t* d, int n, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    V e = _mm_srli_epi32(Load4(s + i), 24);
    if (kOutside) e = _mm_xor_si128(e, Splat32(255));
    // One value per 32-bit lane; the upper 16 bits stay 0 through these.
    if (!kFull) e = Div255(_mm_mullo_epi16(e, op16));
    Store4(d + i, _mm_subs_epu8(Load4(d + i), _mm_slli_epi32(e, 24)));
  }
#endif
  for (; i < n; ++i) {
    d[i] = kOutside ? rules32::EraseOutside18(d[i], s[i], op) : rules32::Erase17(d[i], s[i], op);
  }
}

// Kinds that leave a transparent source's pixel alone: blocks of four with
// a visible source pixel go through Lanes::Block where vectors exist.
template <class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int)>
void VisibleSourceRow(const uint32_t* s, uint32_t* d, int n, int op) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    Store4(d + i, Lanes::Block(Load4(d + i), sv, op16));
  }
#endif
  for (; i < n; ++i) d[i] = Rule(d[i], s[i], op);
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
      if (op == 255) {
        Normal6Row<true>(s, d, count, op);
      } else {
        Normal6Row<false>(s, d, count, op);
      }
      break;
    case kAddKeep:
      VisibleSourceRow<lanes::TKeep<lanes::TAddKeep>, rules32::AddKeep7>(s, d, count, op);
      break;
    case kMultiplyKeep:
      VisibleSourceRow<lanes::TKeep<lanes::TMultiplyKeep>, rules32::MultiplyKeep8>(s, d, count, op);
      break;
    case kOverlayKeep:
      VisibleSourceRow<lanes::TKeep<lanes::TModeKeep<lanes::TOverlay>>, rules32::OverlayKeep9>(
          s, d, count, op);
      break;
    case kScreenKeep:
      VisibleSourceRow<lanes::TKeep<lanes::TModeKeep<lanes::TScreen>>, rules32::ScreenKeep10>(
          s, d, count, op);
      break;
    case kInverseKeep:
      if (op == 0) return;
      VisibleSourceRow<lanes::TKeep<lanes::TInverseKeep>, rules32::Inverse11>(s, d, count, op);
      break;
    case kErase:
      if (op == 255) {
        EraseRow<false, true>(s, d, count, op);
      } else {
        EraseRow<false, false>(s, d, count, op);
      }
      break;
    case kEraseOutside:
      if (op == 255) {
        EraseRow<true, true>(s, d, count, op);
      } else {
        EraseRow<true, false>(s, d, count, op);
      }
      break;
    case kColorKey: {
      const uint32_t key = param.key;
      Run(s, d, count, op, [key](uint32_t dp, uint32_t sp, int o) {
        return sp != key ? BlendPixelOverOpaque(dp, sp, o) : dp;
      });
      break;
    }
    case kNormal:
      if (op == 255) {
        Normal22Row<true>(s, d, count, op);
      } else {
        Normal22Row<false>(s, d, count, op);
      }
      break;
    case kMultiply:
      VisibleSourceRow<lanes::TModeOver<lanes::TMultiply>, rules32::ModeOver<MultiplyPixelOver>>(
          s, d, count, op);
      break;
    case kAdd:
      VisibleSourceRow<lanes::TModeOver<lanes::TAdd>, rules32::ModeOver<AddPixelOver>>(s, d, count,
                                                                                       op);
      break;
    case kOverlay:
      VisibleSourceRow<lanes::TModeOver<lanes::TOverlay>, rules32::ModeOver<OverlayPixelOver>>(
          s, d, count, op);
      break;
    case kScreen:
      VisibleSourceRow<lanes::TModeOver<lanes::TScreen>, rules32::ModeOver<ScreenPixelOver>>(
          s, d, count, op);
      break;
    case kInverse:
      if (op == 0) return;
      VisibleSourceRow<lanes::TInverseOver, rules32::Inverse27>(s, d, count, op);
      break;
    default:
      break;
  }
}

}  // namespace gesk
