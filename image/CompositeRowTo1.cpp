#include "image/BlendKinds.h"
#include "image/RowCompositors.h"

namespace gesk {

namespace {

// Sets (kind 2) or clears (kind 4) target bit dx + i where test(i) holds.
template <class Test>
void MarkBits(int kind, uint8_t* dst, int dx, int count, Test test) {
  if (kind != BltKind::kOr && kind != BltKind::kSubtract) return;
  const bool set = kind == BltKind::kOr;
  for (int i = 0; i < count; ++i) {
    if (!test(i)) continue;
    const int b = dx + i;
    const uint8_t bit = static_cast<uint8_t>(1u << (b & 7));
    if (set) {
      dst[b >> 3] |= bit;
    } else {
      dst[b >> 3] &= static_cast<uint8_t>(~bit);
    }
  }
}

}  // namespace

void MaskRowTo1bpp(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                   int count) {
  if (!src || !dst || count <= 0) return;
  const uint8_t* s = src + sx;
  MarkBits(param.kind, dst, dx, count, [s](int i) { return s[i] >= 128; });
}

void MaskRowsTo1bpp(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                    int count, const uint8_t* mask) {
  if (!src || !dst || !mask || count <= 0) return;
  const uint8_t* s = src + sx;
  const uint8_t* m = mask + sx;
  MarkBits(param.kind, dst, dx, count, [s, m](int i) { return s[i] >= 128 && m[i] >= 128; });
}

}  // namespace gesk
