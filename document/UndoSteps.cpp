// What each step type keeps, captures for its redo and does on undo and
// redo. A step finds its layers, selections and objects by the indexes it
// recorded; when one of them is gone (the lists changed without a step) the
// step changes nothing and asks for no refresh.

#include "document/UndoSteps.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/PyramidLevels.h"
#include "document/UndoView.h"
#include "image/BlendKinds.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

// What each type asks to refresh.
constexpr TRefreshFlags kStepFlags[kUndoTypeCount] = {
    RF_LAYER_LIST | RF_NAVI,                                                  // 0 rect 32
    RF_LAYER_LIST | RF_NAVI,                                                  // 1 rect 8
    RF_LAYER_LIST | RF_NAVI,                                                  // 2 rect 1
    RF_CANVAS,                                                                // 3 selection
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_LAYER_LAYOUT,                      // 4 layer
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_LAYER_LAYOUT,                      // 5 layer add
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_LAYER_LAYOUT,                      // 6 layer delete
    RF_LAYER_LIST | RF_NAVI_LAYOUT,                                           // 7 layer move
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_LAYER_LAYOUT,                      // 8 layer property
    RF_NAVI_LAYOUT | RF_LAYER_LAYOUT,                                         // 9 combine
    RF_LAYER_LIST | RF_NAVI,                                                  // 10 move layer
    RF_LAYER_LIST | RF_NAVI,                                                  // 11 move selected
    RF_LAYER_LIST | RF_NAVI,                                                  // 12 copy selected
    RF_LAYER_LIST | RF_NAVI | RF_OBJECT_LAYOUT,                               // 13 move layers
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_LAYER_LAYOUT,                      // 14 cut/paste
    RF_LAYER_LAYOUT,                                                          // 15 links
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,  // 16
    RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,                                   // 17 object add
    RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,                                   // 18 object delete
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,  // 19
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,  // 20
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,  // 21
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_DOCUMENT_CHANGED,  // 22
    RF_LAYER_LIST | RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT,                        // 23 canvas turn
    RF_NAVI_LAYOUT | RF_OBJECT_LAYOUT | RF_CANVAS_LAYOUT | RF_LAYER_LAYOUT,   // 24 document
    RF_CANVAS_LAYOUT,                                                         // 25 resolution
};

// Puts a rect copy back at (x, y) of the store, transparent pixels included,
// and drops the tiles of the store that came out empty.
void PutRect(CImageTile32& store, int32_t x, int32_t y, CImageTile32& copy) {
  BlitFrom(store, TBltParam32(), x, y, copy);
  FreeTransparentTiles32(store);
}
void PutRect(CImageTile8& store, int32_t x, int32_t y, CImageTile8& copy) {
  BlitFrom(store, TBltParam8(), x, y, copy);
  store.FreeEmptyTiles();
}
void PutRect(CImageTile1& store, int32_t x, int32_t y, CImageTile1& copy) {
  BlitFrom(store, TBltParam1(), x, y, copy);
  FreeClearTiles1(store);
}

// Makes every missing tile of the store under the rect (store pixels), so
// that writing there afterwards needs no memory. When memory runs out the
// tiles it made go again (std::bad_alloc), leaving the store as it was.
template <class TTiles>
void MakeTilesUnder(TTiles& store, const NRECT& rect) {
  constexpr int32_t kSide = TTiles::kTileSide;
  const int32_t x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
  const int32_t x1 = std::min(rect.x + rect.width, store.Width());
  const int32_t y1 = std::min(rect.y + rect.height, store.Height());
  if (x0 >= x1 || y0 >= y1) return;
  std::vector<std::pair<int32_t, int32_t>> made;
  try {
    for (int32_t r = y0 / kSide; r <= (y1 - 1) / kSide; ++r)
      for (int32_t c = x0 / kSide; c <= (x1 - 1) / kSide; ++c) {
        if (store.GetTile(c, r)) continue;
        made.emplace_back(c, r);
        store.GetOrCreateTile(c, r);
      }
  } catch (...) {
    for (const auto& [c, r] : made) store.FreeTile(c, r);
    throw;
  }
}

// Copies of the tiles of a store under a rect (store pixels), taken before
// the rect is written, to be put back without memory.
template <class TTiles>
class CKeptCells {
 public:
  CKeptCells(TTiles& store, const NRECT& rect) : store_(store) {
    constexpr int32_t kSide = TTiles::kTileSide;
    aside_.Resize(store.Width(), store.Height());
    const int32_t x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
    const int32_t x1 = std::min(rect.x + rect.width, store.Width());
    const int32_t y1 = std::min(rect.y + rect.height, store.Height());
    if (x0 >= x1 || y0 >= y1) return;
    for (int32_t r = y0 / kSide; r <= (y1 - 1) / kSide; ++r)
      for (int32_t c = x0 / kSide; c <= (x1 - 1) / kSide; ++c) {
        cells_.emplace_back(c, r);
        if (const auto* tile = store.GetTile(c, r))
          std::memcpy(aside_.GetOrCreateTile(c, r)->Bits(), tile->Bits(),
                      size_t(tile->Stride()) * size_t(kSide));
      }
  }
  void PutBack() noexcept {
    for (const auto& [c, r] : cells_) {
      auto tile = aside_.TakeTile(c, r);
      if (tile)
        store_.PutTile(c, r, std::move(tile));
      else
        store_.FreeTile(c, r);
    }
  }

 private:
  TTiles& store_;
  TTiles aside_;
  std::vector<std::pair<int32_t, int32_t>> cells_;
};

// The tiles of a selection's pyramid levels over a rect of its mask (mask
// pixels), taken before the rect is refreshed, to be put back without
// memory.
class CKeptLevels {
 public:
  CKeptLevels(CMangaMaskMipmap& mip, NRECT rect) {
    rect.AlignToGrid(128);
    for (int k = 0; k < kMipLevels; ++k)
      if (CImageTile8* level = mip.GetReducedLevel(k)) {
        // (Level k halves the base k + 1 times, each far edge rounded up.)
        const int32_t x0 = rect.x >> (k + 1), y0 = rect.y >> (k + 1);
        const int32_t x1 = ((rect.x + rect.width) >> (k + 1)) + 1;
        const int32_t y1 = ((rect.y + rect.height) >> (k + 1)) + 1;
        kept_[size_t(k)].emplace(*level, NRECT(x0, y0, x1 - x0, y1 - y0));
      }
  }
  void PutBack() noexcept {
    for (auto& level : kept_)
      if (level) level->PutBack();
  }

 private:
  std::optional<CKeptCells<CImageTile8>> kept_[kMipLevels];
};

// A selection whose mask and pyramid were put back as they were: its
// preview and outline made anew when memory allows, else at its next
// refresh.
void RedrawSelectionOutline(CMangaSelect& selection) noexcept {
  try {
    selection.ClearPreview();
    selection.RenderPreview();
    selection.GetAnts().Build(selection.GetMask());
  } catch (...) {
  }
}

