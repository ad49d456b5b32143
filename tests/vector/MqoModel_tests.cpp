/*
 * Feeds short Metasequoia texts to the .mqo reader and checks which vertices and faces come out,
 * in which corner order, and when a text is refused as a whole. Read() runs the reader on empty
 * lists and flattens the stored faces into one string, so a test compares a whole mesh in one
 * step. The expected results fix two rules: face numbers are shifted by a base taken from earlier
 * objects, and corners are stored turned round. The last test reads real files into lists it
 * keeps, to show that a failed read changes nothing.
 */
#include "vector/MqoModel.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TempDir.h"

namespace gesk {
namespace {

// One object of a model file as the format lays it out: tab indents, the
// vertex and face chunks, CR LF line ends.
std::string Object(const std::string& name, const std::string& vertexLines,
                   const std::string& faceLines) {
  std::string s = "Object \"" + name + "\" {\r\n\tdepth 0\r\n\tvisible 15\r\n";
  s += "\tvertex 8 {\r\n" + vertexLines + "\t}\r\n";
  if (!faceLines.empty()) s += "\tface 6 {\r\n" + faceLines + "\t}\r\n";
  return s + "}\r\n";
}

// The scene and material blocks hold braces and rows of numbers of their own. None of them may end
// up as a vertex, which the exact vertex counts in the tests would show.
const std::string kHeader =
    "Metasequoia Document\r\nFormat Text Ver 1.0\r\n\r\n"
    "Scene {\r\n\tpos 0.0000 0.0000 1500.0000\r\n\tlookat 0.0000 0.0000 0.0000\r\n"
    "\thead -0.5236\r\n\tpich 0.5236\r\n\tamb 0.250 0.250 0.250\r\n}\r\n"
    "Material 1 {\r\n\t\"mat1\" col(1.000 1.000 1.000 1.000) dif(0.800) amb(0.600)\r\n}\r\n";

const std::string kCubeVertices =
    "\t\t-100.0000 -100.0000 -100.0000\r\n\t\t100.0000 -100.0000 -100.0000\r\n"
    "\t\t100.0000 100.0000 -100.0000\r\n\t\t-100.0000 100.0000 -100.0000\r\n"
    "\t\t-100.0000 -100.0000 100.0000\r\n\t\t100.0000 -100.0000 100.0000\r\n"
    "\t\t100.0000 100.0000 100.0000\r\n\t\t-100.0000 100.0000 100.0000\r\n";

const std::string kCubeFaces =
    "\t\t4 V(0 3 2 1) M(0) UV(0 0 0 1 1 1 1 0)\r\n\t\t4 V(4 5 6 7) M(0)\r\n"
    "\t\t4 V(0 1 5 4)\r\n\t\t4 V(1 2 6 5)\r\n\t\t4 V(2 3 7 6)\r\n\t\t4 V(3 0 4 7)\r\n";

struct TRead {
  bool ok = false;
  CVertices3D vertices;
  CMesh3D faces;
  std::string corners;
};

TRead Read(const std::string& text) {
  TRead r;
  r.ok = ReadMqoModelText(text.data(), text.size(), r.vertices, r.faces);
  for (int32_t i = 0; i < r.faces.Count(); ++i) {
    const CFace3D& f = r.faces[i];
    for (int k = 0; k < f.num; ++k) r.corners += (k ? " " : "") + std::to_string(f.idx[k]);
    r.corners += "|";
  }
  return r;
}

TEST(ReadMqoModel, TwoObjectsShareOneList) {
  const TRead r = Read(kHeader + Object("a", kCubeVertices, kCubeFaces) +
                       Object("b", kCubeVertices, kCubeFaces) + "Eof\r\n");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.vertices.Count(), 16);
  ASSERT_EQ(r.faces.Count(), 12);
  // Vertex 9 is number 1 of the second cube, after the 8 of the first.
  EXPECT_EQ(*r.vertices.GetPosition(9), CVector3D(100, -100, -100));
  // Reversed corners; the second object's faces name its own vertices.
  EXPECT_EQ(r.faces[0].idx[0], 0);
  // A quad keeps its first corner and reverses the other three: 0 3 2 1 becomes 0 1 2 3. A
  // triangle swaps its ends, so 0 1 2 becomes 2 1 0.
  EXPECT_EQ(r.faces[0].idx[1], 1);
  EXPECT_EQ(r.faces[0].idx[3], 3);
  for (int32_t i = 6; i < 12; ++i)
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(r.faces[i].idx[k], 8);
      EXPECT_LT(r.faces[i].idx[k], 16);
    }
  // The first face reads 0 3 2 1 in the file.
  EXPECT_EQ(r.corners.substr(0, 8), "0 1 2 3|");
}

