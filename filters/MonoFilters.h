#pragma once

// The monochrome filters of 32-bit layers: grey by luma or by the mean of
// red, green and blue inside a filter region. For now they change nothing.

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

void FilterMonoLuma32(const TFilterArea* area, CImageTile32& target);
void FilterMonoAverage32(const TFilterArea* area, CImageTile32& target);

}  // namespace gesk
