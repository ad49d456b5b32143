#include "document/LayerStretch.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "base/CpuLevel.h"
#include "image/AreaAverage.h"
#include "image/PixelSimd.h"
#include "image/SparseTileReader.h"
#include "image/TileImageCopy.h"
#include "image/WideDiv255.h"

namespace gesk {

namespace {

// Where one target pixel reads the source: the nearest pixel (kind 0), the
// covered footprint (kind 1) or six samples from the footprint's first pixel
// (kind 3).
struct TFootprint {
  int32_t kind;
  TCoveredSpan cols, rows;
  const TSixSamples& six;
};

// Source pixels per target pixel in 16.16, truncated: the step of the copies
// below, which the region mapping follows too.
int64_t StepOf(int32_t source, int32_t target) { return int64_t(double(source) / target * 65536); }

// The target pixels [first, first + size) of one axis that read any of the
// source pixels [a, b). Target pixel t reads from (step t) >> 16 up to
// (step (t + 1) - 1) >> 16 at most, whatever the kind: the nearest pixel
// and the six samples lie in the span the area average covers.
void CoveringSpan(int64_t a, int64_t b, int32_t source, int32_t target, int32_t& first,
                  int32_t& size) {
  first = size = 0;
  if (source <= 0 || target <= 0) return;
  a = std::max<int64_t>(a, 0);
  if (b <= a) return;
  const int64_t step = StepOf(source, target);
  int64_t start = 0, end = target;
  if (step > 0) {
    start = (a << 16) / step;
    end = ((b << 16) - 1) / step + 1;
  } else if (a > 0) {
    // Every target pixel reads source pixel 0.
    return;
  }
  end = std::min<int64_t>(end, target);
  if (end <= start) return;
  first = int32_t(start);
  size = int32_t(end - start);
}

// The shared stepping: clips the rectangle to the target, picks the kind,
// and hands every target pixel's footprint to `pixel`. Kinds other than 0, 1
// and 3 write nothing, but still report progress.
template <class Pixel>
void StretchCore(int32_t tw, int32_t th, int32_t sw, int32_t sh, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t kind, TProgressCallback progress, Pixel pixel) {
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (x + w > tw) w = tw - x;
  if (y + h > th) h = th - y;
  if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  const double rx = double(sw) / tw, ry = double(sh) / th;
  if (rx <= 0.5 || ry <= 0.5) kind = 0;
  const bool writes = kind == 0 || kind == 1 || kind == 3;
  const int64_t u = StepOf(sw, tw), v = StepOf(sh, th);
  const TSixSamples six(rx, ry);
  for (int32_t i = y; i < y + h; ++i) {
    const TCoveredSpan rows =
        kind == 1 ? CoveredSpan(v, i) : TCoveredSpan{int32_t((v * i) >> 16), 0, 0, 0};
    for (int32_t j = x; writes && j < x + w; ++j) {
      const TCoveredSpan cols =
          kind == 1 ? CoveredSpan(u, j) : TCoveredSpan{int32_t((u * j) >> 16), 0, 0, 0};
      pixel(j, i, TFootprint{kind, cols, rows, six});
    }
    ReportProgressRatio(progress, i - y, h);
  }
}

// The sums of a run of n 32-bit pixels each covered by wy: c of each pixel's
// weight wy * alpha / 255 (its alpha where wy is 255), and r, g, b of each
// channel times that weight. A run lies within one tile, so every sum of its
// 8-bit products stays within 32 bits, and the sums do not depend on the
// order the pixels are added in.
struct TRunSums {
  uint32_t c = 0, r = 0, g = 0, b = 0;
};

void SumRunPlain(const uint8_t* pixels, int32_t n, int32_t wy, TRunSums& s) {
  for (int32_t i = 0; i < n; ++i) {
    uint32_t p;
    std::memcpy(&p, pixels + 4 * i, 4);
    const uint32_t I = wy == 255 ? p >> 24 : uint32_t(wy) * (p >> 24) / 255;
    s.c += I;
    s.r += ((p >> 16) & 255) * I;
    s.g += ((p >> 8) & 255) * I;
    s.b += (p & 255) * I;
  }
}

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
// Two pixels p0, p1 in 16-bit lanes as [b0 b1 g0 g1 r0 r1 a0 a1]: each
// pixel's weight goes into every even or odd lane, the alphas are replaced
// by 1, and one multiply-add gives [b0 w0 + b1 w1, g.., r.., w0 + w1].
#define KV_AVX2 __attribute__((target("avx2")))

inline __m128i PairSums(__m128i pair, __m128i wy16, bool whole) {
  __m128i w = _mm_shuffle_epi32(pair, 0xFF);
  if (!whole) w = simd::Div255(_mm_mullo_epi16(w, wy16));
  const __m128i ch = _mm_or_si128(_mm_and_si128(pair, _mm_set_epi32(0, -1, -1, -1)),
                                  _mm_set_epi32(0x00010001, 0, 0, 0));
  return _mm_madd_epi16(ch, w);
}

// The sums [b g r c] of a run's vector into s.
inline void AddLanes(__m128i sums, TRunSums& s) {
  alignas(16) uint32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sums);
  s.b += lanes[0], s.g += lanes[1], s.r += lanes[2], s.c += lanes[3];
}

// Four pixels at a time; returns how many were summed into s.
int32_t SumRunSse2(const uint8_t* pixels, int32_t n, int32_t wy, TRunSums& s) {
  const __m128i zero = _mm_setzero_si128(), wy16 = _mm_set1_epi16(short(wy));
  const bool whole = wy == 255;
  __m128i acc = zero;
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 4 * i));
    // [p0 p1 p2 p3] as [b0 b1 g0 g1 r0 r1 a0 a1 b2 b3 g2 g3 r2 r3 a2 a3].
    const __m128i t = _mm_unpacklo_epi8(_mm_shuffle_epi32(x, 0x88), _mm_shuffle_epi32(x, 0xDD));
    acc = _mm_add_epi32(acc, PairSums(_mm_unpacklo_epi8(t, zero), wy16, whole));
    acc = _mm_add_epi32(acc, PairSums(_mm_unpackhi_epi8(t, zero), wy16, whole));
  }
  AddLanes(acc, s);
  return i;
}

