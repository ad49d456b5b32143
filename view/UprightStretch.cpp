#include "view/UprightStretch.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "base/SimdIntrinsics.h"
#include "image/Bilinear.h"
#include "image/BlitClip.h"
#include "image/Image32.h"
#include "image/PixelSimd.h"
#include "image/Vector2.h"

namespace gesk {

namespace {

bool InRange(int64_t v, int size) { return static_cast<uint64_t>(v) < static_cast<uint64_t>(size); }

// The general transform's mix; four equal pixels give that pixel, alpha and
// all.
uint32_t MixScalar(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const TBilinearWeights& w) {
  return a == b && a == c && a == d ? a : MixFour(a, b, c, d, w);
}

#ifdef KV_PIXEL_SIMD
// The weights of one fraction of a row in 16-bit lanes: (w00, w10) for the
// pixel pair of the upper row, (w01, w11) for the lower.
struct TPairWeights {
  simd::V upper, lower;
};

// Two target pixels from source pairs (a, b) over (c, d) at p0 and p1 of
// the upper and lower rows.
inline simd::V MixTwo(const uint32_t* upper, const uint32_t* lower, int p0, int p1,
                      const TPairWeights& w0, const TPairWeights& w1) {
  using simd::V;
  const V ab = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const V*>(upper + p0)),
                                  _mm_loadl_epi64(reinterpret_cast<const V*>(upper + p1)));
  const V cd = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const V*>(lower + p0)),
                                  _mm_loadl_epi64(reinterpret_cast<const V*>(lower + p1)));
  const V s0 = _mm_add_epi16(_mm_mullo_epi16(simd::Lo16(ab), w0.upper),
                             _mm_mullo_epi16(simd::Lo16(cd), w0.lower));
  const V s1 = _mm_add_epi16(_mm_mullo_epi16(simd::Hi16(ab), w1.upper),
                             _mm_mullo_epi16(simd::Hi16(cd), w1.lower));
  // The partial sums stay below the whole, which is at most 65535.
  V sum = _mm_add_epi16(_mm_unpacklo_epi64(s0, s1), _mm_unpackhi_epi64(s0, s1));
  sum = _mm_srli_epi16(_mm_add_epi16(sum, simd::Splat16(510)), 8);
  const V mixed = _mm_or_si128(simd::Pack16(sum, _mm_setzero_si128()), simd::Splat32(0xFF000000u));
  // Where a pixel's four sources are equal it is a.
  const V same = _mm_and_si128(_mm_cmpeq_epi32(ab, cd),
                               _mm_cmpeq_epi32(ab, _mm_shuffle_epi32(ab, _MM_SHUFFLE(2, 3, 0, 1))));
  const V all = _mm_and_si128(same, _mm_shuffle_epi32(same, _MM_SHUFFLE(2, 3, 0, 1)));
  const V pick = _mm_shuffle_epi32(all, _MM_SHUFFLE(2, 2, 2, 0));
  const V a = _mm_shuffle_epi32(ab, _MM_SHUFFLE(2, 2, 2, 0));
  return _mm_or_si128(_mm_and_si128(pick, a), _mm_andnot_si128(pick, mixed));
}

#define KV_AVX512 __attribute__((target("avx512f,avx512bw")))
#define KV_AVX512_INLINE KV_AVX512 inline __attribute__((always_inline))
#define KV_AVX2 __attribute__((target("avx2")))
#define KV_AVX2_INLINE KV_AVX2 inline __attribute__((always_inline))

// Where the wide mix of the columns from `first` on, `group` at a time (16
// or 8), stops: at the first group (or the fewer left before `last`) that
// reads more than 2 x group source pixels, the two loads it picks its
// pairs from.
int WideColumnsEnd(const int* column, int first, int last, int group) {
  int i = first;
  while (i < last) {
    const int n = std::min(group, last - i);
    if (column[i + n - 1] + 1 - column[i] > 2 * group - 1) break;
    i += n;
  }
  return i;
}

