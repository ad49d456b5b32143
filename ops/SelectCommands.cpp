// The commands on the current selection as a whole, and the square
// narrowing of a mask they share with the border fill.

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/SysHelpers.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "filters/FilterArea.h"
#include "filters/GaussBlur.h"
#include "ops/EditHost.h"
#include "ops/FloodFill.h"
#include "ops/MaskNarrow.h"
#include "ops/MaskWindow.h"
#include "ops/SelectFrame.h"
#include "ops/SelectOps.h"
#include "ops/ShapeOps.h"

namespace gesk {

bool ResolveSelectTarget(CEditHost* host, TSelectTarget& t) {
  if (!host) return false;
  t.document = host->EditDocument();
  t.undo = host->EditUndo();
  t.control = host->EditControl();
  if (!t.document || !t.undo || !t.control) return false;
  t.index = t.document->GetSelections().GetCurrentIndex();
  t.selection = t.document->GetCurrentSelection();
  return t.selection != nullptr;
}

void PushSelectionStep(const TSelectTarget& t, const NRECT& rect, const std::string& label) {
  t.undo->PushSelectionRect(t.selection->GetMask(), rect, t.index, t.selection->GetShapeKind(),
                            label);
}

void PushWholeSelectionStep(const TSelectTarget& t, const std::string& label) {
  const CImageTile8& mask = t.selection->GetMask();
  PushSelectionStep(t, NRECT(0, 0, mask.Width(), mask.Height()), label);
}

namespace {

constexpr int kSide = 128;

// The start of every command: the busy test and the current selection.
bool Begin(CEditHost* host, TSelectTarget& t) {
  return GetBusyFlag() == 0 && ResolveSelectTarget(host, t);
}

void NotifyRect(const TSelectTarget& t, const NRECT& r) {
  t.document->OnSelectionRectChanged(t.selection, r.x, r.y, r.width, r.height);
}

// Which tiles are full of 255, summed over rectangles of tile positions.
class CFullTiles {
 public:
  explicit CFullTiles(const CImageTile8& image) : cols_(image.TileCols()), rows_(image.TileRows()) {
    sums_.assign(size_t(cols_ + 1) * size_t(rows_ + 1), 0);
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < cols_; ++c) {
        const CImage8* tile = image.TileSlot(c, r);
        const int full = tile && tile->IsAll(255) ? 1 : 0;
        At(c + 1, r + 1) = full + At(c, r + 1) + At(c + 1, r) - At(c, r);
      }
  }
  // The block of (2k + 1) x (2k + 1) positions around (c, r) lies inside the
  // grid and every tile of it is full.
  bool BlockFull(int c, int r, int k) const {
    if (c - k < 0 || r - k < 0 || c + k >= cols_ || r + k >= rows_) return false;
    const int64_t n = int64_t(2 * k + 1) * (2 * k + 1);
    const int c0 = c - k, r0 = r - k, c1 = c + k + 1, r1 = r + k + 1;
    return At(c1, r1) - At(c0, r1) - At(c1, r0) + At(c0, r0) == n;
  }

 private:
  int64_t& At(int c, int r) { return sums_[size_t(r) * size_t(cols_ + 1) + size_t(c)]; }
  int64_t At(int c, int r) const { return sums_[size_t(r) * size_t(cols_ + 1) + size_t(c)]; }
  int cols_, rows_;
  std::vector<int64_t> sums_;
};

}  // namespace

bool IsTileBlockFull(const CImageTile8& image, int32_t col, int32_t row, int32_t k, uint8_t value) {
  if (k < 0) return false;
  for (int64_t r = int64_t(row) - k; r <= int64_t(row) + k; ++r)
    for (int64_t c = int64_t(col) - k; c <= int64_t(col) + k; ++c) {
      if (c < 0 || r < 0 || c >= image.TileCols() || r >= image.TileRows()) return false;
      const CImage8* tile = image.TileSlot(int(c), int(r));
      if (!tile || !tile->IsAll(value)) return false;
    }
  return true;
}

