#pragma once

// Reading BMP files: the probe that picks a reader, the readers that keep
// the file's depth (24-bit colour and 8-bit colour into 32 bits, 8-bit grey
// into densities, 1 bit into ink) and LoadBmpFile, which takes any bitmap
// (1, 4, 8, 16, 24 or 32 bits, RLE8, RLE4, colour masks, rows bottom-up or
// top-down) into a plain 32-bit image. The palette follows the header's own
// size, the rows start where the file header says, at most 256 palette
// entries are kept, and a file too short for its rows is refused. Each
// function reads a whole file; the forms on bytes take it from memory.

#include <cstdint>
#include <span>
#include <string>

#include "base/Progress.h"
#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

// The largest side a bitmap may have (the largest canvas side).
inline constexpr int kBmpMaxSide = 32760;

// True for an uncompressed bitmap of 1, 8 or 24 bits; coloured tells
// whether an 8-bit palette has an entry whose red, green and blue differ.
// bits and compressed are set whenever the header could be read.
bool ProbeBmpFile(const std::string& path, int& bits, bool& compressed, bool& coloured);
bool ProbeBmpBytes(std::span<const uint8_t> file, int& bits, bool& compressed, bool& coloured);

// Each resizes the target to the bitmap and sets dpi from the file's
// horizontal pixels per metre (0 when it has none). False when the file
// cannot be read or is broken, or its bit count is not the reader's.
//
// 24 bits: B, G, R, opaque.
bool ReadBmp24Tile32(CImageTile32* target, const std::string& path, int& dpi,
                     TProgressCallback progress);
bool ReadBmp24Tile32(CImageTile32* target, std::span<const uint8_t> file, int& dpi,
                     TProgressCallback progress);
// 8 bits: the palette colour, opaque.
bool ReadBmp8Tile32(CImageTile32* target, const std::string& path, int& dpi,
                    TProgressCallback progress);
bool ReadBmp8Tile32(CImageTile32* target, std::span<const uint8_t> file, int& dpi,
                    TProgressCallback progress);
// 8 bits: 255 - (R + G + B) / 3 of the palette colour.
bool ReadBmp8Tile8(CImageTile8* target, const std::string& path, int& dpi,
                   TProgressCallback progress);
bool ReadBmp8Tile8(CImageTile8* target, std::span<const uint8_t> file, int& dpi,
                   TProgressCallback progress);
// 1 bit: a set bit is the darker palette colour (entry 1 when they are
// alike).
bool ReadBmp1Tile1(CImageTile1* target, const std::string& path, int& dpi,
                   TProgressCallback progress);
bool ReadBmp1Tile1(CImageTile1* target, std::span<const uint8_t> file, int& dpi,
                   TProgressCallback progress);

// Any bitmap as B, G, R with alpha 255; the resolution is not read. When the
// target cannot be sized, the "Not enough memory" message and false.
bool LoadBmpFile(CImage32& target, const std::string& path);
bool LoadBmpBytes(CImage32& target, std::span<const uint8_t> file);

}  // namespace gesk
