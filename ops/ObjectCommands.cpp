/*
 * Works out which object panel items are enabled and runs the panel's commands on the current
 * vector layer. Each object command gets its layer from VectorLayer and does nothing when that is
 * null. Delete, duplicate and scale take an optional undo, change the list and end in
 * AfterLayerChange, while mirroring hands the change to the layer commands. The selection commands
 * go through ApplySelection and record no step. The two halftone functions stand apart and deal
 * with the dither settings of 1-bit layers.
 */
#include "ops/ObjectCommands.h"

#include <vector>

#include "base/NumberParse.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/Dither.h"
#include "ops/EditHost.h"
#include "ops/LayerCommands.h"
#include "ops/ObjectConvert.h"

namespace gesk {

namespace {

// Null for a missing document, for no current layer and for a layer of another type, so callers
// need just one test.
CMangaLayer* VectorLayer(const CMangaEngine* document) {
  CMangaLayer* layer = document != nullptr ? document->GetCurrentLayer() : nullptr;
  return layer != nullptr && layer->GetType() == kLayerVector ? layer : nullptr;
}

// Whether every selected object is a text object (and one is selected).
bool OnlyTextsSelected(const CVectorList& objects) {
  int32_t texts = 0;
  for (int32_t i = 0; i < objects.GetCount(); ++i) {
    if (!objects.IsFlagged(i)) continue;
    if (objects.GetItem(i)->GetType() != 12) return false;
    ++texts;
  }
  return texts > 0;
}

// Sets the flags as wanted with one selection repair at the end. (Each flag
// set repairs the selection on its own, so the current object goes first
// and the others from the top down: the repair then sees the final set.)
void ApplySelection(CVectorList& objects, const std::vector<bool>& want) {
  objects.ClearFlags();
  // Read after the flags are cleared, and tested because it may be -1, which must not index want.
  // The caller supplies want with one entry per object.
  const int32_t current = objects.GetCurrentIndex();
  if (current >= 0 && want[size_t(current)]) objects.SetFlag(current, true);
  for (int32_t i = objects.GetCount() - 1; i >= 0; --i)
    if (want[size_t(i)] && i != current) objects.SetFlag(i, true);
  // Needed for an empty wish too: inverting a fully selected list sets no flag above, so no repair
  // has run yet.
  objects.FixSelection();
}

// Comes after the last change to the list, since the preview and thumbnail are redrawn from what
// the layer holds at that moment.
void AfterLayerChange(CMangaEngine& document, CMangaLayer& layer) {
  layer.MarkChanged();
  layer.UpdateVectorPreview();
  layer.UpdateThumbnail();
  document.InvalidateAll();
}

}  // namespace

TObjectMenuState GetObjectMenuState(const CMangaEngine* document) {
  TObjectMenuState m;
  const CMangaLayer* layer = VectorLayer(document);
  if (layer == nullptr) return m;
  const CVectorList& objects = layer->GetVectorList();
  const bool locked = layer->IsLocked();
  const bool any = objects.GetCount() > 0;
  const bool single = objects.CountFlagged() == 1;
  m.add = !locked;
  m.copy = any && !locked && single;
  // Asks for objects in the layer, not for selected ones; DeleteSelectedObjects returns 0 by
  // itself when none is flagged.
  m.remove = any && !locked;
  m.importFile = !locked;
  m.exportFile = any;
  m.transform = any && !locked;
  m.properties = any && !locked;
  // A document takes one comic guide from this menu, so the item goes off as soon as any guide
  // exists, whatever the lock says.
  m.addComic = document->CountComicGuides() == 0;
  // Conversions and image copying need exactly one selected object. The placing items need just a
  // current one, and are withheld from kind 30, the comic guide.
  if (const CMangaVector* current = objects.GetCurrent()) {
    if (single) {
      m.convert = true;
      m.toLine = CanConvertObject(*document, EObjectConversion::ToLine);
      m.toStroke = CanConvertObject(*document, EObjectConversion::ToStroke);
      m.toPolygon = CanConvertObject(*document, EObjectConversion::ToPolygon);
      m.toFrame = CanConvertObject(*document, EObjectConversion::ToFrame);
      m.toFrameRect = CanConvertObject(*document, EObjectConversion::ToFrameRect);
      m.copyImage = current->GetType() == 11 || current->GetType() == 12;
    }
    m.placeItems = current->GetType() != 30;
  }
  // Several objects can share the property dialog only if all of them are texts. With none
  // selected the item goes off.
  if (m.properties) m.properties = single || OnlyTextsSelected(objects);
  // Both items are off when everything is selected, which includes an empty layer, where 0 equals
  // 0.
  m.selectAll = m.selectInverse = objects.GetCount() != objects.CountFlagged();
  return m;
}

bool SelectAllObjects(CMangaEngine& document) {
  CMangaLayer* layer = VectorLayer(&document);
  if (layer == nullptr) return false;
  CVectorList& objects = layer->GetVectorList();
  ApplySelection(objects, std::vector<bool>(size_t(objects.GetCount()), true));
  return true;
}

bool InvertObjectSelection(CMangaEngine& document) {
  CMangaLayer* layer = VectorLayer(&document);
  if (layer == nullptr) return false;
  CVectorList& objects = layer->GetVectorList();
  std::vector<bool> want(size_t(objects.GetCount()));
  for (int32_t i = 0; i < objects.GetCount(); ++i) want[size_t(i)] = !objects.IsFlagged(i);
  ApplySelection(objects, want);
  return true;
}

TRefreshFlags DeleteSelectedObjects(CMangaEngine& document, CMangaUndo* undo) {
  CMangaLayer* layer = VectorLayer(&document);
  if (layer == nullptr) return 0;
  CVectorList& objects = layer->GetVectorList();
  const int32_t selected = objects.CountFlagged();
  const int32_t layerIndex = document.GetCurrentLayerIndex();
  // A single deletion records just that object and its place; several record the whole layer. The
  // single case deletes the current object, taking it to be the flagged one.
  if (selected == 1) {
    const int32_t index = objects.GetCurrentIndex();
    const CMangaVector* current = objects.GetCurrent();
    if (current == nullptr) return 0;
    // Must precede Delete, as the step is made from the object that Delete removes.
    if (undo != nullptr) undo->PushVectorDelete(*current, layerIndex, index, "Vector (Delete)");
    objects.Delete(index);
  } else if (selected > 1) {
    if (undo != nullptr) undo->PushLayer(*layer, layerIndex, "Vector (Deletes)");
    layer->DeleteMarkedObjects();
  } else {
    return 0;
  }
  AfterLayerChange(document, *layer);
  return RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT;
}

bool DuplicateCurrentObject(CMangaEngine& document, CMangaUndo* undo) {
  CMangaLayer* layer = VectorLayer(&document);
  if (layer == nullptr) return false;
  // Fetched before the insertion, which makes the new object the current one. With the current
  // object at 2, the copy goes in at 3.
  const CMangaVector* source = layer->GetVectorList().GetCurrent();
  if (source == nullptr) return false;
  const int32_t index = layer->GetVectorList().GetCurrentIndex() + 1;
  CMangaVector* copy = document.InsertVectorObject(layer, index);
  if (copy == nullptr) return false;
  // Recorded only once the insertion has worked, so a full layer leaves no empty step. The step
  // takes a place and no contents, so it can come before CopyFrom.
  if (undo != nullptr) undo->PushVectorAdd(document.GetCurrentLayerIndex(), index, "Vector (Copy)");
  copy->CopyFrom(*source, &document);
  AfterLayerChange(document, *layer);
  return true;
}

TRefreshFlags ScaleSelectedObjects(CMangaEngine& document, CMangaUndo* undo,
                                   const std::string& percentX, const std::string& percentY,
                                   bool fixed) {
  CMangaLayer* layer = VectorLayer(&document);
  double x = 0, y = 0;
  // Both texts must parse before anything is recorded. The test that follows is written as !(x >
  // 0) rather than x <= 0 so that a NaN is refused as well.
  if (layer == nullptr || !TryParseDouble(percentX, x) || !TryParseDouble(percentY, y)) return 0;
  // A scale of nothing (or a mirrored one) would collapse the objects.
  if (!(x > 0) || !(y > 0)) return 0;
  if (undo != nullptr) undo->PushLayer(*layer, document.GetCurrentLayerIndex(), "Transform Vector");
  // Per cents become factors: 150 gives 1.5 and 50 gives 0.5.
  layer->ScaleObjects(x / 100.0, y / 100.0, true, fixed ? 1 : 0);
  AfterLayerChange(document, *layer);
  return RF_DOCUMENT_CHANGED | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT | RF_LAYER_LIST;
}

TRefreshFlags MirrorSelectedObjects(CEditHost* host, IWindow* window, bool upsideDown) {
  CMangaEngine* document = host != nullptr ? host->EditDocument() : nullptr;
  CMangaUndo* undo = host != nullptr ? host->EditUndo() : nullptr;
  CMangaLayer* layer = VectorLayer(document);
  // Unlike the other commands, this one needs an undo and does nothing without it. A null host
  // ends here too, through its null document.
  if (layer == nullptr || undo == nullptr) return 0;
  // The layer command refuses a free-form selection: no step for a change
  // that does not happen.
  const CMangaSelect* selection = document->GetCurrentSelection();
  // A selection whose mask has no tile counts as none and does not stop the mirroring.
  if (selection != nullptr && selection->GetMask().HasAnyTile() &&
      selection->GetShapeKind() == CMangaSelect::kShapeOther)
    return 0;
  undo->PushLayer(*layer, document->GetCurrentLayerIndex(),
                  upsideDown ? "Vector UpsideDown" : "Vector Mirror");
  return upsideDown ? FlipLayerVertical(host, window) : MirrorLayer(host, window);
}

bool HalftonePopupApplies(const CMangaEngine* document, const CDither& dither) {
  const CMangaLayer* layer = document != nullptr ? document->GetCurrentLayer() : nullptr;
  return layer != nullptr && layer->GetType() == kLayer1 && dither.GetMode() == 0;
}

void SetHalftoneLines(CDither& dither, const CMangaEngine* document, int32_t lines) {
  dither.SetScreen(lines, document != nullptr ? document->GetDpi() : 600);
  // Mode 0 is the one HalftonePopupApplies asks for, so the popup stays available after the lines
  // are set.
  dither.SetMode(0);
}

}  // namespace gesk
