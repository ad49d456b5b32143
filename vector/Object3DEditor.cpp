/*
 * Edits a 3D scene held as the editor's own copies of an object list and a scene with its camera.
 * Load copies both in and Store copies them out, so edits stay inside the editor until they are
 * stored. Most commands act on the current object and return false when there is none or its kind
 * does not fit. Params turns that object into the texts of its page, and the Apply methods parse
 * such texts back into it. The menu, status and cursor queries derive their answers from the same
 * current object.
 */
#include "vector/Object3DEditor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/NumberParse.h"
#include "base/TextConvert.h"
#include "base/TextHelpers.h"
#include "document/MangaEngine.h"
#include "image/NumericHelpers.h"
#include "image/RectHelpers.h"
#include "vector/MqoModel.h"
#include "vector/ObjModel.h"

namespace gesk {

namespace {

// The height given to an imported model; its width and depth follow in proportion.
constexpr double kModelHeight = 30.0;

// A page edit: the empty text is no number here (it would size to 0 while
// the user retypes a value).
bool ReadNumber(const std::string& text, double& value) {
  return !text.empty() && TryParseDouble(text, value);
}
bool ReadCount(const std::string& text, int32_t& value) {
  return !text.empty() && TryParseInt32(text, value);
}

// Whole degrees, the fraction dropped, kept in a range the labels show.
int32_t TruncDegrees(double radians) {
  const double d = RadToDeg(radians);
  // The clamp comes before the cast, because converting a double outside the range of int32_t is
  // undefined. The cast drops the fraction towards zero: 90.7 gives 90 and -90.7 gives -90. A
  // value that is not finite shows as 0.
  return std::isfinite(d) ? int32_t(std::clamp(d, -1e6, 1e6)) : 0;
}
int32_t TruncInt(double v) { return std::isfinite(v) ? int32_t(std::clamp(v, -1e9, 1e9)) : 0; }

std::string Fixed2(double v) { return RealToFixedString(v, 2); }

// Coordinates far apart can span more than a double holds, and a model
// almost without height would be sized that wide; such a model would show
// nothing sensible, and a scene holding it could not be read back.
bool SizableModel(const CVertices3D& vertices) {
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  vertices.GetBounds(lo[0], hi[0], lo[1], hi[1], lo[2], hi[2]);
  const double ex = hi[0] - lo[0], ey = hi[1] - lo[1], ez = hi[2] - lo[2];
  if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(ez)) return false;
  // A flat model passes, since AddModel does not scale it by its height. Otherwise both scaled
  // sides must fit a double: a width of 1e300 over a height of 1e-10 would need 3e311 and is
  // refused.
  return ey <= 0 ||
         (std::isfinite(kModelHeight * ex / ey) && std::isfinite(kModelHeight * ez / ey));
}

// Division counts as the page shows them: the long side of a cube or square
// has no own count.
void ShowCounts(const CObject3D& o, bool equalSides, CObject3DEditor::TParams& p) {
  // Params looks at longEnabled again at its end and then sets the object's own long count to 1 as
  // well.
  p.longEnabled = !equalSides;
  p.divLong = equalSides ? 1 : o.divlong;
  p.divShort = o.divshort;
}

}  // namespace

// The scene is handed the address of the editor's own list; NewScene and Load refill that same
// list rather than replace it.
CObject3DEditor::CObject3DEditor() { scene_.SetObjects(&objects_); }

void CObject3DEditor::NewScene() {
  objects_.Clear();
  CObject3D* stage = objects_.Add();
  stage->SetPlane(364, 273, 1, 1);
  stage->SetColor(kStageColor);
  // Four divisions of 364 and three of 273 both give cells of 91, so the stage shows a square
  // grid.
  stage->divlong = 4;
  stage->divshort = 3;
  stage->DropToFloor(0);
  stage->plane.stage = 1;
  stage->name = "Stage";
  scene_.GetCamera().Reset();
  // The viewport takes just the size and starts at 0, 0; the position stays in placement.
  scene_.SetViewport(NRECT(0, 0, placement.width, placement.height));
}

