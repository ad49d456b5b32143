/*
 * Reads the vertex and face lines of an OBJ text in one pass. The path version loads the bytes and
 * passes them to the text version, which scans into fresh lists and appends them to the caller's
 * once the scan succeeds. Lines of other kinds are passed over.
 */
#include "vector/ObjModel.h"

#include <string_view>

#include "vector/ModelLines.h"
#include "vector/ModelText.h"

namespace gesk {

namespace {

// Spaces, tabs and the carriage returns of CR LF line ends all separate
// tokens, so files from any system read alike.
bool IsObjSeparator(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool ReadObjLines(const char* data, size_t size, CVertices3D& vertices, CMesh3D& faces) {
  TModelTokens t;
  return ForEachModelLine(data, size, [&](std::string_view line) {
    SplitModelLine(line, IsObjSeparator, t);
    if (t.count == 0) return true;
    if (t.token[0] == "v") {
      if (t.count < 4) return true;  // too few coordinates: not a vertex
      double x, y, z;
      if (!ParseModelReal(t.token[1], x) || !ParseModelReal(t.token[2], y) ||
          !ParseModelReal(t.token[3], z))
        return false;
      if (vertices.Count() >= kMaxModelElements) return false;
      vertices.AddVertex(x, y, z);
      return true;
    }
    if (t.token[0] == "f") {
      const int corners = t.count - 1;
      if (corners != 3 && corners != 4) return true;
      int32_t idx[4];
      // A misfit does not end the loop, so the remaining corners are still checked for conversion:
      // a malformed number fails the file, a number out of range drops just this face.
      bool fits = true;
      for (int k = 0; k < corners; ++k) {
        std::string_view ref = t.token[k + 1];
        // Keeps the vertex number alone: "7/2/5" gives "7". Without a slash, find gives npos and
        // the whole token stays.
        ref = ref.substr(0, ref.find('/'));
        int32_t number;
        if (!ParseModelInt(ref, number)) return false;
        // OBJ counts from 1; relative (negative) references are not taken.
        if (number < 1 || number > vertices.Count())
          fits = false;
        else
          idx[k] = number - 1;
      }
      if (!fits) return true;
      if (faces.Count() >= kMaxModelElements) return false;
      if (corners == 3)
        faces.AddTriangle(idx[0], idx[1], idx[2]);
      else
        faces.AddQuad(idx[0], idx[1], idx[2], idx[3]);
    }
    return true;
  });
}

}  // namespace

bool ReadObjModelText(const char* data, size_t size, CVertices3D& vertices, CMesh3D& faces) {
  return ReadModelWith(size, vertices, faces,
                       [&](CVertices3D& v, CMesh3D& f) { return ReadObjLines(data, size, v, f); });
}

bool ReadObjModel(const std::string& path, CVertices3D& vertices, CMesh3D& faces) {
  return ReadModelFile(path, vertices, faces, ReadObjModelText);
}

}  // namespace gesk
