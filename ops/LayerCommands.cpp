/*
 * Changes the current layer's pixels in place: two turns run through Turn, three ink changes
 * through ReshapeLayer. Those two templates fix the order of work (find the target, record the
 * undo step, change, notify the document), while the callables passed in supply the part that
 * differs. Resolve fills a TLayerTarget for each command, and PushLayerRectStep records the step
 * for a rect. Rects taken from the selection are moved from canvas to layer pixels before anything
 * uses them.
 */
#include "ops/LayerCommands.h"

#include <string>

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "filters/FilterArea.h"
#include "filters/TableFilters.h"
#include "image/TileMirror.h"
#include "ops/EditHost.h"
#include "ops/FloodFill.h"
#include "ops/LayerMorph.h"
#include "ops/SelectOps.h"

namespace gesk {

namespace {

constexpr TRefreshFlags kTurnRefresh = 0x121;

// Borrowed pointers for the length of one command; nothing here is owned or freed.
struct TLayerTarget {
  CMangaEngine* document = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaLayer* layer = nullptr;
  int32_t index = -1;
  // The current selection when its mask holds a tile.
  CMangaSelect* selection = nullptr;
};

// A missing selection, or one whose mask holds no tile, is no failure: selection stays null and
// the command takes the whole layer. After false the target may be partly filled, so callers must
// return without using it.
bool Resolve(CEditHost* host, TLayerTarget& t) {
  if (!host) return false;
  t.document = host->EditDocument();
  t.undo = host->EditUndo();
  if (!t.document || !t.undo) return false;
  t.layer = t.document->GetCurrentLayer();
  t.index = t.document->GetCurrentLayerIndex();
  CMangaSelect* s = t.document->GetCurrentSelection();
  if (s && s->GetMask().HasAnyTile()) t.selection = s;
  return t.layer != nullptr;
}

void PushRect(const TLayerTarget& t, const NRECT& r, const std::string& label) {
  PushLayerRectStep(*t.undo, *t.layer, t.index, r, label);
}

// Mirror and upside down share everything but the pixel and object turns.
template <class TWhole, class TRect, class TObject>
TRefreshFlags Turn(CEditHost* host, const char* label, TWhole whole, TRect rect, TObject object) {
  TLayerTarget t;
  if (!Resolve(host, t)) return 0;
  CMangaLayer& layer = *t.layer;
  // Set only when there is a selection, and read further down only under that same test.
  NRECT r;
  if (t.selection) {
    // Only the bounding rect's pixels would turn: a free-form selection
    // would carry unselected pixels with it.
    if (t.selection->GetShapeKind() == CMangaSelect::kShapeOther) return 0;
    r = t.selection->GetMask().GetContentRect();
    // The mask lies in canvas pixels: a selection at x 100 on a layer with offset 30 starts at
    // layer pixel 70. One at x 10 would start at -20; the rect is not clipped here.
    r.x -= layer.GetOffsetX();
    r.y -= layer.GetOffsetY();
  }
  // This comes after the shape test, so a free-form selection refuses vector layers too.
  if (layer.GetType() == kLayerVector) {
    CVectorList& list = layer.GetVectorList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
      if (list.IsFlagged(i))
        if (CMangaVector* v = list.GetItem(i))
          object(*v, t.document->GetWidth(), t.document->GetHeight());
    t.document->OnLayerChanged(&layer);
    host->UpdateVectorLayers(t.index);
    return kTurnRefresh;
  }
  if (t.selection) {
    // The step must come first, while the tiles still hold the old pixels, and must cover the same
    // rect that turns.
    PushRect(t, r, label);
    VisitLayerTiles(layer, [&](auto& tiles) { rect(tiles, r); });
  } else {
    t.undo->PushLayer(layer, t.index, label);
    VisitLayerTiles(layer, whole);
  }
  t.document->OnLayerChanged(&layer);
  return kTurnRefresh;
}

// The frame of extend, shrink and homogenize: the busy flag held, one rect
// step of the layer's depth when `applies` says the kind takes the change,
// then the layer notified whatever its kind.
template <class TApplies, class TChange>
void ReshapeLayer(CEditHost* host, const char* label, bool wholeLayer, TApplies applies,
                  TChange change) {
  if (GetBusyFlag() != 0) return;
  // Held until the function returns, so it spans the change, its progress calls and the final
  // notification.
  CBusyScope busy;
  if (!busy.Acquired()) return;
  TLayerTarget t;
  if (!Resolve(host, t)) return;
  CMangaLayer& layer = *t.layer;
  if (applies(layer.GetType())) {
    NRECT r(0, 0, layer.GetWidth(), layer.GetHeight());
    if (!wholeLayer && t.selection) {
      // Tile bounds are enough here, as the change itself applies the mask; the rect only has to
      // contain the selected pixels.
      r = t.selection->GetMask().GetTileBounds();
      r.x -= layer.GetOffsetX();
      r.y -= layer.GetOffsetY();
    }
    PushRect(t, r, label);
    // The change must stay within r, since the step just recorded covers nothing outside it.
    change(t, r);
  }
  t.document->OnLayerChanged(&layer);
}

bool IsMono(int32_t kind) { return kind == kLayer1 || kind == kLayer8; }

}  // namespace

void PushLayerRectStep(CMangaUndo& undo, const CMangaLayer& layer, int32_t index, const NRECT& rect,
                       const std::string& label) {
  VisitLayerTiles(layer, [&](const auto& tiles) {
    LayerTilesOf<decltype(tiles)>::PushRect(undo, tiles, rect, index, label);
  });
}

TRefreshFlags MirrorLayer(CEditHost* host, IWindow*) {
  return Turn(
      host, "Layer Edit (Mirror)", [](auto& tiles) { Mirror(tiles, nullptr); },
      [](auto& tiles, const NRECT& r) { MirrorRect(tiles, r.x, r.y, r.width, r.height, nullptr); },
      [](CMangaVector& v, int32_t w, int32_t h) { v.MirrorCanvas(w, h); });
}

TRefreshFlags FlipLayerVertical(CEditHost* host, IWindow*) {
  return Turn(
      host, "Layer Edit (Upside Down)", [](auto& tiles) { FlipVertical(tiles, nullptr); },
      [](auto& tiles, const NRECT& r) {
        FlipVerticalRect(tiles, r.x, r.y, r.width, r.height, nullptr);
      },
      [](CMangaVector& v, int32_t w, int32_t h) { v.FlipCanvas(w, h); });
}

void ExtendLayer(CEditHost* host, IWindow*, int32_t pixels, TProgressCallback progress) {
  // The whole layer is recorded because the morph calls take neither rect nor mask. With pixels 2,
  // a lone inked pixel at (10, 10) grows to 8..12 both ways.
  ReshapeLayer(host, "Layer (Extend)", true, IsMono, [&](const TLayerTarget& t, const NRECT&) {
    // IsMono has let only two kinds through, so the else branch can rely on 8-bit tiles.
    if (t.layer->GetType() == kLayer1)
      DilateMask1(t.layer->GetTile1(), pixels, progress);
    else
      DilateMask(t.layer->GetTile8(), pixels, progress);
  });
}

void ShrinkLayer(CEditHost* host, IWindow*, int32_t pixels, TProgressCallback progress) {
  // Ink at the layer's edge goes too: a fully inked 1-bit row 10 pixels wide keeps columns 2..7
  // with pixels 2.
  ReshapeLayer(host, "Layer (Shrink)", true, IsMono, [&](const TLayerTarget& t, const NRECT&) {
    if (t.layer->GetType() == kLayer1)
      ErodeMask1(t.layer->GetTile1(), pixels, progress);
    else
      ErodeMask(t.layer->GetTile8(), pixels, progress);
  });
}

void HomogenizeLayer(CEditHost* host, IWindow*, uint8_t density, TProgressCallback progress) {
  ReshapeLayer(
      host, "Layer (Homogenize)", false, [](int32_t kind) { return kind == kLayer8; },
      [&](const TLayerTarget& t, const NRECT& r) {
        TFilterArea area;
        area.progress = progress;
        area.rect = r;
        if (t.selection) {
          area.mask = &t.selection->GetMask();
          // Ties the layer-pixel rect to the canvas-pixel mask: layer pixel 70 at offset 30 lies
          // at mask pixel 100.
          area.maskOffsetX = t.layer->GetOffsetX();
          area.maskOffsetY = t.layer->GetOffsetY();
        }
        FilterHomogenize8(&area, t.layer->GetTile8(), density);
      });
}

}  // namespace gesk
