#pragma once

// The gamma the levels dialog reads from its input knobs.

namespace gesk {

// low, mid and high are the black, mid and white knobs. With t the mid
// knob's place between low and high + 1: 1.0 while the mid knob lies within
// 1 of their centre (truncated), else 2t below the centre and
// (t - 0.5) x 8 + 1 above it, so from near 0 to 5.0.
double GammaOfKnobs(double low, double mid, double high);

}  // namespace gesk
