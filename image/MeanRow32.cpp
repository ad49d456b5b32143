/*
 * Halves a pair of 32-bit pixel rows: each 2 x 2 block becomes one pixel whose colours are
 * weighted by alpha and whose alpha is the plain mean. MeanRow2x2 picks a vector path by processor
 * level; each path handles whole groups of blocks and leaves the rest to the scalar loop. Division
 * by the alpha sum is replaced by a multiplication with an entry of one shared table built at
 * compile time.
 */
#include "image/MeanRow32.h"

#include <array>

#include "base/CpuLevel.h"
#include "base/SimdIntrinsics.h"
#include "image/BlendPixel.h"

namespace gesk {
namespace {

// Entry s is 2^31 / s rounded up, for example 715827883 for s = 3. Rounding down would make exact
// quotients come out one too small: 3 x 715827882 is just below 2^31. Entry 0 stays 0, which the
// vector paths rely on for fully transparent blocks. The largest entry, 2^31 for s = 1, still fits
// an unsigned 32-bit value.
constexpr std::array<uint32_t, kMeanMaxSum + 1> MakeReciprocals() {
  std::array<uint32_t, kMeanMaxSum + 1> table{};
  for (int s = 1; s <= kMeanMaxSum; ++s)
    table[s] = static_cast<uint32_t>(((uint64_t{1} << 31) + s - 1) / s);
  return table;
}

// Aligned so a vector gather never splits a line more than it must.
alignas(64) constexpr std::array<uint32_t, kMeanMaxSum + 1> kReciprocals = MakeReciprocals();

// Weighting by alpha keeps the colour of transparent pixels out of the result. Two pixels of blue
// 200 and alpha 255 beside two of alpha 0 give sum = 510 and b = 102000, so blue stays 200 while
// alpha becomes 510 >> 2 = 127, rounded down.
inline uint32_t MeanOfBlock(uint32_t p0, uint32_t p1, uint32_t p2, uint32_t p3) {
  const uint32_t q[4] = {p0, p1, p2, p3};
  int sum = 0, b = 0, g = 0, r = 0;
  for (uint32_t x : q) {
    const int a = PixA(x);
    sum += a;
    b += PixB(x) * a;
    g += PixG(x) * a;
    r += PixR(x) * a;
  }
  if (sum == 0) return 0;
  return PackBGRA(MeanQuotient(b, sum), MeanQuotient(g, sum), MeanQuotient(r, sum), sum >> 2);
}

// Indices count from the start of the rows, so a vector path passes its own row pointers on
// unchanged and only says where it stopped.
void MeanRowScalar(const uint32_t* a, const uint32_t* b, uint32_t* out, int from, int count) {
  for (int i = from; i < count; ++i)
    out[i] = MeanOfBlock(a[2 * i], a[2 * i + 1], b[2 * i], b[2 * i + 1]);
}

// Every vector path works the same way, one block per 32-bit lane: the
// alpha sum s of the block, its reciprocal from the table, and per channel
// the weighted sum n (channel times alpha, each product below 2^16, so a
// 16-bit multiply of the lanes is exact) turned into (2n * reciprocal) >> 32,
// which is MeanQuotient. A block of alpha sum 0 has n = 0 and gives 0.

// --- SSE2: four blocks at a time ---

inline __m128i PairSums128(__m128i x, __m128i y) {
  // The float shuffle is used because it can take lanes from two registers; the casts change no
  // bits. It gathers lanes 0 and 2 of x and y, then lanes 1 and 3, so the sum is x0 + x1, x2 + x3,
  // y0 + y1, y2 + y3: four blocks in order.
  const __m128 fx = _mm_castsi128_ps(x), fy = _mm_castsi128_ps(y);
  return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0))),
                       _mm_castps_si128(_mm_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1))));
}

inline __m128i Channel128(__m128i p, int shift) {
  return _mm_and_si128(_mm_srli_epi32(p, shift), _mm_set1_epi32(0xFF));
}

// High halves of (2n * m) per lane, m given as the even lanes (m) and the
// odd lanes moved down (mOdd).
inline __m128i MulShift128(__m128i n, __m128i m, __m128i mOdd) {
  // The doubling cannot overflow: n is at most 4 x 255 x 255 = 260100. It moves the wanted bits
  // from a shift by 31 to one by 32, which is exactly the upper half of each 64-bit product.
  const __m128i n2 = _mm_add_epi32(n, n);
  const __m128i even = _mm_srli_epi64(_mm_mul_epu32(n2, m), 32);
  // The 32 x 32 multiply reads only the even lanes, so the odd ones are moved down first. Their
  // high halves then already lie in the odd lanes and need only the mask, not a shift.
  const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(n2, 32), mOdd);
  const __m128i highMask = _mm_set_epi32(-1, 0, -1, 0);
  return _mm_or_si128(even, _mm_and_si128(odd, highMask));
}