KV_AVX2 inline __m256i PairSums8(__m256i pair, __m256i wy16, bool whole) {
  __m256i w = _mm256_shuffle_epi32(pair, 0xFF);
  if (!whole) w = Div255x8(_mm256_mullo_epi16(w, wy16), _mm256_set1_epi16(1));
  const __m256i ch =
      _mm256_or_si256(_mm256_and_si256(pair, _mm256_set_epi32(0, -1, -1, -1, 0, -1, -1, -1)),
                      _mm256_set_epi32(0x00010001, 0, 0, 0, 0x00010001, 0, 0, 0));
  return _mm256_madd_epi16(ch, w);
}

// Eight pixels at a time, as SumRunSse2 in each 128-bit half.
KV_AVX2 int32_t SumRunAvx2(const uint8_t* pixels, int32_t n, int32_t wy, TRunSums& s) {
  const __m256i zero = _mm256_setzero_si256(), wy16 = _mm256_set1_epi16(short(wy));
  const bool whole = wy == 255;
  __m256i acc = zero;
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 4 * i));
    const __m256i t =
        _mm256_unpacklo_epi8(_mm256_shuffle_epi32(x, 0x88), _mm256_shuffle_epi32(x, 0xDD));
    acc = _mm256_add_epi32(acc, PairSums8(_mm256_unpacklo_epi8(t, zero), wy16, whole));
    acc = _mm256_add_epi32(acc, PairSums8(_mm256_unpackhi_epi8(t, zero), wy16, whole));
  }
  AddLanes(_mm_add_epi32(_mm256_castsi256_si128(acc), _mm256_extracti128_si256(acc, 1)), s);
  return i;
}
#endif

TRunSums SumRun(const uint8_t* pixels, int32_t n, int32_t wy) {
  TRunSums s;
  int32_t done = 0;
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  done =
      SimdLevel() >= TSimdLevel::Avx2 ? SumRunAvx2(pixels, n, wy, s) : SumRunSse2(pixels, n, wy, s);
#endif
  SumRunPlain(pixels + 4 * done, n - done, wy, s);
  return s;
}

