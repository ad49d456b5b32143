// The 3D scene object in the vector objects' XML: its place, scene flags,
// object counters, camera and every 3D object with its placement, and an
// imported mesh's vertices and faces.

#include <tinyxml.h>

#include <algorithm>
#include <string_view>

#include "base/NumberParse.h"
#include "base/TextHelpers.h"
#include "base/XmlHelpers.h"
#include "document/MangaVector.h"
#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "document/Vertices3D.h"
#include "image/NumericHelpers.h"
#include "vector/VectorXml.h"
#include "vector/VectorXmlParts.h"

namespace gesk {

namespace {

// Colours are stored as six hex digits with no alpha, so reading puts the top byte back: "FF8000"
// becomes 0xFFFF8000. Alone it is opaque black, used where an object has no colour attribute.
constexpr uint32_t kOpaque = 0xFF000000u;
// Steps of all the stairways of one scene read from a file. Each step is
// eight vertices and two faces: 1,024 stairways of the most steps a single
// one may have would take gigabytes and minutes to draw.
constexpr int32_t kMaxSceneSteps = 10 * CVertices3D::kMaxSteps;
// The position in this table is the index into the list's counters, for writing and reading alike,
// so a changed order would swap the counts of existing files. The plane is "plane" here but
// "plane_xz" as an object type.
const char* const kCounterNames[5] = {"camera", "box", "plane", "roof", "stairway"};

// A missing attribute and an empty one both come back as an empty view. The view points into the
// element's own text, so it must not outlive the element.
std::string_view Attr(const TiXmlElement& e, const char* name) {
  const char* text = e.Attribute(name);
  return text ? std::string_view(text) : std::string_view();
}

// Scene numbers go through RealToString, since FormatCompactNumber would cut coordinates and
// angles to three decimals.
void SetNumber(TiXmlElement& e, const char* name, double value) {
  e.SetAttribute(name, RealToString(value));
}

// The readers compare with exactly "true"; any other text, "1" included, counts as off.
void SetBool(TiXmlElement& e, const char* name, bool value) {
  e.SetAttribute(name, BoolToString(value));
}

// Reads a number attribute; false at a malformed one.
bool Number(const TiXmlElement& e, const char* name, double& value) {
  return TryParseDouble(Attr(e, name), value);
}

bool Integer(const TiXmlElement& e, const char* name, int32_t& value) {
  return TryParseInt32(Attr(e, name), value);
}

// Names and values pair up by position, and count may exceed neither array. It stops at the first
// malformed number, so the values before that one are already stored.
bool Numbers(const TiXmlElement& e, const char* const* names, double* const* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!Number(e, names[i], *values[i])) return false;
  return true;
}

// Target, distance, turns and view angle as both camera elements carry
// them; rz only when given, so a missing roll keeps the camera's own.
bool ReadCameraAttributes(const TiXmlElement& e, TCamera3D& camera) {
  // The pointers aim straight into the camera: a malformed "rx" returns false with the new target
  // and distance already in place and UpdateEye not called.
  const char* const names[] = {"ax", "ay", "az", "distance", "rx", "ry", "angle"};
  double* const values[] = {&camera.target.x, &camera.target.y, &camera.target.z, &camera.distance,
                            &camera.rx,       &camera.ry,       &camera.angle};
  if (!Numbers(e, names, values, 7)) return false;
  if (!Attr(e, "rz").empty() && !Number(e, "rz", camera.rz)) return false;
  camera.UpdateEye();
  return true;
}

// Serves both the scene's "Camera" element and an "Object" of type camera, and its names must
// match those in ReadCameraAttributes. The roll is written each time, though the reader can do
// without it.
void WriteCameraAttributes(TiXmlElement& e, const CVector3D& target, double distance, double rx,
                           double ry, double rz, double angle) {
  SetNumber(e, "ax", target.x);
  SetNumber(e, "ay", target.y);
  SetNumber(e, "az", target.z);
  SetNumber(e, "distance", distance);
  SetNumber(e, "rx", rx);
  SetNumber(e, "ry", ry);
  SetNumber(e, "rz", rz);
  SetNumber(e, "angle", angle);
}

// Faces name their corners by position in the vertex list, so the vertices must be written in list
// order. Elements made with new belong to their parent once LinkEndChild takes them, hence no
// delete here.
void WriteMesh(const CObject3D& o, TiXmlElement& e) {
  auto* vertices = new TiXmlElement("Vertices");
  for (int32_t i = 0; i < o.vertices.Count(); ++i) {
    auto* v = new TiXmlElement("Vertex");
    const CVector3D& p = o.vertices[i].pos;
    SetNumber(*v, "x", p.x);
    SetNumber(*v, "y", p.y);
    SetNumber(*v, "z", p.z);
    vertices->LinkEndChild(v);
  }
  e.LinkEndChild(vertices);
  auto* mesh = new TiXmlElement("Mesh");
  for (int32_t i = 0; i < o.faces.Count(); ++i) {
    const CFace3D& f = o.faces[i];
    auto* face = new TiXmlElement("Face");
    face->SetAttribute("num", IntToString(f.num));
    face->SetAttribute("idx0", IntToString(f.idx[0]));
    face->SetAttribute("idx1", IntToString(f.idx[1]));
    face->SetAttribute("idx2", IntToString(f.idx[2]));
    // ReadMesh asks for the fourth corner only when num is 4, so a triangle leaves it out.
    if (f.num == 4) face->SetAttribute("idx3", IntToString(f.idx[3]));
    mesh->LinkEndChild(face);
  }
  e.LinkEndChild(mesh);
}

// Writes what is particular to the type first, then the placement, then what all types share. Each
// type text has to match a comparison in ReadObject3D; a type outside the switch gets no "type"
// attribute but still its placement.
void WriteObject3D(const CObject3D& o, TiXmlElement& e) {
  switch (o.type) {
    case CObject3D::kCamera:
      e.SetAttribute("type", "camera");
      WriteCameraAttributes(e, o.camera.target, o.camera.distance, o.camera.rx, o.camera.ry,
                            o.camera.rz, o.camera.angle);
      SetBool(e, "defaultCamera", o.camera.defaultCamera != 0);
      break;
    case CObject3D::kBox:
      e.SetAttribute("type", "box");
      SetNumber(e, "x", o.box.x);
      SetNumber(e, "y", o.box.y);
      SetNumber(e, "z", o.box.z);
      break;
    case CObject3D::kPlane:
      e.SetAttribute("type", "plane_xz");
      SetNumber(e, "x", o.plane.x);
      SetNumber(e, "z", o.plane.z);
      SetBool(e, "stage", o.plane.stage != 0);
      break;
    case CObject3D::kRoof:
      e.SetAttribute("type", "roof");
      SetNumber(e, "x", o.roof.x);
      SetNumber(e, "y", o.roof.y);
      SetNumber(e, "z", o.roof.z);
      SetNumber(e, "m", o.roof.m);
      break;
    case CObject3D::kStairway:
      e.SetAttribute("type", "stairway");
      SetNumber(e, "x", o.stairway.x);
      SetNumber(e, "y", o.stairway.y);
      SetNumber(e, "z", o.stairway.z);
      e.SetAttribute("n", IntToString(o.stairway.n));
      break;
    case CObject3D::kMesh:
      e.SetAttribute("type", "obj");
      SetNumber(e, "x", o.mesh.sizeX);
      SetNumber(e, "y", o.mesh.sizeY);
      SetNumber(e, "z", o.mesh.sizeZ);
      WriteMesh(o, e);
      break;
    default:
      break;
  }
  // A camera has to skip this block: its own turns already use the names rx, ry and rz, and
  // setting an attribute again replaces its value.
  if (o.type != CObject3D::kCamera) {
    SetNumber(e, "px", o.position.x);
    SetNumber(e, "py", o.position.y);
    SetNumber(e, "pz", o.position.z);
    SetNumber(e, "rx", o.rx);
    SetNumber(e, "ry", o.ry);
    SetNumber(e, "rz", o.rz);
    e.SetAttribute("divlong", IntToString(o.divlong));
    e.SetAttribute("divshort", IntToString(o.divshort));
  }
  XmlSetAttributeSjis(&e, "name", o.name);
  SetBool(e, "visible", o.IsVisible());
  // Drops the alpha byte, so 0xFFFF8000 is stored as the six digits of FF8000; ReadObject3D makes
  // it opaque again.
  e.SetAttribute("color", IntToHexString(o.color & 0xFFFFFF, 6));
  SetBool(e, "billboard", o.billboard != 0);
}

// An imported mesh's vertices and faces. Faces of other than three or four
// corners are dropped here, those naming a vertex the list lacks by SetMesh.
bool ReadMesh(CObject3D& o, const TiXmlElement& e) {
  double size[3] = {0.0, 0.0, 0.0};
  const char* const names[] = {"x", "y", "z"};
  double* const values[] = {&size[0], &size[1], &size[2]};
  if (!Numbers(e, names, values, 3)) return false;
  // Both lists are gathered locally and reach the object only through SetMesh at the end, so a
  // malformed number anywhere leaves the object without the new mesh.
  CVertices3D vertices;
  CMesh3D faces;
  if (const TiXmlElement* list = e.FirstChildElement("Vertices")) {
    for (const TiXmlElement* v = list->FirstChildElement("Vertex"); v;
         v = v->NextSiblingElement("Vertex")) {
      double p[3] = {0.0, 0.0, 0.0};
      double* const out[] = {&p[0], &p[1], &p[2]};
      if (!Numbers(*v, names, out, 3)) return false;
      vertices.AddVertex(p[0], p[1], p[2]);
    }
  }
  if (const TiXmlElement* list = e.FirstChildElement("Mesh")) {
    for (const TiXmlElement* f = list->FirstChildElement("Face"); f;
         f = f->NextSiblingElement("Face")) {
      int32_t num = 0, idx[4] = {0, 0, 0, 0};
      // The first three corners are read before the corner count is judged: a face with num 5 is
      // dropped, but a malformed idx0 in it still ends the whole read.
      if (!Integer(*f, "num", num) || !Integer(*f, "idx0", idx[0]) ||
          !Integer(*f, "idx1", idx[1]) || !Integer(*f, "idx2", idx[2]))
        return false;
      if (num == 4 && !Integer(*f, "idx3", idx[3])) return false;
      if (num == 3)
        faces.AddTriangle(idx[0], idx[1], idx[2]);
      else if (num == 4)
        faces.AddQuad(idx[0], idx[1], idx[2], idx[3]);
    }
  }
  // The element's x, y and z are the mesh's size; its place comes from px, py and pz in
  // ReadObject3D.
  o.SetMesh(vertices, faces, size[0], size[1], size[2]);
  return true;
}

// One "Object" into a new object of the list; false at a malformed number.
// A stairway takes at most `stepsLeft` steps, which it uses up.
bool ReadObject3D(CObject3D& o, const TiXmlElement& e, int32_t& stepsLeft) {
  // The colour is worked out here but set only in the last step, which a camera or a failed read
  // doesn't reach.
  const std::string_view colourText = Attr(e, "color");
  const uint32_t colour =
      colourText.empty() ? kOpaque : uint32_t(HexToInt(std::string(colourText))) | kOpaque;
  o.name = XmlGetAttributeSjis(&e, "name");
  const std::string_view visible = Attr(e, "visible"), billboard = Attr(e, "billboard");
  // Without these two attributes the object keeps the state it was made with; when present,
  // anything but "true" switches them off.
  if (!visible.empty()) o.SetVisible(visible == "true");
  if (!billboard.empty()) o.billboard = billboard == "true" ? 1 : 0;
  const std::string_view type = Attr(e, "type");

  if (type == "camera") {
    TCamera3D camera;
    camera.target = CVector3D();
    // The roll is left out on purpose: ReadCameraAttributes skips a missing rz, so the value the
    // new camera starts with stays.
    camera.distance = camera.rx = camera.ry = camera.angle = 0.0;
    if (!ReadCameraAttributes(e, camera)) return false;
    o.SetCamera(camera);
    o.camera.defaultCamera = Attr(e, "defaultCamera") == "true" ? 1 : 0;
    // A camera keeps the colour it was made with.
    return true;
  }
  double x = 0.0, y = 0.0, z = 0.0;
  if (type == "box") {
    if (!Number(e, "x", x) || !Number(e, "y", y) || !Number(e, "z", z)) return false;
    o.SetBox(x, y, z);
  } else if (type == "roof") {
    double m = 0.0;
    if (!Number(e, "x", x) || !Number(e, "y", y) || !Number(e, "z", z) || !Number(e, "m", m))
      return false;
    o.SetRoof(x, y, z, m);
  } else if (type == "stairway") {
    int32_t n = 0;
    if (!Number(e, "x", x) || !Number(e, "y", y) || !Number(e, "z", z) || !Integer(e, "n", n))
      return false;
    // A negative count becomes 0, and the total can't go below 0. With 30 steps left, a stairway
    // asking for 50 gets 30 (if one stairway may have that many) and the ones after it get 0.
    n = std::clamp(n, 0, std::min(CVertices3D::kMaxSteps, stepsLeft));
    stepsLeft -= n;
    o.SetStairway(x, y, z, n);
  } else if (type == "plane_xz") {
    if (!Number(e, "x", x) || !Number(e, "z", z)) return false;
    o.SetPlane(x, z, 1, 1);
    const std::string_view stage = Attr(e, "stage");
    if (!stage.empty()) o.plane.stage = stage == "true" ? 1 : 0;
  } else if (type == "obj") {
    if (!ReadMesh(o, e)) return false;
  }

  const char* const names[] = {"px", "py", "pz", "rx", "ry", "rz"};
  double* const values[] = {&o.position.x, &o.position.y, &o.position.z, &o.rx, &o.ry, &o.rz};
  // The placement is read after the shape and starts from zero. The numbers go directly into the
  // object, so a malformed "ry" leaves the position and rx set. An unknown type also arrives here
  // and takes only placement, divisions and colour.
  o.position = CVector3D();
  o.rx = o.ry = o.rz = 0.0;
  if (!Numbers(e, names, values, 6)) return false;
  int32_t divlong = 0, divshort = 0;
  if (!Integer(e, "divlong", divlong) || !Integer(e, "divshort", divshort)) return false;
  // The grid loops run this many times: a count from a file stays sane.
  o.divlong = std::clamp(divlong, 1, CVertices3D::kMaxDivisions);
  // 0 or a negative count becomes 1, so there is at least one division each way.
  o.divshort = std::clamp(divshort, 1, CVertices3D::kMaxDivisions);
  o.SetColor(colour);
  return true;
}

}  // namespace

