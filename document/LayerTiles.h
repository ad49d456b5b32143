#pragma once

// What belongs to each depth of a raster layer, for code written once for
// the three depths over the store VisitLayerTiles (MangaLayer.h) hands it:
// the layer kind, the blit parameters, the pyramid, the thumbnail, the
// document's before-edit copy, the undo step of a rect, the clearing of
// pixels and the freeing of tiles that hold nothing.

#include <cstdint>
#include <string>
#include <type_traits>

#include "document/MangaCore.h"
#include "document/MangaLayer.h"
#include "document/TilePacker.h"
#include "image/BlendKinds.h"
#include "image/BltParam.h"
#include "image/TileBlit.h"

namespace gesk {

class CMangaUndo;

template <class TTiles>
struct LayerTiles;

template <>
struct LayerTiles<CImageTile32> {
  using Tiles = CImageTile32;
  static constexpr int32_t kKind = kLayer32;
  using BltParam = TBltParam32;
  static CMangaMipmap32& Mipmap(CMangaLayer& layer) { return layer.GetMipmap32(); }
  static CImage32& Thumbnail(CMangaLayer& layer) { return layer.GetThumbnail32(); }
  // Rebuilds every level from the base.
  static void BuildLevels(CMangaMipmap32& mipmap) { mipmap.BuildAll(); }
  static CImageTile32& BeforeEdit(CMangaCore& document) { return document.GetBeforeEditImage32(); }
  // The history's step for the rect (PushRect32 and the like; the three are
  // defined with the history, in MangaUndo.cpp).
  static void PushRect(CMangaUndo& undo, const CImageTile32& tiles, const NRECT& rect,
                       int32_t layerIndex, const std::string& label, const TCellFilter& only = {},
                       const CImageTile32* after = nullptr);
  // Clears the pixels under the coverage of the mask's rect (sx, sy, w, h),
  // which lands at (x, y); and clears a rect.
  static void EraseUnder(CImageTile32& tiles, int x, int y, CImageTile8& mask, int sx, int sy,
                         int w, int h) {
    BlendTile8Rect(tiles, TBltParam32{BltKind::kErase}, x, y, mask, sx, sy, w, h);
  }
  static void ClearRect(CImageTile32& tiles, int x, int y, int w, int h) {
    FillRect(tiles, x, y, w, h, 0);
  }
  // Frees the tiles about rect that hold nothing (here every byte 0, a tile
  // row and column beyond the rect included).
  static void FreeEmptyTilesInRect(CImageTile32& tiles, const NRECT& rect) {
    tiles.FreeEmptyTilesInRect(rect);
  }
};

template <>
struct LayerTiles<CImageTile8> {
  using Tiles = CImageTile8;
  static constexpr int32_t kKind = kLayer8;
  using BltParam = TBltParam8;
  static CMangaMipmap8& Mipmap(CMangaLayer& layer) { return layer.GetMipmap8(); }
  static CImage8& Thumbnail(CMangaLayer& layer) { return layer.GetThumbnail8(); }
  static void BuildLevels(CMangaMipmap8& mipmap) { mipmap.BuildAll(); }
  static CImageTile8& BeforeEdit(CMangaCore& document) { return document.GetBeforeEditImage8(); }
  static void PushRect(CMangaUndo& undo, const CImageTile8& tiles, const NRECT& rect,
                       int32_t layerIndex, const std::string& label, const TCellFilter& only = {},
                       const CImageTile8* after = nullptr);
  static void EraseUnder(CImageTile8& tiles, int x, int y, CImageTile8& mask, int sx, int sy, int w,
                         int h) {
    BlitRect(tiles, TBltParam8{BltKind::kSubtract}, x, y, mask, sx, sy, w, h);
  }
  static void ClearRect(CImageTile8& tiles, int x, int y, int w, int h) {
    FillRect(tiles, x, y, w, h, 0);
  }
  // Every byte 0, in the cells the rect meets.
  static void FreeEmptyTilesInRect(CImageTile8& tiles, const NRECT& rect) {
    FreeEmptyTiles8InRect(tiles, rect);
  }
};

template <>
struct LayerTiles<CImageTile1> {
  using Tiles = CImageTile1;
  static constexpr int32_t kKind = kLayer1;
  using BltParam = TBltParam1;
  static CMangaMipmap1& Mipmap(CMangaLayer& layer) { return layer.GetMipmap1(); }
  // Bits show as grey in the thumbnail.
  static CImage8& Thumbnail(CMangaLayer& layer) { return layer.GetThumbnail8(); }
  // By tile quadrants, after sizing and emptying the levels.
  static void BuildLevels(CMangaMipmap1& mipmap) { mipmap.BuildLevels(); }
  static CImageTile1& BeforeEdit(CMangaCore& document) { return document.GetBeforeEditImage1(); }
  static void PushRect(CMangaUndo& undo, const CImageTile1& tiles, const NRECT& rect,
                       int32_t layerIndex, const std::string& label, const TCellFilter& only = {},
                       const CImageTile1* after = nullptr);
  static void EraseUnder(CImageTile1& tiles, int x, int y, CImageTile8& mask, int sx, int sy, int w,
                         int h) {
    PaintCoverageRect(tiles, TBltParam1{BltKind::kSubtract}, x, y, mask, sx, sy, w, h);
  }
  static void ClearRect(CImageTile1& tiles, int x, int y, int w, int h) {
    FillRectValue(tiles, x, y, w, h, 0);
  }
  // Every bit 0, in the cells the rect meets.
  static void FreeEmptyTilesInRect(CImageTile1& tiles, const NRECT& rect) {
    FreeClearTiles1InRect(tiles, rect);
  }
};

// The depth of a tile store as a visitor receives it (reference, maybe const).
template <class TTiles>
using LayerTilesOf = LayerTiles<std::remove_cvref_t<TTiles>>;

}  // namespace gesk