// What the sixteen-pixel mix keeps of a row's fraction.
struct TRowWeights {
  __m512i up;    // 256 x (255 - ay) in every 16-bit lane
  __m512i down;  // 256 x ay in the low 16-bit lane of each 32 bits, 0 in the high one
};

// Sixteen target pixels (the first `count` of them stored) from columns
// base + pick of a load of 32 pixels at base in each row: a from the first
// 16 picks, b from the next. The weights of a pixel come from its column's
// spans (256 - ax, ax + 1) and the row's; each pair of a row is weighed in
// one multiply-add of bytes, the channels offset by -128 to fit its signed
// operand (the offset comes back in the rounding constant, and the sums
// wrap in 16 bits to the exact value), the alpha bytes set to 127 so that
// their sum rounds to 255.
template <bool kEdge>
KV_AVX512_INLINE void MixSixteen(const uint32_t* upper, const uint32_t* lower, int sw, int base,
                                 const uint8_t* pick, const uint32_t* spans, const TRowWeights& row,
                                 int count, uint32_t* dst) {
  const __m512i pickA =
      _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pick)));
  const __m512i pickB =
      _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pick + 16)));
  __m512i u0, u1, l0, l1;
  if (kEdge) {
    // The loads stop at the row's end.
    const int reach = sw - base;
    const uint32_t lanes = reach >= 32 ? ~0u : (1u << reach) - 1;
    u0 = _mm512_maskz_loadu_epi32(__mmask16(lanes), upper + base);
    u1 = _mm512_maskz_loadu_epi32(__mmask16(lanes >> 16), upper + base + 16);
    l0 = _mm512_maskz_loadu_epi32(__mmask16(lanes), lower + base);
    l1 = _mm512_maskz_loadu_epi32(__mmask16(lanes >> 16), lower + base + 16);
  } else {
    u0 = _mm512_loadu_si512(upper + base), u1 = _mm512_loadu_si512(upper + base + 16);
    l0 = _mm512_loadu_si512(lower + base), l1 = _mm512_loadu_si512(lower + base + 16);
  }
  // (a, b) of the upper row and (c, d) of the lower, sixteen pixels each.
  const __m512i a = _mm512_permutex2var_epi32(u0, pickA, u1);
  const __m512i b = _mm512_permutex2var_epi32(u0, pickB, u1);
  const __m512i c = _mm512_permutex2var_epi32(l0, pickA, l1);
  const __m512i d = _mm512_permutex2var_epi32(l0, pickB, l1);
  // Where a pixel's four sources are equal it is a.
  const __mmask16 same = _mm512_mask_cmpeq_epi32_mask(
      _mm512_mask_cmpeq_epi32_mask(_mm512_cmpeq_epi32_mask(a, b), a, c), a, d);

  // (x & 0x00FFFFFF) ^ 0x7F808080: the channels less 128, the alpha 127.
  const __m512i keep = _mm512_set1_epi32(0x00FFFFFF), flip = _mm512_set1_epi32(0x7F808080);
  const __m512i as = _mm512_ternarylogic_epi32(a, keep, flip, 0x6A);
  const __m512i bs = _mm512_ternarylogic_epi32(b, keep, flip, 0x6A);
  const __m512i cs = _mm512_ternarylogic_epi32(c, keep, flip, 0x6A);
  const __m512i ds = _mm512_ternarylogic_epi32(d, keep, flip, 0x6A);
  // Each 128-bit lane holds four pixels: the first two in ..0 (each
  // channel of a beside that of b), the other two in ..1.
  const __m512i ab0 = _mm512_unpacklo_epi8(as, bs), ab1 = _mm512_unpackhi_epi8(as, bs);
  const __m512i cd0 = _mm512_unpacklo_epi8(cs, ds), cd1 = _mm512_unpackhi_epi8(cs, ds);

  // (w00, w10) and (w01, w11) of each pixel in 16-bit lanes: w11 is 255
  // less the others.
  const __m512i span = _mm512_loadu_si512(spans);
  const __m512i wUp = _mm512_mulhi_epu16(span, row.up);
  const __m512i w01 = _mm512_mulhi_epu16(span, row.down);
  const __m512i part = _mm512_add_epi16(wUp, w01);
  const __m512i three = _mm512_add_epi16(part, _mm512_rol_epi32(part, 16));
  const __m512i wDown = _mm512_mask_sub_epi16(w01, 0xAAAAAAAA, _mm512_set1_epi16(255), three);
  // Their low bytes beside each other four times over, for the two pixels of ..0 and of ..1.
  const __m512i near =
      _mm512_broadcast_i32x4(_mm_setr_epi8(0, 2, 0, 2, 0, 2, 0, 2, 4, 6, 4, 6, 4, 6, 4, 6));
  const __m512i far = _mm512_broadcast_i32x4(
      _mm_setr_epi8(8, 10, 8, 10, 8, 10, 8, 10, 12, 14, 12, 14, 12, 14, 12, 14));
  // 128 x 255 for the channels' offset and 510 to round; 65535 in alpha.
  const __m512i round = _mm512_set1_epi16(short(128 * 255 + 510));
  __m512i sum0 = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(wUp, near), ab0),
                                  _mm512_maddubs_epi16(_mm512_shuffle_epi8(wDown, near), cd0));
  __m512i sum1 = _mm512_add_epi16(_mm512_maddubs_epi16(_mm512_shuffle_epi8(wUp, far), ab1),
                                  _mm512_maddubs_epi16(_mm512_shuffle_epi8(wDown, far), cd1));
  sum0 = _mm512_srli_epi16(_mm512_add_epi16(sum0, round), 8);
  sum1 = _mm512_srli_epi16(_mm512_add_epi16(sum1, round), 8);
  const __m512i out = _mm512_mask_mov_epi32(_mm512_packus_epi16(sum0, sum1), same, a);
  if (kEdge)
    _mm512_mask_storeu_epi32(dst, __mmask16((1u << count) - 1), out);
  else
    _mm512_storeu_si512(dst, out);
}

