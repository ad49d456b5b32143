#include "filters/GaussLine.h"

// Before anything else that may bring the vector intrinsics (see there).
#include "base/SimdIntrinsics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/CpuLevel.h"
#include "filters/GaussReciprocal.h"
#include "filters/LaneTypes.h"

namespace gesk {

namespace {

// Largest 32 bpp term: alpha x weight x channel = 255 x 64 x 255. Up to this
// many samples the colour sums fit in 32 bits; wider kernels sum in 64 bits
// and give the same results.
constexpr int kMaxSamplesFor32BitSums = 0x7FFFFFFF / (255 * 64 * 255);

constexpr int BlendChannel(int a, int b, int m) {
  const int u = a * m + b * (255 - m) + 1;
  return ((u >> 8) + u) >> 8;
}

// Sixteen 32-bit lanes (TI32x16) are loaded and stored with memcpy inside
// the function they are used in only, so no vector crosses a call between
// differently built code.
//
// Each hot loop below is written once (an always-inlined body) and built for
// each vector level; the level base/CpuLevel chooses at the call, so a test
// can run every level the machine has.

// One plane of a line's sums: acc[i] = sum over k = -taps..taps of
// half[|k|] x centre[i + k], for i < count. The plane around the line is
// padded with zeros, so every centre[i + k] can be read. Sixteen pixels at a
// time keep their sums in registers while the taps run.
[[gnu::always_inline]] inline void ConvolvePlaneBody(const int32_t* centre, int count,
                                                     const int* half, int taps, int32_t* acc) {
  constexpr size_t kBytes = sizeof(TI32x16);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const int32_t* c = centre + i;
    TI32x16 s, lo, hi;
    std::memcpy(&s, c, kBytes);
    s *= half[0];
    for (int k = 1; k <= taps; ++k) {
      std::memcpy(&lo, c - k, kBytes);
      std::memcpy(&hi, c + k, kBytes);
      s += half[k] * (lo + hi);
    }
    std::memcpy(acc + i, &s, kBytes);
  }
  for (; i < count; ++i) {
    int32_t sum = half[0] * centre[i];
    for (int k = 1; k <= taps; ++k) sum += half[k] * (centre[i - k] + centre[i + k]);
    acc[i] = sum;
  }
}

// The same sums across lines: acc[i] = sum over k = -taps..taps of
// half[|k|] x rows[taps + k][i], for i < count, each row one plane of a
// row of the ring. Integer sums: their order does not change them.
[[gnu::always_inline]] inline void ConvolveRowsBody(const int32_t* const* rows, size_t offset,
                                                    int count, const int* half, int taps,
                                                    int32_t* acc) {
  constexpr size_t kBytes = sizeof(TI32x16);
  const int32_t* centre = rows[taps] + offset;
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    TI32x16 s, lo, hi;
    std::memcpy(&s, centre + i, kBytes);
    s *= half[0];
    for (int k = 1; k <= taps; ++k) {
      std::memcpy(&lo, rows[taps - k] + offset + i, kBytes);
      std::memcpy(&hi, rows[taps + k] + offset + i, kBytes);
      s += half[k] * (lo + hi);
    }
    std::memcpy(acc + i, &s, kBytes);
  }
  for (; i < count; ++i) {
    int32_t sum = half[0] * centre[i];
    for (int k = 1; k <= taps; ++k)
      sum += half[k] * (rows[taps - k][offset + i] + rows[taps + k][offset + i]);
    acc[i] = sum;
  }
}

// Integer quotient through double division: exact for these operands, whose
// quotients lie far from the next integer compared with a double's precision.
inline uint32_t Quotient(int64_t num, int64_t den) {
  return static_cast<uint32_t>(static_cast<double>(num) / static_cast<double>(den));
}

// The results of a run of pixels from their sums: colours = sum / sumA, alpha =
// sumA / sumW, all truncated. One reciprocal per pixel serves the three
// colours: the product is at most about 1e-13 off the true quotient, and a
// quotient that is not a whole number lies at least 1 / sumA (over 1e-7) below
// the next one, so adding 1e-9 before truncating gives exactly the integer
// quotient. A zero alpha sum has zero colour sums and gives 0.
// (Built for SSE2 and AVX2 only: with AVX-512, which has FMA, the compiler
// could fuse the product and the nudge into one rounding.)
[[gnu::always_inline]] inline void FinishPixels32Body(const int32_t* sa, const int32_t* sb,
                                                      const int32_t* sg, const int32_t* sr,
                                                      const int32_t* sw, int count, uint32_t* out) {
  constexpr double kNudge = 1e-9;
  for (int i = 0; i < count; ++i) {
    const double a = sa[i];
    const double inv = 1.0 / (a > 0 ? a : 1.0);
    const uint32_t b = static_cast<uint32_t>(sb[i] * inv + kNudge);
    const uint32_t g = static_cast<uint32_t>(sg[i] * inv + kNudge);
    const uint32_t r = static_cast<uint32_t>(sr[i] * inv + kNudge);
    const uint32_t alpha = static_cast<uint32_t>(a / sw[i] + kNudge);
    out[i] = (alpha << 24) | (r << 16) | (g << 8) | b;
  }
}

// The same quotients sixteen pixels at a time, where every alpha sum is
// below 2^22 (kernels of up to some hundred taps): each numerator times a
// float reciprocal of its divisor is within 1 of the integer quotient
// (numerator and reciprocal each carry a relative error of at most 2^-24, and
// no quotient exceeds 256), and one step on the remainder makes it exact.
// Returns the pixels done (the rest go through FinishPixels32Body).
constexpr int32_t kMaxFloatQuotientAlphaSum = 1 << 22;

