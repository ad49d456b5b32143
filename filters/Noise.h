#pragma once

// Uniform noise: random offsets to the channels of 32-bit pixels (in colour
// or the same offset to all three), to 8-bit values, and random flips of
// 1-bit pixels. Every run reseeds the program's random generator with the
// noise seed, so one seed gives the same noise over the same region.

#include <cstdint>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

void SetNoiseSeed(int32_t seed);
int32_t GetNoiseSeed();

// The region is rect clipped to the image, rows from the top; f =
// trunc(strength), at least 1. Source and target are the same size.
// 32 bits (mode 0 colour, 1 grey): only pixels with alpha draw, each channel
// + (rnd mod f) - f / 2, clamped. 8 bits: every pixel, empty ones too.
// 1 bit: f at most 128, a bit flips when rnd mod 256 < f, and is written
// only where the mask is 128 or more. With a mask (32 and 8 bits) the result
// is (m x noisy + (255 - m) x source) / 255.
void NoiseFrom32(const TFilterArea* area, const CImageTile32& source, CImageTile32& target,
                 double strength, int mode);
void NoiseFrom8(const TFilterArea* area, const CImageTile8& source, CImageTile8& target,
                double strength);
void NoiseFrom1(const TFilterArea* area, const CImageTile1& source, CImageTile1& target,
                double strength);

// The target changed in place from a copy of itself (std::bad_alloc when
// the copy cannot be had).
void NoiseTiles32(const TFilterArea* area, CImageTile32& target, double strength, int mode);
void NoiseTiles8(const TFilterArea* area, CImageTile8& target, double strength);
void NoiseTiles1(const TFilterArea* area, CImageTile1& target, double strength);

}  // namespace gesk
