#pragma once

// Plain, slow models of the packed-bitmap reader and writer, written apart
// from the real ones so the tests can run both over the same random bitmaps.

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "image/PixelValue.h"

namespace dibref {

inline uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}
inline int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<int32_t>(U32(b, at));
}
inline uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline int Luma(uint8_t b, uint8_t g, uint8_t r) {
  int l = (19595 * r + 38469 * g + 7471 * b) / 65535;
  return l > 255 ? 255 : l;
}

inline size_t Stride(int width, int bits) {
  // bits per row rounded up to 32, in bytes
  const uint64_t rowBits = uint64_t(width) * uint64_t(bits);
  return size_t((rowBits + 31) / 32 * 4);
}

// What a reader should make of a block: refused, or the decoded pixels of
// the depth the bitmap has (1: 0/1 per pixel, 8: ink per pixel, 32: ARGB).
struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;  // rows, always positive
  int bitCount = 0;
  std::vector<uint8_t> bits1;
  std::vector<uint8_t> ink8;
  std::vector<uint32_t> argb;
};

// Reference reading of a packed bitmap with a 40-byte or larger header:
// the three masks of a bit-field bitmap right after a 40-byte header (inside
// the larger ones; only B-G-R for 32 bits and 5-6-5 or 5-5-5 for 16 bits),
// then the colour table (biClrUsed entries, else 2^bits up to 8 bits; the
// first 256 over a grey ramp), rows padded to 4 bytes, bottom-up unless
// the height is negative. A 1-bit bitmap sets the pixels of the darker of its
// two table entries (entry 0 on a tie). Whatever does not fit is refused.
inline Decoded Decode(const std::vector<uint8_t>& block) {
  Decoded d;
  if (block.size() < 40) return d;
  const uint32_t headerSize = U32(block, 0);
  if (!(headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
        headerSize == 124) ||
      headerSize > block.size())
    return d;
  const int32_t width = I32(block, 4);
  const int32_t height = I32(block, 8);
  const int bitCount = U16(block, 14);
  const uint32_t compression = U32(block, 16);
  const uint32_t used = U32(block, 32);
  if (width <= 0 || height == 0 || height == INT32_MIN) return d;
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
      bitCount != 32)
    return d;
  const bool fields = compression == 3;
  if (!(compression == 0 || (fields && (bitCount == 16 || bitCount == 32)))) return d;

  uint64_t at = headerSize;
  bool sixSixFive = false;
  if (fields) {
    // masks right after a 40-byte header (before any table), inside larger ones
    const size_t maskAt = 40;
    if (maskAt + 12 > block.size()) return d;
    const uint32_t red = U32(block, maskAt), green = U32(block, maskAt + 4),
                   blue = U32(block, maskAt + 8);
    if (bitCount == 32 && !(red == 0xFF0000 && green == 0xFF00 && blue == 0xFF)) return d;
    if (bitCount == 16 &&
        !(blue == 0x1F && ((red == 0xF800 && green == 0x7E0) || (red == 0x7C00 && green == 0x3E0))))
      return d;
    sixSixFive = green == 0x7E0;
    if (headerSize == 40) at += 12;
  }
  uint32_t table[256];
  for (int i = 0; i < 256; ++i) table[i] = uint32_t(i) | (uint32_t(i) << 8) | (uint32_t(i) << 16);
  uint64_t count = used != 0 ? used : (bitCount <= 8 ? (1u << bitCount) : 0);
  if (at + 4 * count > block.size()) return d;
  for (uint64_t i = 0; i < count && i < 256; ++i) table[i] = U32(block, size_t(at + 4 * i));
  at += 4 * count;
  const int rows = height < 0 ? -height : height;
  const uint64_t stride = Stride(width, bitCount);
  if (at + stride * uint64_t(rows) > block.size()) return d;

  d.ok = true;
  d.width = width;
  d.height = rows;
  d.bitCount = bitCount;
  auto rowAt = [&](int y) -> size_t {
    const int stored = height > 0 ? rows - 1 - y : y;
    return size_t(at + stride * uint64_t(stored));
  };
  const size_t n = size_t(width) * size_t(rows);
  if (bitCount == 1) {
    d.bits1.resize(n);
    auto lumaOf = [&](int i) {
      return Luma(table[i] & 0xFF, (table[i] >> 8) & 0xFF, (table[i] >> 16) & 0xFF);
    };
    const int ink = lumaOf(1) < lumaOf(0) ? 1 : 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const int index = (block[rowAt(y) + x / 8] >> (7 - x % 8)) & 1;
        d.bits1[size_t(y) * width + x] = index == ink ? 1 : 0;
      }
  } else if (bitCount == 8) {
    d.ink8.resize(n);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const uint32_t e = table[block[rowAt(y) + x]];
        d.ink8[size_t(y) * width + x] =
            static_cast<uint8_t>(255 - Luma(e & 0xFF, (e >> 8) & 0xFF, (e >> 16) & 0xFF));
      }
  } else if (bitCount >= 16) {
    d.argb.resize(n);
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) {
        const size_t p = rowAt(y) + size_t(x) * (bitCount / 8);
        uint32_t r, g, b, a = 255;
        if (bitCount == 16) {
          const uint32_t lo = block[p], hi = block[p + 1];
          b = (lo & 31) << 3;
          if (sixSixFive) {
            g = (((hi & 7) << 3) + (lo >> 5)) << 2;
            r = hi & 0xF8;
          } else {
            g = (((hi & 3) << 3) + (lo >> 5)) << 3;
            r = (hi & 0x7C) << 1;
          }
        } else {
          b = block[p];
          g = block[p + 1];
          r = block[p + 2];
          if (bitCount == 32) a = block[p + 3];
        }
        d.argb[size_t(y) * width + x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
  }
  return d;
}

