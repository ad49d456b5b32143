#include "vector/MqoModel.h"

#include <string>
#include <string_view>

#include "vector/ModelLines.h"
#include "vector/ModelText.h"

namespace gesk {

namespace {

// The reader does not follow the chunk structure: it watches for the lines
// that open a vertex or a face chunk and for closing braces. Faces of each
// object count their vertices from that object's first one, which is the
// number of vertices read when the previous face chunk closed.
struct CMqoScan {
  CMqoScan(CVertices3D& v, CMesh3D& f) : vertices(v), faces(f) {}

  CVertices3D& vertices;
  CMesh3D& faces;
  bool inVertices = false;
  bool inFaces = false;
  int64_t base = 0;
  std::string clean;  // the current line without tabs and carriage returns
  TModelTokens t;

  // A face's corner k (token k + 1) as an index into the vertex list; false
  // when the number does not convert or names no vertex read.
  bool Corner(int k, int32_t& index) {
    std::string digits = KeepDigits(t.token[k + 1]);
    int32_t number;
    if (!ParseModelInt(digits, number)) return false;
    const int64_t i = base + number;
    if (i < 0 || i >= vertices.Count()) return false;
    index = int32_t(i);
    return true;
  }

  bool Line(std::string_view line) {
    // Tabs and carriage returns are removed from the tokens; as spaces alone
    // separate tokens, removing them from the whole line is the same.
    clean.clear();
    for (const char c : line)
      if (c != '\t' && c != '\r') clean += c;
    SplitModelLine(
        clean, [](char c) { return c == ' '; }, t);
    if (t.count == 0) return true;

    if (inVertices && t.count == 3) {
      double x, y, z;
      if (!ParseModelReal(t.token[0], x) || !ParseModelReal(t.token[1], y) ||
          !ParseModelReal(t.token[2], z))
        return false;
      if (vertices.Count() >= kMaxModelElements) return false;
      vertices.AddVertex(x, y, z);
    }
    if (inFaces && t.count > 3) {
      int32_t n;
      if (!ParseModelInt(t.token[0], n)) return false;
      // A face needs its corners; a line too short for them is skipped.
      if ((n == 3 || n == 4) && t.count > n) {
        int32_t idx[4];
        for (int k = 0; k < n; ++k)
          if (!Corner(k, idx[k])) return false;
        if (faces.Count() >= kMaxModelElements) return false;
        if (n == 3)
          faces.AddTriangle(idx[0], idx[1], idx[2]);
        else
          faces.AddQuad(idx[0], idx[1], idx[2], idx[3]);
      }
    }
    const std::string_view first = t.token[0];
    if (first == "vertex") {
      inVertices = true;
    } else if (first == "face") {
      inFaces = true;
    } else if (first == "}") {
      if (inFaces) base = vertices.Count();
      inVertices = inFaces = false;
    }
    return true;
  }
};

}  // namespace

bool ReadMqoModelText(const char* data, size_t size, CVertices3D& vertices, CMesh3D& faces) {
  return ReadModelWith(size, vertices, faces, [&](CVertices3D& v, CMesh3D& f) {
    CMqoScan scan(v, f);
    if (!ForEachModelLine(data, size, [&](std::string_view line) { return scan.Line(line); }))
      return false;
    f.FlipFaces();
    return true;
  });
}

bool ReadMqoModel(const std::string& path, CVertices3D& vertices, CMesh3D& faces) {
  return ReadModelFile(path, vertices, faces, ReadMqoModelText);
}

}  // namespace gesk
