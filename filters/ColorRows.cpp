// The HSV, colour-balance and grey rules over rows of pixels, written once
// on the compiler's vector types and built for 4 (SSE2), 8 (AVX2) and 16
// (AVX-512) lanes. Lane masks are only ever made by one comparison: GCC
// takes masks joined by |, & or || apart lane by lane on AVX-512.
#include "filters/ColorRows.h"

#include <cstdlib>
#include <cstring>

#include "base/CpuLevel.h"
#include "filters/LaneTypes.h"

#define KV_LANES inline __attribute__((always_inline))

namespace gesk {

namespace {

template <class I>
struct TFloatOf;
template <>
struct TFloatOf<TI32x4> {
  using F = TF32x4;
};
template <>
struct TFloatOf<TI32x8> {
  using F = TF32x8;
};
template <>
struct TFloatOf<TI32x16> {
  using F = TF32x16;
};

template <class I>
KV_LANES I Load(const uint32_t* p) {
  I v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class I>
KV_LANES void Store(uint32_t* p, const I& v) {
  std::memcpy(p, &v, sizeof v);
}

template <class I>
KV_LANES I Max(const I& a, const I& b) {
  return a > b ? a : b;
}

template <class I>
KV_LANES I Min(const I& a, const I& b) {
  return a < b ? a : b;
}

template <class I>
KV_LANES I Clamp(const I& v, int lo, int hi) {
  const I zero = {};
  return Min(Max(v, zero + lo), zero + hi);
}

// n / d truncated toward zero, as C division does, for |n| < 2^24 and
// d >= 1. The float quotient is the true one correctly rounded: it cannot
// reach the next integer, which lies at least 1 / d beyond a quotient that is
// not whole, while the rounding moves it by less than |n| / d x 2^-24 < 1 / d.
template <class I>
KV_LANES I Div(const I& n, const I& d) {
  using F = typename TFloatOf<I>::F;
  return __builtin_convertvector(__builtin_convertvector(n, F) / __builtin_convertvector(d, F), I);
}

template <class I>
KV_LANES I Div(const I& n, int d) {
  const I zero = {};
  return Div(n, zero + d);
}

// ShiftHsvPixel lane by lane: the same integer steps, each quotient by Div
// (every numerator stays below 2^24 in magnitude while the saturation and
// value factors do, see HsvFitsLanes), the branches by selects.
template <class I>
KV_LANES I ShiftHsvLanes(const I& px, const THsvShift& shift) {
  const I zero = {};
  const I r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  const I hi = Max(r, Max(g, b)), lo = Min(r, Min(g, b));
  const I d = hi - lo;
  const I v = Clamp(Div(hi * shift.value, 1000), 0, 255);
  const I num = r == hi ? g - b : g == hi ? b - r : r - g;
  const I base = r == hi ? zero : g == hi ? zero + 200 : zero + 400;
  I hue = (Div(num * 100, Max(d, zero + 1)) + base) * 6;
  hue = hue < 0 ? hue + 3600 : hue;
  hue += shift.hue;
  hue = hue >= 3600 ? hue - 3600 : hue;
  const I s = Clamp(Div(Div(d * 1000, Max(hi, zero + 1)) * shift.saturation, 1000), 0, 1000);
  hue = hue == 3600 ? zero : hue;
  const I sector = Div(hue, 600);
  const I f = Div(hue, 6) * 10 - sector * 1000;
  const I p = Div(v * (1000 - s), 1000);
  const I t = Div(v * (1000 - Div((1000 - f) * s, 1000)), 1000);
  const I q = Div(v * (1000 - Div(f * s, 1000)), 1000);
  // Sectors 0..5 give (v t p) (q v p) (p v t) (p q v) (t p v) (v p q); 2 and
  // 3 are the sectors with sector >> 1 == 1.
  I red = sector == 1 ? q : (sector >> 1) == 1 ? p : sector == 4 ? t : v;
  I green = sector == 0 ? t : sector == 3 ? q : sector >= 4 ? p : v;
  I blue = sector <= 1 ? p : sector == 2 ? t : sector == 5 ? q : v;
  // sector - 6 and ~sector are both negative for 0..5 alone; d, s >= 0.
  const I inside = ((sector - 6) & ~sector) < 0;
  red = inside ? red : zero;
  green = inside ? green : zero;
  blue = inside ? blue : zero;
  const I grey = Min(d, s) == 0;
  red = grey ? v : red;
  green = grey ? v : green;
  blue = grey ? v : blue;
  return (px & int32_t(0xFF000000u)) | Clamp(red, 0, 255) << 16 | Clamp(green, 0, 255) << 8 |
         Clamp(blue, 0, 255);
}

// The factors for which every quotient of ShiftHsvLanes stays below 2^24.
bool HsvFitsLanes(const THsvShift& shift) {
  return std::abs(shift.saturation) <= 16000 && std::abs(shift.value) <= 16000;
}

template <class I>
KV_LANES int ShiftHsvLanesRow(const uint32_t* in, uint32_t* out, int count,
                              const THsvShift& shift) {
  constexpr int kLanes = int(sizeof(I) / 4);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store(out + i, ShiftHsvLanes(Load<I>(in + i), shift));
  return i;
}

// The grey rules of MonoFilters on unsigned lanes: LumaOfPixel's division
// by 65535 and AverageOfBGR's by 3 as shifts, exact over their ranges.
template <class I>
KV_LANES I GreyOrKept(const I& px, const I& y) {
  const I kept = (px & int32_t(0xFF000000u)) == 0;
  return kept ? px : (px & int32_t(0xFF000000u)) | y * 0x010101;
}

template <class I>
KV_LANES I LumaLanes(const I& px) {
  const I r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  const I x = 19595 * r + 38469 * g + 7471 * b;  // below 2^24
  return GreyOrKept(px, (x + 1 + (x >> 16)) >> 16);
}

template <class I>
KV_LANES I AverageLanes(const I& px) {
  const I r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
  return GreyOrKept(px, ((r + g + b) * 0xAAAB) >> 17);  // products below 2^25
}

template <class I, bool kLuma>
KV_LANES int MonoLanesRow(const uint32_t* in, uint32_t* out, int count) {
  constexpr int kLanes = int(sizeof(I) / 4);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const I px = Load<I>(in + i);
    Store(out + i, kLuma ? LumaLanes(px) : AverageLanes(px));
  }
  return i;
}

// BalancePixel on lanes, for amounts up to 255: the opacities
// (w x amount) >> 9 stay below 64, where each step's rule on a channel of
// its colour is (with that channel 0 or 255 and div255(255 o) = o)
//   composite: div255(colour x o + c (255 - o)),
//   add: min(255, c + o) where the colour's channel is 255, c elsewhere,
//   subtract: max(0, c - o) likewise.
template <class I>
KV_LANES I Div255(const I& t) {
  return (t + 1 + ((t + 1) >> 8)) >> 8;
}

template <class I>
KV_LANES I BalanceLanes(const I& px, const TBalanceSteps& steps) {
  const I zero = {};
  I c[3] = {(px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF};
  const I hi = Max(c[0], Max(c[1], c[2])), lo = Min(c[0], Min(c[1], c[2]));
  const I l = (hi + lo) >> 1;
  const I off = l - 128;
  const I w = 128 - Max(off, -off);
  for (int i = 0; i < steps.count; ++i) {
    const I o = (w * steps.amount[i]) >> 9;
    const uint32_t colour = steps.colour[i];
    for (int k = 0; k < 3; ++k) {
      const bool full = ((colour >> (16 - 8 * k)) & 0xFF) != 0;
      switch (steps.mode) {
        case 0:
          c[k] = Div255((full ? o * 255 : zero) + c[k] * (255 - o));
          break;
        case 1:
          if (full) c[k] = Min(c[k] + o, zero + 255);
          break;
        default:
          if (full) c[k] = Max(c[k] - o, zero);
          break;
      }
    }
  }
  // Lightness 2..253 alone changes and a pixel with alpha 0 stays: the
  // three differences are >= 0 together.
  const I alpha = (px >> 24) & 0xFF;
  const I changed = ((l - 2) | (253 - l) | (alpha - 1)) >= 0;
  return changed ? (px & int32_t(0xFF000000u)) | c[0] << 16 | c[1] << 8 | c[2] : px;
}

template <class I>
KV_LANES int BalanceLanesRow(const uint32_t* in, uint32_t* out, int count,
                             const TBalanceSteps& steps) {
  constexpr int kLanes = int(sizeof(I) / 4);
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) Store(out + i, BalanceLanes(Load<I>(in + i), steps));
  return i;
}

int BalanceSse2(const uint32_t* in, uint32_t* out, int count, const TBalanceSteps& steps) {
  return BalanceLanesRow<TI32x4>(in, out, count, steps);
}
__attribute__((target("avx2"))) int BalanceAvx2(const uint32_t* in, uint32_t* out, int count,
                                                const TBalanceSteps& steps) {
  return BalanceLanesRow<TI32x8>(in, out, count, steps);
}
__attribute__((target("avx512f,avx512bw"))) int BalanceAvx512(const uint32_t* in, uint32_t* out,
                                                              int count,
                                                              const TBalanceSteps& steps) {
  return BalanceLanesRow<TI32x16>(in, out, count, steps);
}

int HsvSse2(const uint32_t* in, uint32_t* out, int count, const THsvShift& shift) {
  return ShiftHsvLanesRow<TI32x4>(in, out, count, shift);
}
__attribute__((target("avx2"))) int HsvAvx2(const uint32_t* in, uint32_t* out, int count,
                                            const THsvShift& shift) {
  return ShiftHsvLanesRow<TI32x8>(in, out, count, shift);
}
__attribute__((target("avx512f,avx512bw"))) int HsvAvx512(const uint32_t* in, uint32_t* out,
                                                          int count, const THsvShift& shift) {
  return ShiftHsvLanesRow<TI32x16>(in, out, count, shift);
}

int LumaSse2(const uint32_t* in, uint32_t* out, int count) {
  return MonoLanesRow<TI32x4, true>(in, out, count);
}
__attribute__((target("avx2"))) int LumaAvx2(const uint32_t* in, uint32_t* out, int count) {
  return MonoLanesRow<TI32x8, true>(in, out, count);
}
__attribute__((target("avx512f,avx512bw"))) int LumaAvx512(const uint32_t* in, uint32_t* out,
                                                           int count) {
  return MonoLanesRow<TI32x16, true>(in, out, count);
}

int AverageSse2(const uint32_t* in, uint32_t* out, int count) {
  return MonoLanesRow<TI32x4, false>(in, out, count);
}
__attribute__((target("avx2"))) int AverageAvx2(const uint32_t* in, uint32_t* out, int count) {
  return MonoLanesRow<TI32x8, false>(in, out, count);
}
__attribute__((target("avx512f,avx512bw"))) int AverageAvx512(const uint32_t* in, uint32_t* out,
                                                              int count) {
  return MonoLanesRow<TI32x16, false>(in, out, count);
}

// The lanes of the current level over whole vectors; returns how many
// pixels are done.
template <class Sse2, class Avx2, class Avx512>
int WholeVectors(Sse2 sse2, Avx2 avx2, Avx512 avx512) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return avx512();
    case TSimdLevel::Avx2:
      return avx2();
    case TSimdLevel::Sse2:
      break;
  }
  return sse2();
}

