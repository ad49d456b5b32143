#include "image/BitTable.h"

#include <array>

namespace gesk {

namespace {

constexpr std::array<uint32_t, kBitTableSize> BuildBitTable() {
  std::array<uint32_t, kBitTableSize> t{};
  for (int i = 0; i < 8; ++i) t[kBitSingleMasks + i] = 1u << i;
  for (int n = 0; n < 8; ++n) t[kBitLowMasks + n] = (1u << n) - 1;
  for (int i = 0; i < 8; ++i) t[kBitRunMasks + i] = (2u << i) - 1;
  // Entry 16 (255) also completes the low-mask row.
  for (int j = 0; j < 8; ++j) t[kBitHighMasks + j] = t[kBitRunMasks + 7 - j] << j;
  const auto count = [&t](int v, int bits) {
    uint32_t n = 0;
    for (int i = 0; i < bits; ++i) n += (t[kBitSingleMasks + i] & uint32_t(v)) != 0;
    return n;
  };
  for (int v = 0; v < 256; ++v) t[kBitCount8 + v] = count(v, 8);
  for (int v = 0; v < 16; ++v) t[kBitCount4 + v] = count(v, 4);
  for (int v = 0; v < 4; ++v) t[kBitCount2 + v] = count(v, 2);
  return t;
}

constexpr std::array<uint32_t, kBitTableSize> kBitTable = BuildBitTable();

void CombineByte(uint8_t& target, uint8_t mask, uint8_t source, int op) {
  const uint8_t s = source & mask;
  switch (op) {
    case kBitReplace:
      target = uint8_t((target & ~mask) | s);
      break;
    case kBitAnd:
      target = uint8_t(target & (s | ~mask));
      break;
    case kBitOr:
      target = uint8_t(target | s);
      break;
    case kBitAndNot:
      target = uint8_t(target & ~s);
      break;
    case kBitXor:
      target = uint8_t(target ^ s);
      break;
    default:
      break;
  }
}

// Combines the low `length` bits (1..8) of `bits` into the target starting
// at bit position t (0..7) of target[0], spilling into target[1] only when
// the piece crosses the byte boundary.
void CombinePiece(uint8_t* target, int t, unsigned bits, int length, int op) {
  const unsigned low = (1u << length) - 1;
  const unsigned mask = low << t, value = (bits & low) << t;
  CombineByte(target[0], uint8_t(mask), uint8_t(value), op);
  if (t + length > 8) CombineByte(target[1], uint8_t(mask >> 8), uint8_t(value >> 8), op);
}

// Walks a target run piece by piece; `next(length)` supplies the next
// `length` source bits in its low bits.
template <class Next>
void CombineRun(uint8_t* target, size_t targetBit, size_t count, int first, Next next, int op) {
  target += targetBit >> 3;
  int t = int(targetBit & 7);
  while (count > 0) {
    const int length = int(count < size_t(first) ? count : size_t(first));
    CombinePiece(target, t, next(length), length, op);
    t += length;
    target += t >> 3;
    t &= 7;
    count -= size_t(length);
    first = 8;
  }
}

}  // namespace

const uint32_t* BitMaskTable1() { return kBitTable.data(); }

void ReverseBitOrder(uint8_t& byte) {
  unsigned b = byte;
  b = ((b & 0xF0u) >> 4) | ((b & 0x0Fu) << 4);
  b = ((b & 0xCCu) >> 2) | ((b & 0x33u) << 2);
  b = ((b & 0xAAu) >> 1) | ((b & 0x55u) << 1);
  byte = uint8_t(b);
}

void CombineBitSpan(const uint8_t* source, size_t sourceBit, size_t count, uint8_t* target,
                    size_t targetBit, int op) {
  // Pieces follow the source bytes: the first takes what is left of the
  // first source byte, then whole bytes, so no source byte outside the run
  // is read.
  source += sourceBit >> 3;
  int s = int(sourceBit & 7);
  const auto next = [&](int length) {
    const unsigned bits = unsigned(*source) >> s;
    s += length;
    if (s == 8) {
      s = 0;
      ++source;
    }
    return bits;
  };
  // The piece lengths must follow the source bytes (8 - s first, then 8).
  CombineRun(target, targetBit, count, 8 - s, next, op);
}

void FillBitSpan(uint8_t* target, size_t targetBit, size_t count, bool flag, int op) {
  const unsigned bits = flag ? 0xFFu : 0u;
  CombineRun(
      target, targetBit, count, 8 - int(targetBit & 7), [bits](int) { return bits; }, op);
}

}  // namespace gesk
