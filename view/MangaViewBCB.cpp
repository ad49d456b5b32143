#include "view/MangaViewBCB.h"

#include "image/NumericHelpers.h"

namespace gesk {

namespace {

constexpr int kLargeChange = 32;
constexpr int kSmallChange = 16;

void SetRange(CScrollBar& bar, int page, int canvas, double zoom) {
  bar.SetPage(page);
  bar.SetLargeChange(kLargeChange);
  bar.SetSmallChange(kSmallChange);
  bar.SetMaximum(TruncToInt32Saturated(canvas * zoom + 2.0 * page));
}

// view + canvas x zoom / 2 - scroll - view / 2, the halves of the view
// whole pixels.
double BarPosition(int view, int canvas, double zoom, double scroll) {
  return view + canvas * zoom / 2 - scroll - view / 2;
}

}  // namespace

void CMangaViewBCB::SetScrollBars(CScrollBar* horizontal, CScrollBar* vertical) {
  horizontal_ = horizontal;
  vertical_ = vertical;
}

void CMangaViewBCB::UpdateScrollRange() {
  if (!horizontal_ || !vertical_) return;
  const double zoom = info_->GetScale();
  SetRange(*horizontal_, viewWidth_, GetCanvasWidth(), zoom);
  SetRange(*vertical_, viewHeight_, GetCanvasHeight(), zoom);
  UpdateScrollPosition();
  // The window creates its bars disabled: they take the user's clicks once
  // there is a range.
  for (CScrollBar* bar : {horizontal_, vertical_}) {
    if (!bar->Visible()) bar->SetVisible(true);
    if (!bar->Enabled()) bar->SetEnabled(true);
  }
}

void CMangaViewBCB::UpdateScrollPosition() {
  if (!horizontal_ || !vertical_) return;
  const double zoom = info_->GetScale();
  const int x =
      TruncToInt32Saturated(BarPosition(viewWidth_, GetCanvasWidth(), zoom, info_->GetScrollX()));
  const int y =
      TruncToInt32Saturated(BarPosition(viewHeight_, GetCanvasHeight(), zoom, info_->GetScrollY()));
  if (horizontal_->Position() != x) horizontal_->SetPosition(x);
  if (vertical_->Position() != y) vertical_->SetPosition(y);
}

// The redraw that follows draws the vector layers' caches for the new
// place.
void CMangaViewBCB::ScrollFromBars() {
  if (!horizontal_ || !vertical_) return;
  const double zoom = info_->GetScale();
  // BarPosition solved for the scroll.
  info_->SetScroll(BarPosition(viewWidth_, GetCanvasWidth(), zoom, horizontal_->Position()),
                   BarPosition(viewHeight_, GetCanvasHeight(), zoom, vertical_->Position()));
}

}  // namespace gesk