// Target pixels [i, end) of a row (end as WideColumnsEnd gives it), sixteen
// at a time: those before `loaded` load their 32 pixels whole, the rest
// only up to the row's end.
KV_AVX512 void MixRowAvx512(const uint32_t* upper, const uint32_t* lower, int sw, const int* column,
                            const uint8_t* pick, const uint32_t* spans, int ay, int i, int loaded,
                            int end, uint32_t* dst) {
  TRowWeights row;
  row.up = _mm512_set1_epi16(short((255 - ay) << 8));
  row.down = _mm512_set1_epi32(ay << 8);
  for (; i < loaded; i += 16, pick += 32)
    MixSixteen<false>(upper, lower, sw, column[i], pick, spans + i, row, 16, dst + i);
  for (; i < end; i += 16, pick += 32)
    MixSixteen<true>(upper, lower, sw, column[i], pick, spans + i, row, std::min(16, end - i),
                     dst + i);
}

// Eight pixels of a 16-pixel load pair picked by eight indices (0 to 15).
KV_AVX2_INLINE __m256i PickEight(__m256i lo, __m256i hi, __m256i pick) {
  const __m256i fromLo = _mm256_permutevar8x32_epi32(lo, pick);
  const __m256i fromHi = _mm256_permutevar8x32_epi32(hi, pick);
  // Index bit 3 picks the second load: moved to the sign bit for the blend.
  const __m256 useHi = _mm256_castsi256_ps(_mm256_slli_epi32(pick, 28));
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(fromLo), _mm256_castsi256_ps(fromHi), useHi));
}

