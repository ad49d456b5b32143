#pragma once

// div255 of simd:: (PixelSimd.h) on the AVX2 and AVX-512 widths: each 16-bit
// lane t up to 65279 becomes (t + 1 + ((t + 1) >> 8)) >> 8; one16 holds 1 in
// every 16-bit lane. For rows built for those levels only.

#if defined(__x86_64__)
#include "base/SimdIntrinsics.h"

namespace gesk {

__attribute__((target("avx2,avx512f,avx512bw"))) inline __m512i Div255x16(__m512i t,
                                                                         __m512i one16) {
  const __m512i u = _mm512_add_epi16(t, one16);
  return _mm512_srli_epi16(_mm512_add_epi16(u, _mm512_srli_epi16(u, 8)), 8);
}

__attribute__((target("avx2"))) inline __m256i Div255x8(__m256i t, __m256i one16) {
  const __m256i u = _mm256_add_epi16(t, one16);
  return _mm256_srli_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 8)), 8);
}

}  // namespace gesk
#endif