void CObject3DEditor::Load(const CObjects3DList& objects, const CScene3D& scene,
                           const NRECT& rect) {
  objects_.CopyFrom(objects);
  scene_.CopyFrom(scene);
  placement = rect;
  scene_.SetViewport(NRECT(0, 0, rect.width, rect.height));
}

void CObject3DEditor::Store(CObjects3DList& objects, CScene3D& scene) const {
  objects.CopyFrom(objects_);
  scene.CopyFrom(scene_);
  // Done on the stored copy, so the editor's own list is left as it is and editing can go on after
  // a store.
  objects.LeaveCamera();
}

CObject3D* CObject3DEditor::CurrentOfType(int32_t type) const {
  // No current object and one of another kind both give null, so callers need a single test.
  CObject3D* o = Current();
  return o && o->type == type ? o : nullptr;
}

CObject3DEditor::TObjectMenu CObject3DEditor::ObjectMenu() const {
  TObjectMenu m;
  const bool room = objects_.GetObject3DCount() < CObjects3DList::kMaxObjects;
  // Adding depends on room alone. With nothing current, the other entries keep the defaults of
  // TObjectMenu.
  m.add = m.addFile = room;
  const CObject3D* o = Current();
  if (o == nullptr) return m;
  const bool stage = o->IsStage(), camera = o->type == CObject3D::kCamera;
  m.convert = m.remove = !stage;
  m.ground = !stage && !camera;
  m.duplicate = room && !stage && !camera;
  m.billboard = !stage && !camera;
  m.billboardChecked = o->billboard != 0;
  const int32_t t = o->type;
  // The stage is itself a plane, so the type test alone would offer to convert it.
  m.toBox = !stage && (t == CObject3D::kPlane || t == CObject3D::kRoof);
  m.toPlane = !stage && (t == CObject3D::kBox || t == CObject3D::kRoof);
  m.toRoof = !stage && (t == CObject3D::kBox || t == CObject3D::kPlane);
  m.meshOnly = t == CObject3D::kMesh;
  m.properties = true;
  return m;
}

CObject3DEditor::TCameraMenu CObject3DEditor::CameraMenu() const {
  TCameraMenu m;
  m.useDefault = objects_.GetDefaultCameraIndex() >= 0;
  // A saved camera is an object of the list and takes up one of its places.
  m.save = objects_.GetObject3DCount() < CObjects3DList::kMaxObjects;
  return m;
}

CObject3D* CObject3DEditor::AddSolid(int32_t counter, const char* name) {
  CObject3D* o = objects_.Add();
  if (o == nullptr) return nullptr;
  o->SetColor(newColor);
  // Raised after Add has succeeded, so a full list uses up no number. The name follows this
  // running counter and not the number of objects present: with the counter at 2, the next box is
  // "Box3".
  objects_.counters[counter] += 1;
  o->name = std::string(name) + std::to_string(objects_.counters[counter]);
  return o;
}

bool CObject3DEditor::AddBox() {
  CObject3D* o = AddSolid(kCounterBox, "Box");
  if (o == nullptr) return false;
  // As with the other solids, the shape is set first and the drop to the floor comes last, so that
  // it works on the final shape.
  o->SetBox(100, 100, 100);
  o->DropToFloor(0);
  return true;
}

bool CObject3DEditor::AddPlane() {
  CObject3D* o = AddSolid(kCounterPlane, "Plane");
  if (o == nullptr) return false;
  o->SetPlane(200, 200, 1, 1);
  o->DropToFloor(0);
  return true;
}

bool CObject3DEditor::AddRoof() {
  CObject3D* o = AddSolid(kCounterRoof, "Roof");
  if (o == nullptr) return false;
  // The last value is the ridge position as a fraction from 0 to 1; 0.5 puts it in the middle.
  o->SetRoof(100, 20, 30, 0.5);
  o->DropToFloor(0);
  return true;
}

