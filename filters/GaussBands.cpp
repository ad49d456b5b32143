#include "filters/GaussBands.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "base/CpuLevel.h"
#include "base/Parallel.h"
#include "base/TakeInOrder.h"
#include "filters/GaussReciprocal.h"
#include "filters/LaneTypes.h"

namespace gesk {

namespace {

// Rows wider than this many taps each side leave the sweep to the two passes:
// their ring of rows outgrows the cache.
constexpr int kMaxBandTaps = 30;

// The byte sums of a step of pixels. An 8 bpp pixel is one byte; an opaque
// 32 bpp pixel is four, and its mean is the plain mean of each byte: with
// every alpha 255 the alpha weighting cancels exactly (255 s / (255 w) has
// the quotient s / w) and the alpha comes out 255.
//
// Sums are taken 32 bytes at a time in 16-bit lanes. Narrow kernels (weight
// sums up to 257) hold the whole sum there and divide through the
// TReciprocal at 32 bits. Wide kernels add their taps into 16 bits in groups
// that cannot overflow, move each group into 32-bit sums, and divide by way
// of a float reciprocal: the sums stay below 2^24, so the float quotient is
// off by less than one, and one step up or down on the remainder makes it the
// integer quotient.
constexpr int kLanes = 32;

// What a step divides by. Where the reciprocal's factor fits 16 bits and
// its shift is 16 or more, narrow sums divide by the high half of a 16-bit
// product and a shift of the rest (the same quotient: floor(floor(s m /
// 2^16) / 2^(shift - 16)) = floor(s m / 2^shift)).
struct TStepDivisor {
  TReciprocal rec;
  int32_t d = 1;
  float inverse = 1.0f;
  bool high = false;
  uint16_t highFactor = 0;
  uint16_t highShift = 0;
};

// The high halves of the products of every lane with m, one instruction for
// each register the level's vectors take (0 SSE2, 1 AVX2, 2 AVX-512). With
// g++ the instruction is written out: it does not see the pattern in vector
// code, and the intrinsics cannot be inlined through the level-free bodies
// below. clang sees it in the widened product (and checks the operands of
// written-out instructions against the target of the body, which has none).
#if defined(__clang__)
typedef uint32_t TU32x32 __attribute__((vector_size(128)));
template <int kLevel>
[[gnu::always_inline]] inline TU16x32 MulHigh(TU16x32 v, uint16_t m) {
  const TU32x32 product = __builtin_convertvector(v, TU32x32) * uint32_t(m);
  return __builtin_convertvector(product >> 16, TU16x32);
}
#else
typedef uint16_t TU16x8 __attribute__((vector_size(16)));
template <int kLevel>
[[gnu::always_inline]] inline TU16x32 MulHigh(TU16x32 v, uint16_t m) {
  if constexpr (kLevel == 2) {
    const TU16x32 f = TU16x32{} + m;
    asm("vpmulhuw %2, %1, %0" : "=v"(v) : "v"(v), "v"(f));
  } else if constexpr (kLevel == 1) {
    TU16x16 part[2];
    const TU16x16 f = TU16x16{} + m;
    std::memcpy(part, &v, sizeof part);
    for (TU16x16& p : part) asm("vpmulhuw %2, %1, %0" : "=v"(p) : "v"(p), "v"(f));
    std::memcpy(&v, part, sizeof part);
  } else {
    TU16x8 part[4];
    const TU16x8 f = TU16x8{} + m;
    std::memcpy(part, &v, sizeof part);
    for (TU16x8& p : part) asm("pmulhuw %1, %0" : "+x"(p) : "x"(f));
    std::memcpy(&v, part, sizeof part);
  }
  return v;
}
#endif

[[gnu::always_inline]] inline TU16x32 LoadWords(const uint16_t* p) {
  TU16x32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Bytes widened to words as they are loaded.
[[gnu::always_inline]] inline TU16x32 LoadWords(const uint8_t* p) {
  TU8x32 v;
  std::memcpy(&v, p, sizeof v);
  return __builtin_convertvector(v, TU16x32);
}

// 32-bit sums are kept as two halves of 16 lanes: the compiler handles
// those (comparisons above all) in whole registers, wider ones lane by lane.
struct TWideSums {
  TI32x16 lo = {}, hi = {};
};

[[gnu::always_inline]] inline void AddWide(TWideSums& w, TU16x32 s) {
  TU16x16 half[2];
  std::memcpy(half, &s, sizeof half);
  w.lo += (TI32x16) __builtin_convertvector(half[0], TU32x16);
  w.hi += (TI32x16) __builtin_convertvector(half[1], TU32x16);
}

[[gnu::always_inline]] inline TI32x16 QuotientHalf(TI32x16 s, const TStepDivisor& div) {
  TI32x16 q = __builtin_convertvector(__builtin_convertvector(s, TF32x16) * div.inverse, TI32x16);
  const TI32x16 r = s - q * div.d;
  return q - (r >= div.d) + (r < 0);  // a true comparison is -1
}

template <int kLevel>
[[gnu::always_inline]] inline TU16x32 QuotientNarrow(TU16x32 s, const TStepDivisor& div) {
  if (div.high) return MulHigh<kLevel>(s, div.highFactor) >> div.highShift;
  const TU32x32 q = (__builtin_convertvector(s, TU32x32) * div.rec.factor) >> div.rec.shift;
  return __builtin_convertvector(q, TU16x32);
}

[[gnu::always_inline]] inline TU16x32 QuotientWide(TWideSums w, const TStepDivisor& div) {
  const TU16x16 half[2] = {__builtin_convertvector(QuotientHalf(w.lo, div), TU16x16),
                           __builtin_convertvector(QuotientHalf(w.hi, div), TU16x16)};
  TU16x32 q;
  std::memcpy(&q, half, sizeof q);
  return q;
}

// Results go out as bytes (the rows the next pass reads, and pixels).
[[gnu::always_inline]] inline void Put(uint8_t* p, TU16x32 v) {
  const TU8x32 b = __builtin_convertvector(v, TU8x32);
  std::memcpy(p, &b, sizeof b);
}

// The taps of the sums below, as a fetch gives them: At(i) is a cursor on
// the values at i, and cursor(k) points at tap k.
// Along a row: k steps from the centre.
struct TAlongRow {
  const uint16_t* centre;
  int step;
  struct TCursor {
    const uint16_t* c;
    int step;
    [[gnu::always_inline]] const uint16_t* operator()(int k) const { return c + k * step; }
  };
  [[gnu::always_inline]] TCursor At(int i) const { return {centre + i, step}; }
};
// Down rows: rows[taps + k] is the row k below, read as bytes from the ring
// of blurred-across rows itself: a ring of words besides would take twice its
// bytes, and on wide pages outgrow the second-level cache that the ring of
// bytes fits (an A4 page at 600 dpi under 14 taps a side, a ring of 29 rows:
// 1.2 MB of words, 0.6 MB of bytes), so that every result row read the whole
// ring from further out.
struct TDownRows {
  const uint8_t* const* rows;
  int taps;
  struct TCursor {
    const uint8_t* const* rows;
    int taps, i;
    [[gnu::always_inline]] const uint8_t* operator()(int k) const { return rows[taps + k] + i; }
  };
  [[gnu::always_inline]] TCursor At(int i) const { return {rows, taps, i}; }
};

// out[i] = (sum over k = -taps..taps of half[|k|] x tap k at i) / d for the
// whole steps of count values, each a byte (widened to a word); returns how
// many values that was. Bit k of `flush` moves the 16-bit sums into the
// 32-bit ones before tap k.
template <bool kWide, int kLevel, class Fetch, class Out>
[[gnu::always_inline]] inline int SumBody(Fetch fetch, int count, const int* half, int taps,
                                          uint32_t flush, const TStepDivisor& div, Out* out) {
  int i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const auto tap = fetch.At(i);
    TU16x32 s = LoadWords(tap(0)) * uint16_t(half[0]);
    TWideSums wide;
    for (int k = 1; k <= taps; ++k) {
      if (kWide && (flush >> k & 1)) {
        AddWide(wide, s);
        s = TU16x32{};
      }
      s += (LoadWords(tap(-k)) + LoadWords(tap(k))) * uint16_t(half[k]);
    }
    if constexpr (kWide) {
      AddWide(wide, s);
      Put(out + i, QuotientWide(wide, div));
    } else {
      Put(out + i, QuotientNarrow<kLevel>(s, div));
    }
  }
  return i;
}

#define KV_BAND_LEVELS(name, body, params, args)                                               \
  __attribute__((target("avx512f,avx512bw"))) int name##Avx512 params { return body<2> args; } \
  __attribute__((target("avx2"))) int name##Avx2 params { return body<1> args; }               \
  int name##Sse2 params { return body<0> args; }

template <int kLevel, class Fetch, class Out>
[[gnu::always_inline]] inline int NarrowSums(Fetch fetch, int count, const int* half, int taps,
                                             uint32_t flush, const TStepDivisor& div, Out* out) {
  return SumBody<false, kLevel>(fetch, count, half, taps, flush, div, out);
}
template <int kLevel, class Fetch, class Out>
[[gnu::always_inline]] inline int WideSums(Fetch fetch, int count, const int* half, int taps,
                                           uint32_t flush, const TStepDivisor& div, Out* out) {
  return SumBody<true, kLevel>(fetch, count, half, taps, flush, div, out);
}

KV_BAND_LEVELS(AcrossNarrow, NarrowSums,
               (const uint16_t* c, int count, int step, const int* half, int taps, uint32_t flush,
                const TStepDivisor& div, uint8_t* out),
               (TAlongRow{c, step}, count, half, taps, flush, div, out))
KV_BAND_LEVELS(AcrossWide, WideSums,
               (const uint16_t* c, int count, int step, const int* half, int taps, uint32_t flush,
                const TStepDivisor& div, uint8_t* out),
               (TAlongRow{c, step}, count, half, taps, flush, div, out))
KV_BAND_LEVELS(DownNarrow, NarrowSums,
               (const uint8_t* const* rows, int count, const int* half, int taps, uint32_t flush,
                const TStepDivisor& div, uint8_t* out),
               (TDownRows{rows, taps}, count, half, taps, flush, div, out))
KV_BAND_LEVELS(DownWide, WideSums,
               (const uint8_t* const* rows, int count, const int* half, int taps, uint32_t flush,
                const TStepDivisor& div, uint8_t* out),
               (TDownRows{rows, taps}, count, half, taps, flush, div, out))
#undef KV_BAND_LEVELS

// How the sums of a weight sum d are divided: narrow when they fit 16 bits
// and their products with the factor 32 bits, wide otherwise; false where
// neither serves (the caller leaves the sweep).
struct TDivisor {
  TStepDivisor step;
  bool narrow = false;
  bool Make(int32_t d) {
    if (d <= 0) return false;
    const uint64_t most = uint64_t(d) * 255;
    if (most >= (uint64_t{1} << 24) || !step.rec.Make(uint32_t(d), NumeratorBits(most)))
      return false;
    step.d = d;
    step.inverse = 1.0f / float(d);
    narrow = most <= 0xFFFF && most * step.rec.factor <= 0xFFFFFFFFu;
    step.high = narrow && step.rec.factor <= 0xFFFF && step.rec.shift >= 16;
    step.highFactor = uint16_t(step.rec.factor);
    step.highShift = uint16_t(step.rec.shift - 16);
    return true;
  }
  uint8_t Divide(uint32_t s) const { return uint8_t(step.rec.Divide(s)); }
};

int Across(bool narrow, const uint16_t* c, int count, int step, const int* half, int taps,
           uint32_t flush, const TStepDivisor& div, uint8_t* out) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return narrow ? AcrossNarrowAvx512(c, count, step, half, taps, flush, div, out)
                    : AcrossWideAvx512(c, count, step, half, taps, flush, div, out);
    case TSimdLevel::Avx2:
      return narrow ? AcrossNarrowAvx2(c, count, step, half, taps, flush, div, out)
                    : AcrossWideAvx2(c, count, step, half, taps, flush, div, out);
    case TSimdLevel::Sse2:
      break;
  }
  return narrow ? AcrossNarrowSse2(c, count, step, half, taps, flush, div, out)
                : AcrossWideSse2(c, count, step, half, taps, flush, div, out);
}

