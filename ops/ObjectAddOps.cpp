/*
 * Adds 3D scenes and comic guides as objects of the current vector layer, and finishes or takes
 * back edits of existing ones. Small helpers work out where a new box goes and turn typed text or
 * a preset number into a guide. Both add functions insert the object, push the undo step, fill the
 * object in, then renew the thumbnails, and answer its index or -1. An edit is expected to have
 * changed the object already: the caller keeps the earlier properties and passes them to
 * CommitObjectEdit to record the change, or to RestoreVectorProp to drop it.
 */
#include "ops/ObjectAddOps.h"

#include <algorithm>
#include <cmath>

#include "base/MessageText.h"
#include "base/NumberParse.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaSelect.h"
#include "document/MangaUndo.h"
#include "document/MangaVector.h"

namespace gesk {

namespace {

// Truncated toward zero and held inside the int range (NaN gives 0).
int32_t Trunc(double v) {
  // NaN fails both comparisons and ends at 0. Finite values are clamped before the cast, because
  // converting a double outside the int range is undefined.
  if (!std::isfinite(v)) return v > 0 ? INT32_MAX : v < 0 ? INT32_MIN : 0;
  return int32_t(std::clamp(std::trunc(v), double(INT32_MIN), double(INT32_MAX)));
}

// A decimal number with blanks around it allowed; the empty text is none.
bool ReadNumber(const std::string& text, double& value) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const size_t last = text.find_last_not_of(" \t");
  return TryParseDouble(std::string_view(text).substr(first, last - first + 1), value);
}

// Null also when the layer is not a vector layer, so callers need just one test.
CMangaVector* ObjectAt(CMangaEngine& document, int32_t layerIndex, int32_t objectIndex) {
  CMangaLayer* layer = document.GetLayer(layerIndex);
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  return layer->GetVectorList().GetItem(objectIndex);
}

}  // namespace

// Any other placement keeps x and y as given. Halves are cut separately: a box 100 wide on a
// canvas 801 wide starts at 400 - 50 = 350.
NRECT PlaceAddedBox(int32_t placement, double x, double y, double w, double h, double viewCentreX,
                    double viewCentreY, int32_t canvasWidth, int32_t canvasHeight) {
  NRECT r(Trunc(x), Trunc(y), Trunc(w), Trunc(h));
  if (placement == kAddAtViewCentre) {
    r.x = Trunc(viewCentreX - r.width / 2);
    r.y = Trunc(viewCentreY - r.height / 2);
  } else if (placement == kAddAtCanvasCentre) {
    r.x = canvasWidth / 2 - r.width / 2;
    r.y = canvasHeight / 2 - r.height / 2;
  }
  return r;
}

void ClampCentreToCanvas(double x, double y, int32_t width, int32_t height, int32_t& cx,
                         int32_t& cy) {
  // The far edge itself is allowed: a width of 800 lets cx reach 800. The inner max keeps the
  // upper bound from falling below 0, which std::clamp does not permit.
  cx = std::clamp(Trunc(x), 0, std::max(0, width));
  cy = std::clamp(Trunc(y), 0, std::max(0, height));
}

NRECT Placement3D(const CMangaEngine& document, int32_t cx, int32_t cy) {
  const CMangaSelect* selection = document.GetCurrentSelection();
  if (selection != nullptr && selection->GetMask().HasAnyTile()) {
    const NRECT bounds = selection->GetMask().GetContentBounds();
    // A mask can have tiles and still no content, so empty bounds fall through to the default box.
    if (bounds.width > 0 && bounds.height > 0) return bounds;
  }
  // Centred on the point and not held inside the canvas: (400, 300) gives a corner at (80, 60),
  // (0, 0) one at (-320, -240).
  return NRECT(cx - 320, cy - 240, 640, 480);
}

int32_t Add3DSceneObject(CMangaEngine& document, CMangaUndo* undo, const NRECT& placement,
                         const std::function<void(CMangaVector&)>& store) {
  CMangaLayer* layer = document.GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return -1;
  CMangaVector* object = document.InsertVectorObject(layer, layer->GetVectorInsertIndex());
  if (object == nullptr) return -1;
  // Relies on the insertion having made the new object the current one.
  const int32_t index = layer->GetVectorList().GetCurrentIndex();
  if (undo != nullptr) undo->PushVectorAdd(document.GetCurrentLayerIndex(), index, "Vector (3D)");
  object->Set3DScene(GetMessageText(46));
  object->SetDocument(&document);
  object->GetRect() = placement;
  // Runs after the box is set and before the thumbnails are drawn, so what it changes shows in
  // them. An empty function is skipped.
  if (store) store(*object);
  object->ResetThumbnail();
  object->UpdateThumbnail();
  layer->UpdateThumbnail();
  document.MarkModified();
  return index;
}

