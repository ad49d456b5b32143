#include "image/MeanRow32.h"

#include <initializer_list>

#include "image/BlendPixel.h"
#include "image/PixelSimd.h"

namespace gesk {
namespace {

#if defined(KV_PIXEL_SIMD)
using namespace simd;

// Per pixel, channel times alpha in a 32-bit lane; both below 256, so the
// 16-bit product is exact and the upper half stays 0.
inline V Weighted(V p, V alpha, int shift) { return _mm_mullo_epi16(Channel(p, shift), alpha); }

// Lanes 0 + 1, 2 + 3 of x, then of y: four block sums from eight pixels.
inline V PairSums(V x, V y) {
  const __m128 fx = _mm_castsi128_ps(x), fy = _mm_castsi128_ps(y);
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Four blocks from pixels 0..7 of the two rows.
inline V MeanOfFourBlocks(const uint32_t* a, const uint32_t* b) {
  const V a0 = Load4(a), a1 = Load4(a + 4), b0 = Load4(b), b1 = Load4(b + 4);
  const V aa0 = _mm_srli_epi32(a0, 24), aa1 = _mm_srli_epi32(a1, 24);
  const V ab0 = _mm_srli_epi32(b0, 24), ab1 = _mm_srli_epi32(b1, 24);
  const V sum = PairSums(_mm_add_epi32(aa0, ab0), _mm_add_epi32(aa1, ab1));
  // Divided as FloatQuotient does; a zero sum has zero numerators, which the
  // divisor 1 it becomes turns into the 0 it needs.
  const __m128 divisor = Divisor(sum);
  V out = _mm_slli_epi32(_mm_srli_epi32(sum, 2), 24);
  for (int shift : {0, 8, 16}) {
    const V n = PairSums(_mm_add_epi32(Weighted(a0, aa0, shift), Weighted(b0, ab0, shift)),
                         _mm_add_epi32(Weighted(a1, aa1, shift), Weighted(b1, ab1, shift)));
    const V q = Quotient(_mm_cvtepi32_ps(n), divisor);
    out = _mm_or_si128(out, _mm_slli_epi32(q, shift));
  }
  return out;
}
#endif

}  // namespace

void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  for (; i + 4 <= count; i += 4) Store4(out + i, MeanOfFourBlocks(a + 2 * i, b + 2 * i));
#endif
  for (; i < count; ++i) {
    const uint32_t block[4] = {a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1]};
    out[i] = MeanPixel2x2(block, 2);
  }
}

}  // namespace gesk