bool ErodeMask(CImageTile8& mask, int32_t n, TProgressCallback progress) {
  const int w = mask.Width(), h = mask.Height();
  if (n <= 0 || w <= 0 || h <= 0) return true;
  n = std::min(n, std::max(w, h));
  if (n <= kSide) return ErodeMaskNear(mask, n, progress);
  // Tiles whose neighbours as far as the radius reaches are all full stay
  // full without a look at their pixels.
  const int k = (n + kSide - 1) / kSide;
  const CFullTiles full(mask);
  const int rows = mask.TileRows(), cols = mask.TileCols();

  // Rows into a scratch image; only where the mask has a tile can the
  // smallest value be other than 0.
  CImageTile8 across;
  across.Resize(w, h);
  CWindowExtreme<TPickMin> window;
  std::vector<uint8_t> out(static_cast<size_t>(w));
  std::vector<int> work;
  for (int tr = 0; tr < rows; ++tr) {
    work.clear();
    for (int tc = 0; tc < cols; ++tc) {
      if (!mask.TileSlot(tc, tr)) continue;
      if (full.BlockFull(tc, tr, k)) {
        if (CImage8* tile = across.GetOrCreateTile(tc, tr)) tile->Fill(255);
      } else {
        work.push_back(tc);
      }
    }
    const int y1 = std::min(h, tr * kSide + kSide);
    for (int y = tr * kSide; y < y1 && !work.empty(); ++y) {
      mask.LoadRow(0, y, w);
      window.Run(mask.RowBuffer(), w, n, out.data());
      for (int tc : work) {
        const int x0 = tc * kSide, len = std::min(kSide, w - x0);
        const uint8_t* seg = out.data() + x0;
        if (std::all_of(seg, seg + len, [](uint8_t v) { return v == 0; })) continue;
        if (CImage8* tile = across.GetOrCreateTile(tc, tr))
          std::memcpy(tile->RowAddress(y - tr * kSide), seg, size_t(len));
      }
    }
    if (!ReportProgressPercent(progress, double(tr + 1) / rows * 50.0)) return false;
  }

  // Columns into the result.
  CImageTile8 result;
  result.Resize(w, h);
  CStripExtreme<TPickMin> strip;
  for (int tc = 0; tc < cols; ++tc) {
    if (TileColumnHasTiles(across, tc)) strip.Run(across, tc, n, result);
    if (!ReportProgressPercent(progress, 50.0 + double(tc + 1) / cols * 50.0)) return false;
  }
  mask.Swap(result);
  return true;
}

void SelectClear(CEditHost* host, IWindow*) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  PushWholeSelectionStep(t, "Select (Clear)");
  t.selection->Clear();
  t.selection->SetShapeKind(CMangaSelect::kShapeNone);
  t.document->OnSelectionCleared(t.selection);
}

namespace {

// Records the whole mask as the step, then runs the change with the refresh
// that follows it. Out of memory at any point leaves no step and the mask,
// its pyramid and its before-edit copy as they were; false then.
template <class TChange>
bool ChangeWholeMask(const TSelectTarget& t, const char* label, TChange change) {
  const bool modifiedBefore = t.document->IsModified();
  try {
    PushWholeSelectionStep(t, label);
  } catch (const std::bad_alloc&) {
    return false;  // no room for the step: nothing has changed
  }
  try {
    change(t.selection->GetMask());
  } catch (const std::bad_alloc&) {
    // Out of memory part way (the scratch images are gone again): the step
    // just recorded holds the mask whole.
    try {
      t.undo->RevertNewestStep(*t.document, nullptr, modifiedBefore);
    } catch (const std::bad_alloc&) {
    }
    return false;
  }
  return true;
}

// The warning for a whole-mask change that found no memory.
void ShowNoMemoryForMask(const TSelectTarget& t) {
  const CImageTile8& mask = t.selection->GetMask();
  ShowNotEnoughMemory(int64_t(mask.Width()) * mask.Height());
}

}  // namespace

void SelectAll(CEditHost* host, IWindow*) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  const bool done = ChangeWholeMask(t, "Select (All)", [&t](CImageTile8& mask) {
    mask.FillAll(255);
    t.selection->GetAnts().BuildFull(mask);
    t.selection->SetShapeKind(CMangaSelect::kShapeAll);
    t.document->OnSelectAll(t.selection);
  });
  if (!done) ShowNoMemoryForMask(t);
}

void SelectInverse(CEditHost* host, IWindow*) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  const bool done = ChangeWholeMask(t, "Select (Inverse)", [&t](CImageTile8& mask) {
    mask.BitOpAll(3, 0);
    t.selection->GetAnts().Build(mask);
    t.selection->SetShapeKind(CMangaSelect::kShapeOther);
    NotifyRect(t, NRECT(0, 0, mask.Width(), mask.Height()));
  });
  if (!done) ShowNoMemoryForMask(t);
}

namespace {

// Widen, narrow and blur: the mask changed as a whole under the busy flag.
template <class TChange>
void ReshapeMask(CEditHost* host, const char* label, TChange change) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  const bool done = ChangeWholeMask(t, label, [&t, &change](CImageTile8& mask) {
    NRECT bounds = mask.GetTileBounds();
    change(mask);
    t.selection->GetAnts().Build(mask);
    t.selection->SetShapeKind(CMangaSelect::kShapeOther);
    bounds.Union(mask.GetTileBounds());
    // The pyramid and the before-edit copy may need tiles for the new area.
    NotifyRect(t, bounds);
  });
  if (!done) ShowNoMemoryForMask(t);
}

}  // namespace

