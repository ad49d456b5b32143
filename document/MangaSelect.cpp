/*
 * Holds an 8-bit selection mask together with what is derived from it: reduced levels, a small
 * preview and an outline. The mask is edited from outside through GetMask, so whoever changes it
 * must then call the matching refresh: RefreshRect for a part, RebuildCaches for the whole,
 * ClearCaches or FillCaches for a uniform mask. These also note the change in changes_, but leave
 * the outline alone; in this class Resample and CropToRect rebuild it.
 */
#include "document/MangaSelect.h"

#include "base/SysHelpers.h"
#include "document/LayerStretch.h"
#include "document/PyramidLevels.h"
#include "image/BltParam.h"
#include "image/RectHelpers.h"
#include "image/TileBlit.h"

namespace gesk {

CMangaSelect::CMangaSelect() { mipmap_.SetSource(&mask_); }

void CMangaSelect::MarkChanged() {
  changes_.NoteAll();
  changed_ = 1;
  changeTick_ = GetTickMs();
}

void CMangaSelect::Clear() {
  changes_.NoteAll();
  mask_.FreeAllTiles();
  FreeLevels(mipmap_);
  outline_.Clear();
  shapeKind_ = kShapeNone;
}

void CMangaSelect::ResizePreview() {
  NRECT fit;
  FitAspectRect(kPreviewBox, kPreviewBox, mask_.Width(), mask_.Height(), fit);
  preview_.Resize(fit.width, fit.height);
}

void CMangaSelect::RenderPreview() { RenderPreviewRect(0, 0, mask_.Width(), mask_.Height()); }

void CMangaSelect::RenderPreviewRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  StretchImageRegion8(preview_, mask_, NRECT(x, y, w, h), 0);
}

void CMangaSelect::RebuildCaches() {
  changes_.NoteAll();
  mipmap_.BuildAll();
  RenderPreview();
}

void CMangaSelect::RefreshRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  changes_.Note(GrownToTiles(x, y, w, h));
  const NRECT r = GrownToTiles(x, y, w, h);
  mipmap_.RefreshRect(r.x, r.y, r.width, r.height, kMipLevels);
  RenderPreviewRect(r.x, r.y, r.width, r.height);
}

// Levels and preview are built again inside the rect alone, which is right only if the mask is
// empty elsewhere. The journal is told of the whole mask, since pixels outside the rect may have
// been emptied.
void CMangaSelect::ResetRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  changes_.NoteAll();
  const NRECT r = GrownToTiles(x, y, w, h);
  FreeLevels(mipmap_);
  mipmap_.RefreshRect(r.x, r.y, r.width, r.height, kMipLevels);
  ClearPreview();
  RenderPreviewRect(r.x, r.y, r.width, r.height);
}

void CMangaSelect::ClearCaches() {
  changes_.NoteAll();
  FreeLevels(mipmap_);
  ClearPreview();
}

void CMangaSelect::FillCaches() {
  changes_.NoteAll();
  if (mipmap_.GetBase()) {
    for (int k = 0; k < kMipLevels; ++k)
      if (CImageTile8* level = mipmap_.GetReducedLevel(k)) level->FillAll(255);
  }
  preview_.Fill(255);
}

void CMangaSelect::Resample(int32_t w, int32_t h, TProgressCallback progress) {
  changes_.NoteAll();
  // The old pixels are copied first, as mask_ is both source and target; an empty mask just takes
  // the new size.
  if (mask_.HasAnyTile()) {
    CImageTile8 copy;
    copy.Assign(mask_);
    mask_.Resize(w, h);
    StretchTileRegion8(mask_, copy, copy.GetTileBounds(), 1, progress);
  } else {
    mask_.Resize(w, h);
  }
  mipmap_.SetSource(&mask_);
  RebuildCaches();
  outline_.Clear();
  outline_.Build(mask_);
}

void CMangaSelect::CropToRect(const NRECT& rect) {
  changes_.NoteAll();
  // A whole-canvas selection stays whole only when the new canvas lies
  // inside the old one; grown, it covers just the old part.
  if (shapeKind_ == kShapeAll && !NRECT(0, 0, mask_.Width(), mask_.Height()).ContainsRect(rect))
    shapeKind_ = kShapeOther;
  if (mask_.HasAnyTile()) {
    CImageTile8 copy;
    copy.Assign(mask_);
    mask_.Resize(rect.width, rect.height);
    TBltParam8 param;
    param.kind = 2;
    // Old pixel (rect.x, rect.y) lands on (0, 0): with a rect starting at (-10, 0), old pixel (0,
    // 0) goes to (10, 0).
    BlitFrom(mask_, param, -rect.x, -rect.y, copy);
  } else {
    mask_.Resize(rect.width, rect.height);
  }
  mipmap_.SetSource(&mask_);
  RebuildCaches();
  outline_.Clear();
  outline_.Build(mask_);
}

int64_t CMangaSelect::GetMemoryUse() const {
  return (mask_.CountTiles() + CountLevelTiles(mipmap_)) * 16384;
}

}  // namespace gesk
