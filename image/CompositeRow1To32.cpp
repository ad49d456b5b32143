// First: it brings the vector intrinsics (see there).
#include "base/SimdIntrinsics.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/CpuLevel.h"
#include "image/BlendKinds.h"
#include "image/BlendPixel.h"
#include "image/PixelRules32.h"
#include "image/PixelSimd.h"
#include "image/RowCompositors.h"
#include "image/RowLoop.h"
#include "image/WideDiv255.h"

namespace gesk {

namespace {

using namespace rowloop;

// Runs f(d, op) on the target pixels whose source bit equals `when`.
template <class F>
void RunWhere(const uint8_t* src, int sx, uint32_t* d, int n, int op, int when, F f) {
  WithOpacity(op, [&](auto o) {
    EachBit(src, sx, d, n, [=](uint32_t dp, int bit) { return bit == when ? f(dp, o) : dp; });
  });
}

constexpr uint32_t Normal6(uint32_t d, uint32_t c, int op) {
  if (PixA(d) == 0) return d;
  if (PixA(c) == 255 && op == 255) return KeepAlpha(d, c);
  const int e = PixA(c) * (op + 1) >> 8;
  return MapRGB(d, c, PixA(d), [e](int dc, int cc) { return (cc * e + dc * (256 - e)) >> 8; });
}

using rules32::InkErase;

#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
#define KV_AVX512 __attribute__((target("avx2,avx512f,avx512bw")))

// The 16 source bits from bit b on, reading only the bytes that hold them.
inline uint32_t Bits16(const uint8_t* src, int b) {
  const uint8_t* p = src + (b >> 3);
  const int shift = b & 7;
  uint32_t v = p[0] | uint32_t(p[1]) << 8;
  if (shift != 0) v |= uint32_t(p[2]) << 16;
  return (v >> shift) & 0xFFFF;
}

// The source bits of a run of blocks of 16 from bit sx on: the bit offset
// within a byte is the same for every block, and where the run's bytes reach
// three bytes past a block's first, one 4-byte read serves. Near the run's
// end the read is the one that ends on its last byte, shifted further, so
// only runs of fewer than four (eight) bytes read byte by byte.
class CBitBlocks {
 public:
  CBitBlocks(const uint8_t* src, int sx, int n)
      : src_(src), sx_(sx), shift_(sx & 7), first_(sx >> 3), wide_(((sx + n - 1) >> 3) - 3) {}
  uint32_t At(int i) const {
    const int byte = (sx_ + i) >> 3;
    if (byte <= wide_) return (Read<uint32_t>(byte) >> shift_) & 0xFFFF;
    if (wide_ < first_) return Bits16(src_, sx_ + i);
    return (Read<uint32_t>(wide_) >> ((byte - wide_) * 8 + shift_)) & 0xFFFF;
  }
  // The bits of two blocks, the second's in the high half.
  uint32_t TwoAt(int i) const {
    const int byte = (sx_ + i) >> 3;
    if (byte <= wide_ - 4) return static_cast<uint32_t>(Read<uint64_t>(byte) >> shift_);
    if (wide_ - 4 < first_) return At(i) | At(i + 16) << 16;
    return static_cast<uint32_t>(Read<uint64_t>(wide_ - 4) >> ((byte - wide_ + 4) * 8 + shift_));
  }

 private:
  template <class T>
  T Read(int byte) const {
    T v;
    std::memcpy(&v, src_ + byte, sizeof v);
    return v;
  }

  const uint8_t* src_;
  int sx_, shift_;
  int first_;  // the run's first byte
  int wide_;   // the last byte a 4-byte read may start at
};

// Kinds 17 and 18 sixteen pixels at a time: the alpha of the pixels the
// bits pick lowered by the opacity under a lane mask. Returns the pixels
// done, a whole number of blocks.
KV_AVX512 int EraseAvx512(const uint8_t* src, int sx, uint32_t* d, int n, int op, int when) {
  const __m512i lower = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(op) << 24));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    uint32_t bits = Bits16(src, sx + i);
    if (!when) bits ^= 0xFFFF;
    if (bits == 0) continue;
    _mm512_mask_storeu_epi32(d + i, static_cast<__mmask16>(bits),
                             _mm512_subs_epu8(_mm512_loadu_si512(d + i), lower));
  }
  return i;
}