TEST(ReadMqoModel, FaceLines) {
  const std::string v3 = "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n";
  const std::string v4 = "vertex 4 {\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n";
  // ok with empty corners means the line is skipped and the read goes on; ok false refuses the
  // whole text. In the overflow case the base is 3, and 3 + 2147483647 no longer fits an int32_t
  // though the typed number does.
  const struct {
    const char* what;
    std::string text;
    bool ok;
    const char* corners;
  } cases[] = {
      {"triangle", v3 + "}\nface 1 {\n3 V(0 1 2) M(0) UV(0 0 1 0 1 1)\n}\n", true, "2 1 0|"},
      {"quad", v4 + "}\nface 1 {\n4 V(0 1 2 3)\n}\n", true, "0 3 2 1|"},
      {"an edge", v3 + "}\nface 1 {\n2 V(0 1)\n}\n", true, ""},
      {"a pentagon", v4 + "}\nface 1 {\n5 V(0 1 2 3 0)\n}\n", true, ""},
      {"too few corners for the count", v4 + "}\nface 1 {\n4 V(0 1 2)\n}\n", true, ""},
      {"one past the last vertex", v3 + "}\nface 1 {\n3 V(0 1 3)\n}\n", false, ""},
      {"index beyond any count", v3 + "}\nface 1 {\n3 V(0 1 99999999999)\n}\n", false, ""},
      {"index that only the base overflows",
       v3 + "}\nface 1 {\n}\n" + v3 + "}\nface 1 {\n3 V(0 1 2147483647)\n}\n", false, ""},
      {"malformed count", v3 + "}\nface 1 {\nx V(0 1 2)\n}\n", false, ""},
      {"malformed coordinate", "vertex 1 {\n0 0 zero\n}\n", false, ""},
      {"non-finite coordinate", "vertex 1 {\n0 0 inf\n}\n", false, ""},
      {"four numbers in a vertex chunk", "vertex 2 {\n0 0 0 0\n1 1 1\n}\n", true, ""},
      {"faces outside a face chunk", v3 + "}\n3 V(0 1 2)\n", true, ""},
      {"LF and spaces", v3 + "}\n  face 1 {\n  3 V(0 1 2)\n}\n", true, "2 1 0|"},
      {"empty", "", false, ""},
  };
  for (const auto& c : cases) {
    const TRead r = Read(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(r.corners, c.corners) << c.what;
    if (!c.ok) {
      EXPECT_EQ(r.vertices.Count(), 0) << c.what;
    }
  }
  // The line of four numbers is dropped and 1 1 1 is kept; the table does not look at the vertex
  // counts of accepted texts.
  EXPECT_EQ(Read("vertex 2 {\n0 0 0 0\n1 1 1\n}\n").vertices.Count(), 1);
}

TEST(ReadMqoModel, AnObjectWithoutFacesKeepsTheBase) {
  // The second object has no face chunk, so the third's faces count from
  // where the first object's vertices end, as the file's own writer meant
  // only for objects that have faces.
  const std::string text =
      "vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 1 {\n3 V(0 1 2)\n}\n"
      "}\n"
      "vertex 2 {\n5 5 5\n6 6 6\n}\n}\n"
      "vertex 3 {\n0 0 1\n1 0 1\n0 1 1\n}\nface 1 {\n3 V(0 1 2)\n}\n}\n";
  const TRead r = Read(text);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.vertices.Count(), 8);
  // With the base still 3, the third object's 0 1 2 become 3 4 5 and are stored as 5 4 3. A base
  // that counted the second object's two vertices would give 7 6 5.
  EXPECT_EQ(r.corners, "2 1 0|5 4 3|");
}

TEST(ReadMqoModel, ReadsAFileAndLeavesTheListsOnFailure) {
  TempDir dir;
  const std::string path = dir / "\xE3\x83\xA2\xE3\x83\x87\xE3\x83\xAB.mqo";
  TempDir::Write(path, kHeader + Object("a", kCubeVertices, kCubeFaces) + "Eof\r\n");
  CVertices3D vertices;
  CMesh3D faces;
  ASSERT_TRUE(ReadMqoModel(path, vertices, faces));
  EXPECT_EQ(vertices.Count(), 8);
  EXPECT_EQ(faces.Count(), 6);
  // Number 8 is one past the cube's last vertex. The bad line comes after eight good vertices and
  // six good faces, so a reader that appended while parsing would be caught by the counts below.
  TempDir::Write(path, kHeader + Object("a", kCubeVertices, kCubeFaces + "\t\t3 V(0 1 8)\r\n"));
  EXPECT_FALSE(ReadMqoModel(path, vertices, faces));
  EXPECT_FALSE(ReadMqoModel(dir / "missing.mqo", vertices, faces));
  EXPECT_EQ(vertices.Count(), 8);
  EXPECT_EQ(faces.Count(), 6);
  EXPECT_EQ(faces[0].idx[1], 1);  // not turned a second time
}

}  // namespace
}  // namespace gesk
