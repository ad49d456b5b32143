#include "ops/LayerClipboard.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "base/ClipboardExchange.h"
#include "base/MessageText.h"
#include "base/SysHelpers.h"
#include "document/ComposeOptions.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "image/BlendKinds.h"
#include "image/ClipboardImage.h"
#include "image/Dib.h"
#include "image/TileBlit.h"
#include "image/TileImageCopy.h"
#include "ops/EditHost.h"
#include "ops/LayerCommands.h"
#include "platform/MessageBoxHost.h"

namespace gesk {

namespace {

constexpr TRefreshFlags kCutRefresh = 0x121;
constexpr TRefreshFlags kPasteRefresh = 0x9A0;
// The largest side a layer may have.
constexpr int64_t kMaxLayerSide = 32760;

struct TClipTarget {
  CMangaEngine* document = nullptr;
  CMangaUndo* undo = nullptr;
  CMangaSystem* system = nullptr;
  CMangaLayer* layer = nullptr;
  int32_t layerIndex = -1;
  // The current selection when its mask holds a tile.
  CImageTile8* mask = nullptr;
  // The document's layer numbering before a paste adds a layer.
  int32_t layerIds = 0;
};

bool Resolve(CEditHost* host, TClipTarget& t) {
  if (!host) return false;
  t.document = host->EditDocument();
  t.undo = host->EditUndo();
  if (!t.document || !t.undo || !t.document->GetSystem()) return false;
  t.system = t.document->GetSystem();
  t.layer = t.document->GetCurrentLayer();
  t.layerIndex = t.document->GetCurrentLayerIndex();
  t.layerIds = t.document->GetLayerIdCounter();
  CMangaSelect* s = t.document->GetCurrentSelection();
  if (s && s->GetMask().HasAnyTile()) t.mask = &s->GetMask();
  return true;
}

class CWaitCursor {
 public:
  CWaitCursor() : previous_(BeginWaitCursor()) {}
  ~CWaitCursor() { RestoreCursor(previous_); }
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;

