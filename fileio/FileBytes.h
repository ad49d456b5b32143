#pragma once

// The readers that work on a whole file in memory load it here and hand its
// bytes on.

#include <cstdint>
#include <span>
#include <string>

#include "base/FileRead.h"

namespace gesk {

// read(bytes) on the file's contents; false when the file cannot be read
// (missing, empty, not a regular file, 2 GiB or more).
template <class Read>
bool WithFileBytes(const std::string& path, Read read) {
  CFileRead file;
  if (!file.Load(path)) return false;
  return read(std::span<const uint8_t>(file.GetData(), size_t(file.GetSize())));
}

}  // namespace gesk
