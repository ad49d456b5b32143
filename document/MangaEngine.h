#pragma once

#include <cstdint>

#include "document/MangaCore.h"

namespace gesk {

// One open document.
class CMangaEngine : public CMangaCore {
 public:
  CMangaEngine(CMangaAlign* align, CMangaSystem* system) : CMangaCore(align, system) {}

  // Stores the canvas size, clamped to 1..32760 per side.
  void SetCanvasSize(int32_t width, int32_t height) {
    ClampCanvasSize(width, height);
    width_ = width;
    height_ = height;
  }
};

}  // namespace gesk