// MixSixteen's steps eight pixels at a time in 256-bit vectors, from two
// 8-pixel loads per row: the same sums, the same pixels.
template <bool kEdge>
KV_AVX2_INLINE void MixEight(const uint32_t* upper, const uint32_t* lower, int sw, int base,
                             const uint8_t* pick, const uint32_t* spans, __m256i rowUp,
                             __m256i rowDown, int count, uint32_t* dst) {
  const __m256i pickA =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pick)));
  const __m256i pickB =
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pick + 8)));
  __m256i u0, u1, l0, l1;
  if (kEdge) {
    // The loads stop at the row's end: lanes past it read nothing.
    const int reach = sw - base;
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i m0 = _mm256_cmpgt_epi32(_mm256_set1_epi32(reach), lane);
    const __m256i m1 = _mm256_cmpgt_epi32(_mm256_set1_epi32(reach - 8), lane);
    u0 = _mm256_maskload_epi32(reinterpret_cast<const int*>(upper + base), m0);
    u1 = _mm256_maskload_epi32(reinterpret_cast<const int*>(upper + base + 8), m1);
    l0 = _mm256_maskload_epi32(reinterpret_cast<const int*>(lower + base), m0);
    l1 = _mm256_maskload_epi32(reinterpret_cast<const int*>(lower + base + 8), m1);
  } else {
    u0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + base));
    u1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + base + 8));
    l0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + base));
    l1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + base + 8));
  }
  const __m256i a = PickEight(u0, u1, pickA), b = PickEight(u0, u1, pickB);
  const __m256i c = PickEight(l0, l1, pickA), d = PickEight(l0, l1, pickB);
  // Where a pixel's four sources are equal it is a.
  const __m256i same =
      _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(a, b), _mm256_cmpeq_epi32(a, c)),
                       _mm256_cmpeq_epi32(a, d));

  // (x & 0x00FFFFFF) ^ 0x7F808080: the channels less 128, the alpha 127.
  const __m256i keep = _mm256_set1_epi32(0x00FFFFFF), flip = _mm256_set1_epi32(0x7F808080);
  const __m256i as = _mm256_xor_si256(_mm256_and_si256(a, keep), flip);
  const __m256i bs = _mm256_xor_si256(_mm256_and_si256(b, keep), flip);
  const __m256i cs = _mm256_xor_si256(_mm256_and_si256(c, keep), flip);
  const __m256i ds = _mm256_xor_si256(_mm256_and_si256(d, keep), flip);
  const __m256i ab0 = _mm256_unpacklo_epi8(as, bs), ab1 = _mm256_unpackhi_epi8(as, bs);
  const __m256i cd0 = _mm256_unpacklo_epi8(cs, ds), cd1 = _mm256_unpackhi_epi8(cs, ds);

  const __m256i span = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spans));
  const __m256i wUp = _mm256_mulhi_epu16(span, rowUp);
  const __m256i w01 = _mm256_mulhi_epu16(span, rowDown);
  const __m256i part = _mm256_add_epi16(wUp, w01);
  const __m256i turned = _mm256_or_si256(_mm256_slli_epi32(part, 16), _mm256_srli_epi32(part, 16));
  const __m256i three = _mm256_add_epi16(part, turned);
  const __m256i wDown =
      _mm256_blend_epi16(w01, _mm256_sub_epi16(_mm256_set1_epi16(255), three), 0xAA);
  const __m256i near =
      _mm256_broadcastsi128_si256(_mm_setr_epi8(0, 2, 0, 2, 0, 2, 0, 2, 4, 6, 4, 6, 4, 6, 4, 6));
  const __m256i far = _mm256_broadcastsi128_si256(
      _mm_setr_epi8(8, 10, 8, 10, 8, 10, 8, 10, 12, 14, 12, 14, 12, 14, 12, 14));
  const __m256i round = _mm256_set1_epi16(short(128 * 255 + 510));
  __m256i sum0 = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(wUp, near), ab0),
                                  _mm256_maddubs_epi16(_mm256_shuffle_epi8(wDown, near), cd0));
  __m256i sum1 = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_shuffle_epi8(wUp, far), ab1),
                                  _mm256_maddubs_epi16(_mm256_shuffle_epi8(wDown, far), cd1));
  sum0 = _mm256_srli_epi16(_mm256_add_epi16(sum0, round), 8);
  sum1 = _mm256_srli_epi16(_mm256_add_epi16(sum1, round), 8);
  const __m256i out = _mm256_blendv_epi8(_mm256_packus_epi16(sum0, sum1), a, same);
  if (kEdge) {
    const __m256i m =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    _mm256_maskstore_epi32(reinterpret_cast<int*>(dst), m, out);
  } else {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), out);
  }
}

