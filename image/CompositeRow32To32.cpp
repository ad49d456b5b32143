#include <algorithm>
#include <cstring>

#include "image/BlendKinds.h"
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

#if defined(KV_PIXEL_SIMD)
// Blend modes 23..26 as vectors: one channel of four pixels per 32-bit
// lane. Mode::Apply(dc, sc, a) gives the mode colour of CompositeModeOver
// with the same roundings; Mix(dc, o, a) at a = 255 is o, so the modes need
// no test for a full alpha.
simd::V Div255Wide(simd::V t) {  // div255 for t below 2^31, as the rule computes it
  const simd::V u = _mm_add_epi32(t, simd::Splat32(1));
  return _mm_srli_epi32(_mm_add_epi32(u, _mm_srli_epi32(u, 8)), 8);
}

// Mix(d, o, a) per 32-bit lane.
simd::V MixLanes(simd::V d, simd::V o, simd::V a) {
  using namespace simd;
  return Div255(
      _mm_add_epi32(_mm_mullo_epi16(o, a), _mm_mullo_epi16(d, _mm_sub_epi32(Splat32(255), a))));
}

// InvertToward(d, k) per 32-bit lane: d + k (255 - 2 d) / 255 truncated
// toward zero, the sign taken apart so the division is a div255.
simd::V InvertTowardLanes(simd::V dc, simd::V k) {
  using namespace simd;
  const V span = _mm_sub_epi32(Splat32(255), _mm_add_epi32(dc, dc));
  const V sign = _mm_srai_epi32(span, 31);
  const V step = Div255(_mm_mullo_epi16(k, _mm_sub_epi32(_mm_xor_si128(span, sign), sign)));
  return _mm_add_epi32(dc, _mm_sub_epi32(_mm_xor_si128(step, sign), sign));
}

struct TMultiplyLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V a) {
    using namespace simd;
    const V k = Div255(_mm_add_epi32(
        _mm_mullo_epi16(sc, a), _mm_mullo_epi16(Splat32(255), _mm_sub_epi32(Splat32(255), a))));
    return Div255(_mm_mullo_epi16(k, dc));
  }
};

struct TAddLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V a) {
    using namespace simd;
    const V sum = _mm_add_epi32(dc, _mm_srli_epi32(_mm_mullo_epi16(sc, a), 8));
    return _mm_min_epi16(sum, Splat32(255));  // upper halves are 0
  }
};

struct TOverlayLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V a) {
    using namespace simd;
    // Lanes of the other side get values of no meaning and are not chosen.
    const V low = Div255Wide(_mm_slli_epi32(_mm_mullo_epi16(dc, sc), 1));
    const V high = _mm_sub_epi32(
        Splat32(255), Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(511), _mm_add_epi32(dc, dc)),
                                             _mm_sub_epi32(Splat32(255), sc))));
    const V o = Select(_mm_cmplt_epi32(dc, Splat32(128)), low, high);
    return MixLanes(dc, o, a);
  }
};

struct TScreenLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V a) {
    using namespace simd;
    const V o = _mm_sub_epi32(
        Splat32(255),
        Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), _mm_sub_epi32(Splat32(255), dc))));
    return MixLanes(dc, o, a);
  }
};