bool CObject3DEditor::AddStairway() {
  CObject3D* o = AddSolid(kCounterStairway, "Stairway");
  if (o == nullptr) return false;
  o->SetStairway(100, 20, 20, 5);
  o->DropToFloor(0);
  return true;
}

bool CObject3DEditor::Ground() {
  CObject3D* o = Current();
  if (o == nullptr || o->IsStage() || o->type == CObject3D::kCamera) return false;
  o->DropToFloor(0);
  return true;
}

bool CObject3DEditor::ToggleBillboard() {
  CObject3D* o = Current();
  if (o == nullptr || o->IsStage() || o->type == CObject3D::kCamera) return false;
  o->billboard = o->billboard ? 0 : 1;
  return true;
}

bool CObject3DEditor::Duplicate() {
  const CObject3D* o = Current();
  if (o == nullptr || o->IsStage() || o->type == CObject3D::kCamera) return false;
  int32_t index = 0;
  return objects_.DuplicateCurrent(index) != nullptr;
}

bool CObject3DEditor::ConvertToBox() {
  CObject3D* o = Current();
  if (o == nullptr || o->IsStage()) return false;
  // A plane has no height to carry over, so the box gets 1: a plane of 200 by 200 becomes a box of
  // 200 x 1 x 200. A roof passes on all three sizes.
  if (o->type == CObject3D::kPlane)
    o->SetBox(o->plane.x, 1, o->plane.z);
  else if (o->type == CObject3D::kRoof)
    o->SetBox(o->roof.x, o->roof.y, o->roof.z);
  else
    return false;
  return true;
}

bool CObject3DEditor::ConvertToPlane() {
  CObject3D* o = Current();
  if (o == nullptr || o->IsStage()) return false;
  // The height is given up: a box of 100 x 40 x 60 becomes a plane of 100 by 60. Converting back
  // does not restore the 40, as a plane turns into a box of height 1 or a roof of height 10.
  if (o->type == CObject3D::kBox)
    o->SetPlane(o->box.x, o->box.z, 1, 1);
  else if (o->type == CObject3D::kRoof)
    o->SetPlane(o->roof.x, o->roof.z, 1, 1);
  else
    return false;
  return true;
}

bool CObject3DEditor::ConvertToRoof() {
  CObject3D* o = Current();
  if (o == nullptr || o->IsStage()) return false;
  // The ridge starts in the middle for either source; a box keeps its height, and a plane gets 10.
  if (o->type == CObject3D::kBox)
    o->SetRoof(o->box.x, o->box.y, o->box.z, 0.5);
  else if (o->type == CObject3D::kPlane)
    o->SetRoof(o->plane.x, 10, o->plane.z, 0.5);
  else
    return false;
  return true;
}

bool CObject3DEditor::FlipNormals() {
  CObject3D* o = CurrentOfType(CObject3D::kMesh);
  if (o == nullptr) return false;
  o->faces.FlipFaces();
  return true;
}

bool CObject3DEditor::Mirror(int32_t axis) {
  CObject3D* o = CurrentOfType(CObject3D::kMesh);
  if (o == nullptr || axis < 0 || axis > 2) return false;
  o->vertices.Mirror(axis == 0, axis == 1, axis == 2);
  // Mirroring along one axis reverses the winding of the faces as seen from outside, so they are
  // flipped to face the same way as before.
  o->faces.FlipFaces();
  return true;
}

bool CObject3DEditor::Rotate90(int32_t axis) {
  CObject3D* o = CurrentOfType(CObject3D::kMesh);
  if (o == nullptr || axis < 0 || axis > 2) return false;
  o->vertices.Rotate90(axis == 0, axis == 1, axis == 2);
  // The turned model keeps its shape: the two axes of the turn trade their
  // sizes, and the bounds the sizes are measured on are taken again (else
  // the page, the bounding box and later resizes would use the old ones).
  auto& m = o->mesh;
  double size[3] = {m.sizeX, m.sizeY, m.sizeZ};
  // The axis of the turn keeps its size and the other two are picked here: axis 0 swaps Y and Z,
  // axis 1 swaps X and Z, axis 2 swaps X and Y.
  const int32_t a = axis == 0 ? 1 : 0, b = axis == 2 ? 1 : 2;
  std::swap(size[a], size[b]);
  o->vertices.GetBounds(m.minX, m.maxX, m.minY, m.maxY, m.minZ, m.maxZ);
  o->SetMeshSize(size[0], size[1], size[2]);
  return true;
}

