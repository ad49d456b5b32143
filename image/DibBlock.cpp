/*
 * Writes a packed bitmap into one zero-filled vector and converts such blocks to and from the file
 * form. Create lays out header, palette and rows and records the offsets that Row uses, so Row has
 * meaning only after a Create that returned true. Both conversions take their offsets from
 * ParseDibHeader; one puts the file header in front, the other strips it and joins the rows to the
 * colour table.
 */
#include "image/DibBlock.h"

#include <cstring>
#include <new>

#include "base/LittleEndian.h"
#include "image/Dib.h"
#include "image/Units.h"

namespace gesk {

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

}  // namespace

bool CDibBlock::Create(int width, int height, int bitCount, std::span<const uint32_t> palette) {
  bytes_.clear();
  if (width < 0 || height < 0 || palette.size() > 256) return false;
  // The product is computed in 64 bits first because DibRowLayout takes the bits per row as an
  // int.
  if (int64_t(width) * bitCount > INT32_MAX) return false;
  int rowBytes = 0, padBits = 0;
  DibRowLayout(width * bitCount, rowBytes, padBits);
  const uint64_t imageBytes = uint64_t(rowBytes) * uint64_t(height);
  const size_t bitsOffset = kInfoHeaderBytes + 4 * palette.size();
  if (imageBytes > 0xFFFFFFFFu - bitsOffset) return false;
  try {
    bytes_.assign(bitsOffset + imageBytes, 0);
  } catch (const std::bad_alloc&) {
    bytes_.clear();
    return false;
  }
  uint8_t* p = bytes_.data();
  StoreLE32(p, kInfoHeaderBytes);
  StoreLE32(p + 4, uint32_t(width));
  StoreLE32(p + 8, uint32_t(height));
  // Planes and bit count are 16-bit fields; their high bytes stay 0 from the assign above.
  p[12] = 1;
  p[14] = uint8_t(bitCount);
  StoreLE32(p + 20, uint32_t(imageBytes));
  StoreLE32(p + 32, uint32_t(palette.size()));
  StoreLE32(p + 36, uint32_t(palette.size()));
  for (size_t i = 0; i < palette.size(); ++i) StoreLE32(p + kInfoHeaderBytes + 4 * i, palette[i]);
  bitsOffset_ = bitsOffset;
  rowBytes_ = size_t(rowBytes);
  height_ = height;
  return true;
}

uint8_t* CDibBlock::Row(int y) {
  // y is not checked. A later Create may reallocate the vector, so row pointers do not outlive it.
  return bytes_.data() + bitsOffset_ + rowBytes_ * size_t(height_ - 1 - y);
}

std::vector<uint8_t> BmpFileFromDib(std::span<const uint8_t> dib) {
  TDibLayout layout;
  if (!ParseDibHeader(dib, layout)) return {};
  const size_t used = layout.bitsOffset + layout.rowBytes * size_t(layout.height);
  if (used > 0xFFFFFFFFu - kFileHeaderBytes) return {};
  std::vector<uint8_t> file(kFileHeaderBytes + used, 0);
  file[0] = 'B';
  file[1] = 'M';
  StoreLE32(file.data() + 2, uint32_t(file.size()));
  // This offset counts from the start of the file, hence the extra 14: a bitmap with a 40-byte
  // header and no palette has its rows at 54.
  StoreLE32(file.data() + 10, uint32_t(kFileHeaderBytes + layout.bitsOffset));
  std::memcpy(file.data() + kFileHeaderBytes, dib.data(), used);
  return file;
}

bool DibFromBmpFile(std::span<const uint8_t> file, std::vector<uint8_t>& dib) {
  if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M') return false;
  const uint32_t rowsAt = LoadLE32(file.data() + 10);
  // An offset of 14 or less would leave no room for a bitmap header, and below 14 the subtraction
  // further down would wrap around.
  if (rowsAt <= kFileHeaderBytes) return false;
  const std::span<const uint8_t> packed = file.subspan(kFileHeaderBytes);
  TDibLayout layout;
  if (!ParseDibHeader(packed, layout, rowsAt - kFileHeaderBytes)) return false;
  const uint8_t* rows = packed.data() + layout.bitsOffset;
  // dib is overwritten before the rows are read, so file must not be a view of dib's own storage.
  dib.assign(packed.data(), packed.data() + layout.tableEnd);
  dib.insert(dib.end(), rows, rows + layout.rowBytes * size_t(layout.height));
  return true;
}

}  // namespace gesk
