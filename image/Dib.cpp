/*
 * Checks the header of a packed bitmap and converts its rows for 1-, 8- and 32-bit images.
 * ParseDibHeader turns the header into offsets and sizes; the CDIB constructor runs it once and
 * then loads the colour table. The conversions reach their pixels through Row, which does no
 * checks of its own and relies on that layout and on y being in range. Rows of 16, 24 and 32 bits
 * share ConvertRow32, while smaller depths look their pixels up in the table.
 */
#include "image/Dib.h"

#include <algorithm>
#include <climits>

#include "base/LittleEndian.h"
#include "image/BitTable.h"
#include "image/PixelValue.h"
#include "image/Units.h"

namespace gesk {

namespace {

constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionRle8 = 1;
constexpr uint32_t kCompressionRle4 = 2;
constexpr uint32_t kCompressionBitFields = 3;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

uint16_t LoadLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

bool KnownHeaderSize(uint32_t size) {
  return size == kCoreHeaderSize || size == kInfoHeaderSize || size == 52 || size == 56 ||
         size == 108 || size == 124;
}

// The colour masks of a bit-field bitmap: the byte order the reader takes for
// 32 bits, and the two usual layouts of 16 bits. Other masks are refused
// rather than read with the wrong colours.
bool AcceptMasks(const uint8_t* masks, int bitCount, bool& is565) {
  const uint32_t red = LoadLE32(masks), green = LoadLE32(masks + 4), blue = LoadLE32(masks + 8);
  // Only this order lets ConvertRow32 take a 32-bit pixel unchanged.
  if (bitCount == 32) return red == 0xFF0000u && green == 0xFF00u && blue == 0xFFu;
  if (red == 0xF800u && green == 0x07E0u && blue == 0x1Fu) {
    is565 = true;
    return true;
  }
  // For 5-5-5 is565 is not written; it is still false because ParseDibHeader resets the layout
  // first.
  return red == 0x7C00u && green == 0x03E0u && blue == 0x1Fu;
}

// Luma of a table entry (blue in the low byte).
int EntryLuma(uint32_t entry) {
  return LumaOfBGR(int(entry & 255), int(entry >> 8 & 255), int(entry >> 16 & 255));
}

}  // namespace

// The layout is filled while the checks run, so after a false return it can hold partial values
// and must not be used.
bool ParseDibHeader(std::span<const uint8_t> block, TDibLayout& layout, size_t bitsAt,
                    bool runLength) {
  layout = TDibLayout();
  const uint8_t* p = block.data();
  const size_t size = block.size();
  if (size < 4) return false;
  const uint32_t headerSize = LoadLE32(p);
  // With the whole header known to lie inside the block, the fixed field reads below need no
  // further size checks.
  if (!KnownHeaderSize(headerSize) || headerSize > size) return false;
  layout.headerSize = headerSize;

  int64_t width, height;
  uint32_t compression = kCompressionNone, colorsUsed = 0;
  if (headerSize == kCoreHeaderSize) {
    // This header stores its sizes as unsigned 16-bit numbers, so such a bitmap is never top-down.
    width = LoadLE16(p + 4);
    height = LoadLE16(p + 6);
    layout.bitCount = LoadLE16(p + 10);
    layout.entryBytes = 3;
    if (layout.bitCount == 16 || layout.bitCount == 32) return false;
  } else {
    width = static_cast<int32_t>(LoadLE32(p + 4));
    height = static_cast<int32_t>(LoadLE32(p + 8));
    layout.bitCount = LoadLE16(p + 14);
    compression = LoadLE32(p + 16);
    layout.xPixelsPerMetre = static_cast<int32_t>(LoadLE32(p + 24));
    colorsUsed = LoadLE32(p + 32);
  }
  const int bits = layout.bitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  // The product is taken in 64 bits and held to INT_MAX, so that layout.width * bits further down
  // cannot overflow an int.
  if (width <= 0 || height == 0 || width * bits > INT_MAX) return false;
  layout.topDown = height < 0;
  // Negating in 64 bits keeps the lowest 32-bit height defined; it becomes 2^31, which the next
  // test refuses.
  height = height < 0 ? -height : height;
  if (height > INT_MAX) return false;
  layout.width = static_cast<int32_t>(width);
  layout.height = static_cast<int32_t>(height);

  size_t offset = headerSize;
  if (compression == kCompressionBitFields && (bits == 16 || bits == 32)) {
    // A 40-byte header is followed by the masks; the larger ones hold them.
    const size_t at = headerSize == kInfoHeaderSize ? headerSize : 40;
    if (at + 12 > size || !AcceptMasks(p + at, bits, layout.is565)) return false;
    // The colour table then starts at byte 52, after the three 4-byte masks.
    if (headerSize == kInfoHeaderSize) offset += 12;
  } else if (runLength && ((compression == kCompressionRle8 && bits == 8) ||
                           (compression == kCompressionRle4 && bits == 4))) {
    // Rows of runs, expanded by the caller.
  } else if (compression != kCompressionNone) {
    return false;  // run-length when not asked for, JPEG or PNG payloads
  }
  layout.compression = compression;

  uint64_t colors = colorsUsed;
  // A count of 0 stands for the full table, 16 entries at 4 bits. Above 8 bits it means no table,
  // but a count given there is still skipped over.
  if (colors == 0 && bits <= 8) colors = uint64_t(1) << bits;
  layout.colorCount = static_cast<uint32_t>(colors);
  layout.tableOffset = offset;
  // For a 40-byte header with 8 bits and a full table this is 40 + 256 * 4 = 1064. The sum is 64
  // bits wide, so a huge count fails the size test instead of wrapping.
  const uint64_t tableEnd = offset + colors * uint64_t(layout.entryBytes);
  if (tableEnd > size) return false;
  layout.tableEnd = static_cast<size_t>(tableEnd);

  int rowBytes = 0, padBits = 0;
  DibRowLayout(layout.width * bits, rowBytes, padBits);
  layout.rowBytes = static_cast<size_t>(rowBytes);
  const size_t bitsOffset = bitsAt ? bitsAt : layout.tableEnd;
  // This also keeps size - bitsOffset below from wrapping around.
  if (bitsOffset < layout.tableEnd || bitsOffset > size) return false;
  const bool runs = compression == kCompressionRle8 || compression == kCompressionRle4;
  if (!runs && uint64_t(layout.rowBytes) * uint64_t(layout.height) > size - bitsOffset) {
    return false;
  }
  layout.bitsOffset = bitsOffset;
  return true;
}

CDIB::CDIB(std::span<const uint8_t> block, size_t bitsAt) : block_(block) {
  // The grey ramp fills all 256 entries first, so a pixel index beyond a short table still finds a
  // defined colour; 0x40 gives 0x404040.
  for (uint32_t i = 0; i < 256; ++i) colors_[i] = i | i << 8 | i << 16;
  valid_ = ParseDibHeader(block, layout_, bitsAt);
  if (!valid_) {
    layout_ = TDibLayout();
    return;
  }
  colorCount_ = static_cast<int>(std::min<uint32_t>(layout_.colorCount, 256));
  const uint8_t* table = block.data() + layout_.tableOffset;
  for (int i = 0; i < colorCount_; ++i) {
    const uint8_t* e = table + i * layout_.entryBytes;
    colors_[i] =
        e[0] | e[1] << 8 | e[2] << 16 | (layout_.entryBytes == 4 ? uint32_t(e[3]) << 24 : 0);
  }
}

const uint8_t* CDIB::Row(int y) const {
  // Bottom-up bitmaps store the last image row first: with 10 rows, image row 0 is stored row 9.
  const int stored = layout_.topDown ? y : layout_.height - 1 - y;
  return block_.data() + layout_.bitsOffset + layout_.rowBytes * size_t(stored);
}

void CDIB::CopyTo1(CImage1& image) const {
  if (layout_.bitCount != 1) return;
  const int w = std::min(image.Extent().width, layout_.width);
  const int h = std::min(image.Extent().height, layout_.height);
  if (w <= 0 || h <= 0) return;
  // If entry 0 is the lighter one, stored 1 bits are already the dark pixels and stay; otherwise
  // the bits are flipped, also when both are alike.
  const uint8_t invert = EntryLuma(colors_[0]) > EntryLuma(colors_[1]) ? 0x00 : 0xFF;
  const int bytes = (w + 7) / 8;
  // Bits of the last byte beyond the width stay clear.
  const uint8_t lastMask = uint8_t(0xFF >> ((8 - w % 8) % 8));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = Row(y);
    uint8_t* dst = image.RowAddress(y);
    for (int k = 0; k < bytes; ++k) {
      uint8_t b = src[k];
      // The bitmap keeps its first pixel in the highest bit, the target image in the lowest.
      ReverseBitOrder(b);
      dst[k] = b ^ invert;
    }
    // For w 10 there are 2 bytes and the mask is 0xFF >> 6 = 0x03, which keeps pixels 8 and 9.
    dst[bytes - 1] &= lastMask;
  }
}