// What the weighted mean of a row takes from its colour and opacity, set up
// once a row: t = CA * op per lane, keep = 255 - Div255(t), as a float tf.
struct TMeanInk {
  __m512i byte, one16, one32, t, keep;
  __m512 tf;
};

KV_AVX512 inline TMeanInk MeanInk(int t) {
  const __m512i byte = _mm512_set1_epi32(0xFF), one16 = _mm512_set1_epi16(1);
  const __m512i tv = _mm512_set1_epi32(t);
  return {byte,
          one16,
          _mm512_set1_epi32(1),
          tv,
          _mm512_sub_epi32(byte, Div255x16(tv, one16)),
          _mm512_cvtepi32_ps(tv)};
}

// simd::MeanOver for sixteen pixels, step for step the same float
// arithmetic (every product and sum exact), so the same results: the
// weighted mean of BlendPixelOver for targets of alpha 1 to 254.
KV_AVX512 inline __m512i MeanOverx16(__m512i dv, __m512i sv, const TMeanInk& m) {
  const __m512i da = _mm512_srli_epi32(dv, 24);
  const __m512i w = _mm512_mullo_epi16(m.keep, da);
  const __m512i f = _mm512_add_epi32(w, m.t);
  const __m512 wf = _mm512_cvtepi32_ps(w);
  // A divisor of 0 (no lane of the mean uses it) made 1 to stay finite.
  const __m512 ff =
      _mm512_cvtepi32_ps(_mm512_mask_mov_epi32(f, _mm512_testn_epi32_mask(f, f), m.one32));
  __m512i mean = _mm512_slli_epi32(Div255x16(f, m.one16), 24);
  for (int shift : {0, 8, 16}) {
    const __m512 dc = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(dv, shift), m.byte));
    const __m512 sc = _mm512_cvtepi32_ps(_mm512_and_si512(_mm512_srli_epi32(sv, shift), m.byte));
    const __m512 sum = _mm512_add_ps(_mm512_mul_ps(dc, wf), _mm512_mul_ps(sc, m.tf));
    const __m512i q = _mm512_cvttps_epi32(_mm512_div_ps(sum, ff));
    mean = _mm512_or_si512(mean, _mm512_slli_epi32(q, shift));
  }
  return mean;
}

// The mix of kind 22 onto opaque targets, per channel (dc (256 - g) + cc g)
// >> 8 with g = (op + 1) * CA >> 8: the channels of even and of odd bytes
// each in 16-bit lanes (a sum is at most 255 x 256), the even sums giving
// their high bytes shifted down, the odd ones in place. The alpha byte of a
// mix is not the target's; the caller sets it.
struct TOpaqueInk {
  __m512i evenBytes, oddBytes, keep, cgEven, cgOdd;
};

KV_AVX512 inline TOpaqueInk OpaqueInk(uint32_t c, int g) {
  const __m512i colour = _mm512_set1_epi32(static_cast<int>(c));
  const __m512i gv = _mm512_set1_epi16(static_cast<short>(g));
  const __m512i evenBytes = _mm512_set1_epi32(0x00FF00FF);
  return {evenBytes, _mm512_set1_epi32(static_cast<int>(0xFF00FF00u)),
          _mm512_set1_epi16(static_cast<short>(256 - g)),
          _mm512_mullo_epi16(_mm512_and_si512(colour, evenBytes), gv),
          _mm512_mullo_epi16(_mm512_srli_epi16(colour, 8), gv)};
}

KV_AVX512 inline __m512i MixOpaquex16(const TOpaqueInk& m, __m512i dv) {
  const __m512i even = _mm512_srli_epi16(
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_and_si512(dv, m.evenBytes), m.keep), m.cgEven), 8);
  const __m512i odd =
      _mm512_add_epi16(_mm512_mullo_epi16(_mm512_srli_epi16(dv, 8), m.keep), m.cgOdd);
  return _mm512_ternarylogic_epi32(odd, m.oddBytes, even, 0xEA);  // (odd & oddBytes) | even
}

