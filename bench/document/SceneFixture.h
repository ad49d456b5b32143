/*
 * Builds a repeatable benchmark scene on top of the shared test stage. FillScene adds the stage
 * first, then ten parametric solids, then the requested meshes, and places each by index
 * arithmetic, so equal arguments give equal scenes. The sphere is tessellated once by BuildSphere
 * and the same vertex and face lists are handed to each mesh object.
 */
#pragma once

// A 3D scene for the scene benchmarks: the stage, ten solids and N meshes of
// 5,000 triangles each (a 50 x 50 sphere), spread over the stage.

#include <cmath>

#include "document/Object3D.h"
#include "tests/support/Scene3DFixture.h"

namespace gesk::bench3d {

inline void BuildSphere(CVertices3D& vertices, CMesh3D& faces) {
  constexpr int kRings = 50, kSegments = 50;
  constexpr double kPi = 3.14159265358979323846;
  for (int i = 0; i <= kRings; ++i)
    for (int j = 0; j <= kSegments; ++j) {
      // Both loops run to the inclusive end, giving 51 x 51 vertices: the seam column is stored
      // twice and each pole 51 times, so the faces need no wrap-around.
      const double a = kPi * i / kRings, b = 2 * kPi * j / kSegments;
      vertices.AddVertex(std::sin(a) * std::cos(b), std::cos(a), std::sin(a) * std::sin(b));
    }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      // A row holds 51 vertices, so q lies one ring below p: i = 1, j = 2 gives p = 53 and q =
      // 104.
      const int p = i * (kSegments + 1) + j, q = p + kSegments + 1;
      faces.AddTriangle(p, q, p + 1);
      faces.AddTriangle(p + 1, q, q + 1);
    }
}

inline void FillScene(CObjects3DList& list, int meshes) {
  scene3d_test::AddStage(list);
  for (int i = 0; i < 10; ++i) {
    CObject3D& o = *list.Add();
    o.SetColor(0xFFE02020);
    switch (i % 3) {
      case 0:
        o.SetBox(40, 40, 40);
        break;
      case 1:
        o.SetRoof(50, 20, 40, 0.5);
        break;
      default:
        o.SetStairway(30, 6, 8, 5);
        break;
    }
    o.divlong = o.divshort = 3;
    o.position = CVector3D(-150 + 33 * i, 0, -100 + 20 * (i % 4));
  }
  CVertices3D vertices;
  CMesh3D faces;
  BuildSphere(vertices, faces);
  for (int i = 0; i < meshes; ++i) {
    CObject3D& o = *list.Add();
    o.SetColor(0xFF2060D0);
    o.SetMesh(vertices, faces, 30, 30, 30);
    o.position = CVector3D(-160 + (i % 10) * 35, 20 + (i / 10) * 5, 60 - (i / 10) * 3);
  }
}

}  // namespace gesk::bench3d