bool CObject3DEditor::Remove() {
  const CObject3D* o = Current();
  if (o == nullptr || o->IsStage()) return false;
  objects_.DeleteCurrent();
  // The current object is fetched again because o must not be used after the deletion. When a
  // camera has become current, the view moves to it.
  if (const CObject3D* now = Current(); now && now->type == CObject3D::kCamera)
    scene_.SetCameraFromObject(now->GetPlacement());
  return true;
}

int32_t CObject3DEditor::ImportModel(const std::string& path) {
  // Tested before the file is read, so that a full list gets its own result and is not reported as
  // an unsupported model.
  if (objects_.GetObject3DCount() >= CObjects3DList::kMaxObjects) return kImportFull;
  const std::filesystem::path p(path);
  std::string ext = p.extension().string();
  // Only A to Z are lowered, independent of the locale, so ".OBJ" and ".obj" choose the same
  // reader. Any other extension leaves read false.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  CVertices3D vertices;
  CMesh3D faces;
  bool read = false;
  if (ext == ".obj")
    read = ReadObjModel(path, vertices, faces);
  else if (ext == ".mqo")
    read = ReadMqoModel(path, vertices, faces);
  if (!read) return kImportUnsupported;
  // The list had room: a model refused here cannot be sized.
  return AddModel(vertices, faces, Utf8ToSjis(p.filename().string())) ? kImportDone
                                                                      : kImportUnsupported;
}

bool CObject3DEditor::AddModel(const CVertices3D& vertices, const CMesh3D& faces,
                               const std::string& nameSjis) {
  // Checked before Add, so a refused model leaves no empty object in the list.
  if (!SizableModel(vertices)) return false;
  CObject3D* o = objects_.Add();
  if (o == nullptr) return false;
  // The width and depth of 10 are provisional. The bounds read back from the mesh below give the
  // real proportions: a model 2 wide, 4 high and 1 deep ends up as 15 x 30 x 7.5.
  o->SetMesh(vertices, faces, 10, kModelHeight, 10);
  o->SetColor(kNewObjectColor);
  const auto& m = o->mesh;
  const double ey = m.maxY - m.minY;
  // A model without height keeps the sizes it was given.
  if (ey > 0) {
    o->SetMeshSize(kModelHeight * (m.maxX - m.minX) / ey, kModelHeight,
                   kModelHeight * (m.maxZ - m.minZ) / ey);
  }
  o->DropToFloor(0);
  o->name = nameSjis;
  return true;
}

bool CObject3DEditor::SaveCamera() {
  CObject3D* o = objects_.Add();
  if (o == nullptr) return false;
  o->SetCamera(scene_.GetCamera());
  objects_.counters[kCounterCamera] += 1;
  o->name = "Camera" + std::to_string(objects_.counters[kCounterCamera]);
  // A camera that is alone in the list becomes the default, also when earlier ones were removed.
  // The mark is set through the active index, so the new camera must be the active object at this
  // point.
  if (objects_.CountType(CObject3D::kCamera) == 1)
    objects_.SetDefaultCamera(objects_.GetActiveIndex());
  return true;
}

bool CObject3DEditor::UseDefaultCamera() {
  const CObject3D* o = objects_.GetObject3DAt(objects_.GetDefaultCameraIndex());
  if (o == nullptr) return false;
  scene_.SetCameraFromObject(o->GetPlacement());
  return true;
}