// Kind 22 sixteen pixels at a time where the bits are set: an opaque
// colour at full opacity is stored under the lane mask. Otherwise, while
// every target the bits pick is opaque, those get the mix of TOpaqueInk with
// the alpha kept at 255; from the first block where one is not, every block
// takes its targets apart: an opaque one gets the mix, a transparent one the
// row's one transparent-target colour and one of alpha 1 to 254 (rare in a
// composite) the weighted mean of MeanOverx16, whose set-up rows of opaque
// targets never reach. Returns the pixels done, a whole number of blocks.
KV_AVX512 int InkNormal22Avx512(const uint8_t* src, int sx, uint32_t* d, int n, uint32_t c,
                                int op) {
  const __m512i colour = _mm512_set1_epi32(static_cast<int>(c));
  int i = 0;
  if (op == 255 && PixA(c) == 255) {
    for (; i + 16 <= n; i += 16) {
      const uint32_t bits = Bits16(src, sx + i);
      if (bits != 0) _mm512_mask_storeu_epi32(d + i, static_cast<__mmask16>(bits), colour);
    }
    return i;
  }
  const int g = (op + 1) * PixA(c) >> 8;
  TOpaqueInk mix = OpaqueInk(c, g);
  // Held in registers: g++ otherwise broadcasts them afresh in every block.
  __m512i alphaHeld = _mm512_set1_epi32(static_cast<int>(simd::kAlphaBits));
  asm("" : "+v"(mix.evenBytes), "+v"(mix.oddBytes), "+v"(alphaHeld));
  const CBitBlocks blocks(src, sx, n);
  // Two blocks a step, then the one left over; unsigned, a pixel below the
  // alpha bits alone has an alpha below 255. The block where that first
  // happens is kept for the general way, loaded.
  __mmask16 bits = 0;
  __m512i dv = _mm512_setzero_si512();
  bool mixed = false;
  for (; i + 32 <= n; i += 32) {
    const uint32_t two = blocks.TwoAt(i);
    if (two == 0) continue;
    const __mmask16 lo = static_cast<__mmask16>(two), hi = static_cast<__mmask16>(two >> 16);
    const __m512i d0 = _mm512_loadu_si512(d + i), d1 = _mm512_loadu_si512(d + i + 16);
    if ((_mm512_mask_cmplt_epu32_mask(lo, d0, alphaHeld) |
         _mm512_mask_cmplt_epu32_mask(hi, d1, alphaHeld)) != 0) {
      bits = lo;
      dv = d0;
      mixed = true;
      break;
    }
    _mm512_storeu_si512(d + i, _mm512_mask_or_epi32(d0, lo, MixOpaquex16(mix, d0), alphaHeld));
    _mm512_storeu_si512(d + i + 16, _mm512_mask_or_epi32(d1, hi, MixOpaquex16(mix, d1), alphaHeld));
  }
  for (; !mixed && i + 16 <= n; i += 16) {
    bits = static_cast<__mmask16>(blocks.At(i));
    if (bits == 0) continue;
    dv = _mm512_loadu_si512(d + i);
    if (_mm512_mask_cmplt_epu32_mask(bits, dv, alphaHeld) != 0) {
      mixed = true;
      break;
    }
    _mm512_storeu_si512(d + i, _mm512_mask_or_epi32(dv, bits, MixOpaquex16(mix, dv), alphaHeld));
  }
  if (!mixed) return i;
  const __m512i onto = _mm512_set1_epi32(static_cast<int>(op == 255 ? c : WithAlpha(c, g)));
  TMeanInk mean = MeanInk(PixA(c) * op);
  // An alpha of 0 or 255 plus one leaves 0 or 1 in the top byte, any other
  // alpha a bit above those.
  __m512i alphaOne = _mm512_set1_epi32(1 << 24);
  __m512i between = _mm512_set1_epi32(static_cast<int>(0xFE000000u));
  asm("" : "+v"(alphaOne), "+v"(between));
  asm(""
      : "+v"(mean.byte), "+v"(mean.one16), "+v"(mean.one32), "+v"(mean.t), "+v"(mean.keep),
        "+v"(mean.tf));
  // From the kept block on, each block's targets taken apart.
  for (;;) {
    const __mmask16 clear = _mm512_mask_testn_epi32_mask(bits, dv, alphaHeld);
    const __mmask16 soft =
        _mm512_mask_test_epi32_mask(bits, _mm512_add_epi32(dv, alphaOne), between);
    __m512i r = _mm512_mask_mov_epi32(
        _mm512_mask_or_epi32(dv, bits, MixOpaquex16(mix, dv), alphaHeld), clear, onto);
    if (soft != 0) r = _mm512_mask_mov_epi32(r, soft, MeanOverx16(dv, colour, mean));
    _mm512_storeu_si512(d + i, r);
    // On to the next block with a set bit while a whole one is left.
    do {
      i += 16;
      if (i + 16 > n) return i;
      bits = static_cast<__mmask16>(blocks.At(i));
    } while (bits == 0);
    dv = _mm512_loadu_si512(d + i);
  }
}

