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
#include "image/WideDiv255.h"

namespace gesk {

namespace {

using namespace rowloop;

using rules32::CoverageShift;

// Inverse strengths per channel, computed once per row.
struct TInverseK {
  int b, g, r;
};

constexpr TInverseK InverseStrength(uint32_t c, int op) {
  return {op * (255 - PixB(c)) / 255, op * (255 - PixG(c)) / 255, op * (255 - PixR(c)) / 255};
}

constexpr uint32_t InvertByK(uint32_t d, TInverseK k, int f) {
  if (f < 0) {
    return PackBGRA(InvertToward(PixB(d), k.b), InvertToward(PixG(d), k.g),
                    InvertToward(PixR(d), k.r), PixA(d));
  }
  return PackBGRA(InvertToward(PixB(d), (f * k.b) >> 8), InvertToward(PixG(d), (f * k.g) >> 8),
                  InvertToward(PixR(d), (f * k.r) >> 8), PixA(d));
}

// Runs f(d, c, v, op) on pixels whose coverage is not 0.
template <class F>
void RunCovered(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op, F f) {
  WithOpacity(op, [&](auto o) {
    Each(s, d, n, [=](uint32_t dp, uint8_t v) { return v != 0 ? f(dp, c, v, o) : dp; });
  });
}

// Kinds 7..10 and 23..27 four pixels at a time where vectors exist: the
// 32-bit blocks with the colour as source and, per pixel, the coverage at the
// opacity (kOver: the (op + 1) >> 8 way, else the div255 way) in place of the
// opacity; a transparent target of kinds 23..27 takes the colour with that
// alpha. Uncovered pixels are left alone.
template <class Lanes, bool kOver, uint32_t (*Rule)(uint32_t, uint32_t, int, int)>
void ColourBlockRow(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V zero = _mm_setzero_si128();
  const V colour = Splat32(c), colourRGB = _mm_andnot_si128(Splat32(kAlphaBits), colour);
  const V op16 = Splat16(kOver ? op + 1 : op);
  for (; i + 4 <= n; i += 4) {
    uint32_t v4;
    std::memcpy(&v4, s + i, 4);
    if (v4 == 0) continue;
    const V dv = Load4(d + i);
    // One value per 32-bit lane, below 65536 through the products.
    const V v =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v4)), zero), zero);
    const V a = kOver       ? _mm_srli_epi32(_mm_mullo_epi16(v, op16), 8)
                : op == 255 ? v
                            : Div255(_mm_mullo_epi16(v, op16));
    V r = Lanes::Block(dv, colour, a);
    if (kOver) {
      r = Select(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero),
                 _mm_or_si128(colourRGB, _mm_slli_epi32(a, 24)), r);
    }
    Store4(d + i, Select(_mm_cmpeq_epi32(v, zero), dv, r));
  }
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = Rule(d[i], c, s[i], op);
}

// Kind 6, four pixels at a time where vectors exist: with a the coverage at
// the opacity, a full a takes the colour, any other mixes the target toward
// it by div255(CA * a) (0 for no coverage), the target alpha kept.
template <bool kFull>
void Normal6Row(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V colour = Splat32(c), c16 = Lo16(colour), op16 = Splat16(op), ca16 = Splat16(PixA(c));
  for (; i + 4 <= n; i += 4) {
    uint32_t v4;
    std::memcpy(&v4, s + i, 4);
    if (v4 == 0) continue;
    const V dv = Load4(d + i);
    V al, ah;
    SpreadBytes16(v4, al, ah);
    if (!kFull) {
      al = Div255(_mm_mullo_epi16(al, op16));
      ah = Div255(_mm_mullo_epi16(ah, op16));
    }
    const V full = _mm_cmpeq_epi32(Pack16(al, ah), _mm_set1_epi8(-1));
    const V hl = Div255(_mm_mullo_epi16(al, ca16)), hh = Div255(_mm_mullo_epi16(ah, ca16));
    const V mixed = Pack16(MixDiv255(Lo16(dv), c16, hl), MixDiv255(Hi16(dv), c16, hh));
    Store4(d + i, ColourWithAlphaOf(Select(full, colour, mixed), dv));
  }
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = rules32::CoverageNormal6(d[i], c, s[i], op);
}