// MixRowAvx512's row eight pixels at a time.
KV_AVX2 void MixRowAvx2(const uint32_t* upper, const uint32_t* lower, int sw, const int* column,
                        const uint8_t* pick, const uint32_t* spans, int ay, int i, int loaded,
                        int end, uint32_t* dst) {
  const __m256i up = _mm256_set1_epi16(short((255 - ay) << 8));
  const __m256i down = _mm256_set1_epi32(ay << 8);
  for (; i < loaded; i += 8, pick += 16)
    MixEight<false>(upper, lower, sw, column[i], pick, spans + i, up, down, 8, dst + i);
  for (; i < end; i += 8, pick += 16)
    MixEight<true>(upper, lower, sw, column[i], pick, spans + i, up, down, std::min(8, end - i),
                   dst + i);
}
#endif

// The steps and the first position exactly as the general transform finds
// them at angle 0: upright, a column moves u alone and a row v.
struct TUprightSteps {
  int64_t duX, dvX, duY, dvY, u0, v0;
};

TUprightSteps UprightSteps(int targetWidth, int targetHeight, double scale, double cx, double cy) {
  Vector2d stepX(1 / scale, 0);
  stepX.Rotate(0.0);
  Vector2d stepY(1 / scale, 0);
  stepY.Rotate(M_PI / 2);
  TUprightSteps steps;
  steps.duX = ToFixed16(stepX.x), steps.dvX = ToFixed16(stepX.y);
  steps.duY = ToFixed16(stepY.x), steps.dvY = ToFixed16(stepY.y);
  Vector2d corner(-(targetWidth / 2), -(targetHeight / 2));
  corner.Scale(1 / scale);
  corner.Rotate(0.0);
  steps.u0 = ToFixed16(cx + 0.0 + corner.x);
  steps.v0 = ToFixed16(cy + 0.0 + corner.y);
  return steps;
}

}  // namespace

TUprightRows UprightSourceRows(int targetWidth, int targetHeight, double scale, double cx,
                               double cy) {
  const TUprightSteps steps = UprightSteps(targetWidth, targetHeight, scale, cx, cy);
  return {steps.v0, steps.dvY};
}

bool UprightReadsSameInWindow(int targetWidth, int targetHeight, double scale, double cx, double cy,
                              int planeW, int planeH, const NRECT& window) {
  const TUprightSteps steps = UprightSteps(targetWidth, targetHeight, scale, cx, cy);
  if (steps.dvX != 0 || steps.duY != 0) return false;
  const auto same = [](int64_t start, int64_t step, int count, int plane, int from, int size) {
    for (int i = 0; i < count; ++i) {
      const int64_t at = (start + step * i) >> 16;
      if (InRange(at, plane - 1) != InRange(at - from, size - 1)) return false;
    }
    return true;
  };
  return same(steps.u0, steps.duX, targetWidth, planeW, window.x, window.width) &&
         same(steps.v0, steps.dvY, targetHeight, planeH, window.y, window.height);
}

bool StretchUprightBilinear(CImage32& target, const NRECT& rect, const CImage32& source,
                            double scale, double cx, double cy) {
  return StretchUprightBilinear(target, rect, source, scale, cx, cy, 0, 0);
}

bool StretchUprightBilinear(CImage32& target, const NRECT& rect, const CImage32& source,
                            double scale, double cx, double cy, int sourceX, int sourceY) {
  int x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  if (!NormalizeClipRect(target.Width(), target.Height(), x, y, w, h) || scale == 0) return true;
  if (!source.Pixels() || !target.Pixels()) return true;
  TUprightColumns columns;
  if (!FindUprightColumns(columns, target.Width(), target.Height(), x, w, scale, cx, cy,
                          source.Width(), sourceX))
    return false;
  StretchUprightRows(target, y, h, source, sourceY, columns);
  return true;
}

