#pragma once

// PNG files of tiled and plain images through libpng: 8-bit grey, RGB or
// RGBA, not interlaced, with the significant bits of every channel.

#include <string>

#include "base/Progress.h"
#include "image/Image32.h"
#include "image/ImageTile.h"

namespace gesk {

// Each writes the whole image to path (replacing a file there only when the
// whole file was written) and reports the rows to progress (its answer is not
// looked at). False when the file cannot be created or the library or a
// write fails.

// Grey = 255 - density.
bool WritePngTile8(const CImageTile8& image, const std::string& path, TProgressCallback progress);
// Grey 0 where the ink bit is set, else 255.
bool WritePngTile1(const CImageTile1& image, const std::string& path, TProgressCallback progress);
// R, G, B, A with straight alpha.
bool WritePngTile32Rgba(const CImageTile32& image, const std::string& path,
                        TProgressCallback progress);
// R, G, B; alpha dropped without compositing.
bool WritePngTile32Rgb(const CImageTile32& image, const std::string& path,
                       TProgressCallback progress);
bool WritePngRgbImage(const CImage32& image, const std::string& path, TProgressCallback progress);
// R, G, B, A of a plain image.
bool WritePng32(const std::string& path, const CImage32& image, TProgressCallback progress);

}  // namespace gesk
