/*
 * Stores and restores tiled images in two forms: deflated tiles with their positions, and raw rows
 * with their index. Templates do the work for the three depths, and the public functions only pick
 * the image type. Writers append to a bit stream and skip what has no tile; readers walk the
 * received bytes through CCursor and fill an image whose size is already set. The row form passes
 * through the image's own row buffer, which is why its writers take a non-const image.
 */
#include "fileio/TileStream.h"

#include <cstring>
#include <memory>
#include <new>

#include "base/LittleEndian.h"
#include "base/ZlibBuffer.h"

namespace gesk {

namespace {

// Raw bytes of one whole tile of the image's depth (tiles are packed rows).
template <class TTiles>
constexpr size_t kRawTileBytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;

// Bits per pixel of a tiled image's depth.
template <class TTiles>
constexpr int kBitsPerPixel = TTiles::Depth::kIsColor  ? 32
                              : TTiles::Depth::kIsBits ? 1
                                                       : 8;

// A read position over a received buffer that never passes its end.
class CCursor {
 public:
  CCursor(const uint8_t* data, size_t length) : data_(data), length_(length) {}
  // at_ never exceeds length_, so the subtraction cannot wrap.
  size_t Left() const { return length_ - at_; }
  bool Word(uint32_t& value) {
    if (Left() < 4) return false;
    value = LoadLE32(data_ + at_);
    at_ += 4;
    return true;
  }
  const uint8_t* Here() const { return data_ + at_; }
  // On false the position stays where it was, as in Word.
  bool Skip(size_t n) {
    if (Left() < n) return false;
    at_ += n;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t length_;
  size_t at_ = 0;
};

bool AppendWord(CBitStream& out, uint32_t value) { return out.WriteInt32(int32_t(value)); }

template <class TTiles>
bool WriteTiles(const TTiles& image, CBitStream& out) {
  const int count = image.CountTiles();
  // The reader loops by this count, so it must equal the number of records that follow. An image
  // without tiles is the single word 0, with no side after it.
  if (!AppendWord(out, uint32_t(count))) return false;
  if (count == 0) return true;
  if (!AppendWord(out, kTileStreamSide)) return false;
  constexpr size_t kRaw = kRawTileBytes<TTiles>;
  // One buffer serves every tile; twice the raw size leaves room for data that deflate makes
  // larger.
  std::unique_ptr<uint8_t[]> work(new (std::nothrow) uint8_t[kRaw * 2]);
  if (!work) return false;
  bool ok = true;
  for (int row = 0; row < image.TileRows(); ++row) {
    for (int col = 0; col < image.TileCols(); ++col) {
      const auto* tile = image.TileSlot(col, row);
      if (tile == nullptr) continue;
      size_t packed = 0;
      if (!ZlibDeflateBuffer(tile->Bits(), kRaw, work.get(), packed, kRaw * 2)) ok = false;
      // The record goes in even for a tile that failed, so the count holds.
      const bool written = AppendWord(out, uint32_t(col)) && AppendWord(out, uint32_t(row)) &&
                           AppendWord(out, 0) && AppendWord(out, uint32_t(packed)) &&
                           out.WriteBytes(work.get(), int32_t(packed)) && out.PadTo4Bytes(false);
      // A failed append ends the work at once, while a failed deflate only turns the final answer
      // to false.
      if (!written) return false;
    }
  }
  return ok;
}

template <class TTiles>
bool ReadTiles(TTiles& image, const uint8_t* data, size_t length) {
  // An empty stream is valid and leaves the image as it is; a null pointer with a length is an
  // error.
  if (length == 0 || data == nullptr) return length == 0;
  CCursor in(data, length);
  uint32_t count = 0, side = 0;
  if (!in.Word(count)) return false;
  if (count == 0) return true;
  if (!in.Word(side) || side != kTileStreamSide) return false;
  constexpr size_t kRaw = kRawTileBytes<TTiles>;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t x = 0, y = 0, flag = 0, size = 0;
    if (!in.Word(x) || !in.Word(y) || !in.Word(flag) || !in.Word(size)) return false;
    // The unsigned compare also turns down words that would be negative as int.
    if (x >= uint32_t(image.TileCols()) || y >= uint32_t(image.TileRows())) return false;
    // Checked before the tile is created, so a record cut short adds no empty tile.
    if (in.Left() < size) return false;
    auto* tile = image.GetOrCreateTile(int(x), int(y));
    if (tile == nullptr) return false;
    // With any other flag the data is passed over, but the tile still exists afterwards.
    if (flag == 0) {
      size_t produced = 0;
      if (!ZlibInflateBuffer(in.Here(), size, tile->Bits(), produced, kRaw)) return false;
    }
    // The padding after the data; a stream that stops inside it ends here.
    const size_t padded = (size_t(size) + 3) & ~size_t(3);
    if (!in.Skip(size)) return false;
    // Size 5 is padded to 8, so 3 more bytes are skipped; after the last record they may be
    // absent.
    if (i + 1 < count && !in.Skip(padded - size)) return false;
  }
  return true;
}

template <class TTiles>
int32_t RowBytes(const TTiles& image) {
  // Width 100 rounds up to 128 pixels: 512 bytes at 32 bits, 128 at 8 bits and 16 at 1 bit.
  const int64_t w64 = (int64_t(image.Width()) + 63) / 64 * 64;
  return int32_t(w64 * kBitsPerPixel<TTiles> / 8);
}

template <class TTiles>
bool WriteRows(TTiles& image, CBitStream& out) {
  const int32_t rowBytes = RowBytes(image);
  const int width = image.Width();
  for (int y = 0; y < image.Height(); ++y) {
    // The reader finds each row by its stored index, so rows without tiles can be left out.
    if (!image.RowHasTiles(0, y, width)) continue;
    image.LoadRow(0, y, width);
    if (!AppendWord(out, uint32_t(y)) || !out.WriteBytes(image.RowBuffer(), rowBytes)) return false;
  }
  return true;
}

// Clears the row buffer past the image's width: those bytes of a record are
// not defined, and the store must not carry them into the edge tiles.
template <class TTiles>
void ClearPastWidth(TTiles& image) {
  uint8_t* row = image.RowBuffer();
  const size_t total = size_t(image.RowBufferSize());
  const int width = image.Width();
  if constexpr (kBitsPerPixel<TTiles> == 1) {
    size_t from = size_t(width / 8);
    if (width % 8 != 0) {
      // Pixels fill a byte from the lowest bit: at width 10 the second byte keeps its low two bits
      // (mask 0x03).
      row[from] &= uint8_t((1u << (width % 8)) - 1);
      ++from;
    }
    if (from < total) memset(row + from, 0, total - from);
  } else {
    const size_t from = size_t(width) * (kBitsPerPixel<TTiles> / 8);
    if (from < total) memset(row + from, 0, total - from);
  }
}

template <class TTiles>
bool ReadRows(TTiles& image, const uint8_t* data, size_t length) {
  if (length == 0 || data == nullptr) return length == 0;
  const size_t rowBytes = size_t(RowBytes(image));
  // The copy below fills rowBytes of the row buffer, so the buffer must hold that many.
  if (image.RowBuffer() == nullptr || size_t(image.RowBufferSize()) < rowBytes) return false;
  CCursor in(data, length);
  while (true) {
    // Covers the index and the pixels together, so Word and Skip below cannot fail.
    if (in.Left() < rowBytes + 4) return false;
    uint32_t y = 0;
    in.Word(y);
    // A row outside the image is skipped without ending the read.
    if (y < uint32_t(image.Height())) {
      memcpy(image.RowBuffer(), in.Here(), rowBytes);
      ClearPastWidth(image);
      image.StoreRow(0, int(y), image.Width());
    }
    in.Skip(rowBytes);
    if (in.Left() == 0) {
      // Storing a row of zeros may leave tiles with nothing in them; they are freed only when the
      // stream ends cleanly.
      image.FreeEmptyTiles();
      return true;
    }
  }
}

}  // namespace

bool WriteTileStream32(const CImageTile32& image, CBitStream& out) {
  return WriteTiles(image, out);
}
bool WriteTileStream8(const CImageTile8& image, CBitStream& out) { return WriteTiles(image, out); }
bool WriteTileStream1(const CImageTile1& image, CBitStream& out) { return WriteTiles(image, out); }

bool ReadTileStream32(CImageTile32& image, const uint8_t* data, size_t length) {
  return ReadTiles(image, data, length);
}
bool ReadTileStream8(CImageTile8& image, const uint8_t* data, size_t length) {
  return ReadTiles(image, data, length);
}
bool ReadTileStream1(CImageTile1& image, const uint8_t* data, size_t length) {
  return ReadTiles(image, data, length);
}

bool WriteRowStream32(CImageTile32& image, CBitStream& out) { return WriteRows(image, out); }
bool WriteRowStream8(CImageTile8& image, CBitStream& out) { return WriteRows(image, out); }
bool WriteRowStream1(CImageTile1& image, CBitStream& out) { return WriteRows(image, out); }

bool ReadRowStream32(CImageTile32& image, const uint8_t* data, size_t length) {
  return ReadRows(image, data, length);
}
bool ReadRowStream8(CImageTile8& image, const uint8_t* data, size_t length) {
  return ReadRows(image, data, length);
}
bool ReadRowStream1(CImageTile1& image, const uint8_t* data, size_t length) {
  return ReadRows(image, data, length);
}

int32_t RowStreamBytes32(const CImageTile32& image) { return RowBytes(image); }
int32_t RowStreamBytes8(const CImageTile8& image) { return RowBytes(image); }
int32_t RowStreamBytes1(const CImageTile1& image) { return RowBytes(image); }

}  // namespace gesk
