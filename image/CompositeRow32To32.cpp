// First: it brings the vector intrinsics (see there).
#include "base/SimdIntrinsics.h"

#include <algorithm>
#include <cstring>

#include "base/CpuLevel.h"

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

// The kinds below go four pixels at a time where vectors exist: a block
// type's Block(target, source, opacity in each 16-bit lane) gives what the
// kind's rule gives for four pixels, and the tail of the row goes through
// the rule itself. A row blitted onto itself a few pixels to the right keeps
// the plain loop, which reads each source pixel after the writes before it.
// kFull instances are the ones for opacity 255.
template <class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int), bool kFull = false,
          bool kSkipsTransparent = true>
void BlockRow(const uint32_t* s, uint32_t* d, int n, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V op16 = Splat16(op);
  for (const bool vec = !TargetTrailsSource(s, d, n); vec && i + 4 <= n; i += 4) {
    const V sv = Load4(s + i);
    if (kSkipsTransparent && Match4(sv, kAlphaBits, 0) == 0xF) continue;
    Store4(d + i, Lanes::Block(Load4(d + i), sv, op16));
  }
#endif
  for (; i < n; ++i) d[i] = Rule(d[i], s[i], op);
}

// Picks the kFull instance at opacity 255.
template <template <bool> class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int),
          bool kSkipsTransparent = true>
void BlockRowByOpacity(const uint32_t* s, uint32_t* d, int n, int op) {
  if (op == 255) {
    BlockRow<Lanes<true>, Rule, true, kSkipsTransparent>(s, d, n, op);
  } else {
    BlockRow<Lanes<false>, Rule, false, kSkipsTransparent>(s, d, n, op);
  }
}

template <bool kFull>
struct TNormal6;  // kind 6
template <bool kFull>
struct TNormal22;  // kind 22
template <bool kFull>
struct TErase;  // kind 17
template <bool kFull>
struct TEraseOutside;  // kind 18

#if defined(KV_PIXEL_SIMD)
// Every pixel is the same mix (a transparent source mixes by 0, an opaque
// one at full opacity by 255), the target alpha kept.
template <bool kFull>
struct TNormal6 {
  static simd::V Block(simd::V dv, simd::V sv, simd::V op16) {
    using namespace simd;
    if (kFull && Match4(sv, kAlphaBits, kAlphaBits) == 0xF) return ColourWithAlphaOf(sv, dv);
    return ColourWithAlphaOf(MixBySourceAlpha<kFull>(dv, sv, op16), dv);
  }
};

// With t = sa * op and h = div255(t): an opaque target takes the same mix as
// kind 6 with alpha 255, a transparent one the source colour with alpha h,
// and any other the weighted mean of the rule. A transparent source leaves
// the pixel alone.
template <bool kFull>
struct TNormal22 {
  static simd::V Block(simd::V dv, simd::V sv, simd::V op16) {
    using namespace simd;
    if (kFull && Match4(sv, kAlphaBits, kAlphaBits) == 0xF) return sv;
    const int opaque = Match4(dv, kAlphaBits, kAlphaBits);
    const V mixed = _mm_or_si128(MixBySourceAlpha<kFull>(dv, sv, op16), Splat32(kAlphaBits));
    if (opaque == 0xF) return mixed;
    const V zero = _mm_setzero_si128();
    const V sa = _mm_srli_epi32(sv, 24);
    const V t = _mm_mullo_epi16(sa, op16);
    const V onto =
        _mm_or_si128(_mm_andnot_si128(Splat32(kAlphaBits), sv), _mm_slli_epi32(Div255(t), 24));
    V r = Select(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero), onto, MeanOver(dv, sv, t));
    if (opaque) r = Select(LaneMask(opaque), mixed, r);
    return Select(_mm_cmpeq_epi32(sa, zero), dv, r);
  }
};

// Kinds 17 and 18 lower the target alpha by e, never below 0, where e is the
// source alpha (17) or its complement (18) at the opacity; e = 0 where the
// rule leaves the pixel alone.
template <bool kFull, bool kOutside>
simd::V EraseBlock(simd::V dv, simd::V sv, simd::V op16) {
  using namespace simd;
  V e = _mm_srli_epi32(sv, 24);
  if (kOutside) e = _mm_xor_si128(e, Splat32(255));
  // One value per 32-bit lane; the upper 16 bits stay 0 through these.
  if (!kFull) e = Div255(_mm_mullo_epi16(e, op16));
  return _mm_subs_epu8(dv, _mm_slli_epi32(e, 24));
}

template <bool kFull>
struct TErase {
  static simd::V Block(simd::V dv, simd::V sv, simd::V op16) {
    return EraseBlock<kFull, false>(dv, sv, op16);
  }
};

