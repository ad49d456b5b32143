// The brush library panel's grid and list of brushes.
#include "view/panels/MangaBrushListView.h"

#include <algorithm>
#include <cmath>

#include "base/ScrollBarSetup.h"
#include "base/SysHelpers.h"
#include "base/TextHelpers.h"
#include "brush/MangaBrush.h"
#include "image/Dab.h"
#include "image/WindowSurface.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"

namespace gesk {

namespace {

// Guards the hover, selection and drag indexes, which may be -1 or left over from a longer list.
bool Within(int index, int count) { return index >= 0 && index < count; }

}  // namespace

// Kinds not listed get the same white as the eraser.
uint32_t BrushKindColour(int kind) {
  switch (kind) {
    case kBrushPen:
      return 0xFF303030;
    case kBrushErase:
      return 0xFFFFFFFF;
    case kBrushWatercolorOld:
    case kBrushWatercolor:
      return 0xFF83E6FF;
    case kBrushAirOld:
    case kBrushAir:
      return 0xFFD0D0D0;
    case kBrushEdge:
      return 0xFF1BBB00;
    case kBrushBlur:
      return 0xFFFFB4FE;
    case kBrushRound:
      return 0xFFAA6E14;
    case kBrushProgram:
      return 0xFFFF3A3A;
    case kBrushBitmap:
      return 0xFFEEE323;
    default:
      return 0xFFFFFFFF;
  }
}

std::string BrushWidthLabel(const CBrushInfo& brush) {
  // Brush files do not range-check the width: hold it where int holds it.
  const double width =
      std::isnan(brush.width) ? 0.0 : std::clamp(brush.width, -99999.0, 2147483647.0);
  // From 100 up the label drops the fraction (150.8 shows 150); below that it is cut, not rounded,
  // to tenths: 12.37 becomes 123, then 12.3.
  if (int(width) >= 100) return IntToString(int(width));
  return RealToString(int(width * 10) * 0.1);
}

// The result stays within 0 to 255, which the casts to uint8_t at the callers rely on; 0.5 gives
// 127.
int BrushOpacity(double alpha) {
  if (!(alpha > 0)) return 0;  // also NaN
  return alpha >= 1 ? 255 : int(alpha * 255);
}

void CMangaBrushListView::DrawCell(CImage32& image, int x, int y, const CBrushInfo& brush) {
  const bool eraser = brush.kind == kBrushErase;
  const uint32_t background = eraser ? 0xFFA0A0A0 : 0xFFFFFFFF;
  const uint32_t outer = eraser ? 0xFFC0C0C0 : 0xFF808080;
  const uint32_t inner = eraser ? 0xFFFFFFFF : 0xFF000000;
  // DrawGrid passes every brush, scrolled out of view or not; a false from this first fill is what
  // skips the rest of a cell's drawing.
  if (!image.FillRect(x + 1, y + 1, kCellW - 2, kCellH - 2, background)) return;
  const double e1 = brush.WidthAtPressure(1.0) / 2, e0 = brush.WidthAtPressure(0.0) / 2;
  // Both radii shrink by the same factor, so the tip keeps its proportions: 30 and 10 become 18
  // and 6.
  const double s = e1 > 18 ? 18 / e1 : 1.0;
  TDabParam dab;
  dab.opacity = uint8_t(BrushOpacity(brush.alpha));
  dab.color = outer;
  DrawDab32(image, x + 20, y + 30, e1 * s, dab);
  dab.color = inner;
  DrawDab32(image, x + 20, y + 30, e0 * s, dab);
  DrawPanelText(image, BrushWidthLabel(brush), x + 12, y + 1, 10, false,
                brush.width != brush.R ? 0xFFFF0000 : 0xFF000000);
  image.FillRect(x + 2, y + 2, 8, 8, BrushKindColour(brush.kind));
  image.DrawRectFrame(x + 2, y + 2, 8, 8, 0xFF000000, 196);
}

CMangaBrushListView::CMangaBrushListView() { ResetSeed(); }

// Keeps pointers to the caller's bar and brush vector, so both must outlive their use here. A
// finished drag reorders that vector itself.
void CMangaBrushListView::Attach(CScrollBar* bar, int top, std::vector<CBrushInfo>* brushes) {
  scrollBar_ = bar;
  top_ = top;
  brushes_ = brushes;
}

// An unknown mode leaves mode_ as it was, yet the argument is returned either way, so the result
// does not tell whether it was taken. The scroll range depends on the mode and is not updated
// here; UpdateScrollBar does that.
int CMangaBrushListView::SetMode(int mode) {
  if (mode == 0 || mode == 1) mode_ = mode;
  return mode;
}

int CMangaBrushListView::GetScroll() const { return scrollBar_ ? scrollBar_->Position() : 0; }

void CMangaBrushListView::ResetSeed() { seed_ = GetTickMs(); }

// Reads cell positions from grid_, so Layout must have run for the present brush count, as Render
// sees to. Cells are stored unscrolled and shifted only here.
void CMangaBrushListView::DrawGrid(bool disabled) {
  const int s = GetScroll();
  auto cellX = [&](int i) { return grid_.x[size_t(i)]; };
  auto cellY = [&](int i) { return grid_.y[size_t(i)] - s; };
  for (int i = 0; i < Count(); ++i) DrawCell(surface_, cellX(i), cellY(i), (*brushes_)[size_t(i)]);
  if (Within(hoverIndex_, Count()))
    surface_.DrawRectFrame(cellX(hoverIndex_), cellY(hoverIndex_), kCellW, kCellH, 0xFFFF0000, 128);
  if (Within(selectedIndex_, Count())) {
    const int x = cellX(selectedIndex_), y = cellY(selectedIndex_);
    surface_.DrawRectFrame(x, y, kCellW, kCellH, 0xFFFF0000, 196);
    surface_.DrawRectFrame(x + 1, y + 1, kCellW - 2, kCellH - 2, 0xFFFF0000, 196);
  }
  if (dragging_ && Within(dragIndex_, Count()) && Within(hoverIndex_, Count())) {
    // Fades the whole grid first, so the dragged brush, drawn over the cell under the pointer,
    // stands out at the place it would drop.
    surface_.BlendAll(0xFFFFFFFF, 128);
    const int x = cellX(hoverIndex_), y = cellY(hoverIndex_);
    DrawCell(surface_, x, y, (*brushes_)[size_t(dragIndex_)]);
    surface_.DrawRectFrame(x, y, kCellW, kCellH, 0xFF0000FF, 255);
    surface_.DrawRectFrame(x + 1, y + 1, kCellW - 2, kCellH - 2, 0xFF0000FF, 255);
  }
  if (disabled) surface_.BlendAll(0xFFFFFFFF, 192);
}

void CMangaBrushListView::DrawList(bool disabled) {
  const int s = GetScroll();
  const int w = surface_.Width();
  for (int i = 0; i < Count(); ++i) {
    const int y = kRowH * i - s;
    // The frame is one pixel taller than the row, so a row counts as visible while only its bottom
    // line shows.
    if (y + kRowH + 1 <= 0 || y >= surface_.Height()) continue;
    const CBrushInfo& brush = (*brushes_)[size_t(i)];
    surface_.FillRect(0, y, w, kRowH, 0xFFFFFFFF);
    if (i == selectedIndex_)
      surface_.BlendRect(0, y, w, kRowH, 0xFF0000FF, 48);
    else if (i == hoverIndex_)
      surface_.BlendRect(0, y, w, kRowH, 0xFFFF0000, 12);
    // The extra pixel lets neighbouring rows share one line where two would otherwise lie side by
    // side.
    surface_.DrawRectFrame(0, y, w, kRowH + 1, 0xFF808080, 255);
    surface_.FillRect(2, y + 4, 12, 12, BrushKindColour(brush.kind));
    surface_.DrawRectFrame(2, y + 4, 12, 12, 0xFF000000, 128);
    DrawPanelText(surface_, BrushWidthLabel(brush), 18, y + 4, 13, i == selectedIndex_,
                  brush.width != brush.R ? 0xFFFF0000 : 0xFF000000);
    // A copy, so the file suffix is not added to the brush's own name.
    std::string name = brush.name;
    if (brush.kind == kBrushProgram) name += " [" + brush.scriptFile + "]";
    if (brush.kind == kBrushBitmap) name += " [" + brush.bitmapFile + "]";
    DrawPanelText(surface_, name, 54, y + 4, 13, false, 0xFF000000);
  }
  if (dragging_ && Within(dragIndex_, Count()) && Within(hoverIndex_, Count())) {
    surface_.BlendAll(0xFFFFFFFF, 128);
    const int y = kRowH * hoverIndex_ - s;
    surface_.DrawRectFrame(0, y, w, kRowH, 0xFF0000FF, 255);
    surface_.DrawRectFrame(1, y + 1, w - 2, kRowH - 2, 0xFF0000FF, 255);
  }
  if (disabled) surface_.BlendAll(0xFFFFFFFF, 192);
}

// Positions hold for the brush count and surface width of this call. HitTest uses the stored grid
// with the current count, so after the list changes, Render or UpdateScrollBar must run before the
// mouse is handled.
void CMangaBrushListView::Layout() {
  grid_ = LayoutGrid(Count(), kCellW, surface_.Width(), kCellH);
  // The grid's row count is one more than its row ends, and a row also ends
  // after a last cell that fills it, so an exactly filled grid scrolls one
  // empty row further; an empty one still has its row.
  if (Count() == 0)
    grid_.rows = 1;
  else if (grid_.x.back() + 2 * kCellW >= surface_.Width())
    ++grid_.rows;
}

void CMangaBrushListView::Render(bool disabled) {
  Layout();
  surface_.FillChecker(0xFFFFFFFF, 0xFFE8E8E8, 8);  // 4-pixel squares
  if (mode_ == 0)
    DrawGrid(disabled);
  else
    DrawList(disabled);
}

void CMangaBrushListView::Draw(CWindowSurface& window, bool disabled) {
  Render(disabled);
  // Placed at top_, the same offset HitTest subtracts from the mouse position.
  surface_.DrawToWindowAt(window, 0, top_);
}

void CMangaBrushListView::UpdateScrollBar() {
  // Done even without a scroll bar, since grid hit tests need the cells.
  Layout();
  if (!scrollBar_) return;
  if (mode_ == 0)
    SetupScrollBar(*scrollBar_, grid_.rows, kCellH, surface_.Height());
  else
    SetupScrollBar(*scrollBar_, Count(), kRowH, surface_.Height());
  // Comes after the new range is set, as a shorter list or a taller panel can leave the old
  // position past the end.
  ClampScrollBarPosition(*scrollBar_);
}

void CMangaBrushListView::Resize(int w, int h, int previewW, int previewH) {
  surface_.Resize(w, h);
  preview_.Resize(previewW, previewH);
  // Must follow the resize of the surface, whose width and height it reads.
  UpdateScrollBar();
}

void CMangaBrushListView::RenderPreview() {
  if (!previewEnabled_) return;
  // With no valid selection DrawPreview is given a null brush, and the frame is still drawn.
  CBrushInfo* brush =
      Within(selectedIndex_, Count()) ? &(*brushes_)[size_t(selectedIndex_)] : nullptr;
  CMangaBrush::DrawPreview(brush, preview_, seed_, true);
  preview_.DrawRectFrame(0, 0, preview_.Width(), preview_.Height(), 0xFF000000, 128);
}

void CMangaBrushListView::Select(int index) {
  // Cleared before the check, so an index out of range deselects; the preview then keeps its last
  // picture.
  hoverIndex_ = selectedIndex_ = -1;
  if (!Within(index, Count())) return;
  selectedIndex_ = index;
  RenderPreview();
}

// -1 clears the hover; any other index outside the list is ignored and the old hover stays.
void CMangaBrushListView::SetHover(int index) {
  if (index == -1 || Within(index, Count())) hoverIndex_ = index;
}

int CMangaBrushListView::HitTest(int x, int y) const {
  const int gy = GetScroll() + y - top_;
  if (mode_ == 0) return HitGrid(grid_, kCellW, Count(), x, gy, kCellH);
  // Needed before the division, which rounds toward zero: a small negative gy would otherwise
  // count as row 0.
  if (gy < 0) return -1;
  const int index = gy / kRowH;
  return Within(index, Count()) ? index : -1;
}

TBrushListResult CMangaBrushListView::MouseDown(int x, int y, int button) {
  const int i = HitTest(x, y);
  if (i == -1) return {};
  // Pressing the brush already selected returns an empty result, so the caller sees no change.
  // Button 1 starts a drag without selecting.
  if (button == 0 && i != selectedIndex_) {
    Select(i);
    return {1, i};
  }
  if (button == 1) {
    dragging_ = true;
    dragIndex_ = i;
  }
  return {};
}

TBrushListResult CMangaBrushListView::MouseMove(int x, int y, int) {
  mouseX_ = x;
  mouseY_ = y;
  // Also the drop target: MouseUp ignores its own coordinates and uses this index, -1 when the
  // pointer is over no brush.
  hoverIndex_ = HitTest(x, y);
  return {};
}

TBrushListResult CMangaBrushListView::MouseUp(int, int, int) {
  TBrushListResult result;
  if (dragging_ && Within(dragIndex_, Count()) && Within(hoverIndex_, Count()) &&
      dragIndex_ != hoverIndex_) {
    // Copied because Select resets hoverIndex_ before the result is built.
    const int target = hoverIndex_;
    MoveEntry(*brushes_, dragIndex_, target);
    Select(target);
    result = {1, target};
  }
  // Ends the drag whether or not anything moved, whichever button was released.
  dragging_ = false;
  dragIndex_ = -1;
  return result;
}

}  // namespace gesk