// The same paths eight pixels at a time for machines with AVX2 but not
// AVX-512, in steps of four blocks (the bits of two blocks of sixteen) and
// then block by block. Where AVX-512 has a mask register, a lane here has its
// bit shifted up into its sign, and a block's picked lanes are blended in
// before the whole block is stored.
#define KV_AVX2 __attribute__((target("avx2")))

// The 8 source bits from bit b on, reading only the bytes that hold them.
inline uint32_t Bits8(const uint8_t* src, int b) {
  const uint8_t* p = src + (b >> 3);
  const int shift = b & 7;
  uint32_t v = p[0];
  if (shift != 0) v |= uint32_t(p[1]) << 8;
  return (v >> shift) & 0xFF;
}

KV_AVX2 inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
KV_AVX2 inline void Store8(uint32_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

// Block k of a step, from the step's bits broadcast: lane j's bit, 8k + j,
// in the lane's sign bit.
template <int k>
KV_AVX2 inline __m256i Pick8(__m256i bits) {
  return _mm256_sllv_epi32(bits, _mm256_setr_epi32(31 - 8 * k, 30 - 8 * k, 29 - 8 * k, 28 - 8 * k,
                                                   27 - 8 * k, 26 - 8 * k, 25 - 8 * k, 24 - 8 * k));
}

// r in the lanes whose sign bit is set in pick, dv in the others.
KV_AVX2 inline __m256i Picked(__m256i pick, __m256i r, __m256i dv) {
  return _mm256_castps_si256(
      _mm256_blendv_ps(_mm256_castsi256_ps(dv), _mm256_castsi256_ps(r), _mm256_castsi256_ps(pick)));
}

KV_AVX2 inline __m256i Broadcast(uint32_t bits) {
  return _mm256_set1_epi32(static_cast<int>(bits));
}

// Calls block(d + i + 8k, pick) for each block of eight whose bits (the
// opposite of them when `when` is 0) are not all clear, pick being Pick8's
// lanes. Returns the pixels done, a whole number of blocks.
template <class F>
KV_AVX2 inline int EachBlock8(const uint8_t* src, int sx, uint32_t* d, int n, uint32_t flip,
                              F block) {
  const CBitBlocks blocks(src, sx, n);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const uint32_t bits = blocks.TwoAt(i) ^ flip;
    if (bits == 0) continue;
    const __m256i v = Broadcast(bits);
    block(d + i, Pick8<0>(v));
    block(d + i + 8, Pick8<1>(v));
    block(d + i + 16, Pick8<2>(v));
    block(d + i + 24, Pick8<3>(v));
  }
  for (; i + 8 <= n; i += 8) {
    const uint32_t bits = (Bits8(src, sx + i) ^ flip) & 0xFF;
    if (bits != 0) block(d + i, Pick8<0>(Broadcast(bits)));
  }
  return i;
}

// EraseAvx512 eight pixels at a time.
KV_AVX2 int EraseAvx2(const uint8_t* src, int sx, uint32_t* d, int n, int op, int when) {
  const __m256i lower = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(op) << 24));
  return EachBlock8(src, sx, d, n, when ? 0u : ~0u, [lower](uint32_t* p, __m256i pick) KV_AVX2 {
    const __m256i dv = Load8(p);
    Store8(p, Picked(pick, _mm256_subs_epu8(dv, lower), dv));
  });
}

// TMeanInk for eight lanes.
struct TMeanInk8 {
  __m256i byte, one16, one32, t, keep;
  __m256 tf;
};

KV_AVX2 inline TMeanInk8 MeanInk8(int t) {
  const __m256i byte = _mm256_set1_epi32(0xFF), one16 = _mm256_set1_epi16(1);
  const __m256i tv = _mm256_set1_epi32(t);
  return {byte,
          one16,
          _mm256_set1_epi32(1),
          tv,
          _mm256_sub_epi32(byte, Div255x8(tv, one16)),
          _mm256_cvtepi32_ps(tv)};
}