template <bool kFull>
struct TEraseOutside {
  static simd::V Block(simd::V dv, simd::V sv, simd::V op16) {
    return EraseBlock<kFull, true>(dv, sv, op16);
  }
};
#endif

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
// Kind 22 eight (AVX2) or sixteen (AVX-512BW) pixels at a time. A block of
// transparent sources is skipped and, at full opacity, a block of opaque
// ones stored as it is; over a wholly opaque target every pixel is the mix
// by div255(sa * op) with alpha 255 (which gives back the target for a
// transparent source and the source for an opaque one at full opacity);
// any other block goes through the four-pixel block per 128-bit quarter.
// Returns the pixels done, a whole number of blocks.
#define KV_AVX2 __attribute__((target("avx2")))
// The AVX-512 functions start on a cache line: the speed of their loops
// moved with where the linker happened to put them.
#define KV_AVX512 __attribute__((target("avx2,avx512f,avx512bw"), aligned(64)))

// A block of 8 whose target is not wholly opaque, out of the loop so that
// the loop stays small.
template <bool kFull>
__attribute__((noinline)) void Normal22Avx2Under(const uint32_t* s, uint32_t* d, int op) {
  const simd::V op16 = simd::Splat16(op);
  for (int q = 0; q < 8; q += 4) {
    simd::Store4(d + q, TNormal22<kFull>::Block(simd::Load4(d + q), simd::Load4(s + q), op16));
  }
}

template <bool kFull>
KV_AVX2 int Normal22Avx2(const uint32_t* s, uint32_t* d, int n, int op) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(simd::kAlphaBits));
  const __m256i zero = _mm256_setzero_si256(), k255 = _mm256_set1_epi16(255),
                op16 = _mm256_set1_epi16(static_cast<short>(op));
  const __m256i k8081 = _mm256_set1_epi16(static_cast<short>(0x8081));
  // Byte shuffles spreading the alpha of pixels 0, 1 (Lo) or 2, 3 (Hi) of
  // each 128-bit lane over their four 16-bit lanes.
  const __m256i alphaLo = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
  const __m256i alphaHi = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
  // The constants stay in registers (the asm in the loop): left to itself
  // the compiler builds alpha, 255 and 0x8081 again in every block.
  __m256i alphaR = alpha, k255R = k255, k8081R = k8081;
  // h: the source alpha in the four 16-bit lanes of each widened pixel.
  // floor(t / 255) for t below 65536 is (t * 0x8081) >> 23.
  const auto mixR = [&](__m256i dw, __m256i sw, __m256i h) KV_AVX2 {
    const auto div255R = [&](__m256i v) KV_AVX2 {
      return _mm256_srli_epi16(_mm256_mulhi_epu16(v, k8081R), 7);
    };
    if constexpr (!kFull) h = div255R(_mm256_mullo_epi16(h, op16));
    return div255R(_mm256_add_epi16(_mm256_mullo_epi16(dw, _mm256_sub_epi16(k255R, h)),
                                    _mm256_mullo_epi16(sw, h)));
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    asm("" : "+x"(alphaR), "+x"(k255R), "+x"(k8081R));
    const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i sa = _mm256_and_si256(sv, alphaR);
    if (_mm256_testz_si256(sv, alphaR)) continue;
    __m256i* dp = reinterpret_cast<__m256i*>(d + i);
    if (kFull && _mm256_movemask_epi8(_mm256_cmpeq_epi32(sa, alphaR)) == -1) {
      _mm256_storeu_si256(dp, sv);
      continue;
    }
    const __m256i dv = _mm256_loadu_si256(dp);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alphaR), alphaR)) == -1) {
      const __m256i lo = mixR(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi8(sv, zero),
                              _mm256_shuffle_epi8(sv, alphaLo));
      const __m256i hi = mixR(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi8(sv, zero),
                              _mm256_shuffle_epi8(sv, alphaHi));
      _mm256_storeu_si256(dp, _mm256_or_si256(_mm256_packus_epi16(lo, hi), alphaR));
    } else {
      Normal22Avx2Under<kFull>(s + i, d + i, op);
    }
  }
  return i;
}

// floor(t / 255) per 16-bit lane, t below 65536, as (t * 0x8081) >> 23:
// div255(t) (image/BlendMath.h).
KV_AVX512 __attribute__((always_inline)) inline __m512i Div255By8081(__m512i t, __m512i k8081) {
  return _mm512_srli_epi16(_mm512_mulhi_epu16(t, k8081), 7);
}

