// The palette panel's swatch grid.
#include "view/panels/MangaPaletteView.h"

#include "base/ScrollBarSetup.h"
#include "image/WindowSurface.h"

namespace gesk {

// Draws a palette as a grid of swatches and turns mouse input into choices, clicks and moves. The
// palette is only pointed to and is edited in place, so its size can change between calls. Render
// and Resize compute grid_, which HitTest then reads together with the scroll position. MouseMove
// keeps hoverIndex_ up to date, and MouseUp takes that index as the drop target. Setup has to come
// before Resize, which sizes the image and then the scroll range.
void CMangaPaletteView::Setup(CScrollBar* bar, int offsetY, std::vector<CMangaPalette>* palette) {
  scrollBar_ = bar;
  offsetY_ = offsetY;
  palette_ = palette;
}

int CMangaPaletteView::GetScrollPos() const { return scrollBar_ ? scrollBar_->Position() : 0; }

void CMangaPaletteView::Select(int index) {
  // An index outside the palette leaves the earlier selection standing; ClearMarks is the way to
  // drop it.
  if (index >= 0 && index < Count()) selectedIndex_ = index;
}

void CMangaPaletteView::SetHover(int index) {
  if (index == -1 || (index >= 0 && index < Count())) hoverIndex_ = index;
}

void CMangaPaletteView::SelectColour(uint32_t colour) {
  for (int i = 0; i < Count(); ++i)
    if ((*palette_)[size_t(i)].color == colour) {
      selectedIndex_ = i;
      return;
    }
}

bool CMangaPaletteView::HasSelection() const {
  // The upper bound is tested again because the palette may have shrunk since the entry was
  // selected.
  return selectedIndex_ != -1 && Count() > 0 && selectedIndex_ < Count();
}

const CMangaPalette& CMangaPaletteView::GetSelected() const {
  return (*palette_)[size_t(selectedIndex_)];
}

void CMangaPaletteView::DeleteSelected() {
  // -1 (nothing selected) would otherwise erase before the first entry.
  if (selectedIndex_ < 0 || selectedIndex_ >= Count()) return;
  palette_->erase(palette_->begin() + selectedIndex_);
  // Later entries have moved down by one, so the old indices would mark different swatches.
  hoverIndex_ = selectedIndex_ = -1;
}

int CMangaPaletteView::HitTest(int x, int y) const {
  // Window y becomes grid y: with scroll 28 and offsetY_ 40, y = 50 gives 38, which lies in the
  // third 14-pixel row.
  return HitGrid(grid_, kCell, Count(), x, GetScrollPos() + y - offsetY_);
}

void CMangaPaletteView::Render() {
  grid_ = LayoutGrid(Count(), kCell, image_.Width());
  FillCheckerCells(image_, 0, 0, image_.Width(), image_.Height(), 0xFFFFFFFF, 0xFFE8E8E8, 5);
  const int scroll = GetScrollPos();
  auto cellX = [&](int i) { return grid_.x[size_t(i)]; };
  auto cellY = [&](int i) { return grid_.y[size_t(i)] - scroll; };
  for (int i = 0; i < Count(); ++i) {
    const int x = cellX(i), y = cellY(i);
    if (y + kCell <= 0 || y >= image_.Height()) continue;
    image_.FillRect(x, y, kCell, kCell, 0xFFFFFFFF);
    image_.FillRect(x + 1, y + 1, kCell - 2, kCell - 2, (*palette_)[size_t(i)].color);
    image_.DrawRectFrame(x, y, kCell, kCell, 0xFF000000, 24);
  }
  if (hoverIndex_ >= 0 && hoverIndex_ < Count())
    image_.DrawRectFrame(cellX(hoverIndex_), cellY(hoverIndex_), kCell, kCell, 0xFFFF0000, 128);
  if (selectedIndex_ >= 0 && selectedIndex_ < Count()) {
    const int x = cellX(selectedIndex_), y = cellY(selectedIndex_);
    image_.DrawRectFrame(x, y, kCell, kCell, 0xFFFF0000, 196);
    image_.DrawRectFrame(x + 1, y + 1, kCell - 2, kCell - 2, 0xFFFF0000, 196);
  }
  if (dragging_ && dragSource_ >= 0 && dragSource_ < Count() && hoverIndex_ >= 0 &&
      hoverIndex_ < Count()) {
    // The pale veil covers all swatches and marks first, so that the dragged colour, painted
    // afterwards in the cell under the pointer, stands out.
    image_.BlendAll(0xFFFFFFFF, 96);
    const int x = cellX(hoverIndex_), y = cellY(hoverIndex_);
    image_.FillRect(x, y, kCell, kCell, 0xFFFFFFFF);
    image_.FillRect(x + 1, y + 1, kCell - 2, kCell - 2, (*palette_)[size_t(dragSource_)].color);
    image_.DrawRectFrame(x, y, kCell, kCell, 0xFF0000FF, 255);
    image_.DrawRectFrame(x + 1, y + 1, kCell - 2, kCell - 2, 0xFF0000FF, 255);
  }
}

void CMangaPaletteView::Draw(CWindowSurface& window) {
  Render();
  image_.DrawToWindowAt(window, 0, offsetY_);
}

void CMangaPaletteView::Resize(int w, int h) {
  image_.Resize(w, h);
  grid_ = LayoutGrid(Count(), kCell, image_.Width());
  if (!scrollBar_) return;
  SetupScrollBar(*scrollBar_, grid_.rows, kCell, h);
  ClampScrollBarPosition(*scrollBar_);
}

TPaletteResult CMangaPaletteView::MouseDown(int x, int y, bool right) {
  TPaletteResult result;
  const int i = HitTest(x, y);
  if (i == -1) return result;
  // A left press only reports the entry, and selecting it is left to the caller. A right press
  // reports nothing until MouseUp.
  if (!right) {
    result.action = 1;
    result.index = i;
  } else {
    dragging_ = true;
    dragSource_ = i;
  }
  return result;
}

void CMangaPaletteView::MouseMove(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  hoverIndex_ = HitTest(x, y);
}

TPaletteResult CMangaPaletteView::MouseUp() {
  TPaletteResult result;
  // A release with no cell hovered, or with a source no longer in the palette, moves nothing and
  // reports action 0.
  if (dragging_ && dragSource_ >= 0 && dragSource_ < Count() && hoverIndex_ >= 0 &&
      hoverIndex_ < Count()) {
    if (dragSource_ == hoverIndex_) {
      // The drag ended where it began, so it counts as a click and the index travels in extra.
      result = {2, 0, hoverIndex_};
    } else {
      MoveEntry(*palette_, dragSource_, hoverIndex_);
      result = {1, hoverIndex_, 0};
    }
  }
  dragging_ = false;
  dragSource_ = -1;
  return result;
}

}  // namespace gesk
