#pragma once

#include <array>
#include <cstdint>

#include "filters/FilterArea.h"
#include "filters/LookupTable.h"
#include "image/ImageTile.h"

namespace gesk {

// Table appliers over the tiles of the area's tile range (see
// GetFilterTileRange), row by row of tiles.
//
// ApplyTables32 maps R, G and B through their tables and never alpha. It
// visits allocated tiles only. Without a mask every pixel takes its new colour;
// under a mask the new colour is blended over the pixel by the mask value with
// the pixel's own alpha as the colour's alpha, so a partly transparent pixel
// takes part of the effect and a transparent one none.
void ApplyTables32(const TFilterArea* area, CImageTile32& image, const TLookupTable& red,
                   const TLookupTable& green, const TLookupTable& blue);

// ApplyTable8 also visits the missing tiles of the range (a table whose entry
// 0 is not 0 changes empty areas too) and frees every tile left all zero.
// Under a mask m: (m table[v] + (255 - m) v) / 255.
void ApplyTable8(const TFilterArea* area, CImageTile8& image, const TLookupTable& table);

void FilterLevels32(const TFilterArea* area, CImageTile32& image, const TLevelParams& red,
                    const TLevelParams& green, const TLevelParams& blue);
void FilterLevels8(const TFilterArea* area, CImageTile8& image, const TLevelParams& params);
void FilterPosterize32(const TFilterArea* area, CImageTile32& image, int levels);
void FilterPosterize8(const TFilterArea* area, CImageTile8& image, int levels);
void FilterChannel32(const TFilterArea* area, CImageTile32& image, int redPercent, int greenPercent,
                     int bluePercent);
void FilterToneCurve32(const TFilterArea* area, CImageTile32& image,
                       const std::array<double, 256>& red, const std::array<double, 256>& green,
                       const std::array<double, 256>& blue);
void FilterToneCurve8(const TFilterArea* area, CImageTile8& image,
                      const std::array<double, 256>& curve);
// Every non-zero value of the area becomes d; empty areas stay empty.
void FilterHomogenize8(const TFilterArea* area, CImageTile8& image, uint8_t d);

}  // namespace gesk
