#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "document/Object3D.h"
#include "fuzz/FuzzSupport.h"
#include "vector/Object3DEditor.h"

// One fuzz input for a 3D model reader: the bytes are read as a model file
// placed right before a guard page; what loads must name only vertices it
// holds, and becomes a mesh object whose normals are computed and which is
// dropped to the floor.
template <class Reader>
void FuzzModel(const uint8_t* data, size_t size, Reader read) {
  const char* text = PlaceBeforeGuardPage(reinterpret_cast<const char*>(data), size);
  gesk::CVertices3D vertices;
  gesk::CMesh3D faces;
  if (!read(text, size, vertices, faces)) return;
  for (int32_t i = 0; i < faces.Count(); ++i)
    if (!gesk::CMesh3D::FaceFits(faces[i], vertices.Count())) std::abort();
  gesk::CObject3D object;
  object.SetMesh(vertices, faces, 100, 100, 100);
  if (object.faces.Count() != faces.Count()) std::abort();
  object.faces.ComputeNormals(object.vertices);
  object.DropToFloor(0);
  // The 3D editor's import: what it takes is sized 30 cm high and stands on
  // the ground, with every size and the position finite.
  gesk::CObject3DEditor editor;
  editor.NewScene();
  if (!editor.AddModel(vertices, faces, "model")) return;
  const gesk::CObject3D& model = *editor.Current();
  const double values[] = {model.mesh.sizeX, model.mesh.sizeY, model.mesh.sizeZ, model.position.y};
  for (const double v : values)
    if (!std::isfinite(v)) std::abort();
}
