#pragma once

// The whole document as a picture: rendered from the layers' mip levels at
// a power-of-two scale and resampled to the size asked; and the navigator
// panel's view, a thumbnail with a frame around what the canvas view shows.

#include <cstdint>

#include "image/Image32.h"
#include "image/ImageView.h"

namespace gesk {

class CMangaEngine;
class CMangaView;
class CWindowSurface;
class INaviController;

// Every visible layer of the view's document composited over the whole
// canvas at `scale` (held to the zoom table) and flattened onto white. A
// raster layer shows only when the scale is exactly one of its mip scales;
// a vector layer shows its preview image as it is. No halftone screens,
// filter preview, floating pixels, selection or checker.
void RenderDocumentAtScale(CMangaView& view, CImage32& target, double scale);
// The document into the whole target: composited at the power of two the
// document's thumbnail sizing picks for the target's size and box-filtered
// to it. The document's navigator thumbnail is kept.
void RenderDocumentImage(CMangaEngine& document, CImage32& target);
// Box-filtered for targets under 102401 pixels or with highQuality, else
// nearest pixel.
void ScaleThumbnail(CImage32& target, const CImage32& source, bool highQuality);
// An anti-aliased line two pixels thick: again one pixel further along the
// minor axis.
void DrawThickAALine(CImage32& image, double x0, double y0, double x1, double y1, uint32_t colour,
                     uint8_t opacity);

class CMangaNaviView {
 public:
  enum TButton { kLeftButton = 0, kRightButton = 1, kMiddleButton = 2 };

  CMangaNaviView();
  ~CMangaNaviView();
  CMangaNaviView(const CMangaNaviView&) = delete;
  CMangaNaviView& operator=(const CMangaNaviView&) = delete;

  // The y of the drawing area in the panel, below its buttons.
  void SetTopOffset(int y) { topOffset_ = y; }
  int GetTopOffset() const { return topOffset_; }
  CImageView& GetPanelImage() { return panel_; }
  bool IsDragging() const { return dragging_ != 0; }

  // Sizes the panel picture (the part below the top offset with a
  // document) and rebuilds the document's thumbnail to fit it.
  void Resize(CMangaView* view, int w, int h, bool highQuality);
  // Top-left of the thumbnail in the panel picture; (0, 0) without a
  // document.
  void GetThumbOrigin(CMangaView* view, int& x, int& y) const;
  // The canvas point under panel point (px, py); (0, 0) without a document
  // or before a thumbnail was made.
  void PanelToCanvas(CMangaView* view, double px, double py, double& x, double& y) const;
  // The thumbnail and the frame of the canvas view's visible part; nothing
  // at all while the document is reshaped.
  void Draw(CWindowSurface* wnd, CMangaView* view);

  // Left drags centre the canvas view under the pointer, right drags zoom
  // it about the point it showed when the drag began. canvasWnd is the
  // canvas view's window.
  void MouseDown(CWindowSurface* wnd, CWindowSurface* canvasWnd, CMangaView* view,
                 INaviController* controller, int x, int y, TButton button);
  void MouseMove(CWindowSurface* wnd, CWindowSurface* canvasWnd, CMangaView* view,
                 INaviController* controller, int x, int y, TButton button);
  void MouseUp(CWindowSurface* wnd, CWindowSurface* canvasWnd, CMangaView* view,
               INaviController* controller);

 private:
  int topOffset_ = 0;
  CImageView panel_;
  int dragCentreX_ = 0;
  int dragCentreY_ = 0;
  int lastY_ = 0;
  int pointerX_ = 0;
  int pointerY_ = 0;
  uint8_t dragging_ = 0;
};

}  // namespace gesk