[[gnu::always_inline]] inline TI32x16 FloatQuotient16(TI32x16 n, TI32x16 d) {
  const TF32x16 inv = 1.0f / __builtin_convertvector(d, TF32x16);
  TI32x16 q = __builtin_convertvector(__builtin_convertvector(n, TF32x16) * inv, TI32x16);
  const TI32x16 r = n - q * d;
  return q - (r >= d) + (r < 0);  // a true comparison is -1
}

[[gnu::always_inline]] inline int FinishPixels32FastBody(const int32_t* sa, const int32_t* sb,
                                                         const int32_t* sg, const int32_t* sr,
                                                         const int32_t* sw, int count,
                                                         uint32_t* out) {
  constexpr size_t kBytes = sizeof(TI32x16);
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    TI32x16 a, b, g, r, w;
    std::memcpy(&a, sa + i, kBytes);
    std::memcpy(&b, sb + i, kBytes);
    std::memcpy(&g, sg + i, kBytes);
    std::memcpy(&r, sr + i, kBytes);
    std::memcpy(&w, sw + i, kBytes);
    // A zero alpha sum has zero colour sums: any divisor gives 0.
    const TI32x16 divisor = a == 0 ? TI32x16{} + 1 : a;
    const TI32x16 px = FloatQuotient16(a, w) << 24 | FloatQuotient16(r, divisor) << 16 |
                       FloatQuotient16(g, divisor) << 8 | FloatQuotient16(b, divisor);
    std::memcpy(out + i, &px, kBytes);
  }
  return i;
}

// An opaque run: every alpha sum is 255 x the run's one weight sum w, so
// alpha comes out 255 and each colour is sum / (255 w), divided through the
// reciprocal of 255 w (see GaussReciprocal.h).
[[gnu::always_inline]] inline void FinishOpaque32Body(const int32_t* sb, const int32_t* sg,
                                                      const int32_t* sr, int count, TReciprocal rec,
                                                      uint32_t* out) {
  const uint64_t m = rec.factor;
  const int shift = rec.shift;
  for (int i = 0; i < count; ++i) {
    const uint32_t b = uint32_t((uint64_t(uint32_t(sb[i])) * m) >> shift);
    const uint32_t g = uint32_t((uint64_t(uint32_t(sg[i])) * m) >> shift);
    const uint32_t r = uint32_t((uint64_t(uint32_t(sr[i])) * m) >> shift);
    out[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

// A row of 32 bpp pixels as four planes of width values, `stride` apart:
// alpha, then alpha times blue, green and red, each value ^ flip (0, or
// 0x8000 for the 16-bit values of ConvolvePairs).
template <class T>
[[gnu::always_inline]] inline void ExpandRow32Body(const uint32_t* px, int width, size_t stride,
                                                   T* planes, uint32_t flip) {
  T* __restrict pa = planes;
  T* __restrict pb = planes + stride;
  T* __restrict pg = planes + 2 * stride;
  T* __restrict pr = planes + 3 * stride;
  for (int x = 0; x < width; ++x) {
    const uint32_t v = px[x];
    const uint32_t a = v >> 24;
    pa[x] = static_cast<T>(a ^ flip);
    pb[x] = static_cast<T>((a * (v & 0xFF)) ^ flip);
    pg[x] = static_cast<T>((a * ((v >> 8) & 0xFF)) ^ flip);
    pr[x] = static_cast<T>((a * ((v >> 16) & 0xFF)) ^ flip);
  }
}

// out[i] = lo[i] in the low half, hi[i] in the high one.
[[gnu::always_inline]] inline void PairUpBody(const uint16_t* lo, const uint16_t* hi, int count,
                                              uint32_t* __restrict out) {
  for (int i = 0; i < count; ++i) out[i] = uint32_t(lo[i]) | uint32_t(hi[i]) << 16;
}

// 8 bpp: every weight sum of the run is d.
[[gnu::always_inline]] inline void FinishPlain8Body(const int32_t* sv, int count, TReciprocal rec,
                                                    uint8_t* out) {
  const uint64_t m = rec.factor;
  const int shift = rec.shift;
  for (int i = 0; i < count; ++i) out[i] = uint8_t((uint64_t(uint32_t(sv[i])) * m) >> shift);
}

#define KV_GAUSS_LEVELS(name, body, params, args)                                     \
  __attribute__((target("avx512f,avx512bw"))) void name##Avx512 params { body args; } \
  __attribute__((target("avx2"))) void name##Avx2 params { body args; }               \
  void name##Sse2 params { body args; }

KV_GAUSS_LEVELS(ConvolvePlane, ConvolvePlaneBody,
                (const int32_t* centre, int count, const int* half, int taps, int32_t* acc),
                (centre, count, half, taps, acc))
KV_GAUSS_LEVELS(ConvolveRows, ConvolveRowsBody,
                (const int32_t* const* rows, size_t offset, int count, const int* half, int taps,
                 int32_t* acc),
                (rows, offset, count, half, taps, acc))
KV_GAUSS_LEVELS(FinishOpaque32, FinishOpaque32Body,
                (const int32_t* sb, const int32_t* sg, const int32_t* sr, int count,
                 TReciprocal rec, uint32_t* out),
                (sb, sg, sr, count, rec, out))
KV_GAUSS_LEVELS(ExpandRow32, ExpandRow32Body,
                (const uint32_t* px, int width, size_t stride, int32_t* planes),
                (px, width, stride, planes, 0u))
KV_GAUSS_LEVELS(ExpandWords32, ExpandRow32Body,
                (const uint32_t* px, int width, size_t stride, uint16_t* planes),
                (px, width, stride, planes, 0x8000u))
KV_GAUSS_LEVELS(PairUp, PairUpBody,
                (const uint16_t* lo, const uint16_t* hi, int count, uint32_t* out),
                (lo, hi, count, out))
KV_GAUSS_LEVELS(FinishPlain8, FinishPlain8Body,
                (const int32_t* sv, int count, TReciprocal rec, uint8_t* out),
                (sv, count, rec, out))
#undef KV_GAUSS_LEVELS

// What FinishPixels32 chooses its way by, in loops the vector levels build:
// not 0 where a pixel's weight sum is not w or its alpha sum not full, and
// the largest alpha sum.
[[gnu::always_inline]] inline int RunDiffersBody(const int32_t* sa, const int32_t* sw, int count,
                                                 int32_t w, int32_t full) {
  int32_t differ = 0;
  for (int i = 0; i < count; ++i) differ |= (sw[i] ^ w) | (sa[i] ^ full);
  return differ;
}
[[gnu::always_inline]] inline int LargestBody(const int32_t* v, int count) {
  int32_t most = 0;
  for (int i = 0; i < count; ++i) most = std::max(most, v[i]);
  return most;
}

#define KV_GAUSS_LEVELS_INT(name, body, params, args)                                       \
  __attribute__((target("avx512f,avx512bw"))) int name##Avx512 params { return body args; } \
  __attribute__((target("avx2"))) int name##Avx2 params { return body args; }               \
  int name##Sse2 params { return body args; }
KV_GAUSS_LEVELS_INT(FinishPixels32Fast, FinishPixels32FastBody,
                    (const int32_t* sa, const int32_t* sb, const int32_t* sg, const int32_t* sr,
                     const int32_t* sw, int count, uint32_t* out),
                    (sa, sb, sg, sr, sw, count, out))
KV_GAUSS_LEVELS_INT(RunDiffers, RunDiffersBody,
                    (const int32_t* sa, const int32_t* sw, int count, int32_t w, int32_t full),
                    (sa, sw, count, w, full))
KV_GAUSS_LEVELS_INT(Largest, LargestBody, (const int32_t* v, int count), (v, count))
#undef KV_GAUSS_LEVELS_INT

__attribute__((target("avx2"))) void FinishPixels32Avx2(const int32_t* sa, const int32_t* sb,
                                                        const int32_t* sg, const int32_t* sr,
                                                        const int32_t* sw, int count,
                                                        uint32_t* out) {
  FinishPixels32Body(sa, sb, sg, sr, sw, count, out);
}
void FinishPixels32Sse2(const int32_t* sa, const int32_t* sb, const int32_t* sg, const int32_t* sr,
                        const int32_t* sw, int count, uint32_t* out) {
  FinishPixels32Body(sa, sb, sg, sr, sw, count, out);
}

void ConvolvePlane(const int32_t* centre, int count, const int* half, int taps, int32_t* acc) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return ConvolvePlaneAvx512(centre, count, half, taps, acc);
    case TSimdLevel::Avx2:
      return ConvolvePlaneAvx2(centre, count, half, taps, acc);
    case TSimdLevel::Sse2:
      break;
  }
  ConvolvePlaneSse2(centre, count, half, taps, acc);
}

void ConvolveRows(const int32_t* const* rows, size_t offset, int count, const int* half, int taps,
                  int32_t* acc) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return ConvolveRowsAvx512(rows, offset, count, half, taps, acc);
    case TSimdLevel::Avx2:
      return ConvolveRowsAvx2(rows, offset, count, half, taps, acc);
    case TSimdLevel::Sse2:
      break;
  }
  ConvolveRowsSse2(rows, offset, count, half, taps, acc);
}

