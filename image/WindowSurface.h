#pragma once

// The window a canvas or panel view shows its pictures in, as the engine
// sees it: the client size, pictures presented from view images, and guides
// and single pixels drawn over them.

#include "image/BlitClip.h"
#include "image/GuidePainter.h"
#include "image/NRect.h"

namespace gesk {

class CImageView;

// A window's client area in device pixels: one view pixel is one pixel of
// the screen. A present shows pixels of a view image on the window; the
// window may keep reading the image's pixels for later repaints instead of
// copying them, so an image stays alive, and at its size, for as long as a
// window may show it (or the window is told to forget it).
//
// Guides (CGuidePainter) and single pixels go into an overlay above the
// presented pictures; the next present over a place removes the overlay
// there, as drawing a picture over a window covers whatever was drawn on it.
class CWindowSurface : public CGuidePainter {
 public:
  virtual TSize ClientSize() const = 0;
  int ClientWidth() const { return ClientSize().width; }
  int ClientHeight() const { return ClientSize().height; }

  // Shows the pixels of `source` (a rectangle of the image, clipped to it)
  // at (x, y) of the client area, moved with the clipped source.
  virtual void Present(const CImageView& image, const NRECT& source, int x, int y) = 0;
  // Drops every present of the image, which is about to be freed.
  virtual void Forget(const CImageView& image) = 0;

  // One overlay pixel; the colour is shown opaque.
  virtual void SetPixel(int x, int y, Pixel32 colour) = 0;
};

}  // namespace gesk
