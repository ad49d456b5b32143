// The document's operations on its layer stack as a whole: adding and
// duplicating layers, combining a layer into the one below, the clip, mask
// and link rules, the queries over all layers and objects, and the memory
// estimate. The callers push their undo steps before they call these.

#include <algorithm>

#include "base/MessageText.h"
#include "base/TextHelpers.h"
#include "document/ComposeOptions.h"
#include "document/LayerStack.h"
#include "document/LayerTiles.h"
#include "document/MangaEngine.h"
#include "image/BlendKinds.h"
#include "image/ImageCopyWhole.h"
#include "image/PixelValue.h"
#include "image/TileBlit.h"

namespace gesk {

namespace {

constexpr int kLayerNameMessage = 81;  // "Layer"
constexpr int kCopyNameMessage = 17;   // "Copy at %0"
constexpr int kCopyMarkMessage = 18;   // "Copy at"

// The whole 32-bit value is compared, alpha included, so a black that is not fully opaque counts
// as a colour here.
constexpr bool IsBlackOrWhite(uint32_t colour) {
  return colour == 0xFF000000u || colour == 0xFFFFFFFFu;
}

// Width x 4.0 x height, truncated.
int64_t ImageBytes32(const CImage32& image) {
  // The width becomes a double first, so the whole product is worked out in floating point and
  // cannot overflow 32 bits: 40000 x 30000 gives 4,800,000,000.
  return int64_t(double(image.Width()) * 4.0 * image.Height());
}

}  // namespace

// The new layer goes directly above the current one: with layer 2 current it gets index 3.
// outIndex is written before the insertion is tried, so a caller must test the returned pointer
// and not the index.
CMangaLayer* CMangaEngine::InsertNewLayer(int32_t kind, int32_t& outIndex) {
  const int32_t index = GetCurrentLayerIndex() + 1;
  outIndex = index;
  CMangaLayer* layer = layers_.InsertAt(index);
  // Nothing was inserted at this point, so there is nothing to take back, unlike a failure inside
  // the try block below.
  if (!layer) return nullptr;
  try {
    SetUpNewLayer(*layer, kind);
    SetCurrentLayer(index);
  } catch (...) {
    // A layer memory could not make goes again: no step names it yet.
    RemoveInsertedLayer(index, index - 1);
    throw;
  }
  return layer;
}

// Takes back a half-made layer for InsertNewLayer and DuplicateLayer. The inner max matters when
// the stack is empty again: the upper bound would be -1, and std::clamp is undefined when its
// upper bound lies below the lower one.
void CMangaEngine::RemoveInsertedLayer(int32_t index, int32_t current) {
  layers_.Delete(index);
  layers_.SetCurrent(std::clamp(current, 0, std::max(GetLayerCount() - 1, 0)));
}

void CMangaEngine::SetUpNewLayer(CMangaLayer& newLayer, int32_t kind) {
  CMangaLayer* layer = &newLayer;
  layer->SetDocument(this);
  layer->SetSize(width_, height_);
  // The id is drawn once and used for both the record and the name. With the text "Layer" and id 7
  // the name becomes "Layer7"; it does not follow the layer's position in the stack.
  const int32_t id = NextLayerId();
  layer->SetId(id);
  layer->SetKind(kind);
  VisitLayerTiles(*layer, [&](auto& tiles) {
    tiles.Resize(width_, height_);
    // The mipmap is picked by the type of the tiles being visited and is given their address, so
    // it is tied to this layer's own tile object and not to a copy of it.
    LayerTilesOf<decltype(tiles)>::Mipmap(*layer).SetSource(&tiles);
  });
  layer->ResizeThumbnails();
  layer->ClearThumbnails();
  layer->SetName(GetMessageText(kLayerNameMessage) + IntToString(id));
  if (kind == kLayerVector)
    ResizePreview(naviImage_.Width(), naviImage_.Height());  // renders the new preview too
  else
    layer->UpdateHistograms();
}

CMangaLayer* CMangaEngine::InsertLayer32(int32_t& outIndex) {
  return InsertNewLayer(kLayer32, outIndex);
}
CMangaLayer* CMangaEngine::InsertLayer8(int32_t& outIndex) {
  return InsertNewLayer(kLayer8, outIndex);
}
CMangaLayer* CMangaEngine::InsertLayer1(int32_t& outIndex) {
  return InsertNewLayer(kLayer1, outIndex);
}
CMangaLayer* CMangaEngine::InsertVectorLayer(int32_t& outIndex) {
  return InsertNewLayer(kLayerVector, outIndex);
}

// Inserts a copy of the current layer directly above it and makes the copy current. The source
// pointer is taken before InsertAt and read after it, so the stack has to keep its layer objects
// at the same address when it grows.
CMangaLayer* CMangaEngine::DuplicateLayer(int32_t& outIndex) {
  const int32_t index = GetCurrentLayerIndex() + 1;
  outIndex = index;
  CMangaLayer* source = GetCurrentLayer();
  if (!source) return nullptr;
  CMangaLayer* copy = layers_.InsertAt(index);
  if (!copy) return nullptr;
  try {
    copy->CopyFrom(*source, this);  // the histograms with it
    // The copy's preview is the source's, so its thumbnail stays right after
    // the next edit of its objects.
    CopyImageWhole(copy->GetVectorPreview(), source->GetVectorPreview());
    // Set after CopyFrom, so the copy ends with an id of its own whatever was carried over from
    // the source.
    copy->SetId(NextLayerId());
    const std::string& name = source->GetNameString();
    // Keeps the prefix from piling up: "Layer3" becomes "Copy at Layer3", but duplicating that one
    // sets no new name. The argument has to be set before the message is fetched, because the text
    // has the %0 it fills.
    if (name.find(GetMessageText(kCopyMarkMessage)) == std::string::npos) {
      SetMessageArg(0, name);
      copy->SetName(GetMessageText(kCopyNameMessage));
    }
    SetCurrentLayer(index);
  } catch (...) {
    RemoveInsertedLayer(index, index - 1);
    throw;
  }
  return copy;
}

// Decides whether the current layer may be combined into the one below; MergeLayers does not
// repeat these checks. GetLayer is asked for i - 1 before i is tested, so it has to tolerate -1
// when the bottom layer is current.
bool CMangaEngine::CanMergeDown() const {
  const int32_t i = GetCurrentLayerIndex();
  const CMangaLayer* upper = GetLayer(i);
  const CMangaLayer* lower = GetLayer(i - 1);
  if (i < 1 || !upper || !lower) return false;
  if (upper->IsLocked() || lower->IsLocked()) return false;
  if (upper->GetType() != lower->GetType() || upper->GetType() == kLayerVector) return false;
  if (upper->GetMode() != lower->GetMode()) return false;
  const bool clipsOrMasks = upper->IsClipping() || upper->IsMasking();
  if (!clipsOrMasks) return true;
  // Clipping and masking are turned into blit kinds just in the 32bpp branch of MergeLayers; the
  // 8bpp and 1bpp branches ignore both, so such layers are refused here.
  return upper->GetType() == kLayer32 && IsClipBase(*this, i - 1);
}

bool CMangaEngine::CanMergeDownByColour() const {
  if (!CanMergeDown()) return false;
  const CMangaLayer* upper = GetCurrentLayer();
  if (upper->GetType() != kLayer1 && upper->GetType() != kLayer8) return false;
  // A luma of 0 is refused because merging by colour would then do nothing special: in the 8bpp
  // branch 255 - 0 is the same 255 that a plain merge paints.
  return LumaOfPixel(upper->GetColor()) != 0;
}

// Draws the layer at index into the one below and deletes it. The switch follows the upper layer's
// type and writes the lower layer's tiles of that same type, so both must share a type, as
// CanMergeDown demands. The undo step must already hold both layers, as one is overwritten and the
// other removed.
void CMangaEngine::MergeLayers(int32_t index, bool byColour) {
  CMangaLayer* upper = GetLayer(index);
  CMangaLayer* lower = GetLayer(index - 1);
  if (!upper || !lower) return;
  // The upper layer's place measured from the lower one's origin: offsets of 30 above and 10 below
  // give dx = 20.
  const int32_t dx = upper->GetOffsetX() - lower->GetOffsetX();
  const int32_t dy = upper->GetOffsetY() - lower->GetOffsetY();
  const uint32_t colour = upper->GetColor();
  switch (upper->GetType()) {
    case kLayer32:
      if (!byColour) {
        TBltParam32 p;
        p.opacity = upper->GetAlpha();
        p.kind = BltKind::kNormal;
        if (upper->IsClipping()) p.kind = BltKind::kNormalKeep;
        // Tested after clipping, so for a layer that does both the mask decides the blit kind.
        if (upper->IsMasking())
          p.kind = upper->GetMaskingType() == 0 ? BltKind::kErase : BltKind::kEraseOutside;
        BlitFrom(lower->GetTile32(), p, dx, dy, upper->GetTile32());
      }
      break;
    case kLayer8: {
      TBltParam8 p;
      p.kind = BltKind::kPaintValue;
      p.opacity = upper->GetAlpha();
      // Dark colours add much ink and light ones little: a luma of 200 paints with the value 55,
      // while a plain merge uses the full 255.
      p.value = uint8_t(byColour ? 255 - LumaOfPixel(colour) : 255);
      BlitFrom(lower->GetTile8(), p, dx, dy, upper->GetTile8());
      break;
    }
    case kLayer1: {
      TBltParam1 p;
      // The || binds tighter than the ?:, so a plain merge always sets bits. By colour, one that
      // reduces to black also sets them, and any other clears the lower layer's bits where the
      // upper has ink.
      p.kind =
          !byColour || ToMonochromeColor(colour) == 0xFF000000u ? BltKind::kOr : BltKind::kSubtract;
      BlitFrom(lower->GetTile1(), p, dx, dy, upper->GetTile1());
      break;
    }
    default:
      break;
  }
  lower->RefreshAll();
  // The upper layer can go now that its tiles have been read. The lower one keeps index - 1, and
  // becomes current below.
  layers_.Delete(index);
  if (GetLayerCount() > 0) SetCurrentLayer(index - 1);
  MarkModified();
  InvalidateAll();
}

void CMangaEngine::MergeDown(int32_t index) { MergeLayers(index, false); }

void CMangaEngine::MergeDownByColour(int32_t index) { MergeLayers(index, true); }

// Looks downward from the layer for one that does not clip, passing over a run of clipping layers.
// With 0 plain and 1 clipping, index 2 passes over 1 and finds 0. Index 0 has nothing below it and
// gives false; an index beyond the top is cut to the layer count.
bool CMangaEngine::CanClipLayer(int32_t index) const {
  for (int32_t i = std::min(index, GetLayerCount()) - 1; i >= 0; --i) {
    const CMangaLayer* layer = GetLayer(i);
    if (layer && !layer->IsClipping()) return true;
  }
  return false;
}

bool CMangaEngine::CanMaskLayer(int32_t index) const { return index != 0; }

// Links the layer at index with the current one, or unlinks it when both already share a group. A
// group is just an equal number on its layers, with -1 for none.
void CMangaEngine::ToggleLayerLink(int32_t index) {
  CMangaLayer* target = GetLayer(index);
  CMangaLayer* current = GetCurrentLayer();
  if (!target || !current || index == GetCurrentLayerIndex()) return;
  const int32_t c = current->GetGroup(), t = target->GetGroup();
  if (c == -1) {
    int32_t g = 0;
    // One above the highest number in use, so the new group cannot join an old one by accident:
    // groups -1, 0 and 2 give 3, and with no groups at all the result is 0.
    for (int32_t i = 0; i < GetLayerCount(); ++i) g = std::max(g, GetLayer(i)->GetGroup() + 1);
    current->SetGroup(g);
    target->SetGroup(g);
  } else {
    // Joining the current layer's group takes the target out of its old one, and leaving may
    // strand the current layer alone; the loop below clears either leftover. With two layers in
    // group 0, unlinking the target ends with both at -1.
    target->SetGroup(t == c ? -1 : c);
  }
  // A group of one is no link.
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    CMangaLayer* layer = GetLayer(i);
    const int32_t g = layer->GetGroup();
    if (g == -1) continue;
    int32_t holders = 0;
    for (int32_t k = 0; k < GetLayerCount(); ++k) holders += GetLayer(k)->GetGroup() == g;
    if (holders == 1) layer->SetGroup(-1);
  }
}

