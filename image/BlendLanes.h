#pragma once

// Blend kinds on four 32-bit pixels at once, one channel of the four per
// 32-bit lane, each with exactly the roundings of its per-pixel rule in
// PixelRules32.h. Lanes::Block(target, source, opacity in every 16-bit lane)
// gives the four new target pixels. The types are declared everywhere so row
// code can name them; their bodies exist only with KV_PIXEL_SIMD.
//
// Values fed to 16-bit products (_mm_mullo_epi16 on a lane whose upper half
// is 0) stay below 65536, and so do their sums fed to Div255; wider values
// go through Div255Wide or floats.

#include "image/PixelSimd.h"

namespace gesk::lanes {

// Mode colours of the alpha-compositing kinds: Apply(dc, sc, a).
struct TMultiply;
struct TAdd;
struct TOverlay;
struct TScreen;
// Strength(sa, op) per pixel and Apply(dc, sc, strength) per channel of the
// alpha-keeping kinds 7..11.
struct TAddKeep;
struct TMultiplyKeep;
template <class Mode>
struct TModeKeep;
struct TInverseKeep;
// The blocks.
template <class Keep>
struct TKeep;  // 7..11
template <class Mode>
struct TModeOver;     // 23..26
struct TInverseOver;  // 27

#if defined(KV_PIXEL_SIMD)
using simd::V;

// div255 as the rules compute it, for t below 2^31 (where it need not be the
// floor of t / 255).
inline V Div255Wide(V t) {
  const V u = _mm_add_epi32(t, simd::Splat32(1));
  return _mm_srli_epi32(_mm_add_epi32(u, _mm_srli_epi32(u, 8)), 8);
}

// Mix(d, o, a). At a = 255 it is o, so the modes need no test for a full a.
inline V MixLanes(V d, V o, V a) {
  using namespace simd;
  return Div255(
      _mm_add_epi32(_mm_mullo_epi16(o, a), _mm_mullo_epi16(d, _mm_sub_epi32(Splat32(255), a))));
}

// InvertToward(d, k): d + k (255 - 2 d) / 255 truncated toward zero, the
// sign taken apart so the division is a div255.
inline V InvertTowardLanes(V dc, V k) {
  using namespace simd;
  const V span = _mm_sub_epi32(Splat32(255), _mm_add_epi32(dc, dc));
  const V sign = _mm_srai_epi32(span, 31);
  const V step = Div255(_mm_mullo_epi16(k, _mm_sub_epi32(_mm_xor_si128(span, sign), sign)));
  return _mm_add_epi32(dc, _mm_sub_epi32(_mm_xor_si128(step, sign), sign));
}

struct TMultiply {
  static V Apply(V dc, V sc, V a) {
    using namespace simd;
    const V k = Div255(_mm_add_epi32(
        _mm_mullo_epi16(sc, a), _mm_mullo_epi16(Splat32(255), _mm_sub_epi32(Splat32(255), a))));
    return Div255(_mm_mullo_epi16(k, dc));
  }
};

struct TAdd {
  static V Apply(V dc, V sc, V a) {
    using namespace simd;
    const V sum = _mm_add_epi32(dc, _mm_srli_epi32(_mm_mullo_epi16(sc, a), 8));
    return _mm_min_epi16(sum, Splat32(255));  // upper halves are 0
  }
};

struct TOverlay {
  static V Apply(V dc, V sc, V a) {
    using namespace simd;
    // Lanes of the other side get values of no meaning and are not chosen.
    const V low = Div255Wide(_mm_slli_epi32(_mm_mullo_epi16(dc, sc), 1));
    const V high = _mm_sub_epi32(
        Splat32(255), Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(511), _mm_add_epi32(dc, dc)),
                                             _mm_sub_epi32(Splat32(255), sc))));
    return MixLanes(dc, Select(_mm_cmplt_epi32(dc, Splat32(128)), low, high), a);
  }
};

struct TScreen {
  static V Apply(V dc, V sc, V a) {
    using namespace simd;
    const V o = _mm_sub_epi32(
        Splat32(255),
        Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), _mm_sub_epi32(Splat32(255), dc))));
    return MixLanes(dc, o, a);
  }
};

// Strength c = div255(sa * op); a strength of 0 gives back the target
// channel, so the rules' early returns need no test.
struct TAddKeep {
  static V Strength(V sa, V op16) { return simd::Div255(_mm_mullo_epi16(sa, op16)); }
  static V Apply(V dc, V sc, V c) {
    using namespace simd;
    return _mm_min_epi16(_mm_add_epi32(dc, Div255(_mm_mullo_epi16(sc, c))), Splat32(255));
  }
};

// A white source gives back the target as well.
struct TMultiplyKeep : TAddKeep {
  static V Apply(V dc, V sc, V c) {
    using namespace simd;
    const V k =
        _mm_sub_epi32(Splat32(255), Div255(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), c)));
    return Div255(_mm_mullo_epi16(dc, k));
  }
};

