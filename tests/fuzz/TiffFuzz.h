#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fileio/TiffRead.h"
#include "fileio/TiffRefusal.h"

// One fuzz input as a TIFF file, read into tiled and into plain images: both
// readers must agree on the answer, the depth, the resolution and every
// pixel. The reason for a refusal is read from any input.
inline void FuzzTiffInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  gesk::ProbeTiffRefusal(file);
  gesk::CImageTile32 tiles32;
  gesk::CImageTile8 tiles8;
  gesk::CImageTile1 tiles1;
  gesk::CImage32 image32;
  gesk::CImage8 image8;
  gesk::CImage1 image1;
  int dpiTiles = 600, dpiImage = 600, depth = 0, kind = 0;
  const bool tiled =
      gesk::ReadTiffTiles(&tiles32, &tiles8, &tiles1, dpiTiles, depth, file, nullptr);
  const bool flat = gesk::ReadTiffImage(&image32, &image8, &image1, dpiImage, kind, file, nullptr);
  if (tiled != flat) std::abort();
  if (!tiled) return;
  if (depth != kind || dpiTiles != dpiImage) std::abort();
  auto same = [](const auto& tiles, const auto& image, auto pixel) {
    if (tiles.Width() != image.Width() || tiles.Height() != image.Height()) return false;
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        if (uint32_t(tiles.GetPixel(x, y)) != uint32_t(pixel(image, x, y))) return false;
      }
    }
    return true;
  };
  auto plain = [](const auto& image, int x, int y) { return image.GetPixel(x, y); };
  const bool equal = depth == 24 ? same(tiles32, image32, plain)
                     : depth == 8
                         ? same(tiles8, image8, plain)
                         : same(tiles1, image1, [](const gesk::CImage1& image, int x, int y) {
                             return image.GetBit(x, y);
                           });
  if (!equal) std::abort();
}
