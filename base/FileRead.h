#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gesk {

// A whole file read into memory. Load refuses missing, empty and non-regular
// files, files of 2 GiB or more, files that read short and memory that cannot
// be had; a refused Load keeps the previously loaded image.
class CFileRead {
 public:
  CFileRead() = default;
  ~CFileRead();
  CFileRead(const CFileRead&) = delete;
  CFileRead& operator=(const CFileRead&) = delete;

  // maxSize: the largest file the caller takes; a larger one is refused
  // before anything is allocated for it.
  bool Load(const std::string& path, int32_t maxSize = INT32_MAX);
  const uint8_t* GetData() const { return data_; }
  int32_t GetSize() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int32_t size_ = 0;
};

// Opens an existing regular file for reading in binary mode; null for a
// missing file and for anything that is not a regular file (a folder, a named
// pipe, a device), without waiting on a pipe that has no writer.
FILE* OpenRegularFile(const std::string& path);

}  // namespace gesk