// A block of 16 whose target is not wholly opaque, out of the loop so that
// the loop stays small: a wholly transparent target takes the source
// colours with alpha div255(sa * op) where the source shows; any other goes
// through the four-pixel block per 128-bit quarter.
template <bool kFull>
__attribute__((noinline)) KV_AVX512 void Normal22Avx512Under(const uint32_t* s, uint32_t* d,
                                                             int op) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(simd::kAlphaBits));
  const __m512i sv = _mm512_loadu_si512(s), dv = _mm512_loadu_si512(d);
  if (_mm512_test_epi32_mask(dv, alpha) == 0) {
    __m512i onto = sv;
    if constexpr (!kFull) {
      const __m512i t =
          _mm512_mullo_epi16(_mm512_srli_epi32(sv, 24), _mm512_set1_epi16(static_cast<short>(op)));
      const __m512i a = Div255By8081(t, _mm512_set1_epi16(static_cast<short>(0x8081)));
      onto = _mm512_or_si512(_mm512_andnot_si512(alpha, sv), _mm512_slli_epi32(a, 24));
    }
    _mm512_storeu_si512(d, _mm512_mask_mov_epi32(dv, _mm512_test_epi32_mask(sv, alpha), onto));
    return;
  }
  const simd::V op16 = simd::Splat16(op);
  for (int q = 0; q < 16; q += 4) {
    simd::Store4(d + q, TNormal22<kFull>::Block(simd::Load4(d + q), simd::Load4(s + q), op16));
  }
}

// A 32-bit value in every lane, read from memory by an asm the compiler
// cannot look into: a load rather than a build through a general register,
// and a value the compiler keeps in its register through a loop instead of
// building it again in every block.
KV_AVX512 __attribute__((always_inline)) inline __m512i Splat32Loaded(const uint32_t& v) {
  __m512i r;
  asm("vpbroadcastd %1, %0" : "=v"(r) : "m"(v));
  return r;
}

constexpr uint32_t kAlphaWord = simd::kAlphaBits, k255Words = 0x00FF00FFu, k8081Words = 0x80818081u,
                   k65025Words = 0xFE01FE01u;
// Byte shuffles spreading the alpha of pixels 0, 1 (Lo) or 2, 3 (Hi) of each
// 128-bit lane over their four 16-bit lanes.
alignas(16) constexpr int8_t kAlphaLo[16] = {3, -1, 3, -1, 3, -1, 3, -1,
                                             7, -1, 7, -1, 7, -1, 7, -1};
alignas(16) constexpr int8_t kAlphaHi[16] = {11, -1, 11, -1, 11, -1, 11, -1,
                                             15, -1, 15, -1, 15, -1, 15, -1};

// Over an opaque target: the widened pixels dw, sw mixed by h, the source
// alpha in the four 16-bit lanes of each pixel (times the opacity unless
// kFull). A plain function rather than a lambda: a closure holding vectors
// is a local the compiler aligns on the stack, which gave the loop's
// function a frame.
template <bool kFull>
KV_AVX512 __attribute__((always_inline)) inline __m512i Normal22Mix(__m512i dw, __m512i sw,
                                                                    __m512i h, __m512i k255,
                                                                    __m512i k8081, __m512i op16) {
  if constexpr (!kFull) h = Div255By8081(_mm512_mullo_epi16(h, op16), k8081);
  const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(dw, _mm512_sub_epi16(k255, h)),
                                     _mm512_mullo_epi16(sw, h));
  return Div255By8081(t, k8081);
}

// The loop holds only the blocks of drawn content over a composite buffer.
// It goes over the blocks of 16 from s (and d) to end, a whole number of
// blocks on, stops at the first block whose target is not wholly opaque
// where the rule needs it, and returns the source there (end when it did
// them all). Nothing is called from the loop, so it keeps its constants in
// registers; the target is addressed from the source pointer, so the loop
// has one induction variable. kStoreAll (at full opacity) stores a block
// of transparent sources too, under a mask with no lane set, for one branch
// per block: see kStoreAllUpTo.
template <bool kFull, bool kStoreAll = false>
KV_AVX512 __attribute__((always_inline)) inline const uint32_t* Normal22Avx512Loop(
    const uint32_t* s, uint32_t* d, const uint32_t* end, int op) {
  const __m512i alpha = Splat32Loaded(kAlphaWord);
  const __m512i zero = _mm512_setzero_si512(), k255 = Splat32Loaded(k255Words),
                k8081 = Splat32Loaded(k8081Words), op16 = _mm512_set1_epi16(static_cast<short>(op));
  const __m512i alphaLo =
      _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kAlphaLo)));
  const __m512i alphaHi =
      _mm512_broadcast_i32x4(_mm_load_si128(reinterpret_cast<const __m128i*>(kAlphaHi)));
  const ptrdiff_t gap = reinterpret_cast<char*>(d) - reinterpret_cast<const char*>(s);
  const auto at = [gap](const uint32_t* p) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(p) + gap);
  };
  for (const uint32_t* p = s; p != end; p += 16) {
    const __m512i sv = _mm512_loadu_si512(p);
    const __mmask16 shown = _mm512_test_epi32_mask(sv, alpha);
    // The masks are tested as general registers (the asm keeps the compiler
    // from testing them in place with kortest, which made these branches
    // slower where they miss).
    unsigned shownBits = _cvtmask16_u32(shown);
    asm("" : "+r"(shownBits));
    // A wholly transparent block is not stored at all, but with kStoreAll:
    // there it takes the masked store below with no lane set, and the one
    // branch is missed only where soft pixels come, not where a
    // transparent run begins or ends.
    if (!(kFull && kStoreAll) && shownBits == 0) continue;
    if (kFull) {
      // Opaque sources with transparent ones around them: one masked store.
      const __mmask16 opaque = _mm512_cmp_epu32_mask(sv, alpha, _MM_CMPINT_NLT);
      if (__builtin_expect(shownBits == _cvtmask16_u32(opaque), 1)) {
        _mm512_mask_storeu_epi32(at(p), opaque, sv);
        continue;
      }
    }
    const __m512i dv = _mm512_loadu_si512(at(p));
    const __mmask16 under = _mm512_cmpeq_epi32_mask(_mm512_and_si512(dv, alpha), alpha);
    if (__builtin_expect(under != 0xFFFF, 0)) return p;
    // Over an opaque target every pixel is the mix by div255(sa * op) with
    // alpha 255.
    const __m512i lo =
        Normal22Mix<kFull>(_mm512_unpacklo_epi8(dv, zero), _mm512_unpacklo_epi8(sv, zero),
                           _mm512_shuffle_epi8(sv, alphaLo), k255, k8081, op16);
    const __m512i hi =
        Normal22Mix<kFull>(_mm512_unpackhi_epi8(dv, zero), _mm512_unpackhi_epi8(sv, zero),
                           _mm512_shuffle_epi8(sv, alphaHi), k255, k8081, op16);
    _mm512_storeu_si512(at(p), _mm512_or_si512(_mm512_packus_epi16(lo, hi), alpha));
  }
  return end;
}

