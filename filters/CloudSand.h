#pragma once

// Cloud and sand patterns: random texture between two colours (32-bit
// layers) or two densities (8-bit layers) inside a filter region. For now the
// generators take their seed and paint nothing.

#include <cstdint>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// The seed every generator starts from (the command passes the tick).
void SetPatternSeed(int32_t seed);

// Colours 0xAARRGGBB (only red, green and blue are used); true.
bool CloudPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA,
                    uint32_t colorB);
bool SandPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA, uint32_t colorB);
bool CloudPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB);
bool SandPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB);

}  // namespace gesk