// MeanOverx16 for eight pixels, the same float arithmetic step for step.
KV_AVX2 inline __m256i MeanOverx8(__m256i dv, __m256i sv, const TMeanInk8& m) {
  const __m256i da = _mm256_srli_epi32(dv, 24);
  const __m256i w = _mm256_mullo_epi16(m.keep, da);
  const __m256i f = _mm256_add_epi32(w, m.t);
  const __m256 wf = _mm256_cvtepi32_ps(w);
  // A divisor of 0 (no lane of the mean uses it) made 1 to stay finite.
  const __m256i zero = _mm256_cmpeq_epi32(f, _mm256_setzero_si256());
  const __m256 ff = _mm256_cvtepi32_ps(_mm256_or_si256(f, _mm256_and_si256(zero, m.one32)));
  __m256i mean = _mm256_slli_epi32(Div255x8(f, m.one16), 24);
  for (int shift : {0, 8, 16}) {
    const __m256 dc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(dv, shift), m.byte));
    const __m256 sc = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(sv, shift), m.byte));
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(dc, wf), _mm256_mul_ps(sc, m.tf));
    const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(sum, ff));
    mean = _mm256_or_si256(mean, _mm256_slli_epi32(q, shift));
  }
  return mean;
}

// TOpaqueInk for eight lanes, with one difference: the odd sums take the
// colour's alpha as 255, so the alpha byte of a mix onto an opaque target
// comes out 255 ((255 (256 - g) + 255 g) >> 8) and needs no setting after.
struct TOpaqueInk8 {
  __m256i evenBytes, keep, cgEven, cgOdd;
};

KV_AVX2 inline TOpaqueInk8 OpaqueInk8(uint32_t c, int g) {
  const __m256i colour = Broadcast(c | simd::kAlphaBits);
  const __m256i gv = _mm256_set1_epi16(static_cast<short>(g));
  const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
  return {evenBytes, _mm256_set1_epi16(static_cast<short>(256 - g)),
          _mm256_mullo_epi16(_mm256_and_si256(colour, evenBytes), gv),
          _mm256_mullo_epi16(_mm256_srli_epi16(colour, 8), gv)};
}

// The even bytes from the even sums' high bytes, the odd from the odd sums'.
KV_AVX2 inline __m256i MixOpaquex8(const TOpaqueInk8& m, __m256i dv) {
  const __m256i even = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(dv, m.evenBytes), m.keep), m.cgEven), 8);
  const __m256i odd =
      _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(dv, 8), m.keep), m.cgOdd);
  return _mm256_blendv_epi8(odd, even, m.evenBytes);
}

// Whether a lane whose sign bit is set in pick has a target below alpha 255.
KV_AVX2 inline bool PicksSoft(__m256i pick, __m256i dv, __m256i alpha) {
  return !_mm256_testz_si256(_mm256_andnot_si256(dv, alpha), _mm256_srai_epi32(pick, 31));
}

// From pixel i on, kind 22 block by block with each block's targets taken
// apart as InkNormal22Avx512 does once it meets a target that is not
// opaque. Out of line, so that rows of opaque targets set none of it up.
// Returns the pixels done, a whole number of blocks.
[[gnu::noinline]] KV_AVX2 int InkMixedAvx2(const uint8_t* src, int sx, uint32_t* d, int i, int n,
                                           uint32_t c, int op) {
  const int g = (op + 1) * PixA(c) >> 8;
  const TOpaqueInk8 mix = OpaqueInk8(c, g);
  const __m256i alpha = Broadcast(simd::kAlphaBits);
  const __m256i colour = Broadcast(c);
  const __m256i onto = Broadcast(op == 255 ? c : WithAlpha(c, g));
  const TMeanInk8 mean = MeanInk8(PixA(c) * op);
  const __m256i zero = _mm256_setzero_si256();
  // An alpha of 0 or 255 plus one leaves 0 or 1 in the top byte, any other
  // alpha a bit above those.
  const __m256i alphaOne = Broadcast(1u << 24);
  const __m256i between = Broadcast(0xFE000000u);
  for (; i + 8 <= n; i += 8) {
    const uint32_t bits = Bits8(src, sx + i);
    if (bits == 0) continue;
    const __m256i pick = Pick8<0>(Broadcast(bits));
    const __m256i dv = Load8(d + i);
    const __m256i picked = _mm256_srai_epi32(pick, 31);
    const __m256i clear =
        _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alpha), zero), picked);
    const __m256i hard =
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_add_epi32(dv, alphaOne), between), zero);
    const __m256i soft = _mm256_andnot_si256(hard, picked);
    __m256i r = Picked(pick, MixOpaquex8(mix, dv), dv);
    r = Picked(clear, onto, r);
    if (!_mm256_testz_si256(soft, soft)) r = Picked(soft, MeanOverx8(dv, colour, mean), r);
    Store8(d + i, r);
  }
  return i;
}

