#pragma once

// The masked row loops of the mask painters: an 8-bit coverage painted with
// a blit descriptor into a tiled image, row by row, only where a selection
// mask of the coverage's size lets it through. The coverage value is scaled
// by the mask value; 1-bit targets are inked or cleared where both are 128
// or more. Each clears the blit bounds and grows them by the rows written;
// false when the coverage and the mask differ in size or nothing of the
// blit is left after clipping.

#include "image/BltParam.h"
#include "image/ImageTile.h"

namespace gesk {

bool PaintMaskRowsMasked32(const TBltParam32& param, CImageTile32& target, int dx, int dy,
                           CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask);
bool PaintMaskRowsMasked8(const TBltParam8& param, CImageTile8& target, int dx, int dy,
                          CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask);
bool PaintMaskRowsMasked1(const TBltParam1& param, CImageTile1& target, int dx, int dy,
                          CImageTile8& coverage, int sx, int sy, int w, int h, CImageTile8& mask);

}  // namespace gesk