void SelectExtend(CEditHost* host, IWindow*, int32_t pixels, TProgressCallback progress) {
  ReshapeMask(host, "Select (Extend)",
              [&](CImageTile8& mask) { DilateMask(mask, pixels, progress); });
}

void SelectShrink(CEditHost* host, IWindow*, int32_t pixels, TProgressCallback progress) {
  ReshapeMask(host, "Select (Shrink)",
              [&](CImageTile8& mask) { ErodeMask(mask, pixels, progress); });
}

void SelectGauss(CEditHost* host, IWindow*, int32_t pixels, TProgressCallback progress) {
  ReshapeMask(host, "Select (Gauss)", [&](CImageTile8& mask) {
    TFilterArea area;
    area.progress = progress;
    area.rect = NRECT(0, 0, mask.Width(), mask.Height());
    GaussBlurTiles8(&area, mask, double(pixels));
  });
}

void SelectToRect(CEditHost* host, IWindow*) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  PushWholeSelectionStep(t, "Select (to Rect)");
  CImageTile8& mask = t.selection->GetMask();
  const NRECT r = mask.GetContentRect();
  mask.FreeAllTiles();
  FillRectCoverage(mask, r.x, r.y, r.width, r.height, 255, 255);
  t.selection->GetAnts().BuildRect(mask, r.x, r.y, r.width, r.height);
  t.selection->SetShapeKind(CMangaSelect::kShapeRect);
  NotifyRect(t, r);
}

namespace {

// One mask tile from a layer tile: replaced, or the larger value kept.
void TakeCoverage(CImage8& target, const CImage32& source, bool add) {
  for (int y = 0; y < kSide; ++y) {
    uint8_t* d = target.RowAddress(y);
    const uint32_t* s = source.RowAddress(y);
    for (int x = 0; x < kSide; ++x) {
      const uint8_t a = uint8_t(s[x] >> 24);
      d[x] = add ? std::max(d[x], a) : a;
    }
  }
}

void TakeCoverage(CImage8& target, const CImage8& source, bool add) {
  for (int y = 0; y < kSide; ++y) {
    uint8_t* d = target.RowAddress(y);
    const uint8_t* s = source.RowAddress(y);
    for (int x = 0; x < kSide; ++x) d[x] = add ? std::max(d[x], s[x]) : s[x];
  }
}

void TakeCoverage(CImage8& target, const CImage1& source, bool add) {
  for (int y = 0; y < kSide; ++y) {
    uint8_t* d = target.RowAddress(y);
    for (int x = 0; x < kSide; ++x) {
      const bool set = source.GetBit(x, y) != 0;
      if (set)
        d[x] = 255;
      else if (!add)
        d[x] = 0;
    }
  }
}

template <class TTile>
void TakeLayerTiles(CImageTile8& mask, const TTile& tiles, int32_t ox, int32_t oy, bool add) {
  const int dc = ox / kSide, dr = oy / kSide;
  for (int r = 0; r < mask.TileRows(); ++r)
    for (int c = 0; c < mask.TileCols(); ++c) {
      const auto* source = tiles.GetTile(c - dc, r - dr);
      if (!source) continue;
      if (CImage8* target = mask.GetOrCreateTile(c, r)) TakeCoverage(*target, *source, add);
    }
}

}  // namespace

void SelectLayerPixels(CEditHost* host, IWindow*, int32_t layerIndex, uint8_t add,
                       TProgressCallback) {
  TSelectTarget t;
  if (!Begin(host, t)) return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  const CMangaLayer* layer = t.document->GetLayer(layerIndex);
  if (!layer || !layer->IsRaster()) return;
  PushWholeSelectionStep(t, "Select Pixels");
  CImageTile8& mask = t.selection->GetMask();
  NRECT bounds = mask.GetTileBounds();
  if (add == 0) mask.FreeAllTiles();
  const int32_t ox = layer->GetOffsetX(), oy = layer->GetOffsetY();
  VisitLayerTiles(*layer,
                  [&](const auto& tiles) { TakeLayerTiles(mask, tiles, ox, oy, add != 0); });
  t.selection->GetAnts().Build(mask);
  t.selection->SetShapeKind(CMangaSelect::kShapeOther);
  bounds.Union(mask.GetTileBounds());
  NotifyRect(t, bounds);
}

TRefreshFlags TrimToSelection(CEditHost* host, IWindow*, TProgressCallback progress) {
  TSelectTarget t;
  if (!Begin(host, t)) return 0;
  CBusyScope busy;
  if (!busy.Acquired()) return 0;
  const NRECT r = t.selection->GetMask().GetContentRect();
  // A mask without a single selected pixel would leave no canvas at all.
  if (r.width <= 0 || r.height <= 0) return 0;
  if (t.selection->GetShapeKind() == CMangaSelect::kShapeRect) t.selection->Clear();
  t.document->TrimToRect(r, progress);
  return 0x11;
}

}  // namespace gesk
