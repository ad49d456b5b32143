// Models written by another program's exporter: assimp turns a cube from the
// OFF format into OBJ (quads, and triangles with -tri); what we read must be
// the same cube, whatever order the exporter gives the vertices.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fileio/FileTools.h"
#include "support/TempDir.h"
#include "vector/ObjModel.h"

namespace gesk {
namespace {

const char kCubeOff[] =
    "OFF\n8 6 12\n"
    "-1 -1 -1\n1 -1 -1\n1 1 -1\n-1 1 -1\n-1 -1 1\n1 -1 1\n1 1 1\n-1 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 1 2 6 5\n4 2 3 7 6\n4 3 0 4 7\n";

// The cube's corners as 3-bit codes: x, y, z each -1 or +1.
int Code(const CVector3D& p) { return (p.x > 0 ? 1 : 0) | (p.y > 0 ? 2 : 0) | (p.z > 0 ? 4 : 0); }

// The faces of the file as sorted corner codes; quads split into triangles
// (a-b-c and a-c-d) are joined back by the side of the cube they lie on.
std::vector<std::vector<int>> Sides(const CVertices3D& vertices, const CMesh3D& faces) {
  std::vector<std::vector<int>> sides(6);
  for (int32_t i = 0; i < faces.Count(); ++i) {
    const CFace3D& f = faces[i];
    std::vector<int> corners;
    for (int k = 0; k < f.num; ++k) corners.push_back(Code(vertices[f.idx[k]].pos));
    // The side is the axis and sign all corners share.
    int side = -1;
    for (int axis = 0; axis < 3; ++axis)
      for (int sign = 0; sign < 2; ++sign)
        if (std::all_of(corners.begin(), corners.end(),
                        [&](int c) { return ((c >> axis) & 1) == sign; }))
          side = axis * 2 + sign;
    EXPECT_GE(side, 0) << "face " << i << " does not lie on one side";
    if (side < 0) continue;
    for (int c : corners)
      if (std::find(sides[side].begin(), sides[side].end(), c) == sides[side].end())
        sides[side].push_back(c);
  }
  for (auto& s : sides) std::sort(s.begin(), s.end());
  return sides;
}

TEST(AssimpInterop, CubeExportedAsObjReadsAsTheSameCube) {
  ASSERT_TOOL("assimp");
  TempDir dir;
  TempDir::Write(dir / "cube.off", kCubeOff);
  const struct {
    const char* flags;
    int32_t faces, corners;
  } cases[] = {{"", 6, 4}, {" -tri", 12, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("assimp export") + c.flags);
    const std::string obj = dir / "cube.obj";
    std::filesystem::remove(obj);
    RunTool("cd '" + dir.Path().string() + "' && assimp export cube.off cube.obj" + c.flags);
    CVertices3D vertices;
    CMesh3D faces;
    ASSERT_TRUE(ReadObjModel(obj, vertices, faces));
    ASSERT_EQ(vertices.Count(), 8);
    std::vector<int> codes;
    for (int32_t i = 0; i < 8; ++i) {
      const CVector3D& p = vertices[i].pos;
      EXPECT_EQ(std::abs(p.x) + std::abs(p.y) + std::abs(p.z), 3.0) << "vertex " << i;
      codes.push_back(Code(p));
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    ASSERT_EQ(faces.Count(), c.faces);
    for (int32_t i = 0; i < faces.Count(); ++i) EXPECT_EQ(faces[i].num, c.corners);
    // Every side of the cube covered by its own four corners.
    const auto sides = Sides(vertices, faces);
    for (int s = 0; s < 6; ++s) {
      const int axis = s / 2, sign = s % 2;
      std::vector<int> want;
      for (int code = 0; code < 8; ++code)
        if (((code >> axis) & 1) == sign) want.push_back(code);
      EXPECT_EQ(sides[s], want) << "side " << s;
    }
  }
}

}  // namespace
}  // namespace gesk