bool FindUprightColumns(TUprightColumns& into, int targetWidth, int targetHeight, int x, int w,
                        double scale, double cx, double cy, int sourceWidth, int sourceX) {
  TUprightColumns& c = into;
  c.targetWidth = targetWidth, c.targetHeight = targetHeight;
  c.x = x, c.w = w;
  c.scale = scale, c.cx = cx, c.cy = cy;
  c.sourceWidth = sourceWidth, c.sourceX = sourceX;
  c.first = c.last = c.wideEnd = c.wideLoaded = 0;
  c.wide = false;
  c.group = 0;
  c.column.clear(), c.fraction.clear(), c.spans.clear(), c.pick.clear(), c.used.clear();
  if (w < 1 || scale == 0) return c.upright = true;
  const TUprightSteps steps = UprightSteps(targetWidth, targetHeight, scale, cx, cy);
  const int64_t duX = steps.duX;
  c.upright = steps.dvX == 0 && steps.duY == 0;
  if (!c.upright) return false;
  const int64_t u0 = steps.u0 + duX * x;
  c.v0 = steps.v0, c.dvY = steps.dvY;
  const int sw = sourceWidth;

  // The columns whose 2 x 2 neighbourhood lies in the source: one run, as
  // u only grows or only shrinks along a row.
  c.column.assign(size_t(w), 0);
  c.fraction.assign(size_t(w), 0);
  int first = w, last = 0;
  for (int i = 0; i < w; ++i) {
    const int64_t u = u0 + duX * i;
    if (!InRange((u >> 16) - sourceX, sw - 1)) continue;
    if (first < w && last != i) return c.upright = false;
    if (first == w) first = i;
    last = i + 1;
    c.column[size_t(i)] = int((u >> 16) - sourceX);
    c.fraction[size_t(i)] = uint8_t(FixedFraction(u));
  }
  if (first >= last) {
    c.first = c.last = c.wideEnd = 0;
    return true;
  }
  c.first = first, c.last = last;
  // The columns [first, wideEnd) mixed sixteen at a time, the same in every
  // row: each column's spans (256 - fraction, fraction + 1) in 16-bit
  // lanes, and per sixteen where their pixels lie in the two loads at the
  // first one's column. Those loads must lie whole in the row before
  // wideLoaded. The sixteen-pixel mix picks its pairs from loads starting
  // at the first column of the sixteen, so it takes only columns that grow
  // from left to right (a negative scale runs them the other way).
  int wideEnd = first, wideLoaded = first;
#ifdef KV_PIXEL_SIMD
  c.wide = duX > 0 && SimdLevel() >= TSimdLevel::Avx2;
  if (c.wide) {
    const int g = c.group = SimdLevel() >= TSimdLevel::Avx512 ? 16 : 8;
    wideEnd = WideColumnsEnd(c.column.data(), first, last, g);
    c.spans.assign(size_t(w) + 16, 0);
    c.pick.reserve(size_t((wideEnd - first + g - 1) / g) * size_t(2 * g));
    for (int i = first; i < wideEnd; ++i) {
      const uint32_t ax = c.fraction[size_t(i)];
      c.spans[size_t(i)] = (256 - ax) | (ax + 1) << 16;
    }
    for (int i = first; i < wideEnd; i += g) {
      const int base = c.column[size_t(i)];
      if (wideLoaded == i && i + g <= wideEnd && base + 2 * g <= sw) wideLoaded = i + g;
      uint8_t at[32] = {};
      for (int k = 0; k < g && i + k < wideEnd; ++k)
        at[k] = uint8_t(c.column[size_t(i + k)] - base);
      for (int k = 0; k < g; ++k) at[g + k] = uint8_t(at[k] + 1);
      c.pick.insert(c.pick.end(), at, at + 2 * g);
    }
  }
#endif
  c.wideLoaded = wideLoaded;
  c.wideEnd = wideEnd;
  // The fractions the other columns use: each row weighs only these.
  bool seen[256] = {};
  for (int i = wideEnd; i < last; ++i) {
    const uint8_t f = c.fraction[size_t(i)];
    if (!seen[f]) c.used.push_back(f);
    seen[f] = true;
  }
  return true;
}

