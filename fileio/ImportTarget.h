#pragma once

// The plain 32-bit image an image import reads into, sized only when the
// memory is there.

#include <cstdint>

#include "image/Image32.h"

namespace gesk {

// Resizes the target for an imported image. When the image, with what the
// reader holds alongside it, does not fit the memory there is
// (ClaimFitsMemory) or the memory cannot be had, nothing is allocated: the
// warning "Not enough memory", "\n\n", those bytes in MB, " MB", and false.
bool SizeImportTarget(CImage32& target, int width, int height, int64_t alongside = 0);

}  // namespace gesk
