// The layer panel's stack and kind commands on the document.
#include "document/LayerCommands.h"

#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "image/ImageTile.h"

namespace gesk {

CMangaLayer* InsertLayerOfKind(CMangaEngine& doc, int32_t kind, int32_t& index) {
  switch (kind) {
    case kLayer1:
      return doc.InsertLayer1(index);
    case kLayer8:
      return doc.InsertLayer8(index);
    case kLayer32:
      return doc.InsertLayer32(index);
    case kLayerVector:
      return doc.InsertVectorLayer(index);
    default:
      return nullptr;
  }
}

int32_t AddLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t kind) {
  static const char* const kLabels[4] = {"Layer Add (1bpp)", "Layer Add (8bpp)",
                                         "Layer Add (32bpp)", "Layer Add (Vector)"};
  int32_t index = -1;
  if (InsertLayerOfKind(doc, kind, index) == nullptr) return -1;
  // The label lookup stays in range because the insert has already returned null for a kind
  // outside 0..3. The step takes the engine's current index at this moment, so it comes before
  // SetCurrentLayer.
  undo.PushLayerAdd(doc.GetCurrentLayerIndex(), kLabels[kind]);
  if (kind != kLayerVector) doc.SetCurrentLayer(index);
  // Adding a 1bpp layer leaves the modified mark as it was.
  if (kind != kLayer1) doc.MarkModified();
  return index;
}

int32_t DuplicateLayerCommand(CMangaEngine& doc, CMangaUndo& undo) {
  int32_t index = -1;
  // The test for a current layer comes first, so the engine is not asked to copy when there is
  // none.
  if (doc.GetCurrentLayer() == nullptr || doc.DuplicateLayer(index) == nullptr) return -1;
  undo.PushLayerAdd(doc.GetCurrentLayerIndex(), "Layer (Copy)");
  doc.SetCurrentLayer(index);
  return index;
}

int32_t RasterizeLayerCommand(CMangaEngine& doc, CMangaUndo& undo) {
  CMangaLayer* source = doc.GetCurrentLayer();
  if (source == nullptr || source->GetType() != kLayerVector) return -1;
  CImageTile32 image;
  image.Resize(doc.GetWidth(), doc.GetHeight());
  // Drawn into a separate image before the insert, while the source is still the current layer. If
  // the insert then fails, the image is dropped and the document is unchanged.
  source->RasterizeVectors(image, nullptr);
  int32_t index = -1;
  CMangaLayer* layer = doc.InsertLayer32(index);
  if (layer == nullptr) return -1;
  undo.PushLayerAdd(doc.GetCurrentLayerIndex(), "Layer (Rasterize)");
  // The pixels go in after the step is recorded, which needs just the index. OnLayerChanged has to
  // follow the assignment so that it sees the new content.
  layer->GetTile32().Assign(image);
  doc.OnLayerChanged(layer);
  return index;
}

bool DeleteLayerCommand(CMangaEngine& doc, CMangaUndo& undo) {
  if (doc.GetLayerCount() <= 1) return false;
  const int32_t index = doc.GetCurrentLayerIndex();
  const CMangaLayer* layer = doc.GetLayer(index);
  if (layer == nullptr) return false;
  // Must come before the delete, since the step is made from the layer that is about to go.
  undo.PushLayerDelete(*layer, index, "Layer (Delete)");
  doc.DeleteLayer(index);
  return true;
}

bool CombineLayerCommand(CMangaEngine& doc, CMangaUndo& undo, bool byColour) {
  if (!doc.CanMergeDown()) return false;
  const int32_t a = doc.GetCurrentLayerIndex();
  const CMangaLayer* upper = doc.GetLayer(a);
  const CMangaLayer* lower = doc.GetLayer(a - 1);
  // The bottom layer has none below it: index 0 asks for layer -1.
  if (upper == nullptr || lower == nullptr) return false;
  // Falls back to the plain merge when the engine refuses the one by colour. This is settled
  // before the step is pushed, so the step records the merge that really runs.
  byColour = byColour && doc.CanMergeDownByColour();
  undo.PushLayerCombine(*upper, a, *lower, a - 1, byColour, "Layer (Combine)");
  if (byColour)
    doc.MergeDownByColour(a);
  else
    doc.MergeDown(a);
  return true;
}

