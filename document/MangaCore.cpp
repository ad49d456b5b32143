#include "document/MangaCore.h"

#include "base/SysHelpers.h"

namespace gesk {

void ClampCanvasSize(int32_t& width, int32_t& height) {
  ClampIntInPlace(width, 1, 32760);
  ClampIntInPlace(height, 1, 32760);
}

}  // namespace gesk