// Overlay and screen keeping alpha mix by the strength as the compositing
// forms mix by a.
template <class Mode>
struct TModeKeep : TAddKeep {
  static V Apply(V dc, V sc, V b) { return Mode::Apply(dc, sc, b); }
};

// h = ((op (sa + 1)) >> 8) + 1 is 1 for a transparent source (no change)
// and 256 for an opaque one at full opacity (the whole 255 - sc).
struct TInverseKeep {
  static V Strength(V sa, V op16) {
    using namespace simd;
    return _mm_add_epi32(_mm_srli_epi32(_mm_mullo_epi16(_mm_add_epi32(sa, Splat32(1)), op16), 8),
                         Splat32(1));
  }
  static V Apply(V dc, V sc, V h) {
    using namespace simd;
    return InvertTowardLanes(
        dc, _mm_srli_epi32(_mm_mullo_epi16(_mm_sub_epi32(Splat32(255), sc), h), 8));
  }
};

template <class Keep>
struct TKeep {
  static V Block(V dv, V sv, V op16) {
    using namespace simd;
    const V strength = Keep::Strength(_mm_srli_epi32(sv, 24), op16);
    V out = _mm_and_si128(dv, Splat32(kAlphaBits));
    for (int shift : {0, 8, 16}) {
      out = _mm_or_si128(
          out,
          _mm_slli_epi32(Keep::Apply(Channel(dv, shift), Channel(sv, shift), strength), shift));
    }
    return out;
  }
};

// ModeOver: a transparent source leaves the target, a transparent target
// takes the source with alpha a = div255(t), t = sa * op, and any other
// goes through CompositeModeOver: f = 255 da + t - a da, share
// q = (f + 510) >> 8 (div255(q da) under a translucent target), and per
// channel m = mode(dc, sc, a), v the alpha-weighted mean
// (da (255 - a) dc + t sc) / f (a FloatQuotient, da (255 - a) + t being f),
// then div255(m share + v (255 - share)), or m where share reaches 255.
template <class Mode>
struct TModeOver {
  static V Block(V dv, V sv, V op16) {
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
    V out = _mm_slli_epi32(Div255(f), 24);
    if (_mm_movemask_ps(_mm_castsi128_ps(full)) == 0xF) {
      // Every share is full (an opaque target always gives one): each
      // channel is the mode's own, and the mean is not needed.
      for (int shift : {0, 8, 16}) {
        const V m = Mode::Apply(Channel(dv, shift), Channel(sv, shift), a);
        out = _mm_or_si128(out, _mm_slli_epi32(m, shift));
      }
    } else {
      const V rest = _mm_sub_epi32(k255, share);  // used only where share < 255
      const __m128 wdf = _mm_cvtepi32_ps(wd), tf = _mm_cvtepi32_ps(t);
      const __m128 ff = Divisor(f);  // f is 0 only over a transparent target
      for (int shift : {0, 8, 16}) {
        const V dc = Channel(dv, shift), sc = Channel(sv, shift);
        const V m = Mode::Apply(dc, sc, a);
        const V v = Quotient(WeightedSum(dc, wdf, sc, tf), ff);
        const V mixed = Div255(_mm_add_epi32(_mm_mullo_epi16(m, share), _mm_mullo_epi16(v, rest)));
        out = _mm_or_si128(out, _mm_slli_epi32(Select(full, m, mixed), shift));
      }
    }
    const V onto = _mm_or_si128(_mm_andnot_si128(Splat32(kAlphaBits), sv), _mm_slli_epi32(a, 24));
    out = Select(_mm_cmpeq_epi32(da, zero), onto, out);
    return Select(_mm_cmpeq_epi32(sa, zero), dv, out);
  }
};

// InversePixelOver, op not 0. Every quotient of the rule has a non-negative
// dividend, so its truncating divisions by 255 are div255, except
// InvertToward's; the alpha-weighted mean (da keep dc + t sc) / e has
// da keep + t <= e, so it is a FloatQuotient.
struct TInverseOver {
  static V Block(V dv, V sv, V op16) {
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
    const __m128 ef = Divisor(e);  // e is 0 only for a transparent source
    V out = _mm_slli_epi32(ek, 24);
    for (int shift : {0, 8, 16}) {
      const V dc = Channel(dv, shift), sc = Channel(sv, shift);
      const V v = Quotient(WeightedSum(dc, wf, sc, tf), ef);
      const V k = Div255(_mm_mullo_epi16(t255, _mm_sub_epi32(k255, sc)));
      const V inv = InvertTowardLanes(dc, k);
      const V c = Div255(_mm_add_epi32(_mm_mullo_epi16(inv, g), _mm_mullo_epi16(v, rest)));
      out = _mm_or_si128(out, _mm_slli_epi32(c, shift));
    }
    return Select(_mm_cmpeq_epi32(sa, zero), dv, out);
  }
};
#endif

}  // namespace gesk::lanes
