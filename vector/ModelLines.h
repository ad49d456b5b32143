#pragma once

// Line and token walking shared by the model readers, over the file's bytes
// without copying them.

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "document/Mesh3D.h"
#include "document/Vertices3D.h"

namespace gesk {

// The first few tokens of a line and how many tokens it has in all.
struct TModelTokens {
  static constexpr int kKept = 8;
  std::string_view token[kKept];
  int count = 0;
};

// Splits a line at the separator characters (empty tokens dropped).
template <class IsSeparator>
void SplitModelLine(std::string_view line, IsSeparator isSeparator, TModelTokens& out) {
  out.count = 0;
  size_t i = 0;
  const size_t n = line.size();
  while (i < n) {
    while (i < n && isSeparator(line[i])) ++i;
    if (i >= n) break;
    const size_t start = i;
    while (i < n && !isSeparator(line[i])) ++i;
    if (out.count < TModelTokens::kKept) out.token[out.count] = line.substr(start, i - start);
    ++out.count;
  }
}

// Calls f (line) for every line of the text split at line feeds; stops and
// gives false as soon as f does.
template <class F>
bool ForEachModelLine(const char* data, size_t size, F f) {
  size_t start = 0;
  while (start < size) {
    const void* found = std::memchr(data + start, '\n', size - start);
    const size_t end = found ? size_t(static_cast<const char*>(found) - data) : size;
    if (end > start && !f(std::string_view(data + start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

// Appends what a reader read to the caller's lists, its faces shifted past
// the vertices the list already held.
void AppendModel(CVertices3D& readVertices, CMesh3D& readFaces, CVertices3D& vertices,
                 CMesh3D& faces);

// Runs scan (vertices, faces) on empty lists and appends what it read to the
// caller's lists only when it succeeds; false for no text, a failed scan or
// memory that ran out.
template <class Scan>
bool ReadModelWith(size_t size, CVertices3D& vertices, CMesh3D& faces, Scan scan) {
  if (size == 0) return false;
  try {
    CVertices3D readVertices;
    CMesh3D readFaces;
    if (!scan(readVertices, readFaces)) return false;
    AppendModel(readVertices, readFaces, vertices, faces);
    return true;
  } catch (...) {
    return false;
  }
}

// Loads the file at a UTF-8 path and gives its bytes to the text reader;
// false when it cannot be read, is empty or is too large.
bool ReadModelFile(const std::string& path, CVertices3D& vertices, CMesh3D& faces,
                   bool (*readText)(const char*, size_t, CVertices3D&, CMesh3D&));

}  // namespace gesk
