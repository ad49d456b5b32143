// The OBJ and MQO readers against the plain line rules of tests/support/Model3DReference.h
// on seeded random small files.

#include <gtest/gtest.h>

#include <string>

#include "base/CrtRandom.h"
#include "support/Model3DReference.h"
#include "vector/MqoModel.h"
#include "vector/ObjModel.h"

namespace gesk {
namespace {

// Uses one random draw. The returned pointer stays valid after the list is gone because the
// callers pass string literals.
const char* Pick(std::initializer_list<const char*> list) {
  return list.begin()[size_t(CrtRand()) % list.size()];
}

// Two draws in twelve give malformed, extreme or unusual spellings; the rest are plain decimals.
// The fraction is not padded, so a draw of 7 gives ".7", not ".07".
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

// Builds one face corner: an index, then one of the four OBJ shapes n, n/t, n//n or n/t/n. Most
// indices are 1 to 8, so whether they are in range depends on how many vertex lines the file
// happens to have.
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

// Out of ten draws, four give a vertex, three a face, and one each an unrelated or lookalike tag
// ("fo", "V"), a blank line, and a vertex with white space around it.
std::string Line() {
  std::string line;
  switch (CrtRand() % 10) {
    case 0:
    case 1:
    case 2:
    case 3: {
      line = "v";
      // Usually 3 or 4 coordinates; one line in eight takes 0 to 4, so that too short lines turn
      // up as well.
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

// Reads the text with the reader into lists that already hold one vertex and
// one face (a read appends after them) and compares with the reference.
struct TTally {
  // Here faces counts only those of accepted texts, since a refused one adds zero.
  int accepted = 0, refused = 0, faces = 0;
};
// Has to return void because the ASSERT macros leave with a plain return. That ends only this
// function, so callers must check HasFatalFailure themselves.
void CompareRead(bool (*read)(const char*, size_t, CVertices3D&, CMesh3D&),
                 const ref3d::ObjResult& want, const std::string& text, int round, TTally& tally) {
  CVertices3D vertices;
  CMesh3D faces;
  // These entries show whether a read appends or overwrites, and they shift each index the reader
  // stores.
  vertices.AddVertex(7, 7, 7);
  faces.AddTriangle(0, 0, 0);
  const bool ok = read(text.data(), text.size(), vertices, faces);
  ASSERT_EQ(ok, want.ok) << "round " << round << ":\n" << text;
  // A refused text must leave both lists at their single starting entry, whatever the reference
  // had collected before the error.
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
  // Reference indices count from 0 within the text, while the list already holds one vertex, so
  // reference corner 0 must be stored as 1.
  for (size_t i = 0; i < wantFaces; ++i) {
    const CFace3D& f = faces[int32_t(1 + i)];
    ASSERT_EQ(f.num, want.faces[i].num) << "round " << round << ":\n" << text;
    for (int k = 0; k < f.num; ++k)
      ASSERT_EQ(f.idx[k], want.faces[i].idx[size_t(k)] + 1) << "round " << round << ":\n" << text;
  }
  ok ? ++tally.accepted : ++tally.refused;
  tally.faces += int(wantFaces);
}

// The generator must exercise both outcomes and real faces, or the comparison says little.
void ExpectVaried(const TTally& tally) {
  // With 3000 rounds, each outcome has to make up more than a tenth of them.
  EXPECT_GT(tally.accepted, 300);
  EXPECT_GT(tally.refused, 300);
  EXPECT_GT(tally.faces, 150);
}

TEST(ObjModelReference, RandomSmallFilesReadLikeTheLineRules) {
  // The fixed seed repeats the same sequence of texts, so a reported round can be reproduced.
  CrtSrand(5803);
  TTally tally;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = CrtRand() % 16;
    for (int i = 0; i < lines; ++i) text += Line() + (CrtRand() % 3 == 0 ? "\r\n" : "\n");
    // Only the "\n" is removed, so a text ending in "\r\n" keeps a lone "\r" at its end.
    if (CrtRand() % 4 == 0 && !text.empty()) text.pop_back();  // no line end after the last line

    CompareRead(ReadObjModelText, ref3d::ReadObjText(text), text, round, tally);
    if (HasFatalFailure()) return;
  }
  ExpectVaried(tally);
}

}  // namespace
}  // namespace gesk

namespace gesk {
namespace {

// Writes a corner count and a V(...) list that usually agree. Indices run from 0 to vertexHint +
// 1, so with a hint of 4 the values 4 and 5 point past the object's vertices.
std::string MqoFace(int vertexHint) {
  const int n = CrtRand() % 6 == 0 ? CrtRand() % 6 : 3 + CrtRand() % 2;
  std::string line = (CrtRand() % 20 == 0 ? Pick({"x", "3.0", "", "+4"}) : std::to_string(n));
  line += " V(";
  // Drawn separately from n, so one face in six may list fewer or more corners than it announces.
  const int corners = CrtRand() % 6 == 0 ? CrtRand() % 5 : n;
  for (int k = 0; k < corners; ++k) {
    line += (k ? " " : "");
    line += CrtRand() % 15 == 0 ? Pick({"-1", "a", "99999999999", "1)2"})
                                : std::to_string(CrtRand() % (vertexHint + 2));
  }
  line += ")";
  if (CrtRand() % 2) line += Pick({" M(0)", " M(0) UV(0 0 1 0 1 1)", " UV(0 0 1 0 1 1 0 1)"});
  return line;
}

// Makes a line without regard to where it lands: chunk openers and closing braces may be
// unbalanced, and "BVertex" and "facet" resemble real chunk names. Four draws in twelve give a
// face, three a row of numbers.
std::string MqoLine(int vertexHint) {
  const char* indent = Pick({"", "\t", "\t\t", "  "});
  switch (CrtRand() % 12) {
    case 0:
      return std::string(indent) + Pick({"Object \"a\" {", "vertex 8 {", "face 6 {", "}",
                                         "BVertex 1 {", "facet 30", "Scene {"});
    case 1:
      return std::string(indent) + Pick({"vertex 4 {", "face 2 {", "}", "}"});
    case 2:
    case 3:
    case 4: {
      std::string line = indent;
      // Three numbers make a vertex row; one row in eight gets 2 to 4 instead.
      const int tokens = CrtRand() % 8 == 0 ? 2 + CrtRand() % 3 : 3;
      for (int k = 0; k < tokens; ++k)
        line +=
            (k ? " " : "") + (CrtRand() % 8 == 0 ? Number() : std::to_string(CrtRand() % 100 - 50));
      return line;
    }
    case 5:
    case 6:
    case 7:
    case 8:
      return std::string(indent) + MqoFace(vertexHint);
    case 9:
      return Pick({"", "\t", "   "});
    default:
      return std::string(indent) + Pick({"Metasequoia Document", "Format Text Ver 1.0",
                                         "Material 1 {", "\"mat1\" col(1 1 1 1)", "}"});
  }
}

TEST(MqoModelReference, RandomSmallFilesReadLikeTheLineRules) {
  CrtSrand(5804);
  TTally tally;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // Mostly whole objects (vertex chunk, face chunk, closing braces) with a stray line now and
    // then, so that faces land and the index base moves; else loose random lines.
    const auto eol = [] { return CrtRand() % 2 ? "\r\n" : "\n"; };
    // The loop includes 0, so a draw of 3 gives four blocks and a text has at least one.
    for (int block = CrtRand() % 4; block >= 0; --block) {
      if (CrtRand() % 4 == 0) {
        text += MqoLine(4) + eol();
        continue;
      }
      // The header announces exactly the number of rows written below; the same count is the hint
      // for face indices, which are therefore relative to this object.
      const int count = 1 + CrtRand() % 6;
      text += std::string("Object \"o\" {") + eol() + "\tvertex " + std::to_string(count) + " {" +
              eol();
      for (int i = 0; i < count; ++i)
        text += "\t\t" + std::to_string(CrtRand() % 100) + " " + std::to_string(CrtRand() % 100) +
                " " + std::to_string(CrtRand() % 100) + eol();
      // The stray line sits inside the open vertex chunk, where it may add a row, open another
      // chunk or close this one early.
      if (CrtRand() % 5 == 0) text += MqoLine(count) + eol();
      text += std::string("\t}") + eol();
      // About one object in six has vertices but no faces, so a later object's indices must still
      // be offset by them.
      if (CrtRand() % 6 != 0) {
        text += std::string("\tface 2 {") + eol();
        // Writes 0 to 4 lines under a header that always says 2, so the announced face count often
        // differs from the real one.
        for (int i = CrtRand() % 5; i > 0; --i)
          text += "\t\t" + (CrtRand() % 5 ? MqoFace(count) : MqoLine(count)) + eol();
        text += std::string("\t}") + eol();
      }
      text += std::string("}") + eol();
    }

    CompareRead(ReadMqoModelText, ref3d::ReadMqoText(text), text, round, tally);
    // Stops at the first mismatch, which has already printed its round and text, instead of
    // repeating it for the remaining rounds.
    if (HasFatalFailure()) return;
  }
  ExpectVaried(tally);
}

}  // namespace
}  // namespace gesk
