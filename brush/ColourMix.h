#pragma once

// The paint a watercolour brush carries during a stroke.

#include <cstdint>

namespace gesk {

// Red, green and blue of the mixed paint (on 8-bit targets red holds the
// ink density), and the colour the paint is refilled toward. Set at the
// first dab of every watercolour stroke before anything reads it.
struct ColourMix {
  double red = 0;
  double green = 0;
  double blue = 0;
  uint32_t base = 0;
};

}  // namespace gesk
