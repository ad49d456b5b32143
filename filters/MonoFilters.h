#pragma once

// The monochrome filters of 32-bit layers: grey by luma or by the mean of
// red, green and blue inside a filter region. Pixels with alpha 0 are left;
// under a mask value m each channel becomes (old (255 - m) + grey m) / 255,
// whatever the pixel's alpha.

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

void FilterMonoLuma32(const TFilterArea* area, CImageTile32& target);
void FilterMonoAverage32(const TFilterArea* area, CImageTile32& target);

}  // namespace gesk
