// The brush panel's pattern list and its tiled preview.
#include "view/panels/MangaTextureView.h"

#include "base/ScrollBarSetup.h"
#include "base/TextConvert.h"
#include "image/BltParam.h"
#include "image/WindowSurface.h"
#include "text/TextRender.h"
#include "text/TextTarget.h"
#include "view/panels/TileImage.h"

namespace gesk {

namespace {

// Shows the brush panel's patterns as a grid or a list, tracks the hovered and selected entry, and
// tiles the selected pattern's loop image into a separate preview. Render and UpdateScrollBar both
// run Layout first, so grid_ follows the current entry count, mode and width; the hit test relies
// on that result. The pattern vector is only pointed to, and indices are checked against its
// present size. Setup comes first, then Resize, which sizes both images and sets the scroll range.
constexpr uint32_t kCheckerLight = 0xFFE8E8E8;
// Icon size and list row height in one; the small grid's 25 in Cell has to match it.
constexpr int kIcon = 25;

bool Within(int index, int count) { return index >= 0 && index < count; }

// Pattern entries hold images, which copy only through CopyFrom.
void AssignTexture(CTextureInfo& to, const CTextureInfo& from) {
  to.name = from.name;
  to.path = from.path;
  to.thumbnail.CopyFrom(from.thumbnail);
  to.loopImage.CopyFrom(from.loopImage);
  to.listIcon.CopyFrom(from.listIcon);
  to.loopIcon.CopyFrom(from.loopIcon);
}

// Moves the entry at `from` to `to`, the entries between shifting by one.
void MoveTexture(std::vector<CTextureInfo>& list, int from, int to) {
  // The copy is needed because the first step overwrites this entry. Moving 0 to 2 in A B C D
  // gives B C C D after the loop, and writing the copy at 2 gives B C A D. Both indices must be
  // inside the list.
  const CTextureInfo moved(list[size_t(from)]);
  const int step = from < to ? 1 : -1;
  for (int i = from; i != to; i += step) AssignTexture(list[size_t(i)], list[size_t(i + step)]);
  AssignTexture(list[size_t(to)], moved);
}

}  // namespace

void MakeTextureThumbnails(CTextureInfo& entry) {
  entry.listIcon.Resize(kIcon, kIcon);
  entry.listIcon.StretchFromImage(entry.thumbnail, 1, nullptr);
  // The fixed canvas keeps every loop icon at the same scale, a quarter: a 40 x 40 loop image
  // fills only the top-left 10 x 10 of its icon.
  CImage32 corner(100, 100);
  corner.Fill(0);
  corner.CopyImage(0, 0, entry.loopImage);
  entry.loopIcon.Resize(kIcon, kIcon);
  entry.loopIcon.StretchFromImage(corner, 1, nullptr);
}

void CMangaTextureView::Setup(CScrollBar* bar, int offsetY, std::vector<CTextureInfo>* textures) {
  scrollBar_ = bar;
  offsetY_ = offsetY;
  textures_ = textures;
}

int CMangaTextureView::GetScrollPos() const { return scrollBar_ ? scrollBar_->Position() : 0; }

void CMangaTextureView::SetMode(int mode) {
  // Only the mode changes here. grid_ and the scroll range still describe the former mode until
  // UpdateScrollBar runs.
  if (mode >= 0 && mode <= 2) mode_ = mode;
}

void CMangaTextureView::Select(int index) {
  // Selecting also ends a drag and clears the hover mark, and an index outside the list means no
  // selection. MouseMove sets the hover again.
  dragging_ = false;
  hoverIndex_ = -1;
  selectedIndex_ = Within(index, Count()) ? index : -1;
}

void CMangaTextureView::SetHover(int index) {
  if (index == -1 || Within(index, Count())) hoverIndex_ = index;
}

void CMangaTextureView::Layout() {
  // The small grid wraps once x + 50 reaches the width, as the large one
  // does at x + 100: twice the cell either way.
  grid_ = LayoutGrid(Count(), Cell(), image_.Width());
}

void CMangaTextureView::RenderGrid() {
  const int cell = Cell();
  const int scroll = GetScrollPos();
  for (int i = 0; i < Count(); ++i) {
    const int x = grid_.x[size_t(i)], y = grid_.y[size_t(i)] - scroll;
    // The extra pixel accounts for the small grid's frames, which are one pixel taller than the
    // cell.
    if (y + cell + 1 <= 0 || y >= image_.Height()) continue;
    const CTextureInfo& entry = (*textures_)[size_t(i)];
    const CImage32& picture = mode_ == 0 ? entry.thumbnail : entry.loopIcon;
    FillCheckerCells(image_, x, y, picture.Width(), picture.Height(), 0xFFFFFFFF, 0xFFE0E0E0, 6);
    TBltParam32 over;
    over.kind = 6;
    image_.BlitImage(over, x, y, picture);
    if (mode_ == 2) image_.DrawRectFrame(x, y, cell + 1, cell + 1, 0xFF000000, 128);
  }
  // Marks are drawn after all the pictures, so that no neighbouring cell covers them. The
  // selection comes last and lies over the hover mark when both fall on one entry.
  auto mark = [&](int i, bool selected) {
    const int x = grid_.x[size_t(i)], y = grid_.y[size_t(i)] - scroll;
    if (!selected) {
      image_.DrawRectFrame(x, y, cell, cell, 0xFFFF0000, 128);
      return;
    }
    image_.DrawRectFrame(x, y, cell, cell, 0xFFFF0000, 196);
    image_.DrawRectFrame(x + 1, y + 1, cell - 2, cell - 2, 0xFFFF0000, 196);
  };
  if (Within(hoverIndex_, Count())) mark(hoverIndex_, false);
  if (Within(selectedIndex_, Count())) mark(selectedIndex_, true);
}

void CMangaTextureView::RenderList() {
  const int scroll = GetScrollPos();
  const int w = image_.Width();
  CTextTarget dc(image_);
  CTextRender text;
  text.SetHeight(13);
  text.SetColors(0xFF000000, 0xFFFFFFFF);
  for (int i = 0; i < Count(); ++i) {
    const int y = kIcon * i - scroll;
    if (y + kIcon + 1 <= 0 || y >= image_.Height()) continue;
    const CTextureInfo& entry = (*textures_)[size_t(i)];
    image_.FillRect(0, y, w, kIcon, 0xFFFFFFFF);
    // Selection wins over hover, so a row is never tinted twice.
    if (i == selectedIndex_)
      image_.BlendRect(0, y, w, kIcon, 0xFF0000FF, 48);
    else if (i == hoverIndex_)
      image_.BlendRect(0, y, w, kIcon, 0xFFFF0000, 12);
    TBltParam32 over;
    over.kind = 6;
    image_.BlitImage(over, 0, y, entry.listIcon);
    image_.BlitImage(over, 27, y, entry.loopIcon);
    image_.DrawRectFrame(27, y, kIcon, kIcon, 0xFF000000, 128);
    text.SetBold(i == selectedIndex_);
    NRECT rect;
    // The name is the file's, in the file system's UTF-8.
    text.DrawString(dc, Utf8ToSjis(entry.name), 60, y + 4, rect, true);
    // The frame is one pixel taller than the row, so row 0 reaches y = 25, where row 1 begins.
    // Neighbours share that line, and the last row still gets a bottom edge.
    image_.DrawRectFrame(0, y, w, kIcon + 1, 0xFF808080, 255);
  }
}

void CMangaTextureView::Render() {
  Layout();
  FillCheckerCells(image_, 0, 0, image_.Width(), image_.Height(), 0xFFFFFFFF, kCheckerLight, 5);
  if (mode_ == 1)
    RenderList();
  else
    RenderGrid();
}

void CMangaTextureView::Draw(CWindowSurface& window) {
  Render();
  image_.DrawToWindowAt(window, 0, offsetY_);
}

void CMangaTextureView::UpdateScrollBar() {
  // The layout is refreshed even without a scroll bar, because the hit test needs it too.
  Layout();
  if (!scrollBar_) return;
  const int h = image_.Height();
  // The list has one row per entry, while the grids have only as many rows as the layout wrapped
  // into.
  if (mode_ == 1)
    SetupScrollBar(*scrollBar_, Count(), kIcon, h);
  else
    SetupScrollBar(*scrollBar_, grid_.rows, Cell(), h);
  ClampScrollBarPosition(*scrollBar_);
}

void CMangaTextureView::DrawPreview() {
  // The list may have shrunk since the selection was made; a stale index is dropped here for good,
  // not just skipped.
  if (selectedIndex_ >= Count()) selectedIndex_ = -1;
  FillCheckerCells(preview_, 0, 0, preview_.Width(), preview_.Height(), 0xFFFFFFFF, kCheckerLight,
                   5);
  if (Within(selectedIndex_, Count()))
    TileImage32(preview_, (*textures_)[size_t(selectedIndex_)].loopImage);
  preview_.DrawRectFrame(0, 0, preview_.Width(), preview_.Height(), 0xFF000000, 128);
}

void CMangaTextureView::Resize(int w, int h, int previewW, int previewH) {
  image_.Resize(w, h);
  preview_.Resize(previewW, previewH);
  DrawPreview();
  // This comes after the image's resize, since the layout reads its width and the scroll range its
  // height.
  UpdateScrollBar();
}

int CMangaTextureView::HitTest(int x, int y) const {
  const int gy = GetScrollPos() + y - offsetY_;
  if (mode_ == 1) {
    // Integer division rounds towards zero, so without this test a point 10 pixels above the list
    // would give -10 / 25 = 0 and hit the first row.
    if (gy < 0) return -1;
    const int index = gy / kIcon;
    return Within(index, Count()) ? index : -1;
  }
  return HitGrid(grid_, Cell(), Count(), x, gy);
}

TTextureResult CMangaTextureView::MouseDown(int x, int y, bool skip) {
  TTextureResult result;
  const int i = HitTest(x, y);
  if (!Within(i, Count()) || skip) return result;
  // Pressing the selected entry again is reported apart and changes nothing, so the caller can
  // tell it from a new choice.
  if (i == selectedIndex_) {
    result.action = 2;
    return result;
  }
  result = {1, i};
  Select(i);
  return result;
}

void CMangaTextureView::MouseMove(int x, int y) {
  mouseX_ = x;
  mouseY_ = y;
  hoverIndex_ = HitTest(x, y);
}

TTextureResult CMangaTextureView::MouseUp() {
  TTextureResult result;
  if (dragging_ && Within(dragSource_, Count()) && Within(hoverIndex_, Count()) &&
      dragSource_ != hoverIndex_) {
    const int target = hoverIndex_;
    MoveTexture(*textures_, dragSource_, target);
    Select(target);
    result = {1, target};
  }
  dragging_ = false;
  dragSource_ = -1;
  return result;
}

}  // namespace gesk