// The largest weight sum whose opaque colour sums (up to 255 x 255 x w)
// leave a 30-bit numerator for TReciprocal.
constexpr int32_t kMaxOpaqueWeightSum = (1 << 30) / (255 * 255);

// The results of a run of pixels from their sums (see FinishPixels32Body);
// a run whose pixels all have one weight sum and full alpha takes the
// reciprocal instead of a division per pixel, with the same results.
void FinishPixels32(const int32_t* sa, const int32_t* sb, const int32_t* sg, const int32_t* sr,
                    const int32_t* sw, int count, uint32_t* out) {
  const TSimdLevel level = SimdLevel();
  if (count > 0 && sw[0] > 0 && sw[0] <= kMaxOpaqueWeightSum) {
    const int32_t w = sw[0], full = 255 * sw[0];
    int differ = 0;
    switch (level) {
      case TSimdLevel::Avx512:
        differ = RunDiffersAvx512(sa, sw, count, w, full);
        break;
      case TSimdLevel::Avx2:
        differ = RunDiffersAvx2(sa, sw, count, w, full);
        break;
      case TSimdLevel::Sse2:
        differ = RunDiffersSse2(sa, sw, count, w, full);
        break;
    }
    TReciprocal rec;
    if (differ == 0 && rec.Make(uint32_t(full), NumeratorBits(uint64_t(full) * 255))) {
      switch (level) {
        case TSimdLevel::Avx512:
          return FinishOpaque32Avx512(sb, sg, sr, count, rec, out);
        case TSimdLevel::Avx2:
          return FinishOpaque32Avx2(sb, sg, sr, count, rec, out);
        case TSimdLevel::Sse2:
          return FinishOpaque32Sse2(sb, sg, sr, count, rec, out);
      }
    }
  }
  int done = 0;
  switch (level) {
    case TSimdLevel::Avx512:
      if (LargestAvx512(sa, count) < kMaxFloatQuotientAlphaSum)
        done = FinishPixels32FastAvx512(sa, sb, sg, sr, sw, count, out);
      break;
    case TSimdLevel::Avx2:
      if (LargestAvx2(sa, count) < kMaxFloatQuotientAlphaSum)
        done = FinishPixels32FastAvx2(sa, sb, sg, sr, sw, count, out);
      break;
    case TSimdLevel::Sse2:
      if (LargestSse2(sa, count) < kMaxFloatQuotientAlphaSum)
        done = FinishPixels32FastSse2(sa, sb, sg, sr, sw, count, out);
      break;
  }
  sa += done, sb += done, sg += done, sr += done, sw += done, out += done, count -= done;
  if (level == TSimdLevel::Sse2) {
    FinishPixels32Sse2(sa, sb, sg, sr, sw, count, out);
  } else {
    FinishPixels32Avx2(sa, sb, sg, sr, sw, count, out);
  }
}

