#pragma once

// The object panel's content. On a vector layer: its objects as 40-pixel
// rows (topmost first) with an eye column, selection and reordering by drag
// and drop. On a raster layer: what the layer holds, as the binarisation
// ramp of a 1-bit layer, the histogram and halftone screen of an 8-bit
// layer, or the grey and RGB histograms of a 32-bit layer.

#include <string>

#include "document/RefreshFlags.h"
#include "image/ImageView.h"

namespace gesk {

class CDither;
class CHalftoneData;
class CMangaLayer;
class CMangaUndo;
class CMangaVector;
class CMangaView;
class CScrollBar;
class CWindowSurface;

// A white-to-black ramp from left to right, replaced pixel by pixel by the
// screen's dots when one is given.
void DrawHalftoneRamp(CImage32& image, int x, int y, int w, int h, const CHalftoneData* screen);

class CMangaViewObject {
 public:
  static constexpr int kRowH = 40;

  CMangaViewObject() = default;

  void SetScrollBar(CScrollBar* bar) { scrollBar_ = bar; }
  int GetScrollPos() const;
  // Icons per object kind (slots 0..10), the form's pictures.
  void SetIcon(int slot, const CImage32* image);

  // 1 when it drew an object list, 0 for layer information, -1 without a
  // document. Pointer positions are in view coordinates.
  int Redraw(CWindowSurface* window, CMangaView* view);
  void Resize(CWindowSurface* window, CMangaView* view, int w, int h);
  int RowAt(CMangaView* view) const;
  int DropIndex(CMangaView* view) const;
  TRefreshFlags MouseDown(CWindowSurface* window, CMangaView* view, int x, int y);
  void MouseMove(CWindowSurface* window, CMangaView* view, int x, int y);
  TRefreshFlags MouseUp(CWindowSurface* window, CMangaView* view, CMangaUndo* undo);
  int DoubleClick(CWindowSurface* window, CMangaView* view);
  // The pointer's last row in view pixels (-1 before any), which picks the
  // band of layer information a double click opens.
  int LastPointerY() const { return mouseY_; }

  // Draws into the image without presenting it; the same answer as Redraw.
  int Render(CMangaView* view);
  const CImageView& Image() const { return image_; }
  bool IsDragging() const { return dragging_; }
  // The first line of an object's row: its kind and numbers.
  static std::string KindLabel(const CMangaVector& object);

 private:
  void DrawObjectList(CMangaView* view, CMangaLayer& layer);
  void DrawLayerInfo(CMangaLayer& layer, const CDither& dither);

  bool buttonDown_ = false;
  int mouseX_ = -1, mouseY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  bool ignoreNextPress_ = false;
  int hoverRow_ = -1;
  int hoverRgbSection_ = -1, hoverGreySection_ = -1, hoverMonoSection_ = -1;
  CScrollBar* scrollBar_ = nullptr;
  CImageView image_;
  CImage32 row_;
  CImage32 dragImage_;
  const CImage32* kindIcons_[11] = {};
};

}  // namespace gesk