void MeanRowSse2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count) {
  int i = 0;
  // Four blocks take eight pixels from each row, hence two loads per row. The loads and the store
  // are unaligned, so the rows may start at any pixel.
  for (; i + 4 <= count; i += 4) {
    const uint32_t* pa = a + 2 * i;
    const uint32_t* pb = b + 2 * i;
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + 4));
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + 4));
    const __m128i aa0 = _mm_srli_epi32(a0, 24), aa1 = _mm_srli_epi32(a1, 24);
    const __m128i ab0 = _mm_srli_epi32(b0, 24), ab1 = _mm_srli_epi32(b1, 24);
    const __m128i sum = PairSums128(_mm_add_epi32(aa0, ab0), _mm_add_epi32(aa1, ab1));
    // SSE2 has no gather, so the sums go through memory to look up the table one by one. The
    // reciprocals are placed in lanes 0 and 2, the ones the multiply reads.
    alignas(16) uint32_t s[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(s), sum);
    const __m128i m = _mm_setr_epi32(static_cast<int>(kReciprocals[s[0]]), 0,
                                     static_cast<int>(kReciprocals[s[2]]), 0);
    const __m128i mOdd = _mm_setr_epi32(static_cast<int>(kReciprocals[s[1]]), 0,
                                        static_cast<int>(kReciprocals[s[3]]), 0);
    // The alpha sum is at most 1020, so a quarter of it fits the top byte. The colour bytes are
    // or-ed in below it.
    __m128i result = _mm_slli_epi32(_mm_srli_epi32(sum, 2), 24);
    for (int shift : {0, 8, 16}) {
      // The two rows are added as 32-bit lanes because two products can reach 130050, more than 16
      // bits hold.
      const __m128i n = PairSums128(_mm_add_epi32(_mm_mullo_epi16(Channel128(a0, shift), aa0),
                                                  _mm_mullo_epi16(Channel128(b0, shift), ab0)),
                                    _mm_add_epi32(_mm_mullo_epi16(Channel128(a1, shift), aa1),
                                                  _mm_mullo_epi16(Channel128(b1, shift), ab1)));
      result = _mm_or_si128(result, _mm_slli_epi32(MulShift128(n, m, mOdd), shift));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
  }
  // Finishes the up to three blocks left over, or the whole row when count is below 4.
  MeanRowScalar(a, b, out, i, count);
}

// --- AVX2: eight blocks at a time ---

__attribute__((target("avx2"))) inline __m256i PairSums256(__m256i x, __m256i y) {
  // The shuffles work within each 128-bit half, which is why the blocks do not come out in row
  // order.
  const __m256 fx = _mm256_castsi256_ps(x), fy = _mm256_castsi256_ps(y);
  return _mm256_add_epi32(_mm256_castps_si256(_mm256_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm256_castps_si256(_mm256_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1))));
}

__attribute__((target("avx2"))) inline __m256i Channel256(__m256i p, int shift) {
  return _mm256_and_si256(_mm256_srli_epi32(p, shift), _mm256_set1_epi32(0xFF));
}

__attribute__((target("avx2"))) inline __m256i MulShift256(__m256i n, __m256i m, __m256i mOdd) {
  const __m256i n2 = _mm256_add_epi32(n, n);
  const __m256i even = _mm256_srli_epi64(_mm256_mul_epu32(n2, m), 32);
  const __m256i odd = _mm256_mul_epu32(_mm256_srli_epi64(n2, 32), mOdd);
  // Takes the odd lanes from odd and the even lanes from even, doing the work of the mask and or
  // in the SSE2 form.
  return _mm256_blend_epi32(even, odd, 0xAA);
}

__attribute__((target("avx2"))) void MeanRowAvx2(const uint32_t* a, const uint32_t* b,
                                                 uint32_t* out, int count) {
  // The gather wants signed elements; the cast leaves the bit patterns alone, and the multiply
  // reads them as unsigned again.
  const int* table = reinterpret_cast<const int*>(kReciprocals.data());
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    const uint32_t* pa = a + 2 * i;
    const uint32_t* pb = b + 2 * i;
    const __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pa + 8));
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pb + 8));
    const __m256i aa0 = _mm256_srli_epi32(a0, 24), aa1 = _mm256_srli_epi32(a1, 24);
    const __m256i ab0 = _mm256_srli_epi32(b0, 24), ab1 = _mm256_srli_epi32(b1, 24);
    // Lanes come out as blocks 0 1 4 5 | 2 3 6 7; the store puts them back.
    const __m256i sum = PairSums256(_mm256_add_epi32(aa0, ab0), _mm256_add_epi32(aa1, ab1));
    const __m256i m = _mm256_i32gather_epi32(table, sum, 4);
    // m needs no masking: its odd lanes are ignored by the multiply, and this shift brings them
    // down for the odd blocks.
    const __m256i mOdd = _mm256_srli_epi64(m, 32);
    __m256i result = _mm256_slli_epi32(_mm256_srli_epi32(sum, 2), 24);
    for (int shift : {0, 8, 16}) {
      const __m256i n =
          PairSums256(_mm256_add_epi32(_mm256_mullo_epi16(Channel256(a0, shift), aa0),
                                       _mm256_mullo_epi16(Channel256(b0, shift), ab0)),
                      _mm256_add_epi32(_mm256_mullo_epi16(Channel256(a1, shift), aa1),
                                       _mm256_mullo_epi16(Channel256(b1, shift), ab1)));
      result = _mm256_or_si256(result, _mm256_slli_epi32(MulShift256(n, m, mOdd), shift));
    }
    // Sums and colours share the same lane order, so one exchange of the middle 64-bit pairs at
    // the end is enough: 0 1 | 4 5 | 2 3 | 6 7 becomes 0 to 7.
    result = _mm256_permute4x64_epi64(result, _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), result);
  }
  // Clean upper register halves, or the plain SSE code that runs next in the
  // engine pays for every instruction.
  _mm256_zeroupper();
  MeanRowScalar(a, b, out, i, count);
}

