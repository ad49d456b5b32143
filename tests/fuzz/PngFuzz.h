#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fileio/PngRead.h"
#include "fuzz/FuzzImage.h"
#include "fuzz/FuzzSupport.h"

// One fuzz input for the PNG decoder: the bytes are read as a file through
// each converter. A converter that succeeds must have sized its target to
// the header's size. Headers claiming more than CFuzzImage32 takes are only
// opened (an interlaced image is decoded whole before it goes into tiles).
inline void FuzzPngInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  CFuzzReaderScope reader;
  for (int converter = 0; converter < 3; ++converter) {
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (in == nullptr) return;
    bool sized = true;
    {
      gesk::CPngDecoder decoder;
      if (decoder.Open(in) &&
          int64_t(decoder.GetWidth()) * decoder.GetHeight() <= CFuzzImage32::kMaxPixels) {
        const int w = decoder.GetWidth(), h = decoder.GetHeight();
        if (converter == 0) {
          gesk::CImageTile32 tiles;
          if (gesk::ReadPngTile32(decoder, &tiles, nullptr)) {
            sized = tiles.Width() == w && tiles.Height() == h;
          }
        } else if (converter == 1) {
          gesk::CImageTile8 tiles;
          if (gesk::ReadPngTile8(decoder, &tiles, nullptr)) {
            sized = tiles.Width() == w && tiles.Height() == h;
          }
        } else {
          CFuzzImage32 image;
          if (gesk::CopyPngToImage32(decoder, &image, nullptr)) {
            sized = image.Width() == w && image.Height() == h;
          }
        }
      }
    }
    std::fclose(in);
    if (!sized) std::abort();
  }
}