 private:
  TCursorHandle previous_;
};

// The layer's pixels under the selection rect r (canvas), cleared where the
// selection does not cover them, onto the clipboard: 32 bits lose alpha by
// the missing coverage, 8 bits value, 1 bit keeps the bits covered 128 or
// more.
void CopySelected(CMangaLayer& layer, CImageTile8& mask, const NRECT& r) {
  const int ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  switch (layer.GetType()) {
    case kLayer32: {
      CImageTile32 copy;
      copy.Resize(r.width, r.height);
      CopyFrom(copy, ox - r.x, oy - r.y, layer.GetTile32());
      TBltParam32 p;
      p.kind = BltKind::kEraseOutside;
      BlendTile8(copy, p, -r.x, -r.y, mask);
      CopyTiledImage32ToClipboard(copy);
      break;
    }
    case kLayer8: {
      CImageTile8 copy;
      copy.Resize(r.width, r.height);
      CopyFrom(copy, ox - r.x, oy - r.y, layer.GetTile8());
      TBltParam8 p;
      p.kind = BltKind::kSubtractInverse;
      BlitFrom(copy, p, -r.x, -r.y, mask);
      CopyTiledImage8ToClipboard(copy);
      break;
    }
    case kLayer1: {
      CImageTile1 copy;
      copy.Resize(r.width, r.height);
      CopyFrom(copy, ox - r.x, oy - r.y, layer.GetTile1());
      TBltParam1 p;
      p.kind = BltKind::kSubtractInverse;
      PaintCoverageRect(copy, p, 0, 0, mask, r.x, r.y, r.width, r.height);
      CopyTiledImage1ToClipboard(copy);
      break;
    }
    default:
      break;
  }
}

// The whole layer onto the clipboard. A layer that starts left of or above
// the canvas loses its empty leading columns and rows.
template <class TTile, class TPut>
void CopyWhole(TTile& tiles, bool trim, TPut put) {
  if (!trim) {
    put(tiles);
    return;
  }
  const NRECT b = tiles.GetContentBounds();
  TTile copy;
  copy.Resize(tiles.Width() - b.x, tiles.Height() - b.y);
  CopyFrom(copy, -b.x, -b.y, tiles);
  put(copy);
}

// The selected pixels of the layer erased under the selection rect r.
void EraseSelected(CMangaLayer& layer, CImageTile8& mask, const NRECT& r) {
  const int lx = r.x - layer.GetOffsetX(), ly = r.y - layer.GetOffsetY();
  VisitLayerTiles(layer, [&](auto& tiles) {
    LayerTilesOf<decltype(tiles)>::EraseUnder(tiles, lx, ly, mask, r.x, r.y, r.width, r.height);
  });
}

// The new layer of a raster paste, grown to hold a w x h picture at (x, y)
// that put(tiles, x, y) writes into it; its add step is recorded only once
// it exists.
template <class TTile, class Put>
void PasteIntoNewLayer(const TClipTarget& t, CMangaLayer* layer, int32_t index, int w, int h,
                       const std::string& label, TTile& (*tilesOf)(CMangaLayer&), Put put) {
  if (!layer) return;
  // (Inserting the empty layer left the modified mark alone.)
  const bool modifiedBefore = t.document->IsModified();
  t.undo->PushLayerAdd(index, label);
  try {
    int32_t x = 0, y = 0;
    t.system->GetPasteOrigin(t.document, x, y);
    TTile& tiles = tilesOf(*layer);
    const int lw = std::max(w + x, tiles.Width());
    const int lh = std::max(h + y, tiles.Height());
    if (lw != tiles.Width() || lh != tiles.Height()) tiles.Resize(lw, lh);
    t.document->ResizeWorkTilesForLayer(*layer);
    put(tiles, x, y);
    t.document->OnLayerChanged(layer);
  } catch (const std::bad_alloc&) {
    // No room for the new layer's pixels or caches: the add step just
    // recorded takes the layer away again, and the user is told.
    try {
      t.undo->RevertNewestStep(*t.document, nullptr, modifiedBefore);
      // The next layer gets the number this one would have had.
      t.document->SetLayerIdCounter(t.layerIds);
    } catch (const std::bad_alloc&) {
      // A layer that could not be taken away keeps the number it took.
    }
    ShowNotEnoughMemory(int64_t(w) * h * 4);
  }
}

CImageTile32& Tiles32(CMangaLayer& l) { return l.GetTile32(); }
CImageTile8& Tiles8(CMangaLayer& l) { return l.GetTile8(); }
CImageTile1& Tiles1(CMangaLayer& l) { return l.GetTile1(); }

// Puts an image into the new layer's tiles as a plain copy.
template <class TParam, class TImage>
auto PutImage(const TImage& image) {
  return [&image](auto& tiles, int x, int y) { BlitImage(TParam{}, tiles, x, y, image); };
}

// The image object of a paste onto a vector layer, its add step recorded;
// null when the list is full.
CMangaVector* AddPastedObject(const TClipTarget& t, const std::string& label) {
  CMangaLayer& layer = *t.layer;
  CMangaVector* object = t.document->InsertVectorObject(&layer, layer.GetVectorInsertIndex());
  if (!object) return nullptr;
  t.undo->PushVectorAdd(t.layerIndex, layer.GetVectorList().GetCurrentIndex(), label);
  return object;
}

void PlacePastedObject(CEditHost* host, const TClipTarget& t, CMangaVector* object) {
  int32_t x = 0, y = 0;
  t.system->GetPasteOrigin(t.document, x, y);
  object->SetName(GetMessageText(72));
  object->SetPosition(x, y);
  object->GetProp().dpi = t.document->GetDpi();
  t.document->NotifyVectorEditWithPreview(host, t.layer, object);
}

// Whether a raster paste of a w x h image would keep the new layer within
// the largest canvas.
bool FitsLayer(const TClipTarget& t, int w, int h) {
  if (!t.layer || !t.layer->IsRaster()) return true;
  int32_t x = 0, y = 0;
  t.system->GetPasteOrigin(t.document, x, y);
  return int64_t(w) + x <= kMaxLayerSide && int64_t(h) + y <= kMaxLayerSide;
}

// A colour bitmap pasted into a new 32-bit layer, its rows converted into
// the tiles as they are read (opaque: every alpha made 255).
void PasteDib32(CEditHost* host, const CDIB& dib, bool opaque, const std::string& label) {
  TClipTarget t;
  if (!Resolve(host, t) || !t.layer) return;
  CWaitCursor wait;
  int32_t index = -1;
  CMangaLayer* layer = t.document->InsertLayer32(index);
  const auto rows = [&dib, opaque](int y, int x, int count, uint32_t* out) {
    dib.RowPartTo32(y, x, count, out);
    if (opaque)
      for (int i = 0; i < count; ++i) out[i] |= 0xFF000000u;
  };
  PasteIntoNewLayer(t, layer, index, dib.Width(), dib.Height(), label, &Tiles32,
                    [&](CImageTile32& tiles, int x, int y) {
                      CopyRowsIntoTiles32(tiles, x, y, dib.Width(), dib.Height(), rows);
                    });
}

}  // namespace

void CopyToClipboard(CEditHost* host, IWindow*) {
  TClipTarget t;
  if (!Resolve(host, t)) return;
  CWaitCursor wait;
  t.system->SetCopyDpi(t.document->GetDpi());
  if (CMangaLayer* layer = t.layer; layer && layer->IsRaster()) {
    if (t.mask) {
      const NRECT r = t.mask->GetContentRect();
      t.system->SetCopyOrigin(r.x, r.y);
      CopySelected(*layer, *t.mask, r);
    } else {
      const bool trim = layer->GetOffsetX() < 0 || layer->GetOffsetY() < 0;
      switch (layer->GetType()) {
        case kLayer32:
          CopyWhole(layer->GetTile32(), trim,
                    [](CImageTile32& tiles) { CopyTiledImage32ToClipboard(tiles); });
          break;
        case kLayer8:
          CopyWhole(layer->GetTile8(), trim,
                    [](CImageTile8& tiles) { CopyTiledImage8ToClipboard(tiles); });
          break;
        default:
          CopyWhole(layer->GetTile1(), trim,
                    [](CImageTile1& tiles) { CopyTiledImage1ToClipboard(tiles); });
          break;
      }
      t.system->SetCopyOrigin(0, 0);
    }
  }
  t.system->SetCopySource(t.document);
}

void CopyMergedToClipboard(CEditHost* host) {
  TClipTarget t;
  if (!Resolve(host, t)) return;
  CWaitCursor wait;
  if (t.mask) {
    t.system->SetCopyDpi(t.document->GetDpi());
    const NRECT r = t.mask->GetContentRect();
    CImageTile32 merged;
    merged.Resize(t.document->GetWidth(), t.document->GetHeight());
    TComposeOptions options;
    InitComposeOptions(options);
    t.document->FlattenToTile32(merged, options, r.y, r.height, nullptr);
    CImageTile32 copy;
    copy.Resize(r.width, r.height);
    BlitRect(copy, TBltParam32{}, 0, 0, merged, r.x, r.y, r.width, r.height);
    TBltParam32 p;
    p.kind = BltKind::kEraseOutside;
    BlendTile8(copy, p, -r.x, -r.y, *t.mask);
    CopyTiledImage32ToClipboard(copy);
  }
  t.system->SetCopySource(t.document);
}

TRefreshFlags CutToClipboard(CEditHost* host, IWindow*) {
  TClipTarget t;
  if (!Resolve(host, t)) return 0;
  CWaitCursor wait;
  TRefreshFlags flags = 0;
  if (t.mask) {
    const NRECT r = t.mask->GetContentRect();
    t.system->SetCopyOrigin(r.x, r.y);
    if (CMangaLayer* layer = t.layer; layer && layer->IsRaster()) {
      const NRECT l(r.x - layer->GetOffsetX(), r.y - layer->GetOffsetY(), r.width, r.height);
      PushLayerRectStep(*t.undo, *layer, t.layerIndex, l, "Cut");
      CopySelected(*layer, *t.mask, r);
      EraseSelected(*layer, *t.mask, r);
      layer->MarkChanged();
      t.document->OnLayerRectChanged(layer, l.x, l.y, l.width, l.height);
      flags = kCutRefresh;
    }
  }
  t.system->SetCopySource(t.document);
  return flags;
}

TRefreshFlags PasteFromClipboard(CEditHost* host, IWindow*) {
  TClipTarget t;
  if (!Resolve(host, t)) return 0;
  // The document window's handle is its drawing surface, which is no
  // widget a box could be owned by: the boxes go over the application.
  void* const owner = nullptr;
  std::vector<uint8_t> block;
  const bool got = ReadDibFromClipboard(block);
  const CDIB dib(block);
  const int bits = dib.BitCount();
  const int depth = bits == 1 ? 1 : bits == 8 ? 8 : bits == 16 || bits == 24 || bits == 32 ? 32 : 0;
  // A colour bitmap goes straight from the clipboard's rows into a new
  // layer's tiles; only an image object (a vector layer) and the other
  // depths take it as an image first.
  const bool straight = depth == 32 && t.layer && t.layer->IsRaster();
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
  if (!got || depth == 0 || !FitsLayer(t, dib.Width(), dib.Height())) {
    ShowMessageBox(owner, GetMessageText(2), kMessageIconWarning, kMessageButtonsOk);
    return 0;
  }
  if (!straight) {
    const int w = dib.Width(), h = dib.Height();
    // An image there is no room for is refused as running out of memory,
    // not as a clipboard without one.
    if ((depth == 32 && !image32.Resize(w, h)) || (depth == 8 && !image8.Resize(w, h)) ||
        (depth == 1 && !image1.Resize(w, h))) {
      ShowNotEnoughMemory(int64_t(w) * h * 4);
      return 0;
    }
    if (depth == 32)
      dib.CopyTo32(image32);
    else if (depth == 8)
      dib.CopyTo8(image8);
    else
      dib.CopyTo1(image1);
  }
  switch (depth) {
    case 32: {
      const bool opaque = !ClipboardHasOwnImage() &&
                          ShowMessageBox(owner, GetMessageText(5), kMessageIconInformation,
                                         kMessageButtonsYesNo) != kMessageAnswerYes;
      if (straight) {
        PasteDib32(host, dib, opaque, "Paste (32bpp)");
        break;
      }
      if (opaque) {
        for (int y = 0; y < image32.Height(); ++y) {
          uint32_t* row = image32.RowAddress(y);
          for (int x = 0; x < image32.Width(); ++x) row[x] |= 0xFF000000u;
        }
      }
      PasteImage32(host, image32, "Paste (32bpp)");
      break;
    }
    case 8:
      PasteImage8(host, image8, "Paste (8bpp)");
      break;
    default:
      PasteImage1(host, image1, "Paste (1bpp)");
      break;
  }
  return kPasteRefresh;
}

void PasteImage32(CEditHost* host, const CImage32& image, const std::string& label) {
  TClipTarget t;
  if (!Resolve(host, t) || !t.layer) return;
  CWaitCursor wait;
  if (t.layer->GetType() == kLayerVector) {
    if (CMangaVector* object = AddPastedObject(t, label)) {
      object->SetImage(image, 11);
      PlacePastedObject(host, t, object);
    }
    return;
  }
  int32_t index = -1;
  CMangaLayer* layer = t.document->InsertLayer32(index);
  PasteIntoNewLayer(t, layer, index, image.Width(), image.Height(), label, &Tiles32,
                    PutImage<TBltParam32>(image));
}

void PasteImage8(CEditHost* host, const CImage8& image, const std::string& label) {
  TClipTarget t;
  if (!Resolve(host, t) || !t.layer) return;
  CWaitCursor wait;
  if (t.layer->GetType() == kLayerVector) {
    if (CMangaVector* object = AddPastedObject(t, label)) {
      object->SetImage8(image, 11);
      PlacePastedObject(host, t, object);
    }
    return;
  }
  int32_t index = -1;
  CMangaLayer* layer = t.document->InsertLayer8(index);
  PasteIntoNewLayer(t, layer, index, image.Width(), image.Height(), label, &Tiles8,
                    PutImage<TBltParam8>(image));
}

void PasteImage1(CEditHost* host, const CImage1& image, const std::string& label) {
  TClipTarget t;
  if (!Resolve(host, t) || !t.layer) return;
  CWaitCursor wait;
  if (t.layer->GetType() == kLayerVector) {
    if (CMangaVector* object = AddPastedObject(t, label)) {
      object->SetImage1(image, 11);
      PlacePastedObject(host, t, object);
    }
    return;
  }
  int32_t index = -1;
  CMangaLayer* layer = t.document->InsertLayer1(index);
  PasteIntoNewLayer(t, layer, index, image.Width(), image.Height(), label, &Tiles1,
                    PutImage<TBltParam1>(image));
}

}  // namespace gesk
