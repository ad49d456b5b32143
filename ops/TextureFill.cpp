/*
 * Maps up to three textures into the current raster layer, limited by the selection if it has
 * tiles. The undo step is recorded before any pixel changes, so that a fill which runs out of
 * memory can be reverted from it. After a successful fill the document is told which rectangle
 * changed.
 */
#include "ops/TextureFill.h"

#include <cstdint>
#include <new>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaSystem.h"
#include "document/MangaUndo.h"
#include "document/ToolState.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"

namespace gesk {

void FillTexture(CEditHost* host, IWindow*, const CImageTile32* texture32,
                 const CImageTile8* texture8, const CImageTile1* texture1,
                 TTextureMapParam& param) {
  if (GetBusyFlag()) return;
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;
  CMangaEngine& doc = *t.document;
  CMangaLayer& layer = *t.layer;
  CMangaSelect* selection = doc.GetCurrentSelection();
  const CImageTile8* mask = nullptr;
  NRECT rect;
  if (selection) {
    rect = selection->GetMask().GetTileBounds();
    if (!rect.IsEmpty()) mask = &selection->GetMask();
  }
  // Covers both no selection and a selection without tiles. The mask is still null in either case,
  // so the whole canvas is filled.
  if (rect.IsEmpty()) rect = NRECT(0, 0, doc.GetWidth(), doc.GetHeight());
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  // Turns canvas coordinates into layer coordinates: a selection at x = 100 on a layer offset by
  // 30 starts at layer x = 70.
  rect.x -= ox;
  rect.y -= oy;
  param.maskOffsetX = ox;
  param.maskOffsetY = oy;
  const char* label = "Fill (Texture)";
  CMangaSystem* system = doc.GetSystem();
  const CDitherRef dither = system ? CDitherRef(system->GetDither()) : CDitherRef();
  // Read before the undo step is pushed, so the revert below gets the state from before this edit.
  const bool modifiedBefore = doc.IsModified();

  // The switch sets exactly one of these; the mapping calls receive all three.
  CImageTile32* target32 = nullptr;
  CImageTile8* target8 = nullptr;
  CImageTile1* target1 = nullptr;
  try {
    switch (layer.GetType()) {
      case kLayer32:
        t.undo->PushRect32(layer.GetTile32(), rect, t.layerIndex, label);
        target32 = &layer.GetTile32();
        break;
      case kLayer8:
        t.undo->PushRect8(layer.GetTile8(), rect, t.layerIndex, label);
        target8 = &layer.GetTile8();
        break;
      case kLayer1:
        t.undo->PushRect1(layer.GetTile1(), rect, t.layerIndex, label);
        target1 = &layer.GetTile1();
        break;
      default:
        return;
    }
  } catch (const std::bad_alloc&) {
    // No room for the step: nothing has changed.
    ShowNotEnoughMemory(int64_t(rect.width) * rect.height * 4);
    return;
  }
  try {
    // The tests are independent, so several textures are mapped in turn into the same target under
    // one undo step.
    if (texture32)
      MapTexture32(target32, target8, target1, rect, mask, *texture32, float(texture32->Width()),
                   float(texture32->Height()), param, dither);
    if (texture8)
      MapTexture8(target32, target8, target1, rect, mask, *texture8, float(texture8->Width()),
                  float(texture8->Height()), param, dither);
    if (texture1)
      MapTexture1(target32, target8, target1, rect, mask, *texture1, float(texture1->Width()),
                  float(texture1->Height()), param);
    // The pyramid and the before-edit copy may need tiles for the new pixels.
    doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
  } catch (const std::bad_alloc&) {
    // Out of memory part way: the step just recorded takes the half-done
    // fill back, and no redo keeps it.
    try {
      // The revert may itself run out of memory. The inner catch keeps that from escaping, and the
      // message is still shown.
      t.undo->RevertNewestStep(doc, nullptr, modifiedBefore);
    } catch (const std::bad_alloc&) {
    }
    ShowNotEnoughMemory(int64_t(rect.width) * rect.height * 4);
  }
}

}  // namespace gesk
