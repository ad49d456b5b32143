#pragma once

#include <cstdint>

#include "image/Bilinear.h"
#include "image/Image8.h"

namespace gesk {

// Samplers of tiled images at 16.16 fixed-point positions. Pixels outside the
// image or in missing tiles read as 0. They take any image with the tiled
// images' GetPixel (CImageTile1, CImageTile8, CImageTile32). Positions are
// 64-bit so that stores wider than 32767 pixels are addressed correctly.

// The bit at the pixel holding the position; never smoothed.
template <class TTile>
uint8_t SampleTile1Nearest(const TTile& image, int64_t x, int64_t y) {
  return image.GetPixel(int32_t(x >> 16), int32_t(y >> 16)) ? 1 : 0;
}

template <class TTile>
uint8_t SampleTile8Bilinear(const TTile& image, int64_t x, int64_t y) {
  const TBilinearWeights w = TBilinearWeights::At(x, y);
  const int32_t px = int32_t(x >> 16), py = int32_t(y >> 16);
  const int32_t sum = w.w00 * image.GetPixel(px, py) + w.w10 * image.GetPixel(px + 1, py) +
                      w.w01 * image.GetPixel(px, py + 1) + w.w11 * image.GetPixel(px + 1, py + 1);
  return uint8_t(sum / 255);
}

// A plain 8-bit image sampled the same way (pixels outside read 0): the
// pattern generators and the rotated bitmap tip use it.
inline uint8_t SampleBilinear8(const CImage8& image, int64_t x, int64_t y) {
  return SampleTile8Bilinear(image, x, y);
}

// Alpha-weighted: a transparent neighbour adds no colour, so blending toward
// it lowers the alpha without darkening. All neighbours transparent give 0.
template <class TTile>
uint32_t SampleTile32Bilinear(const TTile& image, int64_t x, int64_t y) {
  const TBilinearWeights w = TBilinearWeights::At(x, y);
  const int32_t px = int32_t(x >> 16), py = int32_t(y >> 16);
  TAlphaWeightedMix mix;
  mix.Add(uint32_t(image.GetPixel(px, py)), w.w00);
  mix.Add(uint32_t(image.GetPixel(px + 1, py)), w.w10);
  mix.Add(uint32_t(image.GetPixel(px, py + 1)), w.w01);
  mix.Add(uint32_t(image.GetPixel(px + 1, py + 1)), w.w11);
  return mix.Pixel();
}

}  // namespace gesk
