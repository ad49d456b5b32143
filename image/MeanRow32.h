#pragma once

// The alpha-weighted 2 x 2 mean of 32-bit pixels (MeanPixel2x2) for a whole
// row of blocks, without an integer division per channel.

#include <cstdint>

namespace gesk {

// out[i] = MeanPixel2x2 of a[2i], a[2i + 1], b[2i], b[2i + 1], for i < count.
void MeanRow2x2(const uint32_t* a, const uint32_t* b, uint32_t* out, int count);

}  // namespace gesk
