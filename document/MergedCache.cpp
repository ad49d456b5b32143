// Merged pixels of a document for the colour picker, the bucket fill and the
// colour-range selection: uncached single pixels, and two caches filled
// lazily, 128 x 128 tiles and 64-row bands of whole rows.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "document/Compositor.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/BlitClip.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

constexpr int32_t kRowBand = 64;

// The caches' form: transparent under the layers, halftones as densities.
TComposeOptions CacheOptions() {
  TComposeOptions options;
  options.background = 0;
  options.plainGray = 1;
  return options;
}

}  // namespace

uint32_t CMangaEngine::MergedPixel(int32_t x, int32_t y, const TComposeOptions& options) {
  CImage32 row(width_, 1);
  // A row that could not be had would read as black, which the bucket takes
  // for a protected line: running out of memory refuses instead.
  if (!row.Bits()) throw std::bad_alloc();
  CompositeRows(*this, row, options, y, 0);
  return row.GetPixel(x, 0);
}

uint32_t CMangaEngine::GetMergedPixel(int32_t x, int32_t y) {
  TComposeOptions options;
  options.monochrome = 1;
  options.plainGray = 1;
  return MergedPixel(x, y, options);
}

uint32_t CMangaEngine::GetMergedPixelEx(int32_t x, int32_t y, bool blackInk, bool skipDraft) {
  TComposeOptions options;
  options.plainGray = 1;
  options.blackInk = blackInk ? 1 : 0;
  options.includeDraft = skipDraft ? 0 : 1;
  return MergedPixel(x, y, options);
}

uint32_t CMangaEngine::GetMergedPixelOn(int32_t x, int32_t y, uint32_t background, bool blackInk) {
  TComposeOptions options;
  options.background = background;
  options.plainGray = 1;
  options.blackInk = blackInk ? 1 : 0;
  return MergedPixel(x, y, options);
}

uint32_t CMangaEngine::GetMergedPixelCached(int32_t x, int32_t y) {
  if (uint32_t(x) >= uint32_t(width_) || uint32_t(y) >= uint32_t(height_)) return 0;
  const int32_t col = x / 128, row = y / 128;
  if (!mergedTiles_.HasTile(col, row)) {
    CImage32* tile = mergedTiles_.GetOrCreateTile(col, row);
    if (!tile) return 0;
    CompositeRows(*this, *tile, CacheOptions(), row, -128 * col);
  }
  return mergedTiles_.GetPixel(x, y);
}

void CMangaEngine::FillMergedTileRow(int32_t row) {
  if (row < 0 || int64_t(row) * 128 >= height_) return;
  const int32_t cols = (width_ + 127) / 128;
  bool missing = false;
  for (int32_t col = 0; col < cols && !missing; ++col) missing = !mergedTiles_.HasTile(col, row);
  if (!missing) return;
  // One composite of the whole band, cut into the tiles it lacks: the same
  // pixels as each tile composited on its own, without redoing the band's
  // set-up once a tile.
  CImage32 band(cols * 128, 128);
  // Without room for the band each tile is composited on its own as it is
  // read (GetMergedPixelCached), which refuses when it cannot be had.
  if (band.Width() != cols * 128) return;
  CompositeRows(*this, band, CacheOptions(), row, 0);
  for (int32_t col = 0; col < cols; ++col) {
    if (mergedTiles_.HasTile(col, row)) continue;
    CImage32* tile = mergedTiles_.GetOrCreateTile(col, row);
    if (!tile) continue;
    for (int32_t y = 0; y < 128; ++y)
      std::memcpy(tile->RowAddress(y), band.RowAddress(y) + col * 128, 128 * sizeof(uint32_t));
  }
}

const uint32_t* CMangaEngine::GetMergedRow(int32_t row, bool tintSelection) {
  if (row < 0 || row >= height_) return nullptr;
  // The table of rows is made by the first row asked for and goes with the
  // cache, so that a page nobody picks colours from holds none.
  if (rowCache_.size() != size_t(height_)) rowCache_.resize(size_t(height_));
  if (rowCache_[row]) return rowCache_[row].get();
  const int32_t band = row / kRowBand, first = band * kRowBand;
  CImage32 picture(width_, kRowBand);
  if (!picture.Bits()) throw std::bad_alloc();
  CompositeRows(*this, picture, CacheOptions(), band, 0);
  if (tintSelection) {
    CMangaSelect* selection = GetCurrentSelection();
    if (!selection) return nullptr;
    TBltParam32 tint;
    tint.kind = BltKind::kToggle;
    DrawInto32(tint, picture, 0, 0, selection->GetMask(), 0, first, width_, kRowBand);
  }
  const int32_t last = std::min(height_, first + kRowBand);
  for (int32_t r = first; r < last; ++r) {
    rowCache_[r] = std::make_unique<uint32_t[]>(width_);
    std::memcpy(rowCache_[r].get(), picture.RowAddress(r - first), sizeof(uint32_t) * width_);
  }
  return rowCache_[row].get();
}

void CMangaEngine::ClearMergedCache() {
  std::vector<std::unique_ptr<uint32_t[]>>().swap(rowCache_);
  mergedTiles_.FreeAllTiles();
}

void CMangaEngine::ClearMergedCacheRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  NRECT r(x, y, w, h);
  if (w <= 0 || h <= 0 || !ClipRectToSize(TSize{width_, height_}, r)) return;
  for (int32_t row = r.y / 128; row <= (r.y + r.height - 1) / 128; ++row)
    for (int32_t col = r.x / 128; col <= (r.x + r.width - 1) / 128; ++col)
      mergedTiles_.FreeTile(col, row);
  for (int32_t i = r.y; i < r.y + r.height && size_t(i) < rowCache_.size(); ++i)
    rowCache_[i].reset();
}

}  // namespace gesk
