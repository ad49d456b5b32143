// The canvas view's floating pixels: what a move or a free transform lifts
// out of the current layer, and writing it back.

#include <algorithm>
#include <cmath>

#include "base/SysHelpers.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/NumericHelpers.h"
#include "image/TileBlit.h"
#include "platform/VirtualKeys.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// Lifts a rectangle of the current layer into a floating image of the layer's own pixel type, with
// an unmasked copy beside it as the saved source. BeginFloating serves moves and transforms alike,
// clearing the layer's pixels for a cut. EndMove then blends the floating image in at the rounded
// offset, while CancelFloating copies the saved source back after a cut. The box is held twice: in
// canvas coordinates for the selection mask and in store coordinates for the layer. The layer is
// looked up afresh at each step, so the same one must stay current from begin to end.
template <class TParam>
TParam Kind(int kind) {
  TParam param;
  param.kind = kind;
  return param;
}

// The w x h pixels of the layer's store at (x, y) into an emptied floating
// image of that size, and a copy of them into the saved source.
template <class TTile, class TParam>
void Lift(TTile& floating, TTile& source, TTile& layer, int x, int y, int w, int h) {
  floating.Resize(w, h);
  BlitRect(floating, Kind<TParam>(BltKind::kCopy), 0, 0, layer, x, y, w, h);
  // Taken before BeginFloating masks the floating image, so the source also keeps the pixels
  // outside the selection and a plain copy can put the whole rectangle back.
  source.Assign(floating);
}

// Round to the nearest whole pixel, halves up, held in the int range.
int RoundOffset(double v) { return TruncToInt32Saturated(std::floor(v + 0.5)); }

}  // namespace

void CMangaView::BeginFloating(bool cut, bool grow) {
  cut_ = cut;
  lifted_ = false;
  box_.Clear();
  boxOriginX_ = boxOriginY_ = 0;
  CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  if (!layer) return;
  const int ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
  CMangaSelect* selection = engine_->GetCurrentSelection();
  // A selection whose mask has no tiles counts as none, and the layer's whole content is lifted.
  CImageTile8* mask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;

  if (mask) {
    box_ = mask->GetContentRect();
  } else {
    VisitLayerTiles(*layer, [&](const auto& tiles) { box_ = tiles.GetContentRect(); });
    if (!box_.IsEmpty()) {
      box_.x = SaturateToInt32(int64_t(box_.x) + ox);
      box_.y = SaturateToInt32(int64_t(box_.y) + oy);
    }
  }
  // The box must grow before the origins below are derived from it, or the two would no longer
  // name the same pixels.
  if (grow) {
    box_.Inflate(1, 1);
    box_.AlignToGrid(2);
  }
  // Canvas to store coordinates: with a layer offset of 10, a box at canvas x 40 starts at store x
  // 30. The sums are made in 64 bits and saturated, so extreme offsets cannot wrap.
  boxOriginX_ = SaturateToInt32(int64_t(box_.x) - ox);
  boxOriginY_ = SaturateToInt32(int64_t(box_.y) - oy);
  const NRECT& b = box_;

  switch (layer->GetType()) {
    case kLayer32:
      Lift<CImageTile32, TBltParam32>(floating32_, source32_, layer->GetTile32(), boxOriginX_,
                                      boxOriginY_, b.width, b.height);
      if (mask)
        BlendTile8Rect(floating32_, Kind<TBltParam32>(BltKind::kEraseOutside), 0, 0, *mask, b.x,
                       b.y, b.width, b.height);
      // The levels are built after masking, so they show the selected pixels alone.
      floatingMip32_.SetSource(&floating32_);
      floatingMip32_.BuildAll();
      break;
    case kLayer8:
      Lift<CImageTile8, TBltParam8>(floating8_, source8_, layer->GetTile8(), boxOriginX_,
                                    boxOriginY_, b.width, b.height);
      if (mask)
        BlitRect(floating8_, Kind<TBltParam8>(BltKind::kSubtractInverse), 0, 0, *mask, b.x, b.y,
                 b.width, b.height);
      floatingMip8_.SetSource(&floating8_);
      floatingMip8_.BuildAll();
      break;
    case kLayer1:
      Lift<CImageTile1, TBltParam1>(floating1_, source1_, layer->GetTile1(), boxOriginX_,
                                    boxOriginY_, b.width, b.height);
      if (mask)
        PaintCoverageRect(floating1_, Kind<TBltParam1>(BltKind::kSubtractInverse), 0, 0, *mask, b.x,
                          b.y, b.width, b.height);
      floatingMip1_.SetSource(&floating1_);
      floatingMip1_.BuildLevels();
      break;
    default:
      return;
  }
  // A copy leaves lifted_ false, which tells CancelFloating that the layer has nothing to restore.
  if (cut) {
    lifted_ = true;
    ClearLifted(*layer, mask);
    layer->RefreshRect(boxOriginX_, boxOriginY_, b.width, b.height);
  }
}

