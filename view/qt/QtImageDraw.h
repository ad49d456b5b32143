#pragma once

// Drawing an engine image through a QPainter, the way a window shows a
// bitmap: the one routine for pictures, printer pages and, in their paint
// events, widgets.

class QPainter;

namespace gesk {

class CImage32;

// Draws w x h pixels of the image from (sx, sy) at (x, y) of the painter's
// coordinates, clipped to the image: the colour of every pixel, opaque,
// whatever its alpha. On a raster target an image whose pixels are all
// opaque is drawn from its own bytes, without a copy; printers always get a
// lossless copy. False when the painter is not active or nothing of the
// rectangle lies in the image.
bool DrawImageRect(QPainter& painter, int x, int y, const CImage32& image, int sx, int sy, int w,
                   int h);

}  // namespace gesk
