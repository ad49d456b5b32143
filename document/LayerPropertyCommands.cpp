/*
 * Carries out changes to a single layer's properties, size and halftone screen, and prepares the
 * pictures and menu states shown with them. The commands that change a layer with undo hand its
 * old state to the history before the change takes hold. The halftone dialog runs in stages:
 * ApplyHalftoneLive swaps screens on the layer while it is open, and FinishHalftoneDialog then
 * settles the result through ApplyLayerProperties or swaps the first screen back. Both stages must
 * be given the same THalftoneKept, whose held flag tells whether a screen is waiting to be
 * returned.
 */
#include "document/LayerPropertyCommands.h"

#include <algorithm>
#include <string>

#include <cmath>

#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "document/MangaControl.h"
#include "document/MangaCore.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "filters/HalftoneData.h"
#include "image/Gradient.h"
#include "image/Image32.h"
#include "image/Image8.h"
#include "image/RectHelpers.h"

namespace gesk {

TRefreshFlags MaskLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t type) {
  CMangaLayer* layer = doc.GetCurrentLayer();
  if (layer == nullptr) return 0;
  // Recorded before the reference below is written through: that reference is the layer's live
  // record, so a later push would store the new state as the old one.
  undo.PushLayerProperty(doc.GetCurrentLayerIndex(), layer->GetProperties(), "Mask");
  TMangaLayerProp& prop = layer->GetProperties();
  if (!layer->IsMasking()) {
    prop.masking = 1;
    prop.maskingType = type;
  } else if (prop.maskingType != type) {
    prop.maskingType = type;
  } else {
    // The mask type is left as it is, since switching the mask on again writes it anew. Calls with
    // types 0, 1 and 1 on an unmasked layer switch it on, change its type and switch it off.
    prop.masking = 0;
  }
  return RF_CANVAS | RF_NAVI_LAYOUT;
}

TRefreshFlags ColorToLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                                  uint32_t colour) {
  CMangaLayer* layer = doc.GetLayer(index);
  if (layer == nullptr) return 0;
  undo.PushLayerProperty(index, layer->GetProperties(), "LayerColor");
  layer->SetColor(colour);
  return RF_CANVAS | RF_NAVI_LAYOUT | RF_LAYER_LIST;
}

bool LayerColorToForeground(const CMangaEngine& doc, int32_t index, CMangaControl& control) {
  const CMangaLayer* layer = doc.GetLayer(index);
  if (layer == nullptr) return false;
  control.SetForeColor(layer->GetColor());
  return true;
}

void ResizeLayerTarget(double width, double height, int32_t& w, int32_t& h) {
  const auto round = [](double v) {
    // The clamp comes before the cast because converting a double outside the int32_t range is
    // undefined; 1e9 still fits. A typed 100.5 becomes 101.
    const double r = std::round(std::clamp(v, -1e9, 1e9));
    return int32_t(r);
  };
  w = round(width);
  h = round(height);
  ClampCanvasSize(w, h);
}

std::string ResizeLayerQuestion(const CMangaEngine& doc, int32_t w, int32_t h) {
  const CMangaLayer* layer = doc.GetCurrentLayer();
  if (layer == nullptr) return {};
  // Areas are compared in 64 bits, as 50000 x 50000 already exceeds 32. Turning 100 x 200 into 200
  // x 100 keeps the area, so no question is asked.
  if (int64_t(w) * h <= int64_t(layer->GetWidth()) * layer->GetHeight()) return {};
  return GetMessageText(102) + "\n\n" + std::to_string(w) + " px * " + std::to_string(h) + " px";
}

bool ResizeLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t w, int32_t h,
                        TProgressCallback progress) {
  CMangaLayer* layer = doc.GetCurrentLayer();
  if (layer == nullptr) return false;
  const int32_t w0 = layer->GetWidth(), h0 = layer->GetHeight();
  // The old size is the divisor of the scale factors below, so a layer with an empty side is
  // turned away before anything is recorded.
  if ((w == w0 && h == h0) || w0 <= 0 || h0 <= 0) return false;
  // The layer itself is recorded and not just its properties, because scaling rewrites its
  // content.
  undo.PushLayer(*layer, doc.GetCurrentLayerIndex(), "Layer (Resize)");
  layer->Scale(double(w) / w0, double(h) / h0, false, progress);
  doc.OnLayerChanged(layer);
  return true;
}

int32_t HalftoneTypeOf(bool checked, int32_t shape) {
  // An index outside the three shapes is held to the nearest: 5 counts as 2 and gives type 3.
  return checked ? std::clamp(shape, 0, 2) + 1 : 0;
}

// Type 0, no halftone, also gives shape 0, so the checked state has to be taken from the type and
// not from the shape.
int32_t HalftoneShapeOf(int32_t type) { return type == 3 ? 2 : type == 2 ? 1 : 0; }

