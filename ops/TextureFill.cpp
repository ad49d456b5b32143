#include "ops/TextureFill.h"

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
  if (rect.IsEmpty()) rect = NRECT(0, 0, doc.GetWidth(), doc.GetHeight());
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  rect.x -= ox;
  rect.y -= oy;
  param.maskOffsetX = ox;
  param.maskOffsetY = oy;
  const char* label = "Fill (Texture)";
  CMangaSystem* system = doc.GetSystem();
  const CDitherRef dither = system ? CDitherRef(system->GetDither()) : CDitherRef();

  CImageTile32* target32 = nullptr;
  CImageTile8* target8 = nullptr;
  CImageTile1* target1 = nullptr;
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
  if (texture32)
    MapTexture32(target32, target8, target1, rect, mask, *texture32, float(texture32->Width()),
                 float(texture32->Height()), param, dither);
  if (texture8)
    MapTexture8(target32, target8, target1, rect, mask, *texture8, float(texture8->Width()),
                float(texture8->Height()), param, dither);
  if (texture1)
    MapTexture1(target32, target8, target1, rect, mask, *texture1, float(texture1->Width()),
                float(texture1->Height()), param);
  doc.OnLayerRectChanged(&layer, rect.x, rect.y, rect.width, rect.height);
}

}  // namespace gesk
