#include "document/MangaVector.h"

#include <algorithm>
#include <cmath>

#include "document/MangaEngine.h"
#include "document/PyramidLevels.h"

namespace gesk {

void CMangaVector::CopyFrom(const CMangaVector& source, CMangaEngine* document) {
  document_ = document;
  prop_ = source.prop_;
  rect_ = source.rect_;
  points_ = source.points_;
  strokePoints_ = source.strokePoints_;
  bitmapDepth_ = source.bitmapDepth_;
  balloon_.Assign(source.balloon_);
  if (source.objects3D_) {
    objects3D_ = std::make_unique<CObjects3DList>();
    objects3D_->CopyFrom(*source.objects3D_);
  } else {
    objects3D_.reset();
  }
  scene_.GetCamera() = source.scene_.GetCamera();
  scene_.SetObjects(objects3D_.get());
  thumbnail32_.CopyFrom(source.thumbnail32_);
  thumbnail8_.CopyFrom(source.thumbnail8_);
  rotation_ = source.rotation_;
  pendingRotation_ = source.pendingRotation_;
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

void CMangaVector::Set3DScene(const std::string& name) {
  prop_.kind = 31;
  prop_.name = name;
  rect_ = NRECT(0, 0, 640, 480);
  objects3D_ = std::make_unique<CObjects3DList>();
  scene_.SetObjects(objects3D_.get());
}

int32_t CMangaVector::GetThumbnailBpp() const {
  const bool bitmapKind = prop_.kind == 11 || prop_.kind == 12;
  return bitmapKind && bitmapDepth_ != 32 ? 8 : 32;
}

void CMangaVector::TurnWithCanvas(TRemap map) {
  if (prop_.kind == 30 || !document_) return;
  const int32_t w = document_->GetWidth(), h = document_->GetHeight();
  const auto turned = [&](double x, double y) {
    switch (map) {
      case TRemap::kCW90:
        return CVector2<double>(h - y, x);
      case TRemap::kCCW90:
        return CVector2<double>(y, w - x);
      case TRemap::kMirrorX:
        return CVector2<double>(w - x, y);
      case TRemap::kMirrorY:
        return CVector2<double>(x, h - y);
      case TRemap::k180:
        break;
    }
    return CVector2<double>(w - x, h - y);
  };
  for (auto& p : points_) p = turned(p.x, p.y);
  // The rect's corners turn like points; its sides follow them.
  const CVector2<double> a = turned(rect_.x, rect_.y);
  const CVector2<double> c = turned(rect_.x + rect_.width, rect_.y + rect_.height);
  rect_ = NRECT(int32_t(std::min(a.x, c.x)), int32_t(std::min(a.y, c.y)),
                int32_t(std::fabs(c.x - a.x)), int32_t(std::fabs(c.y - a.y)));
  if (prop_.kind != 11) return;
  RemapTiles(tiles32_, map, nullptr);
  RemapTiles(tiles8_, map, nullptr);
  RemapTiles(tiles1_, map, nullptr);
  mipmap32_.SetSource(&tiles32_);
  mipmap8_.SetSource(&tiles8_);
  mipmap1_.SetSource(&tiles1_);
  mipmap32_.BuildAll();
  mipmap8_.BuildAll();
  mipmap1_.BuildLevels();
}

// Filled rectangles only; the other kinds draw nothing here.
void CMangaVector::Render(CImage32& target, const TVectorRenderParam& param) const {
  if (param.collectHandles) {
    const double x = rect_.x + param.moveOffsetX, y = rect_.y + param.moveOffsetY;
    const double w = rect_.width, h = rect_.height;
    handles_ = {{x, y},         {x + w / 2, y},     {x + w, y}, {x + w, y + h / 2},
                {x + w, y + h}, {x + w / 2, y + h}, {x, y + h}, {x, y + h / 2}};
  }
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

bool HasObjectsOnClipboard() { return false; }

}  // namespace gesk

namespace gesk {

void CMangaVector::SetRect(double x, double y, double w, double h) {
  prop_.kind = 1;
  rect_ = NRECT(int32_t(x), int32_t(y), int32_t(w), int32_t(h));
}

void CMangaVector::SetEllipse(double x, double y, double w, double h) {
  SetRect(x, y, w, h);
  prop_.kind = 3;
}

void CMangaVector::SetFrameRect(double x, double y, double w, double h, double width) {
  if (w < 0) x += w, w = -w;
  if (h < 0) y += h, h = -h;
  prop_.kind = 6;
  rect_ = NRECT(int32_t(x), int32_t(y), int32_t(w), int32_t(h));
  prop_.width = int32_t(width);
}

void CMangaVector::SetPolygon(const std::vector<CVector2<double>>& points, uint8_t round,
                              double roundRate) {
  prop_.kind = 2;
  points_ = points;
  prop_.round = round;
  prop_.roundRate = roundRate;
}

void CMangaVector::SetLine(const std::vector<CVector2<double>>& points, uint8_t round,
                           double roundRate, double width) {
  prop_.kind = 21;
  points_ = points;
  prop_.round = round;
  prop_.roundRate = roundRate;
  prop_.width = int32_t(width);
}

void CMangaVector::SetFramePath(const std::vector<CVector2<double>>& points, double width) {
  prop_.kind = 5;
  points_ = points;
  prop_.width = int32_t(width);
}

}  // namespace gesk
