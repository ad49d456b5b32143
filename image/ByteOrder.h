#pragma once

#include <cstdint>
#include <type_traits>

#include "base/LittleEndian.h"

namespace gesk {

// A Windows COLORREF is 0x00BBGGRR, a pixel 0xAARRGGBB: the two differ by
// the order of the low and the third byte. The top byte is left alone.
constexpr uint32_t ExchangeRedBlue(uint32_t v) {
  return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}
inline void ColorRefToPixel(uint32_t& value) { value = ExchangeRedBlue(value); }
inline void PixelToColorRef(uint32_t& value) { value = ExchangeRedBlue(value); }

// Reverses 2, 4 or 8 bytes in place; any other size does nothing.
void ByteSwap(void* bytes, int size);

// Swap only when the flag is set (the big-endian file fields).
constexpr uint16_t Swap16If(uint16_t v, bool flag) { return flag ? Swap16(v) : v; }
template <class T>
requires(sizeof(T) == 4 && std::is_integral_v<T>) constexpr T Swap32If(T v, bool flag) {
  return flag ? T(Swap32(uint32_t(v))) : v;
}

constexpr uint16_t MakeWord16(uint8_t low, uint8_t high) { return uint16_t((high << 8) | low); }

}  // namespace gesk
