#pragma once

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// Separable, alpha-weighted Gaussian blur of the area's region (clipped to the
// image) with standard deviation `radius`: kernel half-width trunc(3 radius)
// and 6-bit integer weights, cut and renormalised at the region's edges, so no
// pixel from outside the region is read. Under a mask, samples count by their
// mask value (nothing bleeds in from outside the selection) and each result
// is blended over the pixel by its mask value; pixels of mask 0 keep their
// values. Rows and columns that hold nothing are skipped, and tiles left empty
// are freed.
void GaussBlurTiles32(const TFilterArea* area, CImageTile32& image, double radius);
void GaussBlurTiles8(const TFilterArea* area, CImageTile8& image, double radius);

}  // namespace gesk
