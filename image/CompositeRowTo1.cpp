/*
 * Writes rows of 1 bit per pixel: combines bit runs, fills spans and thresholds 8-bit rows. Whole
 * runs go to CombineBitSpan and FillBitSpan, while 8-bit sources go through MarkBits, which
 * touches only the bits its test selects. Offsets into 1-bit rows count bits, not bytes, and must
 * not be negative.
 */
#include <utility>

#include "image/BitTable.h"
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
    // The first pixel is the lowest bit of a byte: target bit 10 is bit 2 of byte 1, mask 0x04.
    const uint8_t bit = static_cast<uint8_t>(1u << (b & 7));
    if (set) {
      dst[b >> 3] |= bit;
    } else {
      dst[b >> 3] &= static_cast<uint8_t>(~bit);
    }
  }
}

}  // namespace

void CompositeRow1To1(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                      int count) {
  if (!src || !dst || count <= 0) return;
  // Kinds 0..4 map onto the bit-run operations.
  static constexpr int kOpOfKind[] = {kBitReplace, kBitAnd, kBitOr, kBitXor, kBitAndNot};
  // The kind indexes the table below, so its range is tested first.
  if (param.kind < 0 || param.kind > 4) return;
  CombineBitSpan(src, static_cast<size_t>(sx), static_cast<size_t>(count), dst,
                 static_cast<size_t>(dx), kOpOfKind[param.kind]);
}

void WriteBitSpan(const TBltParam& param, uint8_t* row, int x, int count) {
  if (!row || count <= 0) return;
  int op;
  // These operation numbers differ from the kinds used above; 1 and anything outside 0 to 5 draw
  // nothing.
  switch (param.operation) {
    case 0:
    case 2:
      op = kBitReplace;
      break;
    case 3:
      op = kBitAnd;
      break;
    case 4:
      op = kBitOr;
      break;
    case 5:
      op = kBitXor;
      break;
    default:
      return;
  }
  FillBitSpan(row, static_cast<size_t>(x), static_cast<size_t>(count), (param.value & 1) != 0, op);
}

void WriteBitSpanD(const TBltParam& param, uint8_t* row, double x0, double x1) {
  if (x1 < x0) std::swap(x0, x1);
  // Both ends belong to the span: x0 7 and x1 3 are swapped and fill 5 pixels, 3 to 7.
  WriteBitSpan(param, row, static_cast<int>(x0), static_cast<int>(x1 - x0 + 1));
}

void MaskRowTo1bpp(const TBltParam1& param, const uint8_t* src, int sx, uint8_t* dst, int dx,
                   int count) {
  if (!src || !dst || count <= 0) return;
  const uint8_t* s = src + sx;
  // MarkBits does not take kSubtractInverse, so it becomes kSubtract with the opposite test: bits
  // are cleared where the source is below 128.
  if (param.kind == BltKind::kSubtractInverse) {
    MarkBits(BltKind::kSubtract, dst, dx, count, [s](int i) { return s[i] < 128; });
    return;
  }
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
