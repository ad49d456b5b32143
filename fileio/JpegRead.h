#pragma once

// Reading JPEG files and in-memory JPEG blocks through libjpeg: colour and
// grey, baseline and progressive, and CMYK and YCCK (inverted, as Adobe
// writes them) turned into colour; every pixel opaque. A side over 32760 is
// refused before anything is decoded, and a file that ends before its image
// does is refused rather than shown with made-up pixels. The resolution is
// not read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/Image32.h"

namespace gesk {

inline constexpr int kJpegMaxSide = 32760;

// The image into target (resized to it). False for a missing or broken
// file; when the target cannot be sized, the "Not enough memory" message
// and false.
bool LoadJpegFile(CImage32& target, const std::string& path);
// The same from a block of bytes, without the message.
bool DecodeJpegFromMemory(CImage32& target, const uint8_t* bytes, size_t size);
// DecodeJpegFromMemory, in the form handed to the readers of embedded
// thumbnails.
bool DecodeJpegCallback(CImage32& target, const uint8_t* bytes, size_t size);

}  // namespace gesk