const char* ConversionLabel(int32_t conversion) {
  switch (conversion) {
    case kConvertTo1bpp:
      return "Layer (to 1bpp)";
    case kConvertTo8bpp:
      return "Layer (to 8bpp)";
    case kConvertTo32bpp:
      return "Layer (to 32bpp)";
    case kConvertFixHalftone:
      return "Layer (fix)";
    case kConvertOpaque:
      return "Layer (Opaque)";
    case kConvertToLine:
      return "Layer (Line)";
    default:
      return "";
  }
}

// The conversions work on the layer in place, so its old state is recorded first. The step is
// pushed even if the engine then finds the layer's kind unsuitable, as with kConvertOpaque on an
// 8bpp layer, which changes nothing.
bool ConvertLayerCommand(CMangaEngine& doc, CMangaUndo& undo, int32_t conversion, bool applyColour,
                         uint32_t colour, TProgressCallback progress) {
  const CMangaLayer* layer = doc.GetCurrentLayer();
  if (layer == nullptr || conversion < kConvertTo1bpp || conversion > kConvertToLine) return false;
  undo.PushLayer(*layer, doc.GetCurrentLayerIndex(), ConversionLabel(conversion));
  switch (conversion) {
    case kConvertTo1bpp:
      doc.ConvertToMono(progress);
      break;
    case kConvertTo8bpp:
      doc.ConvertToGray(applyColour, progress);
      break;
    case kConvertTo32bpp:
      doc.ConvertToColor(progress);
      break;
    case kConvertFixHalftone:
      doc.FixHalftone(progress);
      break;
    case kConvertOpaque:
      doc.MakeOpaqueOnWhite(progress);
      break;
    // Can only be kConvertToLine, as the range check above has turned away all other values.
    default:
      doc.LumaToAlpha(colour, progress);
      break;
  }
  return true;
}

bool AsksColourQuestion(const CMangaEngine& doc) {
  const CMangaLayer* layer = doc.GetCurrentLayer();
  // The whole value is compared, alpha included, so black with a lower alpha such as 0x80000000
  // also asks.
  return layer != nullptr && layer->GetType() == kLayer1 && layer->GetColor() != 0xFF000000u;
}

// Starts with every item off, which is the answer without a document or layer and during a
// transform. A lock blocks removal and properties, but not adding, rasterizing or the mask items.
TLayerMenuState GetLayerMenuState(const CMangaEngine* doc, bool transforming) {
  TLayerMenuState s;
  if (doc == nullptr || transforming) return s;
  const CMangaLayer* layer = doc->GetCurrentLayer();
  if (layer == nullptr) return s;
  const int32_t n = doc->GetLayerCount();
  const bool locked = layer->IsLocked();
  s.add = n != CMangaEngine::kMaxLayers;
  s.remove = n > 1 && !locked;
  s.property = !locked;
  s.rasterize = layer->GetType() == kLayerVector && n != CMangaEngine::kMaxLayers;
  // A layer that already masks keeps both mask items enabled, with its present type checked. One
  // that clips gets neither, and for the rest the engine decides.
  if (layer->IsMasking()) {
    s.mask = true;
    s.maskChecked = layer->GetMaskingType() == 0;
    s.maskInverseChecked = layer->GetMaskingType() == 1;
  } else if (!layer->IsClipping()) {
    s.mask = doc->CanMaskLayer(doc->GetCurrentLayerIndex());
  }
  return s;
}

// Offers the pixel kinds the layer does not have yet, plus the extras its kind allows. A locked
// layer gets nothing, and neither does a vector layer, whose way to pixels is the rasterize item.
TConvertMenuState GetConvertMenuState(const CMangaEngine* doc, bool transforming) {
  TConvertMenuState s;
  const CMangaLayer* layer = doc ? doc->GetCurrentLayer() : nullptr;
  if (layer == nullptr || transforming || layer->IsLocked()) return s;
  switch (layer->GetType()) {
    case kLayer1:
      s.to8bpp = s.to32bpp = true;
      break;
    case kLayer8:
      s.to1bpp = s.to32bpp = true;
      // The same condition FixHalftone tests, so the item is off where the command would do
      // nothing.
      s.fixHalftone = layer->GetHalftoneType() != 0;
      break;
    case kLayer32:
      s.to1bpp = s.to8bpp = s.opaque = s.toLine = true;
      break;
    default:
      break;
  }
  return s;
}

}  // namespace gesk
