#pragma once

#include <cstdint>

namespace gesk {

// The process-wide plane of 512 x 512 random bytes that grain dabs and the
// dithering previews read by position. It repeats every 512 pixels in both
// directions and reads 0 until it is first filled.
inline constexpr int kNoisePlaneSize = 512;

// Refills the plane from a seed taken from the millisecond clock. Called when
// a document's input controller is built and after strokes, so the grain
// changes from stroke to stroke.
void InitNoisePlane();

// Refills the plane row by row with the low byte of successive CrtRand values
// after seeding the generator with `seed`.
void FillNoisePlane(uint32_t seed);

// The byte at (x AND 511, y AND 511); negative positions wrap as well.
uint8_t GetNoisePixel(int x, int y);

}  // namespace gesk