// Calls f(col, row) for each tile cell of the runs (along tile rows, in
// pixels, as the packers note changed cells).
template <class TTiles, class F>
void ForEachCellOf(const std::vector<NRECT>& runs, F f) {
  constexpr int32_t side = TTiles::kTileSide;
  for (const NRECT& run : runs)
    for (int32_t y = run.y; y < run.y + run.height; y += side)
      for (int32_t x = run.x; x < run.x + run.width; x += side) f(x / side, y / side);
}

// The cells of the runs made as the kept store holds them: a copy of its
// tile, or none.
template <class TTiles>
void PutKeptCells(TTiles& tiles, const TTiles& kept, const std::vector<NRECT>& runs) {
  constexpr size_t bytes = size_t(TTiles::kTileRowBytes) * TTiles::kTileSide;
  ForEachCellOf<TTiles>(runs, [&](int32_t col, int32_t row) {
    const auto* from = kept.GetTile(col, row);
    if (!from) {
      tiles.FreeTile(col, row);
      return;
    }
    auto* to = tiles.GetOrCreateTileForOverwrite(col, row);
    if (!to) throw std::bad_alloc();
    std::memcpy(to->Bits(), from->Bits(), bytes);
  });
}

// The entry's fields that go with a store of each depth: the rect step's
// type, its packer and the copy a kept redo holds its cells in.
constexpr int32_t RectTypeOf(const CImageTile32&) { return kUndoRect32; }
constexpr int32_t RectTypeOf(const CImageTile8&) { return kUndoRect8; }
constexpr int32_t RectTypeOf(const CImageTile1&) { return kUndoRect1; }
template <class TData>
auto& PackerOf(TData& e, const CImageTile32&) { return e.packer32; }
template <class TData>
auto& PackerOf(TData& e, const CImageTile8&) { return e.packer8; }
template <class TData>
auto& PackerOf(TData& e, const CImageTile1&) { return e.packer1; }
template <class TData>
auto& KeptOf(TData& e, const CImageTile32&) { return e.layerCopy32; }
template <class TData>
auto& KeptOf(TData& e, const CImageTile8&) { return e.layerCopy8; }
template <class TData>
auto& KeptOf(TData& e, const CImageTile1&) { return e.layerCopy1; }

// The cells a map of CellsLeftAlone over rect marks; none for a map of
// another size.
template <class TTiles>
TCellFilter LeftAloneFilter(const std::vector<bool>& map, const NRECT& rect) {
  constexpr int32_t side = TTiles::kTileSide;
  NRECT grid = rect;
  grid.AlignToGridXY(side, side);
  grid.DivideBy(side);
  if (map.empty() || map.size() != size_t(grid.width) * size_t(grid.height)) return {};
  return [&map, grid](int32_t col, int32_t row) {
    return col >= grid.x && row >= grid.y && col < grid.x + grid.width &&
           row < grid.y + grid.height &&
           map[size_t(row - grid.y) * size_t(grid.width) + size_t(col - grid.x)];
  };
}

// Where a step that changed the cells (runs along tile rows, row by row, as
// the packers give them) paints: the runs, each joined with the one of the
// same columns in the row above; past a few dozen rects, the bounds of them
// all.
std::vector<NRECT> PaintedCells(const std::vector<NRECT>& cells) {
  constexpr size_t kMostRects = 32;
  std::vector<NRECT> rects;
  for (const NRECT& c : cells) {
    const auto above = std::find_if(rects.begin(), rects.end(), [&](const NRECT& r) {
      return r.x == c.x && r.width == c.width && r.y + r.height == c.y;
    });
    if (above != rects.end())
      above->height += c.height;
    else
      rects.push_back(c);
  }
  if (rects.size() <= kMostRects) return rects;
  NRECT bounds;
  for (const NRECT& r : rects) bounds.Union(r);
  return {bounds};
}

// Raster layers shifted by (dx, dy) and laid out at the places they had.
// Every layer's new store is made aside before any layer changes, then they
// are swapped in; the old ones stay aside with their pyramids, to be swapped
// back without memory when the step runs out after. (A layer with no place
// is shifted where it lies, from a copy kept of its store.)
class CShiftedStores {
 public:
  void Make(CMangaLayer& layer, int32_t dx, int32_t dy, const NRECT* place) {
    if (!layer.IsRaster()) return;
    TAside& a = aside_.emplace_back();
    a.layer = &layer;
    a.dx = dx;
    a.dy = dy;
    a.x = layer.GetOffsetX();
    a.y = layer.GetOffsetY();
    a.laidOut = place && place->width > 0 && place->height > 0;
    // The levels aside are sized for the store they go with, empty: the
    // layer's own are swapped out for them before its store changes.
    if (!a.laidOut) {
      VisitLayerTiles(layer, [&](auto& tiles) {
        auto& copy = Store(a, tiles);
        copy.Assign(tiles);
        Levels(a, tiles).SetSource(&copy);
      });
      if (layer.GetType() == kLayer8) {
        a.tiles1.Assign(layer.GetTile1());
        a.levels1.SetSource(&a.tiles1);
      }
      return;
    }
    // Shifted and laid out at the place in one go: every pixel moves by
    // (dx, dy) on the canvas, the store takes the place's size and offset.
    // (A move's undo puts the store back where it lay, as the steps before
    // the move name pixels of the store as it lay then.)
    a.x = place->x;
    a.y = place->y;
    const int32_t sx = layer.GetOffsetX() + dx - place->x, sy = layer.GetOffsetY() + dy - place->y;
    VisitLayerTiles(layer, [&](auto& tiles) {
      auto& moved = Store(a, tiles);
      moved.Resize(place->width, place->height);
      typename LayerTilesOf<decltype(tiles)>::BltParam param;
      param.kind = BltKind::kOr;  // into an empty store, a copy
      BlitFrom(moved, param, sx, sy, tiles);
      Levels(a, tiles).SetSource(&moved);
    });
    if (layer.GetType() == kLayer8) {  // the screen
      a.tiles1.Resize(place->width, place->height);
      a.levels1.SetSource(&a.tiles1);
    }
  }
  // Every layer shifted.
  void Apply() {
    for (TAside& a : aside_) {
      ++applied_;
      if (a.laidOut) {
        Swap(a);
      } else {
        SwapLevels(a);
        a.layer->ShiftAndTrim(a.dx, a.dy);
      }
    }
  }
  // The layers shifted so far as they were, pyramids included.
  void PutBack() noexcept {
    size_t left = applied_;
    for (auto it = aside_.begin(); left > 0; ++it, --left) {
      TAside& a = *it;
      Swap(a);
      a.layer->NoteRedrawn();
      // The thumbnail follows if memory allows, else at the layer's next
      // refresh.
      try {
        a.layer->UpdateThumbnail();
      } catch (...) {
      }
    }
    applied_ = 0;
  }

