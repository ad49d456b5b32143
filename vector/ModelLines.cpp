/*
 * Joins the geometry a reader produced onto the caller's lists, and hands a loaded file's bytes to
 * a text reader given as a function pointer.
 */
#include "vector/ModelLines.h"

#include "base/FileRead.h"
#include "vector/ModelText.h"

namespace gesk {

void AppendModel(CVertices3D& readVertices, CMesh3D& readFaces, CVertices3D& vertices,
                 CMesh3D& faces) {
  // Taken before the list grows: with 100 vertices already held, a read corner 0 becomes 100
  // below.
  const int32_t base = vertices.Count();
  if (base == 0) {
    vertices.Swap(readVertices);
  } else {
    vertices.Reserve(base + readVertices.Count());
    for (int32_t i = 0; i < readVertices.Count(); ++i) vertices.AppendCopy(readVertices[i]);
  }
  // Corners need no shift here, so the whole list can be taken over.
  if (base == 0 && faces.Count() == 0) {
    faces.Swap(readFaces);
    return;
  }
  faces.Reserve(faces.Count() + readFaces.Count());
  for (int32_t i = 0; i < readFaces.Count(); ++i) {
    CFace3D f = readFaces[i];
    for (int32_t k = 0; k < f.num; ++k) f.idx[k] += base;
    faces.AppendCopy(f);
  }
}

bool ReadModelFile(const std::string& path, CVertices3D& vertices, CMesh3D& faces,
                   bool (*readText)(const char*, size_t, CVertices3D&, CMesh3D&)) {
  CFileRead file;
  if (!file.Load(path, kMaxModelFileSize)) return false;
  return readText(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetSize()), vertices,
                  faces);
}

}  // namespace gesk