// Kind 22, four pixels at a time where vectors exist, b being the coverage
// at the opacity: over an opaque target every covered pixel is the same
// shift-by-8 mix toward the colour (a full one at full opacity and colour
// alpha takes the colour), a transparent target takes the colour with alpha
// b, any other the weighted mean of BlendPixelOver. kFull is opacity 255.
template <bool kFull>
void Normal22Row(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V zero = _mm_setzero_si128();
  const V colour = Splat32(c), c16 = Lo16(colour), opPlus1 = Splat16(op + 1);
  const V ca = Splat32(static_cast<uint32_t>(PixA(c)));
  const V colourRGB = _mm_andnot_si128(Splat32(kAlphaBits), colour);
  const bool fullTakesColour = kFull && PixA(c) == 255;
  for (; i + 4 <= n; i += 4) {
    uint32_t v4;
    std::memcpy(&v4, s + i, 4);
    if (v4 == 0) continue;
    const V dv = Load4(d + i);
    // The coverage, one per 32-bit lane.
    auto coverage = [&] {
      return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v4)), zero),
                                zero);
    };
    const int opaque = Match4(dv, kAlphaBits, kAlphaBits);
    V r = zero;
    if (opaque != 0) {
      V bl, bh;
      SpreadBytes16(v4, bl, bh);
      if (!kFull) {
        bl = _mm_srli_epi16(_mm_mullo_epi16(bl, opPlus1), 8);
        bh = _mm_srli_epi16(_mm_mullo_epi16(bh, opPlus1), 8);
      }
      r = _mm_or_si128(Pack16(MixShift8(Lo16(dv), c16, bl), MixShift8(Hi16(dv), c16, bh)),
                       Splat32(kAlphaBits));
      if (fullTakesColour) r = Select(_mm_cmpeq_epi32(coverage(), Splat32(255)), colour, r);
      // An uncovered pixel over an opaque target mixes by 0.
      if (opaque == 0xF) {
        Store4(d + i, r);
        continue;
      }
    }
    // b per 32-bit lane; below 65536 through the products.
    const V v = coverage();
    const V b = kFull ? v : _mm_srli_epi32(_mm_mullo_epi16(v, opPlus1), 8);
    const V onto = _mm_or_si128(colourRGB, _mm_slli_epi32(b, 24));
    const V rest = Select(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), zero), onto,
                          MeanOver(dv, colour, _mm_mullo_epi16(b, ca)));
    r = opaque ? Select(LaneMask(opaque), r, rest) : rest;
    Store4(d + i, Select(_mm_cmpeq_epi32(v, zero), dv, r));
  }
#endif
  for (; i < n; ++i)
    if (s[i] != 0) d[i] = rules32::CoverageNormal22(d[i], c, s[i], op);
}

// Kinds 17 and 18, four pixels at a time where vectors exist: e, the
// coverage (kind 18: what it leaves uncovered) at the opacity the div255 way,
// comes off the target alpha, which stops at 0, and the colour stays. A
// block with nothing to erase is skipped. kFull is opacity 255.
template <bool kOutside, bool kFull>
void CoverEraseRow(const uint8_t* s, uint32_t* d, int n, int op) {
  if (kFull) op = 255;  // a constant in this instance
  int i = 0;
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V zero = _mm_setzero_si128(), op16 = Splat16(op);
  for (; i + 4 <= n; i += 4) {
    uint32_t v4;
    std::memcpy(&v4, s + i, 4);
    if (kOutside) v4 = ~v4;
    if (v4 == 0) continue;
    // One e per 32-bit lane.
    V e =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v4)), zero), zero);
    if (!kFull) e = Div255(_mm_mullo_epi16(e, op16));
    Store4(d + i, _mm_subs_epu8(Load4(d + i), _mm_slli_epi32(e, 24)));
  }