void CDIB::CopyTo8(CImage8& image) const {
  if (layout_.bitCount != 8) return;
  const int w = std::min(image.Extent().width, layout_.width);
  const int h = std::min(image.Extent().height, layout_.height);
  uint8_t density[256];
  // The luma is worked out once per table entry rather than once per pixel.
  for (int i = 0; i < 256; ++i) density[i] = uint8_t(255 - EntryLuma(colors_[i]));
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = Row(y);
    uint8_t* dst = image.RowAddress(y);
    for (int x = 0; x < w; ++x) dst[x] = density[src[x]];
  }
}

void CDIB::CopyTo32(CImage32& image) const {
  const int bits = layout_.bitCount;
  if (bits != 16 && bits != 24 && bits != 32) return;
  const int w = std::min(image.Extent().width, layout_.width);
  const int h = std::min(image.Extent().height, layout_.height);
  for (int y = 0; y < h; ++y) ConvertRow32(Row(y), w, image.RowAddress(y));
}

void CDIB::RowTo32(int y, uint32_t* out) const {
  if (!valid_) return;
  const uint8_t* src = Row(y);
  const int w = layout_.width;
  const int bits = layout_.bitCount;
  if (bits > 8) {
    ConvertRow32(src, w, out);
    return;
  }
  const int perByte = 8 / bits;
  const int mask = (1 << bits) - 1;
  for (int x = 0; x < w; ++x) {
    // The first pixel sits in the highest bits: at 4 bits, x 0 shifts by 4 and x 1 by 0.
    const int shift = 8 - bits * (x % perByte + 1);
    const uint32_t entry = colors_[(src[x / perByte] >> shift) & mask];
    // The entry's reserved byte is dropped and replaced by full alpha.
    out[x] = 0xFF000000u | (entry & 0xFFFFFFu);
  }
}

