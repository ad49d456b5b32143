// Row compositors in megapixels per second for the kinds the layer
// compositor uses, beside a plain memcpy of the same 32-bit rows.

#include <benchmark/benchmark.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/CrtRandom.h"
#include "image/BlendKinds.h"
#include "image/RowCompositors.h"

#if defined(KV_HAVE_PIXMAN)
#include <pixman.h>
#endif

namespace gesk {
namespace {

constexpr int kRows = 128;

// Rows start on a cache line, as the rows of tile memory do; memcpy and the
// compositors read and write the same kind of buffer.
template <class T>
struct TLineAligned {
  using value_type = T;
  TLineAligned() = default;
  template <class U>
  TLineAligned(const TLineAligned<U>&) {}
  T* allocate(size_t n) {
    return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64}));
  }
  void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
  template <class U>
  bool operator==(const TLineAligned<U>&) const {
    return true;
  }
};

struct TRows {
  int width;
  std::vector<uint32_t, TLineAligned<uint32_t>> src32, dst32;
  std::vector<uint8_t> src8, src1;

  // Random rows, or (drawn) rows as a drawn layer holds them: long runs of
  // transparent and of opaque pixels with a few soft pixels between.
  explicit TRows(int w, bool drawn = false)
      : width(w), src32(w * kRows), dst32(w * kRows), src8(w * kRows), src1(w * kRows / 8 + 1) {
    CrtSrand(7);
    auto rnd = [] {
      return static_cast<uint32_t>(CrtRand()) << 17 ^ static_cast<uint32_t>(CrtRand()) << 2 ^
             CrtRand();
    };
    for (auto& p : src32) p = rnd();
    if (drawn) {
      for (size_t i = 0; i < src32.size();) {
        const size_t run = 16 + CrtRand() % 200, soft = 1 + CrtRand() % 4;
        const bool ink = CrtRand() & 1;
        for (size_t j = 0; j < run && i < src32.size(); ++j, ++i)
          src32[i] = ink ? src32[i] | 0xFF000000u : src32[i] & 0x00FFFFFFu;
        i += soft;  // left random
      }
    }
    for (auto& p : dst32) p = rnd() | 0xFF000000u;  // a composite buffer is mostly opaque
    for (auto& b : src8) b = static_cast<uint8_t>(CrtRand());
    for (auto& b : src1) b = static_cast<uint8_t>(CrtRand());
  }
};

// Reported as items_per_second, one item per pixel (M/s = megapixels per second).
void SetRate(benchmark::State& state, int width) {
  state.SetItemsProcessed(state.iterations() * width * kRows);
}

void BM_Memcpy(benchmark::State& state) {
  TRows rows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      std::memcpy(&rows.dst32[y * rows.width], &rows.src32[y * rows.width],
                  rows.width * sizeof(uint32_t));
    }
    benchmark::ClobberMemory();
  }
  SetRate(state, rows.width);
}

template <int kSourceBits, bool kDrawn = false>
void BM_Composite(benchmark::State& state, int kind, int opacity) {
  TRows rows(static_cast<int>(state.range(0)), kDrawn);
  TBltParam32 p;
  p.kind = kind;
  p.opacity = static_cast<uint8_t>(opacity);
  p.color = 0xFF3060A0u;
  const int w = rows.width;
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      uint32_t* d = &rows.dst32[y * w];
      if constexpr (kSourceBits == 32) CompositeRow32To32(p, &rows.src32[y * w], 0, d, 0, w);
      if constexpr (kSourceBits == 8) CompositeRow8To32(p, &rows.src8[y * w], 0, d, 0, w);
      if constexpr (kSourceBits == 1) CompositeRow1To32(p, rows.src1.data(), y * w, d, 0, w);
    }
    benchmark::ClobberMemory();
  }
  SetRate(state, w);
}