#endif
  for (; i < n; ++i)
    if (s[i] != (kOutside ? 255 : 0)) d[i] = rules32::CoverageErase<kOutside>(d[i], s[i], op);
}

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
// Kind 22 sixteen (AVX-512BW) or eight (AVX2) coverages at a time: a block
// without coverage is skipped, a fully covered one at full opacity in an
// opaque colour stores the colour, one over a wholly opaque target is the
// shift mix of the four-pixel rows (the colour where it takes the colour),
// and any other block goes through the four-pixel rows. Returns the pixels
// done, a whole number of blocks.
#define KV_AVX2 __attribute__((target("avx2")))
#define KV_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

template <bool kFull>
KV_AVX512 int CoverNormal22Avx512(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(simd::kAlphaBits));
  const __m512i zero = _mm512_setzero_si512(), k256 = _mm512_set1_epi16(256);
  const __m512i colour = _mm512_set1_epi32(static_cast<int>(c));
  const __m512i c16 = _mm512_unpacklo_epi8(colour, zero);
  const __m512i opPlus1 = _mm512_set1_epi16(static_cast<short>(op + 1));
  const __m512i full = _mm512_set1_epi32(255);
  const bool takesColour = kFull && PixA(c) == 255;
  const auto mix = [&](__m512i dw, __m512i b) KV_AVX512 {
    return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(dw, _mm512_sub_epi16(k256, b)),
                                              _mm512_mullo_epi16(c16, b)),
                             8);
  };
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v8 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m512i v = _mm512_cvtepu8_epi32(v8);
    const __mmask16 covered = _mm512_test_epi32_mask(v, v);
    if (covered == 0) continue;
    const __mmask16 whole = _mm512_cmpeq_epi32_mask(v, full);
    if (takesColour && whole == 0xFFFF) {
      _mm512_storeu_si512(d + i, colour);
      continue;
    }
    const __m512i dv = _mm512_loadu_si512(d + i);
    __m512i b = v;
    if constexpr (!kFull) b = _mm512_srli_epi32(_mm512_mullo_epi16(b, opPlus1), 8);
    if (_mm512_test_epi32_mask(dv, alpha) == 0) {
      // A wholly transparent target takes the colour with alpha b where
      // there is coverage.
      const __m512i onto =
          _mm512_or_si512(_mm512_andnot_si512(alpha, colour), _mm512_slli_epi32(b, 24));
      _mm512_storeu_si512(d + i, _mm512_mask_mov_epi32(dv, covered, onto));
      continue;
    }
    if (_mm512_cmpeq_epi32_mask(_mm512_and_si512(dv, alpha), alpha) != 0xFFFF) {
      Normal22Row<kFull>(s + i, d + i, 16, c, op);
      continue;
    }
    b = _mm512_or_si512(b, _mm512_slli_epi32(b, 16));  // in both 16-bit halves
    const __m512i lo = mix(_mm512_unpacklo_epi8(dv, zero), _mm512_unpacklo_epi32(b, b));
    const __m512i hi = mix(_mm512_unpackhi_epi8(dv, zero), _mm512_unpackhi_epi32(b, b));
    __m512i r = _mm512_or_si512(_mm512_packus_epi16(lo, hi), alpha);
    if (takesColour) r = _mm512_mask_mov_epi32(r, whole, colour);
    _mm512_storeu_si512(d + i, r);
  }
  return i;
}

template <bool kFull>
KV_AVX2 int CoverNormal22Avx2(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(simd::kAlphaBits));
  const __m256i zero = _mm256_setzero_si256(), k256 = _mm256_set1_epi16(256);
  const __m256i colour = _mm256_set1_epi32(static_cast<int>(c));
  const __m256i c16 = _mm256_unpacklo_epi8(colour, zero);
  const __m256i opPlus1 = _mm256_set1_epi16(static_cast<short>(op + 1));
  const __m256i full = _mm256_set1_epi32(255);
  const bool takesColour = kFull && PixA(c) == 255;
  const auto mix = [&](__m256i dw, __m256i b) KV_AVX2 {
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dw, _mm256_sub_epi16(k256, b)),
                                              _mm256_mullo_epi16(c16, b)),
                             8);
  };
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v8;
    std::memcpy(&v8, s + i, 8);
    if (v8 == 0) continue;
    const __m256i v = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(v8)));
    const __m256i whole = _mm256_cmpeq_epi32(v, full);
    if (takesColour && _mm256_movemask_epi8(whole) == -1) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), colour);
      continue;
    }
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alpha), alpha)) != -1) {
      Normal22Row<kFull>(s + i, d + i, 8, c, op);
      continue;
    }
    __m256i b = v;
    if constexpr (!kFull) b = _mm256_srli_epi32(_mm256_mullo_epi16(b, opPlus1), 8);
    b = _mm256_or_si256(b, _mm256_slli_epi32(b, 16));
    const __m256i lo = mix(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(b, b));
    const __m256i hi = mix(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(b, b));
    __m256i r = _mm256_or_si256(_mm256_packus_epi16(lo, hi), alpha);
    if (takesColour) r = _mm256_blendv_epi8(r, colour, whole);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), r);
  }
  return i;
}

