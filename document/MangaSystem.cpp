#include "document/MangaSystem.h"

#include "image/ByteOrder.h"
#include "platform/Platform.h"

namespace gesk {

CMangaSystem::CMangaSystem() { BuildZoomTable(); }

CMangaSystem::~CMangaSystem() = default;

// Below 100 % each halving is followed by a step 1.33 times as large; above
// it the steps alternate between 1.5 and 4/3 times the previous one.
void CMangaSystem::BuildZoomTable() {
  zoomTable_.clear();
  for (int shift = 6; shift >= 1; --shift) {
    const double unit = 1.0 / double(1 << shift);
    zoomTable_.push_back(unit);
    zoomTable_.push_back(1.33 * unit);
  }
  for (double z : {1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0})
    zoomTable_.push_back(z);
}

void CMangaSystem::GetPasteOrigin(const CMangaEngine* document, int32_t& x, int32_t& y) const {
  if (document != copySource_) {
    x = y = 0;
    return;
  }
  x = copyX_;
  y = copyY_;
}

uint32_t CMangaSystem::GetPanelColor() {
  uint32_t color = GetPlatform().colors->MenuBarColorRef();
  ColorRefToPixel(color);
  return color | 0xFF000000u;
}

}  // namespace gesk
