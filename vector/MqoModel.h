#pragma once

// The MQO model reader: the vertices and faces of every object of the file,
// in one vertex list and one face list.

#include <cstddef>
#include <string>

#include "document/Mesh3D.h"
#include "document/Vertices3D.h"

namespace gesk {

// Appends the vertices and the triangle and quad faces of every object of
// the file to the lists (faces index the file's own vertices wherever they
// land in the list); the faces are turned to this program's winding. False,
// with nothing appended, when the file cannot be read or is empty, when a
// face names a vertex not read, when a number does not convert or is not
// finite, or when the file holds more than kMaxModelElements vertices or
// faces. The path is UTF-8.
bool ReadMqoModel(const std::string& path, CVertices3D& vertices, CMesh3D& faces);
// The same on the file's bytes.
bool ReadMqoModelText(const char* data, size_t size, CVertices3D& vertices, CMesh3D& faces);

}  // namespace gesk
