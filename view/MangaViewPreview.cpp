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
// the last call: each cell under r takes the level's pixels (zeros outside r
// and the image) when its part under r holds data, the others are freed. The
// same pixels as the blit into an emptied preview, without allocating and
// clearing every tile again on each step of a live preview. A level may
// have tiles half as large as the preview's, kPer x kPer of them to a cell.
template <class TTile, class TLevel>
void CopyLevelReusing(TTile& preview, TLevel* level, const NRECT& r) {
  if (!level) return;
  if (preview.Width() != level->Width() || preview.Height() != level->Height())
    preview.Resize(level->Width(), level->Height());
  int x = r.x, y = r.y, w = r.width, h = r.height;
  if (!NormalizeClipRect(level->Width(), level->Height(), x, y, w, h)) {
    preview.FreeAllTiles();
    return;
  }
  using Depth = typename TTile::Depth;
  constexpr int kSide = TTile::kTileSide, kSrcSide = TLevel::kTileSide;
  constexpr int kPer = kSide / kSrcSide;
  static_assert(kPer * kSrcSide == kSide);
  constexpr int kPixelBytes = TTile::kTileRowBytes / kSide;
  const int cols = preview.TileCols();
  // The part of source tile (sc, sr) under r: [x0, x1) x [y0, y1) in level
  // pixels, and the tile; false when there is none.
  struct TPart {
    const typename TLevel::Image* source;
    int x0, x1, y0, y1;
  };
  const auto partOf = [&](int sc, int sr, TPart& part) {
    part.x0 = std::max(x, sc * kSrcSide), part.x1 = std::min(x + w, (sc + 1) * kSrcSide);
    part.y0 = std::max(y, sr * kSrcSide), part.y1 = std::min(y + h, (sr + 1) * kSrcSide);
    part.source = level->GetTile(sc, sr);
    return part.x0 < part.x1 && part.y0 < part.y1 && part.source != nullptr;
  };
  ParallelFor(0, preview.TileRows(), 1, [&](int row0, int row1) {
    for (int row = row0; row < row1; ++row)
      for (int c = 0; c < cols; ++c) {
        TPart parts[kPer * kPer];
        bool has[kPer * kPer] = {};
        bool any = false;
        for (int q = 0; q < kPer * kPer; ++q) {
          TPart& p = parts[q];
          if (!partOf(kPer * c + q % kPer, kPer * row + q / kPer, p)) continue;
          const int sx = (q % kPer) * kSrcSide, sy = (q / kPer) * kSrcSide;
          // As the blit, a cell whose copied part is all zeros gets no tile:
          // some filters treat a missing tile otherwise than a tile of zeros.
          has[q] =
              HoldsData<Depth>(*p.source, p.y0 - row * kSide - sy, p.y1 - row * kSide - sy,
                               (p.x0 - c * kSide - sx) * kPixelBytes, (p.x1 - p.x0) * kPixelBytes);
          any |= has[q];
        }
        if (!any) {
          preview.FreeTile(c, row);
          continue;
        }
        auto* tile = preview.GetOrCreateTileForOverwrite(c, row);
        const TPart& first = parts[0];
        if (kPer == 1 && first.x1 - first.x0 == kSide && first.y1 - first.y0 == kSide) {
          Depth::Copy(*tile, *first.source);
          continue;
        }
        Depth::Fill(*tile, 0);
        for (int q = 0; q < kPer * kPer; ++q) {
          if (!has[q]) continue;
          const TPart& p = parts[q];
          const int sx = (q % kPer) * kSrcSide, sy = (q / kPer) * kSrcSide;
          const int bx = (p.x0 - c * kSide) * kPixelBytes, n = (p.x1 - p.x0) * kPixelBytes;
          for (int ty = p.y0 - row * kSide; ty < p.y1 - row * kSide; ++ty)
            std::memcpy(Depth::Row(*tile, ty) + bx,
                        Depth::Row(*p.source, ty - sy) + bx - sx * kPixelBytes, size_t(n));
        }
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
      layer->GetMipmap32().VisitLevel(level, [&](auto& l) { CopyLevelReusing(preview32_, &l, r); });
      break;
    case kLayer8:
      layer->GetMipmap8().VisitLevel(level, [&](auto& l) { CopyLevelReusing(preview8_, &l, r); });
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