// A last part of 1 to 15 pixels where it needs no more than a store of its
// opaque sources, read and written under a lane mask (a masked lane is
// neither read nor written, so nothing past the row is touched). Returns
// false, having written nothing, where it needs more.
template <bool kFull>
__attribute__((noinline)) KV_AVX512 bool Normal22Avx512Last(const uint32_t* s, uint32_t* d, int n) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(simd::kAlphaBits));
  const __mmask16 part = static_cast<__mmask16>((1u << n) - 1);
  const __m512i sv = _mm512_maskz_loadu_epi32(part, s);
  const __mmask16 shown = _mm512_test_epi32_mask(sv, alpha);
  if (shown == 0) return true;
  if (kFull && shown == _mm512_cmpeq_epi32_mask(_mm512_and_si512(sv, alpha), alpha)) {
    _mm512_mask_storeu_epi32(d, shown, sv);
    return true;
  }
  return false;
}

// Where the loop stopped: a block over a target not wholly opaque, then the
// loop again; or a last part of fewer than 16 pixels.
template <bool kFull>
__attribute__((noinline)) KV_AVX512 void Normal22Avx512Rest(const uint32_t* s, uint32_t* d, int n,
                                                            int op);

// TargetTrailsSource for a row of 1 pixel or more in one comparison: d - s - 1
// below the row's bytes - 1, unsigned, is s < d < s + n.
inline bool Trails(const uint32_t* s, const uint32_t* d, int n) {
  return reinterpret_cast<uintptr_t>(d) - reinterpret_cast<uintptr_t>(s) - 1 <
         static_cast<size_t>(n) * sizeof(uint32_t) - 1;
}

void Normal22Narrow(const uint32_t* s, uint32_t* d, int n, int op);

// A kind-22 row of 16 pixels or more at AVX-512, which checks for a target
// trailing its source itself (the plain loop takes that row). Nothing is
// called while the loop runs; the rare blocks are left to the out-of-line
// rest.
template <bool kFull, bool kStoreAll = false>
KV_AVX512 void Normal22Avx512Row(const uint32_t* s, uint32_t* d, int n, int op) {
  if (__builtin_expect(Trails(s, d, n), 0)) return Normal22Narrow(s, d, n, op);
  const uint32_t* const end = s + n;
  const uint32_t* const stop = Normal22Avx512Loop<kFull, kStoreAll>(s, d, end - (n & 15), op);
  if (__builtin_expect(stop != end, 0)) {
    Normal22Avx512Rest<kFull>(stop, d + (stop - s), static_cast<int>(end - stop), op);
  }
}

// Kind 8 (multiply keeping alpha) sixteen pixels at a time: the lane
// arithmetic of its four-pixel block (TKeep<TMultiplyKeep>) step for step on
// 512-bit vectors, one value per 32-bit lane, so every pixel comes out as
// there. A block of transparent sources is skipped. Returns the pixels done,
// a whole number of blocks.
namespace avx512lanes {

KV_AVX512 inline __m512i Splat32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
KV_AVX512 inline __m512i Div255(__m512i t) {
  const __m512i u = _mm512_add_epi16(t, _mm512_set1_epi16(1));
  return _mm512_srli_epi16(_mm512_add_epi16(u, _mm512_srli_epi16(u, 8)), 8);
}
KV_AVX512 inline __m512i Channel(__m512i p, int shift) {
  return _mm512_and_si512(_mm512_srli_epi32(p, static_cast<unsigned>(shift)), Splat32(0xFF));
}

}  // namespace avx512lanes

