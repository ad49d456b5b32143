/*
 * Keeps the zoom, scroll, angle and mirror of a view and does the arithmetic on them. Sizes and
 * zoom steps are read from the owner at each call, so the owner must outlive this object. Zoom
 * steps look up the current zoom in the table and store a neighbouring entry, while drags are
 * turned into scroll space before they are added.
 */
#include "view/MangaViewInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "image/Vector2.h"

namespace gesk {

namespace {

constexpr double kTurn = 2 * std::numbers::pi;

}  // namespace

const std::vector<double>& CMangaViewInfo::ZoomTable() const { return owner_->GetZoomTable(); }

void CMangaViewInfo::SetZoom(double zoom) {
  // std::clamp would let a NaN through, since its comparisons are all false.
  if (std::isnan(zoom)) return;
  const std::vector<double>& table = ZoomTable();
  if (!table.empty()) zoom = std::clamp(zoom, table.front(), table.back());
  zoom_ = zoom;
}

double CMangaViewInfo::FindZoomIndex(double zoom, int& index, bool& exact) const {
  const std::vector<double>& table = ZoomTable();
  index = 0;
  exact = false;
  // Relies on ascending entries: the last one below zoom wins.
  for (int i = 0; i < int(table.size()); ++i) {
    if (table[i] == zoom) {
      index = i;
      exact = true;
      break;
    }
    if (table[i] < zoom) index = i;
  }
  return GetZoomAt(index);
}

double CMangaViewInfo::GetZoomAt(int index) const {
  const std::vector<double>& table = ZoomTable();
  // With no table the zoom steps leave the zoom as it is, and the clamp below never gets an upper
  // bound of -1.
  if (table.empty()) return zoom_;
  return table[std::clamp(index, 0, int(table.size()) - 1)];
}

void CMangaViewInfo::ZoomIn() {
  int index;
  bool exact;
  FindZoomIndex(zoom_, index, exact);
  zoom_ = GetZoomAt(index + 1);
}

void CMangaViewInfo::ZoomOut() {
  int index;
  bool exact;
  FindZoomIndex(zoom_, index, exact);
  // With entries 0.5, 1, 2 and zoom 1.5, index is 1 and not exact, so entry 1 is already the
  // smaller step; from exactly 1 it goes to 0.5.
  zoom_ = GetZoomAt(exact ? index - 1 : index);
}

void CMangaViewInfo::ScreenToCanvas(double px, double py, double& x, double& y) const {
  // View 800, canvas 1000, zoom 2, no scroll: px 0 gives (0 - 400) / 2 + 500 = 300. The view half
  // is an integer division here and in CanvasToScreen, so the two stay inverse for odd sizes.
  x = (px - owner_->GetViewWidth() / 2 - scrollX_) / zoom_ + owner_->GetCanvasWidth() / 2.0;
  y = (py - owner_->GetViewHeight() / 2 - scrollY_) / zoom_ + owner_->GetCanvasHeight() / 2.0;
}

void CMangaViewInfo::CanvasToScreen(double x, double y, double& px, double& py) const {
  px = owner_->GetViewWidth() / 2 + scrollX_ + (x - owner_->GetCanvasWidth() / 2.0) * zoom_;
  py = owner_->GetViewHeight() / 2 + scrollY_ + (y - owner_->GetCanvasHeight() / 2.0) * zoom_;
}

void CMangaViewInfo::ScalePoint(double ox, double oy, double x, double y, double& px,
                                double& py) const {
  px = zoom_ * x + (ox < 0 ? ox : 0);
  py = zoom_ * y + (oy < 0 ? oy : 0);
}

void CMangaViewInfo::ScrollBy(double dx, double dy) {
  scrollX_ += dx;
  scrollY_ += dy;
}

void CMangaViewInfo::SetScroll(double x, double y) {
  scrollX_ = x;
  scrollY_ = y;
}

void CMangaViewInfo::SnapScrollToPixels() {
  if (zoom_ >= 1) return;
  scrollX_ = std::trunc(scrollX_);
  scrollY_ = std::trunc(scrollY_);
}

double WrapAngleOnce(double angle) {
  // Two separate steps: a tiny negative angle plus a turn rounds to a whole
  // turn, which the second step brings to 0.
  if (angle < 0) angle += kTurn;
  if (angle >= kTurn) angle -= kTurn;
  return angle;
}

void CMangaViewInfo::SetAngle(double angle) { angle_ = WrapAngleOnce(angle); }

void CMangaViewInfo::ScrollByScreenDelta(double dx, double dy) {
  // The mirror must come before the rotation: with one axis flipped, swapping them would turn the
  // drag the opposite way.
  Vector2d v(dx * mirrorX_, dy * mirrorY_);
  v.Rotate(angle_);
  ScrollBy(v.x, v.y);
}

bool CMangaViewInfo::IsRotatedOrMirrored() const {
  return angle_ != 0 || mirrorX_ != 1.0 || mirrorY_ != 1.0;
}

void CMangaViewInfo::GetMirror(double& mx, double& my) const {
  mx = mirrorX_;
  my = mirrorY_;
}

}  // namespace gesk
