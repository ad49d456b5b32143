/*
 * Runs the .obj reader on short texts and on files, and tests the number and text helpers of
 * ModelText by themselves. Read() starts from empty lists and writes the stored faces as a string,
 * which the table compares along with the vertex count. The table separates three outcomes: a face
 * is stored, a line is passed over while the read succeeds, or a malformed number refuses the
 * whole text. Further tests use lists that already hold data, because a read appends to them and a
 * failed one must leave them as they were.
 */
#include "vector/ObjModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "vector/ModelText.h"

namespace gesk {
namespace {

// Eight corners and no faces, so a case adds its own lines to it; number 1 in the text is index 0
// in the list.
const std::string kCube =
    "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
    "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n";

struct TRead {
  bool ok = false;
  CVertices3D vertices;
  CMesh3D faces;
  std::string corners;  // "0 1 2|0 1 2 3|"
};

TRead Read(const std::string& text) {
  TRead r;
  r.ok = ReadObjModelText(text.data(), text.size(), r.vertices, r.faces);
  for (int32_t i = 0; i < r.faces.Count(); ++i) {
    const CFace3D& f = r.faces[i];
    for (int k = 0; k < f.num; ++k) {
      if (k) r.corners += ' ';
      r.corners += std::to_string(f.idx[k]);
    }
    r.corners += "|";
  }
  return r;
}

TEST(ReadObjModel, FacesOfTheFile) {
  // Vertex numbers are checked against the vertices read so far, so a face placed before the cube
  // is passed over though its numbers exist in the end. In the case of too few coordinates, v 1 2
  // adds no vertex, f 1 1 1 finds the one that follows, and f 1 1 2 asks for a second that is not
  // there.
  const struct {
    const char* what;
    std::string text;
    bool ok;
    int32_t vertices;
    const char* corners;
  } cases[] = {
      {"texture and normal numbers", kCube + "f 1/1/1 2/2/2 3/3/3\n", true, 8, "0 1 2|"},
      {"normal numbers only", kCube + "f 1//1 2//2 3//3 4//4\n", true, 8, "0 1 2 3|"},
      {"face before any vertex", "f 1 2 3\n" + kCube, true, 8, ""},
      {"vertex beyond those read", kCube + "f 1 2 9\n", true, 8, ""},
      {"relative references", kCube + "f -1 -2 -3\n", true, 8, ""},
      {"vertex 0", kCube + "f 0 1 2\n", true, 8, ""},
      {"a pentagon", kCube + "f 1 2 3 4 5\n", true, 8, ""},
      {"an edge", kCube + "f 1 2\n", true, 8, ""},
      {"other lines", kCube + "vn 0 0 1\nvt 0 1\n# f 1 2 3\ng side\nusemtl red\n", true, 8, ""},
      {"a w component", "v 1 2 3 1\nv 1 2 3\nv 0 0 0\nf 1 2 3\n", true, 3, "0 1 2|"},
      {"too few coordinates", "v 1 2\nv 1 2 3\nf 1 1 1\nf 1 1 2\n", true, 1, "0 0 0|"},
      {"no geometry", "# nothing\n", true, 0, ""},
      {"empty", "", false, 0, ""},
      {"malformed coordinate", kCube + "v 1 2 x\nf 1 2 3\n", false, 0, ""},
      {"malformed vertex number", kCube + "f 1 2 three\n", false, 0, ""},
      {"vertex number out of range", kCube + "f 1 2 99999999999\n", false, 0, ""},
      {"nan", "v nan 0 0\n", false, 0, ""},
      {"overflowing real", "v 1e999 0 0\n", false, 0, ""},
      {"underflowing real is 0", "v 1e-999 0 0\n", true, 1, ""},
      {"comma decimal", "v 1,5 0 0\n", false, 0, ""},
      {"plus sign and exponent", "v +1.5 -2e2 .5\n", true, 1, ""},
      // Line ends and separators of other systems read as plain ones.
      {"CR LF", kCube + "f 1 2 3 4\r\n", true, 8, "0 1 2 3|"},
      {"tabs", "v\t1\t2\t3\nv 1 2 3\t\nv 0 0 0\nf\t1 2\t 3\n", true, 3, "0 1 2|"},
      {"no final line feed", kCube + "f 4 3 2", true, 8, "3 2 1|"},
  };
  for (const auto& c : cases) {
    const TRead r = Read(c.text);
    EXPECT_EQ(r.ok, c.ok) << c.what;
    EXPECT_EQ(r.vertices.Count(), c.vertices) << c.what;
    EXPECT_EQ(r.corners, c.corners) << c.what;
  }
  const TRead crlf = Read("v 1.5 -2 3\r\nv 0 0 0\r\n");
  ASSERT_EQ(crlf.vertices.Count(), 2);
  // The CR must not stick to the third number, which would make it malformed.
  EXPECT_EQ(*crlf.vertices.GetPosition(0), CVector3D(1.5, -2, 3));
  EXPECT_EQ(*Read("v +1.5 -2e2 .5\n").vertices.GetPosition(0), CVector3D(1.5, -200, 0.5));
}

TEST(ReadObjModel, AppendsToTheListsAndLeavesThemOnFailure) {
  CVertices3D vertices;
  CMesh3D faces;
  vertices.AddVertex(9, 9, 9);
  faces.AddTriangle(0, 0, 0);
  const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
  ASSERT_TRUE(ReadObjModelText(tri.data(), tri.size(), vertices, faces));
  EXPECT_EQ(vertices.Count(), 4);
  ASSERT_EQ(faces.Count(), 2);
  // File number 1 is index 0 within the text, plus 1 for the vertex already listed.
  EXPECT_EQ(faces[1].idx[0], 1);  // still the file's first vertex
  EXPECT_EQ(faces[1].idx[2], 3);

  const std::string bad = tri + "v 1 1 nan\n";
  EXPECT_FALSE(ReadObjModelText(bad.data(), bad.size(), vertices, faces));
  EXPECT_EQ(vertices.Count(), 4);
  EXPECT_EQ(faces.Count(), 2);
}

TEST(ReadObjModel, RefusesMoreVerticesThanItTakes) {
  // kMaxModelElements + 1 short vertex lines: refused, nothing added.
  std::string text;
  // Eight is the length of one line with its line feed, so the text grows without reallocation.
  text.reserve(size_t(kMaxModelElements + 1) * 8);
  for (int32_t i = 0; i <= kMaxModelElements; ++i) text += "v 0 0 0\n";
  CVertices3D vertices;
  CMesh3D faces;
  EXPECT_FALSE(ReadObjModelText(text.data(), text.size(), vertices, faces));
  EXPECT_EQ(vertices.Count(), 0);
}

TEST(ReadObjModel, ReadsAFileByItsUtf8Path) {
  TempDir dir;
  const std::string path = dir / "\xE7\xAB\x8B\xE6\x96\xB9\xE4\xBD\x93.obj";  // a Japanese name
  TempDir::Write(path, kCube + "f 1 2 3 4\n");
  CVertices3D vertices;
  CMesh3D faces;
  EXPECT_TRUE(ReadObjModel(path, vertices, faces));
  EXPECT_EQ(vertices.Count(), 8);
  EXPECT_EQ(faces.Count(), 1);
  EXPECT_FALSE(ReadObjModel(dir / "missing.obj", vertices, faces));
  TempDir::Write(dir / "empty.obj", "");
  EXPECT_FALSE(ReadObjModel(dir / "empty.obj", vertices, faces));
  EXPECT_EQ(vertices.Count(), 8);
}

TEST(ModelText, KeepDigitsStripAndStrictNumbers) {
  EXPECT_EQ(KeepDigits("V(0"), "0");
  EXPECT_EQ(KeepDigits("2)"), "2");
  // The minus sign goes too, since digits alone are kept.
  EXPECT_EQ(KeepDigits("-12x3"), "123");
  EXPECT_EQ(KeepDigits("M()"), "");
  EXPECT_EQ(StripTabsAndLineBreaks("\t\tvertex\r\n"), "vertex");
  int32_t n = 5;
  // Empty text counts as 0 and succeeds, and the old 5 is overwritten.
  EXPECT_TRUE(ParseModelInt("", n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(ParseModelInt("+7", n));
  EXPECT_EQ(n, 7);
  // A sign must be followed by a digit, blanks are not skipped, and 2147483648 is one more than
  // int32_t holds.
  for (const char* bad : {"7 ", " 7", "2147483648", "1.0", "+-1", "++1", "+"})
    EXPECT_FALSE(ParseModelInt(bad, n)) << bad;
  double d = 5;
  for (const char* bad : {"inf", "-inf", "nan", "1e999", "0x10", "1.5.2", "1e", "-"})
    EXPECT_FALSE(ParseModelReal(bad, d)) << bad;
  EXPECT_TRUE(ParseModelReal("-0.25e1", d));
  EXPECT_EQ(d, -2.5);
}

}  // namespace
}  // namespace gesk