// The mask is read at the canvas position and the tiles at the store position of the same box, so
// box_ and its origins must still be those BeginFloating set.
void CMangaView::ClearLifted(CMangaLayer& layer, CImageTile8* mask) {
  const NRECT& b = box_;
  if (b.IsEmpty()) return;
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    if (mask)
      D::EraseUnder(tiles, boxOriginX_, boxOriginY_, *mask, b.x, b.y, b.width, b.height);
    else
      D::ClearRect(tiles, boxOriginX_, boxOriginY_, b.width, b.height);
  });
}

void CMangaView::BeginMove(bool cut) {
  BeginFloating(cut, false);
  moving_ = 1;
  moveX_ = moveY_ = 0;
}

void CMangaView::MoveBy(double dx, double dy) {
  moveX_ += dx;
  moveY_ += dy;
}

double CMangaView::GetMoveOffsetX() const {
  // The comparison is strict, so equal distances keep both axes and give a diagonal. With Shift,
  // (30, 12) becomes (30, 0); the stored distances stay whole, and releasing Shift brings the 12
  // back.
  if (IsKeyDown(VK_SHIFT) && std::fabs(moveY_) > std::fabs(moveX_)) return 0;
  return moveX_;
}

double CMangaView::GetMoveOffsetY() const {
  if (IsKeyDown(VK_SHIFT) && std::fabs(moveX_) > std::fabs(moveY_)) return 0;
  return moveY_;
}

// The rect is in store coordinates. A cut changes both the hole and the new place, so it spreads
// both ways; a copy leaves the old place alone and is just shifted.
NRECT CMangaView::GetMoveChangedRect() const {
  // The offsets the move is written with: with Shift held the minor axis
  // does not move, and the rect must not follow it there.
  const double mx = GetMoveOffsetX(), my = GetMoveOffsetY();
  NRECT r(boxOriginX_, boxOriginY_, box_.width, box_.height);
  if (cut_) {
    r.Inflate(TruncToInt32Saturated(std::fabs(mx)), TruncToInt32Saturated(std::fabs(my)));
  } else {
    r.x = SaturateToInt32(int64_t(r.x) + TruncToInt32Saturated(mx));
    r.y = SaturateToInt32(int64_t(r.y) + TruncToInt32Saturated(my));
  }
  // Makes up for truncating above where EndMove rounds: an offset of 20.7 counts as 20 here but is
  // written at 21.
  r.Inflate(2, 2);
  return r;
}