void StretchUprightRows(CImage32& target, int y, int h, const CImage32& source, int sourceY,
                        const TUprightColumns& c) {
  if (target.Width() != c.targetWidth || target.Height() != c.targetHeight ||
      source.Width() != c.sourceWidth) {
    // Columns found for other images: found again for these.
    StretchUprightBilinear(target, NRECT(c.x, y, c.w, h), source, c.scale, c.cx, c.cy, c.sourceX,
                           sourceY);
    return;
  }
  const int y0 = std::max(y, 0), y1 = int(std::min<int64_t>(int64_t(y) + h, c.targetHeight));
  if (!c.upright || c.first >= c.last || y0 >= y1) return;
  if (!source.Pixels() || !target.Pixels()) return;
  const int sw = source.Width(), sh = source.Height();
  const int x = c.x, w = c.w, first = c.first, last = c.last, wideEnd = c.wideEnd;
  const int64_t v0 = c.v0, dvY = c.dvY;
  const int* column = c.column.data();
  const uint8_t* fraction = c.fraction.data();

  const uint32_t* src = source.Pixels();
  ParallelFor(y0, y1, std::max(8, (1 << 15) / std::max(1, w)), [&](int firstRow, int lastRow) {
    TBilinearWeights weights[256];
#ifdef KV_PIXEL_SIMD
    TPairWeights pairs[256];
#endif
    int weighedFor = -1;  // the row fraction the tables hold
    for (int row = firstRow; row < lastRow; ++row) {
      const int64_t v = v0 + dvY * row;
      if (!InRange((v >> 16) - sourceY, sh - 1)) continue;
      const uint32_t* upper = src + ((v >> 16) - sourceY) * sw;
      const uint32_t* lower = upper + sw;
      const int ay = FixedFraction(v);
      // Rows of the same fraction share their weights.
      if (ay != weighedFor) {
        weighedFor = ay;
        for (const int ax : c.used) weights[ax] = BilinearWeights(ax, ay);
#ifdef KV_PIXEL_SIMD
        for (const int ax : c.used) {
          const TBilinearWeights& k = weights[ax];
          pairs[ax].upper = _mm_set_epi16(short(k.w10), short(k.w10), short(k.w10), short(k.w10),
                                          short(k.w00), short(k.w00), short(k.w00), short(k.w00));
          pairs[ax].lower = _mm_set_epi16(short(k.w11), short(k.w11), short(k.w11), short(k.w11),
                                          short(k.w01), short(k.w01), short(k.w01), short(k.w01));
        }
#endif
      }
      uint32_t* dst = target.RowAddress(row) + x;
      int i = first;
#ifdef KV_PIXEL_SIMD
      if (c.wide && c.group == 16)
        MixRowAvx512(upper, lower, sw, column, c.pick.data(), c.spans.data(), ay, i, c.wideLoaded,
                     wideEnd, dst);
      else if (c.wide)
        MixRowAvx2(upper, lower, sw, column, c.pick.data(), c.spans.data(), ay, i, c.wideLoaded,
                   wideEnd, dst);
      i = wideEnd;
      for (; i + 2 <= last; i += 2) {
        const simd::V two = MixTwo(upper, lower, column[i], column[i + 1], pairs[fraction[i]],
                                   pairs[fraction[i + 1]]);
        _mm_storel_epi64(reinterpret_cast<simd::V*>(dst + i), two);
      }
#endif
      for (; i < last; ++i) {
        const uint32_t* p = upper + column[i];
        const uint32_t* q = lower + column[i];
        dst[i] = MixScalar(p[0], p[1], q[0], q[1], weights[fraction[i]]);
      }
    }
  });
}

}  // namespace gesk