KV_AVX512 int MultiplyKeepAvx512(const uint32_t* s, uint32_t* d, int n, int op) {
  using namespace avx512lanes;
  const __m512i op16 = _mm512_set1_epi16(static_cast<short>(op)), k255 = Splat32(255);
  const __m512i alpha = Splat32(simd::kAlphaBits);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i sv = _mm512_loadu_si512(s + i);
    if (_mm512_test_epi32_mask(sv, alpha) == 0) continue;
    const __m512i dv = _mm512_loadu_si512(d + i);
    const __m512i strength = Div255(_mm512_mullo_epi16(_mm512_srli_epi32(sv, 24), op16));
    __m512i out = _mm512_and_si512(dv, alpha);
    for (int shift : {0, 8, 16}) {
      const __m512i sc = Channel(sv, shift), dc = Channel(dv, shift);
      const __m512i k =
          _mm512_sub_epi32(k255, Div255(_mm512_mullo_epi16(_mm512_sub_epi32(k255, sc), strength)));
      out = _mm512_or_si512(
          out, _mm512_slli_epi32(Div255(_mm512_mullo_epi16(dc, k)), static_cast<unsigned>(shift)));
    }
    _mm512_storeu_si512(d + i, out);
  }
  return i;
}

// Byte shuffles spreading the low byte of the 32-bit lanes of pixels 0, 1
// (Lo) or 2, 3 (Hi) of each 128-bit lane over their four 16-bit lanes.
alignas(16) constexpr int8_t kLowByteLo[16] = {0, -1, 0, -1, 0, -1, 0, -1,
                                               4, -1, 4, -1, 4, -1, 4, -1};
alignas(16) constexpr int8_t kLowByteHi[16] = {8,  -1, 8,  -1, 8,  -1, 8,  -1,
                                               12, -1, 12, -1, 12, -1, 12, -1};

// The modes over an opaque target in 16-bit lanes: Mix(dw, ns, a, k, k8081)
// gives the mode's colour of the widened target pixels dw (one 16-bit lane
// per channel) with the complements ns = 255 - sc of the source's, mixed by
// a (each pixel's own in its four lanes), k holding kWords in every 32-bit
// lane. kSetsAlpha: the alpha lanes come out other than 255 and are set.
//
// Screen: the rule's div255(o a + dc (255 - a)) with o = 255 -
// div255((255 - sc)(255 - dc)) is dc + div255((o - dc) a), the sum being
// 255 dc + (o - dc) a with o - dc in 0..255 (div255 is the floor of t / 255).
// On the alpha lanes dc is 255, so they give 255 whatever ns and a hold.
struct TScreenOver16 {
  using Block = lanes::TModeOver<lanes::TScreen>;
  static constexpr uint32_t kWords = k255Words;
  static constexpr bool kSetsAlpha = false;
  KV_AVX512 __attribute__((always_inline)) static __m512i Mix(__m512i dw, __m512i ns, __m512i a,
                                                              __m512i k255, __m512i k8081) {
    const __m512i nd = _mm512_sub_epi16(k255, dw);
    const __m512i up = _mm512_sub_epi16(nd, Div255By8081(_mm512_mullo_epi16(ns, nd), k8081));
    return _mm512_add_epi16(dw, Div255By8081(_mm512_mullo_epi16(up, a), k8081));
  }
};

// Multiply: div255(div255(sc a + 255 (255 - a)) dc), the inner sum being
// 65025 - ns a; both products stay below 65536. The alpha lanes hold
// div255(65025 - (255 - sa) a), not 255.
struct TMultiplyOver16 {
  using Block = lanes::TModeOver<lanes::TMultiply>;
  static constexpr uint32_t kWords = k65025Words;
  static constexpr bool kSetsAlpha = true;
  KV_AVX512 __attribute__((always_inline)) static __m512i Mix(__m512i dw, __m512i ns, __m512i a,
                                                              __m512i k65025, __m512i k8081) {
    const __m512i k = Div255By8081(_mm512_sub_epi16(k65025, _mm512_mullo_epi16(ns, a)), k8081);
    return Div255By8081(_mm512_mullo_epi16(k, dw), k8081);
  }
};