// InkNormal22Avx512 eight pixels at a time, in steps of four blocks while
// every target the bits pick is opaque (tested first on all the step's
// targets, and lane by lane only where that fails); from the first step where
// one is not, InkMixedAvx2 takes the rest. Returns the pixels done, a whole
// number of blocks.
KV_AVX2 int InkNormal22Avx2(const uint8_t* src, int sx, uint32_t* d, int n, uint32_t c, int op) {
  if (op == 255 && PixA(c) == 255) {
    const __m256i colour = Broadcast(c);
    return EachBlock8(src, sx, d, n, 0, [colour](uint32_t* p, __m256i pick) KV_AVX2 {
      Store8(p, Picked(pick, colour, Load8(p)));
    });
  }
  const int g = (op + 1) * PixA(c) >> 8;
  const TOpaqueInk8 mix = OpaqueInk8(c, g);
  const __m256i alpha = Broadcast(simd::kAlphaBits);
  const CBitBlocks blocks(src, sx, n);
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const uint32_t bits = blocks.TwoAt(i);
    if (bits == 0) continue;
    const __m256i d0 = Load8(d + i), d1 = Load8(d + i + 8), d2 = Load8(d + i + 16),
                  d3 = Load8(d + i + 24);
    const __m256i all = _mm256_and_si256(_mm256_and_si256(d0, d1), _mm256_and_si256(d2, d3));
    const __m256i v = Broadcast(bits);
    const __m256i p0 = Pick8<0>(v), p1 = Pick8<1>(v), p2 = Pick8<2>(v), p3 = Pick8<3>(v);
    if (!_mm256_testc_si256(all, alpha) && (PicksSoft(p0, d0, alpha) || PicksSoft(p1, d1, alpha) ||
                                            PicksSoft(p2, d2, alpha) || PicksSoft(p3, d3, alpha))) {
      return InkMixedAvx2(src, sx, d, i, n, c, op);
    }
    Store8(d + i, Picked(p0, MixOpaquex8(mix, d0), d0));
    Store8(d + i + 8, Picked(p1, MixOpaquex8(mix, d1), d1));
    Store8(d + i + 16, Picked(p2, MixOpaquex8(mix, d2), d2));
    Store8(d + i + 24, Picked(p3, MixOpaquex8(mix, d3), d3));
  }
  for (; i + 8 <= n; i += 8) {
    const uint32_t bits = Bits8(src, sx + i);
    if (bits == 0) continue;
    const __m256i pick = Pick8<0>(Broadcast(bits));
    const __m256i dv = Load8(d + i);
    if (PicksSoft(pick, dv, alpha)) return InkMixedAvx2(src, sx, d, i, n, c, op);
    Store8(d + i, Picked(pick, MixOpaquex8(mix, dv), dv));
  }
  return i;
}
#endif

// Kinds 17 (where the bit is `when` = 1) and 18 (0): the alpha lowered by
// the opacity, never below 0, sixteen, eight or four pixels at a time where
// vectors exist.
void EraseRow(const uint8_t* src, int sx, uint32_t* d, int n, int op, int when) {
  int i = 0;
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  const TSimdLevel level = SimdLevel();
  if (level == TSimdLevel::Avx512) i = EraseAvx512(src, sx, d, n, op, when);
  if (level == TSimdLevel::Avx2) i = EraseAvx2(src, sx, d, n, op, when);
#endif
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V lower = Splat32(static_cast<uint32_t>(op) << 24);
  for (; i + 4 <= n; i += 4) {
    const int b = sx + i;
    int bits = ((src[b >> 3] | src[(b + 3) >> 3] << 8) >> (b & 7)) & 0xF;
    if (!when) bits ^= 0xF;
    if (bits == 0) continue;
    Store4(d + i, _mm_subs_epu8(Load4(d + i), _mm_and_si128(LaneMask(bits), lower)));
  }
#endif
  for (; i < n; ++i) {
    const int b = sx + i;
    if (((src[b >> 3] >> (b & 7)) & 1) == when) d[i] = InkErase(d[i], op);
  }
}