bool CMangaEngine::HasHalftoneLayers() const {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    const CMangaLayer* layer = GetLayer(i);
    if (layer->GetType() == kLayer8 && layer->GetHalftoneType() != 0) return true;
  }
  return false;
}

// Hidden layers count here, whereas GetRequiredBitDepth skips them.
bool CMangaEngine::HasColouredInkLayers() const {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    const CMangaLayer* layer = GetLayer(i);
    if ((layer->GetType() == kLayer1 || layer->GetType() == kLayer8) &&
        !IsBlackOrWhite(layer->GetColor()))
      return true;
  }
  return false;
}

// Returns 32 at the first visible thing that needs colour and 8 when none does, which includes an
// empty stack and one of plain 1bpp layers.
int32_t CMangaEngine::GetRequiredBitDepth() const {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    const CMangaLayer* layer = GetLayer(i);
    if (!layer->IsVisible()) continue;
    switch (layer->GetType()) {
      case kLayer32:
        return 32;
      case kLayer8:
      case kLayer1:
        if (!IsBlackOrWhite(layer->GetColor())) return 32;
        break;
      case kLayerVector: {
        const CVectorList& objects = layer->GetVectorList();
        for (int32_t k = 0; k < objects.GetCount(); ++k) {
          const CMangaVector* object = objects.GetItem(k);
          // Hidden objects are passed over like hidden layers. An object of type 11 needs 32 bits
          // even when its own colour is black or white.
          if (object->IsVisible() &&
              (!IsBlackOrWhite(object->GetColor()) || object->GetType() == 11))
            return 32;
        }
        break;
      }
      default:
        break;
    }
  }
  return 8;
}