void CDIB::RowPartTo32(int y, int x, int count, uint32_t* out) const {
  const int bits = layout_.bitCount;
  if (!valid_ || (bits != 16 && bits != 24 && bits != 32)) return;
  // These depths use whole bytes per pixel, so x turns into a plain byte offset.
  ConvertRow32(Row(y) + size_t(x) * size_t(bits / 8), count, out);
}

void CDIB::ConvertRow32(const uint8_t* src, int w, uint32_t* dst) const {
  const int bits = layout_.bitCount;
  if (bits == 32) {
    for (int x = 0; x < w; ++x) dst[x] = LoadLE32(src + 4 * x);
  } else if (bits == 24) {
    for (int x = 0; x < w; ++x, src += 3) {
      dst[x] = 0xFF000000u | uint32_t(src[2]) << 16 | uint32_t(src[1]) << 8 | src[0];
    }
  } else {
    for (int x = 0; x < w; ++x, src += 2) {
      const uint32_t lo = src[0], hi = src[1];
      const uint32_t blue = (lo & 31) << 3;
      uint32_t green, red;
      if (layout_.is565) {
        // Green straddles the two bytes: 3 bits from hi above 3 from lo. Pixel 0x07E0 gives 63 <<
        // 2 = 252, as the low bits stay 0 and full intensity does not reach 255.
        green = (((hi & 7) << 3) + (lo >> 5)) << 2;
        red = hi & 0xF8;
      } else {
        green = (((hi & 3) << 3) + (lo >> 5)) << 3;
        red = (hi & 0x7C) << 1;
      }
      dst[x] = 0xFF000000u | red << 16 | green << 8 | blue;
    }
  }
}

}  // namespace gesk
