// The caches a layer derives from its pixels or objects: thumbnails, the
// vector preview, the halftone screen of an 8bpp layer, the pyramids and the
// histograms.

#include <algorithm>
#include <cstring>
#include <new>

#include "document/LayerStretch.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/PyramidLevels.h"
#include "image/BlitClip.h"
#include "image/Histogram.h"

#include "image/RectHelpers.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"

namespace gesk {

namespace {

// Adds a tile's counts to a layer histogram, saturating instead of wrapping.
void AddCounts(uint32_t* total, const uint32_t* tile) {
  // The sum is made in 64 bits so that an overflow shows: 4294967290 + 10 is stored as 4294967295
  // instead of wrapping to 4.
  for (int i = 0; i < 256; ++i) {
    const uint64_t sum = uint64_t(total[i]) + tile[i];
    total[i] = sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
  }
}

// The pixels of pyramid level 2 that layer pixels of `rect` went into: each
// is made from a 4 x 4 block of the layer, so the rect grows out to whole
// blocks. Left to the copy to clip to the level.
NRECT LevelTwoRect(const NRECT& rect) {
  // The ends are worked out in 64 bits, since x + width can pass the int32 range. For x = 5 and
  // width = 6 the layer pixels 5..10 lie in blocks 1 and 2, and the result is x = 1, width = 2.
  const int64_t x0 = std::max<int64_t>(rect.x, 0), y0 = std::max<int64_t>(rect.y, 0);
  const int64_t x1 = int64_t(rect.x) + rect.width, y1 = int64_t(rect.y) + rect.height;
  // A rect that is empty or wholly left of or above the layer gives an empty rect.
  if (x1 <= x0 || y1 <= y0) return NRECT();
  return NRECT(int32_t(x0 >> 2), int32_t(y0 >> 2), int32_t(((x1 + 3) >> 2) - (x0 >> 2)),
               int32_t(((y1 + 3) >> 2) - (y0 >> 2)));
}

}  // namespace

void CMangaLayer::ResizeThumbnails() {
  const int32_t box = ThumbnailBox();
  NRECT fit;
  FitAspectRect(box, box, GetWidth(), GetHeight(), fit);
  thumbnail32_.Resize(fit.width, fit.height);
  thumbnail8_.Resize(fit.width, fit.height);
  // A resized image holds whatever its memory held, and only the thumbnail
  // of the layer's kind is drawn afterwards: both start clear.
  ClearThumbnails();
}

void CMangaLayer::ClearThumbnails() {
  thumbnail32_.Fill(0);
  thumbnail8_.Fill(0);
}

void CMangaLayer::UpdateThumbnail() { RenderThumbnail(thumbnail32_, thumbnail8_); }

void CMangaLayer::RenderThumbnail(CImage32& target32, CImage8& target8) {
  if (IsRaster()) {
    RenderThumbnailRect(target32, target8, 0, 0, GetWidth(), GetHeight());
  } else if (type_ == kLayerVector) {
    // A vector layer's thumbnail comes from the preview, so UpdateVectorPreview has to run first
    // or old objects show.
    target32.StretchFromImage(vectorPreview_, 1, nullptr);
  }
}

// Redraws the thumbnail part under a rect given in layer pixels. The source is pyramid level 2
// while the thumbnail is narrower than that level, which reads far fewer pixels, and otherwise the
// layer itself. The level must therefore be up to date before this is called.
void CMangaLayer::RenderThumbnailRect(CImage32& target32, CImage8& target8, int32_t x, int32_t y,
                                      int32_t w, int32_t h) {
  const NRECT full(x, y, w, h);
  const NRECT quarter = LevelTwoRect(full);
  switch (type_) {
    case kLayer32: {
      const CLevelTile32* level2 = mipmap32_.GetLevelTiles(2);
      if (level2 && target32.Width() < level2->Width())
        StretchImageRegion32(target32, *level2, quarter, 1);
      else
        StretchImageRegion32(target32, pixels32_, full, 1);
      break;
    }
    case kLayer8: {
      const CLevelTile8* level2 = mipmap8_.GetLevelTiles(2);
      if (level2 && target8.Width() < level2->Width())
        StretchImageRegion8(target8, *level2, quarter, 1);
      else
        StretchImageRegion8(target8, pixels8_, full, 1);
      break;
    }
    // The reduced levels of a 1bpp layer hold 8-bit values, so its thumbnail is the 8-bit one too.
    case kLayer1: {
      const CLevelTile8* level2 = mipmap1_.GetLevel8(2);
      if (level2 && target8.Width() < level2->Width())
        StretchImageRegion8(target8, *level2, quarter, 1);
      else
        StretchImageRegionBits(target8, pixels1_, full, 1);
      break;
    }
    // Vector layers have nothing to do here: UpdateVectorPreview has already redrawn their whole
    // thumbnail.
    default:
      break;
  }
}

void CMangaLayer::RefreshThumbnailRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  RenderThumbnailRect(thumbnail32_, thumbnail8_, x, y, w, h);
}

