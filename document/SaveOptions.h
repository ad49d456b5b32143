#pragma once

// What the PSD option dialog hands to the PSD writer.

#include <cstdint>

namespace gesk {

struct TSaveOptions {
  uint8_t compress = 1;    // channel data run-length packed, else raw
  uint8_t monochrome = 0;  // 1- and 8-bit layers written black or white
  uint8_t plainGray = 0;   // halftone layers written from their densities

  TSaveOptions& Init() {
    *this = TSaveOptions();
    return *this;
  }
};

}  // namespace gesk