int Down(bool narrow, const uint8_t* const* rows, int count, const int* half, int taps,
         uint32_t flush, const TStepDivisor& div, uint8_t* out) {
  switch (SimdLevel()) {
    case TSimdLevel::Avx512:
      return narrow ? DownNarrowAvx512(rows, count, half, taps, flush, div, out)
                    : DownWideAvx512(rows, count, half, taps, flush, div, out);
    case TSimdLevel::Avx2:
      return narrow ? DownNarrowAvx2(rows, count, half, taps, flush, div, out)
                    : DownWideAvx2(rows, count, half, taps, flush, div, out);
    case TSimdLevel::Sse2:
      break;
  }
  return narrow ? DownNarrowSse2(rows, count, half, taps, flush, div, out)
                : DownWideSse2(rows, count, half, taps, flush, div, out);
}

// The plain loops around the sums, built for each level too.
[[gnu::always_inline]] inline uint32_t AlphaAndBody(const uint32_t* px, int count) {
  uint32_t all = 0xFF000000u;
  for (int i = 0; i < count; ++i) all &= px[i];
  return all;
}
[[gnu::always_inline]] inline void WidenBody(const uint8_t* __restrict in, int count,
                                             uint16_t* __restrict out) {
  for (int i = 0; i < count; ++i) out[i] = in[i];
}
// Marks the columns whose blurred-across value is not 0, and returns a value
// that is not 0 when a pixel that was not 0 came out 0 (TGaussKeptRows keeps
// those).
template <class P>
[[gnu::always_inline]] inline P MarkBody(const P* __restrict in, const P* __restrict out, int count,
                                         uint8_t* __restrict any) {
  P lost = 0;
  for (int i = 0; i < count; ++i) {
    any[i] |= uint8_t(out[i] != 0);
    lost |= in[i] & static_cast<P>(-static_cast<P>(out[i] == 0));
  }
  return lost;
}