bool CObject3DEditor::LookAtCurrent() {
  const CObject3D* o = Current();
  if (o == nullptr) return false;
  TCamera3D& camera = scene_.GetCamera();
  // The reset clears the earlier view first; the eye is updated last, so that it follows the new
  // target.
  camera.Reset();
  camera.target = o->position;
  camera.UpdateEye();
  return true;
}

void CObject3DEditor::InitCamera() { scene_.GetCamera().Reset(); }

bool CObject3DEditor::ApplyPlaneTemplate(int32_t index) {
  struct TTemplate {
    double x, z;
    int32_t divLong, divShort;
  };
  // Each entry has square cells: 91 in the first three (273 / 3, 364 / 4) and 100 in the last two
  // (400 / 4, 1600 / 16).
  static constexpr TTemplate kTemplates[] = {
      {273, 273, 3, 3}, {364, 273, 4, 3}, {364, 364, 4, 4}, {400, 400, 4, 4}, {1600, 1600, 16, 16}};
  CObject3D* o = CurrentOfType(CObject3D::kPlane);
  if (o == nullptr || index < 0 || index >= int32_t(std::size(kTemplates))) return false;
  const TTemplate& t = kTemplates[index];
  o->SetPlane(t.x, t.z, 1, 1);
  o->divlong = t.divLong;
  o->divshort = t.divShort;
  return true;
}

// Although const, this can change the current object: for a cube or a square plane the last step
// writes its long count. Calling it is therefore more than a plain query.
CObject3DEditor::TParams CObject3DEditor::Params() const {
  TParams p;
  CObject3D* o = Current();
  if (o == nullptr) return p;
  switch (o->type) {
    case CObject3D::kCamera: {
      p.page = kPageCamera;
      const TCameraBlock& c = o->GetPlacement();
      int32_t cameras = objects_.CountType(CObject3D::kCamera);
      p.defaultCamera = c.defaultCamera != 0;
      // The mark can be moved to a camera but not taken off, so the choice is closed for the
      // camera that holds it and for a lone camera.
      p.defaultEnabled = cameras > 1 && !p.defaultCamera;
      p.cameraAngle = TruncInt(c.angle);
      const double roll = RadToDeg(c.rz);
      // Rounded where the angle above is truncated: whole degrees are stored as radians, and the
      // way back may land just below the number, which truncation would show one degree too low.
      p.cameraRoll = std::isfinite(roll) ? int32_t(std::lround(std::clamp(roll, -1e6, 1e6))) : 0;
      break;
    }
    case CObject3D::kBox: {
      p.page = kPageBox;
      p.x = Fixed2(o->box.x), p.y = Fixed2(o->box.y), p.z = Fixed2(o->box.z);
      ShowCounts(*o, o->box.x == o->box.y && o->box.y == o->box.z, p);
      break;
    }
    case CObject3D::kPlane: {
      p.page = kPagePlane;
      p.x = Fixed2(o->plane.x), p.z = Fixed2(o->plane.z);
      const bool square = o->plane.x == o->plane.z;
      ShowCounts(*o, square, p);
      const double lo = std::min(o->plane.x, o->plane.z), hi = std::max(o->plane.x, o->plane.z);
      // The long count divides the longer side, whichever axis that is: 364 by 273 with 4 and 3
      // divisions shows "91.00 cm" twice. A square leaves the long text empty, and the max keeps a
      // count of 0 from dividing.
      p.planeLong = square ? std::string() : Fixed2(hi / std::max(p.divLong, 1)) + " cm";
      p.planeShort = Fixed2(lo / std::max(p.divShort, 1)) + " cm";
      break;
    }
    case CObject3D::kRoof: {
      p.page = kPageRoof;
      p.x = Fixed2(o->roof.x), p.y = Fixed2(o->roof.y), p.z = Fixed2(o->roof.z);
      // The bar's positions come back as they were set: 0.29 * 100 is
      // 28.999..., and dropping that fraction moved the ridge a step at the
      // next edit of the page.
      p.roofCenter = TruncInt(o->roof.m * 100 + 1e-7);
      p.roofCenterText = Fixed2(o->roof.m);
      ShowCounts(*o, o->roof.x == o->roof.y && o->roof.y == o->roof.z, p);
      break;
    }
    case CObject3D::kStairway: {
      p.page = kPageStairway;
      p.x = Fixed2(o->stairway.x), p.y = Fixed2(o->stairway.y), p.z = Fixed2(o->stairway.z);
      ShowCounts(*o, o->stairway.x == o->stairway.y && o->stairway.y == o->stairway.z, p);
      p.steps = o->stairway.n;
      break;
    }
    case CObject3D::kMesh: {
      p.page = kPageObj;
      p.x = RealToFixedString(o->mesh.sizeX, 1);
      p.y = RealToFixedString(o->mesh.sizeY, 1);
      p.z = RealToFixedString(o->mesh.sizeZ, 1);
      break;
    }
    default:
      break;
  }
  // The page's picture of a cube is what the object keeps: one long cell.
  if (!p.longEnabled) o->divlong = 1;
  return p;
}

