#pragma once

// The guides and single pixels a window shows over its pictures until a
// picture is presented over them.

#include <vector>

#include "image/GuidePainter.h"
#include "image/Image32.h"
#include "image/NRect.h"

namespace gesk {

// A client-sized 32-bit layer: 0 where nothing is drawn, the drawn colour
// with alpha 255 elsewhere (so it reads the same as straight or
// premultiplied alpha). Its pixels are allocated at the first drawing.
class CWindowOverlay : public CGuidePainter {
 public:
  // Drops everything drawn; the next drawing allocates the new size.
  void SetClientSize(TSize client);
  TSize ClientSize() const { return client_; }

  // Lines include both ends; the ellipse is inscribed in the box from
  // (x0, y0) up to, not including, (x1, y1).
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override;
  void SetPixel(int x, int y, Pixel32 colour);

  // Clears the overlay inside the rect of the client area.
  void Erase(const NRECT& rect);

  bool IsEmpty() const { return bounds_.IsEmpty(); }
  // Covers every drawn pixel that is still there (client coordinates).
  const NRECT& Bounds() const { return bounds_; }
  // The area drawn since the last call, clipped to the client area.
  NRECT TakeChanged();
  // Client-sized once anything was drawn.
  const CImage32& Image() const { return image_; }

 private:
  bool Ready();
  void Touched(const NRECT& area);

  TSize client_;
  CImage32 image_;
  bool allocated_ = false;
  NRECT bounds_;
  NRECT changed_;
};

}  // namespace gesk
