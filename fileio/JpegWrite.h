#pragma once

// JPEG files and in-memory JPEG blocks of plain images through libjpeg
// (accurate integer DCT, the library's defaults otherwise).

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/Image32.h"

namespace gesk {

// Writes the image's B, G, R (alpha is not looked at) at the quality (1 to
// 100) to path, replacing a file there only when the whole file was written.
// False for a null or empty image and on any failure.
bool SaveJpegFile(const CImage32* image, const std::string& path, int quality);

// The same JPEG in a block from malloc, handed to the caller (who frees it
// with free()). On failure false, bytes null and size 0.
bool EncodeJpegToMemory(const CImage32* image, int quality, uint8_t*& bytes, size_t& size);
bool EncodeJpegQuality90(const CImage32* image, uint8_t*& bytes, size_t& size);

}  // namespace gesk
