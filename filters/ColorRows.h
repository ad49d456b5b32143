#pragma once

// Row kernels of the per-pixel colour filters: the HSV change, the colour
// balance and the two grey rules over a run of pixels, 4, 8 or 16 at a time on the vector width
// SimdLevel() allows. Every level gives the bits of the one-pixel rules.

#include <cstdint>

#include "filters/ColorPixel.h"

namespace gesk {

// out[i] = ShiftHsvPixel(in[i], shift) for i < count; in may equal out.
void ShiftHsvRow(const uint32_t* in, uint32_t* out, int count, const THsvShift& shift);

// Grey by luma ((19595 R + 38469 G + 7471 B) / 65535 rounded as LumaOfPixel)
// or by the channel mean (AverageOfBGR); alpha kept, pixels with alpha 0
// copied as they are. in may equal out.
void MonoLumaRow(const uint32_t* in, uint32_t* out, int count);
void MonoAverageRow(const uint32_t* in, uint32_t* out, int count);

// Whether BalanceRow takes these steps: amounts up to 255, the dialog's.
bool BalanceFitsLanes(const TBalanceSteps& steps);

// out[i] = in[i] after AdjustBalancePixel with the parameters of steps, or
// as it is where alpha is 0; in may equal out. Only for steps that
// BalanceFitsLanes.
void BalanceRow(const uint32_t* in, uint32_t* out, int count, const TBalanceSteps& steps);

}  // namespace gesk
