#pragma once

// Small 3D scenes for the scene tests, pictures, demos and benchmarks: the
// editor's default stage and a few solids standing on it.

#include "document/Object3D.h"

namespace gesk::scene3d_test {

// The 3D editor's stage: a 364 x 273 floor divided 4 by 3.
inline CObject3D& AddStage(CObjects3DList& list, uint32_t colour = 0xFFD0D0D0) {
  CObject3D& stage = *list.Add();
  stage.SetColor(colour);
  stage.SetPlane(364, 273, 1, 1);
  stage.plane.stage = 1;
  stage.divlong = 4;
  stage.divshort = 3;
  stage.name = "Stage";
  return stage;
}

// The stage with a blue roof and a green stairway behind and to the sides.
inline void AddStageRoofAndStairs(CObjects3DList& list) {
  AddStage(list, 0xFFB0B0B0);
  CObject3D& roof = *list.Add();
  roof.SetColor(0xFF2060D0);
  roof.SetRoof(120, 50, 90, 0.3);
  roof.position = CVector3D(110, 0, 60);
  roof.divlong = 3;
  CObject3D& stairs = *list.Add();
  stairs.SetColor(0xFF208040);
  stairs.SetStairway(70, 12, 18, 6);
  stairs.position = CVector3D(-120, 0, 60);
  stairs.ry = 0.6;
}

// A red 100-unit box divided 3 by 3, turned a little.
inline CObject3D& AddRedBox(CObjects3DList& list) {
  CObject3D& box = *list.Add();
  box.SetColor(0xFFE02020);
  box.SetBox(100, 100, 100);
  box.ry = 0.35;
  box.divlong = box.divshort = 3;
  return box;
}

}  // namespace gesk::scene3d_test
