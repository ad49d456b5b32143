// The OBJ reader against the plain line rules of tests/support/Model3DReference.h
// on seeded random small files.

#include <gtest/gtest.h>

#include <string>

#include "base/CrtRandom.h"
#include "support/Model3DReference.h"
#include "vector/ObjModel.h"

namespace gesk {
namespace {

// The list must not be empty, since its size is the divisor. The array behind it ends with the
// call's expression, but the returned pointer is to a string literal and stays valid.
const char* Pick(std::initializer_list<const char*> list) {
  return list.begin()[size_t(CrtRand()) % list.size()];
}

// One draw in twelve gives text that is malformed, not finite or out of range, and one in twelve
// an unusual spelling; the rest are plain decimals such as -37.5.
std::string Number() {
  switch (CrtRand() % 12) {
    case 0:
      return Pick({"nan", "inf", "-inf", "1e999", "1.5x", "", "+", "--1", "0x10", "1e"});
    case 1:
      return Pick({"+2.5", "-.5", "3.", "1e-999", "-0", "2E3"});
    default:
      return std::to_string(CrtRand() % 200 - 100) + "." + std::to_string(CrtRand() % 100);
  }
}

std::string Reference() {
  std::string n;
  switch (CrtRand() % 14) {
    case 0:
      n = Pick({"0", "-1", "-3", "x", "1.0", "99999999999", "+2", ""});
      break;
    case 1:
      n = std::to_string(CrtRand() % 40);
      break;
    default:
      // Numbers 1 to 8 often name a vertex the short text already has, so faces do get stored;
      // case 1 reaches up to 39, past what 15 lines can hold.
      n = std::to_string(1 + CrtRand() % 8);
      break;
  }
  switch (CrtRand() % 4) {
    case 0:
      return n + "/" + std::to_string(CrtRand() % 9);
    case 1:
      return n + "//" + std::to_string(CrtRand() % 9);
    case 2:
      return n + "/" + std::to_string(CrtRand() % 9) + "/" + std::to_string(CrtRand() % 9);
    default:
      return n;
  }
}

std::string Gap() { return Pick({" ", "  ", "\t", " \t "}); }

std::string Line() {
  std::string line;
  switch (CrtRand() % 10) {
    case 0:
    case 1:
    case 2:
    case 3: {
      line = "v";
      // Seven lines in eight have three coordinates or a fourth w; the eighth has 0 to 4, which
      // covers lines with too few.
      const int coords = CrtRand() % 8 == 0 ? CrtRand() % 5 : 3 + CrtRand() % 2;
      for (int k = 0; k < coords; ++k) {
        // Rarely a bad number; else a plain one.
        line += Gap() + (CrtRand() % 6 == 0 ? Number() : std::to_string(CrtRand() % 100 - 50));
      }
      break;
    }
    case 4:
    case 5:
    case 6: {
      line = "f";
      const int refs = CrtRand() % 6 == 0 ? CrtRand() % 7 : 3 + CrtRand() % 2;
      for (int k = 0; k < refs; ++k) line += Gap() + Reference();
      break;
    }
    case 7:
      line = Pick({"vt 0.5 0.5", "vn 0 1 0", "# f 1 2 3", "g cube", "usemtl red", "o a", "fo 1 2 3",
                   "V 1 2 3"});
      break;
    case 8:
      line = Pick({"", "   ", "\t"});
      break;
    default:
      line = Gap() + "v 1 2 3" + Gap();
      break;
  }
  return line;
}

TEST(ObjModelReference, RandomSmallFilesReadLikeTheLineRules) {
  // The fixed seed gives the same texts again, so the round number in a message is enough to find
  // a failure.
  CrtSrand(5803);
  int accepted = 0, refused = 0, facesSeen = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = CrtRand() % 16;
    for (int i = 0; i < lines; ++i) text += Line() + (CrtRand() % 3 == 0 ? "\r\n" : "\n");
    // This removes one character, so after a CR LF a lone CR stays at the end of the text.
    if (CrtRand() % 4 == 0 && !text.empty()) text.pop_back();  // no line end after the last line

    // The caller's lists already hold something: a read appends after it.
    CVertices3D vertices;
    CMesh3D faces;
    vertices.AddVertex(7, 7, 7);
    faces.AddTriangle(0, 0, 0);
    const bool ok = ReadObjModelText(text.data(), text.size(), vertices, faces);
    const ref3d::ObjResult want = ref3d::ReadObjText(text);
    ASSERT_EQ(ok, want.ok) << "round " << round << ":\n" << text;
    // A refused text must add nothing, even if good lines came before the bad one.
    const size_t wantVertices = ok ? want.vertices.size() : 0;
    const size_t wantFaces = ok ? want.faces.size() : 0;
    ASSERT_EQ(vertices.Count(), int32_t(1 + wantVertices)) << "round " << round << ":\n" << text;
    ASSERT_EQ(faces.Count(), int32_t(1 + wantFaces)) << "round " << round << ":\n" << text;
    for (size_t i = 0; i < wantVertices; ++i) {
      const CVector3D& p = vertices[int32_t(1 + i)].pos;
      ASSERT_EQ(p.x, want.vertices[i].x) << "round " << round;
      ASSERT_EQ(p.y, want.vertices[i].y) << "round " << round;
      ASSERT_EQ(p.z, want.vertices[i].z) << "round " << round;
    }
    for (size_t i = 0; i < wantFaces; ++i) {
      // Entry 0 is the triangle put in beforehand. The reference counts vertices within the text
      // from 0, while the reader's numbers are shifted by the one vertex already in the list: a 2
      // there must be stored as 3.
      const CFace3D& f = faces[int32_t(1 + i)];
      ASSERT_EQ(f.num, want.faces[i].num) << "round " << round << ":\n" << text;
      for (int k = 0; k < f.num; ++k)
        ASSERT_EQ(f.idx[k], want.faces[i].idx[size_t(k)] + 1) << "round " << round << ":\n" << text;
    }
    ok ? ++accepted : ++refused;
    facesSeen += int(wantFaces);
  }
  // The generator must exercise both outcomes and real faces, or the comparison says little.
  EXPECT_GT(accepted, 300);
  EXPECT_GT(refused, 300);
  EXPECT_GT(facesSeen, 150);
}

}  // namespace
}  // namespace gesk