#define KV_ROW_LEVELS(type, name, body, params, args)                                        \
  __attribute__((target("avx512f,avx512bw"))) type name##Avx512 params { return body args; } \
  __attribute__((target("avx2"))) type name##Avx2 params { return body args; }               \
  type name##Sse2 params { return body args; }                                               \
  type name params {                                                                         \
    switch (SimdLevel()) {                                                                   \
      case TSimdLevel::Avx512:                                                               \
        return name##Avx512 args;                                                            \
      case TSimdLevel::Avx2:                                                                 \
        return name##Avx2 args;                                                              \
      case TSimdLevel::Sse2:                                                                 \
        break;                                                                               \
    }                                                                                        \
    return name##Sse2 args;                                                                  \
  }

KV_ROW_LEVELS(uint32_t, AlphaAnd, AlphaAndBody, (const uint32_t* px, int count), (px, count))
KV_ROW_LEVELS(void, WidenRow, WidenBody, (const uint8_t* in, int count, uint16_t* out),
              (in, count, out))
KV_ROW_LEVELS(uint8_t, Mark8, MarkBody<uint8_t>,
              (const uint8_t* in, const uint8_t* out, int count, uint8_t* any),
              (in, out, count, any))
KV_ROW_LEVELS(uint32_t, Mark32, MarkBody<uint32_t>,
              (const uint32_t* in, const uint32_t* out, int count, uint8_t* any),
              (in, out, count, any))
#undef KV_ROW_LEVELS

bool Opaque(const uint32_t* px, int count) { return AlphaAnd(px, count) == 0xFF000000u; }
uint32_t Mark(const uint8_t* in, const uint8_t* out, int count, uint8_t* any) {
  return Mark8(in, out, count, any);
}
uint32_t Mark(const uint32_t* in, const uint32_t* out, int count, uint8_t* any) {
  return Mark32(in, out, count, any);
}

