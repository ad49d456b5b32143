#pragma once

// The rays of a run of pixels on one row of the radial blur, worked out
// together on the widest vectors the processor has. Each ray is bit for bit
// RadialRayAt's: the vector paths take the same square root, the same
// divisions and products, each rounded once, in the same order.

#include <cstdint>

namespace gesk {

// Rays of the pixels x0 .. x0 + count - 1 of row y: n[k] samples each side
// and the half-pixel step dx[k], dy[k]. diagonal must be above 0 and
// 2 x strength finite (RadialRayAt serves the other cases).
void RadialRaysOfRow(double strength, double diagonal, int32_t cx, int32_t cy, int x0, int y,
                     int count, int* n, int* dx, int* dy);

}  // namespace gesk