// A random well-formed bitmap: header size 40 (sometimes 108 or 124),
// random depth, size, table, masks and row order, optional slack at the end.
struct Generated {
  std::vector<uint8_t> block;
  int bitCount = 0;
};

inline Generated RandomBitmap(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static const int kDepths[] = {1, 4, 8, 16, 24, 32};
  Generated g;
  g.bitCount = kDepths[pick(0, 5)];
  const int width = pick(1, 37);
  const int rows = pick(1, 9);
  const bool topDown = pick(0, 3) == 0;
  const bool fields = (g.bitCount == 16 || g.bitCount == 32) && pick(0, 1) == 1;
  const int headerSize = pick(0, 3) == 0 ? (pick(0, 1) ? 108 : 124) : 40;
  uint32_t used = 0;
  if (g.bitCount <= 8) {
    const int full = 1 << g.bitCount;
    used = pick(0, 2) == 0 ? 0 : uint32_t(pick(1, full));
  } else if (pick(0, 4) == 0) {
    used = uint32_t(pick(1, 300));  // a table nobody needs, still skipped
  }
  const uint32_t count = used ? used : (g.bitCount <= 8 ? 1u << g.bitCount : 0);
  const size_t masks = fields && headerSize == 40 ? 12 : 0;
  const size_t stride = Stride(width, g.bitCount);
  const size_t slack = pick(0, 3) == 0 ? size_t(pick(1, 9)) : 0;
  std::vector<uint8_t>& b = g.block;
  b.assign(headerSize + 4 * count + masks + stride * rows + slack, 0);
  Put32(b, 0, uint32_t(headerSize));
  Put32(b, 4, uint32_t(width));
  Put32(b, 8, uint32_t(topDown ? -rows : rows));
  Put16(b, 12, 1);
  Put16(b, 14, uint16_t(g.bitCount));
  Put32(b, 16, fields ? 3 : 0);
  Put32(b, 20, uint32_t(stride * rows));
  Put32(b, 32, used);
  uint32_t red = 0xF800, green = 0x7E0, blue = 0x1F;
  if (fields && g.bitCount == 16 && pick(0, 1)) red = 0x7C00, green = 0x3E0;
  if (fields && g.bitCount == 32) red = 0xFF0000, green = 0xFF00, blue = 0xFF;
  if (headerSize > 40 && fields) {
    Put32(b, 40, red);
    Put32(b, 44, green);
    Put32(b, 48, blue);
  }
  size_t at = headerSize;
  if (masks) {
    Put32(b, at, red);
    Put32(b, at + 4, green);
    Put32(b, at + 8, blue);
    at += 12;
  }
  const size_t table = at;
  for (uint32_t i = 0; i < count; ++i, at += 4) Put32(b, at, uint32_t(rng()));
  if (g.bitCount == 1 && count == 2) {
    static const uint32_t kPairs[][2] = {{0, 0xFFFFFF}, {0xFFFFFF, 0}, {0x123456, 0x123456}};
    const int which = pick(0, 4);
    if (which < 3) {
      Put32(b, table, kPairs[which][0]);
      Put32(b, table + 4, kPairs[which][1]);
    }
  }
  for (size_t i = at; i < b.size(); ++i) b[i] = static_cast<uint8_t>(rng());
  return g;
}

// The block a layer copy leaves, built from per-pixel values (1: 0/1,
// 8: value, 32: ARGB), rows bottom-up.
inline std::vector<uint8_t> Encode(int bitCount, int width, int height,
                                   const std::vector<uint32_t>& pixels) {
  const size_t stride = Stride(width, bitCount);
  const int colours = bitCount == 8 ? 256 : bitCount == 1 ? 2 : 0;
  std::vector<uint8_t> b(40 + 4 * colours + stride * height, 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(width));
  Put32(b, 8, uint32_t(height));
  Put16(b, 12, 1);
  Put16(b, 14, uint16_t(bitCount));
  Put32(b, 16, 0);
  Put32(b, 20, uint32_t(stride * height));
  Put32(b, 32, uint32_t(colours));
  Put32(b, 36, uint32_t(colours));
  if (bitCount == 8)
    for (int i = 0; i < 256; ++i) {
      const uint8_t v = uint8_t(255 - i);
      b[40 + 4 * i] = v;
      b[41 + 4 * i] = v;
      b[42 + 4 * i] = v;
    }
  if (bitCount == 1) {
    Put32(b, 40, 0);
    Put32(b, 44, 0x00FFFFFF);
  }
  const size_t bits = 40 + 4 * size_t(colours);
  for (int y = 0; y < height; ++y) {
    const size_t row = bits + stride * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixels[size_t(y) * width + x];
      if (bitCount == 32) {
        Put32(b, row + 4 * size_t(x), v);
      } else if (bitCount == 8) {
        b[row + x] = uint8_t(v);
      }
    }
    if (bitCount == 1)
      for (int x = 0; x < width; x += 8) {
        // the image byte holding pixels x..x+7, least significant first
        uint8_t source = 0;
        for (int k = 0; k < 8 && x + k < width; ++k)
          source |= uint8_t((pixels[size_t(y) * width + x + k] & 1) << k);
        uint8_t reversed = 0;
        for (int k = 0; k < 8; ++k)
          if (source & (1 << k)) reversed |= uint8_t(0x80 >> k);
        b[row + x / 8] = uint8_t(~reversed);
      }
  }
  return b;
}

}  // namespace dibref
