#pragma once

// The tip of the bitmap brushes: one 8-bit density image, loaded by the brush
// panel for the selected bitmap brush, with its seven reduced levels, and a
// work image that the renderer resizes and overwrites at every dab. Every
// bitmap brush's settings point to the panel's one instance.

#include "image/Image8.h"
#include "image/Mipmap.h"

namespace gesk {

class CMangaBrushBitmap {
 public:
  CMangaBrushBitmap() { mipmap_.SetSource(&image_); }
  CMangaBrushBitmap(const CMangaBrushBitmap&) = delete;
  CMangaBrushBitmap& operator=(const CMangaBrushBitmap&) = delete;

  CImage8& GetImage() { return image_; }
  // Level 0 is the tip itself; levels 1..7 are each half the one before.
  CMangaMipmapImage8& GetMipmap() { return mipmap_; }
  // Copies the image into the tip and rebuilds its reduced levels; false
  // when the memory cannot be had.
  bool SetImage(const CImage8& image);
  CImage8& GetWorkImage() { return work_; }

 private:
  CImage8 image_;
  CMangaMipmapImage8 mipmap_;
  CImage8 work_;
};

}  // namespace gesk
