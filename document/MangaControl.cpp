#include "document/MangaControl.h"

#include <utility>

#include "image/PixelValue.h"

namespace gesk {

void CMangaControl::SwapColors() { std::swap(foreColor_, backColor_); }

void CMangaControl::ResetColors() {
  foreColor_ = 0xFF000000u;
  backColor_ = 0xFFFFFFFFu;
}

int32_t CMangaControl::GetForeDensity() const { return InkDensity(foreColor_); }

int32_t CMangaControl::GetBackDensity() const { return InkDensity(backColor_); }

}  // namespace gesk
