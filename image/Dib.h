#pragma once

// Reader of a packed device-independent bitmap (header, colour table and
// rows in one block, as the clipboard and scanners hand them over) with
// conversion into 1-, 8- and 32-bit images.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "image/Image1.h"
#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

// Where the parts of a bitmap lie in its block.
struct TDibLayout {
  int32_t width = 0;
  int32_t height = 0;  // rows, also for a top-down bitmap
  bool topDown = false;
  int32_t bitCount = 0;
  bool is565 = false;       // 16 bits: green has 6 bits
  uint32_t colorCount = 0;  // colour table entries in the block
  int32_t entryBytes = 4;   // 3 in the old 12-byte header's table
  uint32_t headerSize = 0;
  size_t tableOffset = 0;
  size_t tableEnd = 0;  // after the table and, where they follow it, the colour masks
  size_t bitsOffset = 0;
  size_t rowBytes = 0;  // rows padded to 4 bytes
  // 0 plain rows, 3 colour masks; 1 (8 bits) and 2 (4 bits) run-length
  // rows, which only a caller that asks for them gets.
  uint32_t compression = 0;
  int32_t xPixelsPerMetre = 0;  // 0 in the 12-byte header
};

// Reads and checks the header of a block. The bitmap must be one of: header
// size 12, 40, 52, 56, 108 or 124; 1, 4, 8, 16, 24 or 32 bits; uncompressed,
// or colour masks for 16 bits (5-6-5 or 5-5-5) and 32 bits (bytes B, G, R).
// The width must be positive and the height not 0 (negative: rows stored top
// down). Header, colour table, masks and every row must lie inside the block.
// The rows start after the table, or at `bitsAt` when that is given (a file
// may leave a gap). False for anything else.
//
// With runLength, 8-bit RLE8 and 4-bit RLE4 bitmaps of the larger headers
// are taken too; their rows are not checked (their length is only known by
// expanding them), only that they start inside the block.
bool ParseDibHeader(std::span<const uint8_t> block, TDibLayout& layout, size_t bitsAt = 0,
                    bool runLength = false);

class CDIB {
 public:
  // The block is read, never copied: it must outlive the reader. A block
  // that ParseDibHeader refuses gives a reader of bit count 0, size 0 x 0,
  // whose conversions do nothing. bitsAt as for ParseDibHeader.
  explicit CDIB(std::span<const uint8_t> block, size_t bitsAt = 0);
  // A block that dies with the expression would leave the reader dangling.
  explicit CDIB(std::vector<uint8_t>&&) = delete;

  bool IsValid() const { return valid_; }
  int Width() const { return layout_.width; }
  // The number of rows. A top-down bitmap stores it negative in its header.
  int Height() const { return layout_.height; }
  bool IsTopDown() const { return layout_.topDown; }
  int BitCount() const { return layout_.bitCount; }
  bool Is565() const { return layout_.is565; }
  int XPixelsPerMetre() const { return layout_.xPixelsPerMetre; }
  // Table entries read, at most 256; the rest of the table is a grey ramp.
  int ColorCount() const { return colorCount_; }
  // Entry i as its bytes blue, green, red, reserved from the low byte up.
  uint32_t ColorAt(int i) const { return colors_[i & 255]; }

  // Each converts the part that both the bitmap and the target cover, and
  // does nothing unless the bit count matches: CopyTo1 1 bit, CopyTo8 8
  // bits, CopyTo32 16, 24 or 32 bits. Callers size the target first.
  //
  // 1 bit: a set pixel is the darker of the two table entries (entry 0 when
  // they are alike), so black is set whichever order the table has.
  void CopyTo1(CImage1& image) const;
  // 8 bits: 255 - the luma of the pixel's table entry (black gives 255).
  void CopyTo8(CImage8& image) const;
  // 16 bits 5-6-5 or 5-5-5 and 24 bits opaque; 32 bits B, G, R, A as stored.
  void CopyTo32(CImage32& image) const;

  // Image row y (top row 0; 0 <= y < Height()) as stored: rows of 1 bit
  // hold the first pixel in the most significant bit.
  const uint8_t* Row(int y) const;
  // Image row y as Width() pixels: for 1, 4 and 8 bits the opaque table
  // entry of each pixel, for 16, 24 and 32 bits what CopyTo32 stores.
  void RowTo32(int y, uint32_t* out) const;
  // Pixels x .. x + count - 1 of image row y as CopyTo32 stores them, for
  // 16, 24 and 32 bits (nothing for the others); the part must lie inside
  // the row.
  void RowPartTo32(int y, int x, int count, uint32_t* out) const;

 private:
  // The first w pixels of a stored row of 16, 24 or 32 bits.
  void ConvertRow32(const uint8_t* src, int w, uint32_t* dst) const;

  std::span<const uint8_t> block_;
  TDibLayout layout_;
  bool valid_ = false;
  int colorCount_ = 256;
  std::array<uint32_t, 256> colors_;
};

}  // namespace gesk