namespace {

// The counts read after a rebuild; false when one does not parse.
bool ReadCounts(CObject3D& o, const std::string& divLong, const std::string& divShort) {
  int32_t n = 0;
  if (!ReadCount(divLong, n)) return false;
  // Stored before the short count is parsed, so it stays even when that one fails. Numbers outside
  // the limits are pulled to the nearest one, not refused.
  o.divlong = std::clamp(n, CObject3DEditor::kCountMin, CObject3DEditor::kCountMax);
  if (!ReadCount(divShort, n)) return false;
  o.divshort = std::clamp(n, CObject3DEditor::kCountMin, CObject3DEditor::kCountMax);
  return true;
}

}  // namespace

bool CObject3DEditor::ApplyBox(const std::string& x, const std::string& y, const std::string& z,
                               const std::string& divLong, const std::string& divShort) {
  CObject3D* o = CurrentOfType(CObject3D::kBox);
  if (o == nullptr) return false;
  // The result tells that the current object is a box, not that the texts were taken: with a text
  // that does not parse, the shape is not rebuilt.
  if (!ReadNumber(x, o->box.x) || !ReadNumber(y, o->box.y) || !ReadNumber(z, o->box.z)) return true;
  o->Rebuild();
  // The result is ignored on purpose of order: the sizes are already built, and a count that does
  // not parse does not undo them.
  ReadCounts(*o, divLong, divShort);
  return true;
}

bool CObject3DEditor::ApplyPlane(const std::string& x, const std::string& z,
                                 const std::string& divLong, const std::string& divShort) {
  CObject3D* o = CurrentOfType(CObject3D::kPlane);
  if (o == nullptr) return false;
  if (!ReadNumber(x, o->plane.x) || !ReadNumber(z, o->plane.z)) return true;
  o->Rebuild();
  ReadCounts(*o, divLong, divShort);
  return true;
}

bool CObject3DEditor::ApplyRoof(const std::string& x, const std::string& y, const std::string& z,
                                int32_t center, const std::string& divLong,
                                const std::string& divShort) {
  CObject3D* o = CurrentOfType(CObject3D::kRoof);
  if (o == nullptr) return false;
  if (!ReadNumber(x, o->roof.x) || !ReadNumber(y, o->roof.y) || !ReadNumber(z, o->roof.z))
    return true;
  // The bar position from 0 to 100 becomes a fraction, 29 giving 0.29; Params turns it back into
  // the bar position.
  o->roof.m = std::clamp(center, 0, 100) * 0.01;
  o->Rebuild();
  ReadCounts(*o, divLong, divShort);
  return true;
}

bool CObject3DEditor::ApplyStairway(const std::string& x, const std::string& y,
                                    const std::string& z, const std::string& steps,
                                    const std::string& divLong, const std::string& divShort) {
  CObject3D* o = CurrentOfType(CObject3D::kStairway);
  if (o == nullptr) return false;
  int32_t n = 0;
  if (!ReadNumber(x, o->stairway.x) || !ReadNumber(y, o->stairway.y) ||
      !ReadNumber(z, o->stairway.z) || !ReadCount(steps, n))
    return true;
  // The step count is read into a local first, so the object receives it only within the limits.
  o->stairway.n = std::clamp(n, kCountMin, kCountMax);
  o->Rebuild();
  ReadCounts(*o, divLong, divShort);
  return true;
}

