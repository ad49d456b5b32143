#pragma once

namespace gesk {

class CImage1;

// Draws a filled disc of radius r around (cx, cy) into a 1-bit image with the
// given ink bit. Pixels well inside are inked whole; pixels on the rim are
// sampled on a samples x samples grid and inked when at least half of the
// samples fall inside. Nothing for r <= 0 or r above the largest dab radius.
// Used to build the large screen-tone cells.
void DrawDab1(CImage1& image, double cx, double cy, double r, int ink, int samples);

}  // namespace gesk