// 32-bit area average: colour weighted by alpha, alpha by coverage. A
// footprint with nothing held averages zeros, which gives 0.
template <class Tiles>
uint32_t AveragePixel(const TCoveredSpan& cols, const TCoveredSpan& rows,
                      const CSparseTileReader<Tiles>& source) {
  if (!source.AnyHeld(cols.first, cols.last, rows.first, rows.last)) return 0;
  int64_t weight = 0, c = 0, b = 0, g = 0, r = 0;
  source.ForEachCoveredRun(
      cols, rows,
      [&](int32_t, int32_t, int32_t coverage, uint32_t p) {
        const int32_t I = coverage * int32_t(p >> 24) / 255;
        weight += coverage;
        c += I;
        r += int64_t((p >> 16) & 255) * I;
        g += int64_t((p >> 8) & 255) * I;
        b += int64_t(p & 255) * I;
      },
      [&](const uint8_t* pixels, int32_t n, int32_t wy) {
        // Whole columns: each pixel covered by wy, weighing wy * alpha / 255
        // (its alpha where wy is 255).
        weight += int64_t(n) * wy;
        if (!pixels) return;
        const TRunSums s = SumRun(pixels, n, wy);
        c += s.c, r += s.r, g += s.g, b += s.b;
      });
  if (c == 0 || weight == 0) return 0;
  const int64_t a = std::min<int64_t>(c * 255 / weight, 255);
  return uint32_t(a << 24) | uint32_t((r / c) << 16) | uint32_t((g / c) << 8) | uint32_t(b / c);
}

// 32-bit mean of six samples: each channel, alpha included, on its own.
template <class Tiles>
uint32_t SixSamplePixel(const TFootprint& f, const CSparseTileReader<Tiles>& source) {
  int32_t sums[4] = {};
  f.six.ForEach(f.cols.first, f.rows.first, [&](int32_t sx, int32_t sy) {
    const uint32_t p = uint32_t(source.Get(sx, sy));
    for (int c = 0; c < 4; ++c) sums[c] += int32_t((p >> (8 * c)) & 255);
  });
  uint32_t out = 0;
  for (int c = 0; c < 4; ++c) out |= uint32_t(MeanOfSix(sums[c])) << (8 * c);
  return out;
}

template <class T>
constexpr bool kIsBits = std::is_same_v<T, CImageTile1>;

// Scales the whole source onto the whole target, writing the rectangle with
// the target's own pixel setter (1-bit targets take any non-zero as a set
// bit; 1-bit sources count a set bit as 255). The source is read only where
// it holds something.
template <class Target, class Source>
void StretchRect(Target& target, const Source& tiles, int32_t x, int32_t y, int32_t w, int32_t h,
                 int32_t kind, TProgressCallback progress) {
  const CSparseTileReader<Source> source(tiles);
  auto put = [&target](int32_t j, int32_t i, auto v) {
    if constexpr (kIsBits<Target>)
      target.SetPixel(j, i, v ? 1 : 0);
    else
      target.SetPixel(j, i, v);
  };
  if constexpr (Source::Depth::kIsColor) {
    StretchCore(target.Width(), target.Height(), tiles.Width(), tiles.Height(), x, y, w, h, kind,
                progress, [&](int32_t j, int32_t i, const TFootprint& f) {
                  if (f.kind == 0) {
                    put(j, i, uint32_t(source.Get(f.cols.first, f.rows.first)));
                  } else if (f.kind == 1) {
                    put(j, i, AveragePixel(f.cols, f.rows, source));
                  } else {
                    put(j, i, SixSamplePixel(f, source));
                  }
                });
  } else {
    const int32_t scale = kIsBits<Source> ? 255 : 1;
    auto get = [&](int32_t sx, int32_t sy) { return int32_t(source.Get(sx, sy)) * scale; };
    StretchCore(target.Width(), target.Height(), tiles.Width(), tiles.Height(), x, y, w, h, kind,
                progress, [&](int32_t j, int32_t i, const TFootprint& f) {
                  if (f.kind == 0) {
                    put(j, i, uint8_t(get(f.cols.first, f.rows.first)));
                  } else if (f.kind == 1) {
                    put(j, i, AverageHeldValue(f.cols, f.rows, source, scale));
                  } else {
                    int32_t sum = 0;
                    f.six.ForEach(f.cols.first, f.rows.first,
                                  [&](int32_t sx, int32_t sy) { sum += get(sx, sy); });
                    put(j, i, uint8_t(MeanOfSix(sum)));
                  }
                });
  }
}