int32_t AddComicGuideObject(CMangaEngine& document, CMangaUndo* undo, const std::string& name,
                            const TComicTemplate& guide) {
  CMangaLayer* layer = document.GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return -1;
  CMangaVector* object = document.InsertVectorObject(layer, layer->GetVectorInsertIndex());
  if (object == nullptr) return -1;
  const int32_t index = layer->GetVectorList().GetCurrentIndex();
  if (undo != nullptr)
    undo->PushVectorAdd(document.GetCurrentLayerIndex(), index, "Vector (Add Template)");
  object->SetComicGuide(name);
  object->SetDocument(&document);
  // Assigned after SetComicGuide, so the caller's values are the ones that stand.
  object->GetProp().comic = guide;
  object->ResetThumbnail();
  object->UpdateThumbnail();
  layer->UpdateThumbnail();
  document.MarkModified();
  return index;
}

// The texts are read in order, and the first bad one ends the work. On false, guide may already
// hold the fields before it, so it should not be used.
bool ReadComicFields(const TComicFields& fields, TComicTemplate& guide) {
  double* const targets[4] = {&guide.innerWidth, &guide.innerHeight, &guide.outerWidth,
                              &guide.outerHeight};
  const std::string* const texts[4] = {&fields.innerWidth, &fields.innerHeight, &fields.outerWidth,
                                       &fields.outerHeight};
  for (int i = 0; i < 4; ++i) {
    double value = 0;
    if (!ReadNumber(*texts[i], value)) return false;
    *targets[i] = value;
  }
  guide.open = fields.open ? 1 : 0;
  // Millimetres become centimetres: 5 is stored as 0.5.
  guide.cutSize = fields.cutMm * 0.1;
  guide.openOffset = fields.openMm * 0.1;
  return true;
}

bool ComicPreset(int32_t index, std::string& name, TComicTemplate& guide) {
  // "投稿用", "同人誌用", each also as a spread.
  static const char* const kNames[4] = {"\223\212\215e\227p", "\223\257\220l\216\217\227p",
                                        "\223\212\215e\227p (\214\251\212J\202\253)",
                                        "\223\257\220l\216\217\227p (\214\251\212J\202\253)"};
  if (index < 0 || index > 3) return false;
  // Parity picks the format and the upper half the spread: index 3 is the doujinshi preset with
  // open set to 1. The fields below are set after the preset so that they override it.
  if (index % 2 == 0)
    guide.SetSubmissionPreset();
  else
    guide.SetDoujinshiPreset();
  guide.cutSize = 0.3;
  guide.openOffset = 0.0;
  guide.open = index >= 2 ? 1 : 0;
  name = kNames[index];
  return true;
}

bool CommitObjectEdit(CMangaEngine& document, CMangaUndo* undo, int32_t layerIndex,
                      int32_t objectIndex, const TMangaVectorProp& saved, const std::string& name,
                      const std::string& label, bool wholeObject) {
  CMangaVector* object = ObjectAt(document, layerIndex, objectIndex);
  if (object == nullptr) return false;
  // A copy, because the next call overwrites the properties. The object goes back to its saved
  // state while the step is pushed, since a whole-object step is taken from the object itself;
  // then the edit returns.
  const TMangaVectorProp edited = object->GetProp();
  object->AssignProperties(saved);
  if (undo != nullptr) {
    if (wholeObject)
      undo->PushVectorObject(*object, layerIndex, objectIndex, label);
    else
      undo->PushVectorProperty(saved, layerIndex, objectIndex, label);
  }
  object->AssignProperties(edited);
  // The new name is set after the push, so a whole-object step is taken before the renaming.
  object->SetName(name);
  document.MarkModified();
  return true;
}

// Pushes no undo step and does not mark the document as modified.
bool RestoreVectorProp(CMangaEngine& document, int32_t layerIndex, int32_t objectIndex,
                       const TMangaVectorProp& saved) {
  CMangaVector* object = ObjectAt(document, layerIndex, objectIndex);
  if (object == nullptr) return false;
  object->AssignProperties(saved);
  return true;
}

// The two differ when the fraction is a half or more: 127 is 49.8 percent, which gives 50 here and
// 49 when truncated.
int32_t AlphaPercentRounded(double alpha) { return int32_t(std::round(alpha * 100 / 255)); }
int32_t AlphaPercentTruncated(double alpha) { return int32_t(std::trunc(alpha / 255 * 100)); }

}  // namespace gesk
