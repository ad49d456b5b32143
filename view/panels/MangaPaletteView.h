#pragma once

// The palette panel's grid of colour swatches: 14-pixel cells, hover and
// selection marks, clicks, and moving a swatch by a right-button drag.

#include <vector>

#include "document/MangaPalette.h"
#include "image/ImageView.h"
#include "view/panels/PanelDrawing.h"

namespace gesk {

class CScrollBar;
class CWindowSurface;

// What a press or release asks of the palette panel: action 0 nothing, 1 an
// entry was chosen or moved (index), 2 a click without moving (extra).
struct TPaletteResult {
  int action = 0;
  int index = 0;
  int extra = 0;
};

class CMangaPaletteView {
 public:
  static constexpr int kCell = 14;

  CMangaPaletteView() = default;

  void Setup(CScrollBar* bar, int offsetY, std::vector<CMangaPalette>* palette);
  int GetScrollPos() const;

  void ClearMarks() { hoverIndex_ = selectedIndex_ = -1; }
  void Select(int index);
  void SetHover(int index);
  // Selects the first entry of exactly that colour; nothing when none is.
  void SelectColour(uint32_t colour);
  bool HasSelection() const;
  const CMangaPalette& GetSelected() const;  // needs HasSelection
  // Erases the selected entry and clears the marks; nothing without a
  // selection inside the palette.
  void DeleteSelected();
  int GetSelectedIndex() const { return selectedIndex_; }
  int GetHoverIndex() const { return hoverIndex_; }
  bool IsDragging() const { return dragging_; }

  // Index of the cell at (x, y) of the form's window; -1 for none.
  int HitTest(int x, int y) const;
  void Draw(CWindowSurface& window);
  void Resize(int w, int h);
  TPaletteResult MouseDown(int x, int y, bool right);
  void MouseMove(int x, int y);
  TPaletteResult MouseUp();

  int Columns() const { return grid_.columns; }
  int Rows() const { return grid_.rows; }
  const CImageView& Image() const { return image_; }
  // Draws the grid into the image without presenting it.
  void Render();

 private:
  int Count() const { return palette_ ? int(palette_->size()) : 0; }

  CScrollBar* scrollBar_ = nullptr;
  int offsetY_ = 0;
  std::vector<CMangaPalette>* palette_ = nullptr;
  CImageView image_;
  int mouseX_ = 0, mouseY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  int hoverIndex_ = -1;
  int selectedIndex_ = -1;
  TGridLayout grid_;
};

}  // namespace gesk
