#pragma once

// BMP files of tiled images: 24-bit over white, 8-bit grey and 1-bit, rows
// bottom-up, with the resolution as pixels per metre.

#include <string>

#include "base/Progress.h"
#include "image/ImageTile.h"

namespace gesk {

// Each writes the whole image to path (replacing a file there only when every
// write succeeded) and reports the rows to progress (its answer is not
// looked at: a write cannot be cancelled). False when the file cannot be
// created or a write fails.

// 24-bit BMP, every pixel composited over opaque white.
bool WriteBmpTile32(const CImageTile32& image, const std::string& path, int dpi,
                    TProgressCallback progress);
// 8-bit BMP with the grey ramp palette; index = 255 - density.
bool WriteBmpTile8(const CImageTile8& image, const std::string& path, int dpi,
                   TProgressCallback progress);
// 1-bit BMP, palette black then white; ink bits are black.
bool WriteBmpTile1(const CImageTile1& image, const std::string& path, int dpi,
                   TProgressCallback progress);

}  // namespace gesk