// What the sweep of one region shares between its bands.
template <class P>
struct TSweep {
  const CGaussLine* blur = nullptr;
  const int* half = nullptr;
  int n = 0, taps = 0;
  int width = 0, height = 0;
  TDivisor across;     // the weight sum of a row's inner pixels
  uint32_t flush = 0;  // where wide sums leave 16 bits (see AcrossBody)
  bool hasInner = false;
};

// What the kept workers of every kind have in common.
class CKeptWorker {
 public:
  virtual ~CKeptWorker() = default;
  // Bytes the worker's buffers hold.
  virtual size_t Bytes() const = 0;
};

// One thread's rows: the ring of blurred-across rows around the current one,
// and for 32 bpp rows that are not opaque their sums split into planes.
template <class P, class Rows>
class CBandWorker final : public CKeptWorker {
 public:
  // Sets the worker up for a sweep; its buffers keep what they hold from an
  // earlier one (a page blurred again takes no new memory).
  void Start(const TSweep<P>& s, Rows& rows) {
    s_ = &s;
    rows_ = &rows;
    blur_ = *s.blur;
    slots_ = 2 * s.taps + 1;
    const size_t w = size_t(s.width), slots = size_t(slots_);
    inBuf_.resize(w);
    outBuf_.resize(w);
    empty_.assign(slots, 1);
    ring_.resize(slots * w);
    zero_.assign(w, P{0});
    opaque_.assign(slots, 0);
    planesFor_.assign(slots, -1);
    planes_.clear();
    inWords_.resize(w * sizeof(P));
    byteRows_.resize(slots);
    planeRows_.resize(slots);
    any_.assign(w, 0);
    allMarked_ = false;
    asidePx_.clear();
    asideAt_.clear();
  }

  size_t Bytes() const override {
    return (inBuf_.capacity() + outBuf_.capacity() + ring_.capacity() + zero_.capacity() +
            asidePx_.capacity()) *
               sizeof(P) +
           (planes_.capacity() + zeroPlanes_.capacity()) * sizeof(int32_t) +
           inWords_.capacity() * sizeof(uint16_t);
  }

  // Frees the rows held aside. One worker that ran every band (a single
  // thread) holds many; its rings are still worth keeping.
  void DropAside() {
    std::vector<P>().swap(asidePx_);
    std::vector<int>().swap(asideAt_);
  }

  // Result rows held aside (see Run), written out through rows.
  void WriteAside() {
    const size_t w = size_t(s_->width);
    for (size_t i = 0; i < asideAt_.size(); ++i) {
      P* out = rows_->Target(asideAt_[i], outBuf_.data());
      std::copy_n(asidePx_.data() + i * w, w, out);
      rows_->Commit(asideAt_[i], out);
    }
  }

  // Output rows ya .. yb, from the rows as they were before the blur (up to
  // taps beyond the band). Result rows for which aside(y) is true (rows
  // other bands still read) are held aside for WriteAside.
  // blurred(y) is told of each row of ya .. yb whose input held anything.
  template <class Aside, class Blurred>
  void Run(int ya, int yb, Aside aside, TGaussKeptRows<P>& kept, Blurred blurred) {
    const int taps = s_->taps;
    int next = std::max(0, ya - taps);  // the next row to blur across
    for (int y = ya; y <= yb; ++y) {
      const int need = std::min(s_->height - 1, y + taps);
      for (; next <= need; ++next) {
        const P* in = rows_->Read(next, inBuf_.data());
        P* out = Slot(next);
        const bool did = AcrossRow(in, out, next);
        if (next >= ya && next <= yb) {
          if (did) {
            // An opaque row has no 0 among its results: every column is
            // marked and nothing was lost.
            if (sizeof(P) == 4 && opaque_[size_t(next % slots_)]) {
              if (!allMarked_) std::fill(any_.begin(), any_.end(), uint8_t{1});
              allMarked_ = true;
            } else if (Mark(in, out, s_->width, any_.data()) != 0) {
              kept.Keep(next, 0, s_->width, in, out);
            }
            blurred(next);
          }
        }
      }
      // Rows around y all empty: the result row is empty, as it was.
      bool empty = true;
      for (int k = std::max(0, y - taps); k <= std::min(s_->height - 1, y + taps) && empty; ++k)
        empty = empty_[size_t(k % slots_)] != 0;
      if (empty) continue;
      if (aside(y)) {
        asideAt_.push_back(y);
        asidePx_.resize(asideAt_.size() * size_t(s_->width));
        DownRow(y, asidePx_.data() + (asideAt_.size() - 1) * size_t(s_->width));
        continue;
      }
      P* out = rows_->Target(y, outBuf_.data());
      DownRow(y, out);
      rows_->Commit(y, out);
    }
  }

  // Columns whose blurred-across values were not all 0, as a byte each.
  const std::vector<uint8_t>& Any() const { return any_; }

 private:
  P* Slot(int y) { return ring_.data() + size_t(y % slots_) * s_->width; }

  // Row y across into out; false when the row was all 0 (out is all 0 then).
  bool AcrossRow(const P* in, P* out, int y) {
    const int w = s_->width;
    const int slot = y % slots_;
    planesFor_[size_t(slot)] = -1;
    empty_[size_t(slot)] = 0;
    if (std::all_of(in, in + w, [](P v) { return v == 0; })) {
      empty_[size_t(slot)] = 1;
      std::fill_n(out, w, P{0});
      opaque_[size_t(slot)] = 0;
      return false;
    }
    if constexpr (sizeof(P) == 4) {
      if (!Opaque(in, w)) {
        blur_.Blur32(in, nullptr, w, out);
        opaque_[size_t(slot)] = Opaque(out, w);
        return true;
      }
      opaque_[size_t(slot)] = 1;
    }
    AcrossBytes(reinterpret_cast<const uint8_t*>(in), reinterpret_cast<uint8_t*>(out));
    return true;
  }

