#pragma once

// The last step of drawing a text balloon: its ink and its edge band painted
// into a transparent picture in one pass.

#include <cstdint>

namespace gesk {

class CImage8;
class CImage32;

// image (resized to the coverage's size) = transparent, then the edge colour
// through `widened`, then the text colour through `coverage`, both composited
// as BltImage8To32 kind 22 at full opacity would (colours taken opaque).
// `widened` has the coverage's size.
void PaintEdgedCoverage(CImage32& image, const CImage8& coverage, const CImage8& widened,
                        uint32_t color, uint32_t edgeColor);

}  // namespace gesk