void ExpandRow32(const uint32_t* px, int width, size_t stride, int32_t* planes) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return ExpandRow32Avx512(px, width, stride, planes);
    case TSimdLevel::Avx2:
      return ExpandRow32Avx2(px, width, stride, planes);
    case TSimdLevel::Sse2:
      break;
  }
  ExpandRow32Sse2(px, width, stride, planes);
}

// 8 bpp results of a run whose weight sums are all d: sum / d through the
// reciprocal.
void FinishPlain8(const int32_t* sv, int count, int32_t d, uint8_t* out) {
  TReciprocal rec;
  if (d <= 0 || !rec.Make(uint32_t(d), NumeratorBits(uint64_t(d) * 255))) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(Quotient(sv[i], d));
    return;
  }
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return FinishPlain8Avx512(sv, count, rec, out);
    case TSimdLevel::Avx2:
      return FinishPlain8Avx2(sv, count, rec, out);
    case TSimdLevel::Sse2:
      break;
  }
  FinishPlain8Sse2(sv, count, rec, out);
}

// The 32 bpp sums by pairs of taps. Each plane value t (alpha, or alpha
// times a colour: 0 .. 65025) is held as the 16-bit t ^ 0x8000, which read
// as signed is t - 32768; two neighbours (two pixels of a row, or the same
// pixel of two rows) share one 32-bit lane, the first in the low half, and
// one multiply-add instruction weighs both. With the weights of the taps
// k = -taps .. taps taken two by two (the last pair's high weight 0):
//   sum over k of w_k t_k = sum over pairs of (w t' + w' t'') + 32768 W,
// W the sum of all the weights. The sums start at 32768 W, and each pair
// adds w (t - 32768) + w' (t'' - 32768) (at most 2 x 64 x 32768 either way):
// every partial sum is 32768 times the weights not yet added plus the
// weighted values added, between 0 and 65025 W, which for W up to
// kMaxPairWeightSum is below 2^31. So no step overflows and each sum is the
// same integer the 32-bit sums give; integer sums do not depend on their
// order.
constexpr int32_t kMaxPairWeightSum = 0x7FFFFFFF / 65025;

[[gnu::always_inline]] inline int32_t PairProduct(uint32_t v, uint32_t w) {
  return int32_t(int16_t(uint16_t(v))) * int16_t(uint16_t(w)) +
         int32_t(int16_t(uint16_t(v >> 16))) * int16_t(uint16_t(w >> 16));
}

// acc[i] = bias + sum over j < pairs of the pair products of rows[j][offset + i]
// with weights[j], for i < count.
void ConvolvePairsTail(const uint32_t* const* rows, size_t offset, int from, int count,
                       const uint32_t* weights, int pairs, int32_t bias, int32_t* acc) {
  for (int i = from; i < count; ++i) {
    int32_t sum = bias;
    for (int j = 0; j < pairs; ++j) sum += PairProduct(rows[j][offset + size_t(i)], weights[j]);
    acc[i] = sum;
  }
}

// The same with the level's multiply-add, eight registers of lanes at a
// time (each row pointer and weight is read once for all eight), then one.
#define KV_CONVOLVE_PAIRS(name, target, V, lanes, set1, load, madd, add, store)                    \
  target void name(const uint32_t* const* rows, size_t offset, int count, const uint32_t* weights, \
                   int pairs, int32_t bias, int32_t* acc) {                                        \
    constexpr int kRegs = 8;                                                                       \
    int i = 0;                                                                                     \
    for (; i + kRegs * (lanes) <= count; i += kRegs * (lanes)) {                                   \
      V s[kRegs];                                                                                  \
      for (int k = 0; k < kRegs; ++k) s[k] = set1(bias);                                           \
      for (int j = 0; j < pairs; ++j) {                                                            \
        const uint32_t* r = rows[j] + offset + i;                                                  \
        const V w = set1(int32_t(weights[j]));                                                     \
        for (int k = 0; k < kRegs; ++k)                                                            \
          s[k] = add(s[k], madd(load((const V*)(r + k * (lanes))), w));                            \
      }                                                                                            \
      for (int k = 0; k < kRegs; ++k) store((V*)(acc + i + k * (lanes)), s[k]);                    \
    }                                                                                              \
    for (; i + (lanes) <= count; i += (lanes)) {                                                   \
      V s = set1(bias);                                                                            \
      for (int j = 0; j < pairs; ++j)                                                              \
        s = add(s, madd(load((const V*)(rows[j] + offset + i)), set1(int32_t(weights[j]))));       \
      store((V*)(acc + i), s);                                                                     \
    }                                                                                              \
    ConvolvePairsTail(rows, offset, i, count, weights, pairs, bias, acc);                          \
  }