// Kind 22 through the rule for the pixels from .. to - 1 whose bits are set.
// Out of line: the rule's constants would take the vector loops' registers.
[[gnu::noinline]] void InkNormal22Bits(const uint8_t* src, int sx, uint32_t* d, int from, int to,
                                       uint32_t c, int op) {
  for (int i = from; i < to; ++i) {
    const int b = sx + i;
    if ((src[b >> 3] >> (b & 7)) & 1) d[i] = rules32::InkNormal22(d[i], c, op);
  }
}

// Kind 22 from pixel i on where the bits are set, four pixels at a time
// where vectors exist: a colour of alpha 255 at full opacity is stored;
// otherwise an opaque target gets the same shift-by-8 mix by
// g = (op + 1) * CA >> 8, a transparent one the row's one transparent-target
// colour, and any other the weighted mean of BlendPixelOver. Out of line, so
// that rows the sixteen-wide path finishes set none of this up.
[[gnu::noinline]] void Normal22RowFrom(const uint8_t* src, int sx, uint32_t* d, int i, int n,
                                       uint32_t c, int op) {
#if defined(KV_PIXEL_SIMD)
  using namespace simd;
  const V colour = Splat32(c);
  const bool store = op == 255 && PixA(c) == 255;
  const int g = (op + 1) * PixA(c) >> 8;
  const V c16 = Lo16(colour), g16 = Splat16(g);
  const V onto = Splat32(op == 255 ? c : WithAlpha(c, g));
  const V t = Splat32(static_cast<uint32_t>(PixA(c) * op));
  for (; i + 4 <= n; i += 4) {
    // Bits b .. b + 3 lie in the bytes of the first and the last of them.
    const int b = sx + i;
    const int bits = ((src[b >> 3] | src[(b + 3) >> 3] << 8) >> (b & 7)) & 0xF;
    if (bits == 0) continue;
    const V dv = Load4(d + i);
    if (store) {
      Store4(d + i, Select(LaneMask(bits), colour, dv));
      continue;
    }
    const int opaque = Match4(dv, kAlphaBits, kAlphaBits);
    V r = _mm_or_si128(Pack16(MixShift8(Lo16(dv), c16, g16), MixShift8(Hi16(dv), c16, g16)),
                       Splat32(kAlphaBits));
    if (opaque != 0xF) {
      const V rest = Select(_mm_cmpeq_epi32(_mm_srli_epi32(dv, 24), _mm_setzero_si128()), onto,
                            MeanOver(dv, colour, t));
      r = Select(LaneMask(opaque), r, rest);
    }
    Store4(d + i, Select(LaneMask(bits), r, dv));
  }
#endif
  InkNormal22Bits(src, sx, d, i, n, c, op);
}

// Kind 22 over whole rows at each width, each out of line: the picked row
// then ends in a jump and saves no registers of its own, as it would around
// a call, or around a step to Normal22RowFrom, whose seven arguments no jump
// can pass.
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
[[gnu::noinline]] KV_AVX512 void Normal22RowAvx512(const uint8_t* src, int sx, uint32_t* d, int n,
                                                   uint32_t c, int op) {
  const int i = InkNormal22Avx512(src, sx, d, n, c, op);
  if (i != n) Normal22RowFrom(src, sx, d, i, n, c, op);
}

[[gnu::noinline]] KV_AVX2 void Normal22RowAvx2(const uint8_t* src, int sx, uint32_t* d, int n,
                                               uint32_t c, int op) {
  const int i = InkNormal22Avx2(src, sx, d, n, c, op);
  if (i != n) Normal22RowFrom(src, sx, d, i, n, c, op);
}
#endif

[[gnu::noinline]] void Normal22RowNarrow(const uint8_t* src, int sx, uint32_t* d, int n, uint32_t c,
                                         int op) {
  Normal22RowFrom(src, sx, d, 0, n, c, op);
}

using TRowFn = CPickedRow32<uint8_t>::Fn;

void Nothing(const TBltParam32&, const uint8_t*, int, uint32_t*, int) {}