// Kinds 17 and 18 sixteen (AVX-512BW) or eight (AVX2) coverages at a time,
// each block as CoverEraseRow does it. Returns the pixels done, a whole
// number of blocks.
template <bool kOutside, bool kFull>
KV_AVX512 int CoverEraseAvx512(const uint8_t* s, uint32_t* d, int n, int op) {
  const __m128i flip = _mm_set1_epi8(kOutside ? -1 : 0);
  const __m512i op16 = _mm512_set1_epi16(static_cast<short>(op)), one = _mm512_set1_epi16(1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), flip);
    if (_mm_testz_si128(v, v)) continue;
    __m512i e = _mm512_cvtepu8_epi32(v);
    if constexpr (!kFull) {
      // div255(v * op) in the low 16 bits of each lane; the high ones stay 0.
      e = Div255x16(_mm512_mullo_epi16(e, op16), one);
    }
    const __m512i dv = _mm512_loadu_si512(d + i);
    _mm512_storeu_si512(d + i, _mm512_subs_epu8(dv, _mm512_slli_epi32(e, 24)));
  }
  return i;
}

template <bool kOutside, bool kFull>
KV_AVX2 int CoverEraseAvx2(const uint8_t* s, uint32_t* d, int n, int op) {
  const __m256i op16 = _mm256_set1_epi16(static_cast<short>(op)), one = _mm256_set1_epi16(1);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t v8;
    std::memcpy(&v8, s + i, 8);
    if (kOutside) v8 = ~v8;
    if (v8 == 0) continue;
    __m256i e = _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(v8)));
    if constexpr (!kFull) {
      e = Div255x8(_mm256_mullo_epi16(e, op16), one);
    }
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(p, _mm256_subs_epu8(_mm256_loadu_si256(p), _mm256_slli_epi32(e, 24)));
  }
  return i;
}
#endif

// Kind 22 from the first pixel the wide loops left (every one where there
// are none) on. Out of line, so that rows the wide loops finish set none of
// its constants up.
template <bool kFull>
[[gnu::noinline]] void CoverNormal22Rest(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  Normal22Row<kFull>(s, d, n, c, op);
}

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
// A kind-22 coverage row at the level's width, and the rest four at a time.
template <TSimdLevel kLevel, bool kFull>
void CoverNormal22At(const uint8_t* s, uint32_t* d, int n, uint32_t c, int op) {
  int done = 0;
  if (kLevel == TSimdLevel::Avx512 && n >= 16) done = CoverNormal22Avx512<kFull>(s, d, n, c, op);
  if (kLevel == TSimdLevel::Avx2 && n >= 8) done = CoverNormal22Avx2<kFull>(s, d, n, c, op);
  if (done < n) CoverNormal22Rest<kFull>(s + done, d + done, n - done, c, op);
}
#endif

using TRowFn = CPickedRow32<uint8_t>::Fn;

// The descriptor's colour; 0 means opaque black.
uint32_t Ink(const TBltParam32& p) { return p.color != 0 ? p.color : 0xFF000000u; }

void Nothing(const TBltParam32&, const uint8_t*, int, uint32_t*, int) {}

// Rows of kind 22 at the level and opacity.
template <bool kFull>
TRowFn Normal22For(TSimdLevel level) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  if (level == TSimdLevel::Avx512) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      CoverNormal22At<TSimdLevel::Avx512, kFull>(src + sx, d, n, Ink(p), p.opacity);
    };
  }
  if (level == TSimdLevel::Avx2) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      CoverNormal22At<TSimdLevel::Avx2, kFull>(src + sx, d, n, Ink(p), p.opacity);
    };
  }
