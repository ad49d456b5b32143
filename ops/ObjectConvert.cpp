/*
 * Changes the single selected vector object into another kind in place, adds pictures as new
 * objects and puts an object's picture on the clipboard. CanConvertObject and ConvertCurrentObject
 * share the tests in SingleSelected and Applies, so the menu offers just what the command will do.
 * Conversion records its undo step before touching the object. AddImageObject does the reverse and
 * records last, because filling the object can run out of memory and must then leave no step.
 */
#include "ops/ObjectConvert.h"

#include <cstdint>
#include <new>
#include <vector>

#include "base/SysHelpers.h"
#include "document/MangaEngine.h"
#include "document/MangaLayer.h"
#include "document/MangaUndo.h"
#include "image/ClipboardImage.h"
#include "image/NumericHelpers.h"

namespace gesk {

namespace {

// Which objects of a list are marked, and the current one.
struct TObjectMarks {
  int32_t current = -1;
  std::vector<bool> marked;
};

TObjectMarks SaveMarks(const CVectorList& objects) {
  TObjectMarks m;
  m.current = objects.GetCurrentIndex();
  for (int32_t i = 0; i < objects.GetCount(); ++i) m.marked.push_back(objects.IsFlagged(i));
  return m;
}

void RestoreMarks(CVectorList& objects, const TObjectMarks& m) {
  // Marks are kept by position, so they fit only a list of the same length; otherwise nothing is
  // restored. The current object goes first because setting a flag repairs the selection.
  if (m.current < 0 || int32_t(m.marked.size()) != objects.GetCount()) return;
  objects.SetCurrent(m.current);
  for (int32_t i = 0; i < objects.GetCount(); ++i)
    if (m.marked[size_t(i)]) objects.SetFlag(i, true);
}

constexpr TRefreshFlags kObjectChanged =
    RF_DOCUMENT_CHANGED | RF_LAYER_LAYOUT | RF_OBJECT_LAYOUT | RF_NAVI_LAYOUT;

// The current object of the current vector layer when it is the only
// selected one.
CMangaVector* SingleSelected(const CMangaEngine& document) {
  const CMangaLayer* layer = document.GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return nullptr;
  const CVectorList& objects = layer->GetVectorList();
  // Gives null for no selection as well as for several objects, so a conversion never has to
  // choose among them.
  if (objects.CountFlagged() != 1) return nullptr;
  return objects.GetCurrent();
}

// Ties each conversion to the kind that holds the data it reads: 20 has stroke samples, 21, 5 and
// 2 have a point path, and 6 has a rectangle.
bool Applies(const CMangaVector& object, EObjectConversion conversion) {
  const int32_t kind = object.GetType();
  switch (conversion) {
    case EObjectConversion::ToLine:
      return kind == 20;
    case EObjectConversion::ToStroke:
      return kind == 21;
    case EObjectConversion::ToPolygon:
      return kind == 5;
    case EObjectConversion::ToFrame:
      return kind == 2 || kind == 6;
    case EObjectConversion::ToFrameRect: {
      double x, y, w, h;
      return kind == 5 && IsAxisAlignedRectPath(object.GetPoints(), x, y, w, h);
    }
  }
  return false;
}

}  // namespace

// Accepts four corners in order, whether the first side runs horizontally (formA) or vertically
// (formB). Coordinates are compared exactly, so a corner off by 0.001 is refused. On false the
// outputs are not written.
bool IsAxisAlignedRectPath(const std::vector<CVector2<double>>& path, double& x, double& y,
                           double& width, double& height) {
  if (path.size() != 4) return false;
  const CVector2<double>* p = path.data();
  const bool formA = p[0].y == p[1].y && p[2].y == p[3].y && p[1].x == p[2].x && p[0].x == p[3].x;
  const bool formB = p[0].x == p[1].x && p[2].x == p[3].x && p[1].y == p[2].y && p[0].y == p[3].y;
  if (!formA && !formB) return false;
  x = p[0].x;
  y = p[0].y;
  // The path (10,10), (10,50), (90,50), (90,10) is formB: width 90 - 10 = 80 from the last corner,
  // height 50 - 10 = 40 from the second. Both forms hold only when all four points coincide, and
  // then either branch gives 0.
  if (formB) {
    width = p[3].x - p[0].x;
    height = p[1].y - p[0].y;
  } else {
    width = p[1].x - p[0].x;
    height = p[3].y - p[0].y;
  }
  // A path may start at any corner. Starting at x 90 and running to 10 gives width -80, which
  // turns into x 10 and width 80.
  if (width < 0) x += width, width = -width;
  if (height < 0) y += height, height = -height;
  return true;
}

bool CanConvertObject(const CMangaEngine& document, EObjectConversion conversion) {
  const CMangaVector* object = SingleSelected(document);
  return object != nullptr && Applies(*object, conversion);
}

TRefreshFlags ConvertCurrentObject(CMangaEngine& document, CMangaUndo* undo,
                                   EObjectConversion conversion, double frameWidth) {
  CMangaVector* object = SingleSelected(document);
  if (object == nullptr || !Applies(*object, conversion)) return 0;
  CMangaLayer& layer = *document.GetCurrentLayer();
  // Taken while the object still has its old kind and points, since the cases below overwrite
  // them.
  if (undo != nullptr)
    undo->PushVectorObject(*object, document.GetCurrentLayerIndex(),
                           layer.GetVectorList().GetCurrentIndex(), "Vector Convert");
  // A reference to the object's live record, not a copy: once a setter has run, p shows the new
  // values. Kind and width are therefore read no later than the setter's arguments.
  const TMangaVectorProp& p = object->GetProp();
  bool resetThumbnail = false;
  switch (conversion) {
    case EObjectConversion::ToLine: {
      std::vector<CVector2<double>> path;
      // Only the positions of the samples go over. The third value is dropped, and converting back
      // to a stroke gives every sample 1.0.
      for (const CStrokePoint& s : object->GetStrokePoints()) path.push_back({s.x, s.y});
      object->SetLine(path, false, 1.0, p.width);
      // The samples are cleared only after path has been built from them and handed over.
      object->GetStrokePoints().clear();
      break;
    }
    case EObjectConversion::ToStroke: {
      std::vector<CStrokePoint> samples;
      for (const CVector2<double>& q : object->GetPoints()) samples.push_back({q.x, q.y, 1.0});
      object->SetStroke(samples, p.width, p.minRatio, true);
      object->GetPoints().clear();
      break;
    }
    case EObjectConversion::ToPolygon:
      // Passes a copy of the points, because the setter works on the very object that owns them.
      object->SetPolygon(std::vector<CVector2<double>>(object->GetPoints()), false, 1.0);
      break;
    case EObjectConversion::ToFrame:
      // A kind 2 object takes its frame width from the caller, cut to a whole number, so 4.9 gives
      // 4. A rectangle keeps the width it has.
      if (p.kind == 2) {
        object->SetFramePath(std::vector<CVector2<double>>(object->GetPoints()),
                             TruncToInt32Saturated(frameWidth));
      } else {
        const NRECT r = object->GetRect();
        const double x = r.x, y = r.y, w = r.width, h = r.height;
        // The corners follow one another around the rectangle: x 10, y 20, width 100 and height 50
        // give (10,20), (110,20), (110,70), (10,70).
        object->SetFramePath({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}}, p.width);
      }
      resetThumbnail = true;
      break;
    case EObjectConversion::ToFrameRect: {
      double x = 0, y = 0, w = 0, h = 0;
      // The result can be ignored, as Applies has already accepted these same points.
      IsAxisAlignedRectPath(object->GetPoints(), x, y, w, h);
      object->SetFrameRect(x, y, w, h, p.width);
      object->GetPoints().clear();
      resetThumbnail = true;
      break;
    }
  }
  if (resetThumbnail) object->ResetThumbnail();
  object->UpdateThumbnail();
  layer.UpdateThumbnail();
  return kObjectChanged;
}