  // The byte means of a row: every byte of an 8 bpp row, the four bytes of
  // each pixel of an opaque 32 bpp one.
  void AcrossBytes(const uint8_t* in, uint8_t* out) {
    constexpr int kStep = sizeof(P);
    const int w = s_->width, n = s_->n, taps = s_->taps;
    const int* half = s_->half;
    const int bytes = w * kStep;
    uint16_t* wide = inWords_.data();
    WidenRow(in, bytes, wide);
    // Pixels within n of an end: their weight sums differ.
    const auto edge = [&](int x) {
      const int d = blur_.WeightSumAt(x, w);
      const int lo = std::max(0, x - taps), hi = std::min(w - 1, x + taps);
      for (int c = 0; c < kStep; ++c) {
        uint32_t sum = 0;
        for (int j = lo; j <= hi; ++j)
          sum += uint32_t(half[j < x ? x - j : j - x]) * in[size_t(j) * kStep + c];
        out[size_t(x) * kStep + c] = uint8_t(sum / uint32_t(d));
      }
    };
    if (!s_->hasInner) {
      for (int x = 0; x < w; ++x) edge(x);
      return;
    }
    for (int x = 0; x < n; ++x) edge(x);
    for (int x = w - n; x < w; ++x) edge(x);
    const int first = n * kStep, count = (w - 2 * n) * kStep;
    const TDivisor& div = s_->across;
    const int done = Across(div.narrow, wide + first, count, kStep, half, taps, s_->flush, div.step,
                            out + first);
    for (int i = first + done; i < first + count; ++i) {
      uint32_t sum = uint32_t(half[0]) * in[i];
      for (int k = 1; k <= taps; ++k)
        sum += uint32_t(half[k]) * (in[i - k * kStep] + in[i + k * kStep]);
      out[i] = div.Divide(sum);
    }
  }

  // Result row y from the ring into out.
  void DownRow(int y, P* out) {
    const int taps = s_->taps, w = s_->width;
    bool opaque = true;
    for (int k = -taps; k <= taps; ++k) {
      const int row = y + k;
      const bool inside = row >= 0 && row < s_->height;
      byteRows_[size_t(k + taps)] =
          reinterpret_cast<const uint8_t*>(inside ? Slot(row) : zero_.data());
      if (inside && !opaque_[size_t(row % slots_)]) opaque = false;
    }
    const int32_t d = blur_.WeightSumAt(y, s_->height);
    TDivisor div;
    if constexpr (sizeof(P) == 4) {
      if (!opaque || !div.Make(d)) {
        DownPlanes(y, d, out);
        return;
      }
    } else {
      div.Make(d);  // checked for every weight sum before the sweep
    }
    const int count = w * int(sizeof(P));
    const uint8_t* const* rows = byteRows_.data();
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    const int done = Down(div.narrow, rows, count, s_->half, taps, s_->flush, div.step, o);
    for (int i = done; i < count; ++i) {
      uint32_t sum = uint32_t(s_->half[0]) * rows[taps][i];
      for (int k = 1; k <= taps; ++k)
        sum += uint32_t(s_->half[k]) * (rows[taps - k][i] + rows[taps + k][i]);
      o[i] = div.Divide(sum);
    }
  }

  // 32 bpp rows around y that are not all opaque: split into sums, as the
  // two passes blur them.
  void DownPlanes(int y, int32_t d, P* out) {
    if constexpr (sizeof(P) == 4) {
      const int taps = s_->taps, w = s_->width;
      if (planes_.empty()) {
        planes_.resize(size_t(slots_) * 4 * w);
        zeroPlanes_.assign(size_t(4) * w, 0);
      }
      for (int k = -taps; k <= taps; ++k) {
        const int row = y + k;
        if (row < 0 || row >= s_->height) {
          planeRows_[size_t(k + taps)] = zeroPlanes_.data();
          continue;
        }
        const int slot = row % slots_;
        int32_t* planes = planes_.data() + size_t(slot) * 4 * w;
        if (planesFor_[size_t(slot)] != row) {
          CGaussLine::ExpandRow32(Slot(row), w, planes);
          planesFor_[size_t(slot)] = row;
        }
        planeRows_[size_t(k + taps)] = planes;
      }
      blur_.BlurAcross32(planeRows_.data(), w, d, out);
    }
  }

  const TSweep<P>* s_ = nullptr;
  Rows* rows_ = nullptr;
  std::vector<P> inBuf_, outBuf_;
  std::vector<uint8_t> empty_;  // per slot: the row's input was all 0
  CGaussLine blur_{0.0};
  int slots_ = 0;
  std::vector<P> ring_, zero_;
  std::vector<uint8_t> opaque_;
  std::vector<int> planesFor_;
  std::vector<int32_t> planes_, zeroPlanes_;
  std::vector<uint16_t> inWords_;
  std::vector<const uint8_t*> byteRows_;
  std::vector<const int32_t*> planeRows_;
  std::vector<uint8_t> any_;
  bool allMarked_ = false;
  std::vector<P> asidePx_;  // rows held aside, one after another
  std::vector<int> asideAt_;
};