 private:
  struct TAside {
    CMangaLayer* layer = nullptr;
    int32_t dx = 0, dy = 0, x = 0, y = 0;
    bool laidOut = false;
    CImageTile32 tiles32;
    CImageTile8 tiles8;
    CImageTile1 tiles1;
    CMangaMipmap32 levels32;
    CMangaMipmap8 levels8;
    CMangaMipmap1 levels1;
  };
  static CImageTile32& Store(TAside& a, const CImageTile32&) { return a.tiles32; }
  static CImageTile8& Store(TAside& a, const CImageTile8&) { return a.tiles8; }
  static CImageTile1& Store(TAside& a, const CImageTile1&) { return a.tiles1; }
  static CMangaMipmap32& Levels(TAside& a, const CImageTile32&) { return a.levels32; }
  static CMangaMipmap8& Levels(TAside& a, const CImageTile8&) { return a.levels8; }
  static CMangaMipmap1& Levels(TAside& a, const CImageTile1&) { return a.levels1; }
  // Exchanges the layer's pyramid levels (and an 8-bit layer's screen's)
  // with the ones aside.
  static void SwapLevels(TAside& a) noexcept {
    CMangaLayer& layer = *a.layer;
    VisitLayerTiles(layer, [&](auto& tiles) {
      gesk::SwapLevels(LayerTilesOf<decltype(tiles)>::Mipmap(layer), Levels(a, tiles));
    });
    if (layer.GetType() == kLayer8) gesk::SwapLevels(layer.GetMipmap1(), a.levels1);
  }
  // Exchanges the layer's store (and an 8-bit layer's screen), pyramid and
  // offset with the ones aside.
  static void Swap(TAside& a) noexcept {
    CMangaLayer& layer = *a.layer;
    VisitLayerTiles(layer, [&](auto& tiles) { tiles.Swap(Store(a, tiles)); });
    if (layer.GetType() == kLayer8) layer.GetTile1().Swap(a.tiles1);
    SwapLevels(a);
    const int32_t x = layer.GetOffsetX(), y = layer.GetOffsetY();
    layer.SetOffset(a.x, a.y);
    a.x = x;
    a.y = y;
    // A pyramid not yet bound to its store is bound now; sizing its levels
    // anew needs only their small tables.
    try {
      VisitLayerTiles(layer, [&](auto& tiles) {
        auto& mip = LayerTilesOf<decltype(tiles)>::Mipmap(layer);
        if (mip.GetBase() != &tiles) mip.SetSource(&tiles);
      });
      if (layer.GetType() == kLayer8 && layer.GetMipmap1().GetBase() != &layer.GetTile1())
        layer.GetMipmap1().SetSource(&layer.GetTile1());
    } catch (...) {
    }
  }

  std::list<TAside> aside_;
  size_t applied_ = 0;
};

// The object list of a vector layer, or null.
CVectorList* ObjectsOf(CMangaLayer* layer) {
  return layer && layer->GetType() == kLayerVector ? &layer->GetVectorList() : nullptr;
}

// Where a new layer or object may go: an index up to the count, room left.
template <class TList>
bool CanInsertAt(const TList& list, int32_t index) {
  return index >= 0 && index <= list.GetCount() && list.GetCount() < TList::Capacity();
}

// The work of one application, with the view's calls guarded.
class CApply {
 public:
  CApply(TUndoData& e, bool redo, CMangaEngine& document, CUndoView* view, const TUndoData* other,
         bool inPlace, TUndoData* keep = nullptr, bool asLeft = false)
      : e_(e),
        redo_(redo),
        doc_(document),
        view_(view),
        other_(other),
        inPlace_(inPlace),
        keep_(keep),
        asLeft_(asLeft) {}

  // Whether the step changed the document.
  bool Run();

 private:
  // A view that cannot draw for want of memory shows the step at its next
  // drawing; the document has changed all the same.
  void Redraw() {
    try {
      if (view_) view_->Redraw();
    } catch (const std::bad_alloc&) {
    }
  }
  void RefreshVectors(int32_t index = -1) {
    try {
      if (view_) view_->UpdateVectorLayers(index);
    } catch (const std::bad_alloc&) {
    }
  }
  int32_t Sign() const { return redo_ ? 1 : -1; }
  // The rect grown to the tile grid goes to the layer's notification, and
  // is painted where the layer lies. With the cells known that changed in
  // it, the layer's own caches follow only those, and only they are
  // painted (a long stroke's rect holds a band of them).
  void LayerRectChanged(CMangaLayer& layer, NRECT r, const std::vector<NRECT>* cells = nullptr) {
    r.AlignToGrid(128);
    if (cells) {
      doc_.RefreshLayerCopyRect(r.x, r.y, r.width, r.height);
      doc_.OnLayerCellsChanged(&layer, *cells, r);
    } else {
      doc_.OnLayerRectChanged(&layer, r.x, r.y, r.width, r.height);
    }
    if (!view_) return;
    try {
      const int32_t x = layer.GetOffsetX(), y = layer.GetOffsetY();
      if (!cells) {
        view_->Render(r.x + x, r.y + y, r.width, r.height);
        return;
      }
      for (const NRECT& c : PaintedCells(*cells))
        view_->Render(c.x + x, c.y + y, c.width, c.height);
    } catch (const std::bad_alloc&) {
    }
  }
  // A layer snapshot's pixels unpacked aside, before anything changes; in
  // place there is nothing to prepare.
  void Prepare(const CMangaLayerPacked& packed, std::optional<TUnpackedStores>& stores) {
    if (inPlace_) return;
    stores.emplace();
    packed.UnpackPixels(*stores, &doc_);
  }
  // The layer turned into the snapshot, with the pixels Prepare had.
  void Put(const CMangaLayerPacked& packed, CMangaLayer& layer,
           std::optional<TUnpackedStores>& stores) {
    if (stores)
      packed.Unpack(layer, &doc_, *stores);
    else
      packed.UnpackInPlace(layer, &doc_);
  }
  CMangaLayer* InsertLayer(int32_t index) {
    if (!CanInsertAt(doc_.GetLayers(), index)) return nullptr;
    CMangaLayer* layer = doc_.GetLayers().InsertAt(index);
    if (layer) layer->SetDocument(&doc_);
    return layer;
  }
  bool DeleteLayer(int32_t index) {
    if (!doc_.GetLayer(index)) return false;
    doc_.GetLayers().Delete(index);
    if (doc_.GetLayerCount() > 0) doc_.SetCurrentLayer(index - 1);
    return true;
  }
  bool InsertObject(CMangaLayer* layer, int32_t index, const CMangaVector* from) {
    CVectorList* objects = ObjectsOf(layer);
    if (!objects || !from || !CanInsertAt(*objects, index)) return false;
    CMangaVector* object = doc_.InsertVectorObject(layer, index);
    if (!object) return false;
    object->CopyFrom(*from, &doc_);
    return true;
  }
  bool DeleteObject(CMangaLayer* layer, int32_t index) {
    CVectorList* objects = ObjectsOf(layer);
    if (!objects || !objects->GetItem(index)) return false;
    objects->Delete(index);
    if (objects->GetCount() > 0) objects->SetCurrent(index - 1);
    return true;
  }
  void AfterObjectListChange(CMangaLayer& layer) {
    layer.MarkChanged();
    doc_.InvalidateAll();
    RefreshVectors();
    Redraw();
  }
  void AfterObjectChange(CMangaLayer& layer) {
    layer.RefreshAll();
    RefreshVectors();
    Redraw();
  }