bool ApplyHalftoneLive(CMangaEngine& doc, int32_t index, int32_t type, std::string_view lines,
                       THalftoneKept& kept) {
  CMangaLayer* layer = doc.GetLayer(index);
  int32_t count = 0;
  if (layer == nullptr || !TryParseInt32(lines, count)) return false;
  CHalftoneData screen;
  layer->BuildHalftoneScreen(type, count, screen);
  // After the swap the local screen holds what the layer showed before. It is either set aside
  // below or released on return.
  layer->SwapHalftone(screen, type, count);
  // The first screen shown live keeps the one the dialog opened with.
  if (layer->GetType() == kLayer8 && !kept.held) {
    kept.screen.Swap(screen);
    kept.held = true;
  }
  return true;
}

bool ApplyLayerProperties(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                          const TMangaLayerProp& saved, TMangaLayerProp next, int32_t type,
                          int32_t lines, const char* label) {
  CMangaLayer* layer = doc.GetLayer(index);
  if (layer == nullptr) return false;
  // Compared with the saved record and not with the layer, which may already show the dialog's
  // live values.
  const bool screen = type != saved.halftoneType || lines != saved.halftoneLine;
  TPreparedProperties prepared;
  try {
    if (screen) {
      // Only an 8bpp layer keeps a screen.
      if (layer->GetType() == kLayer8) next.halftoneType = type, next.halftoneLine = lines;
      // The costly part is built into a separate object while the layer is untouched, and the undo
      // step comes after it, so a failed build leaves no step behind.
      layer->PrepareProperties(next, prepared);
    }
    undo.PushLayerProperty(index, saved, label);
  } catch (...) {
    // What the dialog showed live goes (the name is not among it, so its
    // string keeps its room).
    layer->AssignProperties(saved);
    throw;
  }
  if (screen)
    layer->TakeProperties(prepared);
  else
    layer->AssignProperties(next);
  return screen;
}

namespace {

// The screen the halftone dialog opened with back on the layer, with the
// saved type and line count; nothing to do when none was set aside.
void PutKeptScreenBack(CMangaLayer& layer, const TMangaLayerProp& saved, THalftoneKept& kept) {
  if (!kept.held) return;
  layer.SwapHalftone(kept.screen, saved.halftoneType, saved.halftoneLine);
  // The swap has left the dialog's last live screen in kept, and its cells are no longer needed.
  // Clearing held makes a second call harmless.
  kept.screen.FreeCells();
  kept.held = false;
}

}  // namespace

bool FinishHalftoneDialog(CMangaEngine& doc, CMangaUndo& undo, int32_t index,
                          const TMangaLayerProp& saved, bool ok, int32_t type,
                          std::string_view lines, THalftoneKept& kept) {
  CMangaLayer* layer = doc.GetLayer(index);
  if (layer == nullptr) return false;
  bool applied = false;
  if (ok) {
    int32_t count = saved.halftoneLine;
    // A line text that is not a number keeps the saved count.
    TryParseInt32(lines, count);
    // The live changes of the dialog give way to what OK settles.
    TMangaLayerProp next = layer->GetProperties();
    // Type and line count go back to the saved ones here because ApplyLayerProperties fills in the
    // new ones itself, and just for an 8bpp layer. The other live properties stay in next.
    next.halftoneType = saved.halftoneType;
    next.halftoneLine = saved.halftoneLine;
    try {
      applied = ApplyLayerProperties(doc, undo, index, saved, next, type, count,
                                     "Layer Property (Halftone)");
    } catch (...) {
      // ApplyLayerProperties has already put the saved properties back; this returns the screen
      // that belongs to them.
      PutKeptScreenBack(*layer, saved, kept);
      throw;
    }
  }
  // A rebuilt screen makes the kept one obsolete. If the user tried 80 lines and returned to a
  // saved 60 before OK, applied is false although a step was recorded, and the kept 60-line screen
  // goes back on the layer.
  if (applied) {
    kept.screen.FreeCells();
    kept.held = false;
  } else {
    PutKeptScreenBack(*layer, saved, kept);
  }
  return applied;
}

void DrawHalftoneSample(const CMangaLayer& layer, CImage32& sample) {
  const int w = sample.Width(), h = sample.Height();
  RenderGradientImage32(sample, nullptr, NRECT(0, 0, w, h), 0, 0, 0xFFFFFFFF, 255, w, h, 0xFF000000,
                        255, 0, 0, 0, 0, 0, false, nullptr);
  if (layer.GetHalftoneType() != 0) {
    // The cast is needed because GetHalftone is called on a non-const layer; the screen is just
    // asked about its pixels here.
    CHalftoneData& screen = const_cast<CMangaLayer&>(layer).GetHalftone();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // The ramp is grey, so its low byte stands for all channels. It is turned from brightness
        // into ink density: white 255 gives 0 and black 0 gives 255.
        const int g = 255 - int(sample.GetPixel(x, y) & 0xFF);
        sample.SetPixel(x, y, screen.IsPixelOn(x, y, g) ? 0xFF000000u : 0xFFFFFFFFu);
      }
  }
  // Drawn last, so the frame is not broken up by the screen.
  DrawBorder(sample, 0xFF000000, 128);
}