// The pixels from done on: whole runs of 4 in place, the last 1 to 3
// through a padded run.
template <class Row>
void Rest(const uint32_t* in, uint32_t* out, int done, int count, Row row) {
  done += row(in + done, out + done, count - done);
  if (done >= count) return;
  uint32_t buffer[4] = {};
  const int n = count - done;
  std::memcpy(buffer, in + done, sizeof(uint32_t) * size_t(n));
  row(buffer, buffer, 4);
  std::memcpy(out + done, buffer, sizeof(uint32_t) * size_t(n));
}

}  // namespace

void ShiftHsvRow(const uint32_t* in, uint32_t* out, int count, const THsvShift& shift) {
  if (!HsvFitsLanes(shift)) {
    for (int i = 0; i < count; ++i) out[i] = ShiftHsvPixel(in[i], shift);
    return;
  }
  const int done = WholeVectors([&] { return HsvSse2(in, out, count, shift); },
                                [&] { return HsvAvx2(in, out, count, shift); },
                                [&] { return HsvAvx512(in, out, count, shift); });
  Rest(in, out, done, count,
       [&](const uint32_t* a, uint32_t* b, int n) { return HsvSse2(a, b, n, shift); });
}

void MonoLumaRow(const uint32_t* in, uint32_t* out, int count) {
  const int done = WholeVectors([&] { return LumaSse2(in, out, count); },
                                [&] { return LumaAvx2(in, out, count); },
                                [&] { return LumaAvx512(in, out, count); });
  Rest(in, out, done, count,
       [](const uint32_t* a, uint32_t* b, int n) { return LumaSse2(a, b, n); });
}

void MonoAverageRow(const uint32_t* in, uint32_t* out, int count) {
  const int done = WholeVectors([&] { return AverageSse2(in, out, count); },
                                [&] { return AverageAvx2(in, out, count); },
                                [&] { return AverageAvx512(in, out, count); });
  Rest(in, out, done, count,
       [](const uint32_t* a, uint32_t* b, int n) { return AverageSse2(a, b, n); });
}

bool BalanceFitsLanes(const TBalanceSteps& steps) {
  if (steps.mode < 0 || steps.mode > 2) return false;
  for (int i = 0; i < steps.count; ++i)
    if (steps.amount[i] < 0 || steps.amount[i] > 255) return false;
  return true;
}

void BalanceRow(const uint32_t* in, uint32_t* out, int count, const TBalanceSteps& steps) {
  const int done = WholeVectors([&] { return BalanceSse2(in, out, count, steps); },
                                [&] { return BalanceAvx2(in, out, count, steps); },
                                [&] { return BalanceAvx512(in, out, count, steps); });
  Rest(in, out, done, count,
       [&](const uint32_t* a, uint32_t* b, int n) { return BalanceSse2(a, b, n, steps); });
}

}  // namespace gesk