  bool Rect();
  bool Selection();
  bool RectCopy();
  bool ObjectsMoved();
  bool UnpackLayers();
  bool LayerAddedOrDeleted();
  bool LayerReordered();
  bool LayerProperties();
  bool LayersCombined();
  bool LayerShifted();
  bool LayersShifted();
  bool LayerLinks();
  bool ObjectRestored();
  bool ObjectAddedOrDeleted();
  bool ObjectProperties();
  bool ObjectReordered();
  bool CanvasTurned();
  bool DocumentRestored();
  bool Resolution();

  TUndoData& e_;
  bool redo_;
  CMangaEngine& doc_;
  CUndoView* view_;
  // The step's other side, which a rect's snapshot may refer to.
  const TUndoData* other_;
  // Written straight into the document from the entry, nothing prepared
  // aside (see PutBackUndoEntry).
  bool inPlace_;
  // The redo entry that keeps the cells a rect's undo changes.
  TUndoData* keep_;
  // The document is as the step left it: an undo passes over the cells the
  // step left alone.
  bool asLeft_;
};

bool CApply::Rect() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  if (!layer) return false;
  // Where the pixels changed: a stroke's rect across the page holds a band
  // of changed tiles, the rest written back as it was.
  std::vector<NRECT> cells;
  bool known = false;
  // An undo from the state the step left: the cells the step left alone
  // hold the snapshot's tiles already.
  const bool passOver = asLeft_ && !redo_ && !inPlace_;
  // A snapshot written back, the cells it changes kept first when asked;
  // or the cells of a redo kept unpacked put back.
  const bool matched = VisitLayerTiles(*layer, [&](auto& tiles) {
    const TCellFilter alone =
        passOver ? LeftAloneFilter<std::remove_cvref_t<decltype(tiles)>>(e_.leftAlone, e_.rect)
                 : TCellFilter();
    const auto& packer = PackerOf(e_, tiles);
    if (e_.type != RectTypeOf(tiles) || !(packer || e_.kept)) return false;
    if (e_.kept) {
      const auto* keptByEntry = KeptOf(e_, tiles).get();
      if (keptByEntry) {
        PutKeptCells(tiles, *keptByEntry, e_.keptCells);
        cells = e_.keptCells;
        known = true;
      }
      return true;
    }
    auto* kept = keep_ ? KeptOf(*keep_, tiles).get() : nullptr;
    if (!kept) {
      known =
          packer->Unpack(tiles, cells, other_ ? PackerOf(*other_, tiles).get() : nullptr, alone);
      return true;
    }
    known = packer->UnpackKeeping(tiles, keep_->keptCells, *kept, alone);
    cells = keep_->keptCells;
    return true;
  });
  if (!matched) return false;
  // A snapshot that could not be written back whole (no memory for a tile,
  // or a damaged record) refuses the step as memory running out does: the
  // history puts back the tiles already written from the step's other side.
  if (!known) throw std::bad_alloc();
  LayerRectChanged(*layer, e_.rect, known ? &cells : nullptr);
  return true;
}

bool CApply::Selection() {
  CMangaSelect* selection = doc_.GetSelection(e_.index);
  if (!selection) return false;
  const int32_t shape = selection->GetShapeKind();
  CImageTile8& mask = selection->GetMask();
  CMangaMaskMipmap& mip = selection->GetMipmap();
  // The mask and its pyramid as they were are kept, to go back to without
  // memory when the step runs out part way: swapped out whole for an
  // emptied or full mask (the full one and its full levels made first), or
  // the cells under the rect for a snapshot.
  const bool none = e_.shapeKind == CMangaSelect::kShapeNone;
  const bool all = e_.shapeKind == CMangaSelect::kShapeAll;
  // In place the mask is written as it is, with nothing kept.
  CImageTile8 aside;
  std::optional<CMangaMaskMipmap> asideLevels;
  std::optional<CKeptCells<CImageTile8>> kept;
  std::optional<CKeptLevels> keptLevels;
  if ((none || all) && !inPlace_) {
    aside.Resize(mask.Width(), mask.Height());
    asideLevels.emplace();
    asideLevels->SetSource(&aside);
    if (all) {
      aside.FillAll(255);
      // (The levels a full mask's caches fill.)
      if (mip.GetBase())
        for (int k = 0; k < kMipLevels; ++k)
          if (CImageTile8* level = asideLevels->GetReducedLevel(k)) level->FillAll(255);
    }
  }
  if (!none && !all && !inPlace_) {
    kept.emplace(mask, e_.rect);
    keptLevels.emplace(mip, e_.rect);
  }
  bool swapped = false;
  const auto swap = [&] {
    mask.Swap(aside);
    SwapLevels(mip, *asideLevels);
    swapped = !swapped;
  };
  try {
    selection->SetShapeKind(e_.shapeKind);
    if (none) {
      if (inPlace_)
        mask.FreeAllTiles();
      else
        swap();
      selection->GetAnts().Clear();
      selection->ClearCaches();
      doc_.TakeMaskCopy();
    } else if (all) {
      if (inPlace_)
        mask.FillAll(255);
      else
        swap();
      selection->GetAnts().BuildFull(mask);
      selection->FillCaches();
      doc_.TakeMaskCopy();
    } else {
      // (Refused as the rect steps are when it cannot be written back whole.)
      if (e_.packer8 && !e_.packer8->Unpack(mask)) throw std::bad_alloc();
      const NRECT& r = e_.rect;
      if (r.IsImageRect(mask.Width(), mask.Height())) {
        const NRECT b = mask.GetTileBounds();
        selection->ResetRect(b.x, b.y, b.width, b.height);
      } else {
        selection->RefreshRect(r.x, r.y, r.width, r.height);
      }
      selection->GetAnts().Build(mask);
      doc_.RefreshMaskCopyRect(r.x, r.y, r.width, r.height);
    }
  } catch (...) {
    if (inPlace_) throw;
    if (kept) {
      kept->PutBack();
      keptLevels->PutBack();
    } else if (swapped) {
      swap();
    }
    selection->SetShapeKind(shape);
    RedrawSelectionOutline(*selection);
    doc_.TakeMaskCopy();
    throw;
  }
  selection->MarkChanged();
  return true;
}