// --- AVX-512 (F and BW): sixteen blocks at a time ---

#define KV_AVX512 __attribute__((target("avx512f,avx512bw")))

KV_AVX512 inline __m512i PairSums512(__m512i x, __m512i y) {
  const __m512 fx = _mm512_castsi512_ps(x), fy = _mm512_castsi512_ps(y);
  return _mm512_add_epi32(_mm512_castps_si512(_mm512_shuffle_ps(fx, fy, _MM_SHUFFLE(2, 0, 2, 0))),
                          _mm512_castps_si512(_mm512_shuffle_ps(fx, fy, _MM_SHUFFLE(3, 1, 3, 1))));
}

KV_AVX512 inline __m512i Channel512(__m512i p, int shift) {
  return _mm512_and_si512(_mm512_srli_epi32(p, shift), _mm512_set1_epi32(0xFF));
}

KV_AVX512 inline __m512i MulShift512(__m512i n, __m512i m, __m512i mOdd) {
  const __m512i n2 = _mm512_add_epi32(n, n);
  const __m512i even = _mm512_srli_epi64(_mm512_mul_epu32(n2, m), 32);
  const __m512i odd = _mm512_mul_epu32(_mm512_srli_epi64(n2, 32), mOdd);
  // Each mask bit stands for one 32-bit lane; the set bits choose the odd lanes.
  return _mm512_mask_blend_epi32(0xAAAA, even, odd);
}

KV_AVX512 void MeanRowAvx512(const uint32_t* a, const uint32_t* b, uint32_t* out, int count) {
  const int* table = reinterpret_cast<const int*>(kReciprocals.data());
  // Within each 128-bit lane the blocks come out as 2k, 2k + 1, 8 + 2k,
  // 9 + 2k; this puts the pairs back in order.
  const __m512i order = _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const uint32_t* pa = a + 2 * i;
    const uint32_t* pb = b + 2 * i;
    const __m512i a0 = _mm512_loadu_si512(pa), a1 = _mm512_loadu_si512(pa + 16);
    const __m512i b0 = _mm512_loadu_si512(pb), b1 = _mm512_loadu_si512(pb + 16);
    const __m512i aa0 = _mm512_srli_epi32(a0, 24), aa1 = _mm512_srli_epi32(a1, 24);
    const __m512i ab0 = _mm512_srli_epi32(b0, 24), ab1 = _mm512_srli_epi32(b1, 24);
    const __m512i sum = PairSums512(_mm512_add_epi32(aa0, ab0), _mm512_add_epi32(aa1, ab1));
    // Unlike the AVX2 gather, this one takes the indices before the table; the scale of 4 is the
    // entry size in bytes.
    const __m512i m = _mm512_i32gather_epi32(sum, table, 4);
    const __m512i mOdd = _mm512_srli_epi64(m, 32);
    __m512i result = _mm512_slli_epi32(_mm512_srli_epi32(sum, 2), 24);
    for (int shift : {0, 8, 16}) {
      const __m512i n =
          PairSums512(_mm512_add_epi32(_mm512_mullo_epi16(Channel512(a0, shift), aa0),
                                       _mm512_mullo_epi16(Channel512(b0, shift), ab0)),
                      _mm512_add_epi32(_mm512_mullo_epi16(Channel512(a1, shift), aa1),
                                       _mm512_mullo_epi16(Channel512(b1, shift), ab1)));
      result = _mm512_or_si512(result, _mm512_slli_epi32(MulShift512(n, m, mOdd), shift));
    }
    result = _mm512_permutexvar_epi64(order, result);
    _mm512_storeu_si512(out + i, result);
  }
  // Also clears what the 512-bit work left above the low 128 bits, before the scalar code handles
  // up to fifteen blocks.
  _mm256_zeroupper();
  MeanRowScalar(a, b, out, i, count);
}

#undef KV_AVX512

}  // namespace

// Sums outside the table give 0, the same answer as a sum of 0.
uint32_t MeanReciprocal(int sum) { return sum >= 0 && sum <= kMeanMaxSum ? kReciprocals[sum] : 0; }

// Reads 2 x count pixels from each of a and b and writes count pixels to out.
void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      MeanRowAvx512(a, b, out, count);
      break;
    case TSimdLevel::Avx2:
      MeanRowAvx2(a, b, out, count);
      break;
    // Any other level takes the SSE2 path, which needs no special target setting.
    default:
      MeanRowSse2(a, b, out, count);
      break;
  }
}

}  // namespace gesk