// 8-bit tiles onto a plain image: the image core's scaled copy.
void StretchRect(CImage8& target, const CImageTile8& source, int32_t x, int32_t y, int32_t w,
                 int32_t h, int32_t kind, TProgressCallback progress) {
  StretchRectFromTiles(target, source, x, y, w, h, kind, progress);
}

template <class Target, class Source>
void StretchRegion(Target& target, const Source& source, const NRECT& region, int32_t kind,
                   TProgressCallback progress) {
  const NRECT t =
      MapRegion(region, source.Width(), source.Height(), target.Width(), target.Height());
  StretchRect(target, source, t.x, t.y, t.width, t.height, kind, progress);
}

}  // namespace

void StretchRectFromTiles32(CImage32& target, const CImageTile32& source, int32_t x, int32_t y,
                            int32_t w, int32_t h, int32_t kind, TProgressCallback progress) {
  StretchRect(target, source, x, y, w, h, kind, progress);
}

void StretchRectFromBits8(CImage8& target, const CImageTile1& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, int32_t kind, TProgressCallback progress) {
  StretchRect(target, source, x, y, w, h, kind, progress);
}

void StretchTileRectFrom32(CImageTile32& target, const CImageTile32& source, int32_t x, int32_t y,
                           int32_t w, int32_t h, int32_t kind, TProgressCallback progress) {
  StretchRect(target, source, x, y, w, h, kind, progress);
}

void StretchTileRectFrom8(CImageTile8& target, const CImageTile8& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, int32_t kind, TProgressCallback progress) {
  StretchRect(target, source, x, y, w, h, kind, progress);
}

void StretchTileRectFrom1(CImageTile1& target, const CImageTile1& source, int32_t x, int32_t y,
                          int32_t w, int32_t h, TProgressCallback progress) {
  StretchRect(target, source, x, y, w, h, 0, progress);
}

NRECT MapRegion(const NRECT& region, int32_t sourceW, int32_t sourceH, int32_t targetW,
                int32_t targetH) {
  NRECT t;
  CoveringSpan(region.x, int64_t(region.x) + region.width, sourceW, targetW, t.x, t.width);
  CoveringSpan(region.y, int64_t(region.y) + region.height, sourceH, targetH, t.y, t.height);
  return t;
}

void StretchTileRegion32(CImageTile32& target, const CImageTile32& source, const NRECT& region,
                         int32_t kind, TProgressCallback progress) {
  StretchRegion(target, source, region, kind, progress);
}

void StretchTileRegion8(CImageTile8& target, const CImageTile8& source, const NRECT& region,
                        int32_t kind, TProgressCallback progress) {
  StretchRegion(target, source, region, kind, progress);
}

void StretchTileRegion1(CImageTile1& target, const CImageTile1& source, const NRECT& region,
                        TProgressCallback progress) {
  StretchRegion(target, source, region, 0, progress);
}

template <class TTiles>
void StretchImageRegion32(CImage32& target, const TTiles& source, const NRECT& region,
                          int32_t kind) {
  StretchRegion(target, source, region, kind, nullptr);
}
template void StretchImageRegion32(CImage32&, const CImageTile32&, const NRECT&, int32_t);
template void StretchImageRegion32(CImage32&, const CLevelTile32&, const NRECT&, int32_t);

template <class TTiles>
void StretchImageRegion8(CImage8& target, const TTiles& source, const NRECT& region, int32_t kind) {
  StretchRegion(target, source, region, kind, nullptr);
}
template void StretchImageRegion8(CImage8&, const CImageTile8&, const NRECT&, int32_t);
template void StretchImageRegion8(CImage8&, const CLevelTile8&, const NRECT&, int32_t);

void StretchImageRegionBits(CImage8& target, const CImageTile1& source, const NRECT& region,
                            int32_t kind) {
  StretchRegion(target, source, region, kind, nullptr);
}

}  // namespace gesk
