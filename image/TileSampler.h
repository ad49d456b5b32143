#pragma once

#include <cstdint>

#include "image/Bilinear.h"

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

// Alpha-weighted: a transparent neighbour adds no colour, so blending toward
// it lowers the alpha without darkening. All neighbours transparent give 0.
template <class TTile>
uint32_t SampleTile32Bilinear(const TTile& image, int64_t x, int64_t y) {
  const TBilinearWeights w = TBilinearWeights::At(x, y);
  const int32_t px = int32_t(x >> 16), py = int32_t(y >> 16);
  const uint32_t p[4] = {uint32_t(image.GetPixel(px, py)), uint32_t(image.GetPixel(px + 1, py)),
                         uint32_t(image.GetPixel(px, py + 1)),
                         uint32_t(image.GetPixel(px + 1, py + 1))};
  const int32_t weight[4] = {w.w00, w.w10, w.w01, w.w11};
  int32_t a = 0, r = 0, g = 0, b = 0;
  for (int k = 0; k < 4; ++k) {
    const int32_t o = int32_t(p[k] >> 24) * weight[k];
    a += o;
    r += o * int32_t((p[k] >> 16) & 255);
    g += o * int32_t((p[k] >> 8) & 255);
    b += o * int32_t(p[k] & 255);
  }
  if (a == 0) return 0;
  return (uint32_t(a / 255) << 24) | (uint32_t(r / a) << 16) | (uint32_t(g / a) << 8) |
         uint32_t(b / a);
}

}  // namespace gesk