// Draws the visible objects in list order into the cleared preview and then shrinks that into the
// thumbnail. The whole preview is redrawn however small the change was.
void CMangaLayer::UpdateVectorPreview() {
  if (type_ != kLayerVector) return;
  vectorPreview_.Fill(0);
  TVectorDrawParam param;
  // Canvas units to preview pixels, for each axis on its own: a preview 500 wide for a canvas of
  // 2000 gives 0.25.
  param.scaleX = double(vectorPreview_.Width()) / CanvasWidth();
  param.scaleY = double(vectorPreview_.Height()) / CanvasHeight();
  param.aaMode = prop_.antiAlias;
  for (int32_t i = 0; i < objects_.GetCount(); ++i) {
    const CMangaVector* object = objects_.GetItem(i);
    if (object->IsVisible()) object->Render(vectorPreview_, param);
  }
  thumbnail32_.StretchFromImage(vectorPreview_, 1, nullptr);
}

void CMangaLayer::ClearVectorPreview() { vectorPreview_.Fill(0); }

// Draws the objects in strips of 256 rows, so that memory for one strip is enough instead of a
// bitmap of the whole canvas. Each object is rendered once for each strip.
void CMangaLayer::RasterizeVectors(CImageTile32& target, TProgressCallback progress) {
  if (type_ != kLayerVector) return;
  const int32_t W = CanvasWidth(), H = CanvasHeight();
  CImage32 strip(W, 256);
  if (strip.Bits() == nullptr) throw std::bad_alloc();
  TVectorDrawParam param;
  param.scaleX = double(target.Width()) / W;
  param.scaleY = double(target.Height()) / H;
  param.aaMode = prop_.antiAlias;
  param.output = 1;
  TBltParam32 blit;
  blit.kind = 2;
  // The loop includes this index to reach a partial last strip: a height of 1000 gives 3, and
  // strip 3 starts at row 768. With a height of 512 the last strip starts at row 512, just below
  // the canvas.
  const int32_t strips = H / 256;
  for (int32_t i = 0; i <= strips; ++i) {
    // One bitmap serves all strips, so the previous strip's pixels must go first.
    strip.Fill(0);
    // Moves canvas row 256 i to the strip's row 0.
    param.offsetY = -256.0 * i;
    for (int32_t k = 0; k < objects_.GetCount(); ++k) {
      const CMangaVector* object = objects_.GetItem(k);
      if (object->IsVisible()) object->Render(strip, param);
    }
    BlitImage32Rect(blit, target, 0, 256 * i, strip, 0, 0, strip.Width(), strip.Height());
    ReportProgressSteps(progress, i, strips);
  }
  target.FreeEmptyTiles();
}