// ModeOver for four pixels: a transparent source leaves the target, a
// transparent target takes the source with alpha a = div255(t), t = sa * op,
// and any other goes through CompositeModeOver: f = 255 da + t - a da,
// share q = (f + 510) >> 8 (div255(q da) under a translucent target), and
// per channel m = mode(dc, sc, a), v the alpha-weighted mean
// (da (255 - a) dc + t sc) / f (a FloatQuotient), div255(m share + v
// (255 - share)), or m where share reaches 255. Every product and sum stays
// in its 32-bit lane; those fed to 16-bit products are below 65536.
template <class Mode>
simd::V ModeOverBlock(simd::V dv, simd::V sv, simd::V op16) {
  using namespace simd;
  const V zero = _mm_setzero_si128(), k255 = Splat32(255);
  const V sa = _mm_srli_epi32(sv, 24), da = _mm_srli_epi32(dv, 24);
  const V t = _mm_mullo_epi16(sa, op16);
  const V a = Div255(t);
  const V wd = _mm_mullo_epi16(da, _mm_sub_epi32(k255, a));
  const V f = _mm_add_epi32(wd, t);  // 255 da + t - a da
  const V q = _mm_srli_epi32(_mm_add_epi32(f, Splat32(510)), 8);
  const V share = Select(_mm_cmpeq_epi32(da, k255), q, Div255(_mm_mullo_epi16(q, da)));
  const V full = _mm_cmpgt_epi32(share, Splat32(254));
  const V rest = _mm_sub_epi32(k255, share);
  const __m128 wdf = _mm_cvtepi32_ps(wd), tf = _mm_cvtepi32_ps(t);
  // f is 0 only over a transparent target, which is not taken from here.
  const __m128 ff =
      _mm_cvtepi32_ps(_mm_or_si128(f, _mm_and_si128(_mm_cmpeq_epi32(f, zero), Splat32(1))));
  V out = _mm_slli_epi32(Div255(f), 24);
  for (int shift : {0, 8, 16}) {
    const V dc = _mm_and_si128(_mm_srli_epi32(dv, shift), Splat32(0xFF));
    const V sc = _mm_and_si128(_mm_srli_epi32(sv, shift), Splat32(0xFF));
    const V m = Mode::Apply(dc, sc, a);
    const __m128 n =
        _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(dc), wdf), _mm_mul_ps(_mm_cvtepi32_ps(sc), tf));
    const V v = _mm_cvttps_epi32(_mm_div_ps(n, ff));
    const V mixed = Div255(_mm_add_epi32(_mm_mullo_epi16(m, share), _mm_mullo_epi16(v, rest)));
    out = _mm_or_si128(out, _mm_slli_epi32(Select(full, m, mixed), shift));
  }
  const V onto = _mm_or_si128(_mm_andnot_si128(Splat32(kAlphaBits), sv), _mm_slli_epi32(a, 24));
  out = Select(_mm_cmpeq_epi32(da, zero), onto, out);
  return Select(_mm_cmpeq_epi32(sa, zero), dv, out);
}

// Kind 27 (InversePixelOver) for four pixels, op not 0. Every quotient of
// the rule has a non-negative dividend, so its truncating divisions by 255
// are div255, except InvertToward's, whose sign is taken apart; the
// alpha-weighted mean (da keep dc + t sc) / e has da keep + t <= e, so it
// is a FloatQuotient. A transparent source leaves the target.
simd::V InverseOverBlock(simd::V dv, simd::V sv, simd::V op16) {
  using namespace simd;
  const V zero = _mm_setzero_si128(), k255 = Splat32(255);
  const V sa = _mm_srli_epi32(sv, 24), da = _mm_srli_epi32(dv, 24);
  const V t = _mm_mullo_epi16(sa, op16);
  const V t255 = Div255(t);
  const V e = _mm_add_epi32(_mm_mullo_epi16(da, _mm_sub_epi32(k255, t255)), t);
  const V keep = Div255(_mm_sub_epi32(Splat32(65025), t));
  const V ek = Div255(e);
  const V g = Div255(_mm_mullo_epi16(ek, da));
  const V rest = _mm_sub_epi32(k255, g);
  const __m128 wf = _mm_cvtepi32_ps(_mm_mullo_epi16(da, keep)), tf = _mm_cvtepi32_ps(t);
  // e is 0 only for a transparent source, which is not taken from here.
  const __m128 ef =
      _mm_cvtepi32_ps(_mm_or_si128(e, _mm_and_si128(_mm_cmpeq_epi32(e, zero), Splat32(1))));
  V out = _mm_slli_epi32(ek, 24);
  for (int shift : {0, 8, 16}) {
    const V dc = _mm_and_si128(_mm_srli_epi32(dv, shift), Splat32(0xFF));
    const V sc = _mm_and_si128(_mm_srli_epi32(sv, shift), Splat32(0xFF));
    const __m128 n =
        _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(dc), wf), _mm_mul_ps(_mm_cvtepi32_ps(sc), tf));
    const V v = _mm_cvttps_epi32(_mm_div_ps(n, ef));
    const V k = Div255(_mm_mullo_epi16(t255, _mm_sub_epi32(k255, sc)));
    const V inv = InvertTowardLanes(dc, k);
    const V c = Div255(_mm_add_epi32(_mm_mullo_epi16(inv, g), _mm_mullo_epi16(v, rest)));
    out = _mm_or_si128(out, _mm_slli_epi32(c, shift));
  }
  return Select(_mm_cmpeq_epi32(sa, zero), dv, out);
}
#endif

void InverseOverRow(const uint32_t* s, uint32_t* d, int n, int op) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    Store4(d + i, InverseOverBlock(Load4(d + i), sv, op16));
  }
#endif
  for (; i < n; ++i) d[i] = rules32::Inverse27(d[i], s[i], op);
}

