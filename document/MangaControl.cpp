#include "document/MangaControl.h"

#include <utility>

#include "image/PixelValue.h"

namespace gesk {

CMangaControl::CMangaControl() : currentBrush_(&brush_) {
  stroke_.SetBrush(&brush_);
  eraser_.minR = 0.0;
  stamp_.width = 30.0;
}

void CMangaControl::SwapColors() { std::swap(foreColor_, backColor_); }

void CMangaControl::ResetColors() {
  foreColor_ = 0xFF000000u;
  backColor_ = 0xFFFFFFFFu;
}

int32_t CMangaControl::GetForeDensity() const { return InkDensity(foreColor_); }

int32_t CMangaControl::GetBackDensity() const { return InkDensity(backColor_); }

}  // namespace gesk
