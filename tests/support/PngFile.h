/*
 * Feeds the image to libpng a row at a time through one reused buffer, returning false when
 * opening, encoding or closing the file fails.
 */
#pragma once

// Writes a 32-bit image as an RGBA PNG, for pictures the tests leave behind
// for review by eye. Link PNG::PNG.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "image/Image32.h"

inline bool WritePngRgba(const std::string& path, const gesk::CImage32& image) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in any later call jumps back here with a nonzero value; a null info is tested
  // first, so png_jmpbuf never sees a null png.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  const int w = image.Width(), h = image.Height();
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = image.GetPixel(x, y);
      // Pixels hold alpha in the top byte, PNG wants R, G, B, A: 0x80FF4020 becomes FF 40 20 80.
      row[4 * x + 0] = static_cast<uint8_t>(p >> 16);
      row[4 * x + 1] = static_cast<uint8_t>(p >> 8);
      row[4 * x + 2] = static_cast<uint8_t>(p);
      row[4 * x + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Closing flushes buffered bytes, so a full disk may show only here.
  return std::fclose(file) == 0;
}
