// Fill the selection, paint a band along its border, clear it: the
// current layer painted or erased through the selection's mask as a whole.

#include "document/LayerTiles.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "image/BlendKinds.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"
#include "ops/FloodFill.h"
#include "ops/SelectOps.h"

namespace gesk {

namespace {

// Paints, bands or erases the current raster layer through the selection mask. A run resolves the
// target, takes the tile bounds of its coverage as a canvas rect, shifts them to layer pixels,
// records that rect for undo, changes the tiles and then notifies the document. Canvas rects index
// only the coverage; undo, layer tiles and notification use layer pixels. The undo record must
// come before the change. Without a selection, fill and clear act on the whole layer, while the
// border fill does nothing.
constexpr TRefreshFlags kFillRefresh = 0x221;

// The selection counts when its mask holds a tile.
CMangaSelect* ExistingSelection(const TEditTarget& t) {
  CMangaSelect* s = t.document->GetCurrentSelection();
  // Null stands both for no selection and for a mask without tiles, so callers handle the two
  // alike.
  return s && s->GetMask().HasAnyTile() ? s : nullptr;
}

// The size stays and only the origin moves: with a layer offset of (10, 20), canvas (64, 64)
// becomes layer (54, 44).
NRECT ToLayer(const CMangaLayer& layer, const NRECT& r) {
  return NRECT(r.x - layer.GetOffsetX(), r.y - layer.GetOffsetY(), r.width, r.height);
}

// The layer's tiles of the rect (layer pixels) into the undo history.
void PushLayerRect(const TEditTarget& t, const NRECT& rect, const std::string& label) {
  // The visitor passes the tiles in their own pixel type, which picks the matching undo helper. It
  // records the pixels as they stand, so call it before changing them.
  VisitLayerTiles(*t.layer, [&](const auto& tiles) {
    LayerTilesOf<decltype(tiles)>::PushRect(*t.undo, tiles, rect, t.layerIndex, label);
  });
}

// The ink an 8-bit layer stores for a colour.
uint8_t DensityOf(uint32_t colour) { return uint8_t(255 - LumaOfPixel(colour)); }

// Paints the colour by the coverage of the source rect r (canvas) into the
// layer at rl: 32 bits by the blend kind, 8 bits the density, 1 bit ink
// where the coverage is 128 or more.
void PaintThrough(CMangaLayer& layer, CImageTile8& coverage, const NRECT& r, const NRECT& rl,
                  uint32_t colour, int kind32) {
  // Callers must have checked IsRaster() first, because the default case takes whatever is neither
  // 32 nor 8 bits as a 1-bit layer. That case uses neither the colour nor the blend kind.
  switch (layer.GetType()) {
    case kLayer32: {
      TBltParam32 p;
      p.kind = kind32;
      p.color = colour;
      BlendTile8Rect(layer.GetTile32(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      break;
    }
    case kLayer8: {
      TBltParam8 p;
      p.kind = BltKind::kPaintValue;
      p.value = DensityOf(colour);
      BlitRectMarked(layer.GetTile8(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      break;
    }
    default: {
      TBltParam1 p;
      p.kind = 2;
      PaintCoverageRect(layer.GetTile1(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      break;
    }
  }
}

// Erases by the coverage and frees the tiles left empty.
void EraseThrough(CMangaLayer& layer, CImageTile8& coverage, const NRECT& r, const NRECT& rl) {
  switch (layer.GetType()) {
    case kLayer32: {
      TBltParam32 p;
      // No colour is set, since erasing needs only the coverage.
      p.kind = BltKind::kErase;
      BlendTile8Rect(layer.GetTile32(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      // The freeing works on the layer's own tiles, so it takes the layer rect and not the canvas
      // one.
      layer.GetTile32().FreeEmptyTilesInRect(rl);
      break;
    }
    case kLayer8: {
      TBltParam8 p;
      p.kind = BltKind::kSubtract;
      BlitRectMarked(layer.GetTile8(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      layer.GetTile8().FreeEmptyTilesInRect(rl);
      break;
    }
    default: {
      TBltParam1 p;
      p.kind = BltKind::kSubtract;
      PaintCoverageRect(layer.GetTile1(), p, rl.x, rl.y, coverage, r.x, r.y, r.width, r.height);
      layer.GetTile1().FreeEmptyTilesInRect(rl);
      break;
    }
  }
}

// The fill and the clear refuse a hidden or locked layer and a held mouse.
bool BeginLayerFill(CEditHost* host, TEditTarget& t) {
  // The host is asked about the mouse only once the target has resolved.
  return ResolveEditTarget(host, t) && !host->EditMouseDown();
}

}  // namespace

void FillRectColor32(CImageTile32& image, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t color, uint8_t opacity) {
  TBltParamColor32 p;
  p.kind = 1;
  p.opacity = opacity;
  p.color = color;
  ApplyRowOperation(image, p, x, y, w, h);
}

TRefreshFlags FillSelected(CEditHost* host, IWindow*, uint32_t color) {
  TEditTarget t;
  if (!BeginLayerFill(host, t)) return 0;
  CMangaLayer& layer = *t.layer;
  // A vector layer is left unchanged, yet the refresh flags are still returned, unlike the 0 of a
  // refusal.
  if (!layer.IsRaster()) return kFillRefresh;
  const char* label = "Fill (Selected)";
  NRECT changed;
  if (CMangaSelect* s = ExistingSelection(t)) {
    CImageTile8& mask = s->GetMask();
    // The bounds follow whole tiles, so the undo and notification rects can be larger than the
    // selected area. The mask values still decide which pixels change.
    const NRECT r = mask.GetTileBounds();
    changed = ToLayer(layer, r);
    PushLayerRect(t, changed, label);
    PaintThrough(layer, mask, r, changed, color,
                 layer.IsProtectAlpha() ? BltKind::kNormalKeep : BltKind::kNormal);
  } else {
    // Without a selection the rect is the layer's full size from (0, 0), already in layer pixels,
    // so no offset is applied.
    switch (layer.GetType()) {
      case kLayer32: {
        CImageTile32& tiles = layer.GetTile32();
        changed = NRECT(0, 0, tiles.Width(), tiles.Height());
        PushLayerRect(t, changed, label);
        // FillAll would overwrite the alpha along with the colour, so a layer with protected alpha
        // goes through the row operation instead.
        if (layer.IsProtectAlpha())
          FillRectColor32(tiles, 0, 0, tiles.Width(), tiles.Height(), color, 255);
        else
          tiles.FillAll(color);
        break;
      }
      case kLayer8: {
        CImageTile8& tiles = layer.GetTile8();
        changed = NRECT(0, 0, tiles.Width(), tiles.Height());
        PushLayerRect(t, changed, label);
        tiles.FillAll(DensityOf(color));
        break;
      }
      default: {
        CImageTile1& tiles = layer.GetTile1();
        changed = NRECT(0, 0, tiles.Width(), tiles.Height());
        PushLayerRect(t, changed, label);
        tiles.FillAll(1);
        break;
      }
    }
  }
  t.document->OnLayerRectChanged(&layer, changed.x, changed.y, changed.width, changed.height);
  return kFillRefresh;
}

TRefreshFlags FillSelectedForeground(CEditHost* host, IWindow* window) {
  CMangaControl* control = host ? host->EditControl() : nullptr;
  if (!control) return 0;
  return FillSelected(host, window, control->GetForeColor());
}

TRefreshFlags FillBorder(CEditHost* host, IWindow*, uint32_t color, int32_t position, int32_t width,
                         TProgressCallback progress) {
  TEditTarget t;
  if (!ResolveEditTarget(host, t) || !t.layer->IsRaster()) return 0;
  CMangaSelect* s = ExistingSelection(t);
  // A selection is required here, as there is no border without one. Positions outside 0 to 2 are
  // refused before the mask is copied or anything is recorded.
  if (!s || position < 0 || position > 2) return 0;
  CMangaLayer& layer = *t.layer;
  const CImageTile8& mask = s->GetMask();
  // The band is the outer shape minus the inner one. Both start as copies of the mask, so the
  // selection itself is not altered.
  CImageTile8 band, cut;
  band.Assign(mask);
  cut.Assign(mask);
  switch (position) {
    case 0:
      ErodeMask(cut, width, progress);
      break;
    case 1:
      DilateMask(band, width, progress);
      break;
    default:
      // The odd pixel goes outside: width 5 widens by 3 and narrows by 2, width 4 uses 2 and 2.
      // Width 1 widens by 1 and narrows by 0, which leaves the cut equal to the mask.
      DilateMask(band, width / 2 + width % 2, progress);
      ErodeMask(cut, width / 2, progress);
      break;
  }
  TBltParam8 subtract;
  subtract.kind = BltKind::kSubtract;
  // Where both hold 255 the result is 0, and where only the band holds 255 it stays.
  BlitFrom(band, subtract, 0, 0, cut);
  // The bounds are taken from the band and not from the mask, because widening can reach tiles the
  // mask does not have.
  const NRECT r = band.GetTileBounds();
  const NRECT rl = ToLayer(layer, r);
  PushLayerRect(t, rl, "Fill (Border)");
  PaintThrough(layer, band, r, rl, color, BltKind::kNormal);
  t.document->OnLayerRectChanged(&layer, rl.x, rl.y, rl.width, rl.height);
  return kFillRefresh;
}

TRefreshFlags ClearSelected(CEditHost* host, IWindow*) {
  TEditTarget t;
  if (!BeginLayerFill(host, t)) return 0;
  CMangaLayer& layer = *t.layer;
  if (!layer.IsRaster()) return kFillRefresh;
  const char* label = "Clear (Selected)";
  if (CMangaSelect* s = ExistingSelection(t)) {
    CImageTile8& mask = s->GetMask();
    const NRECT r = mask.GetTileBounds();
    const NRECT rl = ToLayer(layer, r);
    PushLayerRect(t, rl, label);
    EraseThrough(layer, mask, r, rl);
    t.document->OnLayerRectChanged(&layer, rl.x, rl.y, rl.width, rl.height);
    return kFillRefresh;
  }
  VisitLayerTiles(layer, [&](auto& tiles) {
    // Only the area that holds tiles is recorded, and it must be recorded before the tiles are
    // freed.
    PushLayerRect(t, tiles.GetTileBounds(), label);
    tiles.FreeAllTiles();
  });
  t.document->OnLayerReset(&layer);
  return kFillRefresh;
}

}  // namespace gesk
