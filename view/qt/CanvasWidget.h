#pragma once

// The document window's canvas on Qt: the window surface the canvas view
// presents to, painted from the view's own images.

#include <QImage>
#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

#include "image/ImageView.h"
#include "image/WindowSurface.h"
#include "view/WindowOverlay.h"

class QPainter;

namespace gesk {

// The client area counts device pixels, so one view pixel is one pixel of
// the screen on any display scale. A present remembers which image was
// shown where and only schedules a repaint of that place; the paint event
// draws the remembered pictures from the images' own bytes (view pictures
// are opaque, so they are drawn as they are, with DrawImageRect), then the
// overlay.
//
// The paint handler (the document window's) runs when the widget needs
// painting for any other reason (exposed, resized, update() called), before
// anything is drawn: what it presents is drawn in that paint and schedules
// nothing, so presenting from it cannot repaint forever, and it covers the
// overlay only inside the area being painted. The repaints that only bring
// earlier presents and guides to the screen do not call it, so a guide
// stays until a present lands on it.
class CCanvasWidget : public QWidget, public CWindowSurface {
 public:
  explicit CCanvasWidget(QWidget* parent = nullptr);
  ~CCanvasWidget() override;

  void SetPaintHandler(std::function<void()> handler) { paintHandler_ = std::move(handler); }

  TSize ClientSize() const override;
  void Present(const CImageView& image, const NRECT& source, int x, int y) override;
  void Forget(const CImageView& image) override;
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override;
  void SetPixel(int x, int y, Pixel32 colour) override;

  // Remembered presents: a present covering earlier ones replaces them, and
  // past kMaxPieces the picture shown is kept as one copy instead.
  static constexpr size_t kMaxPieces = 64;
  size_t PieceCount() const { return pieces_.size(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TPiece {
    const CImageView* image;
    TBltRect r;  // source rect and its place on the client area
  };
  // A repaint of a rect of device pixels, unless a paint is running.
  void Schedule(const NRECT& rect);
  // The overlay sized for the client area (a new size drops it).
  CWindowOverlay& Overlay();
  void OverlayDrawn();
  // Draws everything shown into the kept copy and forgets the pieces.
  void Flatten();
  void PaintPieces(QPainter& painter, const NRECT& area);

  std::vector<TPiece> pieces_;
  QImage shown_;  // the kept copy, or null
  CWindowOverlay overlay_;
  std::function<void()> paintHandler_;
  bool painting_ = false;
  NRECT paintArea_;    // device pixels being painted, while painting
  QRegion scheduled_;  // repaints asked for by presents and guides
};

}  // namespace gesk
