#pragma once

// The layer panel's list: one 40-pixel row per layer, topmost first, with a
// visibility cell, a link cell, a thumbnail, the name with the layer's kind
// and marks for colour, draft, lock and clipping. It toggles visibility
// (also by dragging over several rows), hands clip, mask and link toggles
// to the form, makes a layer current and moves layers by drag and drop.

#include <string>
#include <vector>

#include "document/RefreshFlags.h"
#include "image/ImageView.h"

namespace gesk {

class CMangaLayer;
class CMangaUndo;
class CMangaView;
class CScrollBar;
class CWindowSurface;

// A toggle the list asks of the form: action 0 clipping, 1 mask, 2 link
// group, for the layer; (-1, -1) asks for nothing.
struct TLayerAction {
  int layer = -1;
  int action = -1;
};

class CMangaViewLayer {
 public:
  static constexpr int kRowH = 40;

  CMangaViewLayer();
  ~CMangaViewLayer();

  void Attach(CScrollBar* bar, int top);
  // Icons are the form's pictures and must outlive the list.
  void SetLinkIcon(const CImage32* image, int which);
  void SetDraftIcon(const CImage32* image) { draftIcon_ = image; }
  void SetLockIcon(const CImage32* image) { lockIcon_ = image; }
  void SetClipIcon(const CImage32* image) { clipIcon_ = image; }

  // The view is the active document's canvas view, null without one;
  // pointer positions are in list coordinates.
  void Resize(CWindowSurface* wnd, CMangaView* view, int w, int h);
  void Draw(CWindowSurface* wnd, CMangaView* view);
  TRefreshFlags MouseDown(CWindowSurface* wnd, CMangaView* view, int x, int y, bool right,
                          TLayerAction& out);
  TRefreshFlags MouseMove(CMangaView* view, int x, int y);
  TRefreshFlags MouseUp(CWindowSurface* wnd, CMangaView* view, CMangaUndo* undo);
  // On the name area (x above 59, Alt up): the layer whose properties the
  // form opens, and the press that follows is swallowed. Elsewhere it
  // answers -1 and the press that follows acts normally.
  int DoubleClick(CWindowSurface* wnd, CMangaView* view);

  // Layer under the pointer and the pointer's y inside its row; -1 outside
  // the list or below the last row.
  int HitRow(CMangaView* view, int& offset) const;
  int GetRowAtMouse(CMangaView* view) const;
  int IsPastIconColumns(CMangaView* view) const;
  // Where a dragged layer would land; -1 for nowhere.
  int GetDropTarget(CMangaView* view) const;
  int GetScrollPos() const;
  // The layer a press picked up for dragging (-1 none), and whether a
  // button is held on the list.
  int GetDragSource() const { return dragSource_; }
  bool IsPressed() const { return pressed_; }

  // Draws the list into its image without presenting it.
  void Render(CMangaView* view);
  const CImageView& Image() const { return list_; }
  // The label after the layer name: " (Mask)", " (32bpp)", " (8bpp/60L)" ...
  static std::string KindLabel(const CMangaLayer& layer);

 private:
  void DrawRow(CMangaView* view, int index, int hoverState, bool dragging, int rowW);
  void Present(CWindowSurface* wnd);

  CScrollBar* scrollBar_ = nullptr;
  int top_ = 0;
  CImageView list_;
  bool pressed_ = false;
  int pointerX_ = -1, pointerY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragArmed_ = false;
  int dragSource_ = -1;
  bool doubleClickPending_ = false;
  int hoverRow_ = -1;
  bool paintingVisibility_ = false;
  std::vector<bool> recordedVisibility_;
  std::vector<bool> visited_;
  const CImage32* linkIcons_[2] = {nullptr, nullptr};
  const CImage32* draftIcon_ = nullptr;
  const CImage32* lockIcon_ = nullptr;
  const CImage32* clipIcon_ = nullptr;
  CImage32 row_;
  CImage32 dragImage_;
};

}  // namespace gesk
