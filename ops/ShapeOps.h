#pragma once

// The shape tools' operations: a rectangle, ellipse, polygon, line, frame or
// rectangle frame painted into the current raster layer at the tool's alpha,
// or added as an object to the current vector layer; and the two coverage
// helpers they share.

#include <cstdint>
#include <vector>

#include "image/ImageTile.h"
#include "image/PolySides.h"
#include "image/Vector2.h"

namespace gesk {

class CEditHost;
class IWindow;

using TPointList = std::vector<CVector2<double>>;

// Boxes: x, y, w, h the axis-aligned box in canvas pixels (w and h may be
// negative), sw and sh the shape's sides in the rotated view. The window is
// not used. Nothing happens while another operation holds the busy flag
// (but for the rectangle frame), on a hidden or locked layer, or for
// coordinates that are not finite or far out of range.
void FillOrAddRect(CEditHost* host, IWindow* window, double x, double y, double w, double h,
                   double sw, double sh, uint32_t color, uint8_t alpha);
void FillOrAddEllipse(CEditHost* host, IWindow* window, double x, double y, double w, double h,
                      double sw, double sh, uint32_t color, uint8_t alpha);
void FillOrAddRectFrame(CEditHost* host, IWindow* window, double x, double y, double w, double h,
                        double sw, double sh, uint32_t color, uint8_t alpha);
// Paths: the clicked points. The list is emptied on every path past the
// busy test.
void FillOrAddPolygon(CEditHost* host, IWindow* window, TPointList& points, uint32_t color,
                      uint8_t alpha);
void FillOrAddLine(CEditHost* host, IWindow* window, TPointList& points, uint32_t color,
                   uint8_t alpha);
void FillOrAddFrame(CEditHost* host, IWindow* window, TPointList& points, uint32_t color,
                    uint8_t alpha);

// Several outlines filled together by the even-odd rule (an outline inside
// another cuts a hole); outlines of 2 points or fewer are left out. False
// when nothing is left to fill or every row lies outside the image.
bool FillPolygonsEvenOdd(CImageTile8& image, const std::vector<TPointList>& contours, uint8_t value,
                         int opacity, TPolyFillOptions& options);
// The value moved into the rectangle by the opacity (255 stores it), clipped.
void FillRectCoverage(CImageTile8& image, int32_t x, int32_t y, int32_t w, int32_t h, uint8_t value,
                      uint8_t opacity);

}  // namespace gesk
