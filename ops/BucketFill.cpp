// The bucket tool: a seed fill of the clicked colour, widened and smoothed
// as the options say, painted through the coverage painter.

#include <memory>

#include "base/ProgressWindow.h"
#include "base/SysHelpers.h"
#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/ToolState.h"
#include "image/TileOffsetCopy.h"
#include "ops/EditFrame.h"
#include "ops/EditHost.h"
#include "ops/FloodFill.h"
#include "ops/MergedCacheScope.h"
#include "platform/VirtualKeys.h"

namespace gesk {

namespace {

// A canvas-sized copy of a layer's tiles at the layer offset.
void CopyTilesAtTileOffset(CImageTile32& t, const CImageTile32& s, int32_t ox, int32_t oy) {
  CopyTilesAtTileOffset32(t, ox, oy, s);
}
void CopyTilesAtTileOffset(CImageTile8& t, const CImageTile8& s, int32_t ox, int32_t oy) {
  CopyTilesAtTileOffset8(t, ox, oy, s);
}
void CopyTilesAtTileOffset(CImageTile1& t, const CImageTile1& s, int32_t ox, int32_t oy) {
  CopyTilesAtTileOffset1(t, ox, oy, s);
}

// Seed fill of the current layer (or its canvas-placed copy) by depth.
template <class TTile>
bool FillFromLayer(const CMangaEngine& doc, const CMangaLayer& layer, const TTile& tiles,
                   CImageTile8& mask, int32_t x, int32_t y, const NRECT* clip,
                   bool (*fill)(const TTile&, CImageTile8&, int32_t, int32_t, uint8_t,
                                const NRECT*)) {
  if (layer.GetOffsetX() == 0 && layer.GetOffsetY() == 0 && tiles.Width() == doc.GetWidth() &&
      tiles.Height() == doc.GetHeight())
    return fill(tiles, mask, x, y, FullMaskValue(), clip);
  TTile copy;
  copy.Resize(doc.GetWidth(), doc.GetHeight());
  CopyTilesAtTileOffset(copy, tiles, layer.GetOffsetX(), layer.GetOffsetY());
  return fill(copy, mask, x, y, FullMaskValue(), clip);
}

}  // namespace

void FillBucket(CEditHost* host, IWindow*, int32_t x, int32_t y, uint32_t color, uint8_t,
                int32_t extension, TProgressCallback progress) {
  if (!host) return;
  CMangaEngine* doc = host->EditDocument();
  CMangaControl* control = host->EditControl();
  if (!doc || !control) return;
  const TToolOptions& o = control->GetOptions();
  // Lines of pure black are kept from the bucket unless Ctrl is held.
  if (o.bucketProtect && !IsKeyDown(VK_CONTROL) && (doc->GetMergedPixel(x, y) & 0xFFFFFF) == 0)
    return;
  CBusyScope busy;
  if (!busy.Acquired()) return;
  color |= 0xFF000000;
  const char* label = "Fill (Bucket)";
  TEditTarget t;
  if (!ResolveEditTarget(host, t)) return;

  NRECT clipRect;
  const NRECT* clip = nullptr;
  CMangaSelect* selection = doc->GetCurrentSelection();
  if (selection && selection->GetMask().HasAnyTile()) {
    if (selection->GetMask().GetPixel(x, y) == 0) return;
    clipRect = selection->GetMask().GetContentRect();
    clip = &clipRect;
  }

  CProgressScope window(true);
  CMangaLayer& layer = *t.layer;
  if (!layer.IsRaster()) return;
  CImageTile8 mask;
  MakeCoverageMask(t, mask);
  bool filled = false;
  if (o.bucketType == 0) {
    CMergedCacheScope emptied(*doc);
    filled = SeedFillMerged(*doc, mask, x, y, FullMaskValue(), false, clip);
  } else if (layer.GetType() == kLayer32) {
    filled = FillFromLayer(*doc, layer, layer.GetTile32(), mask, x, y, clip, &SeedFill32);
  } else if (layer.GetType() == kLayer8) {
    filled = FillFromLayer(*doc, layer, layer.GetTile8(), mask, x, y, clip, &SeedFill8);
  } else {
    filled = FillFromLayer(*doc, layer, layer.GetTile1(), mask, x, y, clip, &SeedFill1);
  }
  // Only a fill that found its seed is widened, so a miss stays a miss.
  if (filled && extension != 0) filled = DilateMask(mask, extension, progress);
  window.DisableCancel();
  if (!filled) return;
  if (o.bucketAA) SmoothMaskEdges(mask, mask.GetTileBounds());
  PaintCoverage(t, mask, color, label);
}

}  // namespace gesk
