#pragma once

// Small helpers of the plain images' buffers.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace gesk {

// Byte offset of row y, in a size that does not overflow for large images.
constexpr size_t RowOffset(int y, int stride) {
  return static_cast<size_t>(y) * static_cast<size_t>(stride);
}

// Whether every byte of the buffer equals value; compared a 32-bit word at a
// time when the size is a multiple of 4. An empty buffer holds no other byte.
inline bool AllBytesEqual(const uint8_t* bytes, size_t size, uint8_t value) {
  if (!bytes) return true;
  if (size % 4 == 0) {
    const uint32_t word = value * 0x01010101u;
    for (size_t i = 0; i < size; i += 4) {
      uint32_t w;
      std::memcpy(&w, bytes + i, 4);
      if (w != word) return false;
    }
    return true;
  }
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != value) return false;
  }
  return true;
}

}  // namespace gesk