// A mode over a target (kinds 23 and 26) sixteen pixels at a time. A block
// of transparent sources is skipped, and a block whose targets are not all
// opaque goes through the mode's four-pixel block per quarter. Over an
// opaque target the share is always full and the new alpha 255, so every
// shown pixel is the mode's mix by a = div255(sa * op), worked out in
// 16-bit lanes, eight pixels to a vector; a transparent source leaves its
// target. Returns the pixels done, a whole number of blocks.
template <class TMode>
KV_AVX512 int ModeOverAvx512(const uint32_t* s, uint32_t* d, int n, int op) {
  const __m512i alpha = Splat32Loaded(kAlphaWord);
  const __m512i zero = _mm512_setzero_si512(), k = Splat32Loaded(TMode::kWords),
                k8081 = Splat32Loaded(k8081Words), op16 = _mm512_set1_epi16(static_cast<short>(op));
  // Broadcast in the zero-masked form, which GCC builds without a false
  // uninitialised-value warning.
  const __m512i lowLo = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(kLowByteLo)));
  const __m512i lowHi = _mm512_maskz_broadcast_i32x4(
      0xFFFF, _mm_load_si128(reinterpret_cast<const __m128i*>(kLowByteHi)));
  const simd::V op16x4 = simd::Splat16(op);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i sv = _mm512_loadu_si512(s + i);
    const __mmask16 shown = _mm512_test_epi32_mask(sv, alpha);
    if (shown == 0) continue;
    const __m512i dv = _mm512_loadu_si512(d + i);
    if (_mm512_cmp_epu32_mask(dv, alpha, _MM_CMPINT_NLT) != 0xFFFF) {
      for (int q = 0; q < 16; q += 4)
        simd::Store4(d + i + q,
                     TMode::Block::Block(simd::Load4(d + i + q), simd::Load4(s + i + q), op16x4));
      continue;
    }
    // a in the low byte of each pixel's 32-bit lane.
    const __m512i a = Div255By8081(_mm512_mullo_epi16(_mm512_srli_epi32(sv, 24), op16), k8081);
    const __m512i ns = _mm512_ternarylogic_epi32(sv, sv, sv, 0x55);  // 255 - each byte
    const __m512i lo = TMode::Mix(_mm512_unpacklo_epi8(dv, zero), _mm512_unpacklo_epi8(ns, zero),
                                  _mm512_shuffle_epi8(a, lowLo), k, k8081);
    const __m512i hi = TMode::Mix(_mm512_unpackhi_epi8(dv, zero), _mm512_unpackhi_epi8(ns, zero),
                                  _mm512_shuffle_epi8(a, lowHi), k, k8081);
    __m512i out = _mm512_packus_epi16(lo, hi);
    if constexpr (TMode::kSetsAlpha) out = _mm512_or_si512(out, alpha);
    _mm512_mask_storeu_epi32(d + i, shown, out);
  }
  return i;
}

KV_AVX512 int ScreenOverAvx512(const uint32_t* s, uint32_t* d, int n, int op) {
  return ModeOverAvx512<TScreenOver16>(s, d, n, op);
}
KV_AVX512 int MultiplyOverAvx512(const uint32_t* s, uint32_t* d, int n, int op) {
  return ModeOverAvx512<TMultiplyOver16>(s, d, n, op);
}

#endif

// The four-pixel blocks and the rule, for what the wide loops leave.
__attribute__((noinline)) void Normal22Narrow(const uint32_t* s, uint32_t* d, int n, int op) {
  BlockRowByOpacity<TNormal22, rules32::Normal22>(s, d, n, op);
}

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
template <bool kFull>
__attribute__((noinline)) KV_AVX512 void Normal22Avx512Rest(const uint32_t* s, uint32_t* d, int n,
                                                            int op) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(simd::kAlphaBits));
  int i = 0;
  while (n - i >= 16) {
    Normal22Avx512Under<kFull>(s + i, d + i, op);
    i += 16;
    // A run of targets not wholly opaque (a transparent layer being drawn
    // on) stays here rather than entering the loop for every block.
    if (n - i >= 16) {
      const __m512i dv = _mm512_loadu_si512(d + i);
      if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(dv, alpha), alpha) != 0xFFFF) continue;
    }
    i = static_cast<int>(Normal22Avx512Loop<kFull>(s + i, d + i, s + n - ((n - i) & 15), op) - s);
  }
  if (i < n && !Normal22Avx512Last<kFull>(s + i, d + i, n - i)) {
    Normal22Narrow(s + i, d + i, n - i, op);
  }
}

// Rows up to a tile's width (the tile blits' rows, which stay in cache)
// store blocks of transparent sources under an empty mask at full opacity:
// there that store costs less than the branch missed at each end of a
// transparent run. Longer rows stream through memory, where it costs
// about what a full store does, and skip those blocks.
constexpr int kStoreAllUpTo = 128;

// The AVX-512 row for the opacity and length.
__attribute__((always_inline)) inline void Normal22Avx512RowFor(const uint32_t* s, uint32_t* d,
                                                                int n, int op) {
  if (op != 255) return Normal22Avx512Row<false>(s, d, n, op);
  if (n <= kStoreAllUpTo) return Normal22Avx512Row<true, true>(s, d, n, op);
  return Normal22Avx512Row<true>(s, d, n, op);
}