#endif
  (void)level;
  return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
    CoverNormal22Rest<kFull>(src + sx, d, n, Ink(p), p.opacity);
  };
}

// Rows of kind 17 or 18 at the level and opacity: the level's wide blocks,
// the rest four at a time.
template <bool kOutside, bool kFull>
TRowFn CoverEraseFor(TSimdLevel level) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  if (level == TSimdLevel::Avx512) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      const int done = n >= 16 ? CoverEraseAvx512<kOutside, kFull>(src + sx, d, n, p.opacity) : 0;
      if (done < n) CoverEraseRow<kOutside, kFull>(src + sx + done, d + done, n - done, p.opacity);
    };
  }
  if (level == TSimdLevel::Avx2) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      const int done = n >= 8 ? CoverEraseAvx2<kOutside, kFull>(src + sx, d, n, p.opacity) : 0;
      if (done < n) CoverEraseRow<kOutside, kFull>(src + sx + done, d + done, n - done, p.opacity);
    };
  }
#endif
  (void)level;
  return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
    CoverEraseRow<kOutside, kFull>(src + sx, d, n, p.opacity);
  };
}

template <bool kOutside>
TRowFn CoverEraseFor(int op) {
  return op == 255 ? CoverEraseFor<kOutside, true>(SimdLevel())
                   : CoverEraseFor<kOutside, false>(SimdLevel());
}

// The row of a kind the opacity leaves to a ColourBlockRow instance.
template <class Lanes, bool kOver, uint32_t (*Rule)(uint32_t, uint32_t, int, int)>
void ColourBlocks(const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
  ColourBlockRow<Lanes, kOver, Rule>(src + sx, d, n, Ink(p), p.opacity);
}

}  // namespace

