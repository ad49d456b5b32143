#pragma once

#include <cstddef>
#include <cstdint>

namespace gesk {

// Index ranges of the shared bit-table block returned by BitMaskTable1.
inline constexpr int kBitSingleMasks = 0;  // 0..7: 1 << i
inline constexpr int kBitLowMasks = 8;     // 8..16: n low bits set, n = 0..8
inline constexpr int kBitHighMasks = 16;   // 16..23: (0xFF << j) & 0xFF
inline constexpr int kBitRunMasks = 24;    // 24..31: (2 << i) - 1
inline constexpr int kBitCount8 = 32;      // 32..287: set bits of each byte
inline constexpr int kBitCount4 = 288;     // 288..303: set bits of each nibble
inline constexpr int kBitCount2 = 304;     // 304..307: set bits of 0..3
inline constexpr int kBitTableSize = 308;

// The block of masks and population counts that 1-bit images, reduced
// levels and the bit stream read by the indices above.
const uint32_t* BitMaskTable1();

// Bit i of a buffer is bit (i & 7) of byte i / 8, least significant first.
inline bool TestBit(const uint8_t* buffer, size_t i) { return (buffer[i >> 3] >> (i & 7)) & 1; }
inline void PutBit(uint8_t* buffer, size_t i, bool flag) {
  uint8_t& b = buffer[i >> 3];
  b = uint8_t((b & ~(1u << (i & 7))) | (unsigned(flag) << (i & 7)));
}

// Bit k moves to bit 7 - k (least-significant-first rows to DIB rows).
void ReverseBitOrder(uint8_t& byte);

// Operations of the bit runs: the run's target bits become
enum TBitOp : int {
  kBitReplace = 0,  // the source bits
  kBitAnd = 1,      // target AND source
  kBitOr = 2,       // target OR source
  kBitAndNot = 3,   // target AND NOT source
  kBitXor = 4,      // target XOR source
};                  // any other code leaves the target as it is

// Combine `count` bits of the source starting at sourceBit into the target
// starting at targetBit. Bits outside the run never change, and only the
// bytes that hold bits of the run are read or written.
void CombineBitSpan(const uint8_t* source, size_t sourceBit, size_t count, uint8_t* target,
                    size_t targetBit, int op);
// The same with a constant source bit (all ones for a true flag).
void FillBitSpan(uint8_t* target, size_t targetBit, size_t count, bool flag, int op);

}  // namespace gesk
