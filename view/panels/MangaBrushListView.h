#pragma once

// The brush library panel's list: the brushes of a group as a grid of
// 40 x 50 cells or a list of 20-pixel rows, hover and selection, reordering
// by a right-button drag, and the selected brush's sample stroke.

#include <cstdint>
#include <string>
#include <vector>

#include "brush/BrushInfo.h"
#include "image/ImageView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

class CScrollBar;
class CWindowSurface;

// The swatch colour of a brush kind in the brush lists.
uint32_t BrushKindColour(int kind);
// The width as the lists label it: one decimal at most, the integer alone
// from 100 up.
std::string BrushWidthLabel(const CBrushInfo& brush);
// int(alpha x 255) held to 0..255: brush files do not range-check alpha.
int BrushOpacity(double alpha);

// A mouse handler's answer: whether the selection or order changed, and the
// index it concerns.
struct TBrushListResult {
  int changed = 0;
  int index = 0;
};

class CMangaBrushListView {
 public:
  static constexpr int kCellW = 40, kCellH = 50, kRowH = 20;

  CMangaBrushListView();

  void Attach(CScrollBar* bar, int top, std::vector<CBrushInfo>* brushes);
  void SetTop(int top) { top_ = top; }
  void SetPreviewEnabled(bool on) { previewEnabled_ = on; }
  // 0 grid, 1 list; other values keep the mode.
  int SetMode(int mode);
  int GetMode() const { return mode_; }
  int GetSelected() const { return selectedIndex_; }
  int GetHover() const { return hoverIndex_; }
  int GetScroll() const;
  void ResetSeed();

  void Draw(CWindowSurface& window, bool disabled);
  void UpdateScrollBar();
  void Resize(int w, int h, int previewW, int previewH);
  void RenderPreview();
  void Select(int index);
  void SetHover(int index);
  // Index under (x, y) of the panel's client area; -1 for none.
  int HitTest(int x, int y) const;

  // button 0 left, 1 right.
  TBrushListResult MouseDown(int x, int y, int button);
  TBrushListResult MouseMove(int x, int y, int button);
  TBrushListResult MouseUp(int x, int y, int button);

  // Draws the list into the surface without presenting it.
  void Render(bool disabled);
  const CImageView& Surface() const { return surface_; }
  const CImageView& Preview() const { return preview_; }
  int PerRow() const { return grid_.columns; }
  int Rows() const { return grid_.rows; }
  bool IsDragging() const { return dragging_; }

  // One grid cell of 40 x 50 at (x, y).
  static void DrawCell(CImage32& image, int x, int y, const CBrushInfo& brush);

 private:
  int Count() const { return brushes_ ? int(brushes_->size()) : 0; }
  void Layout();
  void DrawGrid(bool disabled);
  void DrawList(bool disabled);

  CScrollBar* scrollBar_ = nullptr;
  int top_ = 0;
  int mode_ = 0;
  bool previewEnabled_ = true;
  uint32_t seed_ = 0;
  std::vector<CBrushInfo>* brushes_ = nullptr;
  CImageView surface_;
  CImageView preview_;
  int mouseX_ = 0, mouseY_ = 0;
  bool dragging_ = false;
  int dragIndex_ = -1;
  int hoverIndex_ = -1;
  int selectedIndex_ = -1;
  TGridLayout grid_;
};

}  // namespace gesk
