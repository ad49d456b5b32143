#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fileio/JpegRead.h"
#include "fuzz/FuzzImage.h"

// One fuzz input as a JPEG block: a decoded image is opaque everywhere.
inline void FuzzJpegInput(const uint8_t* data, size_t size) {
  CFuzzImage32 image;
  if (!gesk::DecodeJpegFromMemory(image, data, size)) return;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      if (image.GetPixel(x, y) >> 24 != 255) std::abort();
    }
  }
}