#if defined(KV_PIXEL_SIMD)
// The alpha-keeping modes 7..11 as vectors: Strength(sa, op) once per pixel,
// Apply(dc, sc, strength) per channel, both with their rule's roundings. A
// strength of 0 gives back the target channel, so the rules' early returns
// need no test.
struct TAddKeepLanes {
  static simd::V Strength(simd::V sa, simd::V op16) {
    return simd::Div255(_mm_mullo_epi16(sa, op16));
  }
  static simd::V Apply(simd::V dc, simd::V sc, simd::V c) {
    using namespace simd;
    return _mm_min_epi16(_mm_add_epi32(dc, Div255(_mm_mullo_epi16(sc, c))), Splat32(255));
  }
};

// A white source gives back the target as well.
struct TMultiplyKeepLanes : TAddKeepLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V c) {
    using namespace simd;
    const V k =
        _mm_sub_epi32(Splat32(255), Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), c)));
    return Div255(_mm_mullo_epi16(dc, k));
  }
};

template <class Mode>
struct TKeepLanes : TAddKeepLanes {
  static simd::V Apply(simd::V dc, simd::V sc, simd::V b) { return Mode::Apply(dc, sc, b); }
};

// h = ((op (sa + 1)) >> 8) + 1 is 1 for a transparent source (no change)
// and 256 for an opaque one at full opacity (the whole 255 - sc).
struct TInverseKeepLanes {
  static simd::V Strength(simd::V sa, simd::V op16) {
    using namespace simd;
    return _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(sa, Splat32(1)), op16), 8),
                         Splat32(1));
  }
  static simd::V Apply(simd::V dc, simd::V sc, simd::V h) {
    using namespace simd;
    return InvertTowardLanes(
        dc, _mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), h), 8));
  }
};

template <class Lanes>
simd::V KeepBlock(simd::V dv, simd::V sv, simd::V op16) {
  using namespace simd;
  const V strength = Lanes::Strength(_mm_srli_epi32(sv, 24), op16);
  V out = _mm_and_si128(dv, Splat32(kAlphaBits));
  for (int shift : {0, 8, 16}) {
    const V dc = _mm_and_si128(_mm_srli_epi32(dv, shift), Splat32(0xFF));
    const V sc = _mm_and_si128(_mm_srli_epi32(sv, shift), Splat32(0xFF));
    out = _mm_or_si128(out, _mm_slli_epi32(Lanes::Apply(dc, sc, strength), shift));
  }
  return out;
}
#endif

// Kinds 7..11: blocks with any visible source go through KeepBlock.
template <class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int)>
void KeepRow(const uint32_t* s, uint32_t* d, int n, int op) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    Store4(d + i, KeepBlock<Lanes>(Load4(d + i), sv, op16));
  }
#endif
  for (; i < n; ++i) d[i] = Rule(d[i], s[i], op);
}

// Kinds 23..26: blocks with any visible source go through ModeOverBlock.
template <class Mode, uint32_t (*Over)(uint32_t, uint32_t, int)>
void ModeOverRow(const uint32_t* s, uint32_t* d, int n, int op) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (Match4(sv, kAlphaBits, 0) == 0xF) continue;
    Store4(d + i, ModeOverBlock<Mode>(Load4(d + i), sv, op16));
  }
#endif
  for (; i < n; ++i) d[i] = rules32::ModeOver<Over>(d[i], s[i], op);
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
      KeepRow<TAddKeepLanes, rules32::AddKeep7>(s, d, count, op);
      break;
    case kMultiplyKeep:
      KeepRow<TMultiplyKeepLanes, rules32::MultiplyKeep8>(s, d, count, op);
      break;
    case kOverlayKeep:
      KeepRow<TKeepLanes<TOverlayLanes>, rules32::OverlayKeep9>(s, d, count, op);
      break;
    case kScreenKeep:
      KeepRow<TKeepLanes<TScreenLanes>, rules32::ScreenKeep10>(s, d, count, op);
      break;
    case kInverseKeep:
      if (op == 0) return;
      KeepRow<TInverseKeepLanes, rules32::Inverse11>(s, d, count, op);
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
      ModeOverRow<TMultiplyLanes, MultiplyPixelOver>(s, d, count, op);
      break;
    case kAdd:
      ModeOverRow<TAddLanes, AddPixelOver>(s, d, count, op);
      break;
    case kOverlay:
      ModeOverRow<TOverlayLanes, OverlayPixelOver>(s, d, count, op);
      break;
    case kScreen:
      ModeOverRow<TScreenLanes, ScreenPixelOver>(s, d, count, op);
      break;
    case kInverse:
      if (op == 0) return;
      InverseOverRow(s, d, count, op);
      break;
    default:
      break;
  }
}

}  // namespace gesk