bool CApply::RectCopy() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  CMangaSelect* selection = doc_.GetSelection(0);
  if (!layer) return false;
  const bool move = e_.type == kUndoMoveSelected;
  if (move && (!selection || !e_.maskCopy)) return false;
  const int32_t kind = layer->GetType();
  if ((kind == kLayer32 && !e_.layerCopy32) || (kind == kLayer8 && !e_.layerCopy8) ||
      (kind == kLayer1 && !e_.layerCopy1) || !layer->IsRaster())
    return false;
  // What needs memory comes first: the mask aside, the tiles under the rect
  // as they are and the ones to write; the layer and the selection change
  // after, and go back as they were when refreshing them runs out.
  // (In place the layer and the mask are written as they are.)
  CImageTile8 maskAside;
  std::optional<CMangaMaskMipmap> levelsAside;  // sized for the mask aside, empty
  if (move && !inPlace_) {
    maskAside.Assign(*e_.maskCopy);
    levelsAside.emplace();
    levelsAside->SetSource(&maskAside);
  }
  const int32_t shape = move ? selection->GetShapeKind() : 0;
  VisitLayerTiles(*layer, [&](auto& tiles) {
    using TTiles = std::remove_reference_t<decltype(tiles)>;
    TTiles* copy = nullptr;
    if constexpr (std::is_same_v<TTiles, CImageTile32>) copy = e_.layerCopy32.get();
    if constexpr (std::is_same_v<TTiles, CImageTile8>) copy = e_.layerCopy8.get();
    if constexpr (std::is_same_v<TTiles, CImageTile1>) copy = e_.layerCopy1.get();
    std::optional<CKeptCells<TTiles>> kept;
    if (!inPlace_) {
      kept.emplace(tiles, e_.rect);
      MakeTilesUnder(tiles, e_.rect);
    }
    bool swapped = false;
    try {
      PutRect(tiles, e_.rect.x, e_.rect.y, *copy);
      if (move) {
        CImageTile8& mask = selection->GetMask();
        if (inPlace_) {
          mask.Assign(*e_.maskCopy);
        } else {
          mask.Swap(maskAside);
          SwapLevels(selection->GetMipmap(), *levelsAside);
          swapped = true;
        }
        selection->SetShapeKind(e_.shapeKind);
        const NRECT b = mask.GetTileBounds();
        selection->ResetRect(b.x, b.y, b.width, b.height);
        selection->GetAnts().Build(mask);
      }
      LayerRectChanged(*layer, e_.rect);
    } catch (...) {
      if (inPlace_) throw;
      kept->PutBack();
      if (swapped) {
        CImageTile8& mask = selection->GetMask();
        mask.Swap(maskAside);
        SwapLevels(selection->GetMipmap(), *levelsAside);
        selection->SetShapeKind(shape);
        RedrawSelectionOutline(*selection);
      }
      try {
        NRECT r = e_.rect;
        r.AlignToGrid(128);
        doc_.OnLayerRectChanged(layer, r.x, r.y, r.width, r.height);
      } catch (...) {
      }
      throw;
    }
  });
  return true;
}

bool CApply::ObjectsMoved() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  CVectorList* objects = ObjectsOf(layer);
  if (!objects) return false;
  for (int32_t i : e_.list)
    if (!objects->GetItem(i)) return false;
  for (int32_t i : e_.list) {
    CMangaVector* object = objects->GetItem(i);
    if (e_.type == kUndoVectorMove)
      object->Offset(Sign() * int32_t(e_.a), Sign() * int32_t(e_.b));
    else
      object->RotatePath(Sign() * e_.a, e_.b, e_.c);
    object->UpdateThumbnail();
  }
  layer->SetMarkedObjects(e_.list);
  AfterObjectChange(*layer);
  return true;
}

// Types 4 and 14: one or two whole layers put back.
bool CApply::UnpackLayers() {
  const bool two = e_.type == kUndoVectorCutPaste;
  CMangaLayer* first = doc_.GetLayer(e_.index);
  CMangaLayer* second = two ? doc_.GetLayer(e_.index2) : nullptr;
  if (!first || !e_.packedLayer || (two && (!second || !e_.packedLayer2))) return false;
  // Both layers' pixels are had before either layer changes.
  std::optional<TUnpackedStores> firstStores, secondStores;
  Prepare(*e_.packedLayer, firstStores);
  if (two) Prepare(*e_.packedLayer2, secondStores);
  const auto put = [&](CMangaLayer& layer, const CMangaLayerPacked& packed,
                       std::optional<TUnpackedStores>& stores) {
    Put(packed, layer, stores);
    layer.UpdateHistograms();
    if (layer.GetType() == kLayerVector) RefreshVectors();
  };
  put(*first, *e_.packedLayer, firstStores);
  if (two) put(*second, *e_.packedLayer2, secondStores);
  doc_.TakeLayerCopy();
  doc_.InvalidateAll();
  Redraw();
  return true;
}

// Types 5 and 6: undoing an add and redoing a delete take the layer out
// again; the others put it back.
bool CApply::LayerAddedOrDeleted() {
  if (redo_ == (e_.type == kUndoLayerAdd)) {
    if (!e_.packedLayer || !CanInsertAt(doc_.GetLayers(), e_.index)) return false;
    std::optional<TUnpackedStores> stores;
    Prepare(*e_.packedLayer, stores);
    const int32_t current = doc_.GetCurrentLayerIndex();
    CMangaLayer* layer = InsertLayer(e_.index);
    if (!layer) return false;
    try {
      Put(*e_.packedLayer, *layer, stores);
    } catch (...) {
      // Taken out again, the stack is as it was.
      doc_.GetLayers().Delete(e_.index);
      doc_.SetCurrentLayer(current);
      throw;
    }
  } else if (!DeleteLayer(e_.index)) {
    return false;
  }
  doc_.TakeLayerCopy();
  RefreshVectors();
  Redraw();
  return true;
}

bool CApply::LayerReordered() {
  const int32_t to = redo_ ? e_.index : e_.index2, from = redo_ ? e_.index2 : e_.index;
  if (!doc_.GetLayer(to) || !doc_.GetLayer(from)) return false;
  doc_.GetLayers().Move(to, from);
  doc_.SetCurrentLayer(doc_.GetCurrentLayerIndex());
  Redraw();
  return true;
}

bool CApply::LayerProperties() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  if (!layer) return false;
  layer->ReplaceProperties(e_.layerProp);
  RefreshVectors(e_.index);
  Redraw();
  return true;
}

