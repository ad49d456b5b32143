#include "document/Object3D.h"

#include <gtest/gtest.h>

#include <string>

#include "document/Scene3D.h"

namespace gesk {
namespace {

std::string Names(const CObjects3DList& list) {
  std::string out;
  for (int i = 0; i < list.GetObject3DCount(); ++i) out += list.GetObject3DAt(i)->GetName();
  return out;
}

TEST(CObjects3DList, MoveCarriesTheObjectAndItsFlag) {
  CObjects3DList list;
  EXPECT_EQ(list.GetActiveIndex(), -1);
  for (const char* name : {"A", "B", "C"}) list.Add()->name = name;
  EXPECT_EQ(list.GetActiveIndex(), 2);
  EXPECT_TRUE(list.IsSelected(2));
  EXPECT_FALSE(list.IsSelected(0));

  EXPECT_TRUE(list.Move(0, 2));
  EXPECT_EQ(Names(list), "CAB");
  EXPECT_EQ(list.GetActiveIndex(), 0);
  EXPECT_TRUE(list.IsSelected(0));
  EXPECT_FALSE(list.IsSelected(2));

  EXPECT_FALSE(list.Move(1, 1));
  EXPECT_FALSE(list.Move(3, 0));
  EXPECT_EQ(Names(list), "CAB");

  list.SetCurrent(1);
  list.SetCurrent(7);
  EXPECT_EQ(list.GetActiveIndex(), 1);
  EXPECT_TRUE(list.IsSelected(1));
  EXPECT_FALSE(list.IsSelected(0));

  CObjects3DList copy;
  copy.counters[2] = 9;
  list.counters[1] = 4;
  copy.CopyFrom(list);
  EXPECT_EQ(Names(copy), "CAB");
  EXPECT_EQ(copy.GetActiveIndex(), 1);
  EXPECT_EQ(copy.counters[1], 4);
  EXPECT_EQ(copy.counters[2], 0);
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
  EXPECT_EQ(scene.GetCamera().distance, 600);
  EXPECT_EQ(scene.GetCamera().angle, 90);
  scene.SetCameraFromObject(camera.GetPlacement());
  const TCamera3D& c = scene.GetCamera();
  EXPECT_EQ(c.target.z, 3);
  EXPECT_EQ(c.distance, 250);
  EXPECT_EQ(c.rx, -0.5);
  EXPECT_EQ(c.ry, 0.25);
  EXPECT_EQ(c.rz, 0.125);
  EXPECT_EQ(c.angle, 60);
  EXPECT_EQ(scene.Pick(NRECT(0, 0, 640, 480), 320, 240), -1);
}

}  // namespace
}  // namespace gesk
