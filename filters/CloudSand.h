#pragma once

// Cloud and sand patterns: fractal value noise between two colours (32-bit
// layers) or two densities (8-bit layers) inside a filter region, anchored
// at the region's top-left corner. The cloud's coarse octaves dominate; the
// sand's octaves are all equally strong, which makes it grainy.

#include <cstdint>
#include <vector>

#include "filters/FilterArea.h"
#include "image/ImageTile.h"

namespace gesk {

// The seed every generator starts from (the command passes the tick).
void SetPatternSeed(int32_t seed);

// Colours 0xAARRGGBB (only red, green and blue are used); the pattern is
// opaque. True when drawn; false, with nothing written, when the octave
// images cannot be allocated.
bool CloudPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA,
                    uint32_t colorB);
bool SandPattern32(const TFilterArea* area, CImageTile32& target, uint32_t colorA, uint32_t colorB);
bool CloudPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB);
bool SandPattern8(const TFilterArea* area, CImageTile8& target, uint8_t valueA, uint8_t valueB);

// The octave layout of a region w x h: c the power of two covering the
// longer side, g the grid, and per octave its side and amplitude.
struct TPatternOctave {
  int side = 0;
  int amplitude = 0;
  int64_t step = 0;  // 16.16, the same for x and y
};
struct TPatternLayout {
  int64_t c = 1;
  int grid = 128;
  std::vector<TPatternOctave> octaves;
};
TPatternLayout PatternLayout(int64_t width, int64_t height, bool sand);

}  // namespace gesk
