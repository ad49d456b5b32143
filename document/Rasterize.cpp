/*
 * Flattens a document to one 32-bit or 8-bit image, cut to a mask where one has tiles, and turns a
 * raster layer in place. Both depths run through one template, which takes the flattening and the
 * masking as callables, so the cropping is written once. Turning works on the layer's own tiles
 * first and then refreshes what is derived from them.
 */
#include "document/Rasterize.h"

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/ImageRotate.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

template <class TTile, class Flatten, class Apply>
bool FlattenSelection(CMangaEngine& document, CImageTile8* mask, TTile& out, Flatten flatten,
                      Apply applyMask) {
  const int32_t W = document.GetWidth(), H = document.GetHeight();
  if (!mask || !mask->HasAnyTile()) {
    out.Resize(W, H);
    return flatten(out, 0, H);
  }
  const NRECT r = mask->GetContentRect();
  if (r.width < 1 || r.height < 1) return false;
  TTile flat;
  flat.Resize(W, H);
  // Only the mask's rows are composed, into a canvas-sized image so that canvas coordinates still
  // hold.
  if (!flatten(flat, r.y, r.height)) return false;
  out.Resize(r.width, r.height);
  out.FreeAllTiles();
  // With a mask rect at (100, 50) of 30 x 20, rows 50 to 69 are flattened and canvas pixel (100,
  // 50) lands at (0, 0) of out.
  CopyFrom(out, -r.x, -r.y, flat);
  applyMask(out, r, *mask);
  return true;
}

template <class TTile>
void TurnTiles(TTile& tiles, int32_t kind) {
  if (kind == 0)
    RotateCW90(tiles);
  else if (kind == 1)
    RotateCCW90(tiles);
  else
    Rotate180(tiles);
}

template <class TImage>
void TurnThumbnail(TImage& image, int32_t kind) {
  if (kind == 0)
    RotateCW90(image);
  else if (kind == 1)
    RotateCCW90(image);
  else
    Rotate180(image);
}

}  // namespace

bool FlattenSelection32(CMangaEngine& document, const TComposeOptions& options, CImageTile8* mask,
                        CImageTile32& out, TProgressCallback progress) {
  return FlattenSelection(
      document, mask, out,
      [&](CImageTile32& flat, int32_t row, int32_t rows) {
        return document.FlattenToTile32(flat, options, row, rows, progress) != 0;
      },
      [](CImageTile32& target, const NRECT& r, CImageTile8& m) {
        TBltParam32 param;
        param.kind = BltKind::kEraseOutside;
        BlendTile8(target, param, -r.x, -r.y, m);
        // Masking can leave tiles with nothing visible in them, so this has to follow the blend.
        FreeTransparentTiles32(target);
      });
}

bool FlattenSelection8(CMangaEngine& document, const TComposeOptions& options, CImageTile8* mask,
                       CImageTile8& out, TProgressCallback progress) {
  return FlattenSelection(
      document, mask, out,
      [&](CImageTile8& flat, int32_t row, int32_t rows) {
        return document.FlattenToTile8(flat, options, row, rows, progress) != 0;
      },
      [](CImageTile8& target, const NRECT& r, CImageTile8& m) {
        TBltParam8 param;
        param.kind = BltKind::kSubtractInverse;
        BlitFromMarked(target, param, -r.x, -r.y, m);
        target.FreeEmptyTiles();
      });
}

void TurnLayerQuarter(CMangaLayer& layer, int32_t kind) {
  // Without this check any other kind would reach the last branch of TurnTiles and turn by 180
  // degrees.
  if (kind < 0 || kind > 2) return;
  const bool quarter = kind != 2;
  if (!layer.IsRaster()) return;
  VisitLayerTiles(layer, [&](auto& tiles) {
    using D = LayerTilesOf<decltype(tiles)>;
    TurnTiles(tiles, kind);
    TurnThumbnail(D::Thumbnail(layer), kind);
    layer.ShiftAndTrim(0, 0);
    // A quarter turn swaps width and height, so the pyramid gets its source again before the
    // levels are built.
    if (quarter) D::Mipmap(layer).SetSource(&tiles);
    D::BuildLevels(D::Mipmap(layer));
  });
  if (layer.GetType() == kLayer8) {
    layer.SetHalftoneFromProperties();
    layer.RebuildHalftone();
  }
  // Views keep composites while nothing they show has changed.
  layer.NoteRedrawn();
  layer.MarkChanged();
}

}  // namespace gesk
