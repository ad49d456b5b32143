#pragma once

// A panel's drawing area on Qt: the window surface its views present to,
// counted in the panel's own (logical) pixels, so a panel keeps its layout
// on any display scale; the pictures are scaled up with the window.

#include <QWidget>

#include <vector>

#include "image/NRect.h"
#include "image/WindowSurface.h"

namespace gesk {

class CPanelSurface : public QWidget, public CWindowSurface {
 public:
  explicit CPanelSurface(QWidget* parent = nullptr) : QWidget(parent) {}

  TSize ClientSize() const override { return {width(), height()}; }
  void Present(const CImageView& image, const NRECT& source, int x, int y) override;
  void Forget(const CImageView& image) override;
  void DrawLine(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawEllipse(int x0, int y0, int x1, int y1, Pixel32 colour) override;
  void DrawPolyline(const std::vector<TGuidePoint>& points, Pixel32 colour) override;
  void SetPixel(int x, int y, Pixel32 colour) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct TPiece {
    const CImageView* image;
    NRECT source;  // within the image
    int x, y;
  };
  struct TGuide {
    int kind;  // 0 polyline, 1 ellipse
    std::vector<TGuidePoint> points;
    Pixel32 colour;
  };
  void AddGuide(TGuide guide);

  std::vector<TPiece> pieces_;
  std::vector<TGuide> guides_;
};

}  // namespace gesk
