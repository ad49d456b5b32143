#pragma once

// Writes a 32-bit image as an 8-bit RGBA PNG, for pictures that tests and
// debug tools make for review by eye. The program's own PNG writer belongs
// to fileio/; this small one serves the tests until they can link it.

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "image/Image32.h"

namespace gesk {

inline bool WriteDebugPng(const std::string& path, const CImage32& image) {
  const int w = image.Width(), h = image.Height();
  std::vector<png_byte> rgba(size_t(w) * size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = image.RowAddress(y);
    for (int x = 0; x < w; ++x) {
      png_byte* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = png_byte(row[x] >> 16);
      p[1] = png_byte(row[x] >> 8);
      p[2] = png_byte(row[x]);
      p[3] = png_byte(row[x] >> 24);
    }
  }
  png_image desc{};
  desc.version = PNG_IMAGE_VERSION;
  desc.width = png_uint_32(w);
  desc.height = png_uint_32(h);
  desc.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&desc, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&desc);
  return ok;
}

}  // namespace gesk