// A kind-22 row of 8 pixels or more at the level SimdLevel() gives, for
// what Normal22Row leaves: AVX2, a row of 8 to 15 pixels at AVX-512 (never
// entering the AVX-512 loop just to leave it), and the first row of all,
// before the level is known.
__attribute__((noinline)) void Normal22RowAtLevel(const uint32_t* s, uint32_t* d, int n, int op) {
  const TSimdLevel level = SimdLevel();
  if (level == TSimdLevel::Avx512 && n >= 16) return Normal22Avx512RowFor(s, d, n, op);
  int done = 0;
  if (level != TSimdLevel::Sse2) {
    done = op == 255 ? Normal22Avx2<true>(s, d, n, op) : Normal22Avx2<false>(s, d, n, op);
  }
  if (done < n) Normal22Narrow(s + done, d + done, n - done, op);
}
#endif

// A kind-22 row at the widest level there is. Small and calling nothing but
// in its last step: a row that the AVX-512 loop takes costs the caller a
// jump to that loop, after the level (a plain load; SimdLevel() without its
// call for the first row, which the other path makes) and the length.
void Normal22Row(const uint32_t* s, uint32_t* d, int n, int op) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  const int level = cpulevel::g_level.load(std::memory_order_relaxed);
  if (level == static_cast<int>(TSimdLevel::Avx512) && n >= 16) {
    return Normal22Avx512RowFor(s, d, n, op);
  }
  if (n >= 8 && level != static_cast<int>(TSimdLevel::Sse2) && !TargetTrailsSource(s, d, n)) {
    return Normal22RowAtLevel(s, d, n, op);
  }
#endif
  Normal22Narrow(s, d, n, op);
}

// Runs the per-pixel rule f(d, s, op) over the row with the opacity folded in.
template <class F>
void Run(const uint32_t* s, uint32_t* d, int n, int op, F f) {
  WithOpacity(op, [&](auto o) {
    Each(s, d, n, [o, f](uint32_t dp, uint32_t sp) { return f(dp, sp, o); });
  });
}

#if !defined(KV_PIXEL_SIMD) || !defined(__x86_64__)
// Without the vector rows no pixel is taken wide.
int MultiplyKeepAvx512(const uint32_t*, uint32_t*, int, int) { return 0; }
int ScreenOverAvx512(const uint32_t*, uint32_t*, int, int) { return 0; }
int MultiplyOverAvx512(const uint32_t*, uint32_t*, int, int) { return 0; }
#endif

// The pixels a sixteen-pixel row `wide` takes at the start of a row, where
// the target does not trail the source; the picked rows take it only where
// AVX-512 is in force.
int WideRow(int (*wide)(const uint32_t*, uint32_t*, int, int), const uint32_t* s, uint32_t* d,
            int n, int op) {
  return n >= 16 && !TargetTrailsSource(s, d, n) ? wide(s, d, n, op) : 0;
}

using TRowFn = CPickedRow32<uint32_t>::Fn;

void Nothing(const TBltParam32&, const uint32_t*, int, uint32_t*, int) {}

// The row of a kind a BlockRow instance does.
template <class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int), bool kFull = false,
          bool kSkipsTransparent = true>
void Blocks(const TBltParam32& p, const uint32_t* src, int sx, uint32_t* d, int n) {
  BlockRow<Lanes, Rule, kFull, kSkipsTransparent>(src + sx, d, n, p.opacity);
}

// The same with the kFull instance at opacity 255.
template <template <bool> class Lanes, uint32_t (*Rule)(uint32_t, uint32_t, int),
          bool kSkipsTransparent = true>
TRowFn BlocksByOpacity(int op) {
  if (op == 255) return Blocks<Lanes<true>, Rule, true, kSkipsTransparent>;
  return Blocks<Lanes<false>, Rule, false, kSkipsTransparent>;
}

// A kind whose row starts with a sixteen-pixel row where AVX-512 is in force.
template <int (*Wide)(const uint32_t*, uint32_t*, int, int), class Lanes,
          uint32_t (*Rule)(uint32_t, uint32_t, int)>
TRowFn WideThenBlocks(TSimdLevel level) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  if (level == TSimdLevel::Avx512) {
    return [](const TBltParam32& p, const uint32_t* src, int sx, uint32_t* d, int n) {
      const uint32_t* s = src + sx;
      const int done = WideRow(Wide, s, d, n, p.opacity);
      BlockRow<Lanes, Rule>(s + done, d + done, n - done, p.opacity);
    };
  }
#endif
  (void)level;
  return Blocks<Lanes, Rule>;
}

// Kind 22 at the level and opacity: the AVX-512 rows where they take the
// row, Normal22Row (which looks at the level itself) elsewhere.
TRowFn Normal22For(TSimdLevel level, int op) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  if (level == TSimdLevel::Avx512 && op == 255) {
    return [](const TBltParam32&, const uint32_t* src, int sx, uint32_t* d, int n) {
      if (static_cast<unsigned>(n) - 16u <= static_cast<unsigned>(kStoreAllUpTo - 16))
        return Normal22Avx512Row<true, true>(src + sx, d, n, 255);
      Normal22Row(src + sx, d, n, 255);
    };
  }
  if (level == TSimdLevel::Avx512) {
    return [](const TBltParam32& p, const uint32_t* src, int sx, uint32_t* d, int n) {
      if (n >= 16) return Normal22Avx512Row<false>(src + sx, d, n, p.opacity);
      Normal22Row(src + sx, d, n, p.opacity);
    };
  }