void CMangaView::EndMove() {
  const int dx = RoundOffset(GetMoveOffsetX()), dy = RoundOffset(GetMoveOffsetY());
  CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  if (layer && (dx != 0 || dy != 0)) {
    if (cut_) {
      // Without a selection the whole box was lifted: it is cleared again
      // too, or the restored pixels would stay behind as a copy.
      CMangaSelect* selection = engine_->GetCurrentSelection();
      ClearLifted(*layer,
                  selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr);
    }
    const int x = SaturateToInt32(int64_t(boxOriginX_) + dx);
    const int y = SaturateToInt32(int64_t(boxOriginY_) + dy);
    // These kinds merge with what the layer already holds; a plain copy would also write the empty
    // parts of the floating image over it.
    switch (layer->GetType()) {
      case kLayer32:
        BlitRect(layer->GetTile32(), Kind<TBltParam32>(BltKind::kNormal), x, y, floating32_, 0, 0,
                 floating32_.Width(), floating32_.Height());
        break;
      case kLayer8:
        BlitRect(layer->GetTile8(), Kind<TBltParam8>(BltKind::kOr), x, y, floating8_, 0, 0,
                 floating8_.Width(), floating8_.Height());
        break;
      case kLayer1:
        BlitRect(layer->GetTile1(), Kind<TBltParam1>(BltKind::kOr), x, y, floating1_, 0, 0,
                 floating1_.Width(), floating1_.Height());
        break;
      default:
        break;
    }
  }
  FreeFloating();
  moving_ = 0;
}

// Starts from the exact identity values HasTransform compares with, so it reports false until one
// of them is changed.
void CMangaView::BeginTransform() {
  BeginFloating(true, true);
  transforming_ = 1;
  transformX_ = transformY_ = 0;
  transformAngle_ = 0;
  transformScaleX_ = transformScaleY_ = 1.0;
}

bool CMangaView::HasTransform() const {
  return transformX_ != 0 || transformY_ != 0 || transformAngle_ != 0 || transformScaleX_ != 1.0 ||
         transformScaleY_ != 1.0;
}

void CMangaView::SetTransformAngle(double angle) { transformAngle_ = WrapAngleOnce(angle); }

// Overwrites the full box, selected or not, and leaves lifted_ and the buffers as they are, so it
// can run more than once before FreeFloating.
void CMangaView::RestoreFloatingSource() {
  CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  if (!layer) return;
  const int w = box_.width, h = box_.height;
  switch (layer->GetType()) {
    case kLayer32:
      BlitRect(layer->GetTile32(), Kind<TBltParam32>(BltKind::kCopy), boxOriginX_, boxOriginY_,
               source32_, 0, 0, w, h);
      break;
    case kLayer8:
      BlitRect(layer->GetTile8(), Kind<TBltParam8>(BltKind::kCopy), boxOriginX_, boxOriginY_,
               source8_, 0, 0, w, h);
      break;
    case kLayer1:
      BlitRect(layer->GetTile1(), Kind<TBltParam1>(BltKind::kCopy), boxOriginX_, boxOriginY_,
               source1_, 0, 0, w, h);
      break;
    default:
      return;
  }
  layer->RefreshRect(boxOriginX_, boxOriginY_, w, h);
}

// Releases the buffers without writing the layer, so the transformed result has to be in place
// before this call.
void CMangaView::EndTransform() {
  FreeFloating();
  transforming_ = 0;
}

void CMangaView::CancelFloating() {
  // Must come before FreeFloating, which drops both the flag and the source pixels.
  if (lifted_) RestoreFloatingSource();
  FreeFloating();
  moving_ = 0;
  transforming_ = 0;
}

void CMangaView::FreeFloating() {
  // All three pixel types are freed whichever was used, so this needs no layer and can be called
  // with nothing floating.
  lifted_ = false;
  floating32_.FreeAllTiles();
  floating8_.FreeAllTiles();
  floating1_.FreeAllTiles();
  source32_.FreeAllTiles();
  source8_.FreeAllTiles();
  source1_.FreeAllTiles();
  // Binding again sizes the levels anew, without tiles.
  floatingMip32_.SetSource(&floating32_);
  floatingMip8_.SetSource(&floating8_);
  floatingMip1_.SetSource(&floating1_);
}

}  // namespace gesk