int32_t CMangaEngine::CountComicGuides() const {
  int32_t n = 0;
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    const CMangaLayer* layer = GetLayer(i);
    if (layer->GetType() != kLayerVector) continue;
    const CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) n += objects.GetItem(k)->GetType() == 30;
  }
  return n;
}

// Appends to the caller's list without clearing it, and skips names already there, so several
// documents can be gathered into one list. Names stay in the order they were first met.
void CMangaEngine::CollectFontNames(std::vector<std::string>& names) const {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    const CMangaLayer* layer = GetLayer(i);
    if (layer->GetType() != kLayerVector) continue;
    const CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) {
      const CMangaVector* object = objects.GetItem(k);
      if (object->GetType() != 12) continue;
      const std::string name = object->GetTextBalloon().GetFontName();
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
  }
}

// Selection of objects is held as a cut mark on the object itself, so it has to be cleared across
// all vector layers, not just the current one.
void CMangaEngine::DeselectAllObjects() {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    CMangaLayer* layer = GetLayer(i);
    if (layer->GetType() != kLayerVector) continue;
    CVectorList& objects = layer->GetVectorList();
    for (int32_t k = 0; k < objects.GetCount(); ++k) objects.GetItem(k)->SetCutMark(false);
  }
}

void CMangaEngine::RefreshHalftonesAndText() {
  for (int32_t i = 0; i < GetLayerCount(); ++i) {
    CMangaLayer* layer = GetLayer(i);
    if (layer->GetType() == kLayer8) {
      // The layer's screen is set from its stored properties first, as the rebuild that follows
      // works from that screen.
      layer->SetHalftoneFromProperties();
      layer->RebuildHalftone();
    } else if (layer->GetType() == kLayerVector) {
      CVectorList& objects = layer->GetVectorList();
      for (int32_t k = 0; k < objects.GetCount(); ++k) {
        CMangaVector* object = objects.GetItem(k);
        if (object->GetType() == 12) object->BuildTextImage(object->GetTextBalloon());
      }
    }
  }
}

// Adds up the two overview images, the working tiles, the layers and the selections. Tile counts
// are summed by pixel format first, because the bytes of a tile depend on the layer kind passed
// along.
int64_t CMangaEngine::GetMemoryUse() const {
  int64_t bytes = ImageBytes32(naviImage_) + ImageBytes32(previewImage_);
  bytes += LayerTileBytes(
      strokeImage32_.CountTiles() + beforeEdit32_.CountTiles() + mergedTiles_.CountTiles(),
      kLayer32);
  bytes += LayerTileBytes(strokeMask_.CountTiles() + strokeMask2_.CountTiles() +
                              beforeEdit8_.CountTiles() + maskWork_.CountTiles(),
                          kLayer8);
  bytes += LayerTileBytes(beforeEdit1_.CountTiles(), kLayer1);
  // The before-edit mask and the effect images are left out.
  for (int32_t i = 0; i < GetLayerCount(); ++i) bytes += GetLayer(i)->GetMemoryUse();
  for (int32_t i = 0; i < GetSelectionCount(); ++i) bytes += GetSelection(i)->GetMemoryUse();
  return bytes;
}

}  // namespace gesk
