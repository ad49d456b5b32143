#pragma once

// Writing packed device-independent bitmaps, and moving them in and out of
// the bitmap file form ("BM" and a 14-byte file header) that the clipboards
// of other desktops carry.

#include <cstdint>
#include <span>
#include <vector>

namespace gesk {

// A bitmap block being written: the 40-byte header (width, height positive so
// rows are stored bottom up, planes 1, the bit count, no compression, image
// size row bytes x height, no resolution, colours used and important = the
// palette's size), the palette, and rows zero-filled.
class CDibBlock {
 public:
  // False, with nothing held, for a negative size, more than 256 palette
  // entries, a block past 4 GiB or a failed allocation.
  bool Create(int width, int height, int bitCount, std::span<const uint32_t> palette);
  // Image row y (top row 0), stored at row height - 1 - y.
  uint8_t* Row(int y);
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t bitsOffset_ = 0;
  size_t rowBytes_ = 0;
  int height_ = 0;
};

// The bitmap file of a packed bitmap; empty when ParseDibHeader refuses it.
std::vector<uint8_t> BmpFileFromDib(std::span<const uint8_t> dib);
// The packed bitmap of a bitmap file, with any gap before the rows taken
// out; false when the file header or the bitmap is refused.
bool DibFromBmpFile(std::span<const uint8_t> file, std::vector<uint8_t>& dib);

}  // namespace gesk