// Workers kept from sweep to sweep, of every kind of sweep, up to a few
// megabytes each and kKeptBandWorkerBytes in all: on this system memory taken
// afresh costs more than most of a blur's work. Past the total the workers
// given back longest ago go first.
class CKeptWorkers {
 public:
  static constexpr size_t kWorkerBytes = size_t{4} << 20;
  static_assert(kWorkerBytes <= kKeptBandWorkerBytes);

  static CKeptWorkers& Shared() {
    static CKeptWorkers workers;
    return workers;
  }

  // The worker of this kind given back last, or a new one.
  template <class P, class Rows>
  std::unique_ptr<CBandWorker<P, Rows>> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = kept_.size(); i-- > 0;) {
      if (kept_[i].kind != &kKind<P, Rows>) continue;
      std::unique_ptr<CBandWorker<P, Rows>> w(
          static_cast<CBandWorker<P, Rows>*>(kept_[i].worker.release()));
      bytes_ -= kept_[i].bytes;
      kept_.erase(kept_.begin() + std::ptrdiff_t(i));
      return w;
    }
    return std::make_unique<CBandWorker<P, Rows>>();
  }

  template <class P, class Rows>
  void Give(std::unique_ptr<CBandWorker<P, Rows>> w) {
    if (w->Bytes() > kWorkerBytes) w->DropAside();
    const size_t bytes = w->Bytes();
    if (bytes > kWorkerBytes) return;
    std::vector<std::unique_ptr<CKeptWorker>> dropped;  // freed once unlocked
    std::lock_guard<std::mutex> hold(lock_);
    kept_.push_back({std::move(w), &kKind<P, Rows>, bytes});
    bytes_ += bytes;
    size_t drop = 0;
    for (size_t over = bytes_; over > kKeptBandWorkerBytes; ++drop) over -= kept_[drop].bytes;
    dropped.reserve(drop);
    for (size_t i = 0; i < drop; ++i) {
      bytes_ -= kept_[i].bytes;
      dropped.push_back(std::move(kept_[i].worker));
    }
    kept_.erase(kept_.begin(), kept_.begin() + std::ptrdiff_t(drop));
  }

  size_t Bytes() {
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
  }

 private:
  // One address per kind of worker, telling the kinds apart.
  template <class P, class Rows>
  static constexpr char kKind = 0;

  struct TKept {
    std::unique_ptr<CKeptWorker> worker;
    const char* kind;
    size_t bytes;
  };
  std::mutex lock_;
  std::vector<TKept> kept_;  // given back longest ago first
  size_t bytes_ = 0;
};

// Rows of a plain plane: read and written in place.
template <class P>
class CPlaneRows {
 public:
  static constexpr int kBandRows = 64;
  CPlaneRows(const TPlaneRef<P>& image, const TGaussRegion& r)
      : base_(image.px + size_t(r.y0) * image.stride + r.x0), stride_(image.stride) {}
  const P* Read(int y, P*) const { return Row(y); }
  // Whether every pixel of row y is opaque, read where it lies.
  bool RowOpaque(int y, int width) const { return Opaque(Row(y), width); }
  P* Target(int y, P*) const { return Row(y); }
  void Commit(int, const P*) const {}
  void Put(int x, int y, P v) const { Row(y)[x] = v; }

 private:
  P* Row(int y) const { return base_ + size_t(y) * stride_; }
  P* base_;
  size_t stride_;
};

// Rows of a tile image, gathered from the tiles and put back into them; a
// missing tile is created only for a value that is not 0. Bands are tile
// rows, so that no two threads create the same tile.
template <class TTiles>
class CTileRows {
 public:
  using P = typename TTiles::Pixel;
  static constexpr int kSide = TTiles::kTileSide;
  static constexpr int kBandRows = kSide;
  CTileRows(TTiles& image, const TGaussRegion& r)
      : image_(image), x0_(r.x0), y0_(r.y0), width_(r.x1 - r.x0 + 1) {}

  const P* Read(int y, P* buf) const {
    const int row = (y0_ + y) / kSide, ty = (y0_ + y) % kSide;
    for (int x = x0_; x < x0_ + width_;) {
      const int col = x / kSide;
      const int end = std::min(x0_ + width_, col * kSide + kSide);
      const auto* tile = image_.GetTile(col, row);
      if (tile != nullptr) {
        std::copy_n(tile->RowAddress(ty) + (x - col * kSide), end - x, buf + (x - x0_));
      } else {
        std::fill_n(buf + (x - x0_), end - x, P{0});
      }
      x = end;
    }
    return buf;
  }
  // Whether every pixel of row y is opaque (a missing tile's are not), read
  // in the tiles.
  bool RowOpaque(int y, int width) const {
    const int row = (y0_ + y) / kSide, ty = (y0_ + y) % kSide;
    for (int x = x0_; x < x0_ + width;) {
      const int col = x / kSide;
      const int end = std::min(x0_ + width, col * kSide + kSide);
      const auto* tile = image_.GetTile(col, row);
      if (tile == nullptr || !Opaque(tile->RowAddress(ty) + (x - col * kSide), end - x))
        return false;
      x = end;
    }
    return true;
  }
  P* Target(int, P* buf) const { return buf; }
  void Commit(int y, const P* px) const {
    const int row = (y0_ + y) / kSide, ty = (y0_ + y) % kSide;
    for (int x = x0_; x < x0_ + width_;) {
      const int col = x / kSide;
      const int end = std::min(x0_ + width_, col * kSide + kSide);
      const P* part = px + (x - x0_);
      auto* tile = image_.GetTile(col, row);
      if (tile == nullptr && std::any_of(part, part + (end - x), [](P v) { return v != 0; }))
        tile = image_.GetOrCreateTile(col, row);
      if (tile != nullptr) std::copy_n(part, end - x, tile->RowAddress(ty) + (x - col * kSide));
      x = end;
    }
  }
  void Put(int x, int y, P v) const {
    const int ax = x0_ + x, ay = y0_ + y;
    auto* tile = image_.GetTile(ax / kSide, ay / kSide);
    if (tile == nullptr) {
      if (v == 0) return;
      tile = image_.GetOrCreateTile(ax / kSide, ay / kSide);
    }
    tile->RowAddress(ay % kSide)[ax % kSide] = v;
  }