CPickedRow32<uint8_t> PickRow8To32(const TBltParam32& param) {
  const int op = param.opacity;
  using namespace BltKind;
  const auto row = [&param](TRowFn fn) { return CPickedRow32<uint8_t>(param, fn); };
  switch (param.kind) {
    case kPalette:
      if (!param.palette) return row(Nothing);
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        const uint32_t* pal = p.palette;
        WithOpacity(p.opacity, [&](auto o) {
          Each(src + sx, d, n,
               [=](uint32_t dp, uint8_t v) { return BlendPixelOverOpaque(dp, pal[v], o); });
        });
      });
    case kNormalKeep:
      if (op == 0) return row(Nothing);
      if (op == 255) {
        return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
          Normal6Row<true>(src + sx, d, n, Ink(p), p.opacity);
        });
      }
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        Normal6Row<false>(src + sx, d, n, Ink(p), p.opacity);
      });
    case kAddKeep:
      if (op == 0) return row(Nothing);
      return row(ColourBlocks<lanes::TKeep<lanes::TAddKeep>, false,
                              rules32::CoverageKeep<AddPixelScaled>>);
    case kMultiplyKeep:
      return row(ColourBlocks<lanes::TKeep<lanes::TMultiplyKeep>, false,
                              rules32::CoverageKeep<MultiplyPixelOverOpaque>>);
    case kOverlayKeep:
      return row(ColourBlocks<lanes::TKeep<lanes::TModeKeep<lanes::TOverlay>>, false,
                              rules32::CoverageKeep<OverlayPixelOverOpaque>>);
    case kScreenKeep:
      return row(ColourBlocks<lanes::TKeep<lanes::TModeKeep<lanes::TScreen>>, false,
                              rules32::CoverageKeep<ScreenPixelOverOpaque>>);
    case kInverseKeep:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        const TInverseK k = InverseStrength(Ink(p), p.opacity);
        RunCovered(src + sx, d, n, Ink(p), p.opacity, [k](uint32_t dp, uint32_t, int v, int o) {
          return InvertByK(dp, k, v == 255 && o == 255 ? -1 : o * v / 255 + 1);
        });
      });
    case kNormal:
      if (op == 0) return row(Nothing);
      return row(op == 255 ? Normal22For<true>(SimdLevel()) : Normal22For<false>(SimdLevel()));
    case kMultiply:
      if (op == 0) return row(Nothing);
      return row(ColourBlocks<lanes::TModeOver<lanes::TMultiply>, true,
                              rules32::CoverageOver<MultiplyPixelOver>>);
    case kAdd:
      if (op == 0) return row(Nothing);
      return row(
          ColourBlocks<lanes::TModeOver<lanes::TAdd>, true, rules32::CoverageOver<AddPixelOver>>);
    case kOverlay:
      if (op == 0) return row(Nothing);
      return row(ColourBlocks<lanes::TModeOver<lanes::TOverlay>, true,
                              rules32::CoverageOver<OverlayPixelOver>>);
    case kScreen:
      if (op == 0) return row(Nothing);
      return row(ColourBlocks<lanes::TModeOver<lanes::TScreen>, true,
                              rules32::CoverageOver<ScreenPixelOver>>);
    case kInverse:
      if (op == 0) return row(Nothing);
      return row(ColourBlocks<lanes::TInverseOver, true, rules32::CoverageOver<InversePixelOver>>);
    case kInvertedCoverage:
      if (op == 0) return row(Nothing);
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        const uint32_t c = Ink(p);
        WithOpacity(p.opacity, [&](auto o) {
          Each(src + sx, d, n, [=](uint32_t dp, uint8_t v) {
            if (v == 255) return dp;
            const int a = o * (255 - v) / 255;
            return a == 255 ? c : BlendPixelOverOpaque(dp, c, a);
          });
        });
      });
    case kErase:
      if (op == 0) return row(Nothing);
      return row(CoverEraseFor<false>(op));
    case kEraseOutside:
      if (op == 0) return row(Nothing);
      return row(CoverEraseFor<true>(op));
    case kToggle:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        RunCovered(src + sx, d, n, Ink(p), p.opacity, [](uint32_t dp, uint32_t, int v, int o) {
          const int f = div255(div255(v * o) * 127);
          auto toggle = [f](int x) { return x >= 128 ? x - f : x + f; };
          return PackBGRA(toggle(PixB(dp)), toggle(PixG(dp)), toggle(PixR(dp)), toggle(PixA(dp)));
        });
      });
    default:
      return row(Nothing);
  }
}

void CompositeRow8To32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst, int dx,
                       int count) {
  if (src && dst && count > 0) PickRow8To32(param)(src, sx, dst, dx, count);
}

void CompositeRow8MaskedTo32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst,
                             int dx, int count, const uint8_t* mask) {
  if (!src || !dst || !mask || count <= 0 || param.opacity == 0) return;
  const uint8_t* s = src + sx;
  const uint8_t* m = mask + sx;
  uint32_t* d = dst + dx;
  const uint32_t c = param.color;
  const int ca = PixA(c);
  if (param.kind == BltKind::kNormalKeep) {
    WithOpacity(param.opacity, [&](auto o) {
      EachMasked(s, m, d, count, [=](uint32_t dp, int v, int mv) {
        if (v == 0 || mv == 0) return dp;
        const int g = o == 255 ? v : v * o / 255;
        const int h = mv == 255 ? g : g * mv / 255;
        if (h == 255) return KeepAlpha(dp, c);
        const int l = h * ca / 255;
        return MapRGB(dp, c, PixA(dp),
                      [l](int dc, int cc) { return (dc * (255 - l) + cc * l) / 255; });
      });
    });
  } else if (param.kind == BltKind::kNormal) {
    WithOpacity(param.opacity, [&](auto o) {
      EachMasked(s, m, d, count, [=](uint32_t dp, int v, int mv) {
        if (v == 0 || mv == 0) return dp;
        int a = o == 255 ? v : v * o / 255;
        if (mv != 255) a = a * mv / 255;
        if (ca == 255 && a == 255) return c;
        const int da = PixA(dp);
        if (da == 0) return a == 255 ? c : WithAlpha(c, ca * a / 255);
        if (da == 255) return BlendPixelOverOpaque(dp, c, a);
        return BlendPixelOver(dp, c, a);
      });
    });
  }
}

}  // namespace gesk
