/*
 * Drives the 3D object list with pointer input and checks the effect on the objects and the scene
 * camera. The fixture builds four objects, gives their list and the scene to the view by address,
 * and sizes it to rows of 40 pixels with the last object on top. Clicks, drags and double clicks
 * then go through the view, and the results are read from the shared objects and scene. Row labels
 * are checked separately on a bare object.
 */
#include "view/panels/MangaViewList3D.h"

#include <gtest/gtest.h>

#include "document/Object3D.h"
#include "document/Scene3D.h"
#include "platform/Platform.h"
#include "platform/ScrollBar.h"
#include "platform/VirtualKeys.h"
#include "view/FakeWindowSurface.h"

namespace gesk {
namespace {

// A camera (0), a box (1), a plane (2) and a mesh (3); the mesh's row is at
// the top, the camera's at y = 120.
struct List3DFixture : ::testing::Test {
  List3DFixture() {
    const int types[] = {CObject3D::kCamera, CObject3D::kBox, CObject3D::kPlane, CObject3D::kMesh};
    for (int t : types) {
      CObject3D& o = *objects.Add();
      o.type = t;
      // The name carries the type's number, so the drop test can read the order from the names.
      o.name = "o" + std::to_string(t);
    }
    objects.GetObject3DAt(0)->camera.angle = 45;
    objects.GetObject3DAt(0)->camera.distance = 321;
    objects.SetCurrent(3);
    list.Setup(&bar, 0);
    list.SetObjects(&objects);
    list.SetScene(&scene);
    list.Resize(&window, 220, 200);
  }
  void Click(int x, int y) {
    list.MouseMove(x, y);
    list.MouseDown(&window, x, y, false);
    list.MouseUp(&window);
  }
  bool Visible(int i) { return objects.GetObject3DAt(i)->IsVisible(); }

  // The scope takes its services from platform, and the list gets pointers to the objects, scene
  // and bar, so the order of these members matters: the list is built last and destroyed first.
  CHeadlessPlatform platform;
  CPlatformScope scope{platform.Services()};
  CObjects3DList objects;
  CScene3D scene;
  CHeadlessScrollBar bar;
  CFakeWindowSurface window{220, 200};
  CMangaViewList3D list;
};

TEST_F(List3DFixture, CameraRowsSetTheSceneCameraOnEveryClickAndKeepTheirEye) {
  Click(10, 125);  // the camera's eye
  EXPECT_TRUE(Visible(0));
  EXPECT_EQ(objects.GetActiveIndex(), 3);
  Click(100, 125);
  EXPECT_EQ(objects.GetActiveIndex(), 0);
  EXPECT_DOUBLE_EQ(scene.GetCamera().angle, 45);
  // Changing the scene's angle to 10 behind the list's back shows that a click on the camera that
  // is already current copies its 45 again.
  scene.GetCamera().angle = 10;
  Click(100, 125);  // already current: taken again
  EXPECT_DOUBLE_EQ(scene.GetCamera().angle, 45);
  EXPECT_DOUBLE_EQ(scene.GetCamera().distance, 321);
}

TEST_F(List3DFixture, EyeClicksToggleAndCtrlTogglesTheOthers) {
  Click(10, 45);  // the plane
  EXPECT_FALSE(Visible(2));
  platform.keys.SetKeyDown(VK_CONTROL, true);
  // The plane was hidden by the first click, so inverting the others shows it again and hides the
  // box. The clicked mesh and the camera keep their state.
  Click(10, 5);  // the mesh's eye with Ctrl: every other non-camera object
  EXPECT_TRUE(Visible(3));
  EXPECT_TRUE(Visible(2));
  EXPECT_FALSE(Visible(1));
  EXPECT_TRUE(Visible(0));
}

TEST_F(List3DFixture, DropsMoveOnlyWhenFarEnoughAndElsewhere) {
  // The cases run on one list in turn, so the one that moves something comes last. A move of 10
  // pixels is too short, and y = 35 is still the mesh's own row. At 125 the pointer is over the
  // camera's row, but the target is taken 20 pixels back toward the press, at 105: row 2, index 1,
  // which gives 1723.
  struct {
    int y;
    const char* order;
  } drops[] = {{15, "1237"}, {35, "1237"}, {125, "1723"}};
  for (const auto& d : drops) {
    list.MouseMove(100, 5);
    list.MouseDown(&window, 100, 5, false);  // the top row
    list.MouseMove(100, d.y);
    list.MouseUp(&window);
    std::string order;
    for (int i = 0; i < 4; ++i) order += objects.GetObject3DAt(i)->name.substr(1);
    EXPECT_EQ(order, d.order) << d.y;
  }
}

TEST_F(List3DFixture, DoubleClickOnALabelSwallowsTheNextPress) {
  // DoubleClick takes no position, so the pointer must be moved there first.
  list.MouseMove(100, 45);
  EXPECT_EQ(list.DoubleClick(&window), 2);
  list.MouseDown(&window, 100, 45, false);
  list.MouseUp(&window);
  EXPECT_EQ(objects.GetActiveIndex(), 3);  // swallowed
  list.MouseMove(10, 45);
  EXPECT_EQ(list.DoubleClick(&window), -1);
  list.MouseDown(&window, 10, 45, false);
  EXPECT_FALSE(Visible(2));  // not swallowed
}

TEST(List3DLabels, ByType) {
  CObject3D o;
  o.type = CObject3D::kCamera;
  o.camera.angle = 47.5;
  // The same object changes type between the checks and keeps its old fields. A label reads only
  // what its type uses: the star set for the camera does not reach the box.
  EXPECT_EQ(CMangaViewList3D::Label(o), "Camera [47.5 deg]");
  o.camera.defaultCamera = 1;
  EXPECT_EQ(CMangaViewList3D::Label(o), "*Camera [47.5 deg]");
  o.type = CObject3D::kBox;
  o.box = {100, 50.5, 20};
  EXPECT_EQ(CMangaViewList3D::Label(o), "Box [100 x 50.5 x 20 cm]");
  o.type = CObject3D::kPlane;
  o.plane.x = 300;
  o.plane.z = 200;
  EXPECT_EQ(CMangaViewList3D::Label(o), "Plane [300 x 200 cm]");
  o.type = CObject3D::kMesh;
  for (int i = 0; i < 1234; ++i) o.vertices.AddVertex(i, 0, 0);
  EXPECT_EQ(CMangaViewList3D::Label(o), "Obj [1234 vertices]");
}

}  // namespace
}  // namespace gesk
