#pragma once

// A 32-bit image shown over a document's composited canvas at a canvas
// position, with its pyramid for views at any zoom.

#include <cstdint>

#include "image/ImageTile.h"
#include "image/Mipmap.h"

namespace gesk {

class COverlayImage {
 public:
  COverlayImage() { mipmap.SetSource(&tiles); }
  COverlayImage(const COverlayImage&) = delete;
  COverlayImage& operator=(const COverlayImage&) = delete;

  CImageTile32 tiles;
  CMangaMipmap32 mipmap;  // of tiles; rebuilt by whoever changes them
  int32_t x = 0, y = 0;   // canvas position of the top-left pixel
};

}  // namespace gesk
