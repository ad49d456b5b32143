/*
 * Exercises the list of 3D objects, single objects and the scene's camera. The list keeps a
 * current index beside a selection flag per object, and the tests follow both through adding,
 * moving, duplicating and removing, including refused calls. Cameras add a rule of their own: one
 * of them may be the default, and deleting it hands the role on. Objects are checked for the
 * geometry their setters build, for standing on a floor and for copying, and the scene for taking
 * over a camera object's view.
 */
#include "document/Object3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/Scene3D.h"

namespace gesk {
namespace {

// Joins the names in list order, so a whole arrangement can be compared as one string such as
// "CAB".
std::string Names(const CObjects3DList& list) {
  std::string out;
  for (int i = 0; i < list.GetObject3DCount(); ++i) out += list.GetObject3DAt(i)->GetName();
  return out;
}

TEST(CObjects3DList, MoveCarriesTheObjectAndItsFlag) {
  CObjects3DList list;
  EXPECT_EQ(list.GetActiveIndex(), -1);
  for (const char* name : {"A", "B", "C"}) list.Add()->name = name;
  // Add makes the new object current and takes the selection from the one before, so only C is
  // flagged here.
  EXPECT_EQ(list.GetActiveIndex(), 2);
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_FALSE(list.IsSelected(0));

  // The destination comes first: the object at 2 goes to 0, turning ABC into CAB. C was current
  // and selected, and both follow it to index 0.
  EXPECT_TRUE(list.Move(0, 2));
  EXPECT_EQ(Names(list), "CAB");
  EXPECT_EQ(list.GetActiveIndex(), 0);
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_FALSE(list.IsSelected(2));

  // Moving an object onto itself and a destination past the end both return false and leave the
  // order alone.
  EXPECT_FALSE(list.Move(1, 1));
  EXPECT_FALSE(list.Move(3, 0));
  EXPECT_EQ(Names(list), "CAB");

  list.SetCurrent(1);
  // Index 7 is out of range and is ignored, so 1 stays current.
  list.SetCurrent(7);
  EXPECT_EQ(list.GetActiveIndex(), 1);
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_FALSE(list.IsSelected(0));

  CObjects3DList copy;
  // Set beforehand to show that CopyFrom replaces the counters instead of merging them: entry 2
  // must end as 0.
  copy.counters[2] = 9;
  list.counters[1] = 4;
  copy.CopyFrom(list);
  EXPECT_EQ(Names(copy), "CAB");
  EXPECT_EQ(copy.GetActiveIndex(), 1);
  EXPECT_EQ(copy.counters[1], 4);
  EXPECT_EQ(copy.counters[2], 0);
}

TEST(CObjects3DList, AFullListRefusesAndKeepsOnlyTheCurrentSelected) {
  CObjects3DList list;
  for (int i = 0; i < CObjects3DList::kMaxObjects; ++i) ASSERT_NE(list.Add(), nullptr) << i;
  // Adds a second selected object beside the current one, so that the refused Add has a flag to
  // drop.
  list.GetItems().SetFlag(3, true);
  ASSERT_EQ(list.CountSelected(), 2);
  const CObject3D* last = list.GetObject3DAt(1023);
  // A full list returns null and keeps its objects, but the call still has an effect: the
  // selection shrinks to the current object. InsertAt below behaves the same way.
  EXPECT_EQ(list.Add(), nullptr);
  EXPECT_EQ(list.GetObject3DCount(), 1024);
  EXPECT_EQ(list.GetObject3DAt(1023), last);
  EXPECT_EQ(list.CountSelected(), 1);
  EXPECT_TRUE(list.IsSelected(1023));
  EXPECT_EQ(list.GetActiveIndex(), 1023);
  list.GetItems().SetFlag(5, true);
  EXPECT_EQ(list.InsertAt(0), nullptr);
  EXPECT_EQ(list.CountSelected(), 1);
}

TEST(CObjects3DList, InsertDuplicateRemoveAndSelect) {
  CObjects3DList list;
  int32_t at = -1;
  CObject3D* first = list.DuplicateCurrent(at);  // on an empty list: a default object
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(at, 0);
  first->name = "A";
  list.Add()->name = "C";
  // Goes in before the object at index 1 and becomes current, which gives ABC with index 1 active.
  list.InsertAt(1)->name = "B";
  EXPECT_EQ(Names(list), "ABC");
  EXPECT_EQ(list.GetActiveIndex(), 1);

  list.GetObject3DAt(1)->SetBox(10, 20, 30);
  list.GetObject3DAt(1)->position = {1, 2, 3};
  // The copy lands right behind its source, at 1 + 1 = 2, becomes current and brings geometry and
  // position along; the index comes back through at.
  CObject3D* copy = list.DuplicateCurrent(at);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(Names(list), "ABBC");
  EXPECT_EQ(list.GetActiveIndex(), 2);
  EXPECT_EQ(copy->GetVertexCount(), 8);
  EXPECT_EQ(copy->faces.Count(), 6);
  EXPECT_EQ(copy->position, CVector3D(1, 2, 3));

  list.SelectOnly(0);
  EXPECT_EQ(list.GetActiveIndex(), 0);
  EXPECT_EQ(list.CountSelected(), 1);
  // With four objects the last index is 3, so 4 is just out of range; like -1, it changes nothing.
  list.SelectOnly(4);
  list.SelectOnly(-1);
  EXPECT_EQ(list.GetActiveIndex(), 0);

  list.SetCurrent(3);
  list.RemoveCurrent();  // the last one: current falls back to the new last
  EXPECT_EQ(Names(list), "ABB");
  EXPECT_EQ(list.GetActiveIndex(), 2);
  EXPECT_TRUE(list.IsSelected(2));

  CObjects3DList one;
  one.Add();
  one.RemoveCurrent();
  EXPECT_EQ(one.GetObject3DCount(), 0);
  EXPECT_EQ(one.GetActiveIndex(), -1);
  EXPECT_EQ(one.GetCurrent(), nullptr);
  // The list is empty and has no current object, so these three calls must cope with a null
  // current.
  one.RemoveCurrent();
  one.DeleteCurrent();
  one.LeaveCamera();

  list.counters[0] = 3;
  list.Clear();
  EXPECT_EQ(list.GetObject3DCount(), 0);
  EXPECT_EQ(list.counters[0], 0);
}

TEST(CObjects3DList, CamerasAndStage) {
  CObjects3DList list;
  TCamera3D scene;
  scene.target = {1, 2, 3};
  scene.distance = 250;
  scene.angle = 60;
  // The order matters below: box 0, camera 1, plane 2, cameras 3 and 4.
  const int types[] = {CObject3D::kBox, CObject3D::kCamera, CObject3D::kPlane, CObject3D::kCamera,
                       CObject3D::kCamera};
  for (int t : types) {
    CObject3D* o = list.Add();
    if (t == CObject3D::kCamera) o->SetCamera(scene);
    if (t == CObject3D::kBox) o->SetBox(1, 1, 1);
    if (t == CObject3D::kPlane) o->SetPlane(100, 100, 2, 2);
  }
  EXPECT_EQ(list.CountType(CObject3D::kCamera), 3);
  EXPECT_EQ(list.GetObject3DAt(1)->camera.target, CVector3D(1, 2, 3));
  EXPECT_EQ(list.GetObject3DAt(1)->camera.distance, 250);
  EXPECT_EQ(list.GetObject3DAt(1)->camera.angle, 60);
  EXPECT_EQ(list.GetDefaultCameraIndex(), -1);
  EXPECT_EQ(list.GetStageIndex(), -1);
  // A plane counts as the stage only once this flag is set; the stage, like a camera, cannot be
  // picked.
  list.GetObject3DAt(2)->plane.stage = 1;
  EXPECT_EQ(list.GetStageIndex(), 2);
  EXPECT_FALSE(list.GetObject3DAt(2)->IsPickable());
  EXPECT_FALSE(list.GetObject3DAt(1)->IsPickable());
  EXPECT_TRUE(list.GetObject3DAt(0)->IsPickable());

  list.SetDefaultCamera(3);
  // At most one camera may be the default, so choosing 1 has to clear the flag that 3 has just
  // received.
  list.SetDefaultCamera(1);
  EXPECT_EQ(list.GetDefaultCameraIndex(), 1);
  EXPECT_EQ(list.GetObject3DAt(3)->camera.defaultCamera, 0);

  // A camera that is not the default goes without changing any flag.
  list.SetCurrent(4);
  list.DeleteCurrent();
  EXPECT_EQ(list.GetDefaultCameraIndex(), 1);
  // The default camera goes: the first camera left takes over.
  list.SetCurrent(1);
  list.DeleteCurrent();
  EXPECT_EQ(list.CountType(CObject3D::kCamera), 1);
  // Removing 4 and then 1 leaves box, plane and the former camera 3, now at index 2.
  EXPECT_EQ(list.GetDefaultCameraIndex(), 2);

  list.SetCurrent(2);
  // A current camera gives way to the object at index 0. The plane made current next is no camera,
  // so it stays.
  list.LeaveCamera();
  EXPECT_EQ(list.GetActiveIndex(), 0);
  list.SetCurrent(1);
  list.LeaveCamera();
  EXPECT_EQ(list.GetActiveIndex(), 1);
}

TEST(CObject3D, DropsToTheFloor) {
  constexpr double kPi = 3.14159265358979323846;
  const struct {
    const char* what;
    double rx, rz, y0, y;
  } cases[] = {
      {"upright", 0, 0, 0, 0},
      {"upright on 25", 0, 0, 25, 25},
      // Tilted a quarter turn about x the box's 40-deep side stands up: its
      // corners reach from -20 to 20, so it rises by 20.
      {"tilted", kPi / 2, 0, 0, 20},
      // Rolled an eighth turn about z: the lowest corner lies
      // (50 + 100) / sqrt 2 below the turned origin... minus nothing else.
      {"rolled", 0, kPi / 4, 0, 50 / std::sqrt(2.0)},
  };
  for (const auto& c : cases) {
    CObject3D box;
    box.SetBox(100, 100, 40);
    // The odd start position shows that the drop sets y outright, whatever it was, and leaves x
    // alone.
    box.position = {7, -300, 9};
    box.rx = c.rx;
    box.rz = c.rz;
    // The box stands on its origin and is centred in x and z. In the rolled row the lowest corner
    // is therefore the one at y 0 and 50 to the side, 50 * sin(45 degrees) = 50 / sqrt(2), about
    // 35.36, below the origin.
    box.DropToFloor(c.y0);
    EXPECT_NEAR(box.position.y, c.y, 1e-9) << c.what;
    EXPECT_EQ(box.position.x, 7) << c.what;
    double lowest = 1e300;
    // Checks the result independently of the expected y: after the drop, the lowest transformed
    // vertex has to touch the floor.
    const CMatrix3D m = box.GetMatrix();
    for (int32_t i = 0; i < box.GetVertexCount(); ++i)
      lowest = std::min(lowest, m.TransformPoint(*box.vertices.GetPosition(i)).y);
    EXPECT_NEAR(lowest, c.y0, 1e-9) << c.what;
  }
  CObject3D camera;  // nothing to stand on: it stays where it is
  camera.position.y = 42;
  camera.DropToFloor(0);
  EXPECT_EQ(camera.position.y, 42);
}

TEST(CObject3D, MeshSizeAndCopies) {
  CVertices3D v;
  v.AddVertex(-1, 5, 0);
  v.AddVertex(1, 9, 0);
  v.AddVertex(0, 7, 0);
  CMesh3D f;
  f.AddTriangle(0, 1, 2);
  f.AddTriangle(0, 1, 3);  // names a vertex the list does not hold
  CObject3D mesh;
  // The scale is the wanted size over the extent read: x runs from -1 to 1, so 100 / 2 = 50, and y
  // from 5 to 9, so 100 / 4 = 25. The triangle naming vertex 3 is dropped.
  mesh.SetMesh(v, f, 100, 100, 100);
  EXPECT_EQ(mesh.type, CObject3D::kMesh);
  EXPECT_EQ(mesh.mesh.minX, -1);
  EXPECT_EQ(mesh.mesh.maxY, 9);
  EXPECT_EQ(mesh.mesh.scaleX, 50);
  EXPECT_EQ(mesh.mesh.scaleY, 25);
  EXPECT_EQ(mesh.mesh.scaleZ, 1);  // no extent along z
  EXPECT_EQ(mesh.faces.Count(), 1);
  // The new size is measured against the extents as read, not the scaled ones: 10 / 2 = 5 and, for
  // y, 10 / 4 = 2.5.
  mesh.SetMeshSize(10, 10, 10);
  EXPECT_EQ(mesh.mesh.scaleX, 5);

  mesh.DropToFloor(0);  // scaled: 5 * 2.5 up from y 5 .. 9
  EXPECT_NEAR(mesh.position.y, -5 * 2.5, 1e-9);
  mesh.Rebuild();  // a mesh keeps what it read
  EXPECT_EQ(mesh.GetVertexCount(), 3);

  mesh.name = "Obj1";
  mesh.rz = 0.5;
  mesh.divlong = 4;
  mesh.SetColor(0xFF123456);
  CObject3D copy;
  copy.CopyFrom(mesh);
  EXPECT_EQ(copy.GetVertexCount(), 3);
  EXPECT_EQ(copy.faces.Count(), 1);
  EXPECT_EQ(copy.name, "Obj1");
  EXPECT_EQ(copy.rz, 0.5);
  EXPECT_EQ(copy.divlong, 4);
  EXPECT_EQ(copy.GetColor(), 0xFF123456u);
  EXPECT_EQ(copy.mesh.scaleX, 5);

  CObject3D roof;
  // Set before the shape is built, because the vertices take over the object's colour as they are
  // made.
  roof.SetColor(0xFF00FF00);
  roof.SetRoof(100, 50, 80, 0.5);
  EXPECT_EQ(roof.GetVertexCount(), 6);
  EXPECT_EQ(roof.faces.Count(), 5);
  EXPECT_EQ(roof.vertices[0].color, 0xFF00FF00u);
  EXPECT_NEAR(roof.faces[0].normal.Length(), 1, 1e-12);
  // Replaces the roof's geometry: three steps of 8 vertices each make 24. BuildBoundsBox then
  // replaces that in turn and sets the type to a box.
  roof.SetStairway(100, 20, 30, 3);
  EXPECT_EQ(roof.GetVertexCount(), 24);
  roof.BuildBoundsBox(0, 1, 0, 1, 0, 1);
  EXPECT_EQ(roof.type, CObject3D::kBox);
  EXPECT_EQ(roof.faces.Count(), 6);
  // The second argument goes to z, not y, hence (1, 3, 2) after both moves.
  roof.MoveXZ(1, 2);
  roof.MoveY(3);
  EXPECT_EQ(roof.position, CVector3D(1, 3, 2));
}

TEST(CScene3D, TakesTheCameraOfACameraObject) {
  CObject3D camera;
  camera.type = CObject3D::kCamera;
  camera.camera.target = {1, 2, 3};
  camera.camera.distance = 250;
  camera.camera.rx = -0.5;
  camera.camera.ry = 0.25;
  camera.camera.rz = 0.125;
  camera.camera.angle = 60;
  camera.camera.defaultCamera = 1;

  CScene3D scene;
  // Distance 600 and angle 90 are a new scene's defaults, checked first so the later values must
  // come from the object.
  EXPECT_EQ(scene.GetCamera().distance, 600);
  EXPECT_EQ(scene.GetCamera().angle, 90);
  scene.SetCameraFromObject(camera.GetPlacement());
  const TCamera3D& c = scene.GetCamera();
  EXPECT_EQ(c.target.z, 3);
  EXPECT_EQ(c.distance, 250);
  // Exact comparison is fine here: the angles are copied without arithmetic, and these fractions
  // are exact in binary.
  EXPECT_EQ(c.rx, -0.5);
  EXPECT_EQ(c.ry, 0.25);
  EXPECT_EQ(c.rz, 0.125);
  EXPECT_EQ(c.angle, 60);
  // This scene was given no objects, so a pick in the middle of the view finds nothing and returns
  // -1.
  EXPECT_EQ(scene.Pick(NRECT(0, 0, 640, 480), 320, 240), -1);
}

}  // namespace
}  // namespace gesk
