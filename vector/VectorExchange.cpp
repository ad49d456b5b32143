/*
 * Moves the current vector layer's objects out to a file and back in, refusing a current layer of
 * any other kind. Export hands the layer straight to the writer. Import goes through three stages
 * that must stay in order: read into a scratch layer, record the undo step, then empty the real
 * layer and copy the scratch objects over.
 */
#include "vector/VectorExchange.h"

#include <new>

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "vector/VectorFile.h"

namespace gesk {

namespace {

CMangaLayer* CurrentVectorLayer(CMangaEngine& document) {
  CMangaLayer* layer = document.GetCurrentLayer();
  return layer != nullptr && layer->GetType() == kLayerVector ? layer : nullptr;
}

}  // namespace

bool ExportVectorLayer(CMangaEngine& document, const std::string& path) {
  CMangaLayer* layer = CurrentVectorLayer(document);
  if (layer == nullptr) return false;
  return SaveVectorFile(document.GetWidth(), document.GetHeight(), *layer, path);
}

bool ImportVectorLayer(CMangaEngine& document, CMangaUndo* undo, const std::string& path,
                       const CFontList* fonts) {
  CMangaLayer* layer = CurrentVectorLayer(document);
  if (layer == nullptr) return false;
  CMangaLayer scratch;
  // The reader passes the layer's document on to each object it adds, so the scratch layer needs
  // it before the load.
  scratch.SetDocument(&document);
  scratch.SetKind(kLayerVector);
  // Running out of memory counts as a file that could not be read: before
  // the step nothing has changed, after it the step puts the layer back.
  const bool modifiedBefore = document.IsModified();
  // Kept apart from the second try block: until the push has succeeded there is no import step,
  // and reverting here could take back an earlier edit.
  try {
    if (!LoadVectorFile(scratch, path, fonts, nullptr)) return false;
    if (undo != nullptr)
      undo->PushLayer(*layer, document.GetCurrentLayerIndex(), "Vector (Import)");
  } catch (const std::bad_alloc&) {
    return false;
  }
  try {
    CVectorList& objects = layer->GetVectorList();
    while (objects.GetCount() > 0) objects.Delete(objects.GetCount() - 1);
    const CVectorList& read = scratch.GetVectorList();
    for (int32_t i = 0; i < read.GetCount(); ++i) {
      CMangaVector* object = objects.Add();
      if (object == nullptr) break;
      object->CopyFrom(*read.GetItem(i), &document);
      object->ResetThumbnail();
      object->UpdateThumbnail();
    }
    layer->UpdateVectorPreview();
    layer->UpdateThumbnail();
  } catch (const std::bad_alloc&) {
    scratch.GetVectorList().Clear();  // room for the layer's old objects
    if (undo != nullptr) {
      try {
        undo->RevertNewestStep(document, nullptr, modifiedBefore);
      } catch (const std::bad_alloc&) {
      }
    }
    return false;
  }
  return true;
}

}  // namespace gesk
