/*
 * Carries an edit of the current layer from its guards to its notification. The functions that
 * take a target use its pointers unchecked, so ResolveEditTarget must have returned true first. A
 * raster edit then sizes a mask, fills it and paints it, while a vector edit adds an object,
 * shapes it and finishes it.
 */
#include "ops/EditFrame.h"

#include <cmath>

#include "base/MessageText.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaUndo.h"
#include "ops/EditHost.h"

namespace gesk {

bool ResolveEditTarget(CEditHost* host, TEditTarget& target) {
  if (!host) return false;
  target.document = host->EditDocument();
  target.undo = host->EditUndo();
  target.control = host->EditControl();
  if (!target.document || !target.undo || !target.control) return false;
  target.layer = target.document->GetCurrentLayer();
  target.layerIndex = target.document->GetCurrentLayerIndex();
  if (!target.layer) return false;
  // A hidden or locked layer gives false with every field already filled in, so only the return
  // value tells whether to edit.
  return target.layer->IsVisible() && !target.layer->IsLocked();
}

void MakeCoverageMask(const TEditTarget& target, CImageTile8& mask) {
  mask.Resize(target.document->GetWidth(), target.document->GetHeight());
}

void PaintCoverage(const TEditTarget& target, CImageTile8& mask, uint32_t colour,
                   const std::string& label) {
  CMangaEngine& doc = *target.document;
  NRECT rect;
  switch (target.layer->GetType()) {
    case kLayer32:
      rect = CMangaCore::PaintMask32(colour, mask, doc, *target.undo, label);
      break;
    case kLayer8:
      rect = CMangaCore::PaintMask8(colour, mask, doc, *target.undo, label);
      break;
    case kLayer1:
      rect = CMangaCore::PaintMask1(colour, mask, doc, *target.undo, label);
      break;
    // A layer of another type gets neither paint nor notification.
    default:
      return;
  }
  doc.OnLayerRectChanged(target.layer, rect.x, rect.y, rect.width, rect.height);
}

CMangaVector* AddVectorObject(const TEditTarget& target, const std::string& label,
                              int32_t nameMessage) {
  CMangaLayer& layer = *target.layer;
  CMangaVector* object = target.document->InsertVectorObject(&layer, layer.GetVectorInsertIndex());
  if (!object) return nullptr;
  // The index is read after the insertion, so it fits the list that holds the new object; a failed
  // insertion has already left without an undo step.
  target.undo->PushVectorAdd(target.layerIndex, layer.GetVectorList().GetCurrentIndex(), label);
  // With next number 3 and the message "Stroke" the name is "3 Stroke".
  object->GetProp().name =
      std::to_string(layer.NextObjectNumber()) + " " + GetMessageText(nameMessage);
  return object;
}

void FinishVectorObject(CEditHost* host, const TEditTarget& target, CMangaVector* object,
                        uint32_t colour, uint8_t alpha) {
  object->SetColor(colour);
  object->SetAlpha(alpha);
  object->SetAntiAlias(target.control->GetOptions().fillAA);
  target.document->NotifyVectorEditWithPreview(host, target.layer, object);
}

// NaN and infinities fail the first test; 1e8 itself passes and is under a twentieth of the int32
// limit.
bool IsUsableCoordinate(double v) { return std::isfinite(v) && std::fabs(v) <= 1e8; }

}  // namespace gesk
