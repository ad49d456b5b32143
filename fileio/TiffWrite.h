#pragma once

// Baseline TIFF files of tiled images: little-endian, uncompressed, one
// strip, with the resolution in dots per inch.

#include <cstdint>
#include <string>

#include "base/FileSeek.h"
#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

// Each writes the whole image to path (replacing a file there only when every
// write succeeded) and reports the rows to progress (its answer is not
// looked at). False when the file cannot be created or a write fails.

// RGB, every pixel composited over opaque white.
bool WriteTiffTile32(const CImageTile32& image, int dpi, const std::string& path,
                     TProgressCallback progress);
// 8-bit WhiteIsZero: the densities as they are stored.
bool WriteTiffTile8(const CImageTile8& image, int dpi, const std::string& path,
                    TProgressCallback progress);
// 1-bit WhiteIsZero: ink bits are 1, most significant bit first.
bool WriteTiffTile1(const CImageTile1& image, int dpi, const std::string& path,
                    TProgressCallback progress);

// One 12-byte directory entry; a SHORT value lies in the first two bytes of
// the value field.
bool WriteTiffEntry(CFileSeek& file, uint16_t tag, uint16_t type, uint32_t count, uint32_t value);

}  // namespace gesk