// Kind 22 where the bits are set: sixteen pixels at a time (see
// InkNormal22Avx512) where the machine has AVX-512, eight where it has AVX2,
// the rest through Normal22RowFrom.
TRowFn Normal22For(TSimdLevel level) {
#if defined(KV_PIXEL_SIMD) && defined(__x86_64__)
  if (level == TSimdLevel::Avx512) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      Normal22RowAvx512(src, sx, d, n, p.color, p.opacity);
    };
  }
  if (level == TSimdLevel::Avx2) {
    return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
      Normal22RowAvx2(src, sx, d, n, p.color, p.opacity);
    };
  }
#endif
  (void)level;
  return [](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
    Normal22RowNarrow(src, sx, d, n, p.color, p.opacity);
  };
}

// The row of a kind that runs F(target, colour, opacity) where the bit is set.
template <uint32_t (*F)(uint32_t, uint32_t, int)>
void InkWhereSet(const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
  const uint32_t c = p.color;
  RunWhere(src, sx, d, n, p.opacity, 1, [c](uint32_t dp, int o) { return F(dp, c, o); });
}

}  // namespace

CPickedRow32<uint8_t> PickRow1To32(const TBltParam32& param) {
  const int op = param.opacity;
  using namespace BltKind;
  const auto row = [&param](TRowFn fn) { return CPickedRow32<uint8_t>(param, fn); };
  const int kind = param.kind;
  switch (kind) {
    case kCopy:
      return row([](const TBltParam32&, const uint8_t* src, int sx, uint32_t* d, int n) {
        EachBit(src, sx, d, n, [](uint32_t, int bit) { return bit ? 0xFF000000u : 0xFFFFFFFFu; });
      });
    case kOr:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        RunWhere(src, sx, d, n, p.opacity, 1, [](uint32_t, int) { return 0xFF000000u; });
      });
    default:
      break;
  }
  // Every other kind does nothing at opacity 0.
  if (op == 0) return row(Nothing);
  switch (kind) {
    case kNormal:
      return row(Normal22For(SimdLevel()));
    case kInvertXor:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        RunWhere(src, sx, d, n, p.opacity, 1, [](uint32_t dp, int o) {
          return o == 255 ? ~dp : BlendPixelOverOpaque(dp, ~dp, o);
        });
      });
    case kNormalKeep:
      return row(InkWhereSet<Normal6>);
    case kAddKeep:
      return row(InkWhereSet<AddPixelScaled>);
    case kMultiplyKeep:
      return row(InkWhereSet<MultiplyPixelOverOpaque>);
    case kOverlayKeep:
      return row(InkWhereSet<OverlayPixelOverOpaque>);
    case kScreenKeep:
      return row(InkWhereSet<ScreenPixelOverOpaque>);
    case kInverseKeep:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        const uint32_t c = p.color;
        const int op = p.opacity;
        const int kb = op * (255 - PixB(c)) / 255;
        const int kg = op * (255 - PixG(c)) / 255;
        const int kr = op * (255 - PixR(c)) / 255;
        RunWhere(src, sx, d, n, op, 1, [=](uint32_t dp, int) {
          return PackBGRA(InvertToward(PixB(dp), kb), InvertToward(PixG(dp), kg),
                          InvertToward(PixR(dp), kr), PixA(dp));
        });
      });
    case kMultiply:
      return row(InkWhereSet<MultiplyPixelOver>);
    case kAdd:
      return row(InkWhereSet<AddPixelOver>);
    case kOverlay:
      return row(InkWhereSet<OverlayPixelOver>);
    case kScreen:
      return row(InkWhereSet<ScreenPixelOver>);
    case kInverse:
      return row(InkWhereSet<InversePixelOver>);
    case kErase:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        EraseRow(src, sx, d, n, p.opacity, 1);
      });
    case kEraseOutside:
      return row([](const TBltParam32& p, const uint8_t* src, int sx, uint32_t* d, int n) {
        EraseRow(src, sx, d, n, p.opacity, 0);
      });
    default:
      return row(Nothing);
  }
}

void CompositeRow1To32(const TBltParam32& param, const uint8_t* src, int sx, uint32_t* dst, int dx,
                       int count) {
  if (src && dst && count > 0) PickRow1To32(param)(src, sx, dst, dx, count);
}

}  // namespace gesk