#endif
  (void)level;
  (void)op;
  return [](const TBltParam32& p, const uint32_t* src, int sx, uint32_t* d, int n) {
    Normal22Row(src + sx, d, n, p.opacity);
  };
}

}  // namespace

CPickedRow32<uint32_t> PickRow32To32(const TBltParam32& param) {
  const int op = param.opacity;
  using namespace BltKind;
  const auto row = [&param](TRowFn fn) { return CPickedRow32<uint32_t>(param, fn); };
  switch (param.kind) {
    case kCopy:
      return row([](const TBltParam32&, const uint32_t* src, int sx, uint32_t* d, int n) {
        CopyRow(src + sx, d, n);
      });
    case kAnd:
      return row([](const TBltParam32&, const uint32_t* src, int sx, uint32_t* d, int n) {
        Each(src + sx, d, n, [](uint32_t dp, uint32_t sp) { return dp & sp; });
      });
    case kOr:
      return row([](const TBltParam32&, const uint32_t* src, int sx, uint32_t* d, int n) {
        Each(src + sx, d, n, [](uint32_t dp, uint32_t sp) { return dp | sp; });
      });
    case kNormalKeep:
      return row(BlocksByOpacity<TNormal6, rules32::Normal6>(op));
    case kAddKeep:
      return row(Blocks<lanes::TKeep<lanes::TAddKeep>, rules32::AddKeep7>);
    case kMultiplyKeep:
      return row(WideThenBlocks<MultiplyKeepAvx512, lanes::TKeep<lanes::TMultiplyKeep>,
                                rules32::MultiplyKeep8>(SimdLevel()));
    case kOverlayKeep:
      return row(Blocks<lanes::TKeep<lanes::TModeKeep<lanes::TOverlay>>, rules32::OverlayKeep9>);
    case kScreenKeep:
      return row(Blocks<lanes::TKeep<lanes::TModeKeep<lanes::TScreen>>, rules32::ScreenKeep10>);
    case kInverseKeep:
      if (op == 0) return row(Nothing);
      return row(Blocks<lanes::TKeep<lanes::TInverseKeep>, rules32::Inverse11>);
    case kErase:
      // Cheaper than a test for a transparent block, which lowers by 0.
      return row(BlocksByOpacity<TErase, rules32::Erase17, false>(op));
    case kEraseOutside:
      // A transparent source erases here.
      return row(BlocksByOpacity<TEraseOutside, rules32::EraseOutside18, false>(op));
    case kColorKey:
      return row([](const TBltParam32& p, const uint32_t* src, int sx, uint32_t* d, int n) {
        const uint32_t key = p.key;
        Run(src + sx, d, n, p.opacity, [key](uint32_t dp, uint32_t sp, int o) {
          return sp != key ? BlendPixelOverOpaque(dp, sp, o) : dp;
        });
      });
    case kNormal:
      return row(Normal22For(SimdLevel(), op));
    case kMultiply:
      return row(WideThenBlocks<MultiplyOverAvx512, lanes::TModeOver<lanes::TMultiply>,
                                rules32::ModeOver<MultiplyPixelOver>>(SimdLevel()));
    case kAdd:
      return row(Blocks<lanes::TModeOver<lanes::TAdd>, rules32::ModeOver<AddPixelOver>>);
    case kOverlay:
      return row(Blocks<lanes::TModeOver<lanes::TOverlay>, rules32::ModeOver<OverlayPixelOver>>);
    case kScreen:
      return row(WideThenBlocks<ScreenOverAvx512, lanes::TModeOver<lanes::TScreen>,
                                rules32::ModeOver<ScreenPixelOver>>(SimdLevel()));
    case kInverse:
      if (op == 0) return row(Nothing);
      return row(Blocks<lanes::TInverseOver, rules32::Inverse27>);
    default:
      return row(Nothing);
  }
}

void CompositeRow32To32(const TBltParam32& param, const uint32_t* src, int sx, uint32_t* dst,
                        int dx, int count) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  // The rows of the layer compositor's tile blits (kind 22 at full opacity,
  // 16 to 128 pixels) at AVX-512 go first, past the fewest checks and with
  // nothing else here to make a frame: at 128 pixels a row is a few tens of
  // cycles, and each check before the loop a few per cent of them.
  if (param.kind == BltKind::kNormal && param.opacity == 255 &&
      static_cast<unsigned>(count) - 16u <= static_cast<unsigned>(kStoreAllUpTo - 16) &&
      cpulevel::g_level.load(std::memory_order_relaxed) == static_cast<int>(TSimdLevel::Avx512) &&
      src && dst) {
    return Normal22Avx512Row<true, true>(src + sx, dst + dx, count, 255);
  }
#endif
  if (src && dst && count > 0) PickRow32To32(param)(src, sx, dst, dx, count);
}

}  // namespace gesk
