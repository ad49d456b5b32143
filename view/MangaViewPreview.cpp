// The canvas view's filter preview: copies of the current layer at the
// view's mip level that a filter dialog processes in place.

#include <algorithm>
#include <cstring>

#include "base/Parallel.h"
#include "document/MangaEngine.h"
#include "image/BlitClip.h"
#include "image/NumericHelpers.h"
#include "image/TileBlit.h"
#include "view/MangaView.h"

namespace gesk {

namespace {

// The rect at mip scale s of the layer whose offset is (ox, oy), widened by
// a tile so that the reduced edge pixels are covered.
NRECT ToPreviewLevel(const NRECT& r, int ox, int oy, double s) {
  return NRECT(TruncToInt32Saturated((double(r.x) - ox) * s),
               TruncToInt32Saturated((double(r.y) - oy) * s),
               TruncToInt32Saturated((double(r.width) + 128) * s),
               TruncToInt32Saturated((double(r.height) + 128) * s));
}

// A copy of rect r of the level into the emptied preview tile, at the same
// place.
template <class TTile, class TParam>
void CopyLevel(TTile& preview, TTile* level, const NRECT& r) {
  if (!level) return;
  preview.Resize(level->Width(), level->Height());
  TParam param;
  param.kind = 2;
  BlitRect(preview, param, r.x, r.y, *level, r.x, r.y, r.width, r.height);
}

// Whether rows [y0, y1) of a tile hold a byte other than 0 in the n bytes
// from bx.
template <class Depth, class TImage>
bool HoldsData(const TImage& tile, int y0, int y1, int bx, int n) {
  for (int y = y0; y < y1; ++y) {
    const uint8_t* p = Depth::Row(tile, y) + bx;
    if (std::any_of(p, p + n, [](uint8_t b) { return b != 0; })) return true;
  }
  return false;
}

// CopyLevel for 8- and 32-bit levels that keeps the preview's tiles from
// the last call: each cell under r takes the level's tile (zeros outside r
// and the image) when its part under r holds data, the others are freed. The same pixels as the
// blit into an emptied preview, without allocating and clearing every tile again on each step of a
// live preview.
template <class TTile>
void CopyLevelReusing(TTile& preview, TTile* level, const NRECT& r) {
  if (!level) return;
  if (preview.Width() != level->Width() || preview.Height() != level->Height())
    preview.Resize(level->Width(), level->Height());
  int x = r.x, y = r.y, w = r.width, h = r.height;
  if (!NormalizeClipRect(level->Width(), level->Height(), x, y, w, h)) {
    preview.FreeAllTiles();
    return;
  }
  using Depth = typename TTile::Depth;
  constexpr int kSide = TTile::kTileSide;
  constexpr int kPixelBytes = TTile::kTileRowBytes / kSide;
  const int cols = preview.TileCols();
  ParallelFor(0, preview.TileRows(), 1, [&](int row0, int row1) {
    for (int row = row0; row < row1; ++row)
      for (int c = 0; c < cols; ++c) {
        const int x0 = std::max(x, c * kSide), x1 = std::min(x + w, (c + 1) * kSide);
        const int y0 = std::max(y, row * kSide), y1 = std::min(y + h, (row + 1) * kSide);
        const auto* source = level->TileSlot(c, row);
        if (x0 >= x1 || y0 >= y1 || source == nullptr) {
          preview.FreeTile(c, row);
          continue;
        }
        const int bx = (x0 - c * kSide) * kPixelBytes, n = (x1 - x0) * kPixelBytes;
        // As the blit, a cell whose copied part is all zeros gets no tile:
        // some filters treat a missing tile otherwise than a tile of zeros.
        if (!HoldsData<Depth>(*source, y0 - row * kSide, y1 - row * kSide, bx, n)) {
          preview.FreeTile(c, row);
          continue;
        }
        auto* tile = preview.GetOrCreateTileForOverwrite(c, row);
        if (x1 - x0 == kSide && y1 - y0 == kSide) {
          Depth::Copy(*tile, *source);
          continue;
        }
        Depth::Fill(*tile, 0);
        for (int ty = y0 - row * kSide; ty < y1 - row * kSide; ++ty)
          std::memcpy(Depth::Row(*tile, ty) + bx, Depth::Row(*source, ty) + bx, size_t(n));
      }
  });
}

}  // namespace

NRECT CMangaView::GetVisibleCanvasRect() const {
  double x0, y0;
  info_->ScreenToCanvas(0, 0, x0, y0);
  const double z = info_->GetScale();
  int64_t x = TruncToInt32Saturated(x0), y = TruncToInt32Saturated(y0);
  int64_t w = TruncToInt32Saturated(viewWidth_ / z), h = TruncToInt32Saturated(viewHeight_ / z);
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  // A canvas lying wholly right of or below the view shows nothing of it.
  w = std::clamp<int64_t>(w, 0, GetCanvasWidth());
  h = std::clamp<int64_t>(h, 0, GetCanvasHeight());
  return NRECT(int32_t(x), int32_t(y), int32_t(w), int32_t(h));
}

NRECT CMangaView::GetPreviewRect() {
  double s;
  const int level = ViewLevel(s);
  const CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  const NRECT r = ToPreviewLevel(GetVisibleCanvasRect(), layer ? layer->GetOffsetX() : 0,
                                 layer ? layer->GetOffsetY() : 0, s);
  CMangaSelect* selection = engine_ ? engine_->GetCurrentSelection() : nullptr;
  previewMask_ = selection ? selection->GetMipmap().GetLevel(level) : nullptr;
  previewScale_ = s;
  return r;
}

NRECT CMangaView::GetPreviewSelectionRect() const {
  double s;
  ViewLevel(s);
  NRECT r = GetVisibleCanvasRect();
  const CMangaSelect* selection = engine_ ? engine_->GetCurrentSelection() : nullptr;
  if (selection && selection->GetMask().HasAnyTile())
    r.Intersect(r, selection->GetMask().GetTileBounds());
  const CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  return ToPreviewLevel(r, layer ? layer->GetOffsetX() : 0, layer ? layer->GetOffsetY() : 0, s);
}

void CMangaView::BeginPreview() {
  previewing_ = 1;
  NRECT r = GetPreviewRect();
  r.Inflate(32, 32);
  CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  if (!layer) return;
  double s;
  const int level = ViewLevel(s);
  switch (layer->GetType()) {
    case kLayer32:
      CopyLevelReusing(preview32_, layer->GetMipmap32().GetLevel(level), r);
      break;
    case kLayer8:
      CopyLevelReusing(preview8_, layer->GetMipmap8().GetLevel(level), r);
      break;
    case kLayer1:
      if (level >= 1) {
        CopyLevelReusing(preview8_, layer->GetMipmap1().GetLevel8(level), r);
      } else {
        CopyLevel<CImageTile1, TBltParam1>(preview1_, layer->GetMipmap1().GetBase(), r);
      }
      break;
    default:
      break;
  }
}

void CMangaView::EndPreview() {
  previewing_ = 0;
  previewMask_ = nullptr;
  preview32_.FreeAllTiles();
  preview8_.FreeAllTiles();
  preview1_.FreeAllTiles();
}

void CMangaView::GetLayerOffsetAtViewLevel(int& x, int& y) const {
  double s;
  ViewLevel(s);
  const CMangaLayer* layer = engine_ ? engine_->GetCurrentLayer() : nullptr;
  x = layer ? TruncToInt32Saturated(layer->GetOffsetX() * s) : 0;
  y = layer ? TruncToInt32Saturated(layer->GetOffsetY() * s) : 0;
}

}  // namespace gesk