 private:
  TTiles& image_;
  int x0_, y0_, width_;
};

// The bands of steps first .. last shared out over `threads`, as the steps
// each starts at (the first at `first`), and last + 1 after them: one band on
// one thread; else, in order, half of the steps left over the threads, at
// least `least` steps each, or fewer where that would leave less than two
// bands a thread, the last band taking what is left.
std::vector<int> BandSteps(int first, int last, int threads, int least) {
  std::vector<int> starts{first};
  const int steps = last - first + 1;
  if (threads > 1) {
    least = std::clamp(steps / (2 * threads), 1, std::max(1, least));
    for (int left = steps; left > 0;) {
      const int take = std::min(left, std::max(least, (left + 2 * threads - 1) / (2 * threads)));
      left -= take;
      if (left > 0) starts.push_back(last + 1 - left);
    }
  }
  starts.push_back(last + 1);
  return starts;
}

template <class P, class Rows>
bool Sweep(CGaussLine& blur, Rows& rows, const TGaussRegion& r, const NRECT& rect,
           const TGaussProgress& progress) {
  TSweep<P> s;
  s.blur = &blur;
  s.half = blur.Half();
  s.n = blur.HalfWidth();
  s.taps = blur.Taps();
  s.width = r.x1 - r.x0 + 1;
  s.height = r.y1 - r.y0 + 1;
  if (s.n == 0 || s.taps > kMaxBandTaps) return false;
  if constexpr (sizeof(P) == 4) {
    if (!blur.ColumnsInOneWord(s.height) || !blur.ColumnsInOneWord(s.width)) return false;
  }
  // Every weight sum must divide through its reciprocal.
  s.hasInner = s.width > 2 * s.n;
  if (s.hasInner && !s.across.Make(blur.WeightSumAt(s.n, s.width))) return false;
  // (the rows more than n from both ends share one).
  for (int y = 0; y < s.height; ++y) {
    if (y == s.n + 1 && s.height - s.n > y) y = s.height - s.n;
    TDivisor div;
    if (!div.Make(blur.WeightSumAt(y, s.height))) return false;
  }
  int32_t group = 255 * s.half[0];
  for (int k = 1; k <= s.taps; ++k) {
    const int32_t add = 2 * 255 * s.half[k];
    if (group + add > 0xFFFF) {
      s.flush |= uint32_t{1} << k;
      group = 0;
    }
    group += add;
  }
  // 32 bpp rows that are not opaque are summed down from a ring of planes,
  // 16 bytes a pixel: past what the second-level cache holds, the passes'
  // narrow bands of columns do better, and only opaque regions take the
  // sweep. Opaque as far as every eighth row and the last tell, read where
  // they lie: a whole second read of the region would cost more than the
  // few rows that are not opaque among them, which the sweep blurs all the
  // same (through the planes, the same bits).
  if constexpr (sizeof(P) == 4) {
    constexpr size_t kMaxPlaneRingBytes = 768 * 1024;
    if (size_t(2 * s.taps + 1) * 16 * size_t(s.width) > kMaxPlaneRingBytes) {
      constexpr int kOpaqueStep = 8;
      const int samples = (s.height - 1) / kOpaqueStep + 2;
      std::atomic<bool> opaque{true};
      ParallelFor(0, samples, 64, [&](int i0, int i1) {
        for (int i = i0; i < i1 && opaque.load(std::memory_order_relaxed); ++i)
          if (!rows.RowOpaque(std::min(i * kOpaqueStep, s.height - 1), s.width)) opaque = false;
      });
      if (!opaque) return false;
    }
  }

  // Bands start at whole steps of Rows::kBandRows of the image (so that no
  // two create the same tile). Threads take them in order as they come free,
  // largest first: each band is half of what is left over the threads, so
  // that a thread on a slower core, or one slowed by other work, leaves the
  // rest to the others, and the last bands, small, end close together. A
  // band is at least eight times the rows it blurs across again around it
  // (its neighbours' rows within taps) unless the region is too short to
  // give every thread two bands that way.
  constexpr int kBand = Rows::kBandRows;
  const int threads = ThreadCount();
  const std::vector<int> bandSteps =
      BandSteps(r.y0 / kBand, r.y1 / kBand, threads, (16 * s.taps + kBand - 1) / kBand);
  const int bands = int(bandSteps.size()) - 1;
  const auto bandFirst = [&](int b) { return b == 0 ? 0 : bandSteps[size_t(b)] * kBand - r.y0; };
  const auto bandLast = [&](int b) { return b == bands - 1 ? s.height - 1 : bandFirst(b + 1) - 1; };

  // Bands read the rows up to taps beyond their ends as they were before the
  // blur, while their neighbours write them: each band holds its result
  // rows within taps of an end it shares aside, and they are written once
  // every band is done.
  const int taps = s.taps;
  const auto asideRow = [&](int b, int y) {
    if (bands == 1) return false;
    return (b > 0 && y < bandFirst(b) + taps) || (b < bands - 1 && y > bandLast(b) - taps);
  };

  // Progress of the first pass as its rows are blurred (from the calling
  // thread only when several share the work); the second pass's once the
  // sweep knows which columns it blurred.
  const bool serial = bands == 1;
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> blurredRows{0};
  const auto blurredRow = [&](int y) {
    // Counted only for progress: every thread would write the count's
    // cache line at every row.
    if (!progress) return;
    const int count = blurredRows.fetch_add(1, std::memory_order_relaxed) + 1;
    if (std::this_thread::get_id() != caller) return;
    if constexpr (sizeof(P) == 4) {
      progress(serial ? double(r.y0 + y - rect.y) / rect.height * 50.0
                      : double(count) / s.height * 50.0);
    } else {
      progress(double(count) / s.height * 50.0);
    }
  };

  std::vector<TGaussKeptRows<P>> kept{size_t(bands)};
  std::vector<uint8_t> any(size_t(s.width), 0);
  // A worker's rings take megabytes on wide pages: each serves every band
  // its thread takes, is handed on to a thread that starts later, and is
  // kept for the next sweep.
  std::mutex lock;
  std::vector<std::unique_ptr<CBandWorker<P, Rows>>> idle;
  // Each thread takes the next band until none is left (or a band failed:
  // the failure goes to the caller once the others stop).
  const auto runBands = [&](const auto& takeBand) {
    int b = takeBand();
    if (b >= bands) return;  // a thread that came late
    std::unique_ptr<CBandWorker<P, Rows>> worker;
    {
      std::lock_guard<std::mutex> hold(lock);
      if (!idle.empty()) {
        worker = std::move(idle.back());
        idle.pop_back();
      }
    }
    if (!worker) {
      worker = CKeptWorkers::Shared().Take<P, Rows>();
      worker->Start(s, rows);
    }
    for (; b < bands; b = takeBand()) {
      const auto held = [&](int y) { return asideRow(b, y); };
      worker->Run(bandFirst(b), bandLast(b), held, kept[size_t(b)], blurredRow);
    }
    std::lock_guard<std::mutex> hold(lock);
    idle.push_back(std::move(worker));
  };
  if (serial) {
    int next = 0;
    runBands([&] { return next++; });
  } else {
    TakeInOrder(bands, threads, runBands);
    ParallelFor(0, int(idle.size()), 1, [&](int w0, int w1) {
      for (int w = w0; w < w1; ++w) idle[size_t(w)]->WriteAside();
    });
  }
  for (auto& worker : idle) {
    for (int x = 0; x < s.width; ++x) any[size_t(x)] |= worker->Any()[size_t(x)];
    CKeptWorkers::Shared().Give(std::move(worker));
  }

  // Columns whose blurred-across values are all 0 were skipped by the second
  // pass: they came out 0 here, and take back what the first pass lost.
  TGaussKeptRows<P> all;
  for (TGaussKeptRows<P>& part : kept) all.Append(part);
  all.ForSkipped([&](int x) { return any[size_t(x)] == 0; },
                 [&](int x, int line, P v) { rows.Put(x, line, v); });

  if (progress) {
    int count = 0;
    for (int x = 0; x < s.width; ++x) {
      if (!any[size_t(x)]) continue;
      ++count;
      if constexpr (sizeof(P) == 4) {
        progress(50.0 +
                 (serial ? double(r.x0 + x - rect.x) / rect.width : double(count) / s.width) *
                     50.0);
      } else {
        progress(50.0 + double(count) / s.width * 50.0);
      }
    }
  }
  return true;
}

}  // namespace

