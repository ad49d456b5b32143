#pragma once

// The live preview of the concentration, speed and flash line dialogs: the
// lines of the dialog's seed drawn straight into the view's preview tiles
// (not limited to the selection), at the view's mip scale, skipping lines
// outside the visible canvas.

#include <cstdint>

#include "document/MangaControl.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "filters/EffectLine.h"
#include "image/Random.h"
#include "view/MangaView.h"

namespace gesk {

// The scale from canvas to preview pixels for a view zoom: 1.0 above 0.5,
// else 0.5 to the power of the mip level chosen for it.
double EffectPreviewScale(double zoom);

// Starts the preview tiles again from the untouched layer and draws the
// lines of line (read from the dialog) with the seed: fast draws one-pixel
// lines. centre... is (cx, cy) for the generators that take one. False when
// nothing could be drawn (no layer, or a vector layer).
template <class TLine, class... TCentre>
bool PreviewEffectLines(CMangaView& view, CMangaEngine& document, const CMangaControl& control,
                        TLine line, uint32_t seed, bool fast, TCentre... centre) {
  view.BeginPreview();
  CMangaLayer* layer = document.GetCurrentLayer();
  if (!layer) return false;
  CMangaSelect* selection = document.GetCurrentSelection();
  CImageTile8* mask =
      selection && selection->GetMask().HasAnyTile() ? &selection->GetMask() : nullptr;
  line.SetMask(mask, layer->GetOffsetX(), layer->GetOffsetY());
  const NRECT visible = view.GetVisibleCanvasRect();
  line.SetClipRect(visible.x, visible.y, visible.width, visible.height);
  line.SetFastMode(fast);
  const double zoom = view.GetViewInfo().GetScale();
  const double scale = EffectPreviewScale(zoom);
  ReseedRandom(seed);
  NRECT area(0, 0, document.GetWidth(), document.GetHeight());
  switch (layer->GetType()) {
    case kLayer32:
      line.Draw32(&view.GetPreviewTile32(), &area, scale, centre..., control.GetForeColor());
      return true;
    case kLayer8:
      line.Draw8(&view.GetPreviewTile8(), &area, scale, centre...,
                 uint8_t(control.GetForeDensity()));
      return true;
    case kLayer1:
      if (zoom <= 0.5)
        line.Draw8(&view.GetPreviewTile8(), &area, scale, centre...,
                   uint8_t(control.GetForeDensity()));
      else
        line.Draw1(&view.GetPreviewTile1(), &area, scale, centre..., uint8_t(control.GetForeBit()));
      return true;
    default:
      return false;
  }
}

}  // namespace gesk
