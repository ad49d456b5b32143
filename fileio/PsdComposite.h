#pragma once

// The composite image of a PSD file as one plain 32-bit image.

#include <string>

#include "image/Image32.h"

namespace gesk {

// True when the composite was read into target.
bool ReadPsdComposite(const std::string& path, CImage32& target);

}  // namespace gesk