// Builds the screen and takes it over without rendering any dots; RebuildHalftone does that. With
// prepare false the 1-bit store is left alone, for callers that only want to ask the screen about
// pixels, as the conversions do.
void CMangaLayer::SetHalftone(int32_t type, int32_t lines, bool prepare) {
  changes_.NoteAll();
  if (type_ != kLayer8) return;
  // The screen and the bits' size first: a refusal leaves the layer as it
  // was.
  CHalftoneData screen;
  // For type 0 the screen stays as constructed, and the swap below then replaces the old one with
  // it.
  BuildHalftoneScreen(type, lines, screen);
  if (type != 0 && prepare) {
    pixels1_.Resize(pixels8_.Width(), pixels8_.Height());
    mipmap1_.SetSource(&pixels1_);
  }
  SwapHalftone(screen, type, lines);
}

// Leaves `screen` untouched for type 0 or a layer that is not 8bpp. The line count is at least 5,
// so 3 builds the same screen as 5.
void CMangaLayer::BuildHalftoneScreen(int32_t type, int32_t lines, CHalftoneData& screen) const {
  if (type_ != kLayer8 || type == 0) return;
  screen.Setup(type, double(std::max(lines, 5)), DocumentDpi());
}

// The caller's object holds the previous screen afterwards. The stored line count gets the same
// lower limit as in BuildHalftoneScreen, so the property agrees with the screen that was built.
void CMangaLayer::SwapHalftone(CHalftoneData& screen, int32_t type, int32_t lines) noexcept {
  changes_.NoteAll();
  if (type_ != kLayer8) return;
  halftone_.Swap(screen);
  prop_.halftoneType = type;
  prop_.halftoneLine = std::max(lines, 5);
}

void CMangaLayer::SetHalftoneFromProperties() {
  SetHalftone(prop_.halftoneType, prop_.halftoneLine, true);
}

// Drops all dots and renders again just the area where the density has tiles. With halftone type 0
// the rect call returns early and the 1-bit store stays empty.
void CMangaLayer::RebuildHalftone() {
  changes_.NoteAll();
  if (type_ != kLayer8) return;
  pixels1_.FreeAllTiles();
  FreeLevels(mipmap1_);
  const NRECT bounds = pixels8_.GetTileBounds();
  RebuildHalftoneRect(bounds.x, bounds.y, bounds.width, bounds.height);
}

namespace {

// The screen's bits over the tiles of an 8bpp density in rect r (within the
// store, aligned to tiles), into `bits` and its pyramid.
void RenderHalftoneTiles(const CHalftoneData& screen, const CImageTile8& density,
                         CImageTile1& bits, CMangaMipmap1& mipmap, const NRECT& r) {
  // The end columns and rows are exclusive, which works because r is aligned: x = 128 and width =
  // 256 give columns 1 and 2.
  const int32_t c0 = r.x / 128, r0 = r.y / 128;
  const int32_t c1 = (r.x + r.width) / 128, r1 = (r.y + r.height) / 128;
  constexpr int32_t kRowBytes = CImageTile1::kTileRowBytes;
  for (int32_t row = r0; row < r1; ++row) {
    for (int32_t col = c0; col < c1; ++col) {
      // No density here means no dots, so a tile left from earlier content is freed.
      const CImage8* tile = density.GetTile(col, row);
      if (!tile) {
        bits.FreeTile(col, row);
        continue;
      }
      for (int32_t ty = 0; ty < 128; ++ty) {
        const int32_t Y = row * 128 + ty;
        // The last tile row may hang over the bottom edge: with a height of 300, tile row 2 covers
        // 256..383 and stops at 300.
        if (Y >= bits.Height()) break;
        uint8_t* out = bits.RowBuffer() + col * kRowBytes;
        const uint8_t* d = tile->PixelAddress(0, ty);
        // The dots are only ORed in, so the segment must be cleared for each row. Bits go lowest
        // first: tx = 10 sets bit 2 of byte 1.
        std::memset(out, 0, kRowBytes);
        for (int32_t tx = 0; tx < 128; ++tx)
          if (screen.IsPixelOn(col * 128 + tx, Y, d[tx])) out[tx >> 3] |= uint8_t(1 << (tx & 7));
        // A span of 127 keeps the store inside this tile's segment.
        bits.StoreRow(col * 128, Y, 127);
      }
    }
  }
  // The pyramid is made from the bits, so it is refreshed once they are all stored.
  mipmap.RefreshRect(r.x, r.y, r.width, r.height, kMipLevels);
}

}  // namespace

