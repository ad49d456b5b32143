#include "document/MangaVector.h"

#include <algorithm>
#include <cmath>

#include "document/PyramidLevels.h"
#include "image/ImageFlip.h"
#include "image/ImageRotate.h"

namespace gesk {

void CMangaVector::CopyFrom(const CMangaVector& source, CMangaEngine* document) {
  document_ = document;
  prop_ = source.prop_;
  rect_ = source.rect_;
  points_ = source.points_;
  rotation_ = source.rotation_;
  pendingRotation_ = source.pendingRotation_;
  balloon_ = source.balloon_;
  tiles32_.Assign(source.tiles32_);
  tiles8_.Assign(source.tiles8_);
  tiles1_.Assign(source.tiles1_);
  mipmap32_.SetSource(&tiles32_);
  mipmap8_.SetSource(&tiles8_);
  mipmap1_.SetSource(&tiles1_);
  AssignLevels(mipmap32_, source.mipmap32_);
  AssignLevels(mipmap8_, source.mipmap8_);
  AssignLevels(mipmap1_, source.mipmap1_);
}

void CMangaVector::Offset(int32_t dx, int32_t dy) {
  rect_.x += dx;
  rect_.y += dy;
  for (auto& p : points_) p.Add(dx, dy);
}

void CMangaVector::Scale(double sx, double sy, int32_t mode) {
  if (mode == 0) {
    rect_.x = int32_t(rect_.x * sx);
    rect_.y = int32_t(rect_.y * sy);
  }
  rect_.width = int32_t(rect_.width * sx);
  rect_.height = int32_t(rect_.height * sy);
  for (auto& p : points_) p.MulComponents(CVector2<double>(sx, sy));
}

void CMangaVector::RotateAbout(double angle, double cx, double cy) {
  if (!prop_.IsPathKind()) return;
  for (auto& p : points_) {
    CVector2<double> d(p.x - cx, p.y - cy);
    d.Rotate(angle);
    p = CVector2<double>(d.x + cx, d.y + cy);
  }
}

void CMangaVector::GetCentre(double& x, double& y) const {
  if (prop_.IsPathKind() && !points_.empty()) {
    double x0 = points_[0].x, x1 = x0, y0 = points_[0].y, y1 = y0;
    for (const auto& p : points_) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    x = (x0 + x1) * 0.5;
    y = (y0 + y1) * 0.5;
    return;
  }
  x = rect_.x + rect_.width * 0.5;
  y = rect_.y + rect_.height * 0.5;
}

void CMangaVector::TurnWithCanvas(TCanvasTurn turn, int32_t w, int32_t h) {
  if (prop_.kind == 30) return;
  const NRECT r = rect_;
  for (auto& p : points_) {
    switch (turn) {
      case TCanvasTurn::kCW90:
        p = CVector2<double>(h - p.y, p.x);
        break;
      case TCanvasTurn::kCCW90:
        p = CVector2<double>(p.y, w - p.x);
        break;
      case TCanvasTurn::kMirror:
        p.x = w - p.x;
        break;
      case TCanvasTurn::kFlip:
        p.y = h - p.y;
        break;
      case TCanvasTurn::k180:
        p = CVector2<double>(w - p.x, h - p.y);
        break;
    }
  }
  switch (turn) {
    case TCanvasTurn::kCW90:
      rect_ = NRECT(h - (r.y + r.height), r.x, r.height, r.width);
      break;
    case TCanvasTurn::kCCW90:
      rect_ = NRECT(r.y, w - (r.x + r.width), r.height, r.width);
      break;
    case TCanvasTurn::kMirror:
      rect_.x = w - (r.x + r.width);
      break;
    case TCanvasTurn::kFlip:
      rect_.y = h - (r.y + r.height);
      break;
    case TCanvasTurn::k180:
      rect_.x = w - (r.x + r.width);
      rect_.y = h - (r.y + r.height);
      break;
  }
  if (prop_.kind != 11) return;
  const auto turnTiles = [turn](auto& tiles, auto mirror, auto flip) {
    switch (turn) {
      case TCanvasTurn::kCW90:
        return RotateCW90(tiles, nullptr);
      case TCanvasTurn::kCCW90:
        return RotateCCW90(tiles, nullptr);
      case TCanvasTurn::kMirror:
        return mirror(tiles, nullptr);
      case TCanvasTurn::kFlip:
        return flip(tiles, nullptr);
      case TCanvasTurn::k180:
        return Rotate180(tiles, nullptr);
    }
  };
  turnTiles(tiles32_, FlipTileHorizontal32, FlipTileVertical32);
  turnTiles(tiles8_, FlipTileHorizontal8, FlipTileVertical8);
  turnTiles(tiles1_, FlipTileHorizontal1, FlipTileVertical1);
  mipmap32_.SetSource(&tiles32_);
  mipmap8_.SetSource(&tiles8_);
  mipmap1_.SetSource(&tiles1_);
  mipmap32_.BuildAll();
  mipmap8_.BuildAll();
  mipmap1_.BuildLevels();
}

void CMangaVector::RotateCanvasCW90(int32_t w, int32_t h) {
  TurnWithCanvas(TCanvasTurn::kCW90, w, h);
}
void CMangaVector::RotateCanvasCCW90(int32_t w, int32_t h) {
  TurnWithCanvas(TCanvasTurn::kCCW90, w, h);
}
void CMangaVector::MirrorCanvas(int32_t w, int32_t h) {
  TurnWithCanvas(TCanvasTurn::kMirror, w, h);
}
void CMangaVector::FlipCanvas(int32_t w, int32_t h) { TurnWithCanvas(TCanvasTurn::kFlip, w, h); }
void CMangaVector::RotateCanvas180(int32_t w, int32_t h) {
  TurnWithCanvas(TCanvasTurn::k180, w, h);
}

// Filled rectangles only; the other kinds draw nothing here.
void CMangaVector::Render(CImage32& target, const TVectorRenderParam& param) const {
  if (prop_.kind != 1) return;
  const double x0 = rect_.x * param.scaleX + param.offsetX;
  const double y0 = rect_.y * param.scaleY + param.offsetY;
  const double x1 = (rect_.x + rect_.width) * param.scaleX + param.offsetX;
  const double y1 = (rect_.y + rect_.height) * param.scaleY + param.offsetY;
  const int32_t left = std::max(0, int32_t(std::floor(x0)));
  const int32_t top = std::max(0, int32_t(std::floor(y0)));
  const int32_t right = std::min(target.Width(), int32_t(std::ceil(x1)));
  const int32_t bottom = std::min(target.Height(), int32_t(std::ceil(y1)));
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) target.BlendPixel(x, y, prop_.color, prop_.alpha);
}

}  // namespace gesk