// Redone, the layer merges down again; undone, the lower layer is put back
// and the upper one inserted above it.
bool CApply::LayersCombined() {
  if (redo_) {
    CMangaLayer* upper = doc_.GetLayer(e_.index);
    CMangaLayer* lower = doc_.GetLayer(e_.index - 1);
    if (!upper || !lower) return false;
    // The tiles the upper layer's pixels land on are made first, so the
    // merge itself needs no memory for them.
    const int32_t dx = upper->GetOffsetX() - lower->GetOffsetX();
    const int32_t dy = upper->GetOffsetY() - lower->GetOffsetY();
    const auto under = [dx, dy](const auto& tiles) {
      NRECT r = tiles.GetContentBounds();
      r.x += dx;
      r.y += dy;
      return r;
    };
    if (upper->GetType() == kLayer32 && e_.value3 != 1)
      MakeTilesUnder(lower->GetTile32(), under(upper->GetTile32()));
    if (upper->GetType() == kLayer8) MakeTilesUnder(lower->GetTile8(), under(upper->GetTile8()));
    if (upper->GetType() == kLayer1) MakeTilesUnder(lower->GetTile1(), under(upper->GetTile1()));
    if (e_.value3 == 1)
      doc_.MergeDownByColour(e_.index);
    else
      doc_.MergeDown(e_.index);
  } else {
    CMangaLayer* lower = doc_.GetLayer(e_.index2);
    if (!lower || !e_.packedLayer || !e_.packedLayer2 || !CanInsertAt(doc_.GetLayers(), e_.index))
      return false;
    // Both layers' pixels are had before either changes.
    std::optional<TUnpackedStores> lowerStores, upperStores;
    Prepare(*e_.packedLayer2, lowerStores);
    Prepare(*e_.packedLayer, upperStores);
    Put(*e_.packedLayer2, *lower, lowerStores);
    CMangaLayer* upper = InsertLayer(e_.index);
    Put(*e_.packedLayer, *upper, upperStores);
    doc_.SetCurrentLayer(e_.index);
  }
  Redraw();
  return true;
}

bool CApply::LayerShifted() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  if (!layer) return false;
  CShiftedStores shifted;
  shifted.Make(*layer, Sign() * e_.index2, Sign() * e_.value3,
               e_.places.empty() ? nullptr : &e_.places[0]);
  try {
    shifted.Apply();
    doc_.OnLayerChanged(layer);
  } catch (...) {
    shifted.PutBack();
    throw;
  }
  Redraw();
  return true;
}

bool CApply::LayersShifted() {
  const int32_t dx = Sign() * e_.index2, dy = Sign() * e_.value3;
  // Every raster layer's shifted store is had before any layer changes.
  CShiftedStores shifted;
  for (size_t k = 0; k < e_.list.size(); ++k)
    if (CMangaLayer* layer = doc_.GetLayer(e_.list[k]))
      shifted.Make(*layer, dx, dy, k < e_.places.size() ? &e_.places[k] : nullptr);
  std::vector<CVectorList*> offsetLists;
  try {
    shifted.Apply();
    for (int32_t i : e_.list)
      if (CVectorList* objects = ObjectsOf(doc_.GetLayer(i))) {
        offsetLists.push_back(objects);
        for (int32_t k = 0; k < objects->GetCount(); ++k) objects->GetItem(k)->Offset(dx, dy);
      }
    for (int32_t i : e_.list)
      if (CMangaLayer* layer = doc_.GetLayer(i))
        doc_.OnLayerChangedEx(layer, layer == doc_.GetCurrentLayer());
  } catch (...) {
    shifted.PutBack();
    for (CVectorList* objects : offsetLists)
      for (int32_t k = 0; k < objects->GetCount(); ++k) objects->GetItem(k)->Offset(-dx, -dy);
    throw;
  }
  RefreshVectors();
  Redraw();
  return true;
}

bool CApply::LayerLinks() {
  for (int32_t i = 0; i < int32_t(e_.list.size()); ++i)
    if (CMangaLayer* layer = doc_.GetLayer(i)) layer->SetGroup(e_.list[size_t(i)]);
  return true;
}

bool CApply::ObjectRestored() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  CVectorList* objects = ObjectsOf(layer);
  CMangaVector* object = objects ? objects->GetItem(e_.index2) : nullptr;
  if (!object || !e_.object) return false;
  object->CopyFrom(*e_.object, &doc_);
  object->ResetThumbnail();
  object->UpdateThumbnail();
  AfterObjectChange(*layer);
  return true;
}

// Undoing an add and redoing a delete take the object out again.
bool CApply::ObjectAddedOrDeleted() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  const bool ok = redo_ == (e_.type == kUndoVectorAdd)
                      ? InsertObject(layer, e_.index2, e_.object.get())
                      : DeleteObject(layer, e_.index2);
  if (!ok) return false;
  AfterObjectListChange(*layer);
  return true;
}

bool CApply::ObjectProperties() {
  CMangaLayer* layer = doc_.GetLayer(e_.index);
  CVectorList* objects = ObjectsOf(layer);
  CMangaVector* object = objects ? objects->GetItem(e_.index2) : nullptr;
  if (!object) return false;
  object->AssignProperties(e_.objectProp);
  object->ResetThumbnail();
  object->UpdateThumbnail();
  AfterObjectChange(*layer);
  return true;
}

bool CApply::ObjectReordered() {
  CVectorList* objects = ObjectsOf(doc_.GetLayer(e_.index));
  const int32_t to = redo_ ? e_.index2 : e_.value3, from = redo_ ? e_.value3 : e_.index2;
  if (!objects || !objects->GetItem(to) || !objects->GetItem(from)) return false;
  objects->Move(to, from);
  objects->SetCurrent(to);
  RefreshVectors();
  Redraw();
  return true;
}

bool CApply::CanvasTurned() {
  const int32_t code = redo_ ? CanvasTurnCode(e_.subCode) : CanvasTurnUndoCode(e_.subCode);
  if (code < 0) return false;
  if (view_) view_->BeginProgress();
  RunCanvasTurn(code, doc_, view_ ? view_->GetProgressCallback() : nullptr);
  if (view_) view_->EndProgress();
  RefreshVectors();
  Redraw();
  return true;
}

bool CApply::DocumentRestored() {
  if (!e_.packedDocument) return false;
  const int32_t w = doc_.GetWidth(), h = doc_.GetHeight();
  e_.packedDocument->Unpack(doc_, inPlace_);
  doc_.MarkModified();
  RefreshVectors();
  // (The page is in: a view that cannot follow for want of memory catches
  // up at its next drawing.)
  try {
    if (view_ && (doc_.GetWidth() != w || doc_.GetHeight() != h)) view_->CenterCanvas();
  } catch (const std::bad_alloc&) {
  }
  return true;
}

bool CApply::Resolution() {
  doc_.SetDpi(e_.index);
  doc_.RefreshHalftonesAndText();
  return true;
}