NRECT BuildLayerPicture(CMangaLayer& layer, const CMangaEngine& doc, int boxW, int boxH,
                        CImage32& picture, std::string& status) {
  // Held to at least 1 because both serve as divisors of the outline's scale further down.
  const int32_t lw = std::max(layer.GetWidth(), 1), lh = std::max(layer.GetHeight(), 1);
  NRECT fit;
  FitAspectRect(boxW, boxH, lw, lh, fit);
  const int32_t pw = std::max(fit.width, 1), ph = std::max(fit.height, 1);
  CImage32 render32(pw, ph);
  CImage8 render8(pw, ph);
  render32.Fill(0);
  render8.Fill(0);
  layer.RenderThumbnail(render32, render8);
  picture.Resize(pw, ph);
  if (layer.GetType() == kLayer1 || layer.GetType() == kLayer8) {
    // The coverage in black ink on white, whatever the layer's colour.
    picture.Fill(0xFFFFFFFF);
    for (int32_t y = 0; y < ph; ++y)
      for (int32_t x = 0; x < pw; ++x)
        if (const uint8_t ink = render8.GetPixel(x, y))
          picture.BlendPixelOverOpaque(x, y, 0xFF000000u, ink);
  } else {
    picture.CopyFrom(render32);
  }
  const int32_t ox = layer.GetOffsetX(), oy = layer.GetOffsetY();
  NRECT outline;
  if (ox != 0 || oy != 0 || layer.GetWidth() != doc.GetWidth() ||
      layer.GetHeight() != doc.GetHeight()) {
    // Picture pixels per layer pixel. The canvas origin lies at minus the offset as seen from the
    // layer: a layer 2000 wide shown 200 wide has a scale of 0.1, so an offset of 100 puts the
    // outline at x = -10.
    const double sx = double(pw) / lw, sy = double(ph) / lh;
    outline =
        NRECT(int32_t(std::trunc(-ox * sx)), int32_t(std::trunc(-oy * sy)),
              int32_t(std::trunc(doc.GetWidth() * sx)), int32_t(std::trunc(doc.GetHeight() * sy)));
    picture.DrawRectFrame(outline.x, outline.y, outline.width, outline.height, 0xFFFF0000, 192);
    picture.DrawRectFrame(outline.x + 1, outline.y + 1, outline.width - 2, outline.height - 2,
                          0xFFFFFFFF, 192);
  }
  status = ox != 0 || oy != 0 ? "ofsx:" + std::to_string(ox) + " ofsy:" + std::to_string(oy) : "";
  return outline;
}

std::string GreyDensityText(uint32_t colour) {
  const int r = int((colour >> 16) & 0xFF), g = int((colour >> 8) & 0xFF), b = int(colour & 0xFF);
  if (r != g || g != b) return {};
  // Whole-number division drops the fraction: grey 130 gives 125 * 100 / 255 = 49, and the
  // near-white 254 gives 0. Alpha plays no part.
  return "[ " + std::to_string((255 - (r + g + b) / 3) * 100 / 255) + " % ]";
}

int32_t HomogenizeValueOf(std::string_view text) {
  int32_t value = 0;
  if (!TryParseInt32(text, value)) return 255;
  return std::clamp(value, 0, 255);
}

TEditMenuState GetEditMenuState(const CMangaEngine* doc, bool transforming) {
  TEditMenuState s;
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  // The state starts with all items off, so this return disables the whole menu.
  if (layer == nullptr || transforming || layer->IsLocked()) return s;
  const CMangaSelect* selection = doc->GetCurrentSelection();
  // A selection whose mask holds no tile counts as no selection.
  const bool selected = selection != nullptr && selection->GetMask().HasAnyTile();
  const bool freeMask = selected && selection->GetShapeKind() == CMangaSelect::kShapeOther;
  const int32_t kind = layer->GetType();
  const bool vector = kind == kLayerVector;
  const bool inked = kind == kLayer1 || kind == kLayer8;
  s.combine = doc->CanMergeDown();
  // Without a selection these depend just on the layer not being a vector one. With one, its shape
  // must also be something other than kShapeOther.
  s.rotate = s.mirror = s.upsideDown = !vector && (!selected || !freeMask);
  // Unlike the fixed rotations on the next line, zooming is also offered for vector layers.
  s.zoom = !selected;
  s.rotateByAngle = s.rotateRight = s.rotateLeft = s.rotate180 = !selected && !vector;
  s.extend = s.shrink = inked && !selected;
  s.homogenize = kind == kLayer8;
  s.foreToLayer = s.layerToFore = inked;
  return s;
}

}  // namespace gesk
