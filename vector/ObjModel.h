#pragma once

// The Wavefront OBJ model reader: vertex positions and triangle and quad
// faces, nothing else.

#include <cstddef>
#include <string>

#include "document/Mesh3D.h"
#include "document/Vertices3D.h"

namespace gesk {

// Appends the file's vertices and faces to the lists (faces index the
// file's own vertices wherever they land in the list). False, with nothing
// appended, when the file cannot be read or is empty, when a number does
// not convert or is not finite, or when the file holds more than
// kMaxModelElements vertices or faces. Faces naming a vertex not read
// before them, and faces of other than three or four corners, are skipped.
// The path is UTF-8.
bool ReadObjModel(const std::string& path, CVertices3D& vertices, CMesh3D& faces);
// The same on the file's bytes.
bool ReadObjModelText(const char* data, size_t size, CVertices3D& vertices, CMesh3D& faces);

}  // namespace gesk