bool CObject3DEditor::EditMeshSize(int32_t axis, const std::string& text, bool keepAspect,
                                   std::string out[3]) {
  CObject3D* o = CurrentOfType(CObject3D::kMesh);
  if (o == nullptr || axis < 0 || axis > 2) return false;
  auto& m = o->mesh;
  // The new sizes are worked out on a copy, so an edit that is refused further down leaves the
  // mesh as it was.
  double size[3] = {m.sizeX, m.sizeY, m.sizeZ};
  const double extent[3] = {m.maxX - m.minX, m.maxY - m.minY, m.maxZ - m.minZ};
  double v = 0.0;
  if (!ReadNumber(text, v)) return true;
  size[axis] = v;
  // The proportions come from the model's bounds, not its present sizes, so a stretched model
  // regains its own shape. With bounds of 2, 4 and 1, typing 60 for the height gives 30 x 60 x 15.
  // An axis without extent cannot set a scale, and then just its own size changes.
  if (keepAspect && extent[axis] > 0) {
    for (int32_t i = 0; i < 3; ++i)
      if (i != axis) size[i] = v * extent[i] / extent[axis];
  }
  // A size the others cannot follow (beyond what a double holds) is not taken.
  for (const double s : size)
    if (!std::isfinite(s)) return true;
  o->SetMeshSize(size[0], size[1], size[2]);
  for (int32_t i = 0; i < 3; ++i)
    if (i != axis || !keepAspect) out[i] = RealToFixedString(size[i], 1);
  // The edited field gets the typed text back unformatted, so it does not change under the user's
  // hands: "30" is not rewritten with a decimal.
  out[axis] = text;
  return true;
}

bool CObject3DEditor::ApplyMeshSize(const std::string& x, const std::string& y,
                                    const std::string& z) {
  CObject3D* o = CurrentOfType(CObject3D::kMesh);
  if (o == nullptr) return false;
  double sx = 0.0, sy = 0.0, sz = 0.0;
  // All three texts must parse before any size is applied, so a half-typed value leaves the mesh
  // alone.
  if (!ReadNumber(x, sx) || !ReadNumber(y, sy) || !ReadNumber(z, sz)) return true;
  o->SetMeshSize(sx, sy, sz);
  return true;
}

bool CObject3DEditor::ApplyCamera(int32_t angle, int32_t roll, bool defaultCamera) {
  CObject3D* o = CurrentOfType(CObject3D::kCamera);
  if (o == nullptr) return false;
  // The values go to the view's camera and not to the saved object, which takes them over when
  // UpdateSavedCamera is called.
  TCamera3D& camera = scene_.GetCamera();
  camera.angle = angle;
  camera.rz = DegToRad(roll);
  // The mark moves to this camera; it is never taken away (another camera
  // must take it).
  if (defaultCamera) objects_.SetDefaultCamera(objects_.GetActiveIndex());
  return true;
}

bool CObject3DEditor::UpdateSavedCamera() {
  CObject3D* o = CurrentOfType(CObject3D::kCamera);
  if (o == nullptr) return false;
  const TCamera3D& c = scene_.GetCamera();
  // Copied field by field because the block also holds the default mark, which must survive the
  // update.
  TCameraBlock& b = o->camera;
  b.target = c.target;
  b.distance = c.distance;
  b.ry = c.ry;
  b.rx = c.rx;
  b.rz = c.rz;
  b.angle = c.angle;
  return true;
}

bool CObject3DEditor::CameraButtonEnabled() const {
  const CObject3D* o = CurrentOfType(CObject3D::kCamera);
  // True while the view differs from the saved camera.
  return o != nullptr && !scene_.CameraEquals(o->GetPlacement());
}

