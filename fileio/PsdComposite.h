#pragma once

// The composite image of a PSD file as one plain 32-bit image.

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/Image32.h"

namespace gesk {

// True when the composite was read into target, which starts as opaque
// white: Bitmap ink as opaque black, Grayscale with its second channel as
// alpha, Indexed through the palette, RGB with its fourth channel as alpha.
bool ReadPsdComposite(const std::string& path, CImage32& target);
bool ReadPsdCompositeBytes(const uint8_t* data, size_t size, CImage32& target);

}  // namespace gesk
