#include "filters/RadialRays.h"

// Before anything else that may bring the vector intrinsics (see there).
#include "base/SimdIntrinsics.h"

#include <algorithm>
#include <cmath>

#include "base/CpuLevel.h"

namespace gesk {

namespace {

// One pixel: the zero vector has length 0 and a step of 0 (divided by 1
// instead). The conversions to int truncate, as RadialRayAt's trunc does.
inline void OneRay(double scale, double diagonal, double vx, double vy, int& n, int& dx, int& dy) {
  const double c = vx * vx + vy * vy;
  const double length = c == 0 ? 0.0 : std::sqrt(c);
  const double divisor = c == 0 ? 1.0 : length;
  const double t = std::min(length / diagonal, 1.0);
  n = int(std::clamp(scale * t, -1.0, 65535.0));
  dx = int(vx / divisor * 65536.0 / 2.0);
  dy = int(vy / divisor * 65536.0 / 2.0);
}

void RaysScalar(double scale, double diagonal, double vy, double fx, int count, int* n, int* dx,
                int* dy) {
  for (int k = 0; k < count; ++k) OneRay(scale, diagonal, fx + k, vy, n[k], dx[k], dy[k]);
}

// Four pixels at a time. No FMA is enabled here, so vx^2 + vy^2 is two
// roundings as in the scalar code. sqrt(0) is 0, the length of the zero
// vector; min and max pick as std::min and std::clamp do for these finite
// values; a product by 65536 or a quotient by 2 is exact either way.
__attribute__((target("avx2"))) void RaysAvx2(double scale, double diagonal, double vy, double fx,
                                              int count, int* n, int* dx, int* dy) {
  const __m256d vyv = _mm256_set1_pd(vy), yy = _mm256_mul_pd(vyv, vyv);
  const __m256d diag = _mm256_set1_pd(diagonal), sc = _mm256_set1_pd(scale);
  const __m256d one = _mm256_set1_pd(1.0), zero = _mm256_setzero_pd();
  const __m256d lo = _mm256_set1_pd(-1.0), hi = _mm256_set1_pd(65535.0);
  const __m256d unit = _mm256_set1_pd(65536.0), two = _mm256_set1_pd(2.0);
  int k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m256d vx = _mm256_add_pd(_mm256_set1_pd(fx), _mm256_setr_pd(k, k + 1, k + 2, k + 3));
    const __m256d c = _mm256_add_pd(_mm256_mul_pd(vx, vx), yy);
    const __m256d length = _mm256_sqrt_pd(c);
    const __m256d divisor = _mm256_blendv_pd(length, one, _mm256_cmp_pd(c, zero, _CMP_EQ_OQ));
    const __m256d t = _mm256_min_pd(_mm256_div_pd(length, diag), one);
    const __m256d nv = _mm256_max_pd(_mm256_min_pd(_mm256_mul_pd(sc, t), hi), lo);
    const __m256d sx = _mm256_div_pd(_mm256_mul_pd(_mm256_div_pd(vx, divisor), unit), two);
    const __m256d sy = _mm256_div_pd(_mm256_mul_pd(_mm256_div_pd(vyv, divisor), unit), two);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(n + k), _mm256_cvttpd_epi32(nv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dx + k), _mm256_cvttpd_epi32(sx));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dy + k), _mm256_cvttpd_epi32(sy));
  }
  RaysScalar(scale, diagonal, vy, fx + k, count - k, n + k, dx + k, dy + k);
}

// Eight pixels at a time. AVX-512 has FMA: the products and the sum are
// written with explicit rounding so that none is fused.
__attribute__((target("avx512f"))) void RaysAvx512(double scale, double diagonal, double vy,
                                                   double fx, int count, int* n, int* dx, int* dy) {
  constexpr int kRound = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
  const __m512d vyv = _mm512_set1_pd(vy), yy = _mm512_mul_round_pd(vyv, vyv, kRound);
  const __m512d diag = _mm512_set1_pd(diagonal), sc = _mm512_set1_pd(scale);
  const __m512d one = _mm512_set1_pd(1.0), zero = _mm512_setzero_pd();
  const __m512d lo = _mm512_set1_pd(-1.0), hi = _mm512_set1_pd(65535.0);
  const __m512d unit = _mm512_set1_pd(65536.0), two = _mm512_set1_pd(2.0);
  const __m512d steps = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  int k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m512d vx = _mm512_add_round_pd(_mm512_set1_pd(fx + k), steps, kRound);
    const __m512d c = _mm512_add_round_pd(_mm512_mul_round_pd(vx, vx, kRound), yy, kRound);
    const __m512d length = _mm512_sqrt_pd(c);
    const __m512d divisor =
        _mm512_mask_blend_pd(_mm512_cmp_pd_mask(c, zero, _CMP_EQ_OQ), length, one);
    const __m512d t = _mm512_min_pd(_mm512_div_pd(length, diag), one);
    const __m512d nv = _mm512_max_pd(_mm512_min_pd(_mm512_mul_round_pd(sc, t, kRound), hi), lo);
    const __m512d sx =
        _mm512_div_pd(_mm512_mul_round_pd(_mm512_div_pd(vx, divisor), unit, kRound), two);
    const __m512d sy =
        _mm512_div_pd(_mm512_mul_round_pd(_mm512_div_pd(vyv, divisor), unit, kRound), two);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(n + k), _mm512_cvttpd_epi32(nv));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dx + k), _mm512_cvttpd_epi32(sx));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dy + k), _mm512_cvttpd_epi32(sy));
  }
  RaysScalar(scale, diagonal, vy, fx + k, count - k, n + k, dx + k, dy + k);
}

}  // namespace

void RadialRaysOfRow(double strength, double diagonal, int32_t cx, int32_t cy, int x0, int y,
                     int count, int* n, int* dx, int* dy) {
  const double scale = 2.0 * strength;
  const double vy = double(y) - cy;
  const double fx = double(x0) - cx;
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      RaysAvx512(scale, diagonal, vy, fx, count, n, dx, dy);
      return;
    case TSimdLevel::Avx2:
      RaysAvx2(scale, diagonal, vy, fx, count, n, dx, dy);
      return;
    case TSimdLevel::Sse2:
      break;
  }
  RaysScalar(scale, diagonal, vy, fx, count, n, dx, dy);
}

}  // namespace gesk