KV_CONVOLVE_PAIRS(ConvolvePairsAvx512, __attribute__((target("avx512f,avx512bw"))), __m512i, 16,
                  _mm512_set1_epi32, _mm512_loadu_si512, _mm512_madd_epi16, _mm512_add_epi32,
                  _mm512_storeu_si512)
KV_CONVOLVE_PAIRS(ConvolvePairsAvx2, __attribute__((target("avx2"))), __m256i, 8, _mm256_set1_epi32,
                  _mm256_loadu_si256, _mm256_madd_epi16, _mm256_add_epi32, _mm256_storeu_si256)
KV_CONVOLVE_PAIRS(ConvolvePairsSse2, , __m128i, 4, _mm_set1_epi32, _mm_loadu_si128, _mm_madd_epi16,
                  _mm_add_epi32, _mm_storeu_si128)
#undef KV_CONVOLVE_PAIRS

// Calls the build of a loop for the level base/CpuLevel chooses.
template <class Avx512, class Avx2, class Sse2, class... Args>
void AtLevel(Avx512 avx512, Avx2 avx2, Sse2 sse2, Args... args) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return avx512(args...);
    case TSimdLevel::Avx2:
      return avx2(args...);
    case TSimdLevel::Sse2:
      break;
  }
  sse2(args...);
}

void ConvolvePairs(const uint32_t* const* rows, size_t offset, int count, const uint32_t* weights,
                   int pairs, int32_t bias, int32_t* acc) {
  AtLevel(ConvolvePairsAvx512, ConvolvePairsAvx2, ConvolvePairsSse2, rows, offset, count, weights,
          pairs, bias, acc);
}
void ExpandWords32(const uint32_t* px, int width, size_t stride, uint16_t* planes) {
  AtLevel(ExpandWords32Avx512, ExpandWords32Avx2, ExpandWords32Sse2, px, width, stride, planes);
}
void PairUp(const uint16_t* lo, const uint16_t* hi, int count, uint32_t* out) {
  AtLevel(PairUpAvx512, PairUpAvx2, PairUpSse2, lo, hi, count, out);
}

constexpr int kChunk = 256;

}  // namespace

CGaussLine::TWindow CGaussLine::Window(int x, int len) const {
  const int n = kernel_.n;
  TWindow win;
  win.lo = std::max(0, x - n);
  win.count = std::min(len - 1, x + n) - win.lo + 1;
  win.first = win.lo - x + n;
  return win;
}

int CGaussLine::WeightSum(int x, int len) const {
  const TWindow win = Window(x, len);
  return prefix_[win.first + win.count] - prefix_[win.first];
}

void CGaussLine::PrepareWeightSums(int len) {
  if (static_cast<int>(weightSums_.size()) == len) return;  // every line of a pass has one length
  weightSums_.resize(len);
  for (int x = 0; x < len; ++x) weightSums_[x] = WeightSum(x, len);
}

// Only the padding is cleared: the callers fill every plane's len middle
// values themselves.
void CGaussLine::PreparePlanes(int len, int planes) {
  const int n = kernel_.n;
  planeStride_ = len + 2 * n;
  const size_t size = static_cast<size_t>(planeStride_) * planes;
  if (planes_.size() < size) planes_.resize(size);
  for (int p = 0; p < planes; ++p) {
    int32_t* plane = planes_.data() + static_cast<size_t>(p) * planeStride_;
    std::fill_n(plane, n, 0);
    std::fill_n(plane + n + len, n, 0);
  }
}

void CGaussLine::Blur32Unmasked(const uint32_t* in, int len, uint32_t* out) {
  if (byPairs_) {
    Blur32ByPairs(in, len, out);
    return;
  }
  const int n = kernel_.n;
  PreparePlanes(len, 4);
  int32_t* pa = planes_.data();
  int32_t* pb = pa + planeStride_;
  int32_t* pg = pb + planeStride_;
  int32_t* pr = pg + planeStride_;
  gesk::ExpandRow32(in, len, size_t(planeStride_), pa + n);
  PrepareWeightSums(len);
  int32_t sa[kChunk], sb[kChunk], sg[kChunk], sr[kChunk];
  const int* half = kernel_.half.data();
  for (int first = 0; first < len; first += kChunk) {
    const int count = std::min(kChunk, len - first);
    ConvolvePlane(pa + first + n, count, half, taps_, sa);
    ConvolvePlane(pb + first + n, count, half, taps_, sb);
    ConvolvePlane(pg + first + n, count, half, taps_, sg);
    ConvolvePlane(pr + first + n, count, half, taps_, sr);
    FinishPixels32(sa, sb, sg, sr, weightSums_.data() + first, count, out + first);
  }
}

