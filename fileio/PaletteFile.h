#pragma once

// Palette files: an XML file (root "Palette") holding one "Color" element
// per entry with its "r", "g", "b" in decimal and its "name". The alpha is
// not stored; every colour read back is opaque.

#include <cstddef>
#include <string>
#include <vector>

#include "document/MangaPalette.h"

namespace gesk {

// Writes the list through a temporary, so a failed save keeps the old file;
// false when the file could not be written.
bool SavePaletteFile(const std::string& path, const std::vector<CMangaPalette>& list);
// Replaces the list with the file's entries. False, the list unchanged, when
// the file is missing or cannot be parsed; true with the list unchanged when
// its root is not "Palette". A channel takes the low 8 bits of its number
// (256 reads 0, -1 reads 255; empty or absent 0); an entry with a malformed
// number is left out; an absent name is the empty name.
bool LoadPaletteFile(const std::string& path, std::vector<CMangaPalette>& list);
// The same from text in memory.
bool LoadPaletteText(const char* text, size_t size, std::vector<CMangaPalette>& list);

}  // namespace gesk
