#pragma once

#include <cstdint>

#include "base/Progress.h"
#include "document/Ants.h"
#include "document/ChangeJournal.h"
#include "image/Image8.h"
#include "image/ImageTile.h"
#include "image/Mipmap.h"
#include "image/NRect.h"

namespace gesk {

class CMangaEngine;

// One selection of a document: an 8-bit coverage mask over the canvas
// (0 unselected, 255 selected), its pyramid, a small preview, its shape
// kind and its marching-ants outline.
class CMangaSelect {
 public:
  // 0 nothing selected, 1 plain rectangle, 2 any other shape, 3 whole canvas.
  enum : int32_t { kShapeNone = 0, kShapeRect = 1, kShapeOther = 2, kShapeAll = 3 };
  static constexpr int32_t kPreviewBox = 50;

  CMangaSelect();
  CMangaSelect(const CMangaSelect&) = delete;
  CMangaSelect& operator=(const CMangaSelect&) = delete;

  CMangaEngine* GetDocument() const { return document_; }
  void SetDocument(CMangaEngine* document) { document_ = document; }
  CImageTile8& GetMask() { return mask_; }
  const CImageTile8& GetMask() const { return mask_; }
  CMangaMaskMipmap& GetMipmap() { return mipmap_; }
  CImage8& GetPreview() { return preview_; }
  CAnts<CImageTile8>& GetAnts() { return outline_; }
  int32_t GetShapeKind() const { return shapeKind_; }
  void SetShapeKind(int32_t kind) { shapeKind_ = kind; }
  bool IsChanged() const { return changed_ != 0; }
  void SetChanged(bool value) { changed_ = value ? 1 : 0; }
  uint32_t GetChangeTick() const { return changeTick_; }
  // Grows with every change of the mask its caches were told of; the
  // journal says where (a refreshed rect, else anywhere).
  uint64_t GetChangeCount() const { return changes_.Count(); }
  const CChangeJournal& GetChanges() const { return changes_; }
  void MarkChanged();

  // Empties the mask, its levels and the outline.
  void Clear();

  void ResizePreview();
  void RenderPreview();
  void RenderPreviewRect(int32_t x, int32_t y, int32_t w, int32_t h);
  void ClearPreview() { preview_.Fill(0); }

  void RebuildCaches();
  // After part of the mask changed.
  void RefreshRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // After the mask was emptied and redrawn inside the rectangle.
  void ResetRect(int32_t x, int32_t y, int32_t w, int32_t h);
  // After the mask was cleared, or the whole canvas selected.
  void ClearCaches();
  void FillCaches();

  // Whole-document resample and canvas resize.
  void Resample(int32_t w, int32_t h, TProgressCallback progress);
  void CropToRect(const NRECT& rect);

  int64_t GetMemoryUse() const;

 private:
  CMangaEngine* document_ = nullptr;
  CImageTile8 mask_;
  CMangaMaskMipmap mipmap_;
  CImage8 preview_;
  CAnts<CImageTile8> outline_;
  int32_t shapeKind_ = kShapeNone;
  uint8_t changed_ = 0;
  uint32_t changeTick_ = 0;
  CChangeJournal changes_;
};

}  // namespace gesk
