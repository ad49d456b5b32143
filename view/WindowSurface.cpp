/*
 * Both helpers hand an image to Present; the rect form uses one position for source and window
 * alike.
 */
#include "view/WindowSurface.h"

namespace gesk {

void DrawToWindowAt(CWindowSurface& window, const CImageView& image, int x, int y) {
  window.Present(image, NRECT(0, 0, image.Width(), image.Height()), x, y);
}

void DrawToWindowRect(CWindowSurface& window, const CImageView& image, int x, int y, int w, int h) {
  window.Present(image, NRECT(x, y, w, h), x, y);
}

}  // namespace gesk
