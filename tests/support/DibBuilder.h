#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// A hand-made packed bitmap for tests: a 40-byte header (or a larger size,
// zero-filled past 40; a smaller one is only claimed), optional colour masks, the palette and the
// stored rows as given (bottom row first unless the height is negative).
struct TTestDib {
  TTestDib() = default;
  TTestDib(int32_t w, int32_t h, uint16_t bits) : width(w), height(h), bitCount(bits) {}

  TTestDib& Compression(uint32_t v) { return compression = v, *this; }
  TTestDib& HeaderSize(uint32_t v) { return headerSize = v, *this; }
  TTestDib& Masks(std::vector<uint32_t> v) { return masks = std::move(v), *this; }
  TTestDib& Palette(std::vector<uint32_t> v) { return palette = std::move(v), *this; }
  TTestDib& ColorsUsed(int64_t v) { return colorsUsed = v, *this; }
  TTestDib& Rows(std::vector<std::vector<uint8_t>> v) { return rows = std::move(v), *this; }

  int32_t width = 1;
  int32_t height = 1;
  uint16_t bitCount = 32;
  uint32_t compression = 0;
  uint32_t headerSize = 40;
  std::vector<uint32_t> masks;  // written after a 40-byte header, inside a larger one
  std::vector<uint32_t> palette;
  int64_t colorsUsed = -1;  // -1: the palette's size
  std::vector<std::vector<uint8_t>> rows;
};

inline void PutLE32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

inline std::vector<uint8_t> BuildTestDib(const TTestDib& s) {
  std::vector<uint8_t> b(std::max<uint32_t>(s.headerSize, 40), 0);
  PutLE32(b, 0, s.headerSize);
  PutLE32(b, 4, uint32_t(s.width));
  PutLE32(b, 8, uint32_t(s.height));
  b[12] = 1;
  b[14] = uint8_t(s.bitCount);
  b[15] = uint8_t(s.bitCount >> 8);
  PutLE32(b, 16, s.compression);
  PutLE32(b, 32, s.colorsUsed < 0 ? uint32_t(s.palette.size()) : uint32_t(s.colorsUsed));
  size_t maskAt = 40;  // after a 40-byte header, inside a larger one
  if (b.size() == 40) b.resize(b.size() + 4 * s.masks.size());
  for (uint32_t m : s.masks) PutLE32(b, (maskAt += 4) - 4, m);
  for (uint32_t c : s.palette) {
    b.resize(b.size() + 4);
    PutLE32(b, b.size() - 4, c);
  }
  for (const auto& row : s.rows) b.insert(b.end(), row.begin(), row.end());
  return b;
}