size_t KeptBandWorkerBytes() { return CKeptWorkers::Shared().Bytes(); }

bool GaussBandsPlane32(CGaussLine& blur, const TPlaneRef<uint32_t>& image, const TGaussRegion& r,
                       const NRECT& rect, const TGaussProgress& progress) {
  CPlaneRows<uint32_t> rows(image, r);
  return Sweep<uint32_t>(blur, rows, r, rect, progress);
}

bool GaussBandsPlane8(CGaussLine& blur, const TPlaneRef<uint8_t>& image, const TGaussRegion& r,
                      const NRECT& rect, const TGaussProgress& progress) {
  CPlaneRows<uint8_t> rows(image, r);
  return Sweep<uint8_t>(blur, rows, r, rect, progress);
}

bool GaussBandsTiles32(CGaussLine& blur, CImageTile32& image, const TGaussRegion& r,
                       const NRECT& rect, const TGaussProgress& progress) {
  CTileRows<CImageTile32> rows(image, r);
  return Sweep<uint32_t>(blur, rows, r, rect, progress);
}

bool GaussBandsTiles8(CGaussLine& blur, CImageTile8& image, const TGaussRegion& r,
                      const NRECT& rect, const TGaussProgress& progress) {
  CTileRows<CImageTile8> rows(image, r);
  return Sweep<uint8_t>(blur, rows, r, rect, progress);
}

}  // namespace gesk
