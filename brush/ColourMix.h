#pragma once

// The paint a watercolour brush carries during a stroke: picked up from the
// canvas where the stroke starts, then mixed at every dab with what lies
// under it while it refills toward the drawing colour.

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

  // Start of a stroke on 32 bits: the drawing colour moved toward the
  // picked colour by its alpha times keep (1 - refill / 100).
  static void Start32(ColourMix& mix, uint32_t picked, uint32_t colour, double keep);
  // Start on 8 bits: base density 255 - luma of the colour (kept in the red
  // byte of base), moved toward the picked density by keep.
  static void Start8(ColourMix& mix, int picked, uint32_t colour, double keep);
  // One dab on 32 bits: toward the alpha-weighted mean of the four samples
  // by spread times their mean alpha, then back toward base by refill.
  static void Mix32(ColourMix& mix, const uint32_t samples[4], double spread, double refill);
  // One dab on 8 bits: toward the mean of the four values by spread, then
  // toward the base density by refill.
  static void Mix8(ColourMix& mix, const int values[4], double spread, double refill);
  // The paint as an opaque colour, each channel truncated (and held to a
  // byte); Value8 the density likewise.
  static uint32_t Colour32(const ColourMix& mix);
  static int Value8(const ColourMix& mix);
};

}  // namespace gesk
