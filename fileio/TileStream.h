#pragma once

// The pixel streams of the layered document's binary part: the tile stream
// (each allocated tile deflated on its own) that holds a raster layer, and the
// row stream (raw rows under which a tile exists) of older documents and of
// object bitmaps. Integers are 32-bit little-endian. Readers take the bytes
// as hostile: every word is checked against the end before it is used, and
// what was filled before a damaged record stays.

#include <cstddef>
#include <cstdint>

#include "base/BitStream.h"
#include "image/ImageTile.h"

namespace gesk {

// The side every tile stream states after its count.
inline constexpr uint32_t kTileStreamSide = 128;

// Appends the tile stream of an image: the count of allocated tiles, then
// (when there are any) 128 and one record per tile, tile rows from the top:
// column, row, 0, the deflated size and the deflated pixels, padded with
// zeros to a multiple of 4. False when a tile did not compress or the
// stream could not grow (the stream is then incomplete).
bool WriteTileStream32(const CImageTile32& image, CBitStream& out);
bool WriteTileStream8(const CImageTile8& image, CBitStream& out);
bool WriteTileStream1(const CImageTile1& image, CBitStream& out);

// Fills an image, already sized, from a tile stream. False on a malformed
// stream; the tiles filled before the damage stay.
bool ReadTileStream32(CImageTile32& image, const uint8_t* data, size_t length);
bool ReadTileStream8(CImageTile8& image, const uint8_t* data, size_t length);
bool ReadTileStream1(CImageTile1& image, const uint8_t* data, size_t length);

// Appends one record (row index, RowStreamBytes bytes) for every row under
// which a tile exists. False only when the stream could not grow.
bool WriteRowStream32(CImageTile32& image, CBitStream& out);
bool WriteRowStream8(CImageTile8& image, CBitStream& out);
bool WriteRowStream1(CImageTile1& image, CBitStream& out);

// Stores the rows of a row stream into an image, already sized; records of
// rows outside the image are passed over. A stream that ends exactly after a
// record gives true with the all-zero tiles freed; a record cut short gives
// false, keeping the rows before it.
bool ReadRowStream32(CImageTile32& image, const uint8_t* data, size_t length);
bool ReadRowStream8(CImageTile8& image, const uint8_t* data, size_t length);
bool ReadRowStream1(CImageTile1& image, const uint8_t* data, size_t length);

// Bytes of one row record's pixels: the width rounded up to 64 pixels, at the
// image's depth.
int32_t RowStreamBytes32(const CImageTile32& image);
int32_t RowStreamBytes8(const CImageTile8& image);
int32_t RowStreamBytes1(const CImageTile1& image);

// Raw bytes of one tile of the given size (width x height, and a bit each).
inline constexpr int32_t TileBytes8(int32_t width, int32_t height) { return width * height; }
inline constexpr int32_t TileBytes1(int32_t width, int32_t height) { return width * height / 8; }

}  // namespace gesk