// The planes of the line, with taps zeros (as offset values) before it and
// taps + 1 after, paired with their right-hand neighbours: the pairs of taps
// of pixel i start at pair i + 2 j of each plane.
void CGaussLine::Blur32ByPairs(const uint32_t* in, int len, uint32_t* out) {
  const int taps = taps_, pairs = taps + 1;
  const size_t stride = size_t(len) + 2 * size_t(taps) + 1;
  words_.resize(4 * stride);
  pairs_.resize(4 * stride);
  for (int p = 0; p < 4; ++p) {
    uint16_t* plane = words_.data() + p * stride;
    std::fill_n(plane, taps, uint16_t{0x8000});
    std::fill_n(plane + taps + len, taps + 1, uint16_t{0x8000});
  }
  gesk::ExpandWords32(in, len, stride, words_.data() + taps);
  // Each plane's last pair reaches into the next plane; no pixel reads it.
  PairUp(words_.data(), words_.data() + 1, int(4 * stride - 1), pairs_.data());
  pairRows_.resize(size_t(4) * pairs);
  for (int p = 0; p < 4; ++p)
    for (int j = 0; j < pairs; ++j)
      pairRows_[size_t(p * pairs + j)] = pairs_.data() + p * stride + 2 * j;
  PrepareWeightSums(len);
  int32_t sums[4][kChunk];
  for (int first = 0; first < len; first += kChunk) {
    const int count = std::min(kChunk, len - first);
    for (int p = 0; p < 4; ++p)
      ConvolvePairs(pairRows_.data() + p * pairs, size_t(first), count, pairWeights_.data(), pairs,
                    pairBias_, sums[p]);
    FinishPixels32(sums[0], sums[1], sums[2], sums[3], weightSums_.data() + first, count,
                   out + first);
  }
}

void CGaussLine::Blur8Unmasked(const uint8_t* in, int len, uint8_t* out) {
  const int n = kernel_.n;
  PreparePlanes(len, 1);
  PrepareWeightSums(len);
  int32_t* pv = planes_.data();
  for (int i = 0; i < len; ++i) pv[n + i] = in[i];
  int32_t sv[kChunk];
  const int* half = kernel_.half.data();
  for (int first = 0; first < len; first += kChunk) {
    const int count = std::min(kChunk, len - first);
    ConvolvePlane(pv + first + n, count, half, taps_, sv);
    const int32_t* ws = weightSums_.data() + first;
    if (std::all_of(ws, ws + count, [&](int32_t v) { return v == ws[0]; })) {
      FinishPlain8(sv, count, ws[0], out + first);
      continue;
    }
    for (int i = 0; i < count; ++i) out[first + i] = static_cast<uint8_t>(Quotient(sv[i], ws[i]));
  }
}

CGaussLine::CGaussLine(double sigma) : kernel_(MakeGaussKernel(sigma)) {
  // The outermost weights may truncate to 0; the convolution leaves them out.
  taps_ = kernel_.n;
  while (taps_ > 0 && kernel_.half[taps_] == 0) --taps_;
  prefix_.resize(kernel_.full.size() + 1);
  prefix_[0] = 0;
  for (size_t j = 0; j < kernel_.full.size(); ++j) prefix_[j + 1] = prefix_[j] + kernel_.full[j];
  const int32_t total = prefix_.back();
  byPairs_ = total <= kMaxPairWeightSum;
  if (byPairs_) {
    pairBias_ = 32768 * total;
    pairWeights_.resize(size_t(taps_) + 1);
    for (int j = 0; j <= taps_; ++j) {
      const int lo = std::abs(2 * j - taps_), hi = std::abs(2 * j + 1 - taps_);
      pairWeights_[size_t(j)] = uint32_t(kernel_.half[size_t(lo)]) |
                                uint32_t(hi <= taps_ ? kernel_.half[size_t(hi)] : 0) << 16;
    }
  }
}

void CGaussLine::Blur32(const uint32_t* in, const uint8_t* mask, int len, uint32_t* out) {
  // A single sample's mean is the sample, whatever its weight; scaled by a
  // faint mask (below 4) that weight would truncate to 0 and lose the pixel.
  if (kernel_.n == 0) mask = nullptr;
  const int samples = std::min(2 * kernel_.n + 1, len);
  if (mask == nullptr && samples <= kMaxSamplesFor32BitSums) {
    Blur32Unmasked(in, len, out);
    return;
  }
  terms_.resize(static_cast<size_t>(len) * 4);
  int32_t* t = terms_.data();
  for (int i = 0; i < len; ++i, t += 4) {
    const uint32_t p = in[i];
    const int32_t a = static_cast<int32_t>(p >> 24);
    t[0] = a;
    t[1] = a * static_cast<int32_t>(p & 0xFF);
    t[2] = a * static_cast<int32_t>((p >> 8) & 0xFF);
    t[3] = a * static_cast<int32_t>((p >> 16) & 0xFF);
  }
  if (samples <= kMaxSamplesFor32BitSums) {
    Blur32With<int32_t>(mask, len, out);
  } else {
    Blur32With<int64_t>(mask, len, out);
  }
}

template <class Sum>
void CGaussLine::Blur32With(const uint8_t* mask, int len, uint32_t* out) {
  const int32_t* terms = terms_.data();
  for (int x = 0; x < len; ++x) {
    const TWindow win = Window(x, len);
    const int* w = kernel_.full.data() + win.first;
    const int32_t* q = terms + static_cast<size_t>(win.lo) * 4;
    Sum sumW = 0, sumA = 0, sumB = 0, sumG = 0, sumR = 0;
    for (int i = 0; i < win.count; ++i) {
      const Sum v = mask ? static_cast<unsigned>(w[i] * mask[win.lo + i]) / 255u : w[i];
      sumW += v;
      sumA += v * q[4 * i];
      sumB += v * q[4 * i + 1];
      sumG += v * q[4 * i + 2];
      sumR += v * q[4 * i + 3];
    }
    if (sumA == 0) {
      out[x] = 0;
      continue;
    }
    const uint32_t b = static_cast<uint32_t>(sumB / sumA);
    const uint32_t g = static_cast<uint32_t>(sumG / sumA);
    const uint32_t r = static_cast<uint32_t>(sumR / sumA);
    const uint32_t a = static_cast<uint32_t>(sumA / sumW);
    out[x] = (a << 24) | (r << 16) | (g << 8) | b;
  }
}

