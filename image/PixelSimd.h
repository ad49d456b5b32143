#pragma once

// Four 32-bit pixels at a time with SSE2 (always present on x86-64; a build
// may turn them off with KV_NO_PIXEL_SIMD to test the scalar code). Code
// using these keeps a scalar loop beside them for other targets and for the
// pixels a vector path does not take; KV_PIXEL_SIMD says whether they exist.
// Channels are widened to 16-bit lanes, where every product of two channel
// values and every mix of two such products stays below 65536.

#if defined(__SSE2__) && !defined(KV_NO_PIXEL_SIMD)
#define KV_PIXEL_SIMD 1
#include <emmintrin.h>

#include <cstdint>
#include <initializer_list>

namespace gesk::simd {

using V = __m128i;

inline V Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store4(uint32_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Splat32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
inline V Splat16(int v) { return _mm_set1_epi16(static_cast<short>(v)); }

constexpr uint32_t kAlphaBits = 0xFF000000u;

// One bit per pixel (bit i for pixel i): whether (p & mask) == want.
inline int Match4(V p, uint32_t mask, uint32_t want) {
  const V eq = _mm_cmpeq_epi32(_mm_and_si128(p, Splat32(mask)), Splat32(want));
  return _mm_movemask_ps(_mm_castsi128_ps(eq));
}

// Pixels 0, 1 (Lo) or 2, 3 (Hi) with one 16-bit lane per channel.
inline V Lo16(V p) { return _mm_unpacklo_epi8(p, _mm_setzero_si128()); }
inline V Hi16(V p) { return _mm_unpackhi_epi8(p, _mm_setzero_si128()); }
inline V Pack16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }

// The alpha lane of each pixel copied into its four lanes.
inline V SpreadAlpha16(V x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

// div255 per 16-bit lane, for t <= 65279.
inline V Div255(V t) {
  const V u = _mm_add_epi16(t, Splat16(1));
  return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
}

// div255(d * (255 - h) + s * h) per lane, channels and h in 0..255.
inline V MixDiv255(V d, V s, V h) {
  const V t =
      _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(Splat16(255), h)), _mm_mullo_epi16(s, h));
  return Div255(t);
}

// (s * b + d * (256 - b)) >> 8 per lane, channels in 0..255 and b in 0..255.
inline V MixShift8(V d, V s, V b) {
  const V t =
      _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(Splat16(256), b)), _mm_mullo_epi16(s, b));
  return _mm_srli_epi16(t, 8);
}

// Per pixel and channel div255(dc * (255 - h) + sc * h) with
// h = div255(sa * op) (h = sa when kFull, op being 255); the alpha byte of
// the result is meaningless.
template <bool kFull>
inline V MixBySourceAlpha(V d, V s, V op16) {
  V hl = SpreadAlpha16(Lo16(s)), hh = SpreadAlpha16(Hi16(s));
  if constexpr (!kFull) {
    hl = Div255(_mm_mullo_epi16(hl, op16));
    hh = Div255(_mm_mullo_epi16(hh, op16));
  }
  return Pack16(MixDiv255(Lo16(d), Lo16(s), hl), MixDiv255(Hi16(d), Hi16(s), hh));
}

// Bits of the colour from a, the alpha byte from b.
inline V ColourWithAlphaOf(V a, V b) {
  const V alpha = Splat32(kAlphaBits);
  return _mm_or_si128(_mm_andnot_si128(alpha, a), _mm_and_si128(alpha, b));
}

// All ones in pixel i where bit i of bits4 is set.
inline V LaneMask(int bits4) {
  const V lanes = _mm_setr_epi32(1, 2, 4, 8);
  return _mm_cmpeq_epi32(_mm_and_si128(Splat32(static_cast<uint32_t>(bits4)), lanes), lanes);
}

// a where mask is set, else b.
inline V Select(V mask, V a, V b) {
  return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
}

// Four bytes, each widened into the four 16-bit lanes of its pixel.
inline void SpreadBytes16(uint32_t bytes4, V& lo, V& hi) {
  const V w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes4)), _mm_setzero_si128());
  const V pairs = _mm_unpacklo_epi16(w, w);
  lo = _mm_unpacklo_epi32(pairs, pairs);
  hi = _mm_unpackhi_epi32(pairs, pairs);
}

// Channel (shift 0, 8 or 16) of each pixel in its 32-bit lane.
inline V Channel(V p, int shift) { return _mm_and_si128(_mm_srli_epi32(p, shift), Splat32(0xFF)); }

// A divisor of whole numbers as floats; a lane of 0 (whose quotient is not
// used, or has a dividend of 0) becomes 1 so it stays finite.
inline __m128 Divisor(V d) {
  return _mm_cvtepi32_ps(
      _mm_or_si128(d, _mm_and_si128(_mm_cmpeq_epi32(d, _mm_setzero_si128()), Splat32(1))));
}

// a * wa + b * wb for whole-number lanes and weights whose products and sum
// stay below 2^24, so every step is exact in floats.
inline __m128 WeightedSum(V a, __m128 wa, V b, __m128 wb) {
  return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(a), wa), _mm_mul_ps(_mm_cvtepi32_ps(b), wb));
}

// The truncated quotient of FloatQuotient, per lane.
inline V Quotient(__m128 n, __m128 d) { return _mm_cvttps_epi32(_mm_div_ps(n, d)); }

// BlendPixelOver(d, s, op) for four pixels whose targets have alphas 1..254,
// given t = sa * op per 32-bit lane: with h = div255(t), w = (255 - h) * da
// and f = w + t (255 times the new alpha, below 65536) each channel is the
// alpha-weighted mean (dc * w + sc * t) / f, a FloatQuotient; equal channels
// give back their value, as the rule has it. Lanes with other target alphas
// get values of no meaning.
inline V MeanOver(V dv, V sv, V t) {
  // One value per 32-bit lane, each below 65536, so 16-bit products serve.
  const V da = _mm_srli_epi32(dv, 24);
  const V w = _mm_mullo_epi16(_mm_sub_epi32(Splat32(255), Div255(t)), da);
  const V f = _mm_add_epi32(w, t);
  const __m128 wf = _mm_cvtepi32_ps(w), tf = _mm_cvtepi32_ps(t), ff = Divisor(f);
  V mean = _mm_slli_epi32(Div255(f), 24);
  for (int shift : {0, 8, 16}) {
    const V q = Quotient(WeightedSum(Channel(dv, shift), wf, Channel(sv, shift), tf), ff);
    mean = _mm_or_si128(mean, _mm_slli_epi32(q, shift));
  }
  return mean;
}

}  // namespace gesk::simd

#endif