// The scene is laid out as attributes for its rectangle and flags, then the children
// "ObjectCount", "Camera" and "Objects". Read3DObject looks the children up by name, so their
// order is free.
void Write3DObject(CMangaVector& v, TiXmlElement& e) {
  e.SetAttribute("type", "3d");
  const NRECT& r = v.GetRect();
  e.SetAttribute("x", FormatCompactNumber(r.x));
  e.SetAttribute("y", FormatCompactNumber(r.y));
  e.SetAttribute("w", FormatCompactNumber(r.width));
  e.SetAttribute("h", FormatCompactNumber(r.height));
  CScene3D& scene = v.GetCamera3D();
  SetBool(e, "culling", scene.GetCulling());
  SetBool(e, "shadowing", scene.GetShadowing());

  // There may be no object list: the counters are then written as 0 and "Objects" stays empty.
  const CObjects3DList* objects = v.GetObjects3D();
  TiXmlElement counts("ObjectCount");
  for (int i = 0; i < 5; ++i)
    counts.SetAttribute(kCounterNames[i], IntToString(objects ? objects->counters[i] : 0));
  // InsertEndChild stores a copy, so the local element must be complete before this call; later
  // changes to it would not reach the document.
  e.InsertEndChild(counts);

  const TCamera3D& c = scene.GetCamera();
  TiXmlElement camera("Camera");
  WriteCameraAttributes(camera, c.target, c.distance, c.rx, c.ry, c.rz, c.angle);
  e.InsertEndChild(camera);

  // Made with new and linked, not inserted, so that a list with large meshes isn't copied as a
  // whole.
  auto* list = new TiXmlElement("Objects");
  if (objects)
    for (int32_t i = 0; i < objects->GetObject3DCount(); ++i) {
      auto* object = new TiXmlElement("Object");
      WriteObject3D(*objects->GetObject3DAt(i), *object);
      list->LinkEndChild(object);
    }
  e.LinkEndChild(list);
}