void CMangaLayer::RebuildHalftoneRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  changes_.Note(GrownToTiles(x, y, w, h));
  if (type_ != kLayer8 || prop_.halftoneType == 0) return;
  NRECT r(x, y, w, h);
  // Clipped against the 1-bit store, so nothing is rendered while that store has no size.
  if (!ClipRectToSize(TSize{pixels1_.Width(), pixels1_.Height()}, r)) return;
  r.AlignToGridXY(128, 128);
  RenderHalftoneTiles(halftone_, pixels8_, pixels1_, mipmap1_, r);
}

// Everything that may run out of memory happens in the first step, which does not touch the layer;
// the second cannot throw. A failure thus leaves the old properties and caches in place.
void CMangaLayer::ReplaceProperties(const TMangaLayerProp& prop) {
  TPreparedProperties prepared;
  PrepareProperties(prop, prepared);
  TakeProperties(prepared);
}

// Works on a const layer and puts all results into `out`. TakeProperties must be called on the
// same layer, with its pixels unchanged in between, or the dots will not match the density.
void CMangaLayer::PrepareProperties(const TMangaLayerProp& prop, TPreparedProperties& out) const {
  out.prop = prop;
  out.screened = type_ == kLayer8 && prop.halftoneType != 0;
  if (type_ == kLayer8) out.prop.halftoneLine = std::max(out.prop.halftoneLine, 5);
  if (!out.screened) return;
  // The new screen, its bits and their pyramid, built aside.
  out.screen.Setup(out.prop.halftoneType, double(out.prop.halftoneLine), DocumentDpi());
  out.bits.Resize(pixels8_.Width(), pixels8_.Height());
  out.mipmap.SetSource(&out.bits);
  NRECT r = pixels8_.GetTileBounds();
  if (ClipRectToSize(TSize{out.bits.Width(), out.bits.Height()}, r)) {
    r.AlignToGridXY(128, 128);
    RenderHalftoneTiles(out.screen, pixels8_, out.bits, out.mipmap, r);
  }
}

// Swaps the prepared parts in, so `prepared` ends up holding the old screen and bits and releases
// them when it is destroyed.
void CMangaLayer::TakeProperties(TPreparedProperties& prepared) noexcept {
  prop_ = std::move(prepared.prop);
  changes_.NoteAll();
  if (type_ != kLayer8) return;
  halftone_.Swap(prepared.screen);
  // Without a screen the old dots would be stale, so they go together with their levels.
  if (!prepared.screened) {
    pixels1_.FreeAllTiles();
    FreeLevels(mipmap1_);
    return;
  }
  pixels1_.Swap(prepared.bits);
  // The levels are swapped one by one instead of the whole pyramid, because prepared.mipmap has
  // prepared.bits as its source and mipmap1_ must not end up pointing there.
  for (int k = 0; k < kMipLevels; ++k) {
    CLevelTile8* level = mipmap1_.GetReducedLevel(k);
    CLevelTile8* built = prepared.mipmap.GetReducedLevel(k);
    if (level && built) level->Swap(*built);
  }
}

void CMangaLayer::RebuildPyramid() {
  changes_.NoteAll();
  VisitLayerTiles(*this, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    D::BuildLevels(D::Mipmap(*this));
  });
}

// The order matters: the thumbnail reads the vector preview or pyramid level 2, so both are
// renewed before it.
void CMangaLayer::RefreshAll() {
  changes_.NoteAll();
  UpdateVectorPreview();
  RebuildPyramid();
  UpdateThumbnail();
  RebuildHalftone();
}

void CMangaLayer::RefreshMipmapsRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  changes_.Note(GrownToTiles(x, y, w, h));
  const NRECT r = GrownToTiles(x, y, w, h);
  VisitLayerTiles(*this, [&](auto& tiles) {
    LayerTilesOf<decltype(tiles)>::Mipmap(*this).RefreshRect(r.x, r.y, r.width, r.height,
                                                             kMipLevels);
  });
}