// Ink (kind 22) onto targets mostly of alpha 1 to 254, as an ink layer
// composited onto a half-transparent one meets them. Ink raises the alpha it
// lands on, so each pass first copies the row's targets back: one memcpy of
// the row is part of every pass.
void BM_InkSoftTargets(benchmark::State& state, int opacity) {
  TRows rows(static_cast<int>(state.range(0)));
  const int w = rows.width;
  auto fresh = rows.dst32;
  for (size_t i = 0; i < fresh.size(); ++i) {
    const uint32_t roll = static_cast<uint32_t>(CrtRand()) % 10;
    const uint32_t alpha = roll == 0 ? 0u : roll == 1 ? 255u : 1 + CrtRand() % 254;
    fresh[i] = (fresh[i] & 0x00FFFFFFu) | alpha << 24;
  }
  TBltParam32 p;
  p.kind = BltKind::kNormal;
  p.opacity = static_cast<uint8_t>(opacity);
  p.color = 0xFF3060A0u;
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      uint32_t* d = &rows.dst32[y * w];
      std::memcpy(d, &fresh[y * w], w * sizeof(uint32_t));
      CompositeRow1To32(p, rows.src1.data(), y * w, d, 0, w);
    }
    benchmark::ClobberMemory();
  }
  SetRate(state, w);
}

#if defined(KV_HAVE_PIXMAN)
// pixman's premultiplied OVER on the same rows (a yardstick: its rule is
// not ours), the whole block of rows in one call.
void BM_PixmanOver(benchmark::State& state, bool drawn) {
  TRows rows(static_cast<int>(state.range(0)), drawn);
  const int w = rows.width, stride = w * static_cast<int>(sizeof(uint32_t));
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, w, kRows, rows.src32.data(), stride);
  pixman_image_t* dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, w, kRows, rows.dst32.data(), stride);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, kRows);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  SetRate(state, w);
}
#endif

const int kRegistered = [] {
  const std::vector<int> widths = {128, 1024};
  auto* copy = benchmark::RegisterBenchmark("Memcpy", BM_Memcpy);
  for (int w : widths) copy->Arg(w);
  // The copy kind on the same rows, beside the plain memcpy above.
  auto* copyKind = benchmark::RegisterBenchmark("Row32To32/kind:0/op:255", BM_Composite<32>,
                                                BltKind::kCopy, 255);
  for (int w : widths) copyKind->Arg(w);
  for (int op : {255, 128}) {
    auto* b =
        benchmark::RegisterBenchmark(("Row32To32Drawn/kind:22/op:" + std::to_string(op)).c_str(),
                                     BM_Composite<32, true>, BltKind::kNormal, op);
    for (int w : widths) b->Arg(w);
  }
  // At opacity 255 an opaque colour is stored whatever the target holds.
  auto* soft =
      benchmark::RegisterBenchmark("Row1To32SoftTargets/kind:22/op:128", BM_InkSoftTargets, 128);
  for (int w : widths) soft->Arg(w);
#if defined(KV_HAVE_PIXMAN)
  for (auto* b : {benchmark::RegisterBenchmark("PixmanOver", BM_PixmanOver, false),
                  benchmark::RegisterBenchmark("PixmanOverDrawn", BM_PixmanOver, true)}) {
    for (int w : widths) b->Arg(w);
  }
#endif
  const int kinds[] = {22, 23, 24, 25, 26, 27, 6, 7, 8, 9, 10, 11, 17, 18};
  for (int kind : kinds) {
    for (int op : {255, 128}) {
      const std::string suffix = "/kind:" + std::to_string(kind) + "/op:" + std::to_string(op);
      for (auto* b :
           {benchmark::RegisterBenchmark(("Row32To32" + suffix).c_str(), BM_Composite<32>, kind,
                                         op),
            benchmark::RegisterBenchmark(("Row8To32" + suffix).c_str(), BM_Composite<8>, kind, op),
            benchmark::RegisterBenchmark(("Row1To32" + suffix).c_str(), BM_Composite<1>, kind,
                                         op)}) {
        for (int w : widths) b->Arg(w);
      }
    }
  }
  return 0;
}();

}  // namespace
}  // namespace gesk
