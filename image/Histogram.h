#pragma once

// 256-bin histograms of images and their bar graphs. The builders add to the
// counts; the caller clears the arrays.

#include <cstdint>

#include "image/Image32.h"
#include "image/Image8.h"

namespace gesk {

using THistogram = uint32_t[256];

void BuildHistogram8(THistogram& hist, const CImage8& image);
// Pixels with alpha 0 are not counted, whatever their colour.
void BuildHistogramRGB32(THistogram& histR, THistogram& histG, THistogram& histB,
                         const CImage32& image);
// One histogram counting R, G and B of every pixel with alpha.
void BuildHistogramCombined32(THistogram& hist, const CImage32& image);

// Bar graph on white: column j shows bin j / width x 256, scaled so the
// largest count is `scale` x the height. Columns of bins outside [low, high]
// are veiled grey.
void DrawHistogram(const THistogram& hist, CImage32& view, double scale, uint32_t colour, int low,
                   int high);
// The three histograms as red, green and blue bars added over dark grey, so
// overlapping bars add up toward white.
void DrawHistogramRGB(const THistogram& histR, const THistogram& histG, const THistogram& histB,
                      CImage32& image, double scale, int low, int high);

}  // namespace gesk