// Keeps the order of RefreshAll, with the pyramid before the thumbnail, but limits the raster work
// to the tiles the rect touches.
void CMangaLayer::RefreshRect(int32_t x, int32_t y, int32_t w, int32_t h) {
  UpdateVectorPreview();
  const NRECT r = GrownToTiles(x, y, w, h);
  RefreshMipmapsRect(r.x, r.y, r.width, r.height);
  RefreshThumbnailRect(r.x, r.y, r.width, r.height);
  RebuildHalftoneRect(r.x, r.y, r.width, r.height);
}

// For scattered changes: pyramid and halftone are renewed cell by cell, the thumbnail once over
// the bounds. The bounds must enclose all cells, or parts of the thumbnail stay old.
void CMangaLayer::RefreshCells(const std::vector<NRECT>& cells, const NRECT& bounds) {
  UpdateVectorPreview();
  for (const NRECT& c : cells) RefreshMipmapsRect(c.x, c.y, c.width, c.height);
  const NRECT r = GrownToTiles(bounds.x, bounds.y, bounds.width, bounds.height);
  RefreshThumbnailRect(r.x, r.y, r.width, r.height);
  for (const NRECT& c : cells) RebuildHalftoneRect(c.x, c.y, c.width, c.height);
}

// Empties the preview, levels and thumbnails without computing them again; the halftone alone is
// rendered anew. Histograms are not touched.
void CMangaLayer::ResetCaches() {
  changes_.NoteAll();
  ClearVectorPreview();
  VisitLayerTiles(*this,
                  [&](auto& tiles) { FreeLevels(LayerTilesOf<decltype(tiles)>::Mipmap(*this)); });
  ClearThumbnails();
  RebuildHalftone();
}

void CMangaLayer::UpdateHistograms() {
  changed_ = 0;
  CountHistograms();
}

// Puts the counting off until GetHistogram is next called, so a series of edits does not pay for a
// count each time.
void CMangaLayer::DeferHistograms() {
  changed_ = 0;
  histogramsDeferred_ = true;
}

// The index wraps to 0..3, so 5 reads histogram 1. The first call after a deferral does the full
// count.
const uint32_t* CMangaLayer::GetHistogram(int32_t i) const {
  if (histogramsDeferred_) CountHistograms();
  return histograms_[i & 3];
}

// For 32bpp, slot 0 is the combined histogram and 1..3 are the colour channels. An 8bpp layer
// fills slot 0 alone, and other kinds leave all four at zero.
void CMangaLayer::CountHistograms() const {
  histogramsDeferred_ = false;
  std::memset(histograms_, 0, sizeof histograms_);
  uint32_t tile[4][256];
  if (type_ == kLayer32) {
    for (int32_t row = 0; row < pixels32_.TileRows(); ++row)
      for (int32_t col = 0; col < pixels32_.TileCols(); ++col) {
        const CImage32* t = pixels32_.GetTile(col, row);
        // Areas without a tile add nothing, so the counts cover allocated tiles and not the whole
        // layer.
        if (!t) continue;
        // The scratch counts are reused, and without clearing them earlier tiles would be added
        // again.
        std::memset(tile, 0, sizeof tile);
        BuildHistogramCombined32(tile[0], *t);
        BuildHistogramRGB32(tile[1], tile[2], tile[3], *t);
        for (int k = 0; k < 4; ++k) AddCounts(histograms_[k], tile[k]);
      }
  } else if (type_ == kLayer8) {
    for (int32_t row = 0; row < pixels8_.TileRows(); ++row)
      for (int32_t col = 0; col < pixels8_.TileCols(); ++col) {
        const CImage8* t = pixels8_.GetTile(col, row);
        if (!t) continue;
        std::memset(tile[0], 0, sizeof tile[0]);
        BuildHistogram8(tile[0], *t);
        AddCounts(histograms_[0], tile[0]);
      }
  }
}

}  // namespace gesk