bool CApply::Run() {
  switch (e_.type) {
    case kUndoRect32:
    case kUndoRect8:
    case kUndoRect1:
      return Rect();
    case kUndoSelection:
      return Selection();
    case kUndoLayer:
    case kUndoVectorCutPaste:
      return UnpackLayers();
    case kUndoLayerAdd:
    case kUndoLayerDelete:
      return LayerAddedOrDeleted();
    case kUndoLayerMove:
      return LayerReordered();
    case kUndoLayerProperty:
      return LayerProperties();
    case kUndoLayerCombine:
      return LayersCombined();
    case kUndoMoveLayer:
      return LayerShifted();
    case kUndoMoveSelected:
    case kUndoCopySelected:
      return RectCopy();
    case kUndoMoveLayers:
      return LayersShifted();
    case kUndoLayerLinks:
      return LayerLinks();
    case kUndoVectorObject:
      return ObjectRestored();
    case kUndoVectorAdd:
    case kUndoVectorDelete:
      return ObjectAddedOrDeleted();
    case kUndoVectorProperty:
      return ObjectProperties();
    case kUndoVectorReorder:
      return ObjectReordered();
    case kUndoVectorMove:
    case kUndoRotateLayer:
      return ObjectsMoved();
    case kUndoCanvasTurn:
      return CanvasTurned();
    case kUndoDocument:
      return DocumentRestored();
    case kUndoResolution:
      return Resolution();
    default:
      return false;
  }
}

struct TTurn {
  const char* label;
  int32_t code;      // RotateCanvas code that performs the turn
  int32_t undoCode;  // and the one that takes it back
};

constexpr TTurn kTurns[] = {
    {"Rotate (Right)", kCanvasRotateCW, kCanvasRotateCCW},
    {"Rotate (Left)", kCanvasRotateCCW, kCanvasRotateCW},
    {"Rotate (180deg)", kCanvasRotate180, kCanvasRotate180},
    {"Rotate (Mirror)", kCanvasMirror, kCanvasMirror},
    {"Rotate (Upside Down)", kCanvasFlip, kCanvasFlip},
};

const TTurn* TurnOf(int32_t subCode) {
  return subCode >= 0 && subCode < int32_t(std::size(kTurns)) ? &kTurns[subCode] : nullptr;
}

}  // namespace

const char* CanvasTurnLabel(int32_t subCode) {
  const TTurn* turn = TurnOf(subCode);
  return turn ? turn->label : "";
}

int32_t CanvasTurnCode(int32_t subCode) {
  const TTurn* turn = TurnOf(subCode);
  return turn ? turn->code : -1;
}

int32_t CanvasTurnUndoCode(int32_t subCode) {
  const TTurn* turn = TurnOf(subCode);
  return turn ? turn->undoCode : -1;
}

bool RotateCanvasKind0(CMangaEngine& engine, TProgressCallback progress) {
  return engine.RotateCanvas(0, progress);
}
bool RotateCanvasKind1(CMangaEngine& engine, TProgressCallback progress) {
  return engine.RotateCanvas(1, progress);
}
bool RotateCanvasKind2(CMangaEngine& engine, TProgressCallback progress) {
  return engine.RotateCanvas(2, progress);
}
bool RotateCanvasKind3(CMangaEngine& engine, TProgressCallback progress) {
  return engine.RotateCanvas(3, progress);
}
bool RotateCanvasKind4(CMangaEngine& engine, TProgressCallback progress) {
  return engine.RotateCanvas(4, progress);
}

bool RunCanvasTurn(int32_t code, CMangaEngine& engine, TProgressCallback progress) {
  static bool (*const kTurnsByCode[])(CMangaEngine&, TProgressCallback) = {
      RotateCanvasKind0, RotateCanvasKind1, RotateCanvasKind2, RotateCanvasKind3,
      RotateCanvasKind4};
  if (code < 0 || code >= int32_t(std::size(kTurnsByCode))) return false;
  return kTurnsByCode[code](engine, progress);
}

std::unique_ptr<CMangaLayerPacked> PackWholeLayer(const CMangaLayer& layer, int32_t mode) {
  auto packed = std::make_unique<CMangaLayerPacked>(mode);
  if (!packed->Pack(layer, layer.GetDocument())) return nullptr;
  return packed;
}

bool CopyLayerRect(TUndoData& entry, CMangaLayer& layer, const NRECT& rect) {
  // Into an empty image an OR is a plain copy.
  const auto copy = [&rect](auto& store, auto param) {
    using TTiles = std::remove_reference_t<decltype(store)>;
    auto image = std::make_unique<TTiles>();
    image->Resize(rect.width > 0 ? rect.width : 0, rect.height > 0 ? rect.height : 0);
    param.kind = BltKind::kOr;
    BlitFrom(*image, param, -rect.x, -rect.y, store);
    return image;
  };
  switch (layer.GetType()) {
    case kLayer32:
      entry.layerCopy32 = copy(layer.GetTile32(), TBltParam32());
      return true;
    case kLayer8:
      entry.layerCopy8 = copy(layer.GetTile8(), TBltParam8());
      return true;
    case kLayer1:
      entry.layerCopy1 = copy(layer.GetTile1(), TBltParam1());
      return true;
    default:
      return false;
  }
}

NRECT StorePlace(const CMangaLayer& layer) {
  return NRECT(layer.GetOffsetX(), layer.GetOffsetY(), layer.GetWidth(), layer.GetHeight());
}

std::vector<int32_t> VisibleMarkedObjects(const CMangaLayer& layer) {
  std::vector<int32_t> list;
  const CVectorList& objects = layer.GetVectorList();
  for (int32_t i = 0; i < objects.GetCount(); ++i)
    if (objects.IsFlagged(i) && objects.GetItem(i)->IsVisible()) list.push_back(i);
  return list;
}