int32_t CObject3DEditor::StepCount(const std::string& text, int32_t delta) {
  int32_t n = 1;
  // Text that is not a count starts from 1, so a step of 1 up leads to 2.
  if (!ReadCount(text, n)) n = 1;
  // Added in 64 bits, since 2147483647 plus 1 would overflow int32_t before the clamp could act.
  const int64_t v = int64_t(n) + delta;
  return int32_t(std::clamp<int64_t>(v, kCountMin, kCountMax));
}

const char* CObject3DEditor::ToolText(int32_t toolMode) {
  switch (toolMode) {
    case 0:
      return "[オブジェクト選択] クリックで操作対象を選択";
    case 1:
      return "[オブジェクトの移動] 左ドラッグで移動 / 右ドラッグで上下";
    default:
      return "[オブジェクトの回転] 画面内バーをドラッグで回転角を指定 / 右クリックで0度";
  }
}

std::string CObject3DEditor::StatusText(bool alt, int32_t hover, int32_t toolMode) const {
  const CObject3D* o = Current();
  if (o == nullptr) return {};
  // Alt comes before the hover states and shows the camera whatever the tool; hovering the camera
  // does so in mode 0 alone. Without a current object the text is empty even with Alt.
  if (alt || (hover == kHoverCamera && toolMode == 0)) {
    const TCamera3D& c = scene_.GetCamera();
    return "Distance: " + std::to_string(TruncInt(c.distance)) +
           "[cm] / Rot: " + std::to_string(TruncDegrees(c.ry)) + "[deg]";
  }
  if (hover == kHoverTurn) {
    return "回転: " + std::to_string(TruncDegrees(o->ry)) +
           " [deg] / 前後傾き: " + std::to_string(TruncDegrees(o->rx)) +
           " [deg] / 左右傾き: " + std::to_string(TruncDegrees(o->rz)) +
           " [deg] (右クリックでリセット)";
  }
  if (hover == kHoverRefused)
    return o->IsStage() ? "ステージは移動・回転させられません" : "移動・回転させられません";
  return {};
}

int32_t CObject3DEditor::CursorFor(bool overView, bool alt, int32_t toolMode) const {
  if (!overView) return kCursorDefault;
  // Alt wins over the tool and the current object, as it does in StatusText.
  if (alt) return kCursorHand;
  if (toolMode != 1 && toolMode != 2) return kCursorDefault;
  const CObject3D* o = Current();
  if (o == nullptr) return kCursorDefault;
  // Tested before the two tools part, so the stage and cameras show the refusal for moving and for
  // turning alike.
  if (o->IsStage() || o->type == CObject3D::kCamera) return kCursorNo;
  return toolMode == 1 ? kCursorSizeAll : kCursorDefault;
}

void CObject3DEditor::BuildOverlay(const CMangaEngine& document, const NRECT& placement, int32_t w,
                                   int32_t h, CImage32& overlay) {
  NRECT fit;
  FitAspectRect(w, h, placement.width, placement.height, fit);
  // At least one pixel each way, so the divisions by ow and oh below never meet a zero.
  const int32_t ow = std::max(fit.width, 1), oh = std::max(fit.height, 1);
  overlay.Resize(ow, oh);
  for (int32_t j = 0; j < oh; ++j) {
    uint32_t* row = overlay.Pixels() + size_t(j) * size_t(ow);
    // Each overlay row samples one document row without blending: 600 rows shown in 200 take every
    // third, so j = 1 reads 3 below placement.y. Multiplying before dividing keeps the precision,
    // and 64 bits hold the product.
    const int64_t y = int64_t(placement.y) + int64_t(placement.height) * j / oh;
    for (int32_t i = 0; i < ow; ++i) {
      const int64_t x = int64_t(placement.x) + int64_t(i) * placement.width / ow;
      row[i] = document.PickColorAt(int32_t(x), int32_t(y));
    }
  }
}

}  // namespace gesk