int32_t AddImageObject(CMangaEngine& document, CMangaUndo* undo, const CImage32* image32,
                       const CImage8* image8, const CImage1* image1, const std::string& name,
                       int32_t dpi) {
  CMangaLayer* layer = document.GetCurrentLayer();
  if (layer == nullptr || layer->GetType() != kLayerVector) return -1;
  // At least one picture is required. If several are given, the 32-bit one wins, then the 8-bit
  // one.
  if (image32 == nullptr && image8 == nullptr && image1 == nullptr) return -1;
  CVectorList& objects = layer->GetVectorList();
  // Saved before the insertion, which makes the new object current and the only one selected.
  const TObjectMarks marks = SaveMarks(objects);
  CMangaVector* object = document.InsertVectorObject(layer, layer->GetVectorInsertIndex());
  if (object == nullptr) return -1;
  // The new object is current after the insertion, so this is its index.
  const int32_t index = objects.GetCurrentIndex();
  try {
    if (image32 != nullptr)
      object->SetImage(*image32, 11);
    else if (image8 != nullptr)
      object->SetImage8(*image8, 11);
    else
      object->SetImage1(*image1, 11);
    object->SetName(name);
    object->GetProp().dpi = dpi;
    object->RebuildBitmapCaches();
  } catch (const std::bad_alloc&) {
    // No room for the picture's tiles: the object goes again (its tiles
    // with it) before any step was recorded, and the marks come back.
    objects.Delete(index);
    // Works only after Delete, which brings the list back to the length the marks were saved for.
    RestoreMarks(objects, marks);
    const TSize size = image32 ? image32->Extent() : image8 ? image8->Extent() : image1->Extent();
    // Reckoned at 4 bytes a pixel whatever the depth. The cast keeps the product in 64 bits: 40000
    // x 30000 pixels make 4,800,000,000 bytes, too many for 32.
    ShowNotEnoughMemory(int64_t(size.width) * size.height * 4);
    return -1;
  }
  // The step needs nothing of the object, so it is recorded once the
  // object is whole.
  if (undo != nullptr) undo->PushVectorAdd(document.GetCurrentLayerIndex(), index, "Vector (Add)");
  layer->UpdateThumbnail();
  document.MarkModified();
  return index;
}

bool CopyObjectImageToClipboard(CMangaEngine& document) {
  CMangaVector* object = SingleSelected(document);
  if (object == nullptr || (object->GetType() != 11 && object->GetType() != 12)) return false;
  // The object's depth decides which tiles are read; any depth other than 1 or 8 is taken as
  // 32-bit.
  switch (object->GetImageBpp()) {
    case 1:
      return CopyTiledImage1ToClipboard(object->GetImageTiles1());
    case 8:
      return CopyTiledImage8ToClipboard(object->GetImageTiles8());
    default:
      return CopyTiledImage32ToClipboard(object->GetImageTiles32());
  }
}

}  // namespace gesk
