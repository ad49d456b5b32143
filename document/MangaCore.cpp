/*
 * Clamps canvas sizes, copies a document's identity and sizes the stroke images to its canvas.
 */
#include "document/MangaCore.h"

#include "base/SysHelpers.h"

namespace gesk {

void ClampCanvasSize(int32_t& width, int32_t& height) {
  ClampIntInPlace(width, 1, 32760);
  ClampIntInPlace(height, 1, 32760);
}

void CMangaCore::CopyProperties(const CMangaCore& other) {
  modified_ = other.modified_;
  name_ = other.name_;
  createTime_ = other.createTime_;
  revision_ = other.revision_;
  layerIdCounter_ = other.layerIdCounter_;
  width_ = other.width_;
  height_ = other.height_;
  dpi_ = other.dpi_;
}

// Reads width_ and height_ as they stand, so it must follow CopyProperties for the stroke images
// to match.
void CMangaCore::ResizeWorkTiles() {
  strokeMask_.Resize(width_, height_);
  strokeMask2_.Resize(width_, height_);
  strokeImage32_.Resize(width_, height_);
}

}  // namespace gesk