void CGaussLine::Blur8(const uint8_t* in, const uint8_t* mask, int len, uint8_t* out) {
  // 64 x 255 per sample: 32-bit sums hold every kernel up to kMaxGaussHalfWidth.
  static_assert((2 * kMaxGaussHalfWidth + 1) * 64LL * 255 <= 0x7FFFFFFF);
  if (mask == nullptr || kernel_.n == 0) {  // see Blur32
    Blur8Unmasked(in, len, out);
    return;
  }
  for (int x = 0; x < len; ++x) {
    const TWindow win = Window(x, len);
    const int* w = kernel_.full.data() + win.first;
    int32_t sumW = 0, sum = 0;
    for (int i = 0; i < win.count; ++i) {
      const int32_t v = static_cast<unsigned>(w[i] * mask[win.lo + i]) / 255u;
      sumW += v;
      sum += v * in[win.lo + i];
    }
    out[x] = sum == 0 ? 0 : static_cast<uint8_t>(sum / sumW);
  }
}

bool CGaussLine::ColumnsInOneWord(int len) const {
  return std::min(2 * kernel_.n + 1, len) <= kMaxSamplesFor32BitSums;
}

namespace {

// The ring of BlurColumns: the rows within taps of the current one, each
// `planes` planes of width values; rows outside the line read as zeros.
class CRowRing {
 public:
  CRowRing(std::vector<int32_t>& store, int len, int width, int planes, int taps)
      : len_(len), rowSize_(size_t(width) * planes), slots_(2 * taps + 1) {
    store.resize(rowSize_ * (slots_ + 1));
    zero_ = store.data() + rowSize_ * slots_;
    std::fill_n(zero_, rowSize_, 0);
    base_ = store.data();
  }
  int32_t* Slot(int i) { return base_ + rowSize_ * size_t(i % slots_); }
  // Rows y - taps .. y + taps in order, with one division for all.
  void Window(int y, int taps, const int32_t** rows) const {
    int slot = ((y - taps) % slots_ + slots_) % slots_;
    for (int i = y - taps; i <= y + taps; ++i) {
      *rows++ = i < 0 || i >= len_ ? zero_ : base_ + rowSize_ * size_t(slot);
      if (++slot == slots_) slot = 0;
    }
  }

 private:
  int len_;
  size_t rowSize_;
  int slots_;
  int32_t* base_;
  int32_t* zero_;
};

}  // namespace

namespace {

// Columns blurred together: as many as keep the ring of rows (2 taps + 1
// rows of `bytes` per column) within the first-level cache, in steps of
// sixteen, at least sixteen.
int BandWidth(int width, int taps, int bytes) {
  constexpr int kRingBytes = 32 * 1024;
  int band = kRingBytes / ((2 * taps + 1) * bytes) / 16 * 16;
  band = std::clamp(band, 16, 128);
  return std::min(band, width);
}

}  // namespace

void CGaussLine::BlurColumns32(int len, int width, const TRowIn<uint32_t>& row,
                               const TRowOut<uint32_t>& put) {
  if (byPairs_) {
    BlurColumns32ByPairs(len, width, row, put);
    return;
  }
  PrepareWeightSums(len);
  const int taps = taps_;
  const int band = BandWidth(width, taps, 16);
  rowSums_.resize(size_t(band) * 5);
  std::vector<const int32_t*> rows(size_t(2 * taps + 1));
  std::vector<uint32_t> out(static_cast<size_t>(band));
  const int* half = kernel_.half.data();
  for (int x0 = 0; x0 < width; x0 += band) {
    const int w = std::min(band, width - x0);
    CRowRing ring(ring_, len, w, 4, taps);
    const auto expand = [&](int i) {
      int32_t* d = ring.Slot(i);
      const uint32_t* p = row(i);
      if (p == nullptr) {
        std::fill_n(d, size_t(w) * 4, 0);
        return;
      }
      ExpandRow32(p + x0, w, d);
    };
    int32_t* sa = rowSums_.data();
    int32_t* sb = sa + w;
    int32_t* sg = sb + w;
    int32_t* sr = sg + w;
    int32_t* sw = sr + w;
    for (int i = 0; i < std::min(taps, len); ++i) expand(i);
    for (int y = 0; y < len; ++y) {
      if (y + taps < len) expand(y + taps);
      ring.Window(y, taps, rows.data());
      for (int plane = 0; plane < 4; ++plane)
        ConvolveRows(rows.data(), size_t(plane) * w, w, half, taps, sa + plane * w);
      std::fill_n(sw, w, weightSums_[y]);
      FinishPixels32(sa, sb, sg, sr, sw, w, out.data());
      put(y, x0, w, out.data());
    }
  }
}

// How many rows ahead BlurColumns32ByPairs asks for a band's next rows.
constexpr uintptr_t kRowsAhead = 4;

