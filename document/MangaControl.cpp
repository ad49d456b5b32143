/*
 * Starts the shared drawing state with the current brush and the stroke both on the built-in
 * brush, then derives widths and ink densities from it.
 */
#include "document/MangaControl.h"

#include <utility>

#include "image/PixelValue.h"

namespace gesk {

// Only the address of brush_ is taken here, before that member is constructed.
CMangaControl::CMangaControl() : currentBrush_(&brush_) {
  stroke_.SetBrush(&brush_);
  eraser_.minR = 0.0;
  stamp_.width = 30.0;
}

double CMangaControl::GetStrokeWidth(bool dotTool) const {
  if (dotTool) return options_.dotSize;
  const CBrushInfo* brush = stroke_.GetBrush();
  return brush ? brush->WidthAtPressure(1.0) : 1.0;
}

void CMangaControl::SwapColors() { std::swap(foreColor_, backColor_); }

void CMangaControl::ResetColors() {
  foreColor_ = 0xFF000000u;
  backColor_ = 0xFFFFFFFFu;
}

int32_t CMangaControl::GetForeDensity() const { return InkDensity(foreColor_); }

int32_t CMangaControl::GetBackDensity() const { return InkDensity(backColor_); }

}  // namespace gesk