// Set3DScene has to come first, as the scene and the object list used below belong to a 3D object.
// On false, whatever was read up to then stays in v.
bool Read3DObject(CMangaVector& v, const TiXmlElement& e) {
  v.Set3DScene(XmlGetAttributeSjis(&e, "name"));
  double x = 0.0, y = 0.0, w = 0.0, h = 0.0;
  if (!Number(e, "x", x) || !Number(e, "y", y) || !Number(e, "w", w) || !Number(e, "h", h))
    return false;
  // The fraction is cut, not rounded: a width of 12.9 becomes 12.
  v.GetRect() = NRECT(TruncToInt32Saturated(x), TruncToInt32Saturated(y), TruncToInt32Saturated(w),
                      TruncToInt32Saturated(h));
  CScene3D& scene = v.GetCamera3D();
  // A missing flag means off here, unlike an object's visible and billboard.
  scene.SetCulling(Attr(e, "culling") == "true");
  scene.SetShadowing(Attr(e, "shadowing") == "true");
  CObjects3DList& objects = *v.GetObjects3D();

  if (const TiXmlElement* counts = e.FirstChildElement("ObjectCount"))
    for (int i = 0; i < 5; ++i)
      if (!Integer(*counts, kCounterNames[i], objects.counters[i])) return false;

  if (const TiXmlElement* camera = e.FirstChildElement("Camera")) {
    // A reference to the scene's own camera, so a missing rz keeps the roll the scene already has.
    TCamera3D& c = scene.GetCamera();
    if (!ReadCameraAttributes(*camera, c)) return false;
  }

  // A flag instead of an early return, so that LeaveCamera below also runs after a malformed
  // object. That object stays in the list as far as it was filled, and no further ones are read.
  bool ok = true;
  // One allowance for the whole scene, passed by reference so that each stairway takes its share
  // from it.
  int32_t stepsLeft = kMaxSceneSteps;
  if (const TiXmlElement* list = e.FirstChildElement("Objects")) {
    for (const TiXmlElement* o = list->FirstChildElement("Object"); o && ok;
         o = o->NextSiblingElement("Object")) {
      CObject3D* object = objects.Add();
      // When the list gives no new object, the element is skipped and the read goes on without an
      // error.
      if (object == nullptr) continue;
      ok = ReadObject3D(*object, *o, stepsLeft);
    }
  }
  objects.LeaveCamera();
  return ok;
}

}  // namespace gesk
