#pragma once

// How the layers of a document are merged into one picture: the colour under
// every layer, and how 1- and 8-bit layers, halftones and draft layers show.

#include <cstdint>

namespace gesk {

struct TComposeOptions {
  uint32_t background = 0xFFFFFFFFu;  // the band's colour before any layer
  uint8_t monochrome = 0;             // 1- and 8-bit layers drawn black or white by their colour
  uint8_t plainGray = 0;  // halftone layers drawn from their densities, not their screens
  uint8_t blackInk = 0;   // 1- and 8-bit layers drawn black whatever their colour
  uint8_t includeDraft = 0;
};

inline void InitComposeOptions(TComposeOptions& options) { options = TComposeOptions(); }

// Opaque white for a colour whose luminance is 128 or more, else opaque
// black.
uint32_t ToMonochromeColor(uint32_t color);

}  // namespace gesk