bool CaptureRedoEntry(TUndoData& redo, const TUndoData& undo, CMangaEngine& document, int32_t mode,
                      TUndoData* spare) {
  TUndoData none;
  if (!spare) spare = &none;
  redo.rect = undo.rect;
  redo.index = undo.index;
  redo.index2 = undo.index2;
  redo.value3 = undo.value3;
  redo.list = undo.list;
  redo.a = undo.a;
  redo.b = undo.b;
  redo.c = undo.c;
  redo.subCode = undo.subCode;
  CMangaLayer* layer = document.GetLayer(undo.index);
  switch (undo.type) {
    case kUndoRect32:
      if (!layer || layer->GetType() != kLayer32) return false;
      redo.packer32 = Required(RepackTilesRect(std::move(spare->packer32), layer->GetTile32(),
                                               undo.rect, mode, undo.packer32.get()));
      return true;
    case kUndoRect8:
      if (!layer || layer->GetType() != kLayer8) return false;
      redo.packer8 = Required(RepackTilesRect(std::move(spare->packer8), layer->GetTile8(),
                                              undo.rect, mode, undo.packer8.get()));
      return true;
    case kUndoRect1:
      if (!layer || layer->GetType() != kLayer1) return false;
      redo.packer1 = Required(RepackTilesRect(std::move(spare->packer1), layer->GetTile1(),
                                              undo.rect, mode, undo.packer1.get()));
      return true;
    case kUndoSelection: {
      const CMangaSelect* selection = document.GetSelection(undo.index);
      if (!selection) return false;
      const CImageTile8& mask = selection->GetMask();
      redo.shapeKind = mask.HasAnyTile() ? CMangaSelect::kShapeOther : CMangaSelect::kShapeNone;
      redo.packer8 = Required(RepackTilesRect(std::move(spare->packer8), mask, undo.rect, mode));
      return true;
    }
    case kUndoLayer:
    case kUndoLayerAdd:
      if (!layer) return false;
      redo.packedLayer = Required(PackWholeLayer(*layer, mode));
      return true;
    case kUndoLayerProperty:
      if (!layer) return false;
      redo.layerProp = layer->GetProperties();
      return true;
    case kUndoMoveSelected:
    case kUndoCopySelected: {
      const CMangaSelect* selection = document.GetSelection(0);
      if (!layer || (undo.type == kUndoMoveSelected && !selection)) return false;
      if (undo.type == kUndoMoveSelected) {
        const CImageTile8& mask = selection->GetMask();
        redo.shapeKind = mask.HasAnyTile() ? CMangaSelect::kShapeOther : CMangaSelect::kShapeNone;
        redo.maskCopy = std::make_unique<CImageTile8>();
        redo.maskCopy->Assign(mask);
      }
      return CopyLayerRect(redo, *layer, undo.rect);
    }
    case kUndoVectorCutPaste: {
      CMangaLayer* second = document.GetLayer(undo.index2);
      if (!layer || !second) return false;
      redo.packedLayer = Required(PackWholeLayer(*layer, mode));
      redo.packedLayer2 = Required(PackWholeLayer(*second, mode));
      return true;
    }
    case kUndoMoveLayer:
    case kUndoMoveLayers:
      // Where the stores lie after the move: the redo's shift lays them out
      // anew, and the steps after the move name pixels of these.
      if (undo.type == kUndoMoveLayer) {
        if (layer) redo.places.push_back(StorePlace(*layer));
      } else {
        for (int32_t i : undo.list) {
          const CMangaLayer* moved = document.GetLayer(i);
          redo.places.push_back(moved ? StorePlace(*moved) : NRECT());
        }
      }
      return true;
    case kUndoLayerLinks:
      redo.list.clear();
      for (int32_t i = 0; i < document.GetLayerCount(); ++i)
        redo.list.push_back(document.GetLayer(i)->GetGroup());
      return true;
    case kUndoVectorObject:
    case kUndoVectorAdd:
    case kUndoVectorProperty: {
      const CVectorList* objects = ObjectsOf(layer);
      const CMangaVector* object = objects ? objects->GetItem(undo.index2) : nullptr;
      if (!object) return false;
      if (undo.type == kUndoVectorProperty) {
        redo.objectProp = object->GetProp();
      } else {
        redo.object = std::make_unique<CMangaVector>();
        redo.object->CopyFrom(*object, &document);
      }
      return true;
    }
    case kUndoDocument:
      redo.packedDocument = std::make_unique<CMangaEnginePacked>(mode);
      if (!redo.packedDocument->Pack(document)) throw std::bad_alloc();
      return true;
    case kUndoResolution:
      redo.index = undo.index2;
      return true;
    default:
      // The others redo by doing the change again from what they recorded.
      return true;
  }
}

bool StepAppliesWhole(int32_t type) {
  switch (type) {
    case kUndoSelection:
    case kUndoLayerAdd:
    case kUndoLayerDelete:
    case kUndoLayerCombine:
    case kUndoMoveLayer:
    case kUndoMoveSelected:
    case kUndoCopySelected:
    case kUndoMoveLayers:
    case kUndoCanvasTurn:
    case kUndoDocument:
      return true;
    default:
      return false;
  }
}

namespace {

// A store of the layer's depth for the redo's kept cells.
template <class TTiles>
void MakeKeptStore(std::unique_ptr<TTiles>& store, const TTiles& layer) {
  store = std::make_unique<TTiles>();
  if (!store->Resize(layer.Width(), layer.Height())) throw std::bad_alloc();
}

// The redo snapshot of a kept entry: the tiles as the undo found them
// within the rect (the undo's snapshot, the cells it changed as they were)
// packed against the undo's, as CaptureRedoEntry packs the layer.
template <class TPacker, class TTiles>
std::unique_ptr<TPacker> PackKept(const TTiles& kept, const std::vector<NRECT>& runs,
                                  const NRECT& rect, const TPacker& undo, int32_t mode) {
  TTiles before;
  if (!before.Resize(kept.Width(), kept.Height()) || !undo.Unpack(before)) return nullptr;
  PutKeptCells(before, kept, runs);
  auto packer = std::make_unique<TPacker>(mode);
  if (!packer->PackAgainst(before, rect, undo)) return nullptr;
  return packer;
}

}  // namespace

bool BeginKeptRedo(TUndoData& redo, const TUndoData& undo, CMangaEngine& document) {
  CMangaLayer* layer = document.GetLayer(undo.index);
  if (!layer) return false;
  const bool made = VisitLayerTiles(*layer, [&](const auto& tiles) {
    const auto& packer = PackerOf(undo, tiles);
    if (undo.type != RectTypeOf(tiles) || !packer || !packer->CoversRect(undo.rect)) return false;
    MakeKeptStore(KeptOf(redo, tiles), tiles);
    return true;
  });
  if (!made) return false;
  redo.rect = undo.rect;
  redo.index = undo.index;
  redo.kept = true;
  return true;
}

bool PackKeptRedo(TUndoData& redo, const TUndoData& undo, int32_t mode) noexcept {
  if (!redo.kept) return true;
  // The redo keeps its cells in the one copy of its layer's depth.
  const auto pack = [&](const auto& copy) {
    if (!copy) return false;
    const auto& from = PackerOf(undo, *copy);
    if (!from) return false;
    auto& packer = PackerOf(redo, *copy);
    packer = PackKept(*copy, redo.keptCells, redo.rect, *from, mode);
    return packer != nullptr;
  };
  try {
    if (!pack(redo.layerCopy32) && !pack(redo.layerCopy8) && !pack(redo.layerCopy1)) return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  redo.kept = false;
  std::vector<NRECT>().swap(redo.keptCells);
  redo.layerCopy32.reset();
  redo.layerCopy8.reset();
  redo.layerCopy1.reset();
  return true;
}

TRefreshFlags ApplyUndoEntry(TUndoData& entry, bool redo, CMangaEngine& document, CUndoView* view,
                             const TUndoData* other, TUndoData* keep, bool asLeft) {
  if (entry.type < 0 || entry.type >= kUndoTypeCount) return 0;
  return CApply(entry, redo, document, view, other, false, keep, asLeft).Run()
             ? kStepFlags[entry.type]
             : 0;
}

TRefreshFlags PutBackUndoEntry(TUndoData& entry, CMangaEngine& document, CUndoView* view) {
  if (entry.type < 0 || entry.type >= kUndoTypeCount) return 0;
  return CApply(entry, false, document, view, nullptr, true).Run() ? kStepFlags[entry.type] : 0;
}

}  // namespace gesk