// The rows of a band of columns as planes of offset values, each paired
// with the next row's: the ring holds the pairs that start at the rows
// within taps of the current one, and the pairs of taps of row y start at
// rows y - taps + 2 j. Rows outside the line are zeros. Each row is read
// taps + 1 rows before its result is put.
void CGaussLine::BlurColumns32ByPairs(int len, int width, const TRowIn<uint32_t>& row,
                                      const TRowOut<uint32_t>& put) {
  PrepareWeightSums(len);
  const int taps = taps_, pairs = taps + 1, slots = 2 * taps + 1;
  const int band = BandWidth(width, taps, 16);
  const size_t rowSize = size_t(band) * 4;
  pairs_.resize(rowSize * slots);
  words_.resize(rowSize * 2);
  rowSums_.resize(size_t(band) * 5);
  pairRows_.resize(size_t(pairs));
  std::vector<uint32_t> out(static_cast<size_t>(band));
  const auto slot = [&](int first) {
    return pairs_.data() + rowSize * size_t(((first % slots) + slots) % slots);
  };
  for (int x0 = 0; x0 < width; x0 += band) {
    const int w = std::min(band, width - x0);
    const size_t size = size_t(w) * 4;
    uint16_t* prev = words_.data();
    uint16_t* cur = prev + rowSize;
    std::fill_n(prev, size, uint16_t{0x8000});
    // Row i into cur, and the pair that starts at row i - 1 into the ring.
    // Rows of a band lie far apart, each in a page of its own, where the
    // processor does not fetch ahead: where two rows read one after another
    // were a step apart, the row that step further on is asked for early
    // (a hint only; the address may be anything).
    uintptr_t last = 0;
    const auto load = [&](int i) {
      const uint32_t* p = i >= 0 && i < len ? row(i) : nullptr;
      if (p == nullptr) {
        std::fill_n(cur, size, uint16_t{0x8000});
      } else {
        const uintptr_t at = reinterpret_cast<uintptr_t>(p + x0);
        if (last != 0) {
          const uintptr_t ahead = at + kRowsAhead * (at - last);
          for (size_t b = 0; b < size_t(w) * 4; b += 64)
            __builtin_prefetch(reinterpret_cast<const void*>(ahead + b));
        }
        last = at;
        ExpandWords32(p + x0, w, size_t(w), cur);
      }
      PairUp(prev, cur, int(size), slot(i - 1));
      std::swap(prev, cur);
    };
    int next = -taps;  // prev holds row -taps - 1
    int32_t* sa = rowSums_.data();
    int32_t* sw = sa + 4 * w;
    for (int y = 0; y < len; ++y) {
      for (; next <= y + taps + 1; ++next) load(next);
      // Slot of the pair at row y - taps, then two rows on for each pair.
      int at = (y + slots - taps) % slots;
      for (int j = 0; j < pairs; ++j) {
        pairRows_[size_t(j)] = pairs_.data() + rowSize * size_t(at);
        at += 2;
        if (at >= slots) at -= slots;
      }
      // The four planes of a pair of rows lie one after another.
      ConvolvePairs(pairRows_.data(), 0, 4 * w, pairWeights_.data(), pairs, pairBias_, sa);
      std::fill_n(sw, w, weightSums_[y]);
      FinishPixels32(sa, sa + w, sa + 2 * w, sa + 3 * w, sw, w, out.data());
      put(y, x0, w, out.data());
    }
  }
}

void CGaussLine::BlurColumns8(int len, int width, const TRowIn<uint8_t>& row,
                              const TRowOut<uint8_t>& put) {
  PrepareWeightSums(len);
  const int taps = taps_;
  const int band = BandWidth(width, taps, 4);
  rowSums_.resize(static_cast<size_t>(band));
  std::vector<const int32_t*> rows(size_t(2 * taps + 1));
  std::vector<uint8_t> out(static_cast<size_t>(band));
  const int* half = kernel_.half.data();
  for (int x0 = 0; x0 < width; x0 += band) {
    const int w = std::min(band, width - x0);
    CRowRing ring(ring_, len, w, 1, taps);
    const auto expand = [&](int i) {
      int32_t* d = ring.Slot(i);
      const uint8_t* p = row(i);
      if (p == nullptr) {
        std::fill_n(d, w, 0);
        return;
      }
      for (int x = 0; x < w; ++x) d[x] = p[x0 + x];
    };
    for (int i = 0; i < std::min(taps, len); ++i) expand(i);
    for (int y = 0; y < len; ++y) {
      if (y + taps < len) expand(y + taps);
      ring.Window(y, taps, rows.data());
      ConvolveRows(rows.data(), 0, w, half, taps, rowSums_.data());
      FinishPlain8(rowSums_.data(), w, weightSums_[y], out.data());
      put(y, x0, w, out.data());
    }
  }
}

void CGaussLine::ExpandRow32(const uint32_t* px, int width, int32_t* planes) {
  gesk::ExpandRow32(px, width, size_t(width), planes);
}

void CGaussLine::BlurAcross32(const int32_t* const* rows, int width, int32_t weightSum,
                              uint32_t* out) {
  int32_t sums[5][kChunk];
  std::fill_n(sums[4], kChunk, weightSum);
  const int* half = kernel_.half.data();
  for (int first = 0; first < width; first += kChunk) {
    const int count = std::min(kChunk, width - first);
    for (int plane = 0; plane < 4; ++plane)
      ConvolveRows(rows, size_t(plane) * width + first, count, half, taps_, sums[plane]);
    FinishPixels32(sums[0], sums[1], sums[2], sums[3], sums[4], count, out + first);
  }
}

uint32_t BlendUnderMask32(uint32_t result, uint32_t base, int m) {
  if ((base >> 24) == 0) base = result & 0x00FFFFFFu;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((result >> shift) & 0xFF);
    const int b = static_cast<int>((base >> shift) & 0xFF);
    out |= static_cast<uint32_t>(BlendChannel(a, b, m)) << shift;
  }
  return out;
}

uint8_t BlendUnderMask8(uint8_t result, uint8_t base, int m) {
  return static_cast<uint8_t>(BlendChannel(result, base, m));
}

}  // namespace gesk
