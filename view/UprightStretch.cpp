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

// Where the eight-pixel mix of the columns from `first` on stops: at the
// first eight that read more than 16 source pixels, or fewer than eight
// left before `last`.
int WideColumnsEnd(const int* column, int first, int last) {
  int i = first;
  while (i + 8 <= last && column[i + 7] + 1 - column[i] <= 15) i += 8;
  return i;
}

// Target pixels [i, end) of a row (end as WideColumnsEnd gives it), eight
// at a time: each pair of source pixels picked from one 16-pixel load of
// each row, the weights of a pixel found in its lanes from its column's
// fraction (axq: it in every 16-bit lane of a 64-bit word) and the row's,
// mixed as MixTwo mixes.
KV_AVX512 void MixRowAvx512(const uint32_t* upper, const uint32_t* lower, int sw, const int* column,
                            const uint64_t* axq, int ay, int i, int end, uint32_t* dst) {
  const __m512i one16 = _mm512_set1_epi16(1), full = _mm512_set1_epi16(256);
  const __m512i rowUp = _mm512_set1_epi16(short(255 - ay)), rowDown = _mm512_set1_epi16(short(ay));
  const __m512i round = _mm512_set1_epi16(510), all255 = _mm512_set1_epi16(255);
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  for (; i + 8 <= end; i += 8) {
    const int base = column[i];
    const __m256i offsets = _mm256_sub_epi32(
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column + i)), _mm256_set1_epi32(base));
    const __m512i pick = _mm512_inserti64x4(_mm512_castsi256_si512(offsets),
                                            _mm256_add_epi32(offsets, _mm256_set1_epi32(1)), 1);
    const int reach = sw - base;
    const __mmask16 lanes = reach >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << reach) - 1);
    // (a, b) of the upper row and (c, d) of the lower, eight pixels each.
    const __m512i ab =
        _mm512_permutexvar_epi32(pick, _mm512_maskz_loadu_epi32(lanes, upper + base));
    const __m512i cd =
        _mm512_permutexvar_epi32(pick, _mm512_maskz_loadu_epi32(lanes, lower + base));
    const __m512i ax = _mm512_loadu_si512(axq + i);
    const __m512i left = _mm512_sub_epi16(full, ax), right = _mm512_add_epi16(ax, one16);
    const __m512i w00 = _mm512_srli_epi16(_mm512_mullo_epi16(left, rowUp), 8);
    const __m512i w10 = _mm512_srli_epi16(_mm512_mullo_epi16(right, rowUp), 8);
    const __m512i w01 = _mm512_srli_epi16(_mm512_mullo_epi16(left, rowDown), 8);
    const __m512i w11 = _mm512_sub_epi16(_mm512_sub_epi16(_mm512_sub_epi16(all255, w00), w10), w01);
    // Each sum stays at most 65535: the 16-bit lanes hold it exactly.
    __m512i sum = _mm512_add_epi16(
        _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(ab)), w00),
        _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(ab, 1)), w10));
    sum = _mm512_add_epi16(
        sum, _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_castsi512_si256(cd)), w01));
    sum = _mm512_add_epi16(
        sum, _mm512_mullo_epi16(_mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(cd, 1)), w11));
    sum = _mm512_srli_epi16(_mm512_add_epi16(sum, round), 8);
    const __m256i mixed = _mm256_or_si256(_mm512_cvtepi16_epi8(sum), opaque);
    // Where a pixel's four sources are equal it is a.
    const __mmask16 acbd = _mm512_cmpeq_epi32_mask(ab, cd);
    const __mmask16 ab2 =
        _mm512_cmpeq_epi32_mask(ab, _mm512_shuffle_i64x2(ab, ab, _MM_SHUFFLE(1, 0, 3, 2)));
    const __mmask16 same = __mmask16(acbd & (acbd >> 8) & ab2 & 0xFF);
    const __m512i out = _mm512_mask_blend_epi32(same, _mm512_castsi256_si512(mixed), ab);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), _mm512_castsi512_si256(out));
  }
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

bool UprightReadsSameInWindow(int targetWidth, int targetHeight, double scale, double cx,
                              double cy, int planeW, int planeH, const NRECT& window) {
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
  c.first = c.last = c.wideEnd = 0;
  c.wide = false;
  c.column.clear(), c.fraction.clear(), c.axq.clear(), c.used.clear();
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
  // The columns [first, wideEnd) mixed eight at a time, the same in every
  // row; each column's fraction in the four 16-bit lanes of its pixel. The
  // eight-pixel mix picks its pairs from a load starting at the first
  // column of the eight, so it takes only columns that grow from left to
  // right (a negative scale runs them the other way).
  int wideEnd = first;
#ifdef KV_PIXEL_SIMD
  c.wide = duX > 0 && SimdLevel() >= TSimdLevel::Avx512;
  if (c.wide) wideEnd = WideColumnsEnd(c.column.data(), first, last);
  c.axq.resize(c.wide ? size_t(w) : 0);
  for (size_t i = 0; i < c.axq.size(); ++i) c.axq[i] = c.fraction[i] * 0x0001000100010001ull;
#endif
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
      if (c.wide) MixRowAvx512(upper, lower, sw, column, c.axq.data(), ay, i, wideEnd, dst);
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
